// profile_accuracy [output folder]
//
// Profiles simulated displays through the engine as a calibration run would (two rounds read
// by the simulated colorimeter), loads the profile's video-card curves into the display, and
// compares the profile's prediction with the display's true colour. Writes the measured
// pairs and the verification set as CGATS text so other profilers can be run on the same
// readings. Exits with 1 when a target is missed.

#include "ColorimeterResponse.h"
#include "ColourMath.h"
#include "DisplayProfileEngine.h"
#include "DisplaySimulation.h"
#include "PanelModel.h"
#include "ReadingNoise.h"
#include "RoomLight.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kVerificationColours = 200;
constexpr quint32 kVerificationSeed = 20240611;
constexpr quint32 kNoiseSeed = 7;

struct BenchDisplay
{
    QString key;
    QString title;
    bool additive;
    QJsonObject panel;
};

QJsonArray xy(double x, double y)
{
    return QJsonArray {x, y};
}

QJsonObject panel(int technology, const QJsonArray &red, const QJsonArray &green,
    const QJsonArray &blue, const QJsonArray &white, double maxLuminance, double blackLuminance,
    const QJsonValue &tone, double interaction)
{
    return QJsonObject {{QStringLiteral("technology"), technology},
        {QStringLiteral("primaries"),
            QJsonObject {{QStringLiteral("red"), red}, {QStringLiteral("green"), green},
                {QStringLiteral("blue"), blue}}},
        {QStringLiteral("white"), white}, {QStringLiteral("maxLuminance"), maxLuminance},
        {QStringLiteral("blackLuminance"), blackLuminance}, {QStringLiteral("toneResponse"), tone},
        {QStringLiteral("interaction"), interaction}};
}

QVector<BenchDisplay> displays()
{
    return {
        {QStringLiteral("srgb-lcd"), QStringLiteral("sRGB-like LCD, gamma 2.2"), true,
            panel(9, xy(0.64, 0.33), xy(0.30, 0.60), xy(0.15, 0.06), xy(0.3127, 0.3290), 250, 0.25,
                2.2, 0.0)},
        {QStringLiteral("wide-lcd"), QStringLiteral("wide-gamut LCD, uneven channels"), true,
            panel(6, xy(0.66, 0.325), xy(0.22, 0.71), xy(0.16, 0.05), xy(0.3100, 0.3260), 300, 0.3,
                QJsonArray {2.05, 2.3, 2.55}, 0.0)},
        {QStringLiteral("projector"), QStringLiteral("projector, raised black"), true,
            panel(22, xy(0.63, 0.345), xy(0.375, 0.59), xy(0.142, 0.08), xy(0.3150, 0.3350), 60,
                1.2, 2.4, 0.0)},
        {QStringLiteral("srgb-curve"), QStringLiteral("LCD with the sRGB tone curve"), true,
            panel(9, xy(0.64, 0.33), xy(0.30, 0.60), xy(0.15, 0.06), xy(0.3127, 0.3290), 180, 0.2,
                QStringLiteral("sRGB"), 0.0)},
        {QStringLiteral("interacting"), QStringLiteral("channel interaction 3 %"), false,
            panel(10, xy(0.60, 0.345), xy(0.32, 0.56), xy(0.155, 0.11), xy(0.3135, 0.3291), 300,
                0.4, 2.3, 0.03)},
        {QStringLiteral("interacting-laptop"), QStringLiteral("channel interaction 1 % (laptop)"),
            false,
            panel(10, xy(0.5898, 0.3496), xy(0.3301, 0.5547), xy(0.1553, 0.1201),
                xy(0.3135, 0.3291), 300, 0.4, 2.3, 0.01)},
    };
}

double worldNoise(bool &ok)
{
    QFile file(
        QCoreApplication::applicationDirPath() + QStringLiteral("/share/World/default-world.json"));
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        return 0.0;
    const QJsonObject instrument = QJsonDocument::fromJson(file.readAll())
                                       .object()
                                       .value(QStringLiteral("instrument"))
                                       .toObject();
    ok = instrument.contains(QStringLiteral("noise"));
    return instrument.value(QStringLiteral("noise")).toDouble();
}

Xyz toXyz(const ColorMath::Xyz &v)
{
    return {v.X, v.Y, v.Z};
}

struct ProfileCloser
{
    void operator()(void *h) const { cmsCloseProfile(h); }
};

QVector<quint16> videoCardTables(cmsHPROFILE profile)
{
    auto **curves = static_cast<cmsToneCurve **>(cmsReadTag(profile, cmsSigVcgtTag));
    QVector<quint16> lut;
    if (!curves)
        return lut;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            lut.append(cmsEvalToneCurve16(curves[c], cmsUInt16Number(i * 257)));
    return lut;
}

