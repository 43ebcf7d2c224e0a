/*
 * Tests a display-profiling pipeline against simulated screens. SyntheticDisplay stands in for the
 * measured monitor. DisplayProfileEngine hands out patch targets in two rounds and takes the
 * readings back through setPatches. It then fits a model with build and writes an ICC profile,
 * which the tests open with Little CMS and score against the screen's true colours in CIEDE2000.
 * The usual order of calls is nextTarget, setPatches, nextTarget, setPatches, optionally
 * addFlareMeasurements, then build, then profileBytes or save. Smaller tests check the colour
 * maths, surround adaptation and curve screening on their own, and others cover refusals,
 * determinism, file contents and failed writes.
 */
#include "ChannelCurve.h"
#include "ColourMath.h"
#include "DisplayProfileEngine.h"
#include "DisplayTargetChart.h"
#include "IccProfileWriter.h"
#include "SurroundAdaptation.h"
#include "SyntheticDisplay.h"

#include <QTemporaryDir>
#include <QtTest>

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>

namespace {

// Deleter that lets a std::unique_ptr close a Little CMS profile handle when its owner goes out of
// scope. unique_ptr never calls a deleter for a null pointer, so a failed open needs no special
// case.
struct ProfileCloser
{
    void operator()(void *h) const { cmsCloseProfile(h); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;

// Parses an ICC profile held in memory. The pointer is null when Little CMS rejects the bytes,
// which the tests check with QVERIFY(profile) where it matters.
ProfilePtr openProfile(const QByteArray &bytes)
{
    return ProfilePtr(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
}

// Builds a simulated screen description by name. "wide" and "projector" assign a whole new
// description, and "interacting" keeps the defaults but sets one term. Any other name, "srgb"
// included, gets the defaults unchanged.
SyntheticDisplay::Description display(const QString &name)
{
    // sRGB-like LCD, gamma 2.2.
    SyntheticDisplay::Description d = {{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, 160.0,
        {0.3127, 0.3290}, {2.2, 2.2, 2.2}, 0.15, 0.0};
    if (name == QLatin1String("wide")) {
        d = {{{0.68, 0.31}, {0.21, 0.71}, {0.15, 0.05}}, 250.0, {0.300, 0.320}, {2.0, 2.35, 2.6},
            0.25, 0.0};
    } else if (name == QLatin1String("projector")) {
        d = {{{0.63, 0.34}, {0.31, 0.59}, {0.155, 0.07}}, 60.0, {0.315, 0.335}, {2.4, 2.4, 2.4},
            1.5, 0.0};
    } else if (name == QLatin1String("interacting")) {
        // Only the cross-channel interaction differs from the default screen, and this is the
        // screen the additivity tests expect to receive table-based profiles.
        d.interaction = 0.06;
    }
    return d;
}

// Reads the targets in order, so readings[i] always belongs to targets[i]; setPatches relies on
// that pairing.
QVector<Xyz> readAll(SyntheticDisplay &screen, const QVector<DeviceRgb> &targets)
{
    QVector<Xyz> readings;
    for (const DeviceRgb &t : targets)
        readings.append(screen.read(t));
    return readings;
}

// Both rounds as the patch series runs them.
void runSeries(DisplayProfileEngine &engine, SyntheticDisplay &screen)
{
    // Runs two rounds: the engine's first and second target lists. A failing QCOMPARE in here
    // returns from this helper only, though the calling test is still marked failed.
    for (int round = 0; round < 2; ++round) {
        QVector<DeviceRgb> targets;
        QCOMPARE(engine.nextTarget(targets), DisplayProfileEngine::Status::Ok);
        QVERIFY(!targets.isEmpty());
        QCOMPARE(
            engine.setPatches(targets, readAll(screen, targets)), DisplayProfileEngine::Status::Ok);
    }
}

// Samples one channel of the profile's video-card tag at 256 evenly spaced inputs. Multiplying i
// by 257 maps 0..255 onto the full 16-bit range, so 255 * 257 = 65535. A profile without the tag
// gives an empty table.
QVector<quint16> videoCardTable(cmsHPROFILE profile, int channel)
{
    // cmsReadTag returns the tag as an array of tone curves indexed by channel.
    auto **curves = static_cast<cmsToneCurve **>(cmsReadTag(profile, cmsSigVcgtTag));
    if (!curves)
        return {};
    QVector<quint16> table;
    for (int i = 0; i < 256; ++i)
        table.append(cmsEvalToneCurve16(curves[channel], cmsUInt16Number(i * 257)));
    return table;
}

// Mean and worst CIEDE2000 error over the sampled colours.
struct Accuracy
{
    double mean = 0;
    double max = 0;
};

// The profile's prediction (relative colorimetric, Lab D50) against the display's truth with
// the profile's video-card tables loaded, for seeded random device colours.
Accuracy accuracy(const QByteArray &bytes, const SyntheticDisplay &screen)
{
    ProfilePtr profile = openProfile(bytes);
    ProfilePtr lab(cmsCreateLab4Profile(nullptr));
    // Relative colorimetric into a D50 Lab profile, with optimisation off so the transform
    // evaluates the profile's own curves and tables rather than a precomputed approximation of
    // them.
    cmsHTRANSFORM transform = cmsCreateTransform(profile.get(), TYPE_RGB_DBL, lab.get(),
        TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    // A profile Little CMS cannot build a transform for scores 1e9 in both fields, so every
    // threshold check in the callers fails.
    if (!transform)
        return {1e9, 1e9};
    // The profile's own video-card tables go into trueColour, so the truth is the screen as
    // calibrated by this very profile.
    const QVector<quint16> tables[3] = {videoCardTable(profile.get(), 0),
        videoCardTable(profile.get(), 1), videoCardTable(profile.get(), 2)};
    const Xyz white = screen.trueColour({255, 255, 255}, tables);
    // Truth is scaled so the calibrated white has Y = 1, then Bradford-adapted from that white to
    // D50. This puts it on the same relative, D50 footing as the profile's Lab output.
    const Matrix3 chad = ColourMath::bradford(white * (1.0 / white.Y), ColourMath::d50());
    // Fixed seed, so the same 200 device colours are drawn on every run and the thresholds stay
    // reproducible.
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> value(0, 255);
    Accuracy result;
    const int count = 200;
    for (int i = 0; i < count; ++i) {
        const DeviceRgb rgb = {double(value(random)), double(value(random)), double(value(random))};
        const double in[3] = {rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0};
        cmsCIELab predicted;
        cmsDoTransform(transform, in, &predicted, 1);
        const Xyz truth = chad * (screen.trueColour(rgb, tables) * (1.0 / white.Y));
        const double e = ColourMath::deltaE2000({predicted.L, predicted.a, predicted.b},
            ColourMath::xyzToLab(truth, ColourMath::d50()));
        // Each error is divided by count as it is added, which leaves the mean in place without a
        // second pass.
        result.mean += e / count;
        result.max = std::max(result.max, e);
    }
    cmsDeleteTransform(transform);
    return result;
}

// Settings shared by most tests. profileFileCarriesItsTags expects to find the dictionary and the
// mmod bytes verbatim in the written file.
DisplayProfileSettings baseSettings()
{
    DisplayProfileSettings s;
    s.description = QStringLiteral("Test display");
    s.copyright = QStringLiteral("No copyright");
    s.dictionary = {{QStringLiteral("CreatorApp"), QStringLiteral("Tintoro Display")},
        {QStringLiteral("MeasuredAmbient"), QStringLiteral("123.456")}};
    // The length is given explicitly because the literal holds NUL bytes; without it QByteArray
    // would stop at the first one.
    s.mmodTag = QByteArray("mmod\0\0\0\0\0\0\x10\xac\0\0\xa0\x4b\0\0\0\x2a\0\0\0\0", 24);
    return s;
}

// Returns a tag's bytes exactly as stored. The first cmsReadRawTag call passes no buffer and only
// yields the size; the second call fills the buffer.
QByteArray rawTag(cmsHPROFILE profile, cmsTagSignature tag)
{
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    QByteArray data(int(size), '\0');
    cmsReadRawTag(profile, tag, data.data(), size);
    return data;
}

// Collects every tag signature of a profile into a set, so two profiles can be compared for
// carrying the same tags regardless of order.
QSet<quint32> tagsOf(cmsHPROFILE profile)
{
    QSet<quint32> tags;
    for (cmsInt32Number i = 0; i < cmsGetTagCount(profile); ++i)
        tags.insert(cmsGetTagSignature(profile, cmsUInt32Number(i)));
    return tags;
}

// Packs a four-character code big-endian into a tag signature, so "mmod" becomes 'm' << 24 | 'm'
// << 16 | 'o' << 8 | 'd'. The uchar casts stop bytes above 0x7f from sign-extending.
quint32 tag(const char *fourCc)
{
    return quint32(uchar(fourCc[0])) << 24 | quint32(uchar(fourCc[1])) << 16
        | quint32(uchar(fourCc[2])) << 8 | quint32(uchar(fourCc[3]));
}

} // namespace

// Registered so these types can serve as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(DisplayProfileEngine::Status)
Q_DECLARE_METATYPE(Lab)
Q_DECLARE_METATYPE(DeviceRgb)

class TestDisplayProfileEngine : public QObject
{
    Q_OBJECT

private slots:
    void colourDifference_data()
    {
        QTest::addColumn<Lab>("a");
        QTest::addColumn<Lab>("b");
        QTest::addColumn<double>("expected");
        // Published CIEDE2000 test pairs.
        QTest::newRow("blue chroma")
            << Lab {50.0, 2.6772, -79.7751} << Lab {50.0, 0.0, -82.7485} << 2.0425;
        // Rows mix chroma, neutral, large and near-threshold pairs, each with its expected
        // difference to four decimals.
        QTest::newRow("neutral") << Lab {50.0, 0.0, 0.0} << Lab {50.0, -1.0, 2.0} << 2.3669;
        QTest::newRow("hue wrap") << Lab {50.0, 2.49, -0.001} << Lab {50.0, -2.49, 0.0009}
                                  << 7.1792;
        QTest::newRow("large") << Lab {50.0, 2.5, 0.0} << Lab {73.0, 25.0, -18.0} << 27.1492;
        QTest::newRow("unit") << Lab {50.0, 2.5, 0.0} << Lab {50.0, 3.1736, 0.5854} << 1.0;
        QTest::newRow("green") << Lab {60.2574, -34.0099, 36.2677}
                               << Lab {60.4626, -34.1751, 39.4387} << 1.2644;
    }

    void colourDifference()
    {
        QFETCH(Lab, a);
        QFETCH(Lab, b);
        QFETCH(double, expected);
        // Checked in both argument orders within 1e-4, so deltaE2000 must be symmetric as well as
        // correct.
        QVERIFY(qAbs(ColourMath::deltaE2000(a, b) - expected) < 1e-4);
        QVERIFY(qAbs(ColourMath::deltaE2000(b, a) - expected) < 1e-4);
    }

    void illuminantWhites_data()
    {
        // The index is the engine's illuminant number, which these rows pin as 0 D50, 1 D55, 2 D65
        // and 3 D75. recoversAdditiveDisplay relies on 0 and 2.
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("D50") << 0 << 0.34567 << 0.35850;
        QTest::newRow("D55") << 1 << 0.33242 << 0.34743;
        QTest::newRow("D65") << 2 << 0.31271 << 0.32902;
        QTest::newRow("D75") << 3 << 0.29902 << 0.31485;
    }

    void illuminantWhites()
    {
        QFETCH(int, index);
        QFETCH(double, x);
        QFETCH(double, y);
        Xyz white;
        QVERIFY(ColourMath::illuminantWhite(index, white));
        const Yxy v = ColourMath::xyzToYxy(white);
        // Only the xy chromaticity is compared, with a tolerance of 3e-4 in each coordinate.
        QVERIFY2(qAbs(v.x - x) < 3e-4 && qAbs(v.y - y) < 3e-4,
            qPrintable(QStringLiteral("%1 %2").arg(v.x).arg(v.y)));
        // Index 4 must be refused, so the table ends at index 3.
        QVERIFY(!ColourMath::illuminantWhite(4, white));
    }

    void surroundAdaptsTheGreyAxis_data()
    {
        QTest::addColumn<double>("white");
        QTest::addColumn<double>("lux");
        QTest::addColumn<int>("direction"); // -1 darker mid-tones, 0 unchanged, 1 lighter
        QTest::newRow("dark room") << 120.0 << 0.0 << -1;
        // Here lux is 0.1 × 120 × π, so lux / π equals a tenth of the 120 white. The test treats
        // this surround as the neutral case and expects adapt to be the identity within 1e-9.
        QTest::newRow("dim reference") << 120.0 << 0.1 * 120.0 * M_PI << 0;
        QTest::newRow("office") << 120.0 << 500.0 << 1;
        QTest::newRow("bright display, dim room") << 400.0 << 60.0 << -1;
    }

    void surroundAdaptsTheGreyAxis()
    {
        QFETCH(double, white);
        QFETCH(double, lux);
        QFETCH(int, direction);
        const SurroundAdaptation room(white, lux);
        // Black and white are fixed points for every surround; only the values between them may
        // move.
        QCOMPARE(room.adapt(0.0), 0.0);
        QCOMPARE(room.adapt(1.0), 1.0);
        double previous = 0.0;
        for (int i = 1; i < 100; ++i) {
            // The inputs are a 2.2 power ramp; i = 50, for example, gives 0.5^2.2 ≈ 0.218. Each
            // adapted value must exceed the previous one, so the curve stays strictly increasing.
            const double y = std::pow(i / 100.0, 2.2);
            const double adapted = room.adapt(y);
            QVERIFY(adapted > previous);
            previous = adapted;
            // Direction 0 demands equality. A direction of ±1 demands that every one of the 99
            // samples moves the same way, so a curve that crosses its input anywhere fails.
            if (direction == 0)
                QVERIFY(qAbs(adapted - y) < 1e-9);
            else
                QVERIFY2((adapted - y) * direction > 0.0, qPrintable(QString::number(i)));
        }
    }

    void screeningDropsImpossibleReadings_data()
    {
        QTest::addColumn<QVector<double>>("drives");
        QTest::addColumn<QVector<double>>("outputs");
        QTest::addColumn<QVector<double>>("kept");
        QTest::newRow("clean") << QVector<double> {0.25, 0.5, 0.75}
                               << QVector<double> {0.05, 0.2, 0.5}
                               << QVector<double> {0.25, 0.5, 0.75};
        // A negative output cannot be a real reading, so its point is dropped and the other two
        // survive.
        QTest::newRow("negative dark")
            << QVector<double> {0.05, 0.25, 0.5} << QVector<double> {-0.001, 0.05, 0.2}
            << QVector<double> {0.25, 0.5};
        // An output of 0.3 at drive 0.1 exceeds both 0.05 and 0.2 at the brighter drives, so the
        // dark point goes.
        QTest::newRow("dark above brighter")
            << QVector<double> {0.1, 0.25, 0.5} << QVector<double> {0.3, 0.05, 0.2}
            << QVector<double> {0.25, 0.5};
        // An output equal to a brighter drive's output is dropped too: outputs must rise strictly
        // with drive.
        QTest::newRow("equal to brighter")
            << QVector<double> {0.2, 0.25, 0.5} << QVector<double> {0.05, 0.05, 0.2}
            << QVector<double> {0.25, 0.5};
        // An output of 1.2 lies beyond what the row name calls full drive, so only drive 0.5 is
        // kept.
        QTest::newRow("beyond full drive")
            << QVector<double> {0.5, 0.9} << QVector<double> {0.2, 1.2} << QVector<double> {0.5};
    }

    void screeningDropsImpossibleReadings()
    {
        QFETCH(QVector<double>, drives);
        QFETCH(QVector<double>, outputs);
        QFETCH(QVector<double>, kept);
        QVector<ChannelCurve::Point> points;
        for (int i = 0; i < drives.size(); ++i)
            points.append({drives[i], outputs[i]});
        // Only the kept drives are compared, so the test checks which points survive screening and
        // in what order, not their outputs.
        QVector<double> result;
        for (const ChannelCurve::Point &p : ChannelCurve::screen(points))
            result.append(p.drive);
        QCOMPARE(result, kept);
    }

    void roundsStayWithinTheSeries()
    {
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        DisplayProfileEngine engine(baseSettings());
        QVector<DeviceRgb> first;
        QCOMPARE(engine.nextTarget(first), DisplayProfileEngine::Status::Ok);
        // 39 patches: four ramps of 8 at indices 0–31, black at 32, and the six patches checked
        // below at 33–38.
        QCOMPARE(first.size(), 39);
        // Red, green and blue ramps from bright to dark, the grey ramp, black; then the full
        // two-channel mixtures and white three times more.
        for (int channel = 0; channel < 4; ++channel)
            for (int step = 0; step < 8; ++step) {
                // The ramp order is red, green, blue, then grey. Within a ramp the largest channel
                // value must fall strictly from one step to the next.
                const DeviceRgb p = first.at(channel * 8 + step);
                const double level = std::max({p.r, p.g, p.b});
                if (step > 0)
                    QVERIFY(level < std::max({first.at(channel * 8 + step - 1).r,
                                first.at(channel * 8 + step - 1).g,
                                first.at(channel * 8 + step - 1).b}));
                // Exactly the ramp's own channels are lit: all three for grey, one for each
                // primary ramp.
                QCOMPARE(p.r > 0, channel == 0 || channel == 3);
                QCOMPARE(p.g > 0, channel == 1 || channel == 3);
                QCOMPARE(p.b > 0, channel == 2 || channel == 3);
            }
        QCOMPARE(first.at(32).r + first.at(32).g + first.at(32).b, 0.0);
        const QVector<DeviceRgb> tail = first.mid(33);
        const QVector<DeviceRgb> expectedTail = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255},
            {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
        QCOMPARE(tail.size(), expectedTail.size());
        for (int i = 0; i < tail.size(); ++i)
            QVERIFY(tail[i].r == expectedTail[i].r && tail[i].g == expectedTail[i].g
                && tail[i].b == expectedTail[i].b);

        // Readings of the first round pass the dominance checks a 33-patch reading must pass.
        const QVector<Xyz> readings = readAll(screen, first);
        // For the four brightest steps of each primary ramp, the reading's own tristimulus
        // component must be the largest: X for red, Y for green, Z for blue.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(readings[i].X > readings[i].Y && readings[i].X > readings[i].Z);
            QVERIFY(readings[8 + i].Y > readings[8 + i].X && readings[8 + i].Y > readings[8 + i].Z);
            QVERIFY(
                readings[16 + i].Z > readings[16 + i].X && readings[16 + i].Z > readings[16 + i].Y);
        }
        QCOMPARE(engine.setPatches(first, readings), DisplayProfileEngine::Status::Ok);

        QVector<DeviceRgb> second;
        QCOMPARE(engine.nextTarget(second), DisplayProfileEngine::Status::Ok);
        // Round two fills exactly what the series budget leaves after the check patches and round
        // one.
        QCOMPARE(DisplayTargetChart::kCheckPatches + first.size() + second.size(),
            DisplayTargetChart::kSeriesBudget);
        // The first fit's calibrated white, many times: on this D65 display it is full white or
        // within a few steps of it.
        QMap<int, int> counts;
        // The key packs a patch into one int, so {255, 255, 255} gives 0xffffff, and counts
        // tallies copies of identical patches.
        for (const DeviceRgb &p : second)
            ++counts[int(p.r) << 16 | int(p.g) << 8 | int(p.b)];
        // The most frequent key is taken as the calibrated white. Only a strictly larger count
        // replaces the pick, and QMap iterates in key order, so ties keep the smaller key.
        int calibratedWhite = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (calibratedWhite < 0 || it.value() > counts.value(calibratedWhite))
                calibratedWhite = it.key();
        const bool atFullWhite = calibratedWhite == 0xffffff;
        // The white must appear 16 times, with each channel at 245 or above.
        QCOMPARE(counts.value(calibratedWhite), 16);
        for (int shift : {16, 8, 0})
            QVERIFY((calibratedWhite >> shift & 0xff) >= 245);
        // Read again on purpose, for the noise and the anchors: black and each full primary
        // twice, and the full two-channel mixtures once more.
        QSet<int> seen;
        for (const DeviceRgb &p : first)
            seen.insert(int(p.r) << 16 | int(p.g) << 8 | int(p.b));
        int repeats = 0;
        int darkSingles = 0;
        int mixtures = 0;
        // A key counts as a repeat if round one or an earlier patch of round two already had it;
        // the first copy of a new key does not count.
        for (const DeviceRgb &p : second) {
            const int key = int(p.r) << 16 | int(p.g) << 8 | int(p.b);
            repeats += seen.contains(key) ? 1 : 0;
            seen.insert(key);
            const int channels = (p.r > 0) + (p.g > 0) + (p.b > 0);
            // Dark singles have one channel lit below 32. Mixtures have two or more channels lit,
            // so white counts as one.
            darkSingles += channels == 1 && std::max({p.r, p.g, p.b}) < 32 ? 1 : 0;
            mixtures += channels >= 2 ? 1 : 0;
        }
        // The sum is black twice, three full primaries twice each, three mixtures once, plus the
        // white's copies. Full white is already in round one, so all 16 of its copies repeat; any
        // other white's first copy is new, leaving 15.
        QCOMPARE(repeats, 2 + 2 * 3 + 3 + (atFullWhite ? 16 : 15));
        QVERIFY(darkSingles >= 12);
        QVERIFY(mixtures >= 20);
        QCOMPARE(
            engine.setPatches(second, readAll(screen, second)), DisplayProfileEngine::Status::Ok);

        // Preloaded with a patch to show that nextTarget clears the list. After two rounds the
        // series is over: Ok with an empty list.
        QVector<DeviceRgb> third = {{1, 2, 3}};
        QCOMPARE(engine.nextTarget(third), DisplayProfileEngine::Status::Ok);
        QVERIFY(third.isEmpty());
    }

    void secondRoundGoesWhereTheFitMisses()
    {
        // Green leaves its power law between drives 128 and 191; round one sees it only at
        // 159 and in the grey there.
        SyntheticDisplay::Description bumped = display(QStringLiteral("srgb"));
        bumped.bump[1] = 0.04;
        // Counts green-only patches whose drive lies strictly between 128 and 191.
        auto inBump = [](const QVector<DeviceRgb> &patches) {
            int n = 0;
            for (const DeviceRgb &p : patches)
                n += p.r == 0 && p.b == 0 && p.g > 128 && p.g < 191 ? 1 : 0;
            return n;
        };
        int counts[2] = {};
        // The same series runs on the plain screen and on the bumped one, so their second rounds
        // can be compared.
        for (int variant = 0; variant < 2; ++variant) {
            SyntheticDisplay screen(variant == 0 ? display(QStringLiteral("srgb")) : bumped);
            DisplayProfileEngine engine(baseSettings());
            QVector<DeviceRgb> first, second;
            engine.nextTarget(first);
            engine.setPatches(first, readAll(screen, first));
            QCOMPARE(engine.nextTarget(second), DisplayProfileEngine::Status::Ok);
            counts[variant] = inBump(second);
            engine.setPatches(second, readAll(screen, second));
            QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
            // Accuracy is checked on the bumped screen only, against the same thresholds a plain
            // additive screen meets in recoversAdditiveDisplay.
            if (variant == 1) {
                QByteArray bytes;
                engine.profileBytes(QByteArray(), bytes);
                const Accuracy a = accuracy(bytes, screen);
                QVERIFY2(a.mean <= 0.3 && a.max <= 1.0,
                    qPrintable(QStringLiteral("mean %1 max %2").arg(a.mean).arg(a.max)));
            }
        }
        // The bumped screen must draw at least three more green-only patches into that range than
        // the plain one.
        QVERIFY2(counts[1] >= counts[0] + 3,
            qPrintable(QStringLiteral("%1 %2").arg(counts[0]).arg(counts[1])));
    }

    void callContract_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<DisplayProfileEngine::Status>("expected");
        using S = DisplayProfileEngine::Status;
        // Each row names one misuse. callContract turns the name into that call on a fresh engine
        // and compares the returned status.
        QTest::newRow("empty pairs") << "emptyPairs" << S::BadParameters;
        QTest::newRow("mismatched pairs") << "mismatched" << S::BadParameters;
        QTest::newRow("reading not a number") << "nan" << S::BadParameters;
        QTest::newRow("target out of range") << "outOfRange" << S::BadParameters;
        QTest::newRow("no flare readings") << "emptyFlare" << S::BadParameters;
        QTest::newRow("negative illuminance") << "negativeLux" << S::BadParameters;
        QTest::newRow("build without pairs") << "buildEmpty" << S::NotEnoughData;
        QTest::newRow("build without primaries") << "buildGreysOnly" << S::NotEnoughData;
        QTest::newRow("second round without primaries") << "roundTwoGreysOnly" << S::NotEnoughData;
        QTest::newRow("save before build") << "saveUnbuilt" << S::NotBuilt;
        QTest::newRow("bad version") << "version3" << S::BadParameters;
    }

    void callContract()
    {
        QFETCH(QString, call);
        QFETCH(DisplayProfileEngine::Status, expected);
        DisplayProfileSettings settings = baseSettings();
        // Version 3 is set before construction, but the refusal is expected only at build, after a
        // full series has been accepted.
        if (call == QLatin1String("version3"))
            settings.iccVersion = 3;
        DisplayProfileEngine engine(settings);
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        // Three greys make a valid hand-over but contain no primaries, which build and the second
        // round refuse with NotEnoughData.
        const QVector<DeviceRgb> greys = {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        DisplayProfileEngine::Status status = DisplayProfileEngine::Status::Ok;
        if (call == QLatin1String("emptyPairs"))
            status = engine.setPatches({}, {});
        else if (call == QLatin1String("mismatched"))
            status = engine.setPatches(greys, readAll(screen, greys).mid(1));
        else if (call == QLatin1String("nan"))
            status = engine.setPatches(greys, {{1, 1, 1}, {nan, 1, 1}, {2, 2, 2}});
        else if (call == QLatin1String("outOfRange"))
            status = engine.setPatches({{256, 0, 0}}, {{1, 1, 1}});
        else if (call == QLatin1String("emptyFlare"))
            status = engine.addFlareMeasurements({}, 100);
        else if (call == QLatin1String("negativeLux"))
            status = engine.addFlareMeasurements({{0.1, 0.1, 0.1}}, -1);
        else if (call == QLatin1String("buildEmpty"))
            status = engine.build();
        else if (call == QLatin1String("buildGreysOnly")) {
            QCOMPARE(
                engine.setPatches(greys, readAll(screen, greys)), DisplayProfileEngine::Status::Ok);
            status = engine.build();
        } else if (call == QLatin1String("roundTwoGreysOnly")) {
            QCOMPARE(
                engine.setPatches(greys, readAll(screen, greys)), DisplayProfileEngine::Status::Ok);
            QVector<DeviceRgb> targets = greys;
            status = engine.nextTarget(targets);
            // A refused nextTarget still leaves the list empty, so the greys passed in are not
            // handed back as targets.
            QVERIFY(targets.isEmpty());
        } else if (call == QLatin1String("saveUnbuilt")) {
            QTemporaryDir dir;
            status = engine.save(dir.filePath(QStringLiteral("p.icc")), QByteArray());
            // The refused save must create neither the file nor anything else in the folder.
            QVERIFY(QDir(dir.path()).isEmpty());
        } else if (call == QLatin1String("version3")) {
            runSeries(engine, screen);
            status = engine.build();
        }
        QCOMPARE(status, expected);
        // Version 3 is excluded because its pairs and rounds were accepted before build refused.
        if (expected == DisplayProfileEngine::Status::BadParameters
            && call != QLatin1String("version3")) {
            // A refused hand-over leaves nothing behind.
            QVERIFY(engine.pairs().isEmpty());
            QVERIFY(engine.flareReadings().isEmpty());
            QCOMPARE(engine.roundsReceived(), 0);
        }
    }

    void settingsChangedBetweenRoundsKeepPairs()
    {
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        DisplayProfileEngine engine(baseSettings());
        QVector<DeviceRgb> first;
        engine.nextTarget(first);
        QCOMPARE(
            engine.setPatches(first, readAll(screen, first)), DisplayProfileEngine::Status::Ok);
        DisplayProfileSettings changed = baseSettings();
        changed.gamma = 1.8;
        changed.iccVersion = 4;
        // New settings between rounds keep the pairs and the round count, so the next target list
        // is round two's.
        engine.setSettings(changed);
        QCOMPARE(engine.pairs().size(), first.size());
        QVector<DeviceRgb> second;
        QCOMPARE(engine.nextTarget(second), DisplayProfileEngine::Status::Ok);
        QVERIFY(second.size() != first.size()); // the second round, not the first again
        QCOMPARE(
            engine.setPatches(second, readAll(screen, second)), DisplayProfileEngine::Status::Ok);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        // After a build, new settings clear the built state but keep every pair, so build runs
        // again without new measurements.
        engine.setSettings(baseSettings());
        QVERIFY(!engine.isBuilt());
        QCOMPARE(engine.pairs().size(), first.size() + second.size());
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
    }

    void recoversAdditiveDisplay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("whiteKind");
        QTest::addColumn<int>("tone");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<double>("targetLuminance");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<int>("version");
        using W = DisplayProfileSettings::WhitePointKind;
        using T = DisplayProfileSettings::ToneCurve;
        // Columns are screen, white-point kind, tone curve, gamma, target luminance (0 for
        // native), contrast (−1 for none) and ICC version.
        QTest::newRow("srgb D65 2.2 v2")
            << "srgb" << int(W::Illuminant) << int(T::Gamma) << 2.2 << 0.0 << -1.0 << 2;
        QTest::newRow("wide D50 1.8 v4")
            << "wide" << int(W::Illuminant) << int(T::Gamma) << 1.8 << 0.0 << -1.0 << 4;
        QTest::newRow("wide native sRGB curve")
            << "wide" << int(W::Native) << int(T::Srgb) << 2.2 << 0.0 << -1.0 << 2;
        QTest::newRow("srgb Yxy 120 cd")
            << "srgb" << int(W::YxyValue) << int(T::Gamma) << 2.2 << 120.0 << -1.0 << 4;
        QTest::newRow("srgb contrast 300")
            << "srgb" << int(W::XyzValue) << int(T::Gamma) << 2.2 << 0.0 << 300.0 << 2;
        QTest::newRow("projector native")
            << "projector" << int(W::Native) << int(T::Gamma) << 2.2 << 0.0 << -1.0 << 2;
    }

    void recoversAdditiveDisplay()
    {
        QFETCH(QString, name);
        QFETCH(int, whiteKind);
        QFETCH(int, tone);
        QFETCH(double, gamma);
        QFETCH(double, targetLuminance);
        QFETCH(double, contrast);
        QFETCH(int, version);
        DisplayProfileSettings settings = baseSettings();
        settings.whitePointKind = DisplayProfileSettings::WhitePointKind(whiteKind);
        // Illuminant 0 is D50 and 2 is D65 per illuminantWhites, so the v4 rows aim at D50 and the
        // v2 rows at D65.
        settings.illuminant = version == 4 ? 0 : 2;
        settings.whiteYxy = {1.0, 0.313, 0.329};
        settings.whiteXyz = {95.04, 100.0, 108.88};
        settings.toneCurve = DisplayProfileSettings::ToneCurve(tone);
        settings.gamma = gamma;
        // Exactly one of native and target luminance is on, chosen by whether the row gives a
        // luminance.
        settings.nativeLuminance = targetLuminance <= 0.0;
        settings.hitTargetLuminance = targetLuminance > 0.0;
        settings.targetLuminance = targetLuminance;
        settings.contrastRatio = contrast;
        settings.iccVersion = version;
        SyntheticDisplay screen(display(name));
        DisplayProfileEngine engine(settings);
        runSeries(engine, screen);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        // Additive screens must get a matrix-and-curves profile: TRC tags present, no A2B0 table.
        QVERIFY(!engine.isTableBased());
        QByteArray bytes;
        QCOMPARE(engine.profileBytes(QByteArray(), bytes), DisplayProfileEngine::Status::Ok);
        ProfilePtr profile = openProfile(bytes);
        QVERIFY(profile);
        QVERIFY(
            cmsIsTag(profile.get(), cmsSigRedTRCTag) && !cmsIsTag(profile.get(), cmsSigAToB0Tag));

        const Accuracy a = accuracy(bytes, screen);
        QVERIFY2(a.mean <= 0.3 && a.max <= 1.0,
            qPrintable(QStringLiteral("mean %1 max %2").arg(a.mean).arg(a.max)));

        // The calibrated display itself: white, luminance, black and tone as asked.
        const QVector<quint16> tables[3] = {engine.calibration().table(0),
            engine.calibration().table(1), engine.calibration().table(2)};
        // The screen is read through the engine's calibration tables, that is, as it will look
        // once calibrated.
        const Xyz white = screen.trueColour({255, 255, 255}, tables);
        const Xyz black = screen.trueColour({0, 0, 0}, tables);
        const Xyz target = engine.calibration().targetWhite();
        // The reference white is the target scaled to the measured white's Y, so L comes out 100
        // and the difference measures chromaticity alone.
        const double whiteError = ColourMath::deltaE2000(
            {100, 0, 0}, ColourMath::xyzToLab(white, target * (white.Y / target.Y)));
        QVERIFY2(whiteError < 1.0, qPrintable(QString::number(whiteError)));
        if (whiteKind == int(DisplayProfileSettings::WhitePointKind::Illuminant)) {
            Xyz expected;
            ColourMath::illuminantWhite(settings.illuminant, expected);
            // For illuminant targets, the x chromaticity of the engine's target white must match
            // the illuminant's to 1e-9.
            QVERIFY(qAbs(ColourMath::xyzToYxy(target).x - ColourMath::xyzToYxy(expected).x) < 1e-9);
        }
        if (targetLuminance > 0.0)
            QVERIFY2(qAbs(white.Y - targetLuminance) < 0.5, qPrintable(QString::number(white.Y)));
        // The measured contrast must lie within 3 of the requested ratio, so a request of 300
        // accepts 297 to 303.
        if (contrast > 0.0)
            QVERIFY2(qAbs(white.Y / black.Y - contrast) < 3.0,
                qPrintable(QString::number(white.Y / black.Y)));
        // Levels 32, 64, …, 224: seven greys between black and white.
        for (int level = 32; level < 250; level += 32) {
            const Xyz grey
                = screen.trueColour({double(level), double(level), double(level)}, tables);
            const double x = level / 255.0;
            // The sRGB branch is the standard piecewise decoding. With gamma 2.2 and level 128, x
            // ≈ 0.502 gives an expected tone ≈ 0.220, an exponent of 2.2, and the measured
            // exponent may differ from it by up to 0.05.
            const double expectedTone = tone == int(DisplayProfileSettings::ToneCurve::Srgb)
                ? (x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4))
                : std::pow(x, gamma);
            // Black is subtracted and the result normalised, so it runs from 0 at black to 1 at
            // white like the target tone.
            const double measured = (grey.Y - black.Y) / (white.Y - black.Y);
            // Compared as the exponent the level shows, which the gamma target is stated in.
            QVERIFY2(qAbs(std::log(measured) / std::log(x) - std::log(expectedTone) / std::log(x))
                    < 0.05,
                qPrintable(QStringLiteral("level %1: %2 against %3")
                               .arg(level)
                               .arg(measured)
                               .arg(expectedTone)));
        }
    }

    void nonAdditiveDisplayGetsTables_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("v2") << 2;
        QTest::newRow("v4") << 4;
    }

