#pragma once

#include <QString>

// What the user's profile folder held under a name before an installation replaced it, kept
// aside under a hidden name in the same folder until the installation is kept or taken back.
class PreviousProfile
{
public:
    PreviousProfile() = default;
    // Keeping the installation is the default: the kept-aside file goes.
    ~PreviousProfile();
    PreviousProfile(const PreviousProfile &) = delete;
    PreviousProfile &operator=(const PreviousProfile &) = delete;

    // Sets aside what lies at `target` (nothing when there is no such entry). False when an
    // existing entry could not be kept, so the caller must not replace it.
    bool setAside(const QString &target);
    // The installation stays: the kept-aside file is removed.
    void keep();
    // The installation is taken back: the previous file returns to its name, or, when there was
    // none, the installed file is removed.
    bool restore();

private:
    void clear();

    QString m_target;
    QString m_aside;
    bool m_armed = false;
};
