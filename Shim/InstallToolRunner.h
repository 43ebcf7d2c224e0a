#pragma once

#include <QString>

// Runs the install tool for one profile and display and waits for it, at most a time limit; at
// the limit the tool is killed with the processes it started. The tool is started with an
// argument list, never through a shell, so a file name reaches it as one argument whatever
// characters it holds.
class InstallToolRunner
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // While `stopFd` is readable the program is ending (its end-signal pipe holds a signal its
    // waiting thread has not taken yet): no tool is started, and one running is killed at once
    // with the processes it started, so that the end does not wait behind it. -1: no such stop.
    explicit InstallToolRunner(
        const QString &toolPath, int timeoutMs = kDefaultTimeoutMs, int stopFd = -1);

    // The tool beside the running program.
    static QString defaultToolPath();

    // True only when the tool ran to its end within the time limit and exited with 0. Otherwise
    // `failure`, when given, says how the tool ended: not started, killed by which signal, its
    // exit status, or stopped at the time limit or for the program's end, with the last line it
    // wrote to its error output as it wrote it. Empty after a success.
    bool run(const QString &installedPath, int displayIndex, QString *failure = nullptr) const;

    QString toolPath() const { return m_toolPath; }

private:
    bool runTool(const QString &installedPath, int displayIndex, QString &failure) const;

    QString m_toolPath;
    int m_timeoutMs;
    int m_stopFd;
};
