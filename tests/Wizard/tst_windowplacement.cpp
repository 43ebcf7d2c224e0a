// Where windows go on the connected displays. The position model over a desktop the test lays
// out; and the real program on X servers of worlds of the test's own, with one X screen per
// display, its main window on a small screen after Choose Display: without a window manager,
// with a stand-in that announces a frame, and under a real desktop (openbox and a tint2 panel).
#include "../Common/HangGuard.h"
#include "../Common/ProgramWidgets.h"
#include "../Common/ScriptProblems.h"
#include "../Common/TestDesktop.h"
#include "../Common/TestHome.h"
#include "../Common/XWindowCheck.h"
#include "DesktopScaling.h"
#include "IQtWrapper.h"
#include "MonitorInfo.h"
#include "SettingsStore.h"
#include "TintoroDisplayProgram.h"
#include "WindowPositionModel.h"
#include "XDesktop.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
using TestDesktop::describe;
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
// The real program, started by a row in a world of the row's own, says what it saw on standard
// output. "--program <display> <screen> <dpi> <how> <saved> <leaveAt>": choose that display,
// started on that X screen of a desktop at that resolution, set as <how> says ("resources": in
// the display's X resources, as xrdb writes them; "env": QT_FONT_DPI; "none"), with the main
// window's geometry <saved> (base64, "-" for none) kept from an earlier run; with <leaveAt>
// ("x,y"), the user moves the main window there and quits at once, and the geometry the program
// kept is printed; with <frame> ("left,right,top,bottom[,panel]"), a stand-in window manager
// announces that frame for the program's windows; "real": a real desktop runs on the X server
// ("real-held": its window manager held up while the program placed its window). Each start
// opens About over the main window; where the work area makes no sense, also the Help menu and
// the help window.

const QString kChooser = QStringLiteral("DisplayMultipleMonitorAndOrDevicesPageView");

enum class Manager { None, StandIn, Real };

bool g_programMode = false;
int g_chosenDisplay = -1;
int g_startedOn = 0;
int g_desktopDpi = 0; // 0: the desktop names no resolution
double g_userFactor = 0; // the user's QT_SCALE_FACTOR; 0 for none
bool g_screenFactorsGiven = false; // the user's QT_SCREEN_SCALE_FACTORS
QString g_leaveAt;
Manager g_manager = Manager::None;
bool g_managerHeld = false; // held up while the program placed its window
QMargins g_frame; // the stand-in's
int g_panel = 0; // the stand-in desktop's panel along the bottom of the screen
using ScriptProblems::problem;
using ScriptProblems::waitFor;

