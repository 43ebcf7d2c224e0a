/*
 * Starts programs detached through QProcess, opens addresses through QDesktopServices and counts
 * processes with ProcessCounter, warning on each failure.
 */
#include "LinuxProcesses.h"

#include <QDesktopServices>
#include <QProcess>

bool LinuxProcesses::startDetached(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    // Takes the arguments as a list, with no shell between them and the program.
    if (!QProcess::startDetached(program, arguments)) {
        qWarning("Cannot start %s", qPrintable(program));
        return false;
    }
    return true;
}

bool LinuxProcesses::openUrl(const QUrl &url)
{
    // An invalid URL fails before the desktop is asked.
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        qWarning("Cannot open %s", qPrintable(url.toString()));
        return false;
    }
    return true;
}

int LinuxProcesses::countProcesses(const QString &programName) const
{
    return m_counter.count(programName);
}
