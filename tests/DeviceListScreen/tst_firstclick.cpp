// The first click after a box or a measuring window closes is not lost. The real program, started
// by its own start-up function on an X server, is clicked through the server's own pointer
// (xdotool), as a user does: a box is opened and answered, then one click on a button must open the
// page behind it.
#include "../Common/HangGuard.h"
#include "../Common/ProgramWidgets.h"
#include "../Common/TestHome.h"
#include "../DisplayBranch/BoxOnScreenWatch.h"
#include "BaseLauncherView.h"
#include "DisplayMeasurePatchesView.h"
#include "FancyButtonWidget.h"
#include "PreferencesView.h"
#include "SettingsStore.h"
#include "TintoroDisplayProgram.h"
#include "WorldState.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

int g_scriptResult = -1;
QStringList g_arguments;

using ProgramWidgets::currentPage;
using ProgramWidgets::mainWindow;
using ProgramWidgets::menuIsShown;
using ProgramWidgets::pageName;
using ProgramWidgets::turnDial;
using ProgramWidgets::visible;

// The first page of either branch on a world of one display.
const QString kSettings = QStringLiteral("DisplayCalibrationSettingsPageView");

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Whether the X server's press reached the widget.
class PressWatch : public QObject
{
public:
    explicit PressWatch(QWidget *target)
        : _target(target)
    {
        qApp->installEventFilter(this);
    }

    bool pressed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _target && event->type() == QEvent::MouseButtonPress)
            pressed = true;
        return false;
    }

private:
    QPointer<QWidget> _target;
};

// One click with the X server's pointer, as a user makes it: pressed, held while the program
// takes in what the press did (its window made active, if it was not), then let go. Empty when
// done; else what went wrong.
QString userClick(QWidget *target, const QPoint &point)
{
    if (!target)
        return QStringLiteral("nothing to click");
    const QString name = target->objectName();
    if (!QTest::qWaitFor(
            [target] {
                return target->isVisible() && target->isEnabled()
                    && target->window()->windowHandle()
                    && target->window()->windowHandle()->isExposed();
            },
            kHangGuardMs))
        return name
            + QStringLiteral(" is not there to click (shown: %1, exposed: %2)")
                  .arg(target->isVisible())
                  .arg(target->window()->windowHandle()
                      && target->window()->windowHandle()->isExposed());
    // The program has taken in that the keyboard focus left it, if it did. Without a window
    // manager a box that closes leaves the focus to no window, and the program learns so only a
    // moment after the news comes in, unless one of its windows takes the focus first: a press
    // in between would open a menu that this news then closes.
    if (!QTest::qWaitFor(
            [] { return BoxOnScreenWatch::focusWindow() || !QGuiApplication::focusWindow(); },
            kHangGuardMs))
        return QStringLiteral("the program did not take in that the keyboard focus left it");
    PressWatch watch(target);
    QWidget *window = target->window();
    const QPoint at = target->mapTo(window, point);
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
            QString::number(window->winId()), QString::number(at.x()), QString::number(at.y())})
        || !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return QStringLiteral("xdotool failed");
    if (!QTest::qWaitFor([&watch] { return watch.pressed; }, kHangGuardMs))
        return name + QStringLiteral(" was not pressed");
    // A press that opens a menu leaves the window as it was: the menu holds the pointer.
    if (!QTest::qWaitFor(
            [&target] {
                return !target || target->isActiveWindow() || QApplication::activePopupWidget();
            },
            kHangGuardMs))
        return QStringLiteral("the window of %1 did not become active").arg(name);
    if (!xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}))
        return QStringLiteral("xdotool failed");
    return QString();
}

QString userClick(QWidget *target)
{
    return target ? userClick(target, target->rect().center()) : QStringLiteral("nothing to click");
}

template<typename Widget> Widget *shownWindow(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == name && widget->windowHandle()
            && widget->windowHandle()->isExposed())
            return qobject_cast<Widget *>(widget);
    }
    return nullptr;
}

// The window, once the X server shows it: the box the user answers next.
template<typename Widget> Widget *waitForWindow(const QString &name)
{
    Widget *window = nullptr;
    return QTest::qWaitFor([&] { return (window = shownWindow<Widget>(name)); }, kHangGuardMs)
        ? window
        : nullptr;
}

// A box the program waits in (its own event loop) is answered from that loop, with the pointer,
// as soon as the X server shows it.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(const QString &name)
    {
        connect(&_timer, &QTimer::timeout, this, [this, name] {
            auto *box = shownWindow<QMessageBox>(name);
            if (!box || answered)
                return;
            answered = true;
            _timer.stop();
            text = box->text();
            if (whenShown)
                whenShown();
            problem = userClick(box->buttons().value(0));
        });
        _timer.start(20);
    }

    bool answered = false;
    QString text;
    QString problem;
    // Run once the box is on the screen, before it is answered.
    std::function<void()> whenShown;

