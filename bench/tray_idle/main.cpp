// Runs the tray program on the X server of DISPLAY (with trayer as its system tray when the
// desktop has none) for a while with its real intervals, and reports what it cost: CPU time,
// wake-ups (context switches of all its threads) and resident memory.
//
//   xvfb-run -a tray_idle [seconds per phase, default 60] [phase...]
//
// Phase "start-up": the first minute after start, the initial check still 30 minutes away.
// Phase "checking": the same with the initial check at once, so the 60 s display check runs.
// Phase "windows": the tray objects of the program, built as it builds them in a process of this
// benchmark's, with the initial check at once (the re-profile notification shows), every menu
// opened and closed and the Preferences dialogs shown and dismissed: what the first windows
// leave behind.
// Phase "preferences": the same tray objects with the Preferences dialogs shown and left open,
// as a user reading them would.
#include "../common/BenchHome.h"
#include "../common/ProcessCost.h"

#include "BroltTrayApp.h"
#include "BroltTrayAppHelper.h"
#include "BroltTrayLogger.h"
#include "DesktopScaling.h"
#include "TrayFactory.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <X11/Xlib.h>

#include <unistd.h>

#include <memory>

namespace {
using ProcessCost::sample;
using ProcessCost::Sample;

bool systemTrayOwned()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display));
    const bool owned
        = XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
    XCloseDisplay(display);
    return owned;
}

// The program's own helper but for its name, which would be this benchmark's.
class TrayHelper : public BroltTrayAppHelper
{
public:
    using BroltTrayAppHelper::BroltTrayAppHelper;
    QString applicationName() override { return QStringLiteral("TintoroDisplayTray"); }
};

void openMenus(QMenu *menu, QList<QMenu *> &opened)
{
    menu->popup(QPoint(200, 200));
    opened.append(menu);
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->isVisible())
            openMenus(action->menu(), opened);
    }
}

// The tray as the program builds it, showing its windows once in the first seconds; with
// `keepPreferences` the Preferences dialogs stay open.
int runTrayWithWindows(int argc, char *argv[], bool keepPreferences)
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    DesktopScaling::followDesktop(DesktopScaling::TRAY_WINDOW);
    QApplication app(argc, argv);
    DesktopScaling::applicationMade();
    QApplication::setQuitOnLastWindowClosed(false);
    TrayFactory::prepareApplication();
    WindowPlacement::install();
    BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
    TrayHelper helper(&logger);
    std::unique_ptr<BroltTrayApp> tray(TrayFactory::getInstance()->createTrayApp(&helper, &logger));
    if (!tray)
        return 2;
    QList<QMenu *> opened;
    QTimer::singleShot(1500, tray.get(), [&] { openMenus(tray->trayIcon()->contextMenu(), opened); });
    QTimer::singleShot(2500, tray.get(), [&] {
        for (int i = opened.size() - 1; i >= 0; --i)
            opened.at(i)->hide();
        tray->launchPreferences();
    });
    if (!keepPreferences)
        QTimer::singleShot(3500, tray.get(), [&] { tray->dismissViews(); });
    const int result = QApplication::exec();
    tray.reset();
    return result;
}

bool runPhase(const QString &name, const QString &setting, int seconds, QTextStream &out,
    const QStringList &arguments = {})
{
    QTemporaryDir home;
    QProcessEnvironment env = benchHome(home, setting.toUtf8() + '\n');
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess tray;
    tray.setProcessEnvironment(env);
    tray.setProcessChannelMode(QProcess::ForwardedChannels);
    tray.start(arguments.isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/TintoroDisplayTray")
            : QCoreApplication::applicationFilePath(),
        arguments);
    if (!tray.waitForStarted())
        return false;
    // Let start-up finish before measuring the idle cost.
    QThread::sleep(5);
    if (tray.state() != QProcess::Running)
        return false;
    const Sample before = sample(tray.processId());
    QElapsedTimer clock;
    clock.start();
    QThread::sleep(unsigned(seconds));
    const Sample after = sample(tray.processId());
    const double elapsed = clock.elapsed() / 1000.0;
    tray.terminate();
    tray.waitForFinished();

    out << QStringLiteral("%1: %2 s measured, CPU %3 ms (%4 %), wake-ups %5 (%6 per minute), "
                          "resident %7 MiB, %8 threads\n")
               .arg(name)
               .arg(elapsed, 0, 'f', 1)
               .arg((after.cpuSeconds - before.cpuSeconds) * 1000, 0, 'f', 0)
               .arg((after.cpuSeconds - before.cpuSeconds) / elapsed * 100, 0, 'f', 3)
               .arg(ProcessCost::wakeUps(before, after))
               .arg(ProcessCost::wakeUps(before, after) * 60.0 / elapsed, 0, 'f', 1)
               .arg(after.residentKiB / 1024.0, 0, 'f', 1)
               .arg(after.threads.size())
        << QStringLiteral("    threads: %1\n")
               .arg(ProcessCost::threadWakeUps(before, after, elapsed));
    out.flush();
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--windows") == 0)
        return runTrayWithWindows(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--preferences") == 0)
        return runTrayWithWindows(argc, argv, true);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    if (seconds <= 0 || !qEnvironmentVariableIsSet("DISPLAY")) {
        QTextStream(stderr) << "usage: xvfb-run -a tray_idle [seconds] [phase...]\n";
        return 2;
    }
    QProcess trayHost;
    if (!systemTrayOwned()) {
        trayHost.start(
            QStringLiteral("trayer"), {QStringLiteral("--SetDockType"), QStringLiteral("false")});
        for (int i = 0; i < 100 && !systemTrayOwned(); ++i)
            QThread::msleep(100);
    }
    struct Phase
    {
        QString name;
        QString setting;
        QStringList arguments;
    };
    const QString checkAtOnce = QStringLiteral("MenuIconShowDelay=0");
    const QList<Phase> phases {{QStringLiteral("start-up"), QString(), {}},
        {QStringLiteral("checking"), checkAtOnce, {}},
        {QStringLiteral("windows"), checkAtOnce, {QStringLiteral("--windows")}},
        {QStringLiteral("preferences"), checkAtOnce, {QStringLiteral("--preferences")}}};
    // Phases named after the seconds run alone.
    QStringList chosen;
    for (int i = 2; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);
    bool ok = true;
    for (const Phase &phase : phases) {
        if (ok && (chosen.isEmpty() || chosen.contains(phase.name)))
            ok = runPhase(phase.name, phase.setting, seconds, out, phase.arguments);
    }
    trayHost.terminate();
    trayHost.waitForFinished();
    if (!ok)
        QTextStream(stderr) << "tray_idle: the tray did not keep running\n";
    return ok ? 0 : 1;
}
