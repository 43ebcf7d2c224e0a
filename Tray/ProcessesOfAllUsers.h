#pragma once

#include <QString>

// Counts running programs by name over every user's processes. The instrument is shared by the
// whole machine, so the calibration program of any user keeps the tray away from it.
class ProcessesOfAllUsers
{
public:
    explicit ProcessesOfAllUsers(const QString &procRoot = QStringLiteral("/proc"));

    // Processes whose executable's base name is `programName`.
    int count(const QString &programName) const;

private:
    QString _procRoot;
};
