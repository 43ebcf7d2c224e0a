/*
 * Gathers patch readings over rounds of targets, fits a DisplayModel to them and turns the model
 * and its calibration into ICC profile content, which is then serialised and written to disk. The
 * expected order is nextTarget then setPatches for each round, optionally addFlareMeasurements,
 * then build, then profileBytes or save. The readings, flare data and settings are shared state:
 * changing any of them clears m_built, so the content must be rebuilt before it can be written. A
 * display whose channels add up gets a matrix-and-curves profile; otherwise the profile is
 * table-based and samples the model directly.
 */
#include "DisplayProfileEngine.h"

#include "AtomicFile.h"
#include "ColourMath.h"
#include "DisplayTargetChart.h"
#include "IccProfileWriter.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Tone curves sample drive at j/1023, so entry 0 is drive 0 and entry 1023 is full drive.
constexpr int kToneCurveEntries = 1024;
// A profile is read by other programs too.
constexpr QFileDevice::Permissions kProfilePermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

bool isFinite(const Xyz &v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// Clamps to 0..1 and scales to 16 bits, so 0.5 gives 32768 and any NaN or infinity gives 0.
quint16 toTable(double v)
{
    return std::isfinite(v) ? quint16(qRound(std::clamp(v, 0.0, 1.0) * 65535.0)) : 0;
}

} // namespace

DisplayProfileEngine::DisplayProfileEngine(const DisplayProfileSettings &settings)
    : m_settings(settings)
{ }

void DisplayProfileEngine::setSettings(const DisplayProfileSettings &settings)
{
    m_settings = settings;
    m_built = false;
}

// Round one is a fixed chart; round two is placed using an unsmoothed fit of round one. From the
// third call on, the list comes back empty with Ok, which means no more rounds.
DisplayProfileEngine::Status DisplayProfileEngine::nextTarget(QVector<DeviceRgb> &targets)
{
    targets.clear();
    if (m_rounds == 0) {
        targets = DisplayTargetChart::roundOne();
        return Status::Ok;
    }
    if (m_rounds >= 2)
        return Status::Ok;
    // Round two goes where the first readings leave a smooth curve: smoothing them would hide it.
    DisplayModel first;
    if (first.fit(m_pairs, flareOffset(), DisplayModel::Curves::AsRead)
        != DisplayModel::FitResult::Ok)
        return Status::NotEnoughData;
    targets = DisplayTargetChart::roundTwo(first, m_settings, m_pairs, flareOffset());
    return Status::Ok;
}

DisplayProfileEngine::Status DisplayProfileEngine::setPatches(
    const QVector<DeviceRgb> &targets, const QVector<Xyz> &readings)
{
    // The whole batch is checked before anything is appended, so a bad entry leaves the earlier
    // pairs and the round count untouched.
    if (targets.isEmpty() || targets.size() != readings.size())
        return Status::BadParameters;
    for (int i = 0; i < targets.size(); ++i) {
        const DeviceRgb &t = targets.at(i);
        if (!std::isfinite(t.r) || !std::isfinite(t.g) || !std::isfinite(t.b) || t.r < 0 || t.g < 0
            || t.b < 0 || t.r > 255 || t.g > 255 || t.b > 255 || !isFinite(readings.at(i)))
            return Status::BadParameters;
    }
    // Pairs from every round accumulate, and m_rounds counts the accepted batches.
    for (int i = 0; i < targets.size(); ++i)
        m_pairs.append({targets.at(i), readings.at(i)});
    ++m_rounds;
    m_built = false;
    return Status::Ok;
}

DisplayProfileEngine::Status DisplayProfileEngine::addFlareMeasurements(
    const QVector<Xyz> &readings, double illuminanceLux)
{
    if (readings.isEmpty() || !std::isfinite(illuminanceLux) || illuminanceLux < 0.0)
        return Status::BadParameters;
    for (const Xyz &r : readings)
        if (!isFinite(r))
            return Status::BadParameters;
    // A new set of flare readings replaces the earlier one rather than adding to it.
    m_flare = readings;
    m_flareLux = illuminanceLux;
    m_built = false;
    return Status::Ok;
}

