// The tray companion: reminds the user to re-profile and hands printer profiles to applications.
#include "BroltTrayApp.h"
#include "BroltTrayAppHelper.h"
#include "BroltTrayLogger.h"
#include "DesktopScaling.h"
#include "Logger.h"
#include "QtSingleApplication.h"
#include "TrayFactory.h"
#include "Utilities.h"
#include "WindowPlacement.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTranslator>

#include <memory>

namespace {
// base + "_" + the user's preferred locale, as the translation files are named.
QString translationFileName(const QString &base)
{
    const QStringList languages = QLocale::system().uiLanguages();
    QString locale = languages.isEmpty() ? QLocale::system().name() : languages.first();
    locale.replace(QLatin1Char('-'), QLatin1Char('_'));
    return base + QLatin1Char('_') + QString::fromUtf8(locale.toUtf8().left(19));
}

int runTray(QtSingleApplication &app)
{
    TrayFactory::prepareApplication();
    WindowPlacement::install();

    auto *translator = new QTranslator(&app);
    if (!translator->load(translationFileName(QStringLiteral("SysTray")), QDir::currentPath()))
        qDebug("Localization file unable to load.");
    QCoreApplication::installTranslator(translator);

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QMessageBox::critical(nullptr, QStringLiteral("Systray"),
            QObject::tr("No system tray detected on this system."), QMessageBox::Ok);
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);

    // The logger and the helper outlive the tray object, which uses both until its last moment.
    auto logger = std::make_unique<BroltTrayLogger>(QStringLiteral("BroltTrayLogger.txt"));
    logger->info(
        QStringLiteral("Tray started, process %1").arg(QCoreApplication::applicationPid()));
    auto helper = std::make_unique<BroltTrayAppHelper>(logger.get());
    std::unique_ptr<BroltTrayApp> tray(
        TrayFactory::getInstance()->createTrayApp(helper.get(), logger.get()));
    if (!tray)
        return 2;
    QApplication::exec();
    tray.reset();
    helper.reset();
    logger.reset();
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Named first, so that the log is found from the first message on.
    TrayFactory::nameApplication();
    // The terminal is the user's: the tray's diagnostics and Qt's go to its log.
    Logger::takeOverQtMessages(TRAY_LOGGER_FILE);
    // The tray draws nothing with OpenGL: plain raster windows keep the GL driver (tens of MiB
    // for a software renderer) from being loaded by the first window.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    DesktopScaling::followDesktop(DesktopScaling::TRAY_WINDOW);
    // One tray per user: a second start ends here, before it builds or touches anything.
    QtSingleApplication app(Utilities::TRAY_PROCESS_NAME, argc, argv);
    DesktopScaling::applicationMade();
    if (app.isRunning())
        return 0;
    try {
        return runTray(app);
    } catch (...) {
        return 2;
    }
}