bool click(QAbstractButton *button, const QString &what)
{
    if (!button || !waitFor([button] { return button->isEnabled(); }, what + " enabled"))
        return problem(QStringLiteral("cannot click ") + what);
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// A click of the X server's own pointer on the middle of the button, where the server shows it:
// a button off its screen, or under another window, does not take it.
bool userClick(QAbstractButton *button, const QString &what)
{
    if (!button || !waitFor([button] { return button->isEnabled(); }, what + " enabled"))
        return problem(QStringLiteral("cannot click ") + what);
    QWidget *window = button->window();
    const QPoint at
        = (QPointF(button->mapTo(window, button->rect().center())) * window->devicePixelRatioF())
              .toPoint();
    const bool sent
        = QProcess::execute(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QStringLiteral("--window"),
                  QString::number(window->windowHandle()->winId()), QString::number(at.x()),
                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")})
        == 0;
    return sent || problem(QStringLiteral("xdotool could not click ") + what);
}

// Whether a page of the main window scrolls: the user sees a scroll bar beside it.
bool pageScrolls(QWidget *window)
{
    const QList<QScrollArea *> areas = window->findChildren<QScrollArea *>();
    return std::any_of(areas.cbegin(), areas.cend(), [](QScrollArea *area) {
        return area->inherits("PageScrollArea") && area->verticalScrollBar()->isVisible();
    });
}

// The stand-in's frame round a window on a screen of that size: one larger than the screen is
// none, and the window itself stands whole there.
QMargins standInFrame(const QSize &screen)
{
    const bool larger = g_frame.left() + g_frame.right() >= screen.width()
        || g_frame.top() + g_frame.bottom() >= screen.height();
    return larger ? QMargins() : g_frame;
}

// The window whole on its X screen, as the server has it once it took in where Qt put it, with
// the frame its window manager put round it inside the desktop's work area; and scaled for the
// desktop's resolution as far as the screen has room. Gives where the server has the frame, and
// the area it must stand in.
struct Placed
{
    QRect frame;
    QRect available;
};
Placed checkWindow(QWidget *window, const QString &when)
{
    XWindowCheck::WindowState state;
    QRect frame;
    QRect available;
    const auto read = [&] {
        state = XWindowCheck::stateOf(window);
        // The stand-in frames nothing: its announced frame goes round the window, where a
        // manager that frames puts its own.
        frame = g_manager == Manager::StandIn
            ? state.geometry.marginsAdded(standInFrame(state.screenSize))
            : state.frame;
        // Nor does it stand on the desktop's panel; a work area that makes no sense leaves it its
        // screen.
        const QRect screen(QPoint(0, 0), state.screenSize);
        available = screen;
        if (g_manager == Manager::Real && !state.workArea.isEmpty())
            available = state.workArea & screen;
        else if (g_panel > 0)
            available.setBottom(screen.bottom() - g_panel);
        // The server counts the screen's pixels, Qt the pixels of the scaled window. A manager
        // may place a dialog over its owner itself (icewm) without telling Qt where: a dialog is
        // judged where the server has it, once framed.
        const bool main = window == ProgramWidgets::mainWindow();
        return state.viewable
            && (!main
                || state.geometry.topLeft()
                    == (QPointF(window->geometry().topLeft()) * window->devicePixelRatioF())
                           .toPoint())
            && (main || g_manager != Manager::Real || frame != state.geometry)
            // A manager held up frames the window only once it is shown, the program fits it
            // once it is framed.
            && (!g_managerHeld || (frame != state.geometry && available.contains(frame)));
    };
    if (!QTest::qWaitFor(read, kHangGuardMs))
        problem(QStringLiteral("%1: the server has the window at %2 framed at %3, Qt at %4")
                    .arg(when, describe(state.geometry), describe(frame),
                        describe(window->geometry())));
    std::printf("%s %s %s framed %s on X screen %d of %dx%d\n", qPrintable(when),
        qPrintable(window->objectName()), qPrintable(describe(state.geometry)),
        qPrintable(describe(state.frame)), state.screen, state.screenSize.width(),
        state.screenSize.height());
    if (state.screen != g_startedOn)
        problem(QStringLiteral("%1: on X screen %2").arg(when).arg(state.screen));
    if (g_manager == Manager::Real && frame == state.geometry)
        problem(QStringLiteral("%1: %2 not framed by the window manager")
                    .arg(when, window->objectName()));
    if (!available.contains(frame))
        problem(QStringLiteral("%1: the frame of %2 at %3 leaves the work area %4")
                    .arg(when, window->objectName(), describe(frame), describe(available)));
    if (window != ProgramWidgets::mainWindow())
        return {frame, available};
    // The frame takes its room on the screen.
    const QSize room = available.size() - (frame.size() - state.geometry.size());
    // Made lower, its pages scrolling, only where the window would not fit even at the 96 dpi
    // look; or where the manager announced no frame at the start (fluxbox), when the window was
    // scaled before its frame was known.
    const QSize look = DesktopScaling::CALIBRATION_WINDOW;
    const bool frameAnnounced
        = g_manager != Manager::Real || !XDesktop::announcedFrame(state.root).isNull();
    if (look.width() <= room.width() && look.height() <= room.height() && pageScrolls(window)
        && frameAnnounced)
        problem(QStringLiteral("%1: the page scrolls, where %2x%3 has room for the window")
                    .arg(when)
                    .arg(room.width())
                    .arg(room.height()));
    // The user's own factor stands for the desktop's.
    const double asked = g_userFactor > 0 ? g_userFactor : g_desktopDpi / 96.0;
    if (asked <= 0 && !g_screenFactorsGiven)
        return {frame, available};
    // The texts laid out as at 96 dpi, the window scaled as a whole.
    if (window->logicalDpiY() != 96)
        problem(
            QStringLiteral("%1: texts laid out at %2 dpi").arg(when).arg(window->logicalDpiY()));
    // Qt takes the user's factors for each screen by the screen's name, which the X screens of
    // the test's server share: how far each is scaled is not the row's to tell.
    if (g_screenFactorsGiven)
        return {frame, available};
    // Scaled as asked, the whole window, where its screen has room for it; else as far as it
    // has, but never below the 96 dpi look.
    const QSize full(qRound(window->width() * asked), qRound(window->height() * asked));
    const QSize shown = state.geometry.size();
    if (full.width() <= room.width() && full.height() <= room.height()) {
        if (qAbs(shown.width() - full.width()) > 1 || qAbs(shown.height() - full.height()) > 1)
            problem(QStringLiteral("%1: the main window %2x%3, not %4x%5")
                        .arg(when)
                        .arg(shown.width())
                        .arg(shown.height())
                        .arg(full.width())
                        .arg(full.height()));
    } else if (shown.width() < window->width() || shown.height() < window->height()) {
        problem(QStringLiteral("%1: the main window %2x%3, below the 96 dpi look")
                    .arg(when)
                    .arg(shown.width())
                    .arg(shown.height()));
    } else if (shown.height() < room.height() * 0.97 && shown.width() < room.width() * 0.97) {
        problem(QStringLiteral("%1: the main window %2x%3 scaled less than its screen needs")
                    .arg(when)
                    .arg(shown.width())
                    .arg(shown.height()));
    }
    return {frame, available};
}

// The step buttons of the page shown on the main window's screen, where the user clicks them.
void checkStepButtons(const QString &when)
{
    using namespace ProgramWidgets;
    BaseLauncherView *window = mainWindow();
    // Where the work area makes no sense, the screen.
    const QRect screen
        = g_panel < 0 ? window->screen()->geometry() : window->screen()->availableGeometry();
    for (const char *name : {"btnHome", "btnPrevious", "btnNext"}) {
        auto *button = visible<QPushButton>(QLatin1String(name));
        if (!button) {
            problem(when + QStringLiteral(": no ") + QLatin1String(name));
            continue;
        }
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!screen.contains(place))
            problem(QStringLiteral("%1: %2 at %3, off the screen")
                        .arg(when, QLatin1String(name), describe(place)));
    }
}

// A dialog over the main window, where Qt puts it: its middle over the main window's. Qt counts
// on a frame of its own guessing round the dialog, off by a few pixels from the manager's.
void checkCentredOver(QWidget *dialog, const QString &when)
{
    const XWindowCheck::WindowState own = XWindowCheck::stateOf(dialog);
    const XWindowCheck::WindowState main = XWindowCheck::stateOf(ProgramWidgets::mainWindow());
    const int slack = qRound(48 * dialog->devicePixelRatioF());
    const QPoint off = own.geometry.center() - main.geometry.center();
    if (qAbs(off.x()) > slack || qAbs(off.y()) > slack)
        problem(
            QStringLiteral("%1: %2 at %3, not over the main window at %4")
                .arg(when, dialog->objectName(), describe(own.geometry), describe(main.geometry)));
}

// About, from the Help menu: whole in the work area and over the main window.
void checkAbout(const QString &when)
{
    auto *about = ProgramWidgets::mainWindow()->findChild<QAction *>(QStringLiteral("actionAbout"));
    if (!about) {
        problem(when + QStringLiteral(": no About"));
        return;
    }
    about->trigger();
    QPointer<QWidget> box;
    if (!waitFor(
            [&box] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (widget->objectName() == QLatin1String("aboutBox") && widget->isVisible())
                        box = widget;
                }
                return box && box->windowHandle() && box->windowHandle()->isExposed();
            },
            when + QStringLiteral(": About shown")))
        return;
    checkWindow(box, when);
    checkCentredOver(box, when);
    box->close();
    waitFor([&box] { return !box; }, when + QStringLiteral(": About closed"));
}

