#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

// The processes started under this program, however far down and however detached: each
// inherits the scope's mark in its environment. Others of the same user are left alone.
class ProcessScope
{
public:
    ProcessScope();
    ~ProcessScope();
    ProcessScope(const ProcessScope &) = delete;
    ProcessScope &operator=(const ProcessScope &) = delete;

    // The environment entry (name and value) that marks the scope's members.
    static QByteArray variable() { return QByteArrayLiteral("TINTORO_SCOPE"); }
    QByteArray mark() const { return m_mark; }

    // Members still running; with `suiteOnly`, only the suite's own programs.
    QList<pid_t> members(bool suiteOnly) const;
    // Asks every member to end, then makes the stragglers.
    void end() const;
    // Returns once none of the suite's programs in the scope runs any more, or when asked to.
    void waitForSuitePrograms(bool (*stopRequested)()) const;

    // Starts the scope's keeper, a process of its own that ends the scope once this process has
    // ended, however it ended (killed outright too). To be called before any thread is started.
    bool startKeeper();
    // Lets the keeper go and waits for it; for when the scope has been ended here.
    void releaseKeeper();

private:
    QByteArray m_mark;
    pid_t m_keeper = -1;
    int m_keeperLine = -1;
};
