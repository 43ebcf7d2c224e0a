#pragma once

#include "CommonTypes.h"

#include <QColor>
#include <QList>
#include <QString>

class PatchInfo;
class PatchMeasurementData;

// Colour conversions through the colour library: instrument readings to the
// values the pages work with, white-point chromaticities, and Lab to and from
// device colours through profiles.
class IColorTransform
{
public:
    virtual ~IColorTransform() = default;

    virtual bool convertXYZToLab(PatchMeasurementData &record) = 0;
    virtual bool convertXYZToLab_DravoCore(
        PatchMeasurementData &record, const PatchMeasurementData &white)
        = 0;
    virtual bool convertSpectralToLabEmissive(
        PatchMeasurementData &record, PatchMeasurementData &white, const WhitePoint &whitePoint)
        = 0;
    virtual bool convertSpectralToXYZEmissive(
        PatchMeasurementData &record, const WhitePoint &whitePoint)
        = 0;
    virtual double convertSpectralToLux(QList<double> spectral) = 0;
    virtual bool convertSpectral2XYZ_DravoCore_Emissive(
        PatchMeasurementData &record, const WhitePoint &whitePoint)
        = 0;
    virtual bool convertSpectral2Lab_DravoCore_Emissive(
        PatchMeasurementData &record, const WhitePoint &whitePoint)
        = 0;
    virtual bool convertXYZ2Yxy_DravoCore_Emissive(PatchMeasurementData &record) = 0;
    virtual bool calcColorXYFromWhitePoint(WhitePoint whitePoint, double *x, double *y) = 0;
    virtual PatchMeasurementData convertRgbToLab(PatchInfo &patch) = 0;
    virtual PatchMeasurementData convertCmykToLab(PatchInfo &patch) = 0;
    virtual QColor convertLab2RGB_WithProfile(
        const PatchMeasurementData &record, const QString &profile)
        = 0;
    virtual QColor convertLab2CMYK_WithProfile(
        const PatchMeasurementData &record, const QString &profile)
        = 0;
    virtual PatchMeasurementData convertRGB2Lab_WithProfile(
        const QColor &color, const QString &profile)
        = 0;
    virtual PatchMeasurementData convertCMYK2Lab_WithProfile(
        const QColor &color, const QString &profile)
        = 0;
    // True when the colour does not survive the trip to the profile's device
    // space and back.
    virtual bool checkColorInGamut(
        const PatchMeasurementData &record, const QString &profile, bool isRgb)
        = 0;
};
