// The tray under real desktops, each on an X server of the test's own: openbox with a tint2
// panel, icewm with its taskbar. The icon is drawn at the corner of the slot the panel's tray
// gives it; a right click of the server's pointer on it opens the tray's menu, whole on the
// screen; Preferences, clicked there, opens with its frame inside the desktop's work area. Also
// where a client announced a work area of one pixel in the screen's far corner: the menu opens
// whole and Preferences keeps clear of the panel.
#include "../Common/HangGuard.h"
#include "../Common/ScriptProblems.h"
#include "../Common/TestDesktop.h"
#include "../Common/TestHome.h"
#include "../Common/XWindowCheck.h"
#include "BroltPreferencesView.h"
#include "DesktopScaling.h"
#include "TrayTestSupport.h"
#include "WindowPlacement.h"
#include "XDesktop.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cstdio>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using TestDesktop::describe;

namespace {

using ScriptProblems::problem;
using ScriptProblems::waitFor;

// A click of the X server's own pointer at that point of the widget, with that button.
bool pointerClick(QWidget *widget, const QPoint &at, int button)
{
    const QPoint point = (QPointF(at) * widget->devicePixelRatioF()).toPoint();
    return QProcess::execute(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"),
                   QString::number(widget->windowHandle()->winId()), QString::number(point.x()),
                   QString::number(point.y()), QStringLiteral("click"), QString::number(button)})
        == 0
        || problem(QStringLiteral("xdotool could not click"));
}

bool shown(QWidget *window)
{
    return window && window->isVisible() && window->windowHandle()
        && window->windowHandle()->isExposed();
}

// The tray's icon window as it is now: Qt makes it anew when a tray comes or goes, deleting the
// one before, so it is never kept across events.
QWidget *currentIcon()
{
    QWidget *icon = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("QSystemTrayIconSys"))
            icon = window;
    }
    return icon;
}

// The tray's icon, drawn at its slot's corner in the panel's tray.
QWidget *checkIcon()
{
    XWindowCheck::WindowState state;
    // Embedded: the panel's tray made it a window of its own.
    if (!waitFor(
            [&] {
                QWidget *icon = currentIcon();
                state = icon ? XWindowCheck::stateOf(icon) : XWindowCheck::WindowState();
                return state.viewable && state.frame != state.geometry;
            },
            QStringLiteral("tray icon in the panel's tray")))
        return nullptr;
    std::printf("ICON %s in its slot at %d,%d\n", qPrintable(describe(state.geometry)),
        state.inParent.x(), state.inParent.y());
    if (!state.inParent.isNull())
        problem(QStringLiteral("the icon at %1,%2 in its slot")
                    .arg(state.inParent.x())
                    .arg(state.inParent.y()));
    if (!QTest::qWaitFor(
            [] {
                QWidget *icon = currentIcon();
                return icon && !XWindowCheck::oneColour(XWindowCheck::ownPicture(icon));
            },
            kHangGuardMs))
        problem(QStringLiteral("the icon not drawn"));
    return currentIcon();
}

// The tray's menu, opened by a right click on the icon: whole on the screen, every item in it.
QMenu *checkMenu(QWidget *icon, QMenu *menu)
{
    if (!pointerClick(icon, icon->rect().center(), 3)
        || !waitFor([menu] { return shown(menu); }, QStringLiteral("menu at the right click")))
        return nullptr;
    const XWindowCheck::WindowState state = XWindowCheck::stateOf(menu);
    std::printf("MENU %s\n", qPrintable(describe(state.geometry)));
    if (!QRect(QPoint(0, 0), state.screenSize).contains(state.geometry))
        problem(QStringLiteral("the menu at %1, off its screen").arg(describe(state.geometry)));
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isVisible() && !menu->rect().contains(menu->actionGeometry(action)))
            problem(QStringLiteral("\"%1\" out of the menu").arg(action->text()));
    }
    return menu;
}

// Preferences, clicked in the menu: its frame inside the work area the desktop keeps.
void checkPreferences(TrayUnderTest &t, QMenu *menu, const QRect &workArea)
{
    auto *preferences = t.tray->findChild<QAction *>(QStringLiteral("preferencesAction"));
    if (!preferences || !pointerClick(menu, menu->actionGeometry(preferences).center(), 1))
        return;
    QWidget *view = nullptr;
    XWindowCheck::WindowState state;
    if (!waitFor(
            [&] {
                const QList<BroltPreferencesView *> views = t.tray->preferencesViews();
                view = views.isEmpty() ? nullptr : views.first();
                state = shown(view) ? XWindowCheck::stateOf(view) : XWindowCheck::WindowState();
                return state.viewable && state.frame != state.geometry;
            },
            QStringLiteral("Preferences framed")))
        return;
    // Fitted once framed, as its manager's news come in.
    QTest::qWait(500);
    state = XWindowCheck::stateOf(view);
    std::printf("PREFERENCES %s framed %s\n", qPrintable(describe(state.geometry)),
        qPrintable(describe(state.frame)));
    if (!workArea.contains(state.frame))
        problem(QStringLiteral("the frame of Preferences at %1 leaves the work area %2")
                    .arg(describe(state.frame), describe(workArea)));
}

