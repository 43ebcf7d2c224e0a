// vetrix_profile_install <profile path> <display index>: makes the profile the display's default.
// Exit code 0 on success, 1 otherwise; nothing is printed.

#include "IDisplayList.h"
#include "IProfileStore.h"
#include "ProfileInstallTool.h"
#include "SystemServices.h"

#include <QGuiApplication>

namespace {
void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) { }
} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(discardMessage);
    // The displays are listed through the same window system as the calling program sees.
    QGuiApplication app(argc, argv);

    SystemServices &services = SystemServices::instance();
    const ProfileInstallTool tool(services.displayList(), services.profileStore());
    return tool.run(QCoreApplication::arguments().mid(1));
}
