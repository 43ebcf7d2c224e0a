#pragma once

#include <QString>

// Makes the program's writes into files of one folder fail as a full disk makes them fail
// (ENOSPC), in this process only, while an instance lives. It sits between the program's own
// code and write(2): the test executable is linked with --wrap=write, so that the real writer
// meets the error from the system call it makes; Qt's and the C library's own writes pass.
class FullFolder
{
public:
    explicit FullFolder(const QString &folder);
    ~FullFolder();
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    // How many writes were refused so far: none means the program no longer writes through
    // the call this stands in front of, and the test would prove nothing.
    static int refusedWrites();
};
