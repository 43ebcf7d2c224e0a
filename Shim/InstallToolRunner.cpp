#include "InstallToolRunner.h"

#include "OutsideText.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {
const char kToolName[] = "vetrix_profile_install";
// After a kill the process ends at once; this only bounds the wait for its status.
constexpr int kReapTimeoutMs = 5000;
// Enough for the last line a tool writes; what came before is dropped as it arrives, so a tool
// that floods its error output costs no memory.
constexpr int kMessageTailBytes = 4096;
// The line is shown in a box.
constexpr int kMaxMessageChars = 300;

// The tool and whatever it starts make a process group of their own, so that a tool stopped at
// its limit takes its children with it.
class GroupedProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

QString tr(const char *text)
{
    return QCoreApplication::translate("InstallToolRunner", text);
}

void keepTail(QByteArray &tail, const QByteArray &more)
{
    tail += more;
    if (tail.size() > kMessageTailBytes)
        tail.remove(0, tail.size() - kMessageTailBytes);
}

// The last line with something on it; control and direction characters become blanks, so the
// tool's text cannot reshape the box it is shown in. A NUL is one of them: what follows it is
// kept.
QString lastLine(const QByteArray &tail)
{
    const QList<QByteArray> lines = tail.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line
            = OutsideText::blanked(QString::fromUtf8(it->constData(), it->size())).simplified();
        if (line.isEmpty())
            continue;
        if (line.size() > kMaxMessageChars) {
            int cut = kMaxMessageChars;
            if (line.at(cut - 1).isHighSurrogate())
                --cut;
            line = line.left(cut) + QChar(0x2026);
        }
        return line;
    }
    return QString();
}

// Whether `fd` has something to read now.
bool isReadable(int fd)
{
    if (fd < 0)
        return false;
    pollfd watched {fd, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&watched, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready == 1 && (watched.revents & POLLIN);
}

// Kills the tool's process group as soon as the stop descriptor becomes readable. It waits in a
// thread of its own: the calling thread is held in the tool's waits and takes no events.
class StopWatch
{
public:
    StopWatch(int stopFd, pid_t group)
    {
        if (stopFd < 0 || group <= 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_thread = std::thread([this, stopFd, group] { watch(stopFd, group); });
    }

    ~StopWatch()
    {
        finish();
        for (const int fd : m_wake) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    StopWatch(const StopWatch &) = delete;
    StopWatch &operator=(const StopWatch &) = delete;

    // Ends the watch; whether it killed the tool.
    bool finish()
    {
        if (m_thread.joinable()) {
            const char wake = 0;
            // A full pipe wakes the thread as well.
            [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &wake, 1);
            m_thread.join();
        }
        return m_stopped;
    }

private:
    void watch(int stopFd, pid_t group)
    {
        pollfd watched[2] = {{stopFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(watched, 2, -1);
            // The end signal itself may land in this thread.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || watched[1].revents != 0)
                return;
            if (watched[0].revents & POLLIN) {
                m_stopped = true;
                if (::kill(-group, SIGKILL) != 0)
                    ::kill(group, SIGKILL);
                return;
            }
            // Its writers gone, or no descriptor at all: no stop can come through it.
            if (watched[0].revents != 0)
                return;
        }
    }

    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopped {false};
    std::thread m_thread;
};

QString killedText(const QString &tool, int signal)
{
    const char *abbreviation = sigabbrev_np(signal);
    if (!abbreviation)
        return tr("The install tool %1 was killed by signal %2.")
            .arg(tool, QString::number(signal));
    return tr("The install tool %1 was killed by signal %2 (%3).")
        .arg(tool, QString::number(signal), QStringLiteral("SIG") + QLatin1String(abbreviation));
}

} // namespace

InstallToolRunner::InstallToolRunner(const QString &toolPath, int timeoutMs, int stopFd)
    : m_toolPath(toolPath)
    , m_timeoutMs(timeoutMs)
    , m_stopFd(stopFd)
{ }

QString InstallToolRunner::defaultToolPath()
{
    const QString folder = ProgramFolder::path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kToolName));
}

bool InstallToolRunner::run(const QString &installedPath, int displayIndex, QString *failure) const
{
    QString why;
    const bool ran = runTool(installedPath, displayIndex, why);
    if (failure)
        *failure = ran ? QString() : why;
    return ran;
}

bool InstallToolRunner::runTool(
    const QString &installedPath, int displayIndex, QString &failure) const
{
    if (installedPath.isEmpty() || displayIndex < 0) {
        failure = tr("The install tool was not started: no profile or display was named.");
        return false;
    }
    const QFileInfo tool(m_toolPath);
    if (m_toolPath.isEmpty()) {
        failure = tr("The install tool was not found: the program's own folder is not known.");
        return false;
    }
    if (!tool.isFile()) {
        failure = tr("The install tool %1 was not found.").arg(m_toolPath);
        return false;
    }
    if (!tool.isExecutable()) {
        failure = tr("The install tool %1 is not executable.").arg(m_toolPath);
        return false;
    }
    const QString name = tool.fileName();
    if (isReadable(m_stopFd)) {
        failure = tr("The install tool %1 was not started: the program is ending.").arg(name);
        return false;
    }

    GroupedProcess process;
    process.setProgram(tool.absoluteFilePath());
    process.setArguments({installedPath, QString::number(displayIndex)});
    process.setStandardInputFile(QProcess::nullDevice());
    // Its output stays the program's; its error output is read, for the reason of a failure.
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setReadChannel(QProcess::StandardError);
    const QDeadlineTimer deadline(m_timeoutMs);
    process.start();
    if (!process.waitForStarted(int(deadline.remainingTime()))
        && process.state() == QProcess::NotRunning) {
        failure = tr("The install tool %1 could not be started (%2).")
                      .arg(m_toolPath, process.errorString());
        return false;
    }
    const pid_t group = pid_t(process.processId());
    // The child does the same before the tool runs; whichever comes first, the group stands.
    if (group > 0)
        ::setpgid(group, group);
    // A signal that comes now ends the waits below rather than waiting behind them.
    StopWatch stop(m_stopFd, group);
    QByteArray messages;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        if (process.waitForReadyRead(int(deadline.remainingTime())))
            keepTail(messages, process.readAllStandardError());
        else if (process.state() != QProcess::NotRunning && !deadline.hasExpired())
            // Its error output closed early: only its end is left to wait for.
            process.waitForFinished(int(deadline.remainingTime()));
    }
    const bool stopped = stop.finish();
    const bool timedOut = process.state() != QProcess::NotRunning;
    if (timedOut) {
        if (group <= 0 || ::kill(-group, SIGKILL) != 0)
            process.kill();
        process.waitForFinished(kReapTimeoutMs);
    }
    keepTail(messages, process.readAllStandardError());

    if (timedOut)
        failure = tr("The install tool %1 was stopped after its time limit of %2 s.")
                      .arg(name, QString::number(m_timeoutMs / 1000.0));
    else if (stopped && process.exitStatus() == QProcess::CrashExit
        && process.exitCode() == SIGKILL)
        failure = tr("The install tool %1 was stopped: the program is ending.").arg(name);
    else if (process.exitStatus() == QProcess::CrashExit)
        // A signal's number is what a crashed process's exit code holds.
        failure = killedText(name, process.exitCode());
    else if (process.exitCode() != 0)
        failure = tr("The install tool %1 exited with status %2.")
                      .arg(name, QString::number(process.exitCode()));
    else
        return true;
    const QString said = lastLine(messages);
    if (!said.isEmpty())
        failure += QLatin1Char(' ') + tr("It last wrote: %1").arg(said);
    return false;
}
