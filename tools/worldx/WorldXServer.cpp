/*
 * Runs Xvfb for the world's displays and, when asked, trayer as a system tray on it. screenSizes
 * turns the displays into X screen sizes indexed by screen number. start passes them to Xvfb and
 * learns the display number Xvfb chose from a pipe named with -displayfd. startTrayHost starts
 * trayer on that display and waits until it owns the tray selection. stop ends trayer before Xvfb,
 * and the destructor calls it, so both children end with the object.
 */
#include "WorldXServer.h"

#include "ChildProcess.h"
#include "StopSignals.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

extern char **environ;

namespace {
// How long Xvfb may take to say which display it took.
const int START_TIMEOUT_MS = 20000;
} // namespace

WorldXServer::~WorldXServer()
{
    stop();
}

QVector<QSize> WorldXServer::screenSizes(const World &world, QString *error)
{
    // Indexed by screen number: displays on screens 0 (1920x1080) and 2 (1280x1024) give
    // {1920x1080, 640x480, 1280x1024}, with the gap filled below.
    QVector<QSize> sizes;
    for (const World::Display &display : world.displays()) {
        // Screens are limited to 0..15, which also bounds the vector at 16 entries.
        if (display.screen < 0 || display.screen > 15) {
            *error = QStringLiteral("display \"%1\" names screen %2").arg(display.key).arg(display.screen);
            return {};
        }
        if (sizes.size() <= display.screen)
            sizes.resize(display.screen + 1);
        QSize &size = sizes[display.screen];
        // The first display on a screen sets its size, and any later display there must match it,
        // since one X screen has one size.
        if (size.isValid() && size != display.geometry.size()) {
            *error = QStringLiteral("display \"%1\" shares screen %2 with a display of another size")
                         .arg(display.key)
                         .arg(display.screen);
            return {};
        }
        size = display.geometry.size();
    }
    // The empty vector is the failure signal, as in the two returns above.
    if (sizes.isEmpty())
        *error = QStringLiteral("the world has no displays");
    // A screen index no display uses still needs a screen for the ones after it.
    for (QSize &size : sizes) {
        if (!size.isValid())
            size = QSize(640, 480);
    }
    return sizes;
}

bool WorldXServer::start(const QVector<QSize> &screens, QString *error)
{
    int channel[2];
    // A plain pipe, so the write end survives exec and Xvfb can write to the descriptor number
    // given with -displayfd.
    if (::pipe(channel) != 0) {
        *error = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Only Xvfb writes to the pipe; neither worldx's other children nor worldx keep it open.
    ::fcntl(channel[0], F_SETFD, FD_CLOEXEC);
    ChildProcess::Options options;
    options.arguments = {"Xvfb", "-displayfd", QByteArray::number(channel[1]), "-nolisten", "tcp",
        "-noreset"};
    for (int i = 0; i < screens.size(); ++i) {
        // One -screen argument per index: {1920x1080} gives "-screen 0 1920x1080x24", at depth 24.
        options.arguments << "-screen" << QByteArray::number(i)
                          << QByteArray::number(screens.at(i).width()) + 'x'
                + QByteArray::number(screens.at(i).height()) + "x24";
    }
    options.ownProcessGroup = true;
    // The server's own chatter (keymap warnings) is not the program's.
    options.discardErrors = true;
    m_pid = ChildProcess::start(options, error);
    ::close(channel[1]);
    if (m_pid < 0) {
        ::close(channel[0]);
        return false;
    }
    QByteArray number;
    pollfd wait {channel[0], POLLIN, 0};
    // Reads until a newline ends the number. Each poll waits up to 20 s, and a timeout, an error
    // or end of file stops the loop with whatever was read.
    while (!number.endsWith('\n') && ::poll(&wait, 1, START_TIMEOUT_MS) > 0) {
        char buffer[32];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, int(got));
    }
    ::close(channel[0]);
    bool ok = false;
    // Only whether the text is a number matters: "3\n" passes and gives the display ":3"; an empty
    // or partial read fails and ends Xvfb.
    number.trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("Xvfb did not start");
        stop();
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

namespace {

bool trayIsOwned(const QString &display)
{
    // Opens a fresh connection for each check; when the server cannot be reached, the tray counts
    // as not owned.
    Display *connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    // The system tray selection for screen 0, which has an owner once a tray has taken it.
    const Atom selection = XInternAtom(connection, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = XGetSelectionOwner(connection, selection) != None;
    XCloseDisplay(connection);
    return owned;
}

} // namespace

bool WorldXServer::startTrayHost(QString *error)
{
    ChildProcess::Options options;
    options.arguments = {"trayer", "--SetDockType", "false"};
    // A non-empty environment replaces worldx's own in the child, so every entry is copied except
    // DISPLAY, which is set to this server.
    options.environment.append("DISPLAY=" + m_display.toLocal8Bit());
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0)
            options.environment.append(*entry);
    }
    options.ownProcessGroup = true;
    options.discardOutput = true;
    options.discardErrors = true;
    m_trayHost = ChildProcess::start(options, error);
    if (m_trayHost < 0)
        return false;
    // Checks every 50 ms for up to 20 s, and gives up early once a stop signal has arrived.
    for (int waited = 0; waited < START_TIMEOUT_MS && !StopSignals::received(); waited += 50) {
        if (trayIsOwned(m_display))
            return true;
        ::usleep(50 * 1000);
    }
    *error = QStringLiteral("trayer did not take the system tray");
    ChildProcess::end(m_trayHost);
    return false;
}

void WorldXServer::stop()
{
    // The tray host, a client of the server, ends first. end ignores a pid that is already -1, so
    // stop may be called more than once.
    ChildProcess::end(m_trayHost);
    ChildProcess::end(m_pid);
}
