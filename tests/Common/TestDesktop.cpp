#include "TestDesktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace TestDesktop {

QString writeWorld(const QString &folder, const QList<QSize> &sizes, bool monitorControls)
{
    QFile shipped(
        QCoreApplication::applicationDirPath() + QStringLiteral("/share/World/default-world.json"));
    if (!shipped.open(QIODevice::ReadOnly))
        return QString();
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
    QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    inherited.insert(QStringLiteral("TINTORO_SIM_WORLD"), world);
    inherited.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    inherited.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    inherited.remove(QStringLiteral("DISPLAY"));
    inherited.remove(QStringLiteral("QT_FONT_DPI"));
    inherited.insert(environment);
    process.setProcessEnvironment(inherited);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/worldx"),
        worldxOptions
            + QStringList {QStringLiteral("--end-left-over"), QStringLiteral("--"),
                QCoreApplication::applicationFilePath()}
            + arguments);
    return process.waitForStarted();
}

bool setDisplayResolution(int dpi)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const QByteArray resources = "Xft.dpi:\t" + QByteArray::number(dpi) + '\n';
    XChangeProperty(display, RootWindow(display, 0), XA_RESOURCE_MANAGER, XA_STRING, 8,
        PropModeReplace, reinterpret_cast<const unsigned char *>(resources.constData()),
        resources.size());
    XCloseDisplay(display);
    return true;
}

bool setDisplayResolutionAsAsked()
{
    const int dpi = qEnvironmentVariableIntValue("TINTORO_TEST_DISPLAY_DPI");
    return dpi <= 0 || setDisplayResolution(dpi);
}

int announceFrames(const QMargins &frame)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const Atom features[] = {request, extents};
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        const Window root = RootWindow(display, screen);
        const Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        for (Window window : {root, manager})
            XChangeProperty(display, window, check, XA_WINDOW, 32, PropModeReplace,
                reinterpret_cast<const unsigned char *>(&manager), 1);
        XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(features), 2);
        // Where requests to the manager arrive, without taking over the windows' mapping.
        XSelectInput(display, root, SubstructureNotifyMask);
    }
    XSync(display, False);
    std::printf("READY\n");
    std::fflush(stdout);
    const long sides[] = {frame.left(), frame.right(), frame.top(), frame.bottom()};
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != request)
            continue;
        XChangeProperty(display, event.xclient.window, extents, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(sides), 4);
        XFlush(display);
    }
}

} // namespace TestDesktop