private:
    QTimer _timer;
};

// An item of the main window's Help menu, chosen with the pointer.
QString chooseFromHelpMenu(const QString &actionName)
{
    auto *bar = mainWindow()->findChild<QMenuBar *>(QStringLiteral("menuBar"));
    auto *menu = mainWindow()->findChild<QMenu *>(QStringLiteral("helpMenu"));
    auto *action = mainWindow()->findChild<QAction *>(actionName);
    if (!bar || !menu || !action)
        return QStringLiteral("no Help menu with ") + actionName;
    QString problem = userClick(bar, bar->actionGeometry(menu->menuAction()).center());
    if (problem.isEmpty() && !QTest::qWaitFor([menu] { return menu->isVisible(); }, kHangGuardMs))
        problem = QStringLiteral("the Help menu did not open");
    if (problem.isEmpty())
        problem = userClick(menu, menu->actionGeometry(action).center());
    return problem;
}

// No push button holds the keyboard focus, nor gets it back when its window is next active.
QString pushButtonWithFocus()
{
    if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
        return button->objectName() + QStringLiteral(" has the focus");
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *button = qobject_cast<QPushButton *>(window->focusWidget()))
            return button->objectName() + QStringLiteral(" is the focus of ")
                + window->objectName();
    }
    return QString();
}

} // namespace

class FirstClick : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void oneClickAfterABox_data();
    void oneClickAfterABox();
    void seriesBoxStandsOverThePageBehind_data();
    void seriesBoxStandsOverThePageBehind();

private:
    // Opens the box of the row and answers it with the pointer.
    void meetAndAnswer(const QString &box);
    // On through the display branch, with the program's own buttons, until the series runs.
    void walkToTheSeries();
    // The display branch from the menu page to its series' window, shown on the X server; null
    // after a failure.
    QWidget *startTheSeries();
};

void FirstClick::init()
{
    // Every row starts on the menu page, with the instrument as it was.
    WorldState().updateSection(QStringLiteral("instrument"), [](QJsonObject &state) {
        state.insert(QStringLiteral("failures"), QJsonArray());
        state.insert(QStringLiteral("dial"), QStringLiteral("display"));
    });
    if (auto *series = qobject_cast<DisplayMeasurePatchesView *>(currentPage())) {
        series->close();
        QTRY_VERIFY_WITH_TIMEOUT(currentPage() && currentPage() != series, 60000);
    }
    if (!menuIsShown()) {
        auto *warning = shownWindow<QDialog>(QStringLiteral("homeWarning"));
        if (!warning) {
            auto *home = visible<QPushButton>(QStringLiteral("btnHome"));
            QVERIFY(home);
            home->click();
            QVERIFY((warning = waitForWindow<QDialog>(QStringLiteral("homeWarning"))));
        }
        warning->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() && menuIsShown(), 60000);
    // The tree a run left goes, as the event loop lets it go between two clicks of a user.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY_WITH_TIMEOUT(
        mainWindow()->windowHandle() && mainWindow()->windowHandle()->isExposed(), kHangGuardMs);
}

void FirstClick::oneClickAfterABox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button"); // clicked once when the box is gone
    QTest::addColumn<QString>("page"); // what that click opens: a page, or a window
    const auto row = [](const char *name, const char *box, const char *button,
                         const QString &page) {
        QTest::newRow(name) << QString::fromLatin1(box) << QString::fromLatin1(button) << page;
    };
    const QString ambient = QStringLiteral("DisplayMeasureAmbientPageView");
    row("About", "about", "projectorButton", kSettings);
    row("Preferences", "preferences", "projectorButton", kSettings);
    row("the Home warning, answered", "home", "projectorButton", kSettings);
    row("the Home warning, cancelled", "home cancelled", "btnNext", ambient);
    row("a fault box", "fault", "btnPrevious", ambient);
    row("a closed measuring window", "closed window", "btnPrevious", ambient);
    // The save page that follows has no way back: Home opens the leave-wizard warning.
    row("a measuring window closed at the series' end", "series end", "btnHome",
        QStringLiteral("homeWarning"));
}

