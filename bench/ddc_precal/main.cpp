// Pre-calibration over DDC/CI on several simulated monitors (different gains, control ranges,
// backlight ranges and native white points): how many readings and how much monitor time the
// library needs to bring white to the target luminance, against a plain bisection of the same
// luminance control with the same waits (a 200 ms settle after a setting, the patch's 200 ms and
// the reading's 250 ms). Time is virtual: the run costs no real waiting.

#include <CMacDDCCIController.h>
#include <CVesaMonitor.h>
#include <DdcTestWorld.h>
#include <SimulatedCalibrationCallbacks.h>
#include <SimulatedDdcPlatform.h>
#include <VessondDDC.h>
#include <VessondDDC_data.h>
#include <VirtualClock.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

struct Variant
{
    const char *name;
    const char *controls; // merged into the LCD's "controls"
    const char *white; // the panel's native white, or null
};

const Variant kVariants[] = {
    {"as shipped (0..100, backlight 15-100 %)", "{}", nullptr},
    {"gains 90/100/80", "{\"gains\": [90, 100, 80]}", nullptr},
    {"controls 0..255", "{\"ddc\": {\"maximum\": {\"0x10\": 255, \"0x12\": 255}}}", nullptr},
    {"controls 0..1000", "{\"ddc\": {\"maximum\": {\"0x10\": 1000, \"0x12\": 1000}}}", nullptr},
    {"backlight 50-100 %", "{\"backlightRange\": [0.5, 1.0]}", nullptr},
    {"native white D50", "{}", "[0.3457, 0.3585]"},
    {"native white 9300 K", "{}", "[0.2848, 0.2932]"},
};

const double kTargets[] = {80.0, 120.0, 160.0};

QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The LCD speaks E-EDID 1.3; `white` gives its panel another native white.
void prepare(QJsonObject &world, const char *white)
{
    DdcTestWorld::useEdid13(world);
    if (!white)
        return;
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject lcd = displays[0].toObject();
    QJsonObject panel = lcd.value(QStringLiteral("panel")).toObject();
    panel.insert(QStringLiteral("white"), QJsonDocument::fromJson(QByteArray(white)).array());
    lcd.insert(QStringLiteral("panel"), panel);
    displays[0] = lcd;
    world.insert(QStringLiteral("displays"), displays);
}

struct Outcome
{
    int readings = 0;
    double seconds = 0.0;
    double error = 0.0; // final white against the target, in %
    int status = 0;
};

// Halves the luminance control's range until white is within 1.5 % of the target.
Outcome bisect(DdcTestWorld &world, SimulatedInstrument &instrument, CVesaMonitorBase &monitor,
    int control, double target)
{
    Outcome out;
    const unsigned long long start = world.clock().nowMicroseconds();
    uint16_t current = 0;
    uint16_t maximum = 0;
    monitor.GetControlVal(control, &current, &maximum);
    int low = 0;
    int high = maximum;
    double Y = 0.0;
    while (true) {
        const int value = (low + high) / 2;
        monitor.SetControlVal(control, static_cast<uint16_t>(value));
        world.clock().sleepMicroseconds(200000);
        world.clock().sleepMicroseconds(200000); // the patch
        world.clock().sleepMicroseconds(250000); // the reading
        ++out.readings;
        Y = instrument.light(QStringLiteral("lcd"), 255, 255, 255).Y;
        if (std::fabs(Y / target - 1.0) < 0.015 || high - low <= 1)
            break;
        (Y > target ? high : low) = value;
    }
    out.seconds = (world.clock().nowMicroseconds() - start) / 1e6;
    out.error = 100.0 * (Y / target - 1.0);
    out.status = 1;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());

    std::printf("| monitor | target cd/m2 | library: status, readings, time s, error %% | "
                "bisection: readings, time s, error %% |\n|---|---|---|---|\n");
    int libraryReadings = 0;
    int baselineReadings = 0;
    double librarySeconds = 0.0;
    double baselineSeconds = 0.0;
    for (const Variant &v : kVariants) {
        for (double target : kTargets) {
            QDir(home.path() + QStringLiteral("/share/Varnex/Tintoro/DDC")).removeRecursively();
            DdcTestWorld world(object(v.controls), [&](QJsonObject &w) { prepare(w, v.white); });
            if (!world.isValid()) {
                std::fprintf(stderr, "%s: the world does not load\n", v.name);
                return 1;
            }
            SimulatedPatchDisplay display(&world.clock());
            SimulatedInstrument instrument(display, world.platform().world(), world.stateFolder(),
                QStringLiteral("lcd"), QStringLiteral("lcd"), &world.clock());
            VessondDDCResetState();
            setCurrentDdcPlatform(&world.platform());
            VessondDDCInit(&display, &instrument);
            if (VessondDiscoverMonitor(10, 10, 0.0, 0.0) != 1) {
                std::fprintf(stderr, "%s: discovery failed\n", v.name);
                return 1;
            }
            Outcome library;
            const int readings = instrument.readings;
            const unsigned long long start = world.clock().nowMicroseconds();
            library.status = VessondDoPrecalibration(10, 10, target, 0.0, 0.0);
            library.readings = instrument.readings - readings;
            library.seconds = (world.clock().nowMicroseconds() - start) / 1e6;
            library.error
                = 100.0 * (instrument.light(QStringLiteral("lcd"), 255, 255, 255).Y / target - 1.0);

            // The baseline starts from the same place, on the control discovery chose.
            CVesaMonitor monitor;
            auto *controller = new CMacDDCCIController(&world.platform());
            controller->SetDisplayID(1);
            controller->OpenDevice(VESAMonitorContext(), 0);
            monitor.SetController(controller);
            const Outcome baseline = bisect(world, instrument, monitor, 0x10, target);
            setCurrentDdcPlatform(nullptr);

            std::printf("| %s | %.0f | %d, %d, %.1f, %+.2f | %d, %.1f, %+.2f |\n", v.name, target,
                library.status, library.readings, library.seconds, library.error, baseline.readings,
                baseline.seconds, baseline.error);
            libraryReadings += library.readings;
            baselineReadings += baseline.readings;
            librarySeconds += library.seconds;
            baselineSeconds += baseline.seconds;
        }
    }
    std::printf("\ntotal: library %d readings, %.1f s; bisection %d readings, %.1f s\n",
        libraryReadings, librarySeconds, baselineReadings, baselineSeconds);
    return 0;
}
