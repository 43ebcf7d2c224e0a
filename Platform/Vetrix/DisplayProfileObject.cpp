/*
 * Turns display profile parameters into engine settings, packs the four mmod values into tag
 * bytes, and reads a CxF3 record's creation date. settingsFrom works on a copy of `settings` and
 * assigns it back only at the end, so a refused parameter set changes nothing. recordCreationDate
 * reads the record with a stream reader limited to kMaxTokens tokens, tracking element depth to
 * find the date without building a DOM.
 */
#include "DisplayProfileObject.h"

#include <QXmlStreamReader>
#include <QtEndian>

namespace {

const QString kCxf3Namespace = QStringLiteral("http://colorexchangeformat.com/CxF3-core");
// The file information comes first in a record; reading stops long before a large one ends.
constexpr int kMaxTokens = 200;

constexpr quint32 kMmodType = 0x6d6d6f64; // 'mmod'
constexpr int kMmodSize = 40;

bool isCc(const QXmlStreamReader &xml, const char *name)
{
    return xml.namespaceUri() == kCxf3Namespace && xml.name() == QLatin1String(name);
}

} // namespace

namespace DisplayProfileObject {

bool settingsFrom(const _VnxProfileParams *params, DisplayProfileSettings &settings)
{
    if (!params || params->kind != _VnxProfileParams::Kind::Display
        || !ProfileParamsLimits::valid(*params))
        return false;
    DisplayProfileSettings s = settings;

    using Kind = DisplayProfileSettings::WhitePointKind;
    // Any white point type other than Native, WhiteXYZ or WhiteYxy selects the illuminant.
    switch (params->whitePointType) {
    case _VnxProfileParams::Native:
        s.whitePointKind = Kind::Native;
        break;
    case _VnxProfileParams::WhiteXYZ:
        s.whitePointKind = Kind::XyzValue;
        s.whiteXyz = {params->whiteXyz[0], params->whiteXyz[1], params->whiteXyz[2]};
        break;
    case _VnxProfileParams::WhiteYxy:
        s.whitePointKind = Kind::YxyValue;
        s.whiteYxy = {params->whiteYxy[0], params->whiteYxy[1], params->whiteYxy[2]};
        break;
    default:
        s.whitePointKind = Kind::Illuminant;
        s.illuminant = params->illuminant;
        break;
    }

    s.toneCurve = params->srgbCurve ? DisplayProfileSettings::ToneCurve::Srgb
                                    : DisplayProfileSettings::ToneCurve::Gamma;
    s.gamma = params->gamma;

    // Only luminanceType 2 selects native luminance; every other value uses the target.
    s.nativeLuminance = params->luminanceType == 2;
    s.targetLuminance = params->targetLuminosity;
    s.hitTargetLuminance = params->hitTargetLuminosity;
    s.contrastRatio = params->contrastRatio;

    // Without a measured room there is nothing to adapt the grey axis to.
    s.ambientLux = params->ambient;
    s.useCiecam02 = params->useCiecam02 && params->ambient >= 0.0;

    // Flare correction stays on when the attribute is absent or exactly "On"; any other value,
    // such as "on" or "Off", turns it off.
    const int flare = params->customAttributes.indexOf(QStringLiteral("FlareCompensation"));
    s.flareCorrection
        = flare < 0 || params->customAttributes.entries.at(flare).second == QLatin1String("On");

    s.copyright = QStringLiteral("No copyright, use freely");
    s.iccVersion = params->profileVersion;
    s.dictionary = params->dictionary.entries;
    // Without writeMmod the tag is an empty byte array.
    s.mmodTag = params->writeMmod ? mmodTag(params->mmod) : QByteArray();
    settings = s;
    return true;
}

QByteArray mmodTag(const unsigned int values[4])
{
    // The tag is 40 zero bytes: the type at 0, bytes 4 to 7 left zero, the four values big-endian
    // at 8 to 23, and the rest zero.
    QByteArray tag(kMmodSize, '\0');
    auto *data = reinterpret_cast<uchar *>(tag.data());
    qToBigEndian(kMmodType, data);
    for (int i = 0; i < 4; ++i)
        qToBigEndian(quint32(values[i]), data + 8 + 4 * i);
    return tag;
}

QDateTime recordCreationDate(const QByteArray &cxf3Text)
{
    QXmlStreamReader xml(cxf3Text);
    int depth = 0;
    bool inInformation = false;
    // Stops after kMaxTokens tokens and treats a record cut off there as having no date.
    for (int tokens = 0; tokens < kMaxTokens && !xml.atEnd(); ++tokens) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return QDateTime(); // records never carry one; entities are not ours to expand
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1 && !isCc(xml, "CxF"))
                return QDateTime();
            if (depth == 2)
                inInformation = isCc(xml, "FileInformation");
            if (depth == 3 && inInformation && isCc(xml, "CreationDate")) {
                // readElementText consumes through the element's end tag, so the depth count is
                // not used afterwards.
                const QString text = xml.readElementText().trimmed();
                QDateTime when = QDateTime::fromString(text, Qt::ISODate);
                if (!when.isValid())
                    return QDateTime();
                // A time written without a zone is taken as UTC rather than local time.
                if (when.timeSpec() == Qt::LocalTime)
                    when.setTimeSpec(Qt::UTC);
                when = when.toUTC();
                // Drops milliseconds so the result is exact to the second.
                when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
                return when;
            }
            break;
        case QXmlStreamReader::EndElement:
            // The FileInformation end tag came without a CreationDate, so there is no date.
            if (depth == 2 && inInformation)
                return QDateTime();
            --depth;
            break;
        default:
            break;
        }
    }
    return QDateTime();
}

} // namespace DisplayProfileObject
