#include "../Common/TestHome.h"
#include "IQtWrapper.h"
#include "MonitorInfo.h"
#include "WindowPositionModel.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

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
};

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
