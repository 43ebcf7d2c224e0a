#include "BoxOnScreenWatch.h"

#include "../Common/HangGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>

namespace {

const int POLL_MS = 20;
// A shown box may take this long to reach the X server, and to be painted there once it has:
// only a hang guard.
const int MAP_GRACE_MS = kHangGuardMs;

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// A connection of our own to the program's X server; null off X.
Display *ownConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    static Display *display = XOpenDisplay(nullptr);
    return display;
}

// The X window a widget's window has now. QWidget::winId() keeps the first one it had when its
// native window was made again (moved to another screen, say).
Window nativeWindow(QWidget *window)
{
    QWindow *handle = window ? window->window()->windowHandle() : nullptr;
    return handle ? Window(handle->winId()) : Window(0);
}

// The window's attributes from the X server itself; false when the window is not there.
bool windowAttributes(QWidget *window, XWindowAttributes &attributes)
{
    Display *display = ownConnection();
    if (!window || !window->windowHandle() || !display)
        return false;
    // A window destroyed meanwhile is an answer, not a reason to end the process.
    XErrorHandler previous = XSetErrorHandler(&ignoreXError);
    const Status got = XGetWindowAttributes(display, nativeWindow(window), &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    return got != 0;
}

} // namespace

BoxOnScreenWatch::BoxOnScreenWatch(QWidget *mainWindow, int holdMs)
    : _mainWindow(mainWindow)
    , _holdMs(holdMs)
{
    connect(&_timer, &QTimer::timeout, this, &BoxOnScreenWatch::poll);
    _timer.start(POLL_MS);
}

BoxOnScreenWatch::~BoxOnScreenWatch()
{
    if (_box)
        finish(QStringLiteral("still open when the test ended"));
}

bool BoxOnScreenWatch::isViewable(QWidget *window)
{
    XWindowAttributes attributes;
    return windowAttributes(window, attributes) && attributes.map_state == IsViewable;
}

unsigned long BoxOnScreenWatch::rootOf(QWidget *window)
{
    XWindowAttributes attributes;
    return windowAttributes(window, attributes) ? attributes.root : 0;
}

bool BoxOnScreenWatch::isAbove(QWidget *upper, QWidget *lower)
{
    Display *display = ownConnection();
    const Window root = Window(rootOf(upper));
    if (!display || !root)
        return false;
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count))
        return false;
    // Bottom first.
    int upperAt = -1;
    int lowerAt = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == nativeWindow(upper))
            upperAt = int(i);
        if (children[i] == nativeWindow(lower))
            lowerAt = int(i);
    }
    XFree(children);
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

void BoxOnScreenWatch::askToClose(QWidget *window)
{
    Display *display = ownConnection();
    if (!window || !display)
        return;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = nativeWindow(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XSync(display, False);
}

QWindow *BoxOnScreenWatch::focusWindow()
{
    Display *display = ownConnection();
    if (!display)
        return nullptr;
    // A query of the pointer on the program's own connection is answered only after all the
    // program sent before it: the windows it showed, hid and activated are known to the server.
    QCursor::pos();
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && Window(window->winId()) == focus)
            return window;
    }
    return nullptr;
}

QString BoxOnScreenWatch::paintedProblem(QWidget *window)
{
    QScreen *screen = window && window->windowHandle() ? window->windowHandle()->screen() : nullptr;
    if (!screen)
        return QStringLiteral("no screen to grab from");
    const QImage image = screen->grabWindow(nativeWindow(window)).toImage();
    if (image.isNull())
        return QStringLiteral("no grab");
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    int most = 0;
    QRgb mostColour = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            mostColour = it.key();
        }
    // A plate with a frame of another colour is still unpainted to the user.
    if (most * 100 >= image.width() * image.height() * 99)
        return QStringLiteral("the grab of its window is one colour (#%1, %2 of %3 pixels)")
            .arg(mostColour, 6, 16, QLatin1Char('0'))
            .arg(most)
            .arg(image.width() * image.height());
    return QString();
}