bool writeCgats(const QString &path, const QString &kind, const QString &title,
    const QStringList &fields, const QVector<QVector<double>> &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "CGATS.17\n";
    out << "ORIGINATOR \"profile_accuracy\"\n";
    out << "DESCRIPTOR \"" << title << ": " << kind << "\"\n";
    out << "NUMBER_OF_FIELDS " << fields.size() + 1 << "\n";
    out << "BEGIN_DATA_FORMAT\nSAMPLE_ID " << fields.join(QLatin1Char(' '))
        << "\nEND_DATA_FORMAT\n";
    out << "NUMBER_OF_SETS " << rows.size() << "\n";
    out << "BEGIN_DATA\n";
    for (int i = 0; i < rows.size(); ++i) {
        out << i + 1;
        for (double v : rows[i])
            out << ' ' << QString::number(v, 'f', 6);
        out << '\n';
    }
    out << "END_DATA\n";
    return out.status() == QTextStream::Ok;
}

struct Result
{
    int patches = 0;
    bool tableBased = false;
    double mean = 0, p95 = 0, max = 0;
    double whiteError = 0;
    double gamma = 0;
    bool ok = false;
    QString failure;
};

// The exponent that fits the grey ramp above its black, over the mid-tones.
double rampGamma(const DisplaySimulation &display)
{
    const double black = display.radiance(0, 0, 0).tristimulus().Y;
    const double white = display.radiance(255, 255, 255).tristimulus().Y;
    double sxx = 0, sxy = 0;
    for (int level = 26; level <= 230; level += 4) {
        const double y
            = (display.radiance(level, level, level).tristimulus().Y - black) / (white - black);
        const double lx = std::log(level / 255.0);
        sxx += lx * lx;
        sxy += lx * std::log(y);
    }
    return sxy / sxx;
}

