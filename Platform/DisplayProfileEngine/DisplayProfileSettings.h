#pragma once

#include "ColourTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>

// Everything a display profile build depends on besides the readings. A build is a pure
// function of these settings, the targets, the readings and the flare readings.
struct DisplayProfileSettings
{
    enum class WhitePointKind {
        Illuminant, // standard illuminant by index: 0 D50, 1 D55, 2 D65, 3 D75
        Native, // the display's own white
        XyzValue, // chromaticity of whiteXyz
        YxyValue, // chromaticity of whiteYxy
    };

    enum class ToneCurve {
        Gamma, // a pure power law with exponent gamma, from the display's black
        Srgb, // the sRGB curve
    };

    WhitePointKind whitePointKind = WhitePointKind::Illuminant;
    int illuminant = 2;
    Xyz whiteXyz;
    Yxy whiteYxy;

    ToneCurve toneCurve = ToneCurve::Gamma;
    double gamma = 2.2;

    // Luminance: native keeps the brightest white the display gives at the target white
    // point; otherwise the white is lowered to targetLuminance (cd/m2) when hitTargetLuminance
    // is set and the display is brighter than that.
    bool nativeLuminance = true;
    double targetLuminance = 0.0;
    bool hitTargetLuminance = false;

    // Target contrast ratio (white : black); 0 or negative keeps the display's native black.
    double contrastRatio = -1.0;

    // Flare: the readings taken from the viewing position are removed from every reading.
    bool flareCorrection = false;

    // Room light in lux; with the appearance model on it adapts the grey axis to the surround.
    double ambientLux = 0.0;
    bool useCiecam02 = false;

    int iccVersion = 2; // 2 or 4
    QString description;
    QString copyright;
    QByteArray creator = QByteArrayLiteral("VNTD");
    // Written into the header, so that a rebuild gives the same bytes.
    QDateTime creationTime = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

    // The 'meta' dictionary, in insertion order.
    QVector<QPair<QString, QString>> dictionary;
    // The complete 'mmod' tag data (type signature included); empty writes no tag.
    QByteArray mmodTag;
};
