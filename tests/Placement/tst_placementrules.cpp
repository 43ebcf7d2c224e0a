// Which work area and which frame a desktop announces are believed, where a frame stands inside
// an area; and a user's own font resolution handed to Qt beside a factor of the user's.
#include "../Common/TestHome.h"
#include "DesktopScaling.h"
#include "WindowPlacement.h"

#include <QtTest>

// QMargins must be a registered metatype before it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(QMargins)

namespace {

// A 1366x768 screen at the origin; every area, panel and frame below is measured against it.
const QRect SCREEN(0, 0, 1366, 768);

// "edge:x,y,w,h;..." with edge one of left, right, top, bottom.
QList<XDesktop::Panel> panels(const QString &text)
{
    // An edge name not listed yields a default-constructed Qt::Edge.
    const QHash<QString, Qt::Edge> edges {{QStringLiteral("left"), Qt::LeftEdge},
        {QStringLiteral("right"), Qt::RightEdge}, {QStringLiteral("top"), Qt::TopEdge},
        {QStringLiteral("bottom"), Qt::BottomEdge}};
    QList<XDesktop::Panel> list;
    // Empty text yields no panels, because empty parts are skipped.
    for (const QString &panel : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Everything after the first colon, split on commas. A missing number reads as an empty
        // string and becomes 0.
        const QStringList n = panel.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        list.append({edges.value(panel.section(QLatin1Char(':'), 0, 0)),
            QRect(n.value(0).toInt(), n.value(1).toInt(), n.value(2).toInt(), n.value(3).toInt())});
    }
    return list;
}

} // namespace

class TestPlacementRules : public QObject
{
    Q_OBJECT
private slots:
    void believesTheWorkAreaThatLeavesWindowsTheirScreen_data()
    {
        QTest::addColumn<QRect>("announced");
        QTest::addColumn<QString>("panels");
        QTest::addColumn<QRect>("believed");
        // A 30-pixel panel along the bottom, leaving 768 - 30 = 738 rows above it.
        const QString tint2 = QStringLiteral("bottom:0,738,1366,30");
        QTest::newRow("above a panel") << QRect(0, 0, 1366, 738) << tint2 << QRect(0, 0, 1366, 738);
        QTest::newRow("one pixel in the far corner: the screen less the panel")
            << QRect(1365, 767, 1, 1) << tint2 << QRect(0, 0, 1366, 738);
        QTest::newRow("none announced, as without a manager: the screen less the panel")
            << QRect() << tint2 << QRect(0, 0, 1366, 738);
        QTest::newRow("a panel along the left edge")
            << QRect() << QStringLiteral("left:0,0,48,768") << QRect(48, 0, 1318, 768);
        QTest::newRow("one pixel in the far corner, no panel: the screen")
            << QRect(1365, 767, 1, 1) << QString() << SCREEN;
        // Starting at x 1366, the announced area has no part on SCREEN, so it is set aside for the
        // screen less the panel.
        QTest::newRow("on another screen")
            << QRect(1366, 0, 1920, 1050) << tint2 << QRect(0, 0, 1366, 738);
        // This panel lies wholly beyond SCREEN, so it takes nothing from it.
        QTest::newRow("a panel of another screen")
            << QRect() << QStringLiteral("bottom:1366,1050,1920,30") << SCREEN;
        // A 700-pixel panel leaves 666 of the 1366 columns, less than the 683 that half would be.
        QTest::newRow("panels that leave less than half: the screen")
            << QRect() << QStringLiteral("left:0,0,700,768") << SCREEN;
        // Cut to SCREEN, the announced area keeps x 0 to 1365 and its 738 rows.
        QTest::newRow("partly past the screen: the part on it")
            << QRect(-10, 0, 1400, 738) << tint2 << QRect(0, 0, 1366, 738);
    }
    void believesTheWorkAreaThatLeavesWindowsTheirScreen()
    {
        QFETCH(QRect, announced);
        QFETCH(QString, panels);
        QFETCH(QRect, believed);
        QCOMPARE(WindowPlacement::believedArea(announced, ::panels(panels), SCREEN), believed);
    }

    void believesAFrameThatLeavesWindowsTheirScreen_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QMargins>("believed");
        QTest::newRow("openbox's") << QMargins(1, 26, 1, 1) << QMargins(1, 26, 1, 1);
        // 999 pixels of top frame would be taller than the 768-pixel screen.
        QTest::newRow("999 pixels above") << QMargins(0, 999, 0, 0) << QMargins();
        // 800 pixels of side frame is more than half of 1366, which is 683.
        QTest::newRow("over half the width") << QMargins(400, 0, 400, 0) << QMargins();
    }
    void believesAFrameThatLeavesWindowsTheirScreen()
    {
        QFETCH(QMargins, frame);
        QFETCH(QMargins, believed);
        QCOMPARE(WindowPlacement::believedFrame(frame, SCREEN.size()), believed);
    }

    void standsInsideTheArea_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("inside: left where it is") << QRect(100, 50, 800, 600) << QPoint(100, 50);
        // The bottom would be at 300 + 600 = 900, past 738, so the top moves up to 738 - 600 =
        // 138.
        QTest::newRow("over the bottom edge") << QRect(100, 300, 800, 600) << QPoint(100, 138);
        QTest::newRow("above and left") << QRect(-20, -30, 800, 600) << QPoint(0, 0);
        // At 900 pixels the frame is taller than the 738 rows, so its top is set to 0 and the
        // bottom is what spills over.
        QTest::newRow("taller than the area: its top in sight")
            << QRect(100, 300, 800, 900) << QPoint(100, 0);
    }
    void standsInsideTheArea()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, placed);
        // The area is SCREEN less the bottom panel.
        QCOMPARE(WindowPlacement::inside(frame, QRect(0, 0, 1366, 738)), placed);
    }

    // Qt reads the user's QT_FONT_DPI for the screens the program names no factor for; the
    // program started from this one reads the user's settings again.
    void keepsTheUsersFontResolutionBesideTheirFactor()
    {
        qputenv("QT_SCALE_FACTOR", "1.25");
        qputenv("QT_FONT_DPI", "144");
        // Afterwards the font resolution must be untouched while the scale factor is held at 1.
        DesktopScaling::followDesktop(DesktopScaling::CALIBRATION_WINDOW);
        QCOMPARE(qgetenv("QT_FONT_DPI"), QByteArray("144"));
        // Not on top of the screens' own factors.
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1"));
        // Once the application exists, the user's own factor must be back for programs started
        // from it.
        DesktopScaling::applicationMade();
        QCOMPARE(qgetenv("QT_FONT_DPI"), QByteArray("144"));
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.25"));
        // Unset so that later tests and the processes they start do not inherit them.
        qunsetenv("QT_SCALE_FACTOR");
        qunsetenv("QT_FONT_DPI");
    }
};

TINTORO_TEST_MAIN(TestPlacementRules)
#include "tst_placementrules.moc"
