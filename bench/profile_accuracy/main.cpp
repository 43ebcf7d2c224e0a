// profile_accuracy [options] [output folder]
//
// Profiles simulated displays through the engine as a calibration run would (two rounds read
// by the simulated colorimeter, with seeded instrument noise), loads the profile's video-card
// curves into the display, and judges the profile both ways against the display's true
// colour (see ProfileEvaluation.h). Each display is profiled without noise and with 0.1 %
// and 0.5 % noise over several seeds; the table gives the median and the worst over seeds.
// When ArgyllCMS's colprof is installed (bench/profile_accuracy/setup.sh), the same readings
// also go to colprof -qh -as and -ax, judged the same way against the uncalibrated display
// they describe. Writes the first seed's readings as CGATS text. Each row ends with the
// targets it misses, and a summary gives each target's verdict over all rows. Exits with 1
// when a target is missed.

#include "BenchDisplays.h"
#include "ColorimeterResponse.h"
#include "ColourMath.h"
#include "ColprofRunner.h"
#include "DisplayProfileEngine.h"
#include "DisplaySimulation.h"
#include "PanelModel.h"
#include "ProfileEvaluation.h"
#include "ReadingNoise.h"
#include "RoomLight.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <random>
#include <thread>

namespace {

// The test colours come from a fixed seed, so every run and every display is judged on the same
// colours.
constexpr int kVerificationColours = 200;
constexpr quint32 kVerificationSeed = 20240611;
// Noise levels as fractions: none, 0.1 % and 0.5 %.
const double kNoiseLevels[] = {0.0, 0.001, 0.005};
// The calibrated white's distance from its target, in every seed, at 0.1 % and 0.5 % noise.
constexpr double kWhiteLimitLow = 0.1;
// The low limit applies at noise up to 0.001, which takes in the runs without noise too.
constexpr double kWhiteLimitHigh = 0.3;
// Displays with this much interaction or sag get the right model in this share of seeds.
constexpr double kClearlyNonAdditive = 0.03;
// With 20 seeds the share asks for ceil(19.2) = 20 table-based profiles, that is every seed; a
// single seed needs 1.
constexpr double kRightModelShare = 0.96;
// Profile build, from the readings to the profile's bytes (milliseconds, median over the
// seeds timed).
constexpr double kBuildLimitMs = 50.0;
// Seeds 1 to 3 are timed; without noise only seed 1 exists, so that row has one timing.
constexpr quint32 kTimedSeeds = 3;

// Bridges the ColorMath tristimulus type to the benchmark's Xyz.
Xyz toXyz(const ColorMath::Xyz &v)
{
    return {v.X, v.Y, v.Z};
}

struct ProfileCloser
{
    void operator()(void *h) const { cmsCloseProfile(h); }
};

// Reads the profile's video-card curves as 768 values, 256 each for red, green then blue, or none
// when the profile does not open or has no vcgt tag. Input i x 257 spreads 0..255 over the 16-bit
// range (255 x 257 = 65535). The curves belong to the profile, so they are evaluated before it is
// closed at the end of the function.
QVector<quint16> videoCardTables(const QByteArray &bytes)
{
    std::unique_ptr<void, ProfileCloser> profile(
        cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
    auto **curves = profile ? static_cast<cmsToneCurve **>(cmsReadTag(profile.get(), cmsSigVcgtTag))
                            : nullptr;
    QVector<quint16> lut;
    if (!curves)
        return lut;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            lut.append(cmsEvalToneCurve16(curves[c], cmsUInt16Number(i * 257)));
    return lut;
}

bool writeCgats(const QString &path, const QString &title, const QVector<DeviceRgb> &targets,
    const QVector<Xyz> &readings)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "CGATS.17\nORIGINATOR \"profile_accuracy\"\nDESCRIPTOR \"" << title
        << ": measured pairs\"\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
        << "NUMBER_OF_SETS " << targets.size() << "\nBEGIN_DATA\n";
    for (int i = 0; i < targets.size(); ++i)
        out << i + 1 << ' ' << targets[i].r << ' ' << targets[i].g << ' ' << targets[i].b << ' '
            << QString::number(readings[i].X, 'f', 6) << ' '
            << QString::number(readings[i].Y, 'f', 6) << ' '
            << QString::number(readings[i].Z, 'f', 6) << '\n';
    out << "END_DATA\n";
    return out.status() == QTextStream::Ok;
}

// The exponent that fits the grey ramp above its black, over the mid-tones.
double rampGamma(const DisplaySimulation &display)
{
    // Fits log y = g log x through the origin by least squares, so g = sum(lx ly) / sum(lx^2) over
    // the 52 levels from 26 to 230 in steps of 4; a ramp that is exactly x^2.2 gives 2.2. Black is
    // taken off first so a raised black does not flatten the fit.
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

QVector<PixelValue> verificationColours()
{
    // The generator is seeded afresh on each call, so every call returns the same colours.
    std::mt19937 random(kVerificationSeed);
    std::uniform_int_distribution<int> value(0, 255);
    QVector<PixelValue> colours;
    for (int i = 0; i < kVerificationColours; ++i)
        colours.append(PixelValue {{value(random), value(random), value(random)}});
    return colours;
}

// One profiled display at one noise level and seed. An empty failure means every step succeeded.
struct Run
{
    QString failure;
    bool tableBased = false;
    int patches = 0;
    ProfileScore engine;
    double whiteError = 0.0;
    double buildMs = -1.0; // not timed
    // What the engine was given, to time its build again on its own.
    DisplayProfileSettings settings;
    QVector<DeviceRgb> roundTargets[2];
    QVector<Xyz> roundReadings[2];
    double gamma = 0.0;
    ProfileScore colprofMatrix;
    ProfileScore colprofTable;
    bool colprofRan = false;
};

// What runOnce needs: the display, noise level and seed, and whether to feed colprof and write the
// readings.
struct Job
{
    const BenchDisplay *display = nullptr;
    double noise = 0.0;
    quint32 seed = 0;
    bool colprof = false;
    bool writeReadings = false;
};

// Profiles one display as a calibration run would: two rounds in which the engine names targets
// and gets back simulated, noisy readings; then the profile is built, its video-card curves loaded
// into a second simulation, and the result scored. Everything the run uses is created here; only
// the display and the folder come from outside.
Run runOnce(const Job &job, const QString &folder)
{
    Run run;
    const BenchDisplay &bench = *job.display;
    PanelModel panelModel;
    QString error;
    if (!PanelModel::fromJson(bench.panel, panelModel, &error)) {
        run.failure = error;
        return run;
    }
    const RoomLight dark; // no room light: the readings are the display's own
    const ColorimeterResponse instrument;
    // Noise is seeded per job, so a rerun with the same seed gives the same readings.
    ReadingNoise readingNoise(job.noise, job.seed);
    // No video-card tables: the display as it is read.
    const DisplaySimulation uncalibrated(panelModel, PanelControls(), {}, dark);

    DisplayProfileSettings settings;
    settings.whitePointKind = DisplayProfileSettings::WhitePointKind::Illuminant;
    settings.illuminant = 2;
    settings.gamma = 2.2;
    settings.description = bench.title;
    settings.copyright = QStringLiteral("Benchmark");
    DisplayProfileEngine engine(settings);

    QVector<DeviceRgb> allTargets;
    QVector<Xyz> allReadings;
    for (int round = 0; round < 2; ++round) {
        QVector<DeviceRgb> targets;
        if (engine.nextTarget(targets) != DisplayProfileEngine::Status::Ok) {
            run.failure = QStringLiteral("no targets for round %1").arg(round + 1);
            return run;
        }
        QVector<Xyz> readings;
        for (const DeviceRgb &t : targets) {
            // Noise is applied to the spectrum, before the instrument turns it into XYZ.
            const Spectrum light
                = readingNoise.apply(uncalibrated.radiance(int(t.r), int(t.g), int(t.b)));
            readings.append(toXyz(instrument.measure(light, panelModel.technology())));
        }
        if (engine.setPatches(targets, readings) != DisplayProfileEngine::Status::Ok) {
            run.failure = QStringLiteral("readings refused");
            return run;
        }
        // Both rounds are kept together for the CGATS file and colprof, and apart so timeBuild can
        // replay them round by round.
        allTargets += targets;
        allReadings += readings;
        run.roundTargets[round] = targets;
        run.roundReadings[round] = readings;
    }
    run.patches = engine.pairs().size() + 2; // with the black and white check
    run.settings = settings;
    QByteArray bytes;
    if (engine.build() != DisplayProfileEngine::Status::Ok
        || engine.profileBytes(QByteArray(), bytes) != DisplayProfileEngine::Status::Ok) {
        run.failure = QStringLiteral("build failed");
        return run;
    }
    run.tableBased = engine.isTableBased();
    // The profile is judged on the display with its video-card curves loaded, as it would be after
    // calibration.
    const DisplaySimulation calibrated(panelModel, PanelControls(), videoCardTables(bytes), dark);
    const QVector<PixelValue> colours = verificationColours();
    run.engine = evaluateProfile(bytes, calibrated, colours);
    if (!run.engine.ok) {
        run.failure = QStringLiteral("profile does not open");
        return run;
    }
    // The white error is the CIEDE2000 distance from neutral L 100 of the calibrated white, taken
    // in Lab against the target illuminant's white scaled by the measured white's Y.
    const Xyz white = toXyz(calibrated.radiance(255, 255, 255).tristimulus());
    Xyz target;
    ColourMath::illuminantWhite(settings.illuminant, target);
    run.whiteError
        = ColourMath::deltaE2000({100.0, 0.0, 0.0}, ColourMath::xyzToLab(white, target * white.Y));
    run.gamma = rampGamma(calibrated);

    // For instance, key srgb-lcd at 0.5 % noise and seed 3 gives srgb-lcd-noise0.5-seed3.
    const QString name = QStringLiteral("%1-noise%2-seed%3")
                             .arg(bench.key)
                             .arg(job.noise * 100.0, 0, 'f', 1)
                             .arg(job.seed);
    if (job.writeReadings
        && !writeCgats(QDir(folder).filePath(name + QStringLiteral("-measured.txt")), bench.title,
            allTargets, allReadings)) {
        run.failure = QStringLiteral("cannot write into %1").arg(folder);
        return run;
    }
    if (job.colprof) {
        // colprof's profiles describe the display as it was read: without the video-card curves.
        const QByteArray matrix = ColprofRunner::profile(folder, name + QStringLiteral("-as"),
            allTargets, allReadings, {QStringLiteral("-as")}, &error);
        // The table profile is made only when the matrix one succeeded; either failure leaves
        // error set and the table empty.
        const QByteArray table = matrix.isEmpty()
            ? QByteArray()
            : ColprofRunner::profile(folder, name + QStringLiteral("-ax"), allTargets, allReadings,
                {QStringLiteral("-ax")}, &error);
        if (table.isEmpty()) {
            run.failure = error;
            return run;
        }
        // Judged against the uncalibrated display, which is what the readings describe.
        run.colprofMatrix = evaluateProfile(matrix, uncalibrated, colours);
        run.colprofTable = evaluateProfile(table, uncalibrated, colours);
        // Counted as run only when both profiles open.
        run.colprofRan = run.colprofMatrix.ok && run.colprofTable.ok;
    }
    return run;
}

// The build from the readings to the profile's bytes, timed alone.
double timeBuild(const Run &run)
{
    DisplayProfileEngine engine(run.settings);
    for (int round = 0; round < 2; ++round)
        engine.setPatches(run.roundTargets[round], run.roundReadings[round]);
    // The thread's own processor time: a busy machine stretches the wall clock, not this.
    const auto now = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // Seconds and nanoseconds to milliseconds.
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    QByteArray bytes;
    const double start = now();
    if (engine.build() != DisplayProfileEngine::Status::Ok
        || engine.profileBytes(QByteArray(), bytes) != DisplayProfileEngine::Status::Ok)
        return -1.0;
    return now() - start;
}

// Takes its own copy to sort. An even count averages the middle pair: 1, 2, 3, 4 gives 2.5; an
// empty list gives 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// 0 for an empty list, so a row without timings or colprof runs prints 0.
double worst(const QVector<double> &values)
{
    return values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// One figure per run, in run order.
template<typename Get> QVector<double> collect(const QVector<Run> &runs, Get get)
{
    QVector<double> values;
    for (const Run &r : runs)
        values.append(get(r));
    return values;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Accuracy of the display profile engine on simulated displays."));
    parser.addHelpOption();
    const QCommandLineOption seedsOption(QStringLiteral("seeds"),
        QStringLiteral("Noise seeds per display and noise level (default 20)."),
        QStringLiteral("n"), QStringLiteral("20"));
    // -1, the default, means every seed (see below).
    const QCommandLineOption colprofSeedsOption(QStringLiteral("colprof-seeds"),
        QStringLiteral("Seeds whose readings also go to colprof, when it is installed "
                       "(default: all; colprof -qh -ax takes a minute or more a run)."),
        QStringLiteral("n"), QStringLiteral("-1"));
    const QCommandLineOption onlyOption(QStringLiteral("display"),
        QStringLiteral("Only the display with this key (repeatable)."), QStringLiteral("key"));
    parser.addOptions({seedsOption, colprofSeedsOption, onlyOption});
    parser.addPositionalArgument(QStringLiteral("folder"),
        QStringLiteral(
            "Where the readings and colprof's files go (default profile_accuracy_data)."));
    parser.process(app);
    // A value that is not a number reads as 0 and becomes 1: at least one seed always runs.
    const int seeds = std::max(1, parser.value(seedsOption).toInt());
    int colprofSeeds = parser.value(colprofSeedsOption).toInt();
    if (colprofSeeds < 0)
        colprofSeeds = seeds;
    // colprof is used only when it is on the PATH and at least one seed is left for it.
    const bool haveColprof = !ColprofRunner::program().isEmpty() && colprofSeeds > 0;
    const QString folder
        = parser.positionalArguments().value(0, QStringLiteral("profile_accuracy_data"));
    // mkpath also succeeds when the folder already exists; exit status 2 keeps this case apart
    // from missed targets.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 2;
    }
    const QStringList only = parser.values(onlyOption);

    // With no --display every display is kept; a key that matches no display selects nothing.
    QVector<BenchDisplay> displays;
    for (const BenchDisplay &d : benchDisplays())
        if (only.isEmpty() || only.contains(d.key))
            displays.append(d);

    // Every run is independent: run them side by side.
    QVector<Job> jobs;
    for (const BenchDisplay &d : displays)
        for (double noise : kNoiseLevels) {
            // Without noise only seed 1 runs, so 10 displays and 20 seeds make 10 x (1 + 20 + 20)
            // = 410 jobs. Seeds start at 1, and only the first seed of each row writes its
            // readings.
            const int count = noise > 0.0 ? seeds : 1; // without noise every seed is the same
            for (int s = 0; s < count; ++s)
                jobs.append({&d, noise, quint32(1 + s), haveColprof && s < colprofSeeds, s == 0});
        }
    // Jobs run in batches as wide as the machine's hardware threads (1 when that is unknown); each
    // batch is waited out before the next starts, and each result lands at its job's index, so
    // runs stay in job order.
    QVector<Run> runs(jobs.size());
    const int parallel = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int start = 0; start < jobs.size(); start += parallel) {
        std::vector<std::future<Run>> batch;
        for (int i = start; i < std::min(int(jobs.size()), start + parallel); ++i)
            batch.push_back(std::async(std::launch::async, runOnce, jobs[i], folder));
        for (int i = 0; i < int(batch.size()); ++i)
            runs[start + i] = batch[i].get();
    }
    // Timing comes after all the parallel work and one build at a time, so the timings do not
    // share processors with other runs; only successful runs of seeds 1 to kTimedSeeds are timed.
    for (int i = 0; i < jobs.size(); ++i)
        if (jobs[i].seed <= kTimedSeeds && runs[i].failure.isEmpty())
            runs[i].buildMs = timeBuild(runs[i]);

    // Every target with the rows that miss it, in the order the targets are first met.
    const QStringList targets
        = {QStringLiteral("model"), QStringLiteral("white"), QStringLiteral("mean vs colprof"),
            QStringLiteral("max vs colprof"), QStringLiteral("build"), QStringLiteral("inv mean"),
            QStringLiteral("inv max"), QStringLiteral("gamma")};
    // The labels of the rows that miss each target, for the summary.
    QMap<QString, QStringList> missedBy;
    bool allMet = true;
    std::printf("Forward and inverse CIEDE2000 over %d colours; median / worst over seeds.\n",
        kVerificationColours);
    std::printf("%-36s %5s %-11s %13s %13s %13s %13s %13s %6s %9s", "display", "noise", "model",
        "fwd mean", "fwd max", "inv mean", "inv max", "white", "gamma", "build ms");
    if (haveColprof)
        std::printf(" %21s %21s", "colprof -as fwd/inv", "colprof -ax fwd/inv");
    std::printf("  targets\n");
    // Each row gathers the runs for one display and noise level; if any run failed, the row shows
    // the last failure found and counts as missed.
    for (const BenchDisplay &d : displays)
        for (double noise : kNoiseLevels) {
            QVector<Run> group;
            QString failure;
            for (int i = 0; i < jobs.size(); ++i)
                if (jobs[i].display->key == d.key && jobs[i].noise == noise) {
                    if (!runs[i].failure.isEmpty())
                        failure = runs[i].failure;
                    group.append(runs[i]);
                }
            if (!failure.isEmpty()) {
                std::printf("%-36s %4.1f%% failed: %s\n", qPrintable(d.title), noise * 100,
                    qPrintable(failure));
                allMet = false;
                continue;
            }
            const auto fm = collect(group, [](const Run &r) { return r.engine.forward.mean; });
            const auto fx = collect(group, [](const Run &r) { return r.engine.forward.max; });
            const auto im = collect(group, [](const Run &r) { return r.engine.inverse.mean; });
            const auto ix = collect(group, [](const Run &r) { return r.engine.inverse.max; });
            const auto wh = collect(group, [](const Run &r) { return r.whiteError; });
            const auto ga = collect(group, [](const Run &r) { return r.gamma; });
            QVector<double> ms;
            for (const Run &r : group)
                if (r.buildMs >= 0.0)
                    ms.append(r.buildMs);
            int tables = 0;
            for (const Run &r : group)
                tables += r.tableBased ? 1 : 0;
            // For instance, 3 table-based profiles among 20 seeds show as table 3/20.
            const QString model = tables == 0 ? QStringLiteral("matrix")
                : tables == group.size()
                ? QStringLiteral("table")
                : QStringLiteral("table %1/%2").arg(tables).arg(group.size());

            QStringList missed;
            // Inverse limits are on the median over seeds: 0.1 for the mean error, 0.5 for the
            // worst colour.
            if (median(im) > 0.1)
                missed << QStringLiteral("inv mean");
            if (median(ix) > 0.5)
                missed << QStringLiteral("inv max");
            // The white in every seed, whatever model was chosen.
            if (worst(wh) > (noise <= 0.001 ? kWhiteLimitLow : kWhiteLimitHigh))
                missed << QStringLiteral("white");
            // Every seed's fitted gamma must lie between 2.15 and 2.25, that is 2.2 within 0.05.
            // The group always holds at least one run here, so min_element has a value.
            if (worst(ga) > 2.25 || *std::min_element(ga.begin(), ga.end()) < 2.15)
                missed << QStringLiteral("gamma");
            // A panel counts as clearly non-additive when its interaction or sag reaches 0.03: the
            // sagging and 3 % panels, not the 1 % laptop. Those need a table profile in the share
            // of seeds set above; any other panel misses when the majority choice contradicts its
            // additive flag, e.g. with 20 seeds an additive panel misses with 11 or more tables, a
            // non-additive one with 10 or fewer.
            const bool clearlyNonAdditive
                = std::max(d.panel.value(QStringLiteral("interaction")).toDouble(),
                      d.panel.value(QStringLiteral("sag")).toDouble())
                >= kClearlyNonAdditive;
            if (clearlyNonAdditive ? tables < std::ceil(kRightModelShare * group.size())
                                   : d.additive == (tables > group.size() / 2))
                missed << QStringLiteral("model");
            // With no timed runs the median is 0, so the build target is met.
            if (median(ms) > kBuildLimitMs)
                missed << QStringLiteral("build");
            std::printf("%-36s %4.1f%% %-11s %6.3f/%6.3f %6.3f/%6.3f %6.3f/%6.3f %6.3f/%6.3f "
                        "%6.3f/%6.3f %6.3f %4.0f/%4.0f",
                qPrintable(d.title), noise * 100, qPrintable(model), median(fm), worst(fm),
                median(fx), worst(fx), median(im), worst(im), median(ix), worst(ix), median(wh),
                worst(wh), median(ga), median(ms), worst(ms));
            // Only runs whose two colprof profiles both opened are compared; with none, the
            // colprof columns print 0.
            QVector<Run> compared;
            for (const Run &r : group)
                if (r.colprofRan)
                    compared.append(r);
            if (haveColprof) {
                const auto cmf
                    = collect(compared, [](const Run &r) { return r.colprofMatrix.forward.mean; });
                const auto cmx
                    = collect(compared, [](const Run &r) { return r.colprofMatrix.forward.max; });
                const auto cmi
                    = collect(compared, [](const Run &r) { return r.colprofMatrix.inverse.mean; });
                const auto ctf
                    = collect(compared, [](const Run &r) { return r.colprofTable.forward.mean; });
                const auto ctx
                    = collect(compared, [](const Run &r) { return r.colprofTable.forward.max; });
                const auto cti
                    = collect(compared, [](const Run &r) { return r.colprofTable.inverse.mean; });
                std::printf(" %6.3f/%6.3f/%6.3f %6.3f/%6.3f/%6.3f", median(cmf), median(cmx),
                    median(cmi), median(ctf), median(ctx), median(cti));
                // On the runs colprof saw: ours against its better profile, median over seeds.
                const auto ourMean
                    = collect(compared, [](const Run &r) { return r.engine.forward.mean; });
                const auto ourMax
                    = collect(compared, [](const Run &r) { return r.engine.forward.max; });
                // Ours is held to the better of colprof's two profiles, figure by figure: the
                // lower of the matrix and table medians.
                if (!compared.isEmpty()) {
                    if (median(ourMean) > std::min(median(cmf), median(ctf)))
                        missed << QStringLiteral("mean vs colprof");
                    if (median(ourMax) > std::min(median(cmx), median(ctx)))
                        missed << QStringLiteral("max vs colprof");
                }
            }
            std::printf("  %s\n",
                missed.isEmpty()
                    ? "met"
                    : qPrintable(QStringLiteral("missed: ") + missed.join(QLatin1Char(','))));
            // Entries read like srgb-lcd 0.5%.
            allMet = allMet && missed.isEmpty();
            for (const QString &target : missed)
                missedBy[target] << QStringLiteral("%1 %2%").arg(d.key).arg(noise * 100, 0, 'f', 1);
        }
    std::printf("\nTargets (white: every seed within %.1f at 0.1 %% noise or none, %.1f at 0.5 %%; "
                "model: %.0f %% of seeds on displays with %.0f %% interaction or sag or more; "
                "build: median under %.0f ms):\n",
        kWhiteLimitLow, kWhiteLimitHigh, kRightModelShare * 100, kClearlyNonAdditive * 100,
        kBuildLimitMs);
    // Targets are listed in the fixed order above; the colprof ones are not judged when colprof
    // did not run.
    for (const QString &target : targets) {
        if ((target == QLatin1String("mean vs colprof")
                || target == QLatin1String("max vs colprof"))
            && !haveColprof) {
            std::printf("  %-16s not judged (no colprof)\n", qPrintable(target));
            continue;
        }
        const QStringList rows = missedBy.value(target);
        std::printf("  %-16s %s\n", qPrintable(target),
            rows.isEmpty() ? "met"
                           : qPrintable(QStringLiteral("missed in %1 row(s): %2")
                                            .arg(rows.size())
                                            .arg(rows.join(QStringLiteral(", ")))));
    }
    if (haveColprof)
        std::printf("colprof columns: forward mean / forward max / inverse mean, medians over %d "
                    "seed(s).\n",
            colprofSeeds);
    else if (ColprofRunner::program().isEmpty())
        std::printf("colprof not run (not installed: bench/profile_accuracy/setup.sh).\n");
    else
        std::printf("colprof not run (--colprof-seeds 0).\n");
    std::printf("target gamma 2.2, white D65; readings as CGATS in %s\n",
        qPrintable(QDir(folder).absolutePath()));
    // Exit status 1 when any row failed or missed a target.
    return allMet ? 0 : 1;
}
