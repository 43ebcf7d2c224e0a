/*
 * Converts a profile parameter set to named text entries and back. toValues writes every field,
 * with doubles at 17 significant digits so they read back exactly. fromValues accepts entries in
 * any order, ignores unknown names and leaves fields without an entry unchanged; the first bad
 * value stops it. The result must then pass ProfileParamsLimits::valid.
 */
#include "VnxProfileParamsObject.h"

#include <QStringList>

#include <climits>
#include <cmath>

namespace ProfileParamsText {
namespace {

QString number(double v)
{
    // Seventeen significant digits are enough to round-trip any double.
    return QString::number(v, 'g', 17);
}

QString flag(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

bool toInt(const QString &text, int &out, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // The range bounds are inclusive, and out is left unchanged on failure.
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

bool toUInt(const QString &text, unsigned int &out)
{
    bool ok = false;
    const uint v = text.toUInt(&ok);
    if (ok)
        out = v;
    return ok;
}

bool toDouble(const QString &text, double &out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that parses but is not finite, such as an infinity or NaN, is refused.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool toFlag(const QString &text, bool &out)
{
    // Only the exact strings "0" and "1" are accepted; "true" or " 1" is refused.
    if (text != QLatin1String("0") && text != QLatin1String("1"))
        return false;
    out = text == QLatin1String("1");
    return true;
}

bool toTriple(const QString &text, double out[3])
{
    // Skipping empty parts tolerates repeated spaces between the numbers.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return false;
    double v[3];
    for (int i = 0; i < 3; ++i)
        if (!toDouble(parts.at(i), v[i]))
            return false;
    // Nothing is written unless all three numbers parse.
    for (int i = 0; i < 3; ++i)
        out[i] = v[i];
    return true;
}

QString triple(const double v[3])
{
    return number(v[0]) + QLatin1Char(' ') + number(v[1]) + QLatin1Char(' ') + number(v[2]);
}

} // namespace

Values toValues(const _VnxProfileParams &p)
{
    Values v;
    auto add = [&v](const char *name, const QString &text) {
        v.append({QString::fromLatin1(name), text});
    };
    add("ProfileVersion", QString::number(p.profileVersion));
    add("MeasurementType", QString::number(p.measurementType));
    add("Geometry", number(p.geometry));
    add("DeviceFilterType", QString::number(p.deviceFilterType));
    add("WriteMmod", flag(p.writeMmod));
    add("MmodInfo",
        QStringLiteral("%1 %2 %3 %4").arg(p.mmod[0]).arg(p.mmod[1]).arg(p.mmod[2]).arg(p.mmod[3]));
    add("WriteWcs", flag(p.writeWcs));
    add("HitTargetLuminosity", flag(p.hitTargetLuminosity));
    add("LuminanceType", QString::number(p.luminanceType));
    add("TargetLuminosity", number(p.targetLuminosity));
    add("ContrastRatio", number(p.contrastRatio));
    add("UseCIECAM02", flag(p.useCiecam02));
    add("Ambient", number(p.ambient));
    add("SRGBCurve", flag(p.srgbCurve));
    add("Gamma", number(p.gamma));
    add("WhitePointType", QString::number(p.whitePointType));
    add("Illuminant", QString::number(p.illuminant));
    add("WhiteXYZ", triple(p.whiteXyz));
    add("WhiteYxy", triple(p.whiteYxy));
    add("DisplayType", QString::number(p.displayType));
    return v;
}

// Accepts every value the setters accept, so that a record this library wrote always reads back.
bool fromValues(const Values &values, _VnxProfileParams &p)
{
    // For a repeated name, the last entry wins. On a false return, p may already hold values from
    // earlier entries.
    for (const auto &entry : values) {
        const QString &name = entry.first;
        const QString &text = entry.second;
        bool ok = true;
        if (name == QLatin1String("ProfileVersion")) {
            // Accepts only 2 or 4, though toInt has already stored a 3 before it is refused.
            ok = toInt(text, p.profileVersion, 2, 4) && p.profileVersion != 3;
        } else if (name == QLatin1String("MeasurementType")) {
            ok = toInt(text, p.measurementType, 0, INT_MAX);
        } else if (name == QLatin1String("Geometry")) {
            ok = toDouble(text, p.geometry);
        } else if (name == QLatin1String("DeviceFilterType")) {
            ok = toInt(text, p.deviceFilterType, 0, INT_MAX);
        } else if (name == QLatin1String("WriteMmod")) {
            ok = toFlag(text, p.writeMmod);
        } else if (name == QLatin1String("MmodInfo")) {
            // Each part is stored as it parses, so a bad third number leaves the first two
            // changed.
            const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ok = parts.size() == 4;
            for (int i = 0; ok && i < 4; ++i)
                ok = toUInt(parts.at(i), p.mmod[i]);
        } else if (name == QLatin1String("WriteWcs")) {
            ok = toFlag(text, p.writeWcs);
        } else if (name == QLatin1String("HitTargetLuminosity")) {
            ok = toFlag(text, p.hitTargetLuminosity);
        } else if (name == QLatin1String("LuminanceType")) {
            ok = toInt(text, p.luminanceType, 0, 2);
        } else if (name == QLatin1String("TargetLuminosity")) {
            ok = toDouble(text, p.targetLuminosity);
        } else if (name == QLatin1String("ContrastRatio")) {
            ok = toDouble(text, p.contrastRatio);
        } else if (name == QLatin1String("UseCIECAM02")) {
            ok = toFlag(text, p.useCiecam02);
        } else if (name == QLatin1String("Ambient")) {
            ok = toDouble(text, p.ambient);
        } else if (name == QLatin1String("SRGBCurve")) {
            ok = toFlag(text, p.srgbCurve);
        } else if (name == QLatin1String("Gamma")) {
            ok = toDouble(text, p.gamma);
        } else if (name == QLatin1String("WhitePointType")) {
            ok = toInt(text, p.whitePointType, 0, 3);
        } else if (name == QLatin1String("Illuminant")) {
            ok = toInt(text, p.illuminant, 0, 3);
        } else if (name == QLatin1String("WhiteXYZ")) {
            ok = toTriple(text, p.whiteXyz);
        } else if (name == QLatin1String("WhiteYxy")) {
            ok = toTriple(text, p.whiteYxy);
        } else if (name == QLatin1String("DisplayType")) {
            ok = toInt(text, p.displayType, 0, 1);
        }
        if (!ok)
            return false;
    }
    // Cross-field rules are checked here, after every entry has been read.
    return ProfileParamsLimits::valid(p);
}

} // namespace ProfileParamsText
