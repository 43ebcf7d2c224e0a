#include "TestDesktop.h"

#include "HangGuard.h"
#include "XDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace TestDesktop {

// Only as many displays as both lists have are written: three sizes against two shipped displays
// give two. They sit left to right at y 0, so sizes 1280x720,1920x1080 give 0,0 1280x720 and
// 1280,0 1920x1080.
QString writeWorld(const QString &folder, const QList<QSize> &sizes, bool monitorControls)
{
    QFile shipped(
        QCoreApplication::applicationDirPath() + QStringLiteral("/share/World/default-world.json"));
    if (!shipped.open(QIODevice::ReadOnly))
        return QString();
    // Text that is no JSON object gives an empty object: the world is still written, with no
    // displays.
    QJsonObject world = QJsonDocument::fromJson(shipped.readAll()).object();
    const QJsonArray shippedDisplays = world.value(QStringLiteral("displays")).toArray();
    QJsonArray displays;
    int x = 0;
    for (int i = 0; i < sizes.size() && i < shippedDisplays.size(); ++i) {
        QJsonObject display = shippedDisplays.at(i).toObject();
        display.insert(QStringLiteral("geometry"),
            QJsonArray {x, 0, sizes.at(i).width(), sizes.at(i).height()});
        display.insert(QStringLiteral("screen"), i);
        display.insert(QStringLiteral("primary"), i == 0);
        // With monitor controls, the shipped entry's own "ddc" value, if it has one, stands.
        if (!monitorControls)
            display.insert(QStringLiteral("ddc"), false);
        displays.append(display);
        x += sizes.at(i).width();
    }
    world.insert(QStringLiteral("displays"), displays);
    QFile file(folder + QStringLiteral("/world.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(world).toJson()) < 0)
        return QString();
    return file.fileName();
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Empty pieces are dropped; a missing or non-numeric side reads 0, so "800" gives 800x0.
QList<QSize> sizes(const QString &text)
{
    QList<QSize> list;
    for (const QString &size : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList sides = size.split(QLatin1Char('x'));
        list << QSize(sides.value(0).toInt(), sides.value(1).toInt());
    }
    return list;
}

bool startInWorld(QProcess &process, const QString &folder, const QList<QSize> &sizes,
    const QStringList &arguments, const QProcessEnvironment &environment,
    const QStringList &worldxOptions, bool monitorControls)
{
    const QString world = writeWorld(folder, sizes, monitorControls);
    if (world.isEmpty())
        return false;
    // DISPLAY and QT_FONT_DPI are removed so this process's values do not reach the child;
    // `environment` goes in last, so it can override any of these, DISPLAY included.
    QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    inherited.insert(QStringLiteral("TINTORO_SIM_WORLD"), world);
    inherited.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    inherited.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    inherited.remove(QStringLiteral("DISPLAY"));
    inherited.remove(QStringLiteral("QT_FONT_DPI"));
    inherited.insert(environment);
    process.setProcessEnvironment(inherited);
    // The worldx options come before "--", this test program and its arguments after it.
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/worldx"),
        worldxOptions
            + QStringList {QStringLiteral("--end-left-over"), QStringLiteral("--"),
                QCoreApplication::applicationFilePath()}
            + arguments);
    // True once the process has started, not once the world is up; QProcess waits up to 30 seconds
    // by default.
    return process.waitForStarted();
}

bool setDisplayResolution(int dpi)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // For a dpi of 144 this writes "Xft.dpi:\t144\n". PropModeReplace replaces the whole property,
    // so any other resources on screen 0's root window go with it.
    const QByteArray resources = "Xft.dpi:\t" + QByteArray::number(dpi) + '\n';
    XChangeProperty(display, RootWindow(display, 0), XA_RESOURCE_MANAGER, XA_STRING, 8,
        PropModeReplace, reinterpret_cast<const unsigned char *>(resources.constData()),
        resources.size());
    // XCloseDisplay flushes the request, so the property is set by the time this returns.
    XCloseDisplay(display);
    return true;
}

bool setDisplayResolutionAsAsked()
{
    // An unset or non-numeric variable reads as 0: nothing is set, and the result is true.
    const int dpi = qEnvironmentVariableIntValue("TINTORO_TEST_DISPLAY_DPI");
    return dpi <= 0 || setDisplayResolution(dpi);
}

namespace {
// The panel along the bottom edge of the X screen.
void announceWorkArea(Display *display, int screen, int panel)
{
    const long width = DisplayWidth(display, screen);
    const long height = DisplayHeight(display, screen);
    // A 1920x1080 screen with a 40-pixel panel gives 0,0 1920x1040; a panel taller than the screen
    // leaves a height of 0.
    long area[] = {0, 0, width, qMax(0L, height - panel)};
    // ABSURD_PANEL on 1920x1080 gives 1919,1079 1x1; HUGE_PANEL gives 10,10 with INT_MAX either
    // way.
    if (panel == ABSURD_PANEL) {
        area[0] = width - 1;
        area[1] = height - 1;
        area[2] = area[3] = 1;
    } else if (panel == HUGE_PANEL) {
        area[0] = area[1] = 10;
        area[2] = area[3] = 0x7fffffff;
    }
    // Format-32 data goes to Xlib as an array of long, which is why `area` is long.
    XChangeProperty(display, RootWindow(display, screen),
        XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char *>(area), 4);
}
} // namespace

// A panel of 0 still writes a work area, that of the whole screen.
bool setPanel(int panel)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    for (int screen = 0; screen < ScreenCount(display); ++screen)
        announceWorkArea(display, screen, panel);
    XCloseDisplay(display);
    return true;
}

