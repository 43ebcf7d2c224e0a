// Which of the application's screens a display's screen number names, on an X server of one X
// screen per display (worldx's, for the world it was given), with the program started on each
// X screen in turn. What each screen shows is read back from the X server.

#include "../Common/HangGuard.h"
#include "DisplayScreens.h"
#include "LinuxDisplayList.h"
#include "SimulatedDisplayList.h"
#include "StartedOnXScreen.h"
#include "TestHome.h"
#include "World.h"
#include "XWindowCheck.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// A window over the whole of `screen` in one colour, shown.
std::unique_ptr<QWidget> paintOver(QScreen *screen, const QColor &colour)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->createWinId();
    window->windowHandle()->setScreen(screen);
    window->setGeometry(screen->geometry());
    window->show();
    return window;
}

// The X screen that shows a window put on `screen`; -1 when none does.
int xScreenShowing(QScreen *screen, int xScreens)
{
    const QColor colour(40, 160, 90);
    const auto window = paintOver(screen, colour);
    if (!QTest::qWaitForWindowExposed(window.get(), kHangGuardMs))
        return -1;
    int showing = -1;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (int number = 0; number < xScreens; ++number) {
                if (XWindowCheck::centreOfScreen(number) == colour)
                    showing = number;
            }
            return showing >= 0;
        },
        kHangGuardMs);
    return shown ? showing : -1;
}

int xScreenCount()
{
    int count = 0;
    while (XWindowCheck::centreOfScreen(count).isValid())
        ++count;
    return count;
}

void addStartingScreens()
{
    QTest::addColumn<int>("started"); // the X screen the program is started on
    QTest::newRow("started on X screen 0") << 0;
    QTest::newRow("started on X screen 1") << 1;
}

} // namespace

class TestDisplayScreens : public QObject
{
    Q_OBJECT

    World m_world;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QString error;
        QVERIFY2(World::load(World::worldFilePath(), m_world, &error), qPrintable(error));
        QVERIFY2(xScreenCount() >= 2, "an X server of an X screen per display");
    }

    void numbersAreTheXScreens_data() { addStartingScreens(); }
    void numbersAreTheXScreens()
    {
        QFETCH(int, started);
        TINTORO_ROW_ON_X_SCREEN(started);
        // Qt's primary screen, first in its list, is the X screen the program started on.
        QCOMPARE(DisplayScreens::numberOf(QGuiApplication::primaryScreen()), started);
        QCOMPARE(DisplayScreens::onDefaultXScreen(),
            QList<QScreen *>({QGuiApplication::primaryScreen()}));
        const int xScreens = xScreenCount();
        for (int number = 0; number < xScreens; ++number) {
            QScreen *screen = DisplayScreens::screen(number);
            QVERIFY2(screen, qPrintable(QString::number(number)));
            QCOMPARE(DisplayScreens::numberOf(screen), number);
            QCOMPARE(xScreenShowing(screen, xScreens), number);
        }
        QVERIFY(!DisplayScreens::screen(xScreens));
        QVERIFY(!DisplayScreens::screen(-1));
        QCOMPARE(DisplayScreens::numberOf(nullptr), -1);
    }

    void worldDisplaysArePaintedOnTheirXScreens_data() { addStartingScreens(); }
    void worldDisplaysArePaintedOnTheirXScreens()
    {
        QFETCH(int, started);
        TINTORO_ROW_ON_X_SCREEN(started);
        const int xScreens = xScreenCount();
        const QList<DisplayDescription> displays = SimulatedDisplayList(m_world).displays();
        QCOMPARE(displays.size(), m_world.displays().size());
        for (const DisplayDescription &display : displays) {
            const World::Display *described = m_world.display(display.outputName);
            QVERIFY(described);
            QCOMPARE(display.screenNumber, described->screen);
            QScreen *screen = DisplayScreens::screenOf(display);
            QVERIFY2(screen, qPrintable(display.name));
            QCOMPARE(display.screenName, screen->name());
            QCOMPARE(display.geometry, screen->geometry());
            QCOMPARE(xScreenShowing(screen, xScreens), described->screen);
        }
    }

    // The real displays' list reads the monitors of the X screen DISPLAY names: each is shown
    // there, whichever screen that is.
    void linuxDisplaysAreOnTheStartingXScreen_data() { addStartingScreens(); }
    void linuxDisplaysAreOnTheStartingXScreen()
    {
        QFETCH(int, started);
        TINTORO_ROW_ON_X_SCREEN(started);
        if (LinuxDisplayList::needsGuiScreens())
            QSKIP("The X server lists no monitors through RandR 1.5");
        const int xScreens = xScreenCount();
        const QList<DisplayDescription> displays = LinuxDisplayList().displays();
        QVERIFY(!displays.isEmpty());
        for (const DisplayDescription &display : displays) {
            QCOMPARE(display.screenNumber, started);
            QScreen *screen = DisplayScreens::screenOf(display);
            QVERIFY2(screen, qPrintable(display.outputName));
            QCOMPARE(xScreenShowing(screen, xScreens), started);
        }
    }
};

TINTORO_GUI_TEST_MAIN(TestDisplayScreens)
#include "tst_displayscreens.moc"
