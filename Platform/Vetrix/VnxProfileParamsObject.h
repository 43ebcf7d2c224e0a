#pragma once

#include "VnxBlackGenerationObject.h"
#include "VnxNameValueMapObject.h"
#include "VnxTypes.h"

#include <QPair>
#include <QString>
#include <QVector>

// The object behind a VnxProfileParams handle.
struct _VnxProfileParams
{
    enum class Kind { Display, Printer };
    enum WhitePointType { Illuminant = 0, Native = 1, WhiteXYZ = 2, WhiteYxy = 3 };

    Kind kind = Kind::Display;
    int profileVersion = 4;
    int measurementType = 0;
    double geometry = 0.0;
    int deviceFilterType = 0;

    _VnxNameValueMap dictionary;
    _VnxNameValueMap customAttributes;
    bool writeMmod = false;
    unsigned int mmod[4] = {0, 0, 0, 0};
    bool writeWcs = false;
    bool hitTargetLuminosity = false;
    int luminanceType = 0;
    double targetLuminosity = 120.0;
    double contrastRatio = -1.0;
    bool useCiecam02 = false;
    double ambient = -1.0;
    bool srgbCurve = false;
    double gamma = 2.2;
    int whitePointType = Illuminant;
    int illuminant = kVnxIlluminantD65;
    double whiteXyz[3] = {0.0, 0.0, 0.0};
    double whiteYxy[3] = {0.0, 0.0, 0.0};
    int displayType = 1;

    // Printer parameters: the black generation given, or the default one.
    _VnxBlackGeneration blackGeneration;
};

// The ranges the setters accept; a record read back must keep to them as well.
namespace ProfileParamsLimits {
bool version(int version);
bool geometry(double angle);
bool luminanceType(int type);
bool luminosity(double cdm2);
bool contrastRatio(double ratio);
bool gamma(double gamma);
bool illuminant(int index);
bool whiteXyz(const double xyz[3]);
bool whiteYxy(const double yxy[3]);
bool displayType(int type);
// Every value of `params` (the white of its own white-point type only) is in range.
bool valid(const _VnxProfileParams &params);
} // namespace ProfileParamsLimits

// The parameters as named text values, the form the CxF3 record keeps them in. The dictionary
// and the custom attributes travel separately.
namespace ProfileParamsText {
using Values = QVector<QPair<QString, QString>>;
Values toValues(const _VnxProfileParams &params);
// Applies known names to `params` (a display object); false for a value that does not parse
// or is out of range (`params` may then be partly changed). Unknown names are ignored.
bool fromValues(const Values &values, _VnxProfileParams &params);
} // namespace ProfileParamsText