// A click of the X server's pointer at that point of the widget.
bool pointerClick(QWidget *widget, const QPoint &at, const QString &what)
{
    QWidget *window = widget->window();
    const QPoint point
        = (QPointF(widget->mapTo(window, at)) * window->devicePixelRatioF()).toPoint();
    return QProcess::execute(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"),
                   QString::number(window->windowHandle()->winId()), QString::number(point.x()),
                   QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")})
        == 0
        || problem(QStringLiteral("xdotool could not click ") + what);
}

// The Help menu, opened from the menu bar: whole on the screen, every item in it.
void checkHelpMenu(const QString &when)
{
    BaseLauncherView *window = ProgramWidgets::mainWindow();
    QMenu *menu = window->helpMenu();
    QMenuBar *bar = window->menuBar();
    if (!pointerClick(bar, bar->actionGeometry(menu->menuAction()).center(), "Help")
        || !waitFor(
            [menu] {
                return menu->isVisible() && menu->windowHandle()
                    && menu->windowHandle()->isExposed();
            },
            when + QStringLiteral(": the Help menu shown")))
        return;
    const XWindowCheck::WindowState state = XWindowCheck::stateOf(menu);
    if (!QRect(QPoint(0, 0), state.screenSize).contains(state.geometry))
        problem(QStringLiteral("%1: the Help menu at %2, off its screen")
                    .arg(when, describe(state.geometry)));
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isVisible() && !menu->rect().contains(menu->actionGeometry(action)))
            problem(QStringLiteral("%1: \"%2\" out of the Help menu of %3x%4")
                        .arg(when, action->text())
                        .arg(menu->width())
                        .arg(menu->height()));
    }
    menu->close();
}

// The footer's Help opens the help window, whole on the screen.
void checkHelpWindow(const QString &when)
{
    if (!userClick(ProgramWidgets::visible<QPushButton>(QStringLiteral("btnHelp")), "Help"))
        return;
    QWidget *help = BaseLauncherView::helpWidget();
    if (!help
        || !waitFor(
            [help] {
                return help->isVisible() && help->windowHandle()
                    && help->windowHandle()->isExposed();
            },
            when + QStringLiteral(": the help window shown")))
        return;
    checkWindow(help, when);
    help->close();
}

// The leave-wizard question, when it shows: whole on its screen; answered "Cancel".
bool leaveQuestionAnswered(const QString &when)
{
    QDialog *question = nullptr;
    if (!waitFor(
            [&question] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (widget->inherits("HomeWarningView") && widget->isVisible())
                        question = qobject_cast<QDialog *>(widget);
                }
                return question != nullptr;
            },
            when + QStringLiteral(": the leave-wizard question")))
        return false;
    checkWindow(question, when);
    checkCentredOver(question, when);
    auto *buttons = question->findChild<QDialogButtonBox *>();
    QAbstractButton *cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    if (!cancel)
        return problem(when + QStringLiteral(": the question has no Cancel"));
    cancel->click();
    return waitFor([question] { return !question->isVisible(); }, when + " question closed");
}

// Back, Next and Home, each clicked with the server's pointer, do what they are for.
void clickStepButtons()
{
    using namespace ProgramWidgets;
    QWidget *page = currentPage();
    if (!userClick(visible<QPushButton>(QStringLiteral("btnPrevious")), "Back"))
        return;
    // Back leaves the page, or asks before it leaves the wizard.
    QWidget *question = nullptr;
    if (!waitFor(
            [&] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (widget->inherits("HomeWarningView") && widget->isVisible())
                        question = widget;
                }
                return question || (currentPage() && currentPage() != page);
            },
            QStringLiteral("page or question after Back")))
        return;
    if (question) {
        if (!leaveQuestionAnswered(QStringLiteral("BACK")))
            return;
    } else {
        checkWindow(mainWindow(), QStringLiteral("BACK"));
        QWidget *before = currentPage();
        if (!userClick(visible<QPushButton>(QStringLiteral("btnNext")), "Next")
            || !waitFor([before] { return currentPage() && currentPage() != before; },
                QStringLiteral("page after Next")))
            return;
    }
    checkStepButtons(QStringLiteral("AGAIN"));
    if (userClick(visible<QPushButton>(QStringLiteral("btnHome")), "Home"))
        leaveQuestionAnswered(QStringLiteral("HOME"));
}

// The control lowest on the page: the last the user scrolls to.
QWidget *lowestControl(QWidget *page)
{
    QWidget *lowest = nullptr;
    int bottom = -1;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QSlider *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget);
        if (!control || !widget->isVisibleTo(page))
            continue;
        const int at = widget->mapTo(page, QPoint(0, widget->height())).y();
        if (at > bottom) {
            bottom = at;
            lowest = widget;
        }
    }
    return lowest;
}

// The wheel of the X server's pointer turned over the scroll bar: over the page it could turn a
// setting of the page instead. Down for button 5, up for 4.
bool turnWheel(QScrollBar *bar, const char *button)
{
    QWidget *window = bar->window();
    const QPoint at
        = (QPointF(bar->mapTo(window, bar->rect().center())) * window->devicePixelRatioF())
              .toPoint();
    return QProcess::execute(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"),
                   QString::number(window->windowHandle()->winId()), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                   QStringLiteral("8"), QStringLiteral("--delay"), QStringLiteral("30"),
                   QLatin1String(button)})
        == 0
        || problem(QStringLiteral("xdotool could not turn the wheel"));
}