QMargins frameOf(const QString &text)
{
    const QStringList sides = text.split(QLatin1Char(','));
    // The text is ordered left, right, top, bottom, but QMargins takes left, top, right, bottom,
    // hence fields 0, 2, 1, 3; missing fields read 0.
    return QMargins(sides.value(0).toInt(), sides.value(2).toInt(), sides.value(1).toInt(),
        sides.value(3).toInt());
}

int panelOf(const QString &text)
{
    // The fifth field; when it is absent or not a number, it reads 0: no panel.
    const QString panel = text.split(QLatin1Char(',')).value(4);
    if (panel == QLatin1String("corner"))
        return ABSURD_PANEL;
    return panel == QLatin1String("huge") ? HUGE_PANEL : panel.toInt();
}

namespace {

QList<unsigned long> rootProperty(Display *display, int screen, const char *name, Atom type)
{
    return XDesktop::property(
        display, RootWindow(display, screen), XInternAtom(display, name, False), type, 4);
}

} // namespace

// Drops DISPLAY's screen, then takes each X screen in turn: it starts every program of the list
// there, waits for _NET_SUPPORTING_WM_CHECK, then waits for a work area shorter than the screen.
// The first failure ends the loop and leaves its message in `error`.
bool startRealDesktop(
    std::vector<std::unique_ptr<QProcess>> &running, QString *error, const QString &manager)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        *error = QStringLiteral("no X server");
        return false;
    }
    // ":N.s" without its screen: each program is started on a screen of its own.
    QString server = qEnvironmentVariable("DISPLAY");
    const int dot = server.indexOf(QLatin1Char('.'), server.lastIndexOf(QLatin1Char(':')));
    if (dot >= 0)
        server.truncate(dot);
    const auto start = [&](const QString &program, const QStringList &arguments, int screen) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("DISPLAY"), server + QLatin1Char('.') + QString::number(screen));
        process->setProcessEnvironment(environment);
        // Their warnings about themes and fonts are not the test's.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        const bool started = process->waitForStarted(kHangGuardMs);
        // Kept even when it did not start, so `running` owns every process tried and ends it.
        running.push_back(std::move(process));
        if (!started)
            *error = program + QStringLiteral(" did not start");
        return started;
    };
    // openbox draws no panel of its own: tint2 is the one Debian's openbox desktop takes. icewm
    // and fluxbox bring theirs (a taskbar, a toolbar).
    QList<QPair<QString, QStringList>> programs;
    // Any other manager name is started alone, with no arguments.
    if (manager == QLatin1String("openbox"))
        programs = {{manager, {QStringLiteral("--sm-disable")}}, {QStringLiteral("tint2"), {}}};
    else
        programs = {{manager, {}}};
    bool ready = true;
    for (int screen = 0; ready && screen < ScreenCount(display); ++screen) {
        const auto managed = [&] {
            const QList<unsigned long> manager
                = rootProperty(display, screen, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
            return !manager.isEmpty();
        };
        const auto panelReserved = [&] {
            const QList<unsigned long> area
                = rootProperty(display, screen, "_NET_WORKAREA", XA_CARDINAL);
            // A work area as tall as the screen means the panel is not yet taken out of it.
            return area.size() == 4 && long(area.at(3)) < DisplayHeight(display, screen);
        };
        for (const auto &program : qAsConst(programs))
            ready = ready && start(program.first, program.second, screen);
        if (ready && !QTest::qWaitFor(managed, kHangGuardMs)) {
            *error = QStringLiteral("no window manager on X screen %1").arg(screen);
            ready = false;
        }
        if (ready && !QTest::qWaitFor(panelReserved, kHangGuardMs)) {
            *error = QStringLiteral("no room kept for the panel on X screen %1").arg(screen);
            ready = false;
        }
    }
    XCloseDisplay(display);
    return ready;
}