Result run(const BenchDisplay &bench, double noise, const QString &folder, const QString &tag)
{
    Result result;
    PanelModel panelModel;
    QString error;
    if (!PanelModel::fromJson(bench.panel, panelModel, &error)) {
        result.failure = error;
        return result;
    }
    RoomLight dark; // no room light: the readings are the display's own
    const ColorimeterResponse instrument;
    ReadingNoise readingNoise(noise, kNoiseSeed);
    DisplaySimulation uncalibrated(panelModel, PanelControls(), {}, dark);

    DisplayProfileSettings settings;
    settings.whitePointKind = DisplayProfileSettings::WhitePointKind::Illuminant;
    settings.illuminant = 2;
    settings.gamma = 2.2;
    settings.description = bench.title;
    settings.copyright = QStringLiteral("Benchmark");
    DisplayProfileEngine engine(settings);

    QVector<QVector<double>> measured;
    for (int round = 0; round < 2; ++round) {
        QVector<DeviceRgb> targets;
        if (engine.nextTarget(targets) != DisplayProfileEngine::Status::Ok) {
            result.failure = QStringLiteral("no targets for round %1").arg(round + 1);
            return result;
        }
        QVector<Xyz> readings;
        for (const DeviceRgb &t : targets) {
            const Spectrum light
                = readingNoise.apply(uncalibrated.radiance(int(t.r), int(t.g), int(t.b)));
            const Xyz xyz = toXyz(instrument.measure(light, panelModel.technology()));
            readings.append(xyz);
            measured.append({t.r, t.g, t.b, xyz.X, xyz.Y, xyz.Z});
        }
        if (engine.setPatches(targets, readings) != DisplayProfileEngine::Status::Ok) {
            result.failure = QStringLiteral("readings refused");
            return result;
        }
    }
    result.patches = engine.pairs().size() + 2; // with the black and white check
    if (engine.build() != DisplayProfileEngine::Status::Ok) {
        result.failure = QStringLiteral("build failed");
        return result;
    }
    result.tableBased = engine.isTableBased();
    QByteArray bytes;
    if (engine.profileBytes(QByteArray(), bytes) != DisplayProfileEngine::Status::Ok) {
        result.failure = QStringLiteral("profile not written");
        return result;
    }
    std::unique_ptr<void, ProfileCloser> profile(
        cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
    std::unique_ptr<void, ProfileCloser> lab(cmsCreateLab4Profile(nullptr));
    cmsHTRANSFORM transform = profile ? cmsCreateTransform(profile.get(), TYPE_RGB_DBL, lab.get(),
                                  TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE)
                                      : nullptr;
    if (!transform) {
        result.failure = QStringLiteral("profile does not open");
        return result;
    }
    const DisplaySimulation calibrated(
        panelModel, PanelControls(), videoCardTables(profile.get()), dark);

    // The profile against the calibrated display's true colour, both relative to its white.
    const Xyz white = toXyz(calibrated.radiance(255, 255, 255).tristimulus());
    const Matrix3 adaptation = ColourMath::bradford(white * (1.0 / white.Y), ColourMath::d50());
    std::mt19937 random(kVerificationSeed);
    std::uniform_int_distribution<int> value(0, 255);
    QVector<double> errors;
    QVector<QVector<double>> verification;
    for (int i = 0; i < kVerificationColours; ++i) {
        const int rgb[3] = {value(random), value(random), value(random)};
        const double in[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
        cmsCIELab predicted;
        cmsDoTransform(transform, in, &predicted, 1);
        const Xyz truth = toXyz(calibrated.radiance(rgb[0], rgb[1], rgb[2]).tristimulus());
        const Lab trueLab
            = ColourMath::xyzToLab(adaptation * (truth * (1.0 / white.Y)), ColourMath::d50());
        errors.append(ColourMath::deltaE2000({predicted.L, predicted.a, predicted.b}, trueLab));
        const Xyz plain = toXyz(uncalibrated.radiance(rgb[0], rgb[1], rgb[2]).tristimulus());
        verification.append({double(rgb[0]), double(rgb[1]), double(rgb[2]), plain.X, plain.Y,
            plain.Z, truth.X, truth.Y, truth.Z});
    }
    cmsDeleteTransform(transform);
    std::sort(errors.begin(), errors.end());
    for (double e : errors)
        result.mean += e / errors.size();
    result.p95 = errors[int(std::ceil(0.95 * errors.size())) - 1];
    result.max = errors.last();

    Xyz target;
    ColourMath::illuminantWhite(settings.illuminant, target);
    result.whiteError
        = ColourMath::deltaE2000({100.0, 0.0, 0.0}, ColourMath::xyzToLab(white, target * white.Y));
    result.gamma = rampGamma(calibrated);

    const QString base = QDir(folder).filePath(bench.key + QLatin1Char('-') + tag);
    result.ok = writeCgats(base + QStringLiteral("-measured.txt"), QStringLiteral("measured pairs"),
                    bench.title, {"RGB_R", "RGB_G", "RGB_B", "XYZ_X", "XYZ_Y", "XYZ_Z"}, measured)
        && writeCgats(base + QStringLiteral("-verification.txt"),
            QStringLiteral(
                "verification set (XYZ as measured state, CAL_XYZ with the profile's vcgt)"),
            bench.title,
            {"RGB_R", "RGB_G", "RGB_B", "XYZ_X", "XYZ_Y", "XYZ_Z", "CAL_XYZ_X", "CAL_XYZ_Y",
                "CAL_XYZ_Z"},
            verification);
    if (!result.ok)
        result.failure = QStringLiteral("cannot write into %1").arg(folder);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("profile_accuracy_data");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 2;
    }
    bool haveNoise = false;
    const double defaultNoise = worldNoise(haveNoise);
    if (!haveNoise) {
        std::fprintf(stderr, "no instrument noise in share/World/default-world.json\n");
        return 2;
    }

    bool allMet = true;
    std::printf("%-34s %-6s %-6s %7s %6s %6s %6s %8s %7s  %s\n", "display", "noise", "model",
        "patches", "mean", "p95", "max", "white", "gamma", "targets");
    for (const BenchDisplay &d : displays()) {
        for (double noise : {0.0, defaultNoise}) {
            const QString tag = noise > 0.0 ? QStringLiteral("noise") : QStringLiteral("exact");
            const Result r = run(d, noise, folder, tag);
            if (!r.failure.isEmpty()) {
                std::printf("%-34s %-6s failed: %s\n", qPrintable(d.title), qPrintable(tag),
                    qPrintable(r.failure));
                allMet = false;
                continue;
            }
            const double meanLimit = d.additive ? (noise > 0.0 ? 0.6 : 0.3) : 1.0;
            const double maxLimit = d.additive ? (noise > 0.0 ? 2.0 : 1.0) : 1e9;
            QStringList missed;
            if (r.mean > meanLimit)
                missed << QStringLiteral("mean");
            if (r.max > maxLimit)
                missed << QStringLiteral("max");
            if (r.whiteError > 1.0)
                missed << QStringLiteral("white");
            if (std::fabs(r.gamma - 2.2) > 0.05)
                missed << QStringLiteral("gamma");
            if (r.patches > 119)
                missed << QStringLiteral("patches");
            allMet = allMet && missed.isEmpty();
            std::printf("%-34s %-6s %-6s %7d %6.3f %6.3f %6.3f %8.3f %7.3f  %s\n",
                qPrintable(d.title), qPrintable(tag), r.tableBased ? "table" : "matrix", r.patches,
                r.mean, r.p95, r.max, r.whiteError, r.gamma,
                missed.isEmpty()
                    ? "met"
                    : qPrintable(QStringLiteral("missed: ") + missed.join(QLatin1Char(','))));
        }
    }
    std::printf("target gamma 2.2, white D65; CGATS files in %s\n",
        qPrintable(QDir(folder).absolutePath()));
    return allMet ? 0 : 1;
}
