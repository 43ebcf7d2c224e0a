/*
 * Enumerations for solutions, measuring instruments, monitor kinds, white points and gammas that
 * the programs pass between them.
 */
#pragma once

// Codes shared by both programs; the numbers are stored and compared, so they never change.

enum SolutionEnum {
    SolutionNone = 0,
    SolutionTintoroQuarro = 1,
    SolutionTintoroVelden = 2,
    SolutionTintoroPhoto = 3,
    SolutionSolvane = 4,
    SolutionKeswin = 5,
    SolutionHueline = 6,
    SolutionTintoroMorwen = 7,
    SolutionTintoroDisplay = 8,
    SolutionKeloProfiler = 9,
    SolutionCasswell = 10,
    SolutionPendrake = 11,
    // The codes jump from 11 to 20, so a new code must not reuse a number already stored.
    SolutionTintoro = 20
};

// Values 3, 5 and 6 are unused and DeviceNone is -1, so a device code is no zero-based index.
enum MeasurementDevice {
    DeviceNone = -1,
    DeviceBrolt = 0,
    DeviceKeloDisplay = 1,
    DeviceKeloDisplayAlt = 2,
    DeviceKeloPro = 4,
    DeviceKeloD3 = 7
};

enum MonitorType {
    CRT = 0,
    LCD = 1,
    LCD_MARSK = 2,
    LAPTOP = 3,
    LCD_TESSOM2 = 4,
    LAPTOP_MARSK = 5,
    PROJECTOR = 6,
    NOT_RECOGNISED = 7
};

enum WhitePoint {
    WhitePointNone = 0,
    WhitePointNative = 1,
    WhitePointD50 = 2,
    WhitePointD55 = 3,
    WhitePointD65 = 4,
    WhitePointD75 = 5,
    // These two are custom white points rather than standard illuminants.
    WhitePointYxy = 6,
    WhitePointXYZ = 7
};

// 0 is no gamma.
enum eGamma { GammaNone = 0, Gamma18 = 1, Gamma20 = 2, Gamma22 = 3, GammaSRGB = 4 };