Xyz DisplayProfileEngine::flareOffset() const
{
    // Gives the mean flare reading, with negatives clamped to zero, scaled to the room in the
    // settings. For example, Y = 0.4 measured at 200 lux with ambientLux 50 gives 0.1. A zero
    // measuring lux or a negative ambientLux leaves the flare unscaled.
    if (!m_settings.flareCorrection || m_flare.isEmpty())
        return Xyz();
    Xyz sum;
    for (const Xyz &r : m_flare)
        sum = sum + r;
    Xyz flare = sum * (1.0 / m_flare.size());
    flare = {std::max(flare.X, 0.0), std::max(flare.Y, 0.0), std::max(flare.Z, 0.0)};
    // Reflected light grows with the room's light: a rebuild for another room scales it.
    if (m_flareLux > 0.0 && m_settings.ambientLux >= 0.0)
        flare = flare * (m_settings.ambientLux / m_flareLux);
    return flare;
}

DisplayProfileEngine::Status DisplayProfileEngine::build()
{
    m_built = false;
    // An empty set of pairs reports NotEnoughData even when the ICC version is also invalid.
    if (m_pairs.isEmpty() || (m_settings.iccVersion != 2 && m_settings.iccVersion != 4))
        return m_pairs.isEmpty() ? Status::NotEnoughData : Status::BadParameters;
    if (m_model.fit(m_pairs, flareOffset()) != DisplayModel::FitResult::Ok)
        return Status::NotEnoughData;
    m_calibration.compute(m_model, m_settings);

    // Starts from empty content so that fields from an earlier build, such as tableBased, do not
    // carry over.
    m_content = ProfileContent();
    m_content.version = m_settings.iccVersion;
    m_content.description = m_settings.description;
    m_content.copyright = m_settings.copyright;
    m_content.creator = m_settings.creator;
    m_content.creationTime = m_settings.creationTime;
    m_content.dictionary = m_settings.dictionary;
    m_content.mmodTag = m_settings.mmodTag;
    for (int c = 0; c < 3; ++c)
        m_content.videoCardTables[c] = m_calibration.table(c);

    double whiteDrive[3];
    for (int c = 0; c < 3; ++c)
        whiteDrive[c] = m_calibration.drive(c, 1.0);
    const Xyz white = m_model.fromDrive(whiteDrive);
    // Also fails when Y is NaN, because the comparison is false.
    if (!(white.Y > 0.0))
        return Status::NotEnoughData;
    if (m_model.isAdditive() ? !assembleMatrixShaper(white) : !assembleTables(white))
        return Status::NotEnoughData;
    m_built = true;
    return Status::Ok;
}

bool DisplayProfileEngine::assembleMatrixShaper(const Xyz &whiteAbsolute)
{
    // The black, spread over the primaries, rides on each channel's curve, so that the
    // profile's black is the display's and not zero.
    Matrix3 primaries
        = Matrix3::fromColumns(m_model.primary(0), m_model.primary(1), m_model.primary(2));
    Matrix3 inverse;
    primaries.inverted(inverse);
    // Gives the share of each channel's linear output that reproduces the black through the
    // primaries; negative shares are clamped to zero.
    const Xyz blackShare = inverse * m_model.black();
    const double black[3]
        = {std::max(blackShare.X, 0.0), std::max(blackShare.Y, 0.0), std::max(blackShare.Z, 0.0)};
    double top[3];
    Xyz colorants[3];
    Xyz white;
    for (int c = 0; c < 3; ++c) {
        // Each curve is divided by this top, so every channel reaches 1 at full calibrated drive
        // while still keeping its black share.
        top[c] = m_model.curve(c).value(m_calibration.drive(c, 1.0)) + black[c];
        // A channel the calibrated white does not use leaves no curve to describe.
        if (!(top[c] > 0.0) || !std::isfinite(top[c]))
            return false;
        colorants[c] = m_model.primary(c) * top[c];
        white = white + colorants[c];
    }
    m_content.luminance = whiteAbsolute;
    // Adapts from the colorants' own white, normalised to Y = 1, to D50. Dividing the colorants by
    // white.Y makes the profile's white luminance 1.
    m_content.adaptation = ColourMath::bradford(white * (1.0 / white.Y), ColourMath::d50());
    for (int c = 0; c < 3; ++c) {
        m_content.colorants[c] = m_content.adaptation * (colorants[c] * (1.0 / white.Y));
        QVector<quint16> curve(kToneCurveEntries);
        for (int j = 0; j < kToneCurveEntries; ++j) {
            const double x = double(j) / (kToneCurveEntries - 1);
            const double t = m_model.curve(c).value(m_calibration.drive(c, x));
            // For example, with t = 0, a black share of 0.002 and top 0.9, the entry is 0.00222,
            // which becomes 146, so the curve starts above zero.
            curve[j] = toTable((t + black[c]) / top[c]);
        }
        m_content.toneCurves[c] = curve;
    }
    return true;
}

