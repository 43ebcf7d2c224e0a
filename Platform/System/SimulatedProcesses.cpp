/*
 * Stands in for starting programs and opening addresses. Suite programs are launched detached,
 * with an environment pointing them at this world file and state folder. Every launch and every
 * address is recorded in the state. Counting uses ProcessCounter with a predicate that keeps only
 * processes whose environment gives this state folder.
 */
#include "SimulatedProcesses.h"

#include "World.h"
#include "WorldState.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <pwd.h>
#include <unistd.h>

namespace {

QString userName()
{
    const passwd *entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

SimulatedProcesses::SimulatedProcesses(WorldState &state)
    : m_state(state)
{ }

bool SimulatedProcesses::isSuiteProgram(const QString &program)
{
    const QString name = QFileInfo(program).fileName();
    // Only the file name decides, so any path to a program of these names is started for real.
    return name == QLatin1String("TintoroDisplay") || name == QLatin1String("TintoroDisplayTray");
}

bool SimulatedProcesses::startDetached(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    qint64 pid = 0;
    // Other programs are never started; their launch is only recorded, with pid 0.
    if (isSuiteProgram(program)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TINTORO_PLATFORM"), QStringLiteral("sim"));
        environment.insert(QStringLiteral("TINTORO_SIM_WORLD"), World::worldFilePath());
        environment.insert(QStringLiteral("TINTORO_SIM_STATE"), m_state.folder());
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(environment);
        // A failed start records nothing. On success pid holds the started process's id, and the
        // record keeps it.
        if (!process.startDetached(&pid)) {
            qWarning("Cannot start %s", qPrintable(program));
            return false;
        }
    }
    return m_state.recordLaunch(program, arguments, pid);
}

bool SimulatedProcesses::openUrl(const QUrl &url)
{
    if (!url.isValid()) {
        qWarning("Open URL: %s is not a valid address", qPrintable(url.toString()));
        return false;
    }
    return m_state.recordOpenedUrl(url.toString(QUrl::FullyEncoded));
}

QString SimulatedProcesses::stateFolderOf(const QHash<QByteArray, QByteArray> &environment)
{
    // As World::stateFolderPath() works it out inside that process.
    QString folder = QFile::decodeName(environment.value("TINTORO_SIM_STATE"));
    // Without TINTORO_SIM_STATE the folder is XDG_RUNTIME_DIR plus "/tintoro-sim". For example
    // XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/tintoro-sim. With neither variable, the
    // temp path plus "/runtime-<user>" takes XDG_RUNTIME_DIR's place.
    if (folder.isEmpty()) {
        QString runtime = QFile::decodeName(environment.value("XDG_RUNTIME_DIR"));
        if (runtime.isEmpty())
            runtime = QDir::tempPath() + QStringLiteral("/runtime-") + userName();
        folder = runtime + QStringLiteral("/tintoro-sim");
    }
    // Cleaning here and on the state folder in countProcesses lets "/run/x/" and "/run/x" compare
    // equal.
    return QDir::cleanPath(folder);
}

int SimulatedProcesses::countProcesses(const QString &programName) const
{
    const QString mine = QDir::cleanPath(m_state.folder());
    // This process is of its own world, whatever environment it was started with.
    const QString self = QStringLiteral("/proc/%1").arg(::getpid());
    // A process whose environment cannot be read gives an empty map and so the default folder. It
    // counts only when this state folder is that default.
    return m_counter.count(programName, [&mine, &self](const QString &processFolder) {
        return processFolder == self
            || stateFolderOf(ProcessCounter::environmentOf(processFolder)) == mine;
    });
}