void FirstClick::walkToTheSeries()
{
    for (int step = 0; step < 20; ++step) {
        QWidget *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = currentPage()), 20000);
        qInfo("Page: %s", qPrintable(pageName(page)));
        if (auto *series = qobject_cast<DisplayMeasurePatchesView *>(page)) {
            // Its wait after each painted patch is cut short.
            series->setSleeper([](unsigned long) {});
            return;
        }
        if (auto *measure = visible<QPushButton>(QStringLiteral("btnMeasure"))) {
            // A reading of the room: the dial to its room-light position, Measure, and back.
            turnDial("ambient");
            QTRY_VERIFY_WITH_TIMEOUT(measure->isEnabled(), 20000);
            measure->click();
            QTRY_VERIFY_WITH_TIMEOUT(
                visible<QPushButton>(QStringLiteral("btnNext"))->isEnabled(), 60000);
            turnDial("display");
        }
        auto *next = visible<QPushButton>(QStringLiteral("btnNext"));
        QVERIFY2(next, qPrintable(pageName(page)));
        QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 60000);
        next->click();
        QTRY_VERIFY_WITH_TIMEOUT(currentPage() != page, 60000);
    }
    QFAIL("the series never started");
}

QWidget *FirstClick::startTheSeries()
{
    visible<FancyButtonWidget>(QStringLiteral("displayButton"))->click();
    walkToTheSeries();
    QWidget *series = QTest::currentTestFailed() ? nullptr : currentPage();
    if (series
        && !QTest::qWaitFor(
            [series] { return series->windowHandle() && series->windowHandle()->isExposed(); },
            kHangGuardMs)) {
        QTest::qFail("the series' window was never shown", __FILE__, __LINE__);
        return nullptr;
    }
    return series;
}

