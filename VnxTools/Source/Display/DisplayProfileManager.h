#pragma once

#include "IDisplayProfileManager.h"

#include <QObject>

#include <memory>

class DisplayOriginals;
class IDisplayUtility;
class IMeasurementLogger;
class IProfileSDKWrapper;
class TICCProfileManager;

// The display profile manager of one calibration run. The originals it keeps and puts back
// belong to the program's owner of the displays' original state when one is given; without one
// they are kept, in memory, for as long as the manager lives.
class DisplayProfileManager : public QObject, public IDisplayProfileManager
{
public:
    // None is owned; all outlive the manager.
    DisplayProfileManager(IDisplayUtility &displayUtility, IProfileSDKWrapper *profileWrapper,
        IMeasurementLogger *logger, DisplayOriginals *originals = nullptr);
    ~DisplayProfileManager() override;

    QString GetActiveMonitorProfile(int displayIndex) override;
    bool InstallActivateMonitorProfile(const QString &profilePath, int displayIndex) override;
    QString installFailure() const override;
    bool saveOriginalProfileInfo(int displayIndex) override;
    QString originalNotRecorded() const override;
    bool restoreOriginalProfile(int displayIndex, const QVector<unsigned short> &lut) override;
    bool storeOriginalProfileByName(const QString &profilePath) override;
    QString getOriginalProfileName() override;
    bool isOriginalProfileStored() override;
    void storeNewProfileByName(const QString &profilePath) override;
    bool restoreNewProfile(int displayIndex, const QVector<unsigned short> &lut) override;
    bool isNewProfileStored() override;
    QColorSpace getCGColorSpaceFromCurrentProfile(int displayIndex) override;

    // The path of the profile the display with that index uses, found through its display ID.
    bool getCurrentProfileRef(int displayIndex, QString &profilePath);

private:
    std::unique_ptr<TICCProfileManager> _profileManager;
    IDisplayUtility &_displayUtility;
    IProfileSDKWrapper *_profileWrapper;
    IMeasurementLogger *_logger;
    std::unique_ptr<DisplayOriginals> _ownOriginals;
    DisplayOriginals *_originals;
    QString _originalProfileName;
    QString _newProfileName;
    // The profile this manager last installed and activated, and on which display.
    QString _activatedProfile;
    int _activatedDisplay = -1;
    QString _installFailure;
};
