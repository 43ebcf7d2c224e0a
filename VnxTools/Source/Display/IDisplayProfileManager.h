#pragma once

#include <QColorSpace>
#include <QString>
#include <QVector>

// Keeps, for the display being calibrated, the profile it had before the calibration (the
// original profile) and the one the calibration made (the new profile), and puts either back.
// Putting a profile back also puts back its video LUT.
class IDisplayProfileManager
{
public:
    virtual ~IDisplayProfileManager() = default;

    // The path of the display's active profile; empty when it has none.
    virtual QString GetActiveMonitorProfile(int displayIndex) = 0;
    virtual bool InstallActivateMonitorProfile(const QString &profilePath, int displayIndex) = 0;
    // Why the last InstallActivateMonitorProfile() failed, for the user; empty after a success.
    virtual QString installFailure() const { return QString(); }
    // Keeps the display's active profile as the original; false when it has none.
    virtual bool saveOriginalProfileInfo(int displayIndex) = 0;
    // When the last saveOriginalProfileInfo() could not record what it kept: where and why, for
    // the user; empty otherwise. The display must then not be changed.
    virtual QString originalNotRecorded() const { return QString(); }
    // True without change when no original profile is kept.
    virtual bool restoreOriginalProfile(int displayIndex, const QVector<unsigned short> &lut) = 0;
    virtual bool storeOriginalProfileByName(const QString &profilePath) = 0;
    virtual QString getOriginalProfileName() = 0;
    virtual bool isOriginalProfileStored() = 0;
    virtual void storeNewProfileByName(const QString &profilePath) = 0;
    // False without change when no new profile is kept.
    virtual bool restoreNewProfile(int displayIndex, const QVector<unsigned short> &lut) = 0;
    virtual bool isNewProfileStored() = 0;
    // The colour space of the display's current profile; sRGB when it cannot be read.
    virtual QColorSpace getCGColorSpaceFromCurrentProfile(int displayIndex) = 0;
};
