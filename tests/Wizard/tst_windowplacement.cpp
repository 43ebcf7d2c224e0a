#include "../Common/TestHome.h"
#include "IQtWrapper.h"
#include "MonitorInfo.h"
#include "WindowPositionModel.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>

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
            << smallFirst << "0,1" << "0,1" << QPoint(193, 35) << 1 << QPoint(193, 35);
        QTest::newRow("1280x720 first, the other display on its own X screen")
            << "0,0,1280,720;0,0,1920,1080" << "0,1" << "0,1" << QPoint(150, 11) << 1
            << QPoint(150, 11);
        QTest::newRow("1366x768 first, its own display chosen")
            << smallFirst << "0,1" << "0,1" << QPoint(10, 10) << 0 << QPoint(193, 35);
        // Qt lists the X screen the program started on first: the laptop's, display 1.
        QTest::newRow("started on the laptop's X screen 1, the laptop chosen")
            << smallFirst << "0,1" << "1,0" << QPoint(10, 10) << 1 << QPoint(193, 35);
        QTest::newRow("started on the laptop's X screen 1, the other display chosen")
            << smallFirst << "0,1" << "1,0" << QPoint(10, 10) << 0 << QPoint(10, 10);
        QTest::newRow("left on its X screen, part off it: moved back inside")
            << smallFirst << "0,1" << "0,1" << QPoint(600, 300) << 1 << QPoint(386, 70);
        QTest::newRow("monitors of one X screen: centred on the other")
            << "0,0,1366,768;1366,0,1920,1080" << "0,0" << "0,1" << QPoint(193, 35) << 1
            << QPoint(1836, 191);
        QTest::newRow("a screen lower than the window: its top in sight")
            << "0,0,1024,600" << "0" << "0" << QPoint(0, 0) << 0 << QPoint(22, 0);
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

TINTORO_GUI_TEST_MAIN(TestWindowPlacement)

#include "tst_windowplacement.moc"
