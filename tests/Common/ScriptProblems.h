#pragma once

// What a test's script, run inside a program the test started, found wrong: each problem a line
// the test reads back.

#include <QStringList>
#include <QTest>

#include <functional>

namespace ScriptProblems {

inline QStringList &found()
{
    static QStringList problems;
    return problems;
}

inline bool problem(const QString &what)
{
    found() << what;
    return false;
}

// A generous bound: the programs are slow to start under the sanitizers.
inline bool waitFor(const std::function<bool()> &done, const QString &what)
{
    return QTest::qWaitFor(done, 60000) || problem(QStringLiteral("no ") + what);
}

} // namespace ScriptProblems
