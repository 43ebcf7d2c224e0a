#pragma once

#include <QString>

// The folder of the running program's executable, also for a caller without a Qt application
// object (a plain C program calling the install shim), where Qt cannot say.
class ProgramFolder
{
public:
    // Empty when it cannot be found.
    static QString path();
};