    void nonAdditiveDisplayGetsTables()
    {
        QFETCH(int, version);
        DisplayProfileSettings settings = baseSettings();
        settings.iccVersion = version;
        SyntheticDisplay screen(display(QStringLiteral("interacting")));
        DisplayProfileEngine engine(settings);
        runSeries(engine, screen);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        // The interacting screen must be fitted as non-additive, and the profile must switch to
        // A2B0/B2A0 tables without TRC tags.
        QVERIFY(!engine.model().isAdditive());
        QVERIFY(engine.isTableBased());
        QByteArray bytes;
        QCOMPARE(engine.profileBytes(QByteArray(), bytes), DisplayProfileEngine::Status::Ok);
        ProfilePtr profile = openProfile(bytes);
        QVERIFY(cmsIsTag(profile.get(), cmsSigAToB0Tag) && cmsIsTag(profile.get(), cmsSigBToA0Tag));
        QVERIFY(!cmsIsTag(profile.get(), cmsSigRedTRCTag));
        // Tables only need a mean of 1.0, looser than the 0.3 the matrix cases meet; the worst
        // case is only printed.
        const Accuracy a = accuracy(bytes, screen);
        QVERIFY2(
            a.mean <= 1.0, qPrintable(QStringLiteral("mean %1 max %2").arg(a.mean).arg(a.max)));

        // The way back finds the device colour again.
        ProfilePtr lab(cmsCreateLab4Profile(nullptr));
        cmsHTRANSFORM back = cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(),
            TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        cmsHTRANSFORM forth = cmsCreateTransform(profile.get(), TYPE_RGB_DBL, lab.get(),
            TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        QVERIFY(back && forth);
        const double rgb[3] = {0.6, 0.4, 0.3};
        cmsCIELab mid;
        // A device colour goes to Lab and back again, and each channel must return within 0.02 of
        // where it started.
        cmsDoTransform(forth, rgb, &mid, 1);
        double found[3];
        cmsDoTransform(back, &mid, found, 1);
        cmsDeleteTransform(back);
        cmsDeleteTransform(forth);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(qAbs(found[c] - rgb[c]) < 0.02, qPrintable(QString::number(found[c])));
    }

    void additivityDecision_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("noise");
        QTest::addColumn<bool>("tables");
        QTest::newRow("additive, exact") << "srgb" << 0.0 << false;
        QTest::newRow("additive, noisy") << "srgb" << 0.001 << false;
        // The projector's raised black plus noise must still count as additive.
        QTest::newRow("raised black, noisy") << "projector" << 0.002 << false;
        QTest::newRow("interacting, exact") << "interacting" << 0.0 << true;
        QTest::newRow("interacting, noisy") << "interacting" << 0.001 << true;
    }