// Returns 1 only when there is no X server; otherwise it loops until the X server ends.
int announceFrames(const QMargins &frame, int panel)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    const Atom features[] = {request, extents, workArea};
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        const Window root = RootWindow(display, screen);
        // This window is never mapped: it only gives _NET_SUPPORTING_WM_CHECK a window to point
        // at, from both the root and itself.
        const Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        for (Window window : {root, manager})
            XChangeProperty(display, window, check, XA_WINDOW, 32, PropModeReplace,
                reinterpret_cast<const unsigned char *>(&manager), 1);
        XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(features), panel != 0 ? 3 : 2);
        if (panel != 0)
            announceWorkArea(display, screen, panel);
        // Where requests to the manager arrive, without taking over the windows' mapping.
        XSelectInput(display, root, SubstructureNotifyMask);
    }
    // The sync puts every property on the server before READY is printed, so a test that reads the
    // line finds them; the flush sends the line through a pipe at once.
    XSync(display, False);
    std::printf("READY\n");
    std::fflush(stdout);
    // _NET_FRAME_EXTENTS takes left, right, top, bottom, unlike the order QMargins keeps.
    const long sides[] = {frame.left(), frame.right(), frame.top(), frame.bottom()};
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // Only _NET_REQUEST_FRAME_EXTENTS messages are answered, each with the same frame, on the
        // window the message names.
        if (event.type != ClientMessage || event.xclient.message_type != request)
            continue;
        XChangeProperty(display, event.xclient.window, extents, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(sides), 4);
        XFlush(display);
    }
}

bool holdUp(qint64 pid)
{
    // Opened first: a grab holds up new connections too.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto stopped = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const int end = line.lastIndexOf(')');
        // /proc/<pid>/stat reads "pid (name) S ...": the state follows the last ')' and a space,
        // and taking the last ')' keeps a ')' inside the name from misleading it.
        return end >= 0 && line.mid(end + 2, 1) == "T";
    };
    bool held = false;
    QElapsedTimer waited;
    waited.start();
    while (!held && !waited.hasExpired(kHangGuardMs)) {
        // When the process no longer exists, the loop ends without holding it.
        if (::kill(pid_t(pid), SIGSTOP) != 0)
            break;
        // The signal takes effect after kill returns: a grab may still begin meanwhile.
        if (!QTest::qWaitFor(stopped, kHangGuardMs))
            break;
        // A round trip the server answers only when no other client holds it grabbed.
        std::future<void> answer
            = std::async(std::launch::async, [display] { XSync(display, False); });
        // A future from std::async blocks in its destructor, so the round trip has ended before
        // the next try either way.
        held = answer.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        if (!held) {
            // Let go, the grab ends and the round trip with it; stopped again a little later.
            ::kill(pid_t(pid), SIGCONT);
            answer.wait();
            QTest::qWait(20);
        }
    }
    // Stopped on the last try but never held: the process is let go again, so it is left running.
    if (!held)
        ::kill(pid_t(pid), SIGCONT);
    XCloseDisplay(display);
    return held;
}

} // namespace TestDesktop
