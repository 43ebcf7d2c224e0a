/*
 * Starts and ends the processes worldx runs. start forks, and the child resets the stop signals,
 * arms a parent-death signal, optionally redirects output and then execs. A close-on-exec pipe
 * carries exec's errno back, so a failed exec is reported to the caller as an error rather than as
 * a child exiting with 127. end asks a child to stop with SIGTERM, kills it after a grace period
 * and reaps it.
 */
#include "ChildProcess.h"

#include "StopSignals.h"

#include <QVector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
// How long a child gets to end on its own before it is killed.
const int END_GRACE_MS = 5000;
const int END_STEP_MS = 20;

// If /dev/null cannot be opened, fd stays as it was. When fd was already closed and open reused
// its number, null equals fd and is already /dev/null, so it is neither duplicated nor closed.
void toDevNull(int fd)
{
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void becomeChild(const ChildProcess::Options &options, pid_t parent, char *const *argv,
    char *const *envp, int report)
{
    // Done first, so the child runs with the stop signals at their defaults and unblocked, undoing
    // the Blocker the parent holds around fork.
    StopSignals::restoreInChild();
    if (options.ownProcessGroup)
        ::setpgid(0, 0);
    // Had worldx died before the parent-death signal was set, nothing would send it.
    if (::prctl(PR_SET_PDEATHSIG, options.deathSignal) != 0 || ::getppid() != parent)
        ::_exit(127);
    if (options.discardOutput)
        toDevNull(1);
    if (options.discardErrors)
        toDevNull(2);
    ::execvpe(argv[0], argv, envp);
    // Reached only when exec failed; errno is copied first because the write below may change it.
    const int failure = errno;
    // The parent reads this int; a write cut short by a signal is retried.
    while (::write(report, &failure, sizeof failure) < 0 && errno == EINTR) { }
    ::_exit(127);
}

} // namespace

pid_t ChildProcess::start(const Options &options, QString *error)
{
    // With no arguments, execvpe would get a null argv[0].
    if (options.arguments.isEmpty()) {
        *error = QStringLiteral("nothing to start");
        return -1;
    }
    // Local copies give the non-const char pointers argv and envp need; they stay alive in the
    // child because becomeChild never returns.
    QList<QByteArray> words = options.arguments;
    QVector<char *> argv;
    for (QByteArray &word : words)
        argv.append(word.data());
    argv.append(nullptr);
    QList<QByteArray> entries = options.environment;
    QVector<char *> envp;
    for (QByteArray &entry : entries)
        envp.append(entry.data());
    envp.append(nullptr);

    // Tells the parent why exec failed; closed unread when it succeeded.
    int report[2];
    // With O_CLOEXEC, a successful exec closes the child's write end, which the parent sees as end
    // of file, and neither end leaks into other children.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    // Taken before fork, so the child can tell whether its parent is still the process that
    // started it.
    const pid_t parent = ::getpid();
    pid_t pid = -1;
    int forkError = 0;
    {
        // A stop signal's handler must not run in the child before exec.
        const StopSignals::Blocker blocked;
        pid = ::fork();
        // Saved at once, since later calls in the parent could change errno before it is reported.
        forkError = errno;
        if (pid == 0) {
            ::close(report[0]);
            becomeChild(options, parent, argv.constData(),
                entries.isEmpty() ? environ : envp.constData(), report[1]);
        }
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        *error = QStringLiteral("cannot start %1: %2")
                     .arg(QString::fromLocal8Bit(options.arguments.first()),
                         QString::fromLocal8Bit(std::strerror(forkError)));
        return -1;
    }
    int failure = 0;
    ssize_t got;
    // Blocks until the child writes an errno or its write end closes at exec: got 0 means exec
    // succeeded, got > 0 that it failed with the errno now in failure.
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) { }
    ::close(report[0]);
    if (got > 0) {
        int status = 0;
        // The failed child exits with 127; reaping it here keeps it from lingering as a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        *error = QStringLiteral("cannot start %1: %2")
                     .arg(QString::fromLocal8Bit(options.arguments.first()),
                         QString::fromLocal8Bit(std::strerror(failure)));
        return -1;
    }
    return pid;
}

void ChildProcess::end(pid_t &pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    // Polls every 20 ms without blocking; after 5000 ms, that is 250 polls, it sends SIGKILL and
    // waits for good. A waitpid error also ends the loop, since it returns -1 rather than 0.
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += END_STEP_MS) {
        if (waited >= END_GRACE_MS) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            break;
        }
        ::usleep(END_STEP_MS * 1000);
    }
    // Reset so a second end on the same variable returns at once, which WorldXServer::stop relies
    // on.
    pid = -1;
}