void FirstClick::meetAndAnswer(const QString &box)
{
    if (box == QLatin1String("about")) {
        QCOMPARE(chooseFromHelpMenu(QStringLiteral("actionAbout")), QString());
        QPointer<QMessageBox> about = waitForWindow<QMessageBox>(QStringLiteral("aboutBox"));
        QVERIFY(about);
        QCOMPARE(userClick(about->button(QMessageBox::Ok)), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!about || !about->isVisible(), kHangGuardMs);
    } else if (box == QLatin1String("preferences")) {
        QCOMPARE(chooseFromHelpMenu(QStringLiteral("actionPreferences")), QString());
        QWidget *preferences = mainWindow()->preferencesView();
        QTRY_VERIFY_WITH_TIMEOUT(preferences->isVisible() && preferences->windowHandle()
                && preferences->windowHandle()->isExposed(),
            20000);
        QCOMPARE(userClick(preferences->findChild<QPushButton *>(QStringLiteral("okButton"))),
            QString());
        QTRY_VERIFY_WITH_TIMEOUT(!preferences->isVisible(), kHangGuardMs);
    } else if (box.startsWith(QLatin1String("home"))) {
        visible<FancyButtonWidget>(QStringLiteral("displayButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(pageName(currentPage()), kSettings, 20000);
        QCOMPARE(userClick(visible<QPushButton>(QStringLiteral("btnHome"))), QString());
        // The page, and the warning with it, goes once the warning is answered OK.
        QPointer<QDialog> warning = waitForWindow<QDialog>(QStringLiteral("homeWarning"));
        QVERIFY(warning);
        const bool cancelled = box.endsWith(QLatin1String("cancelled"));
        QCOMPARE(userClick(warning->findChild<QDialogButtonBox *>()->button(
                     cancelled ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)),
            QString());
        QTRY_VERIFY_WITH_TIMEOUT(!warning || !warning->isVisible(), kHangGuardMs);
        if (cancelled)
            QCOMPARE(pageName(currentPage()), kSettings);
        else
            QTRY_VERIFY_WITH_TIMEOUT(menuIsShown(), kHangGuardMs);
    } else {
        // The measuring window of the display branch's series.
        QWidget *series = startTheSeries();
        if (!series)
            return;
        if (box == QLatin1String("fault")) {
            // The next reading fails; the program says so in a box it waits in.
            BoxAnswerer answerer(QStringLiteral("measurementErrorBox"));
            WorldState().updateSection(QStringLiteral("instrument"), [](QJsonObject &state) {
                state.insert(QStringLiteral("failures"),
                    QJsonArray {
                        QJsonObject {{"command", "Measure"}, {"kind", "error"}, {"code", 8}}});
            });
            QTRY_VERIFY_WITH_TIMEOUT(answerer.answered, 60000);
            QCOMPARE(answerer.problem, QString());
            qInfo("Box: %s", qPrintable(answerer.text));
        } else if (box == QLatin1String("closed window")) {
            // Closed as a window manager closes it, through the X server.
            BoxOnScreenWatch::askToClose(series);
        } else {
            // At the series' end the window closes by itself.
            QCOMPARE(box, QStringLiteral("series end"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(currentPage() && currentPage() != series, 120000);
    }
    qInfo("After the box: %s", qPrintable(pageName(currentPage())));
}

void FirstClick::oneClickAfterABox()
{
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, page);
    meetAndAnswer(box);
    if (QTest::currentTestFailed())
        return;
    QWidget *before = currentPage();
    QCOMPARE(userClick(visible<QPushButton>(button)), QString());
    // It opens; a lost click leaves the button highlighted and nothing else, however long the
    // test waits.
    QTRY_VERIFY2_WITH_TIMEOUT(
        (currentPage() != before && pageName(currentPage()) == page) || shownWindow<QWidget>(page),
        qPrintable(QStringLiteral("on %1").arg(pageName(currentPage()))), kHangGuardMs);
    QCOMPARE(pushButtonWithFocus(), QString());
}

void FirstClick::seriesBoxStandsOverThePageBehind_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told"); // in the box
    QTest::addColumn<QString>("status"); // on the page behind it; empty: not looked at
    QTest::newRow("the instrument unplugged")
        << "unplugged"
        << "The instrument was unplugged: the patch series was lost. Connect it and try again."
        << "Tintoro Display not connected. Please connect now.";
    QTest::newRow("a failed reading") << "failed reading" << QString() << QString();
}

// While the series' box is up, the main window behind it shows the page the user goes back to,
// its texts and the wizard's buttons, not an empty page.
void FirstClick::seriesBoxStandsOverThePageBehind()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    QFETCH(QString, status);
    QWidget *series = startTheSeries();
    if (!series)
        return;

    QString behind;
    QString shownStatus;
    QStringList buttons;
    bool seriesShown = true;
    BoxAnswerer answerer(QStringLiteral("measurementErrorBox"));
    answerer.whenShown = [&] {
        QWidget *page = currentPage();
        behind = page && page->window() == mainWindow() ? pageName(page) : QString();
        if (auto *label = visible<QLabel>(QStringLiteral("lblDisplayStatus")))
            shownStatus = label->text();
        for (const char *name : {"btnHome", "btnHelp", "btnPrevious", "btnNext"}) {
            auto *button = visible<QPushButton>(QLatin1String(name));
            if (button && button->window() == mainWindow())
                buttons << QLatin1String(name);
        }
        seriesShown = series->isVisible();
    };
    const auto plug = [](bool connected) {
        WorldState().updateSection(QStringLiteral("instrument"), [connected](QJsonObject &state) {
            state.insert(QStringLiteral("connected"), connected);
        });
    };
    if (fault == QLatin1String("unplugged")) {
        plug(false);
    } else {
        WorldState().updateSection(QStringLiteral("instrument"), [](QJsonObject &state) {
            state.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", "error"}, {"code", 8}}});
        });
    }
    const bool answered = QTest::qWaitFor([&answerer] { return answerer.answered; }, 60000);
    plug(true);
    QVERIFY(answered);
    QCOMPARE(answerer.problem, QString());
    if (!told.isEmpty())
        QCOMPARE(answerer.text, told);
    QVERIFY(!seriesShown);
    QCOMPARE(behind, QStringLiteral("DisplayDevicePositionPageView"));
    QCOMPARE(buttons, QStringList({"btnHome", "btnHelp", "btnPrevious", "btnNext"}));
    if (!status.isEmpty())
        QCOMPARE(shownStatus, status);
    // Answered, the user is on that page.
    QTRY_COMPARE_WITH_TIMEOUT(pageName(currentPage()), behind, kHangGuardMs);
}

namespace {

void runScript()
{
    // Start-up lets events through while the splash shows; the script starts with the event loop.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(10, runScript);
        return;
    }
    FirstClick test;
    g_scriptResult = QTest::qExec(&test, g_arguments);
    if (BaseLauncherView *window = mainWindow())
        window->close();
}

void scheduleScript()
{
    QTimer::singleShot(0, runScript);
}
Q_COREAPP_STARTUP_FUNCTION(scheduleScript)

} // namespace

int main(int argc, char **argv)
{
    TestHome home;
    for (int i = 0; i < argc; ++i)
        g_arguments << QString::fromLocal8Bit(argv[i]);
    // The program's own name, so that its single-instance key is the real program's.
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    // No update check at start: its box is not one of this test's.
    SettingsStore::open()->setValue(QStringLiteral("checkUpdatesAtStartup"), false);
    // The panel needs no time to settle, and the instrument is known to be on the display.
    SettingsStore::open()->setValue(QStringLiteral("settleTime"), 0);
    SettingsStore::open()->setValue(QStringLiteral("DevicePositionUserWarningHide"), true);
    const int exitCode = execute(argc, argv);
    return g_scriptResult == 0 && exitCode == 0 ? 0 : 1;
}

#include "tst_firstclick.moc"
