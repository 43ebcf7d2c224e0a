#pragma once

#include "IProfileStore.h"

#include "WorldState.h"

class IDisplayList;

// The user's ICC folder, and each display's default profile as the bytes on the root window's
// _ICC_PROFILE (display 0) or _ICC_PROFILE_n atom, as colour-managed X programs read it. The
// atom holds no file name, so the path is kept in a small state file beside it.
class LinuxProfileStore : public IProfileStore
{
public:
    LinuxProfileStore(const IDisplayList &displays, const QString &stateFolder);

    QString userProfileFolder() const override;
    QString defaultProfile(int displayId) const override;
    bool setDefaultProfile(int displayId, const QString &path) override;

    static QString atomName(int displayId);
    // The default state folder: "tintoro-linux" in the user's runtime folder.
    static QString defaultStateFolder();

private:
    const IDisplayList &m_displays;
    WorldState m_paths;
};