    void additivityDecision()
    {
        QFETCH(QString, name);
        QFETCH(double, noise);
        QFETCH(bool, tables);
        SyntheticDisplay screen(display(name));
        // Noise of the row's size with a fixed seed, so each row reproduces exactly.
        screen.setNoise(noise, 99);
        DisplayProfileEngine engine(baseSettings());
        runSeries(engine, screen);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QCOMPARE(engine.isTableBased(), tables);
        QByteArray bytes;
        engine.profileBytes(QByteArray(), bytes);
        const Accuracy a = accuracy(bytes, screen);
        // Matrix profiles must average 0.6 or better and tables 1.0, both with a worst case of
        // 2.0, looser than the noise-free tests.
        QVERIFY2(a.mean <= (tables ? 1.0 : 0.6) && a.max <= 2.0,
            qPrintable(QStringLiteral("mean %1 max %2").arg(a.mean).arg(a.max)));
    }

    // The choice between a matrix and tables must not hang on one seed's luck: at 0.1 % noise
    // the same display gets the same model in nearly every series.
    void additivityDecisionIsStableOverSeeds_data()
    {
        QTest::addColumn<double>("interaction");
        QTest::addColumn<bool>("tables");
        QTest::newRow("additive") << 0.0 << false;
        QTest::newRow("1 % interaction") << 0.01 << true;
        QTest::newRow("3 % interaction") << 0.03 << true;
    }