QString BoxOnScreenWatch::wholeTextProblem(QMessageBox *box)
{
    auto *label = box ? box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")) : nullptr;
    if (!label)
        return QStringLiteral("no text in the box");
    QStringList problems;
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())))
        problems << QStringLiteral("its text shows as rich text");
    // Laid out as the label draws plain text, in its width.
    const QRect area = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed
        = QFontMetrics(label->font())
              .boundingRect(QRect(0, 0, area.width(), 1 << 20), flags, label->text());
    // A pixel or two of rounding between the box's own sizing and this is no clipping.
    const int slack = 2;
    if (needed.width() > area.width() + slack || needed.height() > area.height() + slack)
        problems << QStringLiteral("text of %1x%2 px in a label of %3x%4 px")
                        .arg(needed.width())
                        .arg(needed.height())
                        .arg(area.width())
                        .arg(area.height());

    XWindowAttributes attributes;
    Display *display = ownConnection();
    int x = 0;
    int y = 0;
    Window child = 0;
    if (display && windowAttributes(box, attributes)
        && XTranslateCoordinates(
            display, nativeWindow(box), attributes.root, 0, 0, &x, &y, &child)) {
        const QRect screen(
            0, 0, WidthOfScreen(attributes.screen), HeightOfScreen(attributes.screen));
        const QRect onScreen(x, y, attributes.width, attributes.height);
        if (!screen.contains(onScreen))
            problems << QStringLiteral("the box at %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(x)
                            .arg(y)
                            .arg(attributes.width)
                            .arg(attributes.height)
                            .arg(screen.width())
                            .arg(screen.height());
        for (QAbstractButton *button : box->buttons()) {
            const QRect shown(onScreen.topLeft() + button->mapTo(box, QPoint()), button->size());
            if (!button->isVisible() || !screen.contains(shown))
                problems << QStringLiteral("its button %1 off the screen").arg(button->text());
        }
    }
    return problems.join(QStringLiteral("; "));
}

void BoxOnScreenWatch::poll()
{
    if (!_box) {
        if (_shown.isValid()) {
            finish(QStringLiteral("gone after %1 ms, unanswered").arg(_shown.elapsed()));
            return;
        }
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto *box = qobject_cast<QMessageBox *>(window);
            // Shown (its native window made), even if hidden again at once.
            if (box && box->windowHandle()) {
                _box = box;
                _shown.start();
                _mapped = false;
                QWidget *parent = box->parentWidget();
                _current = {box->windowTitle(), box->text(),
                    parent ? parent->window()->objectName() : QString(), QString()};
                break;
            }
        }
        return;
    }
    const qint64 elapsed = _shown.elapsed();
    if (!_box->isVisible()) {
        finish(QStringLiteral("hidden after %1 ms, unanswered").arg(elapsed));
        return;
    }
    if (isViewable(_box)) {
        _mapped = true;
    } else if (_mapped || elapsed > MAP_GRACE_MS) {
        finish(QStringLiteral("not mapped on the X server after %1 ms").arg(elapsed));
        return;
    }
    if (elapsed < _holdMs)
        return;
    QString problem = paintedProblem(_box);
    if (!problem.isEmpty() && elapsed < _holdMs + MAP_GRACE_MS)
        return;
    if (_mainWindow) {
        const QScreen *boxScreen = _box->windowHandle()->screen();
        const QScreen *mainScreen
            = _mainWindow->windowHandle() ? _mainWindow->windowHandle()->screen() : nullptr;
        if (boxScreen != mainScreen || rootOf(_box) != rootOf(_mainWindow))
            problem
                += QStringLiteral(" on screen %1, the main window on screen %2")
                       .arg(QGuiApplication::screens().indexOf(const_cast<QScreen *>(boxScreen)))
                       .arg(QGuiApplication::screens().indexOf(const_cast<QScreen *>(mainScreen)));
    }
    finish(problem.trimmed());
}

void BoxOnScreenWatch::finish(const QString &problem)
{
    _current.problem = problem;
    boxes.append(_current);
    _shown.invalidate();
    QPointer<QMessageBox> box = _box;
    _box.clear();
    if (!box)
        return;
    // A box hidden under its own wait would hold the test for good: shown again, it can end.
    if (!box->isVisible())
        box->show();
    if (QAbstractButton *button = box->buttons().value(0))
        button->click();
    else
        box->done(0);
}