bool DisplayProfileEngine::assembleTables(const Xyz &whiteAbsolute)
{
    // These curves hold the model's linear outputs without any black. The forward and inverse
    // functions map between those outputs and relative, D50-adapted XYZ whose white has Y = 1.
    m_content.tableBased = true;
    m_content.luminance = whiteAbsolute;
    const Matrix3 adaptation
        = ColourMath::bradford(whiteAbsolute * (1.0 / whiteAbsolute.Y), ColourMath::d50());
    Matrix3 back;
    adaptation.inverted(back);
    m_content.adaptation = adaptation;
    for (int c = 0; c < 3; ++c) {
        QVector<quint16> curve(kToneCurveEntries);
        for (int j = 0; j < kToneCurveEntries; ++j) {
            const double x = double(j) / (kToneCurveEntries - 1);
            curve[j] = toTable(m_model.curve(c).value(m_calibration.drive(c, x)));
        }
        m_content.linearCurves[c] = curve;
    }
    // The tables are sampled while the profile is written; the model is copied in so the
    // content stands on its own.
    const DisplayModel model = m_model;
    const double scale = whiteAbsolute.Y;
    m_content.forward = [model, adaptation, scale](const double t[3]) {
        return adaptation * (model.fromLinear(t) * (1.0 / scale));
    };
    // The table's nodes come in order, each next to the last: the last one's outputs are the
    // best first guess. Every copy of the content keeps its own.
    m_content.inverse = [model, back, scale, last = std::array<double, 3>(), known = false](
                            const Xyz &relative, double t[3]) mutable {
        // Undoes the adaptation and restores absolute luminance before solving. The previous
        // node's outputs are used as the start only when that solve gave finite values.
        model.toLinear(back * (relative * scale), t, known ? last.data() : nullptr);
        known = std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]);
        std::copy(t, t + 3, last.begin());
    };
    return true;
}

DisplayProfileEngine::Status DisplayProfileEngine::profileBytes(
    const QByteArray &cxf3Text, QByteArray &bytes, QString *error) const
{
    // Nothing can be serialised until a build has succeeded since the last change.
    if (!m_built)
        return Status::NotBuilt;
    // Works on a copy so that the CxF3 text is never stored in the engine, which keeps this method
    // const.
    ProfileContent content = m_content;
    content.cxf3Text = cxf3Text;
    return IccProfileWriter::write(content, bytes, error) ? Status::Ok : Status::NotSerialised;
}

DisplayProfileEngine::Status DisplayProfileEngine::save(
    const QString &path, const QByteArray &cxf3Text, QString *error) const
{
    if (path.isEmpty())
        return Status::BadParameters;
    QByteArray bytes;
    const Status status = profileBytes(cxf3Text, bytes, error);
    if (status != Status::Ok)
        return status;
    // The file is readable by group and others but writable only by its owner.
    return AtomicFile::write(path, bytes, kProfilePermissions, error) ? Status::Ok
                                                                      : Status::WriteFailed;
}
