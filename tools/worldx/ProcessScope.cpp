#include "ProcessScope.h"

#include "ProcessCounter.h"
#include "SimulatedProcesses.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <sys/stat.h>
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