// In a main window lower than it was laid out for, the page shown scrolls: the user scrolls it
// to its end, and its lowest control comes into view, on the screen; and back to its top.
void checkPageScrolls(const QString &when)
{
    using namespace ProgramWidgets;
    QWidget *page = currentPage();
    QScrollArea *area = nullptr;
    for (QWidget *widget = page; widget && !area; widget = widget->parentWidget())
        area = qobject_cast<QScrollArea *>(widget);
    if (!area) {
        problem(when + QStringLiteral(": the page does not scroll"));
        return;
    }
    QScrollBar *bar = area->verticalScrollBar();
    if (!bar->isVisible() || bar->maximum() <= 0) {
        problem(when + QStringLiteral(": no scroll bar beside the page"));
        return;
    }
    QWidget *control = lowestControl(page);
    if (!control) {
        problem(when + QStringLiteral(": no control on the page"));
        return;
    }
    // Laid out taller than the view, not squeezed into it: its bottom out of sight at its top.
    QWidget *content = area->widget();
    const auto bottomInView = [area, content] {
        return area->viewport()->rect().contains(
            content->mapTo(area->viewport(), QPoint(0, content->height() - 1)));
    };
    if (bottomInView())
        problem(when + QStringLiteral(": the page's bottom in view before it is scrolled"));
    if (!turnWheel(bar, "5")
        || !waitFor([bar] { return bar->value() == bar->maximum(); },
            when + QStringLiteral(": the page scrolled to its end")))
        return;
    const QRect inView(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    if (!bottomInView())
        problem(when + QStringLiteral(": the page's bottom not in view at its end"));
    if (!area->viewport()->rect().contains(inView)
        || !mainWindow()->screen()->availableGeometry().contains(onScreen))
        problem(QStringLiteral("%1: %2, scrolled to, at %3 in a view of %4")
                    .arg(when, control->objectName(), describe(inView),
                        describe(area->viewport()->rect())));
    if (turnWheel(bar, "4"))
        waitFor([bar] { return bar->value() == bar->minimum(); },
            when + QStringLiteral(": the page scrolled back to its top"));
}

// On a screen too low for the window: the pages that follow, each scrolled to its end, and on
// with Next as the user clicks it.
void walkScrolledPages()
{
    using namespace ProgramWidgets;
    for (int step = 0; step < 3; ++step) {
        QWidget *page = currentPage();
        const QString name = QStringLiteral("PAGE %1 %2").arg(step).arg(pageName(page));
        checkWindow(mainWindow(), name);
        checkStepButtons(name);
        checkPageScrolls(name);
        auto *next = visible<QPushButton>(QStringLiteral("btnNext"));
        if (step == 2 || !next || !next->isEnabled())
            return;
        if (!userClick(next, name + QStringLiteral(" Next"))
            || !waitFor([page] { return currentPage() && currentPage() != page; },
                name + QStringLiteral(": the page after Next")))
            return;
    }
}

// The desktop's panel goes, and comes back: the window takes the room the panel leaves it and
// gives it back, whole on its screen each time.
bool panelComesAndGoes(QWidget *window)
{
    const int panel = g_panel;
    const int low = window->height();
    g_panel = 0;
    if (!TestDesktop::setPanel(0)
        || !waitFor([window, low] { return window->height() > low; },
            QStringLiteral("the window grown into the panel's room")))
        return false;
    checkWindow(window, QStringLiteral("NO PANEL"));
    g_panel = panel;
    if (!TestDesktop::setPanel(panel)
        || !waitFor([window, low] { return window->height() == low; },
            QStringLiteral("the window as low as before the panel went")))
        return false;
    checkWindow(window, QStringLiteral("PANEL AGAIN"));
    return true;
}

// A window moved to the chosen display's screen stands in the middle of its work area, its
// frame counted, along each way it has room; a scaled server pixel or two either side.
void checkCentred(const Placed &placed, const QString &when)
{
    const QRect &frame = placed.frame;
    const QRect &area = placed.available;
    const int kSlack = 3;
    const bool across = frame.width() < area.width()
        && qAbs((frame.left() - area.left()) - (area.right() - frame.right())) > kSlack;
    const bool down = frame.height() < area.height()
        && qAbs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) > kSlack;
    if (across || down)
        problem(QStringLiteral("%1: the frame at %2 is not centred in %3")
                    .arg(when, describe(frame), describe(area)));
}

// Opens the display branch, chooses the display where there is a choice and goes on with Next;
// then the main window must stand whole on the X screen it started on, its step buttons in sight
// and taking the pointer's clicks.
void chooseDisplayAndGoOn()
{
    using namespace ProgramWidgets;
    if (!waitFor([] { return mainWindow() && menuIsShown(); }, QStringLiteral("menu")))
        return;
    BaseLauncherView *window = mainWindow();
    checkWindow(window, QStringLiteral("START"));
    checkAbout(QStringLiteral("ABOUT"));
    if (g_panel < 0)
        checkHelpMenu(QStringLiteral("HELP MENU"));
    if (g_panel > 0 && !panelComesAndGoes(window))
        return;
    if (!g_leaveAt.isEmpty()) {
        const QStringList at = g_leaveAt.split(QLatin1Char(','));
        window->move(at.value(0).toInt(), at.value(1).toInt());
        checkWindow(window, QStringLiteral("LEFT"));
        return;
    }
    if (!click(visible<FancyButtonWidget>(QStringLiteral("displayButton")), "display")
        || !waitFor([] { return currentPage(); }, QStringLiteral("first page")))
        return;
    // With one display there is nothing to choose.
    if (pageName(currentPage()) == kChooser) {
        if (!click(visible<QAbstractButton>(QStringLiteral("display%1").arg(g_chosenDisplay)),
                QStringLiteral("display %1").arg(g_chosenDisplay)))
            return;
        // The window the placement moves is the active one, as the user's click left it.
        window->activateWindow();
        if (!waitFor([window] { return QApplication::activeWindow() == window; },
                QStringLiteral("active main window")))
            return;
        const Placed before = checkWindow(window, QStringLiteral("BEFORE"));
        QWidget *chooser = currentPage();
        if (!userClick(visible<QPushButton>(QStringLiteral("btnNext")), "Next")
            || !waitFor([chooser] { return currentPage() && currentPage() != chooser; },
                QStringLiteral("page after Choose Display")))
            return;
        const Placed after = checkWindow(window, QStringLiteral("AFTER"));
        if (after.frame.topLeft() != before.frame.topLeft())
            checkCentred(after, QStringLiteral("AFTER"));
    } else {
        checkWindow(window, QStringLiteral("AFTER"));
    }
    checkStepButtons(QStringLiteral("AFTER"));
    if (g_panel < 0)
        checkHelpWindow(QStringLiteral("HELP"));
    if (g_panel > 0)
        walkScrolledPages();
    clickStepButtons();
}

