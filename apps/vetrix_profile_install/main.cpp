// vetrix_profile_install <profile path> <display index>: makes the profile the display's default.
// Exit code 0 on success, 1 otherwise; nothing is printed.

#include "IDisplayList.h"
#include "IProfileStore.h"
#include "LinuxDisplayList.h"
#include "ProfileInstallTool.h"
#include "SystemServices.h"

#include <QFile>
#include <QGuiApplication>

#include <memory>
#include <unistd.h>

namespace {
// A fatal message (a window system that cannot be opened, say) ends the tool with its failure
// code rather than an abort.
void handleMessage(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg)
        ::_exit(ProfileInstallTool::ExitFailure);
}

// Qt's screens are needed only where the X server lists no monitors of its own.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    if (SystemServices::backendFromEnvironment() == SystemServices::Backend::Linux
        && LinuxDisplayList::needsGuiScreens())
        return std::make_unique<QGuiApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}
} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(handleMessage);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    QString profilePath;
    int displayIndex = -1;
    if (!ProfileInstallTool::readArguments(arguments, profilePath, displayIndex))
        return ProfileInstallTool::ExitFailure;

    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    SystemServices &services = SystemServices::instance();
    const ProfileInstallTool tool(services.displayList(), services.profileStore());
    return tool.run(arguments);
}
