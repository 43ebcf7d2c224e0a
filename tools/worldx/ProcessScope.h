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

    // The environment entry (name and value) that marks the scope's members.
    static QByteArray variable() { return QByteArrayLiteral("TINTORO_SCOPE"); }
    QByteArray mark() const { return m_mark; }

    // Members still running; with `suiteOnly`, only the suite's own programs.
    QList<pid_t> members(bool suiteOnly) const;
    // Asks every member to end, then makes the stragglers.
    void end() const;
    // Returns once none of the suite's programs in the scope runs any more, or when asked to.
    void waitForSuitePrograms(bool (*stopRequested)()) const;

private:
    QByteArray m_mark;
};