    void additivityDecisionIsStableOverSeeds()
    {
        QFETCH(double, interaction);
        QFETCH(bool, tables);
        SyntheticDisplay::Description d = display(QStringLiteral("srgb"));
        d.interaction = interaction;
        // Of 50 seeded runs, at most two may pick the other model.
        const int seeds = 50;
        int agreeing = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            SyntheticDisplay screen(d);
            screen.setNoise(0.001, unsigned(seed));
            DisplayProfileEngine engine(baseSettings());
            runSeries(engine, screen);
            QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
            agreeing += engine.isTableBased() == tables ? 1 : 0;
        }
        QVERIFY2(agreeing >= 48, qPrintable(QStringLiteral("%1 of %2").arg(agreeing).arg(seeds)));
    }

    // A patch read before it was painted gives the previous patch's reading: a few such
    // misreadings among noisy readings must neither break the build nor bend the profile.
    void misreadPatchesDoNotBreakTheProfile()
    {
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        screen.setNoise(0.001, 5);
        DisplayProfileEngine engine(baseSettings());
        for (int round = 0; round < 2; ++round) {
            QVector<DeviceRgb> targets;
            QCOMPARE(engine.nextTarget(targets), DisplayProfileEngine::Status::Ok);
            QVector<Xyz> readings = readAll(screen, targets);
            if (round == 1) {
                // The first of a run of repeats is the reading most likely taken before its
                // patch was painted: the calibrated white's, too.
                QMap<int, int> counts;
                // The packed-key tally again, over round two's targets.
                for (const DeviceRgb &t : targets)
                    ++counts[int(t.r) << 16 | int(t.g) << 8 | int(t.b)];
                // firstOfMostRead ends at the first index holding the largest count, because only
                // a strictly larger count moves it.
                int firstOfMostRead = 0;
                for (int i = 1; i < targets.size(); ++i) {
                    const DeviceRgb &t = targets[i];
                    const DeviceRgb &most = targets[firstOfMostRead];
                    if (counts.value(int(t.r) << 16 | int(t.g) << 8 | int(t.b))
                        > counts.value(int(most.r) << 16 | int(most.g) << 8 | int(most.b)))
                        firstOfMostRead = i;
                }
                // Index 0 would have no earlier reading to copy.
                QVERIFY(firstOfMostRead > 0);
                // Indices 35 and 50 are two more misreadings at fixed positions, so round two must
                // have more than 50 patches.
                for (int i : {firstOfMostRead, 35, 50})
                    readings[i] = readings[i - 1];
            }
            QCOMPARE(engine.setPatches(targets, readings), DisplayProfileEngine::Status::Ok);
        }
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QByteArray bytes;
        QCOMPARE(engine.profileBytes(QByteArray(), bytes), DisplayProfileEngine::Status::Ok);
        const Accuracy a = accuracy(bytes, screen);
        // The same limits as the noisy additive case in additivityDecision.
        QVERIFY2(a.mean <= 0.6 && a.max <= 2.0,
            qPrintable(QStringLiteral("mean %1 max %2").arg(a.mean).arg(a.max)));
    }

