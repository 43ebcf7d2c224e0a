#pragma once

// The instrument as the DDC library sees it. The calibration program implements the class and
// hands one object to VessondDDCInit; the order of the virtual operations is the binary contract
// between the program and the library, so it never changes. Everything is defined here, so
// both sides build the same class from this one header.

// One reading: luminance in cd/m2 and CIE 1931 chromaticity.
struct dYxy
{
    double Y;
    double x;
    double y;
};

struct dRGB
{
    double r;
    double g;
    double b;
};

enum CAL_DISPLAY_TECHNOLOGY {
    CAL_DISPLAY_TECHNOLOGY_UNKNOWN = 0,
    CAL_DISPLAY_TECHNOLOGY_CRT = 1,
    CAL_DISPLAY_TECHNOLOGY_LCD = 2,
};

class CGenericCalibrator
{
public:
    virtual ~CGenericCalibrator() = default;
    virtual int InitializeCalibrator(void *argument) = 0;
    virtual int CloseCalibrator() = 0;
    virtual int AutoAttach() = 0;
    virtual int AddExisting(void *device) = 0;
    // Blocks until the reading is there and fills all three members; 0 means no reading.
    virtual int MeasureYxy(dYxy *reading, short count) = 0;
    virtual void MeasureFrequency() { }
    virtual const char *GetVersionString() { return "V0.0"; }
    virtual const char *GetToolkitVersionString() { return "v0.0"; }
    virtual int MeasureAmbient(dYxy *) { return 0; }
    virtual int MeasureYxyProgramMode(dYxy *) { return 0; }
    virtual int MeasureYxyProgramMode() { return 0; }
    virtual int SupportsTechnology(CAL_DISPLAY_TECHNOLOGY technology) = 0;
    virtual int SupportsDarkCurrentMeasurement() { return 0; }
    virtual int SupportsDarkCurrentValueReturn() { return 0; }
    virtual int SupportsAmbientMeasurements() { return 0; }
    virtual int SupportsSetFrequency() { return 0; }
    virtual int SupportsSetIntegrationTimeSecs() { return 0; }
    virtual int SupportsRGBdataConversion() { return 0; }
    virtual int SupportsMATRIXreturn() { return 0; }
    virtual int CalibratorRequiresFrequencyBeforeDarkCurrent() { return 0; }
    virtual int SupportsNamedCalibrations() { return 0; }
    virtual int SetDarkCurrent(int) { return 0; }
    virtual int GetDarkCurrentValues(double *, double *, double *) { return 0; }
    virtual int SetIntegrationTimeSecs(double) { return 0; }
    virtual int GetIntegrationTimeSecs(double *) { return 0; }
    virtual int GetSerialNumber() { return 0; }
    virtual int GetSerialNumber(char *) { return 0; }
    virtual int SetDisplayTechnologyType(CAL_DISPLAY_TECHNOLOGY technology) = 0;
    virtual int GetRGBfromYxy(dYxy *reading, dRGB *rgb) = 0;
    virtual int GetRGB2XYZmatrix(double *matrix) = 0;
    virtual int GetCalibratorType() = 0;
    virtual int IsLuminanceOnlyDevice() { return 0; }
    virtual void MeasureLumOnlyRedY() { }
    virtual void MeasureLumOnlyGreenY() { }
    virtual void MeasureLumOnlyBlueY() { }
    virtual void GetLumOnlyYxy(dYxy *) { }
    virtual void SetLumOnlyRedMonitorYxy(dYxy *) { }
    virtual void SetLumOnlyGreenMonitorYxy(dYxy *) { }
    virtual void SetLumOnlyBlueMonitorYxy(dYxy *) { }
    virtual int CanSupportSpectralData() { return 0; }
    virtual int GetSpectralDataInfo(double *, double *, double *) { return 0; }
    virtual void GetSpectralData(double *) { }
    virtual int SupportsLEDs() { return 0; }
    virtual void TurnLEDsOff() { }
    virtual void TurnLEDsOn() { }
    virtual int GetNumberOfLEDs() { return 0; }
    virtual void SetLEDs(unsigned char) { }
    virtual int GetNamedCalibrationCount() { return 0; }
    virtual int GetNamedCalibrationFromIndex(int *, unsigned char *, unsigned int) { return 0; }
    virtual int SelectNamedCalibration(unsigned char *) { return 0; }
    virtual int SelectNamedCalibration(unsigned int) { return 0; }
    // After every operation above, so that their order stays: a monitor control discovery or
    // pre-calibration is about to write, and then the value the monitor reads back (also of a
    // control the write changed with it), so that the program knows what it leaves on the
    // monitor even when it ends in between. Called inside the export, on its thread.
    virtual void MonitorControlWriting(int, unsigned short) { }
    virtual void MonitorControlWritten(int, unsigned short) { }
    // Asked before each such write in place of MonitorControlWriting: 0 keeps it from going out
    // (the program could not keep the value the monitor has, to put it back), and the run then
    // ends as a stopped one. `current` is that value when the library read it for the asking,
    // else -1; a refusal without it is asked once more with it, when the control reads.
    virtual int MonitorControlWriteAllowed(int code, unsigned short value, int current)
    {
        (void)current;
        MonitorControlWriting(code, value);
        return 1;
    }
};
