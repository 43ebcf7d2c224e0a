#include "InstallToolRunner.h"

#include "ProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
const char kToolName[] = "vetrix_profile_install";
// After a kill the process ends at once; this only bounds the wait for its status.
constexpr int kReapTimeoutMs = 5000;

} // namespace

InstallToolRunner::InstallToolRunner(const QString &toolPath, int timeoutMs)
    : m_toolPath(toolPath)
    , m_timeoutMs(timeoutMs)
{ }

QString InstallToolRunner::defaultToolPath()
{
    const QString folder = ProgramFolder::path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kToolName));
}

bool InstallToolRunner::run(const QString &installedPath, int displayIndex) const
{
    const QFileInfo tool(m_toolPath);
    if (m_toolPath.isEmpty() || !tool.isFile() || !tool.isExecutable() || installedPath.isEmpty()
        || displayIndex < 0)
        return false;

    QProcess process;
    process.setProgram(tool.absoluteFilePath());
    process.setArguments({installedPath, QString::number(displayIndex)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QDeadlineTimer deadline(m_timeoutMs);
    process.start();
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return false;
    if (!process.waitForFinished(int(deadline.remainingTime()))) {
        process.kill();
        process.waitForFinished(kReapTimeoutMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
