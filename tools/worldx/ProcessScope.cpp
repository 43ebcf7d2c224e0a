#include "ProcessScope.h"

#include "ProcessCounter.h"
#include "SimulatedProcesses.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// How long members get to end on their own before they are killed.
const int GRACE_STEPS = 50;
const int STEP_MS = 100;
// How often the scope looks for the suite's programs while it waits for them.
const int WAIT_STEP_MS = 1000;
} // namespace

ProcessScope::ProcessScope()
    : m_mark(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{ }

ProcessScope::~ProcessScope()
{
    releaseKeeper();
}

QList<pid_t> ProcessScope::members(bool suiteOnly) const
{
    QList<pid_t> found;
    const uid_t me = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toLongLong(&isPid));
        if (!isPid || pid == ::getpid())
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        struct stat info;
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != me)
            continue;
        if (ProcessCounter::environmentOf(folder).value(variable()) != m_mark)
            continue;
        if (suiteOnly
            && !SimulatedProcesses::isSuiteProgram(
                QFile::symLinkTarget(folder + QStringLiteral("/exe"))))
            continue;
        found.append(pid);
    }
    return found;
}

void ProcessScope::end() const
{
    QList<pid_t> left = members(false);
    for (pid_t pid : qAsConst(left))
        ::kill(pid, SIGTERM);
    for (int step = 0; step < GRACE_STEPS && !left.isEmpty(); ++step) {
        QThread::msleep(STEP_MS);
        left = members(false);
    }
    for (pid_t pid : qAsConst(left))
        ::kill(pid, SIGKILL);
}

void ProcessScope::waitForSuitePrograms(bool (*stopRequested)()) const
{
    while (!stopRequested() && !members(true).isEmpty())
        QThread::msleep(WAIT_STEP_MS);
}

bool ProcessScope::startKeeper()
{
    // The keeper reads nothing from it: the line breaks when this process ends, by any means.
    int line[2];
    if (::pipe2(line, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(line[0]);
        ::close(line[1]);
        return false;
    }
    if (pid == 0) {
        ::close(line[1]);
        // Out of the reach of the terminal's signals and of a kill aimed at worldx's group.
        ::setpgid(0, 0);
        ::prctl(PR_SET_NAME, "worldx-keeper");
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            // Holding a caller's output open would keep the caller waiting for it.
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::close(null);
        }
        for (;;) {
            char byte;
            const ssize_t got = ::read(line[0], &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
        }
        end();
        ::_exit(0);
    }
    ::close(line[0]);
    m_keeper = pid;
    m_keeperLine = line[1];
    return true;
}

void ProcessScope::releaseKeeper()
{
    if (m_keeper <= 0)
        return;
    ::close(m_keeperLine);
    int status = 0;
    while (::waitpid(m_keeper, &status, 0) < 0 && errno == EINTR) { }
    m_keeper = -1;
    m_keeperLine = -1;
}