QRect rootWorkArea()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return QRect();
    const QList<unsigned long> area = XDesktop::property(display, DefaultRootWindow(display),
        XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 4);
    XCloseDisplay(display);
    return area.size() == 4
        ? QRect(int(area.at(0)), int(area.at(1)), int(area.at(2)), int(area.at(3)))
        : QRect();
}

// "--tray x,y,w,h" under a desktop: the tray as its program makes it; the work area the desktop
// keeps.
int runTray(int argc, char **argv)
{
    TestHome home;
    const QStringList area = QString::fromLatin1(argv[2]).split(QLatin1Char(','));
    const QRect workArea(
        area.value(0).toInt(), area.value(1).toInt(), area.value(2).toInt(), area.value(3).toInt());
    DesktopScaling::followDesktop(DesktopScaling::TRAY_WINDOW);
    QApplication application(argc, argv);
    DesktopScaling::applicationMade();
    QApplication::setQuitOnLastWindowClosed(false);
    TrayFactory::prepareApplication();
    WindowPlacement::install();
    TraySupport::writeRecord({QStringLiteral("ColorView 24"), true, QStringLiteral("LCD"), 1, 28});
    TrayUnderTest t;
    QTimer::singleShot(0, [&] {
        if (QWidget *icon = checkIcon()) {
            QMenu *menu = t.tray->findChild<QMenu *>(QStringLiteral("trayMenu"));
            if (menu && checkMenu(icon, menu))
                checkPreferences(t, menu, workArea);
        }
        t.tray->dismissViews();
        for (const QString &what : qAsConst(ScriptProblems::found()))
            std::printf("PROBLEM %s\n", qPrintable(what));
        std::printf("RAN\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QApplication::exec();
    return ScriptProblems::found().isEmpty() ? 0 : 1;
}

// "--desktop <manager> <corner|->" under worldx: that desktop on the X server; with "corner", a
// client then announces a work area of one pixel in the screen's far corner; the tray (--tray)
// started there.
int runDesktop(int argc, char **argv)
{
    TestHome home;
    QCoreApplication application(argc, argv);
    std::vector<std::unique_ptr<QProcess>> desktop;
    QString error;
    if (!TestDesktop::startRealDesktop(desktop, &error, QString::fromLatin1(argv[2]))) {
        std::printf("PROBLEM no desktop: %s\n", qPrintable(error));
        return 1;
    }
    const QRect kept = rootWorkArea();
    if (qstrcmp(argv[3], "corner") == 0)
        TestDesktop::setPanel(TestDesktop::ABSURD_PANEL);
    QProcess tray;
    tray.setProcessChannelMode(QProcess::ForwardedChannels);
    tray.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--tray"),
            QStringLiteral("%1,%2,%3,%4")
                .arg(kept.x())
                .arg(kept.y())
                .arg(kept.width())
                .arg(kept.height())});
    // A hang guard, sanitizers and all: the tray starts in seconds.
    const bool ended = tray.waitForFinished(240000);
    for (const std::unique_ptr<QProcess> &process : desktop) {
        process->terminate();
        process->waitForFinished(kHangGuardMs);
    }
    return ended && tray.exitStatus() == QProcess::NormalExit ? tray.exitCode() : 1;
}

} // namespace

class TestTrayDesktop : public QObject
{
    Q_OBJECT
private slots:
    void iconMenuAndPreferences_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<bool>("corner");
        QTest::newRow("openbox and tint2") << "openbox" << false;
        QTest::newRow("icewm") << "icewm" << false;
        QTest::newRow("openbox and tint2, a work area of one pixel in the far corner")
            << "openbox" << true;
    }
    void iconMenuAndPreferences()
    {
        QFETCH(QString, manager);
        QFETCH(bool, corner);
        QTemporaryDir folder;
        QProcess session;
        session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY(TestDesktop::startInWorld(session, folder.path(),
            TestDesktop::sizes(QStringLiteral("1366x768")),
            {QStringLiteral("--desktop"), manager,
                corner ? QStringLiteral("corner") : QStringLiteral("-")}));
        // A hang guard: the tray starts in seconds, many on a busy machine.
        QVERIFY2(session.waitForFinished(300000), "the session did not end");
        const QStringList output = QString::fromLocal8Bit(session.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : output)
            qInfo("%s", qPrintable(line.left(200)));
        QVERIFY2(output.contains(QStringLiteral("RAN")), "the tray ran no script");
        const QStringList faults = output.filter(QStringLiteral("PROBLEM"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(session.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--desktop") == 0)
        return runDesktop(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--tray") == 0)
        return runTray(argc, argv);
    TestHome home;
    QCoreApplication application(argc, argv);
    TestTrayDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traydesktop.moc"
