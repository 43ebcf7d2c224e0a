// Where windows go on the connected displays. The position model over a desktop the test lays
// out; and the real program on X servers of worlds of the test's own, with one X screen per
// display, its main window on a small screen after Choose Display.
#include "../Common/HangGuard.h"
#include "../Common/ProgramWidgets.h"
#include "../Common/TestHome.h"
#include "../Common/XWindowCheck.h"
#include "IQtWrapper.h"
#include "MonitorInfo.h"
#include "SettingsStore.h"
#include "TintoroDisplayProgram.h"
#include "WindowPositionModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// The desktop as the test lays it out: usable areas in screen order and the active window.
class FakeQtWrapper : public IQtWrapper
{
public:
    QList<QRect> areas;
    int primary = 0;
    QWidget *activeWindow = nullptr;

    QDesktopWidget *getDesktopWidget() override { return nullptr; }
    QWidget *getActiveWindow() override { return activeWindow; }
    int showMessageBox(const QString &) override { return 0; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QList<QRect> availableScreenGeometries() override { return areas; }
    int primaryScreenIndex() override { return primary; }

    // Per display, the screen it is painted through; unless given, the screen of its index.
    QList<int> displayScreens;
    // The screen the active window is on; unless given, the one its centre is on.
    int windowScreen = -1;
    // Per screen, the desktop it belongs to; unless given, all screens are one desktop.
    QList<int> desktops;

    int displayScreenIndex(int displayIndex) override
    {
        if (!displayScreens.isEmpty())
            return displayScreens.value(displayIndex, -1);
        return displayIndex < areas.size() ? displayIndex : -1;
    }
    int windowScreenIndex(QWidget *) override { return windowScreen; }
    QList<int> screenDesktops() override { return desktops; }
};

QList<int> numbers(const QString &text)
{
    QList<int> list;
    for (const QString &number : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list << number.toInt();
    return list;
}

// "x,y,w,h;x,y,w,h": one usable area per screen.
QList<QRect> layout(const QString &text)
{
    QList<QRect> areas;
    for (const QString &screen : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList n = screen.split(QLatin1Char(','));
        areas << QRect(n.at(0).toInt(), n.at(1).toInt(), n.at(2).toInt(), n.at(3).toInt());
    }
    return areas;
}

// ---------------------------------------------------------------------------------------------
// The real program, started by a row in a world of the row's own ("--program <display> <screen>
// <dpi>": choose that display, started on that X screen of a desktop at that resolution), says
// what it saw on standard output.

const QString kChooser = QStringLiteral("DisplayMultipleMonitorAndOrDevicesPageView");

bool g_programMode = false;
int g_chosenDisplay = -1;
int g_startedOn = 0;
int g_desktopDpi = 0; // 0: the desktop names no resolution
QStringList g_problems;

bool problem(const QString &what)
{
    g_problems << what;
    return false;
}

// A generous bound: the program is slow to start under the sanitizers.
bool waitFor(const std::function<bool()> &done, const QString &what)
{
    return QTest::qWaitFor(done, 60000) || problem(QStringLiteral("no ") + what);
}

bool click(QAbstractButton *button, const QString &what)
{
    if (!button || !waitFor([button] { return button->isEnabled(); }, what + " enabled"))
        return problem(QStringLiteral("cannot click ") + what);
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Chooses the display and goes on with Next; then the main window must stand whole on the X
// screen it started on, its step buttons in sight.
void chooseDisplayAndGoOn()
{
    using namespace ProgramWidgets;
    if (!waitFor([] { return mainWindow() && menuIsShown(); }, QStringLiteral("menu"))
        || !click(visible<FancyButtonWidget>(QStringLiteral("displayButton")), "display")
        || !waitFor([] { return pageName(currentPage()) == kChooser; }, kChooser)
        || !click(visible<QAbstractButton>(QStringLiteral("display%1").arg(g_chosenDisplay)),
            QStringLiteral("display %1").arg(g_chosenDisplay)))
        return;
    BaseLauncherView *window = mainWindow();
    // The window the placement moves is the active one, as the user's click left it.
    window->activateWindow();
    if (!waitFor([window] { return QApplication::activeWindow() == window; },
            QStringLiteral("active main window")))
        return;
    std::printf("BEFORE %s\n", qPrintable(describe(XWindowCheck::stateOf(window).geometry)));
    QWidget *chooser = currentPage();
    if (!click(visible<QPushButton>(QStringLiteral("btnNext")), "Next")
        || !waitFor([chooser] { return currentPage() && currentPage() != chooser; },
            QStringLiteral("page after Choose Display")))
        return;
    // Where the server has the window once it took in the move Qt asked for.
    XWindowCheck::WindowState state;
    if (!QTest::qWaitFor(
            [&] {
                state = XWindowCheck::stateOf(window);
                // The server counts the screen's pixels, Qt the pixels of the scaled window.
                return state.geometry.topLeft()
                    == (QPointF(window->frameGeometry().topLeft()) * window->devicePixelRatioF())
                           .toPoint();
            },
            kHangGuardMs))
        problem(QStringLiteral("the server has the main window at %1, Qt at %2")
                    .arg(describe(state.geometry), describe(window->frameGeometry())));
    std::printf("AFTER %s on X screen %d of %dx%d\n", qPrintable(describe(state.geometry)),
        state.screen, state.screenSize.width(), state.screenSize.height());
    if (state.screen != g_startedOn)
        problem(QStringLiteral("on X screen %1").arg(state.screen));
    // Scaled with the fonts the desktop sets: the fixed size grows with them.
    const int width
        = g_desktopDpi > 0 ? qRound(window->width() * g_desktopDpi / 96.0) : window->width();
    if (state.geometry.width() != width)
        problem(QStringLiteral("the main window %1 wide, not %2")
                    .arg(state.geometry.width())
                    .arg(width));
    if (!QRect(QPoint(0, 0), state.screenSize).contains(state.geometry))
        problem(QStringLiteral("the main window at %1 leaves its screen")
                    .arg(describe(state.geometry)));
    const QRect screen = window->screen()->availableGeometry();
    for (const char *name : {"btnHome", "btnPrevious", "btnNext"}) {
        auto *button = visible<QPushButton>(QLatin1String(name));
        if (!button) {
            problem(QStringLiteral("no ") + QLatin1String(name));
            continue;
        }
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!screen.contains(place))
            problem(QStringLiteral("%1 at %2, off the screen").arg(name, describe(place)));
    }
}

void runScript()
{
    // Start-up lets events through while the splash shows; the script starts with the event loop.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(10, runScript);
        return;
    }
    chooseDisplayAndGoOn();
    for (const QString &what : qAsConst(g_problems))
        std::printf("PROBLEM %s\n", qPrintable(what));
    std::printf("RAN\n");
    std::fflush(stdout);
    if (BaseLauncherView *window = ProgramWidgets::mainWindow())
        window->close();
}

void scheduleScript()
{
    if (g_programMode)
        QTimer::singleShot(0, runScript);
}
Q_COREAPP_STARTUP_FUNCTION(scheduleScript)

// As desktops set their fonts' resolution: Xft.dpi in the resources of every X screen's root.
void nameDesktopResolution(int dpi)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const QByteArray resources = "Xft.dpi:\t" + QByteArray::number(dpi) + '\n';
    for (int screen = 0; screen < ScreenCount(display); ++screen)
        XChangeProperty(display, RootWindow(display, screen), XA_RESOURCE_MANAGER, XA_STRING, 8,
            PropModeReplace, reinterpret_cast<const unsigned char *>(resources.constData()),
            resources.size());
    XCloseDisplay(display);
}