void runScript()
{
    // Start-up lets events through while the splash shows; the script starts with the event loop.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(10, runScript);
        return;
    }
    // Shown and placed: a window manager held up till now may frame it.
    std::printf("SHOWN\n");
    std::fflush(stdout);
    chooseDisplayAndGoOn();
    for (const QString &what : qAsConst(ScriptProblems::found()))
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

int runProgram(int argc, char **argv)
{
    g_programMode = true;
    g_chosenDisplay = QByteArray(argv[2]).toInt();
    g_startedOn = QByteArray(argv[3]).toInt();
    g_desktopDpi = QByteArray(argv[4]).toInt();
    const QByteArray how = argv[5];
    const QByteArray saved = argv[6];
    g_leaveAt = argc > 7 && qstrcmp(argv[7], "-") != 0 ? QString::fromLatin1(argv[7]) : QString();
    const QByteArray frame = argc > 8 ? QByteArray(argv[8]) : QByteArray("-");
    // ":N" becomes ":N.s": Qt takes the X screen DISPLAY names for its first and primary one.
    QByteArray display = qgetenv("DISPLAY");
    const int dot = display.indexOf('.', display.lastIndexOf(':'));
    if (dot >= 0)
        display.truncate(dot);
    qputenv("DISPLAY", display + '.' + QByteArray::number(g_startedOn));
    if (g_desktopDpi > 0 && how == "resources")
        TestDesktop::setDisplayResolution(g_desktopDpi);
    if (g_desktopDpi > 0 && how == "env")
        qputenv("QT_FONT_DPI", QByteArray::number(g_desktopDpi));
    g_userFactor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    g_screenFactorsGiven = qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS");
    QProcess manager;
    if (frame == "real" || frame == "real-held") {
        g_manager = Manager::Real;
        g_managerHeld = frame == "real-held";
    } else if (frame != "-") {
        g_manager = Manager::StandIn;
        g_frame = TestDesktop::frameOf(QString::fromLatin1(frame));
        g_panel = TestDesktop::panelOf(QString::fromLatin1(frame));
        manager.start(QString::fromLocal8Bit(argv[0]),
            {QStringLiteral("--frame-manager"), QString::fromLatin1(frame)});
        if (!manager.waitForReadyRead(kHangGuardMs) || !manager.readAll().startsWith("READY"))
            return 1;
    }
    TestHome home;
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    SettingsStore::open()->setValue(QStringLiteral("checkUpdatesAtStartup"), false);
    // The walk goes on past where the instrument is placed, without the box that shows it.
    SettingsStore::open()->setValue(QStringLiteral("DevicePositionUserWarningHide"), true);
    if (saved != "-")
        SettingsStore::open()->setValue(QStringLiteral("geometry"), QByteArray::fromBase64(saved));
    const int result = execute(argc, argv);
    if (!g_leaveAt.isEmpty())
        std::printf("SAVED %s\n",
            SettingsStore::open()
                ->value(QStringLiteral("geometry"))
                .toByteArray()
                .toBase64()
                .constData());
    return result == 0 && ScriptProblems::found().isEmpty() ? 0 : 1;
}

// "--session <chosen> <started> <dpi> <how> <manager> [held]", under worldx: a real desktop
// (TestDesktop::startRealDesktop's <manager>) on every X screen of the server, the desktop's
// resolution set first as <how> says, so that the window manager's titles follow it too; then
// the program (--program) started on X screen <started> as many times as <chosen> ("0,1,0")
// names a display to choose, one after the other, each in a home of its own. A start may name a
// resolution of its own and a variable of the user's: "0:144@QT_SCALE_FACTOR=1.25". With "held",
// the window manager is held up while a start places its window, as on a busy machine, where it
// answers no question of the program's in time, and let go once the window is shown. What each
// start said, its lines marked "START n: ", and how it ended ("ENDED n code").
int runSession(int argc, char **argv)
{
    const QStringList chosen = QString::fromLatin1(argv[2]).split(QLatin1Char(','));
    const QString started = QString::fromLatin1(argv[3]);
    const int dpi = QByteArray(argv[4]).toInt();
    const QString how = QString::fromLatin1(argv[5]);
    const QString manager = QString::fromLatin1(argv[6]);
    const bool held = argc > 7 && qstrcmp(argv[7], "held") == 0;
    TestHome home;
    QCoreApplication application(argc, argv);
    if (dpi > 0 && how == QLatin1String("resources"))
        TestDesktop::setDisplayResolution(dpi);
    std::vector<std::unique_ptr<QProcess>> desktop;
    QString error;
    if (!TestDesktop::startRealDesktop(desktop, &error, manager)) {
        std::printf("NO DESKTOP %s\n", qPrintable(error));
        return 1;
    }
    const auto holdManagers = [&desktop, &manager] {
        bool held = true;
        for (const std::unique_ptr<QProcess> &process : desktop) {
            if (process->program() == manager)
                held = TestDesktop::holdUp(process->processId()) && held;
        }
        return held;
    };
    const auto letManagersGo = [&desktop, &manager] {
        for (const std::unique_ptr<QProcess> &process : desktop) {
            if (process->program() == manager)
                ::kill(pid_t(process->processId()), SIGCONT);
        }
    };
    for (int start = 0; start < chosen.size(); ++start) {
        // "display[:dpi][@NAME=value]"
        const QString displayAndDpi = chosen.at(start).section(QLatin1Char('@'), 0, 0);
        const QString variable = chosen.at(start).section(QLatin1Char('@'), 1);
        const QString display = displayAndDpi.section(QLatin1Char(':'), 0, 0);
        const QString ownDpi = displayAndDpi.section(QLatin1Char(':'), 1);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!variable.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(
                variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
            program.setProcessEnvironment(environment);
        }
        if (held && !holdManagers())
            std::printf("START %d: PROBLEM the window manager could not be held up\n", start);
        program.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--program"), display, started,
                ownDpi.isEmpty() ? QString::number(dpi) : ownDpi, how, QStringLiteral("-"),
                QStringLiteral("-"), held ? QStringLiteral("real-held") : QStringLiteral("real")});
        QByteArray output;
        if (held) {
            // A hang guard: the program starts in seconds.
            if (!QTest::qWaitFor(
                    [&] {
                        output += program.readAllStandardOutput();
                        return output.contains("SHOWN\n");
                    },
                    240000))
                std::printf("START %d: PROBLEM the main window not shown\n", start);
            letManagersGo();
        }
        // A hang guard, sanitizers and all: a start takes seconds.
        const bool ended = program.waitForFinished(240000);
        output += program.readAllStandardOutput();
        for (const QByteArray &line : output.split('\n')) {
            if (!line.isEmpty())
                std::printf("START %d: %s\n", start, line.constData());
        }
        std::printf("ENDED %d %d\n", start,
            ended && program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1);
        std::fflush(stdout);
    }
    for (const std::unique_ptr<QProcess> &process : desktop) {
        process->terminate();
        process->waitForFinished(kHangGuardMs);
    }
    return 0;
}

