/*
 * Turns the end signals into a Qt signal through a pipe. The handler writes one byte per signal, a
 * socket notifier wakes the GUI thread, and onSignalReceived drains the pipe and emits
 * sgEndRequested for the first byte only. The pipe and the caught flags are file-static and shared
 * by any instance. release() restores the default action only for the signals this code installed.
 */
#include "EndSignals.h"

#include "Logger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int END_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};
// Three: the element count of the array above.
constexpr int END_SIGNAL_COUNT = sizeof END_SIGNALS / sizeof END_SIGNALS[0];

// Made once and never closed: a handler running as the signals are released still writes into
// this pipe, never into a file opened later under the same number.
int g_pipe[2] = {-1, -1};
// Marks the signals whose handler was installed here, so release() resets only those and leaves an
// inherited SIG_IGN alone.
bool g_caught[END_SIGNAL_COUNT] = {};

void onEndSignal(int signal)
{
    // write may change errno, and the code the signal interrupted may be about to read it.
    const int savedErrno = errno;
    // All three caught numbers (for example SIGTERM, 15 on Linux) fit in the single byte written.
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe holds a request already: the byte may go.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = savedErrno;
}

QString signalName(int signal)
{
    // glibc returns the name without its prefix, for example "TERM" for SIGTERM, or null for a
    // number it does not know.
    const char *abbreviation = sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QStringLiteral("signal %1").arg(signal);
}

} // namespace

EndSignals::EndSignals(QObject *parent)
    : QObject(parent)
{
    Logger *log = Logger::getInstance(DISPLAY_LOGGER);
    // Only the first instance creates the pipe. O_NONBLOCK keeps the handler's write from blocking
    // and ends the read loop once the pipe is empty. The early return leaves _notifier null, so
    // waitingSignalsFd() gives -1.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        log->error(LOG_SOURCE_LOCATION,
            QStringLiteral("No pipe for the end signals (%1): a logout ends the program at once.")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    _notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &EndSignals::onSignalReceived);
    for (int i = 0; i < END_SIGNAL_COUNT; ++i) {
        struct sigaction current
        {
        };
        // A failed query or an ignored signal is skipped, so the flag for it stays false.
        if (::sigaction(END_SIGNALS[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = onEndSignal;
        // Any thread may take it: the calls it interrupts go on.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        g_caught[i] = ::sigaction(END_SIGNALS[i], &action, nullptr) == 0;
    }
}

EndSignals::~EndSignals()
{
    release();
}

void EndSignals::release()
{
    for (int i = 0; i < END_SIGNAL_COUNT; ++i) {
        if (!g_caught[i])
            continue;
        struct sigaction action
        {
        };
        // Goes to SIG_DFL, not to whatever handler was there before the constructor.
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(END_SIGNALS[i], &action, nullptr);
        g_caught[i] = false;
    }
    // Bytes still in the pipe are then left unread.
    if (_notifier)
        _notifier->setEnabled(false);
}

int EndSignals::waitingSignalsFd() const
{
    return _notifier ? g_pipe[0] : -1;
}

void EndSignals::onSignalReceived()
{
    unsigned char number = 0;
    // One activation may carry several bytes. The non-blocking read fails once the pipe is empty,
    // which ends the loop.
    while (::read(g_pipe[0], &number, 1) == 1) {
        Logger *log = Logger::getInstance(DISPLAY_LOGGER);
        // _requested is never cleared, so sgEndRequested is emitted at most once per instance.
        if (_requested) {
            log->message(QStringLiteral("%1 ignored: the program is ending and puts the displays "
                                        "back first.")
                             .arg(signalName(number)));
            continue;
        }
        _requested = true;
        log->message(QStringLiteral("%1 received: the program ends as when its window is closed.")
                         .arg(signalName(number)));
        emit sgEndRequested(number);
    }
}