    // Applications show colours through the inverse tables: a colour the display can show,
    // turned into device values and back, must come out where it was, up to the gamut's edge.
    void inverseTablesFindColoursUpToTheGamutEdge_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("v2") << 2;
        QTest::newRow("v4") << 4;
    }

    void inverseTablesFindColoursUpToTheGamutEdge()
    {
        QFETCH(int, version);
        DisplayProfileSettings settings = baseSettings();
        settings.iccVersion = version;
        SyntheticDisplay screen(display(QStringLiteral("interacting")));
        DisplayProfileEngine engine(settings);
        runSeries(engine, screen);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QVERIFY(engine.isTableBased());
        QByteArray bytes;
        QCOMPARE(engine.profileBytes(QByteArray(), bytes), DisplayProfileEngine::Status::Ok);
        ProfilePtr profile = openProfile(bytes);
        ProfilePtr lab(cmsCreateLab4Profile(nullptr));
        cmsHTRANSFORM back = cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(),
            TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        cmsHTRANSFORM forth = cmsCreateTransform(profile.get(), TYPE_RGB_DBL, lab.get(),
            TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        QVERIFY(back && forth);

        // Random colours, and colours on the gamut's faces and corners.
        QVector<std::array<double, 3>> colours = {{1.0, 0.04, 0.0}, {0.0, 0.0, 1.0},
            {0.98, 0.98, 0.02}, {0.0, 0.6, 0.6}, {1.0, 1.0, 1.0}, {0.5, 0.0, 0.25}};
        std::mt19937 random(11);
        std::uniform_real_distribution<double> value(0.0, 1.0);
        // 200 random colours join the six placed on the gamut's faces and corners, 206 in all.
        for (int i = 0; i < 200; ++i)
            colours.append({value(random), value(random), value(random)});
        double sum = 0.0;
        double worst = 0.0;
        // Each Lab value comes from a device colour through the forward table, so the display can
        // always show it. The forward-back-forward trip then measures mainly the inverse table's
        // error.
        for (const auto &rgb : colours) {
            cmsCIELab asked;
            cmsDoTransform(forth, rgb.data(), &asked, 1);
            double device[3];
            cmsDoTransform(back, &asked, device, 1);
            cmsCIELab shown;
            cmsDoTransform(forth, device, &shown, 1);
            const double e
                = ColourMath::deltaE2000({asked.L, asked.a, asked.b}, {shown.L, shown.a, shown.b});
            sum += e;
            worst = std::max(worst, e);
        }
        cmsDeleteTransform(back);
        cmsDeleteTransform(forth);
        const double mean = sum / colours.size();
        // Tighter than the forward accuracy limits, since only the round trip through the
        // profile's own tables is scored.
        QVERIFY2(mean <= 0.1 && worst <= 0.5,
            qPrintable(QStringLiteral("mean %1 max %2").arg(mean).arg(worst)));
    }

    void profileFileCarriesItsTags_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("v2") << 2;
        QTest::newRow("v4") << 4;
    }

    void profileFileCarriesItsTags()
    {
        QFETCH(int, version);
        DisplayProfileSettings settings = baseSettings();
        settings.iccVersion = version;
        // A fixed creation time, so the header's date fields can be checked one by one.
        settings.creationTime = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        DisplayProfileEngine engine(settings);
        runSeries(engine, screen);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("display.icc"));
        const QByteArray cxf = QStringLiteral(
            "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">Größe</cc:CxF>")
                                   .toUtf8();
        // After the save the folder holds only the profile, with no temporary or side files left.
        QCOMPARE(engine.save(path, cxf), DisplayProfileEngine::Status::Ok);
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("display.icc")});

        ProfilePtr profile(cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r"));
        QVERIFY(profile);
        cmsHPROFILE h = profile.get();
        // int() truncates the version Little CMS reports, so any 2.x compares as 2 and any 4.x as
        // 4.
        QCOMPARE(int(cmsGetProfileVersion(h)), version);
        QCOMPARE(cmsGetDeviceClass(h), cmsSigDisplayClass);
        QCOMPARE(cmsGetColorSpace(h), cmsSigRgbData);
        QCOMPARE(cmsGetPCS(h), cmsSigXYZData);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Header bytes 80 to 83 are the ICC profile creator field.
        QCOMPARE(bytes.mid(80, 4), QByteArray("VNTD"));
        struct tm created = {};
        QVERIFY(cmsGetHeaderCreationDateTime(h, &created));
        QCOMPARE(created.tm_year + 1900, 2024);
        QCOMPARE(created.tm_mon + 1, 3);
        QCOMPARE(created.tm_mday, 5);
        QCOMPARE(created.tm_hour, 7);
        QCOMPARE(created.tm_sec, 9);

        // The tags every matrix-and-curves profile here must carry in both versions; a missing one
        // is printed as a hex signature.
        for (cmsTagSignature t : {cmsSigProfileDescriptionTag, cmsSigCopyrightTag,
                 cmsSigMediaWhitePointTag, cmsSigLuminanceTag, cmsSigChromaticAdaptationTag,
                 cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag,
                 cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
            QVERIFY2(cmsIsTag(h, t), qPrintable(QString::number(t, 16)));
        wchar_t text[64] = {};
        // The description comes back through a 64-wide-character buffer and must equal the
        // setting.
        cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", text, 64);
        QCOMPARE(QString::fromWCharArray(text), settings.description);
        const auto *luminance = static_cast<const cmsCIEXYZ *>(cmsReadTag(h, cmsSigLuminanceTag));
        // The luminance tag's Y, in cd/m², must lie within 0.5 of the calibration's target white.
        QVERIFY(qAbs(luminance->Y - engine.calibration().targetWhite().Y) < 0.5);

        // Dictionary entries in order.
        cmsHANDLE dict = cmsReadTag(h, cmsSigMetaTag);
        QVERIFY(dict);
        QVector<QPair<QString, QString>> entries;
        // Walks the dictionary's linked entries until the next pointer is null.
        for (const cmsDICTentry *e = cmsDictGetEntryList(dict); e; e = cmsDictNextEntry(e))
            entries.append({QString::fromWCharArray(e->Name), QString::fromWCharArray(e->Value)});
        std::reverse(entries.begin(), entries.end()); // the list comes back newest first
        QCOMPARE(entries, settings.dictionary);

        QCOMPARE(rawTag(h, cmsTagSignature(tag("mmod"))), settings.mmodTag);
        // The record in the colour library's layout: type, reserved, length, text.
        const QByteArray cxfTag = rawTag(h, cmsTagSignature(tag("VCxF")));
        // The first eight bytes are the type signature followed by four zero bytes.
        QCOMPARE(cxfTag.left(8), QByteArray("VCxF\0\0\0\0", 8));
        // The length is a big-endian 32-bit count of UTF-8 bytes, not characters; the text holds
        // non-ASCII letters, so the two differ.
        QCOMPARE(qFromBigEndian<quint32>(cxfTag.constData() + 8), quint32(cxf.size()));
        QCOMPARE(cxfTag.mid(12), cxf);

        // 768 video-card values, the engine's own.
        int values = 0;
        // Each channel's table must equal the engine's calibration table: 256 entries each, 768 in
        // all.
        for (int c = 0; c < 3; ++c) {
            const QVector<quint16> table = videoCardTable(h, c);
            QCOMPARE(table, engine.calibration().table(c));
            values += table.size();
        }
        QCOMPARE(values, 768);
        // At 16 bits per entry the raw tag needs at least 768 × 2 bytes, whatever header it
        // carries.
        QVERIFY(QByteArray(rawTag(h, cmsSigVcgtTag)).size() >= 768 * 2);

        // Version 4 carries the MD5 profile ID over the finished header.
        cmsUInt8Number id[16];
        cmsGetHeaderProfileID(h, id);
        const QByteArray stored(reinterpret_cast<const char *>(id), 16);
        if (version == 4) {
            // By the ICC rule, the ID is the MD5 of the whole file with the flags at 44, the
            // rendering intent at 64 and the ID field at 84 set to zero.
            QByteArray zeroed = bytes;
            zeroed.replace(44, 4, QByteArray(4, '\0'));
            zeroed.replace(64, 4, QByteArray(4, '\0'));
            zeroed.replace(84, 16, QByteArray(16, '\0'));
            QCOMPARE(stored, QCryptographicHash::hash(zeroed, QCryptographicHash::Md5));
        } else {
            // Version 2 files must leave the ID field blank.
            QCOMPARE(stored, QByteArray(16, '\0'));
        }
    }

    void buildIsAFunctionOfItsInputs()
    {
        SyntheticDisplay screen(display(QStringLiteral("wide")));
        screen.setNoise(0.001, 17);
        DisplayProfileEngine first(baseSettings());
        runSeries(first, screen);
        // Two flare readings at 80 lux are added on top of the series, so flare handling is
        // covered too.
        QVERIFY(first.addFlareMeasurements({{0.3, 0.31, 0.33}, {0.31, 0.32, 0.34}}, 80)
            == DisplayProfileEngine::Status::Ok);
        QCOMPARE(first.build(), DisplayProfileEngine::Status::Ok);
        QByteArray a;
        QCOMPARE(first.profileBytes("cxf", a), DisplayProfileEngine::Status::Ok);

        // The same pairs in another order, in one hand-over, as a rebuild gives them.
        QVector<MeasuredPair> pairs = first.pairs();
        // The order is reversed, and all pairs go in one call, so any dependence on order or round
        // boundaries would show.
        std::reverse(pairs.begin(), pairs.end());
        QVector<DeviceRgb> targets;
        QVector<Xyz> readings;
        for (const MeasuredPair &p : pairs) {
            targets.append(p.target);
            readings.append(p.reading);
        }
        DisplayProfileEngine second(baseSettings());
        QCOMPARE(second.setPatches(targets, readings), DisplayProfileEngine::Status::Ok);
        // The same flare readings and lux as the first engine.
        second.addFlareMeasurements(first.flareReadings(), 80);
        QCOMPARE(second.build(), DisplayProfileEngine::Status::Ok);
        QByteArray b;
        QCOMPARE(second.profileBytes("cxf", b), DisplayProfileEngine::Status::Ok);
        // Byte-identical output: the profile depends only on the set of pairs, flare readings and
        // settings.
        QCOMPARE(a, b);
        // Building twice on one engine must give the same bytes, so build leaves no state that
        // alters a later result.
        QCOMPARE(second.build(), DisplayProfileEngine::Status::Ok);
        QCOMPARE(second.profileBytes("cxf", b), DisplayProfileEngine::Status::Ok);
        QCOMPARE(a, b);
    }

    void impossibleDarkReadingsDoNotBendCurves_data()
    {
        QTest::addColumn<DeviceRgb>("target");
        QTest::addColumn<QString>("fault");
        // Each row picks a dark patch of the series and the kind of fault to give it.
        QTest::newRow("negative dark red") << DeviceRgb {14, 0, 0} << "negative";
        QTest::newRow("dark green above brighter") << DeviceRgb {0, 32, 0} << "bright";
        QTest::newRow("dark blue above brighter") << DeviceRgb {0, 0, 18} << "bright";
        QTest::newRow("negative black-ish grey") << DeviceRgb {32, 32, 32} << "negative";
    }

    void impossibleDarkReadingsDoNotBendCurves()
    {
        QFETCH(DeviceRgb, target);
        QFETCH(QString, fault);
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        DisplayProfileEngine clean(baseSettings());
        runSeries(clean, screen);
        QVector<DeviceRgb> faultyTargets, omittedTargets;
        QVector<Xyz> faultyReadings, omittedReadings;
        bool found = false;
        // Every pair with the chosen target is faulted or omitted, repeats included.
        for (const MeasuredPair &p : clean.pairs()) {
            const bool hit
                = p.target.r == target.r && p.target.g == target.g && p.target.b == target.b;
            found = found || hit;
            faultyTargets.append(p.target);
            // Non-matching pairs go to both engines unchanged. A match gets its fault: a negative
            // X, or the reading at three times its drive, so {0, 32, 0} is read as {0, 96, 0}.
            if (!hit) {
                omittedTargets.append(p.target);
                omittedReadings.append(p.reading);
                faultyReadings.append(p.reading);
            } else if (fault == QLatin1String("negative")) {
                faultyReadings.append({-0.02, p.reading.Y, p.reading.Z});
            } else {
                // Brighter than the patch of twice its drive.
                faultyReadings.append(screen.read({target.r * 3, target.g * 3, target.b * 3}));
            }
        }
        // The target must occur in the clean series, or the comparison would prove nothing.
        QVERIFY(found);
        DisplayProfileEngine faulty(baseSettings());
        DisplayProfileEngine omitted(baseSettings());
        QCOMPARE(
            faulty.setPatches(faultyTargets, faultyReadings), DisplayProfileEngine::Status::Ok);
        QCOMPARE(
            omitted.setPatches(omittedTargets, omittedReadings), DisplayProfileEngine::Status::Ok);
        QCOMPARE(faulty.build(), DisplayProfileEngine::Status::Ok);
        QCOMPARE(omitted.build(), DisplayProfileEngine::Status::Ok);
        QVERIFY(faulty.model().isAdditive());
        QByteArray a, b;
        faulty.profileBytes(QByteArray(), a);
        omitted.profileBytes(QByteArray(), b);
        // The profiles must be identical to the byte: screening must discard the faulty readings
        // as completely as if they were never taken.
        QCOMPARE(a, b);
        const Accuracy result = accuracy(a, screen);
        QVERIFY2(result.mean <= 0.3 && result.max <= 1.0, qPrintable(QString::number(result.max)));
    }

    void flareCorrectionLowersTheBlack_data()
    {
        QTest::addColumn<bool>("correction");
        QTest::addColumn<double>("flareY");
        QTest::addColumn<double>("flareLux");
        QTest::addColumn<double>("ambientLux");
        QTest::addColumn<double>("blackY");
        // The synthetic display's black is 0.15 cd/m2.
        QTest::newRow("correction off") << false << 0.05 << 100.0 << 100.0 << 0.15;
        // Expected black is 0.15 minus flareY scaled by ambient over flare lux, never below 0.
        // That gives 0.15 − 0.05 = 0.10 here, 0.15 − 0.05 × 2 = 0.05 at 200 lux, and 0.15 − 0.5
        // clamped to 0.
        QTest::newRow("flare removed") << true << 0.05 << 100.0 << 100.0 << 0.10;
        QTest::newRow("twice the light, twice the flare") << true << 0.05 << 100.0 << 200.0 << 0.05;
        QTest::newRow("never below nothing") << true << 0.5 << 100.0 << 100.0 << 0.0;
    }

    void flareCorrectionLowersTheBlack()
    {
        QFETCH(bool, correction);
        QFETCH(double, flareY);
        QFETCH(double, flareLux);
        QFETCH(double, ambientLux);
        QFETCH(double, blackY);
        DisplayProfileSettings settings = baseSettings();
        settings.flareCorrection = correction;
        settings.ambientLux = ambientLux;
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        DisplayProfileEngine engine(settings);
        runSeries(engine, screen);
        // Flare readings of the darkened screen's colour, as five readings would give.
        const Xyz flare = screen.trueColour({0, 0, 0}) * (flareY / screen.trueColour({0, 0, 0}).Y);
        QCOMPARE(engine.addFlareMeasurements(QVector<Xyz>(5, flare), flareLux),
            DisplayProfileEngine::Status::Ok);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QByteArray bytes;
        engine.profileBytes(QByteArray(), bytes);
        ProfilePtr profile = openProfile(bytes);
        ProfilePtr xyz(cmsCreateXYZProfile());
        cmsHTRANSFORM transform = cmsCreateTransform(profile.get(), TYPE_RGB_DBL, xyz.get(),
            TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        QVERIFY(transform);
        const double black[3] = {0, 0, 0};
        cmsCIEXYZ out;
        // Device black goes through the profile into XYZ. Relative colorimetric yields Y relative
        // to white, and multiplying by the luminance tag's Y turns it into cd/m².
        cmsDoTransform(transform, black, &out, 1);
        cmsDeleteTransform(transform);
        const auto *luminance
            = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile.get(), cmsSigLuminanceTag));
        // The resulting black must match the row's expected value within 0.005 cd/m².
        QVERIFY2(qAbs(out.Y * luminance->Y - blackY) < 0.005,
            qPrintable(QString::number(out.Y * luminance->Y)));
    }

    void failedSaveLeavesNoFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("folder missing") << "missing/display.icc";
        QTest::newRow("folder is a file") << "file.txt/display.icc";
        QTest::newRow("path is a folder") << "sub";
    }

    void failedSaveLeavesNoFile()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        // file.txt holding "keep" makes a path through it impossible, and the empty folder sub
        // stands as a target that is a directory.
        QFile blocker(dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("keep");
        blocker.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QStringList before
            = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        DisplayProfileEngine engine(baseSettings());
        runSeries(engine, screen);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QString error;
        // Each bad path must fail with WriteFailed and a non-empty message.
        QCOMPARE(engine.save(dir.filePath(relative), "cxf", &error),
            DisplayProfileEngine::Status::WriteFailed);
        QVERIFY(!error.isEmpty());
        // The listing must be unchanged, with no temporary or partial file; sub must still be
        // empty and the blocker's content untouched.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            before);
        QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).isEmpty());
        QVERIFY(blocker.open(QIODevice::ReadOnly));
        QCOMPARE(blocker.readAll(), QByteArray("keep"));
    }

    void rebuildForAnotherRoom_data()
    {
        QTest::addColumn<bool>("appearance");
        QTest::addColumn<bool>("flare");
        QTest::addColumn<QStringList>("mustChange");
        QTest::addColumn<QStringList>("mayChange");
        // The grey-axis tags: the video-card tables and the three tone curves.
        const QStringList grey = {"vcgt", "rTRC", "gTRC", "bTRC"};
        QTest::newRow("no appearance model, no flare")
            << false << false << QStringList() << QStringList();
        // With the appearance model, the grey tags must change and nothing else may.
        QTest::newRow("appearance model") << true << false << grey << grey;
        // Less flare in the readings means a darker black and everything that rests on it.
        QTest::newRow("flare correction")
            << false << true << QStringList {"rTRC", "gTRC", "bTRC", "lumi"}
            << grey + QStringList {"rXYZ", "gXYZ", "bXYZ", "chad", "lumi"};
    }

    void rebuildForAnotherRoom()
    {
        QFETCH(bool, appearance);
        QFETCH(bool, flare);
        QFETCH(QStringList, mustChange);
        QFETCH(QStringList, mayChange);
        DisplayProfileSettings settings = baseSettings();
        settings.iccVersion = 4;
        settings.useCiecam02 = appearance;
        settings.flareCorrection = flare;
        settings.ambientLux = 40;
        SyntheticDisplay screen(display(QStringLiteral("srgb")));
        DisplayProfileEngine engine(settings);
        runSeries(engine, screen);
        // Flare readings taken at the same 40 lux as the first build's ambient. After the change
        // to 400 lux, ambient over flare lux grows from 1 to 10.
        QCOMPARE(engine.addFlareMeasurements({{0.09, 0.1, 0.11}, {0.1, 0.1, 0.1}}, 40),
            DisplayProfileEngine::Status::Ok);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QByteArray dim;
        engine.profileBytes("record", dim);
        // Mid-drive target tone from the dim build; after the rebuild at 400 lux the appearance
        // rows require it to rise by more than 2 %.
        const double dimMidGrey = engine.calibration().targetTone(0.5);

        settings.ambientLux = 400;
        // Only ambient lux changes; the pairs and flare readings stay, so the rebuild needs no new
        // measurements.
        engine.setSettings(settings);
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QByteArray bright;
        engine.profileBytes("record", bright);
        if (appearance) // a brighter room raises the mid-tones
            QVERIFY(engine.calibration().targetTone(0.5) > dimMidGrey * 1.02);

        ProfilePtr a = openProfile(dim);
        ProfilePtr b = openProfile(bright);
        // Both profiles must carry the same tag set before their contents are compared.
        QCOMPARE(tagsOf(a.get()), tagsOf(b.get()));
        QStringList changed;
        for (quint32 t : tagsOf(a.get())) {
            if (rawTag(a.get(), cmsTagSignature(t)) != rawTag(b.get(), cmsTagSignature(t))) {
                // Turns the signature back into four characters, so 'v' 'c' 'g' 't' gives "vcgt".
                const char name[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
                changed.append(QString::fromLatin1(name));
            }
        }
        // Every changed tag must be allowed, and every required one must have changed.
        for (const QString &name : changed)
            QVERIFY2(mayChange.contains(name), qPrintable(name));
        for (const QString &name : mustChange)
            QVERIFY2(changed.contains(name), qPrintable(name));
        // With nothing allowed to change, the whole files must match, header included.
        if (mayChange.isEmpty())
            QCOMPARE(dim, bright);
    }
};

// Runs the tests without a GUI. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestDisplayProfileEngine)
#include "tst_displayprofileengine.moc"