const char *const ONE = "0,22,1440,878";
const char *const TWO = "0,22,1920,1058;1920,0,1920,1080";
const char *const THREE = "0,22,1920,1058;1920,0,1920,1080;-1280,-300,1280,1024";
} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private:
    // The test's own program (--program) under worldx in a world of screens of those sizes; its
    // output, with the test failed by any problem it reports.
    QStringList runProgramIn(const QString &screens, const QStringList &arguments,
        const QProcessEnvironment &environment = {})
    {
        QTemporaryDir folder;
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!TestDesktop::startInWorld(program, folder.path(), TestDesktop::sizes(screens),
                QStringList {QStringLiteral("--program")} + arguments, environment)) {
            QTest::qFail("the program did not start", __FILE__, __LINE__);
            return {};
        }
        // A hang guard, sanitizers and all: a row takes seconds.
        if (!program.waitForFinished(240000)) {
            QTest::qFail("the program did not end", __FILE__, __LINE__);
            return {};
        }
        const QStringList output = QString::fromLocal8Bit(program.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : output)
            qInfo("program: %s", qPrintable(line.left(200)));
        if (!output.contains(QStringLiteral("RAN")))
            QTest::qFail("the program ran no script", __FILE__, __LINE__);
        else if (!output.filter(QStringLiteral("PROBLEM")).isEmpty())
            QTest::qFail(
                qPrintable(output.filter(QStringLiteral("PROBLEM")).join(QLatin1Char('\n'))),
                __FILE__, __LINE__);
        else if (program.exitCode() != 0)
            QTest::qFail("the program failed", __FILE__, __LINE__);
        return output;
    }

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

    // The real program on X screens of the world's displays' sizes, alone or beside a large one,
    // at the resolutions desktops set, set as they set it: the main window, placed at start, is
    // chosen a display for and taken on with Next; Back, Next and Home take the pointer's clicks.
    void mainWindowStaysWholeOnItsScreen_data()
    {
        QTest::addColumn<QString>("screens"); // one per display, "WxH,WxH"
        QTest::addColumn<int>("started"); // the X screen the program is started on
        QTest::addColumn<int>("chosen"); // the display chosen
        QTest::addColumn<int>("dpi"); // the desktop's; 0 for none
        QTest::addColumn<QString>("how"); // "resources" (as xrdb writes them), "env" (QT_FONT_DPI)
        QTest::addColumn<QString>("closedOn"); // the screen of the run before, "" for none
        // The frame a window manager announces, "left,right,top,bottom", and the height of the
        // desktop's panel along the bottom, ",panel" (",corner": a work area of one pixel in the
        // screen's far corner; ",huge": one past every screen's size); "-" for no manager.
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("scale"); // the user's QT_SCALE_FACTOR, "" for none
        const auto row = [](const QByteArray &name, const char *screens, int started, int chosen,
                             int dpi, const char *how, const char *closedOn = "",
                             const char *frame = "-", const char *scale = "") {
            QTest::newRow(name.constData())
                << QString::fromLatin1(screens) << started << chosen << dpi
                << QString::fromLatin1(how) << QString::fromLatin1(closedOn)
                << QString::fromLatin1(frame) << QString::fromLatin1(scale);
        };
        for (const QByteArray small : {"1366x768", "1280x720"}) {
            const QByteArray beside = small + ",1920x1080";
            row(small + " display 0, the other chosen", beside.constData(), 0, 1, 0, "none");
            row(small + " display 0, itself chosen", beside.constData(), 0, 0, 0, "none");
        }
        row("started on the 1366x768 laptop's X screen 1, the laptop chosen", "1920x1080,1366x768",
            1, 1, 0, "none");
        row("started on the 1366x768 laptop's X screen 1, the other chosen", "1920x1080,1366x768",
            1, 0, 0, "none");
        row("a desktop at 144 dpi, the other chosen", "1920x1080,1920x1080", 0, 1, 144,
            "resources");
        // Screens too small for the window at the desktop's resolution.
        row("1280x720 alone at 144 dpi", "1280x720", 0, 0, 144, "resources");
        row("1366x768 display 0 at 144 dpi, the other chosen", "1366x768,1920x1080", 0, 1, 144,
            "resources");
        row("1280x720 display 0 at 120 dpi, itself chosen", "1280x720,1920x1080", 0, 0, 120,
            "resources");
        // The display's resources, as xrdb writes them, on X screen 1 too.
        row("started on the 1280x720 laptop's X screen 1 at 144 dpi, the laptop chosen",
            "1920x1080,1280x720", 1, 1, 144, "resources");
        row("started on X screen 1 at 96 dpi: the 96 dpi look, the other chosen",
            "1920x1080,1366x768", 1, 0, 96, "resources");
        row("started on the 1366x768 laptop's X screen 1 at 120 dpi by QT_FONT_DPI",
            "1920x1080,1366x768", 1, 0, 120, "env");
        // A window manager's title bar and borders round the window.
        row("1366x768 alone at 144 dpi, framed by a window manager", "1366x768", 0, 0, 144,
            "resources", "", "4,4,30,4");
        // Too low for the window even at the 96 dpi look: the desktop's panel and a title bar.
        row("1280x720 alone at 96 dpi, under a panel and a title bar", "1280x720", 0, 0, 96,
            "resources", "", "4,4,30,4,27");
        row("1280x720 alone at 144 dpi, under a panel and a title bar", "1280x720", 0, 0, 144,
            "resources", "", "4,4,30,4,27");
        row("1280x720 display 0 at 96 dpi, under a panel and a title bar, itself chosen",
            "1280x720,1920x1080", 0, 0, 96, "resources", "", "4,4,30,4,27");
        row("1280x720 display 0 at 144 dpi, under a panel and a title bar, itself chosen",
            "1280x720,1920x1080", 0, 0, 144, "resources", "", "4,4,30,4,27");
        // No resolution named: the 96 dpi look, the frame counted all the same.
        row("1280x720 alone, no resolution named, under a panel and a title bar", "1280x720", 0, 0,
            0, "none", "", "4,4,30,4,27");
        // The user's own factor, in place of the desktop's, not on top of it.
        row("a desktop at 144 dpi with the user's QT_SCALE_FACTOR=1.25, the other chosen",
            "1920x1080,1920x1080", 0, 1, 144, "resources", "", "-", "1.25");
        // Any client can set the work area: one that makes no sense leaves the window its screen.
        row("1366x768 alone at 144 dpi, a work area of one pixel in the far corner", "1366x768", 0,
            0, 144, "resources", "", "4,4,30,4,corner");
        // Nor a work area of sizes no screen has, nor a frame taller than the screen.
        row("1366x768 alone at 144 dpi, a work area of INT_MAX pixels", "1366x768", 0, 0, 144,
            "resources", "", "4,4,30,4,huge");
        row("1366x768 alone at 144 dpi, a frame 999 pixels high", "1366x768", 0, 0, 144,
            "resources", "", "0,0,999,0");
        // Its place kept from the run before, low on a larger screen.
        row("1366x768 at 120 dpi, closed last on a 1600x1200 screen", "1366x768", 0, 0, 120,
            "resources", "1600x1200");
    }
    void mainWindowStaysWholeOnItsScreen()
    {
        QFETCH(QString, screens);
        QFETCH(int, started);
        QFETCH(int, chosen);
        QFETCH(int, dpi);
        QFETCH(QString, how);
        QFETCH(QString, closedOn);
        QFETCH(QString, frame);
        QFETCH(QString, scale);
        const QStringList arguments {
            QString::number(chosen), QString::number(started), QString::number(dpi), how};
        QProcessEnvironment environment;
        if (!scale.isEmpty())
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        QString saved = QStringLiteral("-");
        if (!closedOn.isEmpty()) {
            const QStringList output = runProgramIn(closedOn,
                {QStringLiteral("0"), QStringLiteral("0"), QString::number(dpi), how, saved,
                    QStringLiteral("300,260"), frame},
                environment);
            QVERIFY(!QTest::currentTestFailed());
            const QStringList kept = output.filter(QRegularExpression(QStringLiteral("^SAVED .")));
            QVERIFY2(kept.size() == 1, "the run before kept no geometry");
            saved = kept.first().mid(6);
        }
        runProgramIn(
            screens, arguments + QStringList {saved, QStringLiteral("-"), frame}, environment);
    }

    // The real program under a real desktop: openbox, and a tint2 panel that keeps its room; icewm
    // and its taskbar; fluxbox and its toolbar; on X screens of the world's displays' sizes, at
    // the resolutions desktops set. Started several times on one desktop, the whole frame of the
    // main window, title bar and all, is inside the work area at the start, and after Choose
    // Display; About and the leave-wizard question open over it; Back, Next and Home take the
    // pointer's clicks. The rows of one layout of screens run together, in a test of their own
    // (TINTORO_PLACEMENT_LAYOUT names the layout, after the manager where it is not openbox).
    void wholeFrameUnderARealDesktop_data()
    {
        const QString layout = qEnvironmentVariable("TINTORO_PLACEMENT_LAYOUT");
        if (layout.isEmpty())
            return;
        QTest::addColumn<QString>("screens"); // one per display, "WxH,WxH"
        QTest::addColumn<int>("started"); // the X screen the program is started on
        QTest::addColumn<QString>("chosen"); // the display chosen, one per start: "0,1,0"
        QTest::addColumn<int>("dpi"); // the desktop's, in its X resources; 0 for none
        QTest::addColumn<QString>("scale"); // the user's QT_SCALE_FACTOR, "" for none
        // The window manager held up while the program places its window.
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("manager");
        const auto row = [&layout](const char *group, const QByteArray &name, const char *screens,
                             int started, const char *chosen, int dpi, const char *scale = "",
                             bool held = false) {
            if (layout == QLatin1String(group))
                QTest::newRow(name.constData())
                    << QString::fromLatin1(screens) << started << QString::fromLatin1(chosen) << dpi
                    << QString::fromLatin1(scale) << held
                    << (layout.contains(QLatin1Char(' ')) ? layout.section(QLatin1Char(' '), 0, 0)
                                                          : QStringLiteral("openbox"));
        };
        for (const char *small : {"1366x768", "1280x720"}) {
            const QByteArray beside = QByteArray(small) + ",1920x1080";
            for (int dpi : {96, 120, 144}) {
                row(small, QByteArray(small) + " alone at " + QByteArray::number(dpi) + " dpi",
                    small, 0, "0,0,0", dpi);
                row(beside.constData(),
                    beside + " at " + QByteArray::number(dpi) + " dpi, either display chosen",
                    beside.constData(), 0, "0,1,0", dpi);
            }
        }
        row("1366x768", "1366x768 alone at 144 dpi with the user's QT_SCALE_FACTOR=1.25",
            "1366x768", 0, "0", 144, "1.25");
        row("1280x720",
            "1280x720 alone, no resolution named; then the user's QT_SCREEN_SCALE_FACTORS=1.5",
            "1280x720", 0, "0,0@QT_SCREEN_SCALE_FACTORS=1.5", 0);
        // Its answer on the frame it would give comes too late: the frame it gives is fitted for.
        row("1280x720", "1280x720 alone at 144 dpi, the window manager held up at the start",
            "1280x720", 0, "0", 144, "", true);
        row("1366x768,1920x1080", "started on the 1366x768 laptop's X screen 1 at 96 dpi",
            "1920x1080,1366x768", 1, "1", 96);
        row("1366x768,1920x1080",
            "started on the 1920x1080's X screen 1 with the user's QT_SCREEN_SCALE_FACTORS=1;1.5",
            "1366x768,1920x1080", 1, "1@QT_SCREEN_SCALE_FACTORS=1;1.5", 0);
        // A frame's side rounded in Qt's pixels at 1.25 once reached a pixel into the taskbar.
        row("icewm 1366x768", "1366x768 alone at 96 dpi; then with the user's QT_SCALE_FACTOR=1.25",
            "1366x768", 0, "0,0@QT_SCALE_FACTOR=1.25", 96);
        row("fluxbox 1366x768", "1366x768 alone at 120 dpi, then at 144", "1366x768", 0,
            "0:120,0:144", 120);
    }
    void wholeFrameUnderARealDesktop()
    {
        if (qEnvironmentVariableIsEmpty("TINTORO_PLACEMENT_LAYOUT"))
            QSKIP("run for one layout of screens at a time, by TINTORO_PLACEMENT_LAYOUT");
        QFETCH(QString, screens);
        QFETCH(int, started);
        QFETCH(QString, chosen);
        QFETCH(int, dpi);
        QFETCH(QString, scale);
        QFETCH(bool, held);
        QFETCH(QString, manager);
        QProcessEnvironment environment;
        if (!scale.isEmpty())
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        QTemporaryDir folder;
        QProcess session;
        session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments {QStringLiteral("--session"), chosen, QString::number(started),
            QString::number(dpi), dpi > 0 ? QStringLiteral("resources") : QStringLiteral("none"),
            manager};
        if (held)
            arguments << QStringLiteral("held");
        QVERIFY(TestDesktop::startInWorld(
            session, folder.path(), TestDesktop::sizes(screens), arguments, environment));
        // A hang guard: each start takes seconds, many on a busy machine.
        QVERIFY2(session.waitForFinished(900000), "the session did not end");
        const QStringList output = QString::fromLocal8Bit(session.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : output)
            qInfo("%s", qPrintable(line.left(200)));
        QVERIFY2(session.exitCode() == 0, qPrintable(output.join(QLatin1Char('\n'))));
        QStringList faults = output.filter(QStringLiteral(": PROBLEM "));
        const int starts = chosen.split(QLatin1Char(',')).size();
        for (int start = 0; start < starts; ++start) {
            const QString mark = QStringLiteral("START %1: ").arg(start);
            if (!output.contains(mark + QStringLiteral("RAN")))
                faults << mark + QStringLiteral("the program ran no script");
            if (!output.contains(QStringLiteral("ENDED %1 0").arg(start)))
                faults << mark + QStringLiteral("the program failed");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The factor windows are scaled by on a screen: the desktop's resolution over 96 where the
    // largest window fits the screen's available area at it; else the largest that fits, but
    // never below the 96 dpi look; a desktop below 96 dpi as it asks.
    void scalesAsFarAsTheScreenHasRoom_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("window");
        const QSize main = DesktopScaling::CALIBRATION_WINDOW;
        const QSize tray = DesktopScaling::TRAY_WINDOW;
        for (int dpi : {96, 120, 144}) {
            for (const QSize screen : {QSize(1920, 1200), QSize(1920, 1080), QSize(1366, 768),
                     QSize(1280, 720), QSize(1366, 741), QSize(1024, 600)}) {
                QTest::addRow("%d dpi on %dx%d", dpi, screen.width(), screen.height())
                    << dpi << screen << main;
            }
            QTest::addRow("the tray at %d dpi on 1366x768", dpi) << dpi << QSize(1366, 768) << tray;
        }
        QTest::newRow("72 dpi on 1280x720") << 72 << QSize(1280, 720) << main;
    }
    void scalesAsFarAsTheScreenHasRoom()
    {
        QFETCH(int, dpi);
        QFETCH(QSize, available);
        QFETCH(QSize, window);
        const double asked = dpi / 96.0;
        const double factor = DesktopScaling::scaleFor(dpi / 96.0, available, window);
        const auto fits = [&](double scale) {
            return std::ceil(window.width() * scale) <= available.width()
                && std::ceil(window.height() * scale) <= available.height();
        };
        QVERIFY(factor <= asked);
        if (asked <= 1.0) {
            QCOMPARE(factor, asked);
            return;
        }
        QVERIFY2(factor >= 1.0, "below the 96 dpi look");
        if (fits(asked)) {
            QCOMPARE(factor, asked);
        } else if (fits(1.0)) {
            QVERIFY2(fits(factor), qPrintable(QString::number(factor)));
            // Not needlessly small.
            QVERIFY2(!fits(factor + 0.002), qPrintable(QString::number(factor)));
        } else {
            QCOMPARE(factor, 1.0);
        }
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
    if ((argc == 7 || argc == 8) && qstrcmp(argv[1], "--session") == 0)
        return runSession(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--frame-manager") == 0)
        return TestDesktop::announceFrames(TestDesktop::frameOf(QString::fromLatin1(argv[2])),
            TestDesktop::panelOf(QString::fromLatin1(argv[2])));
    TestHome home;
    QApplication app(argc, argv);
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
