#pragma once

#include <QString>

// Rows of a test as they run in a program started on one X screen or another of the test's X
// server (DISPLAY=:N.s). Qt takes the X screen DISPLAY names for its primary screen and lists it
// first, so where a program starts changes what it sees. A row for another X screen than the
// test's own runs in a child: the test program started again on that screen, for that row alone.
namespace StartedOnXScreen {

// The X screen DISPLAY names: the one this process started on; -1 without an X server.
int own();

enum class Verdict { Passed, Skipped, Failed };

// Runs the current test function's current row in a child started on X screen `screen`;
// `output` holds what the child said.
Verdict runCurrentRowOn(int screen, QString *output);

} // namespace StartedOnXScreen

// In a test function: unless this process started on X screen `screen`, the current row runs
// in a child started there, and the function ends with the child's verdict.
#define TINTORO_ROW_ON_X_SCREEN(screen)                                                            \
    do {                                                                                           \
        if ((screen) == StartedOnXScreen::own())                                                   \
            break;                                                                                 \
        QString childOutput;                                                                       \
        switch (StartedOnXScreen::runCurrentRowOn((screen), &childOutput)) {                       \
        case StartedOnXScreen::Verdict::Passed:                                                    \
            return;                                                                                \
        case StartedOnXScreen::Verdict::Skipped:                                                   \
            QSKIP(qPrintable(childOutput));                                                        \
        case StartedOnXScreen::Verdict::Failed:                                                    \
            QFAIL(qPrintable(childOutput));                                                        \
        }                                                                                          \
    } while (false)
