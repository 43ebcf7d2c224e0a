#pragma once

#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "DisplayOriginals.h"
#include "DisplayProfileManager.h"
#include "DisplayProfileWrapper.h"
#include "DisplaySimulation.h"
#include "DisplayTestWorld.h"
#include "DisplayUtility.h"
#include "GammaTable.h"
#include "IProfileCreateThread.h"
#include "MonitorInfo.h"
#include "NoDataExtraction.h"
#include "ProfileSDKWrapper.h"
#include "ProfileTestFakes.h"
#include "SettingsStore.h"
#include "TestProfiles.h"
#include "Utilities.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

// The display profile manager with one profile the system refuses to activate.
class RefusingProfileManager : public IDisplayProfileManager
{
public:
    explicit RefusingProfileManager(IDisplayProfileManager &real)
        : _real(real)
    { }

    QString GetActiveMonitorProfile(int index) override
    {
        return _real.GetActiveMonitorProfile(index);
    }
    bool InstallActivateMonitorProfile(const QString &path, int index) override
    {
        installs << path;
        return path != refused && _real.InstallActivateMonitorProfile(path, index);
    }
    QString installFailure() const override { return _real.installFailure(); }
    bool saveOriginalProfileInfo(int index) override
    {
        return _real.saveOriginalProfileInfo(index);
    }
    bool restoreOriginalProfile(int index, const QVector<unsigned short> &lut) override
    {
        return _real.restoreOriginalProfile(index, lut);
    }
    bool storeOriginalProfileByName(const QString &path) override
    {
        return _real.storeOriginalProfileByName(path);
    }
    QString getOriginalProfileName() override { return _real.getOriginalProfileName(); }
    bool isOriginalProfileStored() override { return _real.isOriginalProfileStored(); }
    void storeNewProfileByName(const QString &path) override { _real.storeNewProfileByName(path); }
    bool restoreNewProfile(int index, const QVector<unsigned short> &lut) override
    {
        return _real.restoreNewProfile(index, lut);
    }
    bool isNewProfileStored() override { return _real.isNewProfileStored(); }
    QColorSpace getCGColorSpaceFromCurrentProfile(int index) override
    {
        return _real.getCGColorSpaceFromCurrentProfile(index);
    }

    QString refused;
    QStringList installs;

private:
    IDisplayProfileManager &_real;
};

// One display run on the simulated world's first display, up to the save page: the display
// had a profile of its own ("Before.icc") when the run began, its LUT was made linear for
// measuring, and the run's measurements are in the branch data's profile object.
class DisplayRunRig
{
public:
    // The display calibrated; the second display of the world has a gamut of its own, unlike
    // the first, whose primaries are sRGB's. `originalsRecord`: where the displays' originals
    // are recorded; empty: in memory only.
    explicit DisplayRunRig(
        DisplayTestWorld &world, int display = 0, const QString &originalsRecord = QString())
        : kDisplay(display)
        , world(world)
        , branch(BroltSettings::getInstance(), Utilities::getInstance())
        , records(new DeviceProfileRecordWriter)
        , sdk(&logger, nullptr)
        , utility(extraction, nullptr)
        , originals(originalsRecord)
        , realManager(utility, &sdk, &logger, &originals)
        , manager(realManager)
    {
        monitor.displayName = QStringLiteral("Studio Panel");
        monitor.monitorDisplayName = monitor.displayName;
        monitor.monitorIndex = kDisplay;
        other.monitorDisplayName = QStringLiteral("Other Panel");
        other.monitorIndex = 1 - kDisplay;
        branch.monitorsInfo = kDisplay == 0 ? QList<MonitorInfo *> {&monitor, &other}
                                            : QList<MonitorInfo *> {&other, &monitor};
        branch.setMonitorIndex(kDisplay);
        branch.deviceName = monitor.monitorDisplayName;
        branch.getDisplayPresetList();
        branch.setDisplayPreset(QStringLiteral("DEFAULT"));
    }

    ~DisplayRunRig() { branch.monitorsInfo.clear(); }