int runProgram(int argc, char **argv)
{
    g_programMode = true;
    g_chosenDisplay = QByteArray(argv[2]).toInt();
    g_startedOn = QByteArray(argv[3]).toInt();
    g_desktopDpi = QByteArray(argv[4]).toInt();
    // ":N" becomes ":N.s": Qt takes the X screen DISPLAY names for its first and primary one.
    QByteArray display = qgetenv("DISPLAY");
    const int dot = display.indexOf('.', display.lastIndexOf(':'));
    if (dot >= 0)
        display.truncate(dot);
    qputenv("DISPLAY", display + '.' + QByteArray::number(g_startedOn));
    if (g_desktopDpi > 0)
        nameDesktopResolution(g_desktopDpi);
    TestHome home;
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    SettingsStore::open()->setValue(QStringLiteral("checkUpdatesAtStartup"), false);
    const int result = execute(argc, argv);
    return result == 0 && g_problems.isEmpty() ? 0 : 1;
}

// A world of the shipped two displays at the sizes given, side by side, each on its own X screen,
// display 0 the primary one.
QString writeWorld(const QString &folder, const QSize &first, const QSize &second)
{
    QFile shipped(
        QCoreApplication::applicationDirPath() + QStringLiteral("/share/World/default-world.json"));
    if (!shipped.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject world = QJsonDocument::fromJson(shipped.readAll()).object();
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    const QList<QSize> sizes {first, second};
    int x = 0;
    for (int i = 0; i < sizes.size() && i < displays.size(); ++i) {
        QJsonObject display = displays.at(i).toObject();
        display.insert(QStringLiteral("geometry"),
            QJsonArray {x, 0, sizes.at(i).width(), sizes.at(i).height()});
        display.insert(QStringLiteral("screen"), i);
        display.insert(QStringLiteral("primary"), i == 0);
        displays.replace(i, display);
        x += sizes.at(i).width();
    }
    world.insert(QStringLiteral("displays"), displays);
    QFile file(folder + QStringLiteral("/world.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(world).toJson()) < 0)
        return QString();
    return file.fileName();
}

const char *const ONE = "0,22,1440,878";
const char *const TWO = "0,22,1920,1058;1920,0,1920,1080";
const char *const THREE = "0,22,1920,1058;1920,0,1920,1080;-1280,-300,1280,1024";
} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private:
    QList<MonitorInfo> _monitors;
    QList<MonitorInfo *> monitorList(int count)
    {
        _monitors.clear();
        const QStringList names {"Built-in", "DELL U2720Q", "Projector"};
        for (int i = 0; i < count; ++i) {
            MonitorInfo info;
            info.displayName = names.at(i);
            info.monitorDisplayName = names.at(i);
            info.monitorIndex = i;
            _monitors << info;
        }
        QList<MonitorInfo *> list;
        for (MonitorInfo &info : _monitors)
            list << &info;
        return list;
    }

private slots:
    void cornersOfAScreen_data()
    {
        QTest::addColumn<QString>("screens");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("ownCorner");
        QTest::addColumn<QPoint>("stackedCorner");
        QTest::newRow("one screen") << ONE << 0 << QPoint(0, 22) << QPoint(0, 0);
        QTest::newRow("no screen chosen") << TWO << -1 << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("two, first") << TWO << 0 << QPoint(0, 22) << QPoint(0, 0);
        QTest::newRow("two, second") << TWO << 1 << QPoint(1920, 0) << QPoint(1920, 1058);
        QTest::newRow("three, second") << THREE << 1 << QPoint(1920, 0) << QPoint(1920, 1058);
        QTest::newRow("three, above the others")
            << THREE << 2 << QPoint(-1280, -300) << QPoint(-1280, -300);
    }
    void cornersOfAScreen()
    {
        QFETCH(QString, screens);
        QFETCH(int, index);
        QFETCH(QPoint, ownCorner);
        QFETCH(QPoint, stackedCorner);
        FakeQtWrapper qt;
        qt.areas = layout(screens);
        WindowPositionModel model(qt);
        model.setMonitorsInfo(monitorList(qt.areas.size()));
        QCOMPARE(model.getWindowTopLeftCoordinates(index), ownCorner);
        QCOMPARE(model.getMainWindowTofLeftCoordinates(index), stackedCorner);
        QCOMPARE(
            WindowPositionModel::getMainWindowTofLeftCoordinatesS(index, qt.areas), stackedCorner);
        if (index >= 0) {
            const QString name = _monitors.at(index).monitorDisplayName;
            QCOMPARE(model.getWindowTopLeftCoordinates(name), ownCorner);
            QCOMPARE(model.getMainWindowTofLeftCoordinates(name), stackedCorner);
            QWidget widget;
            model.setTopLeftPositionFromScreenIndex(&widget, index);
            QCOMPARE(widget.pos(), ownCorner);
        }
    }

    // Centring the active window on a display, on its own area and in the stacked placement.
    void centresTheActiveWindow_data()
    {
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("centred");
        QTest::addColumn<QPoint>("centredStacked");
        // Window 801 x 601: the halves round toward zero.
        QTest::newRow("one screen") << ONE << "Built-in" << QPoint(319, 160) << QPoint(319, 138);
        QTest::newRow("two, second")
            << TWO << "DELL U2720Q" << QPoint(2479, 239) << QPoint(2479, 1297);
        QTest::newRow("three, above")
            << THREE << "Projector" << QPoint(-1041, -89) << QPoint(-1041, -89);
        QTest::newRow("unknown name, primary from (0, 0)")
            << THREE << "Nobody" << QPoint(559, 228) << QPoint(0, 3162);
    }
    void centresTheActiveWindow()
    {
        QFETCH(QString, screens);
        QFETCH(QString, name);
        QFETCH(QPoint, centred);
        QFETCH(QPoint, centredStacked);
        FakeQtWrapper qt;
        qt.areas = layout(screens);
        QWidget window;
        window.setGeometry(5, 5, 801, 601);
        qt.activeWindow = &window;
        WindowPositionModel model(qt);
        model.setMonitorsInfo(monitorList(qt.areas.size()));

        QVERIFY(model.setWindowPosition(name));
        QCOMPARE(window.pos(), centred);
        QVERIFY(model.setMainWindowPosition(name));
        QCOMPARE(window.pos(), centredStacked);
    }

    // The main window of 980 x 698 after Choose Display: on the chosen display's own screen when
    // it can move there, else where it is; its frame inside the screen it ends on either way.
    void keepsTheWindowOnItsScreen_data()
    {
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QString>("desktops"); // per screen
        QTest::addColumn<QString>("displayScreens"); // per display
        QTest::addColumn<QPoint>("window");
        QTest::addColumn<int>("display");
        QTest::addColumn<QPoint>("placed");
        const char *const smallFirst = "0,0,1366,768;0,0,1920,1080";
        QTest::newRow("1366x768 first, the other display on its own X screen")
            << smallFirst << "0,1"
            << "0,1" << QPoint(193, 35) << 1 << QPoint(193, 35);
        QTest::newRow("1280x720 first, the other display on its own X screen")
            << "0,0,1280,720;0,0,1920,1080"
            << "0,1"
            << "0,1" << QPoint(150, 11) << 1 << QPoint(150, 11);
        QTest::newRow("1366x768 first, its own display chosen")
            << smallFirst << "0,1"
            << "0,1" << QPoint(10, 10) << 0 << QPoint(193, 35);
        // Qt lists the X screen the program started on first: the laptop's, display 1.
        QTest::newRow("started on the laptop's X screen 1, the laptop chosen")
            << smallFirst << "0,1"
            << "1,0" << QPoint(10, 10) << 1 << QPoint(193, 35);
        QTest::newRow("started on the laptop's X screen 1, the other display chosen")
            << smallFirst << "0,1"
            << "1,0" << QPoint(10, 10) << 0 << QPoint(10, 10);
        QTest::newRow("left on its X screen, part off it: moved back inside")
            << smallFirst << "0,1"
            << "0,1" << QPoint(600, 300) << 1 << QPoint(386, 70);
        QTest::newRow("monitors of one X screen: centred on the other")
            << "0,0,1366,768;1366,0,1920,1080"
            << "0,0"
            << "0,1" << QPoint(193, 35) << 1 << QPoint(1836, 191);
        QTest::newRow("a screen lower than the window: its top in sight")
            << "0,0,1024,600"
            << "0"
            << "0" << QPoint(0, 0) << 0 << QPoint(22, 0);
    }
    void keepsTheWindowOnItsScreen()
    {
        QFETCH(QString, screens);
        QFETCH(QString, desktops);
        QFETCH(QString, displayScreens);
        QFETCH(QPoint, window);
        QFETCH(int, display);
        QFETCH(QPoint, placed);
        FakeQtWrapper qt;
        qt.areas = layout(screens);
        qt.desktops = numbers(desktops);
        qt.displayScreens = numbers(displayScreens);
        // On Qt's first screen, the X screen the program started on.
        qt.windowScreen = 0;
        QWidget mainWindow;
        mainWindow.setGeometry(QRect(window, QSize(980, 698)));
        qt.activeWindow = &mainWindow;
        WindowPositionModel model(qt);
        model.setMonitorsInfo(monitorList(qt.displayScreens.size()));

        QVERIFY(model.setWindowPosition(_monitors.at(display).monitorDisplayName));
        QCOMPARE(mainWindow.pos(), placed);
        // Whole on a screen; where the screen is the smaller, from its top or left edge on.
        const QRect frame = mainWindow.frameGeometry();
        const auto along = [](int start, int length, int areaStart, int room) {
            return length > room ? start == areaStart
                                 : start >= areaStart && start + length <= areaStart + room;
        };
        QVERIFY(std::any_of(qt.areas.cbegin(), qt.areas.cend(), [&](const QRect &area) {
            return along(frame.x(), frame.width(), area.x(), area.width())
                && along(frame.y(), frame.height(), area.y(), area.height());
        }));
    }

    void placesNothingWithoutDisplaysOrWindow()
    {
        FakeQtWrapper qt;
        qt.areas = layout(QString::fromLatin1(TWO));
        QWidget window;
        window.setGeometry(5, 5, 800, 600);
        qt.activeWindow = &window;
        WindowPositionModel model(qt);
        QVERIFY(!model.setWindowPosition(QStringLiteral("Built-in")));
        QVERIFY(!model.setMainWindowPosition(QStringLiteral("Built-in")));
        QCOMPARE(window.pos(), QPoint(5, 5));

        model.setMonitorsInfo(monitorList(2));
        qt.activeWindow = nullptr;
        QVERIFY(model.setWindowPosition(QStringLiteral("Built-in")));
        QVERIFY(model.setMainWindowPosition(QStringLiteral("Built-in")));
        QCOMPARE(window.pos(), QPoint(5, 5));
        QCOMPARE(model.getMonitorIndex(), -1);
    }

    void findsTheScreenUnderTheActiveWindow_data()
    {
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("index");
        QTest::newRow("one screen") << ONE << QRect(10, 30, 800, 600) << 0;
        QTest::newRow("second of two") << TWO << QRect(2000, 100, 800, 600) << 1;
        QTest::newRow("straddling two") << TWO << QRect(1500, 100, 800, 600) << -1;
        QTest::newRow("under the menu bar") << TWO << QRect(10, 0, 800, 600) << -1;
        QTest::newRow("third, above") << THREE << QRect(-1200, -250, 800, 600) << 2;
    }
    void findsTheScreenUnderTheActiveWindow()
    {
        QFETCH(QString, screens);
        QFETCH(QRect, window);
        QFETCH(int, index);
        FakeQtWrapper qt;
        qt.areas = layout(screens);
        QWidget widget;
        widget.setGeometry(window);
        qt.activeWindow = &widget;
        WindowPositionModel model(qt);
        model.setMonitorsInfo(monitorList(qt.areas.size()));
        QCOMPARE(model.getMonitorIndex(), index);
    }

    // The real program on X screens of the world's displays' sizes: the main window, placed on
    // screen 0 at start, is chosen a display for and taken on with Next.
    void mainWindowStaysWholeOnItsScreen_data()
    {
        QTest::addColumn<QSize>("display0");
        QTest::addColumn<QSize>("display1");
        QTest::addColumn<int>("started"); // the X screen the program is started on
        QTest::addColumn<int>("chosen"); // the display chosen
        QTest::addColumn<int>("dpi"); // the desktop's, as it sets it; 0 for none
        const QSize large(1920, 1080);
        for (const QSize small : {QSize(1366, 768), QSize(1280, 720)}) {
            const QByteArray size
                = QByteArray::number(small.width()) + 'x' + QByteArray::number(small.height());
            QTest::addRow("%s display 0, the other chosen", size.constData())
                << small << large << 0 << 1 << 0;
            QTest::addRow("%s display 0, itself chosen", size.constData())
                << small << large << 0 << 0 << 0;
        }
        QTest::newRow("started on the 1366x768 laptop's X screen 1, the laptop chosen")
            << large << QSize(1366, 768) << 1 << 1 << 0;
        QTest::newRow("started on the 1366x768 laptop's X screen 1, the other chosen")
            << large << QSize(1366, 768) << 1 << 0 << 0;
        QTest::newRow("a desktop at 144 dpi, the other chosen") << large << large << 0 << 1 << 144;
    }
    void mainWindowStaysWholeOnItsScreen()
    {
        QFETCH(QSize, display0);
        QFETCH(QSize, display1);
        QFETCH(int, started);
        QFETCH(int, chosen);
        QFETCH(int, dpi);
        QTemporaryDir folder;
        const QString world = writeWorld(folder.path(), display0, display1);
        QVERIFY(!world.isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TINTORO_SIM_WORLD"), world);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        environment.remove(QStringLiteral("DISPLAY"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString bin = QCoreApplication::applicationDirPath();
        program.start(bin + QStringLiteral("/worldx"),
            {QStringLiteral("--end-left-over"), QStringLiteral("--"),
                QCoreApplication::applicationFilePath(), QStringLiteral("--program"),
                QString::number(chosen), QString::number(started), QString::number(dpi)});
        // A hang guard, sanitizers and all: a row takes seconds.
        QVERIFY2(program.waitForFinished(240000), "the program did not end");
        const QStringList output = QString::fromLocal8Bit(program.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : output)
            qInfo("program: %s", qPrintable(line));
        QVERIFY2(output.contains(QStringLiteral("RAN")), "the program ran no script");
        QVERIFY2(output.filter(QStringLiteral("PROBLEM")).isEmpty(),
            qPrintable(output.filter(QStringLiteral("PROBLEM")).join(QLatin1Char('\n'))));
        QCOMPARE(program.exitCode(), 0);
    }

    void looksDisplaysUpByNameAndIndex()
    {
        FakeQtWrapper qt;
        qt.areas = layout(QString::fromLatin1(THREE));
        WindowPositionModel model(qt);
        QList<MonitorInfo *> list = monitorList(3);
        // Two entries with one name: the last one wins.
        _monitors[2].monitorDisplayName = QStringLiteral("DELL U2720Q");
        model.setMonitorsInfo(list);
        QCOMPARE(model.getSelectedMonitorIndex(QStringLiteral("DELL U2720Q")), 2);
        QCOMPARE(model.getSelectedMonitorIndex(QStringLiteral("dell u2720q")), -1);
        QCOMPARE(model.getSelectedMonitorIndex(QStringLiteral("Nobody")), -1);
        QCOMPARE(model.getMonitorNameFromIndex(2), QStringLiteral("Projector"));
        QCOMPARE(model.getMonitorNameFromIndex(7), QString());
    }
};

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv);
    TestHome home;
    QApplication app(argc, argv);
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
