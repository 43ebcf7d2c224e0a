#pragma once

#include <CCalTargetDisplayBase.h>
#include <CGenericCalibrator.h>
#include <IDdcPlatform.h>
#include <World.h>

#include <QString>

#include <functional>

// The two callback objects of the DDC library on the simulated world, without the program: the
// patch display "shows" a colour on one display (a patch settles in 200 ms of the given clock),
// and the instrument reads the light of the display it sits on through the panel model, the
// monitor's controls and the video LUT as the world keeps them now (a reading takes 250 ms).
class SimulatedPatchDisplay : public CCalTargetDisplayBase
{
public:
    explicit SimulatedPatchDisplay(IDdcClock *clock = nullptr)
        : m_clock(clock)
    { }

    bool DisplayPatchColor(bool) override;
    bool DisplayBlackBackground(bool) override { return false; }
    bool BuildTargetValues(double) override { return false; }

    int patches = 0;

private:
    IDdcClock *m_clock;
};

class SimulatedInstrument : public CGenericCalibrator
{
public:
    // The instrument sits on `instrumentOn`; the patches are shown on `patchesOn`.
    SimulatedInstrument(const SimulatedPatchDisplay &display, const World &world,
        const QString &stateFolder, const QString &patchesOn, const QString &instrumentOn,
        IDdcClock *clock = nullptr);

    int InitializeCalibrator(void *) override
    {
        ++initialised;
        return 1;
    }
    int CloseCalibrator() override { return 1; }
    int AutoAttach() override { return 1; }
    int AddExisting(void *) override { return 1; }
    int MeasureYxy(dYxy *reading, short count) override;
    int SupportsTechnology(CAL_DISPLAY_TECHNOLOGY) override { return 1; }
    int SetDisplayTechnologyType(CAL_DISPLAY_TECHNOLOGY) override { return 1; }
    int GetRGBfromYxy(dYxy *, dRGB *) override { return 0; }
    int GetRGB2XYZmatrix(double *) override { return 0; }
    int GetCalibratorType() override { return 9999; }
    void MonitorControlWriting(int code, unsigned short value) override
    {
        if (onControl)
            onControl(code, value, false);
    }
    void MonitorControlWritten(int code, unsigned short value) override
    {
        if (onControl)
            onControl(code, value, true);
    }
    int MonitorControlWriteAllowed(int code, unsigned short value, int current) override
    {
        if (allowWrite && !allowWrite(code, value, current))
            return 0;
        return CGenericCalibrator::MonitorControlWriteAllowed(code, value, current);
    }

    // The light of `key` for an RGB pixel as the world stands now.
    dYxy light(const QString &key, int red, int green, int blue) const;

    QString instrumentOn;
    QString patchesOn;
    int readings = 0;
    int initialised = 0;
    int abortAfter = -1; // the reading after this many gives none (the user stops)
    int leaveAfter = -1; // after this many readings the instrument lies on the laptop
    // The virtual time of the first reading refused through abortAfter; -1 before one.
    long long refusedAtMicroseconds = -1;
    // Called after each reading given, with the number given so far.
    std::function<void(int readings)> afterReading;
    // Called with each control write the library reports: before it, and as read back after.
    std::function<void(int code, int value, bool readBack)> onControl;
    // Asked before each write a run makes (`current` as the library read it, or -1); false
    // refuses it. Unset: every write goes out.
    std::function<bool(int code, int value, int current)> allowWrite;

private:
    const SimulatedPatchDisplay &m_display;
    const World &m_world;
    QString m_stateFolder;
    IDdcClock *m_clock;
};