    QString icc(const QString &name) const { return QDir(world.iccFolder()).filePath(name); }

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The display's profile before the run, its LUT, and the run's start on the instrument page.
    // Behind a link, the display's default is "Current.icc" in the profile folder, a link to
    // "Studio.icc" in ~/Profiles; otherwise it is originalName in the profile folder.
    bool startRun(bool keepOriginal = true, bool behindALink = false)
    {
        // A generic profile (sRGB primaries) with a warm LUT of its own.
        originalPath = icc(originalName);
        QString file = originalPath;
        if (behindALink) {
            const QString profiles = QDir::home().filePath(QStringLiteral("Profiles"));
            file = QDir(profiles).filePath(QStringLiteral("Studio.icc"));
            originalPath = icc(QStringLiteral("Current.icc"));
            QFile::remove(originalPath);
            if (!QDir().mkpath(profiles))
                return false;
        }
        TestProfiles::Contents before;
        before.vcgt = DisplayTestWorld::scaledLut(0.8, 0.85, 0.9);
        originalLut = before.vcgt;
        if (!TestProfiles::writeDisplayProfile(file, before)
            || (behindALink && !QFile::link(file, originalPath))
            || !world.setState(kDisplay, originalPath, originalLut))
            return false;
        originalBytes = bytes(originalPath);
        if (keepOriginal) {
            if (!manager.saveOriginalProfileInfo(kDisplay))
                return false;
            branch.originalProfilePath = originalPath;
        }
        // Linear curves for measuring, put on as the program's own change.
        if (!world.setState(kDisplay, originalPath, GammaTables::identity()))
            return false;
        DisplayOriginals::noteProgramChange(kDisplay);
        return true;
    }

    // What the patch series does: every round measured through the display as it is now.
    bool measure()
    {
        DisplaySimulation display;
        if (!world.simulation(kDisplay, display))
            return false;
        for (int round = 0; round < 4; ++round) {
            QList<PatchInfo> patches;
            if (!DisplayProfileWrapper::getNextDisplayTarget(
                    branch.getDisplayProfileObject(), patches))
                return false;
            if (patches.isEmpty())
                return true;
            for (PatchInfo &patch : patches) {
                const ColorMath::Xyz xyz
                    = display.radiance(patch.color.red(), patch.color.green(), patch.color.blue())
                          .tristimulus();
                PatchMeasurementData reading;
                reading.xyz[0] = xyz.X;
                reading.xyz[1] = xyz.Y;
                reading.xyz[2] = xyz.Z;
                patch.setMeasuredColor(reading);
            }
            if (!DisplayProfileWrapper::setDisplayMeasurements(branch.getDisplayProfileObject(),
                    branch.getCxfIORef(), branch.getProfileParamsRef(), patches))
                return false;
        }
        return false;
    }

    QString recordValue(const QString &key) const
    {
        return SettingsStore::open()
            ->value(QStringLiteral("Devices/Displays/%1/%2").arg(monitor.monitorDisplayName, key))
            .toString();
    }

    const int kDisplay;
    DisplayTestWorld &world;
    MonitorInfo monitor;
    MonitorInfo other;
    DisplayBranchData branch;
    DeviceProfileRecordManager records;
    RecordingMeasurementLogger logger;
    NoDataExtraction extraction;
    ProfileSDKWrapper sdk;
    DisplayUtility utility;
    DisplayOriginals originals;
    DisplayProfileManager realManager;
    RefusingProfileManager manager;
    QString originalName = QStringLiteral("Before.icc");
    QString originalPath;
    QByteArray originalBytes;
    QVector<quint16> originalLut;
};

// Answers the modal boxes shown next, one answer each in turn, and keeps what they said.
class ModalBoxes : public QObject
{
public:
    QStringList titles;
    QStringList texts;

    void answer(const QStringList &presses)
    {
        _presses = presses;
        _tries = 0;
        schedule();
    }
    bool allAnswered() const { return _presses.isEmpty(); }

private:
    void schedule()
    {
        QTimer::singleShot(0, this, [this] { look(); });
    }
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == _last) {
            // The box comes up once the code under test gets there.
            if (++_tries < 1000)
                schedule();
            return;
        }
        _last = box;
        titles << box->windowTitle();
        texts << box->text();
        const QString press = _presses.takeFirst();
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == press)
                chosen = button;
        }
        _tries = 0;
        if (!_presses.isEmpty())
            schedule();
        if (chosen)
            chosen->click();
        else
            box->reject();
    }

    QStringList _presses;
    int _tries = 0;
    QPointer<QMessageBox> _last;
};
