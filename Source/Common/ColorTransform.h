/*
 * Declares the colour conversions behind IColorTransform: spectral or XYZ measurements to XYZ,
 * Lab, Yxy or lux, and Lab to and from device RGB or CMYK through profile files. The in-place
 * conversions take a PatchMeasurementData record by non-const reference and return a bool. The
 * profile conversions return a new QColor or record instead. The emissive variants also take the
 * target WhitePoint.
 */
#pragma once

#include "IColorTransform.h"

#include "VnxTypes.h"

// The system's colour conversions, all done by the colour library. Holds no
// state.
class ColorTransform : public IColorTransform
{
public:
    static const int OBSERVER = 2; // degrees
    static const int WAVELENGTH_START = 380;
    static const int WAVELENGTH_END = 730;
    static const int DELTA_WAVELENGTH = 10;
    // Must agree with the three values above: (730 - 380) / 10 + 1 = 36 samples, so changing the
    // range or the step means changing this count too.
    static const int NUM_SPECTRAL_VALUES = 36;
    static constexpr double MAX_DELTA_E_FOR_GAMUT = 4.0;

    ColorTransform() = default;

    bool convertXYZToLab(PatchMeasurementData &record) override;
    // Unlike convertXYZToLab, the white reference comes as a separate const record rather than
    // from the record being converted.
    bool convertXYZToLab_DravoCore(
        PatchMeasurementData &record, const PatchMeasurementData &white) override;
    bool convertSpectralToLabEmissive(PatchMeasurementData &record, PatchMeasurementData &white,
        const WhitePoint &whitePoint) override;
    bool convertSpectralToXYZEmissive(
        PatchMeasurementData &record, const WhitePoint &whitePoint) override;
    double convertSpectralToLux(QList<double> spectral) override;
    bool convertSpectral2XYZ_DravoCore_Emissive(
        PatchMeasurementData &record, const WhitePoint &whitePoint) override;
    bool convertSpectral2Lab_DravoCore_Emissive(
        PatchMeasurementData &record, const WhitePoint &whitePoint) override;
    bool convertXYZ2Yxy_DravoCore_Emissive(PatchMeasurementData &record) override;
    // The result comes back through x and y rather than the return value, so both pointers must
    // point at writable doubles.
    bool calcColorXYFromWhitePoint(WhitePoint whitePoint, double *x, double *y) override;
    PatchMeasurementData convertRgbToLab(PatchInfo &patch) override;
    PatchMeasurementData convertCmykToLab(PatchInfo &patch) override;
    QColor convertLab2RGB_WithProfile(
        const PatchMeasurementData &record, const QString &profile) override;
    QColor convertLab2CMYK_WithProfile(
        const PatchMeasurementData &record, const QString &profile) override;
    PatchMeasurementData convertRGB2Lab_WithProfile(
        const QColor &color, const QString &profile) override;
    PatchMeasurementData convertCMYK2Lab_WithProfile(
        const QColor &color, const QString &profile) override;
    // One check covers both kinds of profile, told apart by isRgb.
    bool checkColorInGamut(
        const PatchMeasurementData &record, const QString &profile, bool isRgb) override;

    // A transform from the first profile file to the second, or null; the caller
    // releases it.
    VnxTransform *getHandle(const QString &from, const QString &to);
    QColor convertLabToDeviceSpace(
        const PatchMeasurementData &record, const QString &profile, bool isRgb);
    PatchMeasurementData convertDeviceToLabSpace(
        const QColor &color, const QString &profile, bool isRgb);

private:
    void logMissingTransform(const QString &deviceProfile);
};
