/*
 * Tests the pre-calibration brightness and contrast pages at two levels. First the indicator
 * arithmetic of PreCalBrightnessModel and PreCalConstrastModel is fed hand-built XYZ or L*
 * readings. Then the full pages run against a simulated world, where a ScriptedUser turns the
 * monitor's control on every indicator signal until OK and then clicks Next. Each page test wires
 * the page model's signals to lambdas that record and react, shows the page, and waits for
 * sgPageCompleted. The Utilities singleton is taken in initTestCase with a zero pump interval and
 * deleted in cleanupTestCase, and every test uses it in between.
 */
#include "MeasuringRig.h"

#include <DisplayMeasurePreCalBrightnessModel.h>
#include <DisplayMeasurePreCalBrightnessView.h>
#include <DisplayMeasurePreCalContrastModel.h>
#include <DisplayMeasurePreCalContrastView.h>
#include <DisplayUtility.h>
#include <MonitorCalibrationIndicatorWindow.h>
#include <NoDataExtraction.h>
#include <PreCalBrightnessModel.h>
#include <PreCalConstrastModel.h>
#include <QualityIndicatorV.h>

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace {

// The test world's display with the monitor's own brightness and contrast controls, as the
// shipped world has them.
void withMonitorControls(QJsonObject &world)
{
    // Qt JSON arrays and objects are value types, so the edited display must be written back into
    // the array and the array back into the world; changing lcd alone would leave the world as it
    // was.
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject lcd = displays.at(0).toObject();
    // Contrast starts equal to contrastNominal (both 50), and brightness starts at 100.
    lcd.insert(QStringLiteral("controls"),
        QJsonObject {{"brightness", 100}, {"contrast", 50}, {"brightnessActsOn", "backlight"},
            {"backlightRange", QJsonArray {0.15, 1.0}}, {"contrastNominal", 50}});
    displays[0] = lcd;
    world.insert(QStringLiteral("displays"), displays);
}

// A person at the monitor's buttons: turns a control the way the arrow says, by half the last
// step each time the arrow turns round.
struct ScriptedUser
{
    // Applying in the constructor puts the world at the starting setting before the page takes its
    // first reading.
    ScriptedUser(SimulatedWorldFixture &world, const QString &control, double setting)
        : world(world)
        , control(control)
        , setting(setting)
    {
        apply();
    }

    // Answers one indicator; false once it shows OK.
    bool react(double level)
    {
        // Level and setting are recorded before turning, so levels[i] is always the reading taken
        // at settings[i]; the tests compare neighbouring pairs on that basis.
        levels.append(level);
        settings.append(setting);
        if (std::abs(level) <= 0.1)
            return false;
        // A positive level means too high, so the user turns down. Example from brightness 100
        // with step 10: level 0.3 gives 90; then level -0.2 reverses direction, halving the step
        // to 5 and giving 95; then 0.05 is within 0.1 and returns false.
        const int direction = level > 0 ? -1 : 1; // down arrow: turn down
        // lastDirection is 0 only before the first turn, so the first move never halves the step.
        if (lastDirection != 0 && direction != lastDirection)
            step /= 2.0;
        lastDirection = direction;
        // At 0 or 100 the clamp can leave the setting unchanged, which the tests' monotonic checks
        // allow as a zero turn.
        setting = qBound(0.0, setting + direction * step, 100.0);
        apply();
        return true;
    }

    void apply()
    {
        // The control is written under the "lcd" key of the "controls" state, read and written
        // back as a copy like the world edit above.
        world.updateState(QStringLiteral("controls"), [this](QJsonObject &s) {
            QJsonObject lcd = s.value(QStringLiteral("lcd")).toObject();
            lcd.insert(control, setting);
            s.insert(QStringLiteral("lcd"), lcd);
        });
    }

    // Held by reference, so the fixture must outlive the user; each test keeps both as locals of
    // the same scope.
    SimulatedWorldFixture &world;
    QString control;
    double setting;
    double step = 10.0;
    int lastDirection = 0;
    QList<double> levels;
    QList<double> settings;
};

// Only XYZ is filled in; the other colour spaces of the reading stay at their defaults.
PatchInfo measured(const QColor &colour, double x, double y, double z)
{
    PatchInfo patch(colour);
    PatchMeasurementData reading;
    reading.xyz[0] = x;
    reading.xyz[1] = y;
    reading.xyz[2] = z;
    patch.setMeasuredColor(reading);
    return patch;
}

// sRGB primaries of a 200 cd/m2 D65 display.
QList<PatchInfo> primaries()
{
    // The Y values sum to 200.0 and the X and Z sums (190.09, 217.81) are twice the D65 white
    // (95.047, 108.883), so the three add up to a D65 white of 200.
    return {measured(Qt::red, 82.48, 42.53, 3.87), measured(Qt::green, 71.52, 143.04, 23.84),
        measured(Qt::blue, 36.09, 14.43, 190.10)};
}

// a* and b* are zero, so every patch is a neutral of the given L*; the contrast model is fed only
// lightness.
PatchInfo lab(const QColor &colour, double lightness)
{
    PatchInfo patch(colour);
    PatchMeasurementData reading;
    reading.lab[0] = lightness;
    reading.lab[1] = 0.0;
    reading.lab[2] = 0.0;
    patch.setMeasuredColor(reading);
    return patch;
}

// Returns false, not a crash, when no child has that object name, so a missing OK mark fails the
// check.
bool visibleIn(QWidget *parent, const char *name)
{
    auto *widget = parent->findChild<QWidget *>(QLatin1String(name));
    return widget && widget->isVisible();
}

} // namespace

class TestPreCalPages : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;
    // Shared by each DisplayUtility the tests build.
    NoDataExtraction _extraction;

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
        // Registered once before any test creates or signals PatchInfo values.
        PatchInfo::registerMetaType();
    }

    // Pairs with getInstance in initTestCase; no test may use _utilities after this runs.
    void cleanupTestCase() { delete _utilities; }

    // In the rows with a real indicator, 5 cd/m2 above target gives 0.25 and 1 below gives -0.05,
    // that is 0.05 per cd/m2. An indicator of -1.0 marks a row checked only by direction.
    void brightnessIndicator_data()
    {
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("whiteY");
        QTest::addColumn<double>("chromaShift"); // X and Z scaled against a D65 white
        QTest::addColumn<double>("indicator");
        QTest::addColumn<double>("luminance");
        QTest::newRow("native, 5 above")
            << int(WhitePointNative) << 120.0 << 125.0 << 1.0 << 0.25 << 125.0;
        QTest::newRow("native, 1 below")
            << int(WhitePointNative) << 120.0 << 119.0 << 1.0 << -0.05 << 119.0;
        QTest::newRow("D65, white already D65")
            << int(WhitePointD65) << 120.0 << 125.0 << 1.0 << 0.25 << 125.0;
        // A bluish white: reaching D65 costs blue, so the white must start brighter.
        QTest::newRow("D65, bluish white")
            << int(WhitePointD65) << 120.0 << 125.0 << 1.1 << -1.0 << -1.0;
    }

    void brightnessIndicator()
    {
        QFETCH(int, whitePoint);
        QFETCH(double, target);
        QFETCH(double, whiteY);
        QFETCH(double, chromaShift);
        QFETCH(double, indicator);
        QFETCH(double, luminance);
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        rig.branch.setDisplayPreset(DisplayBranchData::PRESET_KEYNAME_ADVANCED);
        rig.branch.setWhitePoint(WhitePoint(whitePoint));
        rig.branch.setNativeLuminance(false);
        rig.branch.setTargetLuminance(target);
        DisplayUtility utility(_extraction, nullptr);
        PreCalBrightnessModel model(&rig.branch, utility);
        // The white is D65 scaled to whiteY, with X divided and Z multiplied by chromaShift. For
        // 125 and 1.1: X = 95.047*1.25/1.1 ≈ 108.01 and Z = 108.883*1.25*1.1 ≈ 149.71, which is
        // bluer than D65.
        const double scale = whiteY / 100.0;
        const PatchInfo white = measured(
            Qt::white, 95.047 * scale / chromaShift, whiteY, 108.883 * scale * chromaShift);
        // Seeded far from any expected answer, so a value the model left unwritten cannot pass the
        // tolerance checks.
        double x = 99.0;
        double y = 99.0;
        QVERIFY(model.calculateIndicator(x, y, white, primaries()));
        // For the bluish white, x must come in below the 0.25 the same luminance scores when
        // already at D65, and the luminance shown must fall below the raw reading.
        if (indicator > -1.0) {
            QVERIFY2(std::abs(x - indicator) < 1e-3, qPrintable(QString::number(x)));
            QVERIFY2(std::abs(y - luminance) < 0.05, qPrintable(QString::number(y)));
        } else {
            // The effective target is higher than set; the luminance shown is what the white
            // will have at D65.
            QVERIFY2(x < 0.25 - 1e-3, qPrintable(QString::number(x)));
            QVERIFY(y < whiteY);
        }
        // Without three primaries or a white reading there is no indicator.
        QVERIFY(!model.calculateIndicator(x, y, white, primaries().mid(0, 2)));
        QVERIFY(!model.calculateIndicator(x, y, PatchInfo(Qt::white), primaries()));
    }

    // Row 95.6 against 100 is the grey the model takes as right. A white rising 0.2 makes a new
    // reference and shows nothing, while a rise of 0.05 still shows. A grey 30 L* below white
    // clamps at -1.
    void contrastIndicator_data()
    {
        QTest::addColumn<double>("referenceWhite");
        QTest::addColumn<double>("referenceGrey");
        QTest::addColumn<double>("white");
        QTest::addColumn<double>("grey");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("indicator");
        QTest::newRow("grey almost white") << 100.0 << 99.0 << 100.05 << 99.0 << true << 0.5;
        QTest::newRow("right") << 100.0 << 95.6 << 100.0 << 95.6 << true << 0.0;
        QTest::newRow("grey fell") << 100.0 << 95.6 << 100.0 << 93.6 << true << -0.15;
        QTest::newRow("white rose: new reference")
            << 100.0 << 95.6 << 100.2 << 95.0 << false << 0.0;
        QTest::newRow("far too dark a grey") << 100.0 << 99.0 << 100.0 << 70.0 << true << -1.0;
    }

    void contrastIndicator()
    {
        QFETCH(double, referenceWhite);
        QFETCH(double, referenceGrey);
        QFETCH(double, white);
        QFETCH(double, grey);
        QFETCH(bool, shown);
        QFETCH(double, indicator);
        PreCalConstrastModel model;
        double x = 42.0;
        // The first pair after a reset only sets the reference.
        QVERIFY(!model.calculateIndicator(
            x, {lab(Qt::white, referenceWhite), lab(Qt::gray, referenceGrey)}));
        QCOMPARE(model.calculateIndicator(x, {lab(Qt::white, white), lab(Qt::gray, grey)}), shown);
        // When the white rose too far, the second pair becomes the new reference instead of
        // producing a level.
        if (shown)
            QVERIFY2(std::abs(x - indicator) < 1e-9, qPrintable(QString::number(x)));
        else
            QCOMPARE(model.referenceWhite().lab[0], white);
        // After reset the next pair is again reference-only, even with values that just produced
        // an indicator.
        model.reset();
        QVERIFY(!model.calculateIndicator(x, {lab(Qt::white, white), lab(Qt::gray, grey)}));
    }

    void clipTestQualification_data()
    {
        // The first two readings are left at 0; the white/grey pairs are the third to sixth. White
        // rising 0.2 disqualifies while exactly 0.1 still qualifies, so the limit is inclusive.
        QTest::addColumn<QList<double>>("lightness"); // the six readings' L*
        QTest::addColumn<bool>("qualified");
        QTest::addColumn<double>("indicator");
        QTest::newRow("steady, grey well below white")
            << QList<double> {0, 0, 100, 95.6, 100, 95.6} << true << 0.0;
        QTest::newRow("highlights clipped")
            << QList<double> {0, 0, 100, 99.8, 100, 99.8} << true << 0.9;
        QTest::newRow("grey sank between the pairs")
            << QList<double> {0, 0, 100, 95.6, 100, 94.1} << true << -0.1;
        QTest::newRow("white still rising")
            << QList<double> {0, 0, 100, 95.6, 100.2, 95.6} << false << 0.0;
        QTest::newRow("white rose by exactly 0.1")
            << QList<double> {0, 0, 100, 95.6, 100.1, 95.6} << true << 0.0;
        QTest::newRow("clamped at the bottom")
            << QList<double> {0, 0, 100, 99, 100, 70} << true << -1.0;
    }

    void clipTestQualification()
    {
        QFETCH(QList<double>, lightness);
        QFETCH(bool, qualified);
        QFETCH(double, indicator);
        PreCalConstrastModel model;
        // The model chooses the patch colours; the test keeps each colour and replaces only the
        // reading with the row's L*, so each row must hold one value per patch.
        QList<PatchInfo> readings = model.getPatchesForClipTest();
        for (int i = 0; i < readings.size(); ++i)
            readings[i] = lab(readings.at(i).color, lightness.at(i));
        double x = 42.0;
        QCOMPARE(model.qualifyClipTest(x, readings), qualified);
        if (qualified)
            QVERIFY2(std::abs(x - indicator) < 1e-9, qPrintable(QString::number(x)));
        // The clip test leaves the contrast page's references alone.
        QCOMPARE(model.referenceWhite().lab[0], -1.0);
    }

    // Brightness starts at 100 against a target of 120; the no-op sleeper removes the model's
    // waits so the loop finishes well inside the timeout.
    void userTurnsBrightnessUntilOk()
    {
        SimulatedWorldFixture world(&withMonitorControls);
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.setTargetLuminance(120.0);
        DisplayUtility utility(_extraction, nullptr);
        PreCalBrightnessModel brightness(&rig.branch, utility);
        DisplayMeasurePreCalBrightnessModel model(rig.branch, rig.driver.get(),
            BroltSettings::getInstance(), &rig.transform,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), &brightness, nullptr);
        model.setSleeper([](unsigned long) {});
        DisplayMeasurePreCalBrightnessView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        MonitorCalibrationIndicatorWindow *panel = view.indicatorWindow();
        QList<PageAction> completed;
        connect(&model, &DisplayMeasurePreCalBrightnessModel::sgPageCompleted, this,
            [&](PageAction action) { completed.append(action); });
        QList<QColor> shown;
        connect(&model, &DisplayMeasurePreCalBrightnessModel::sgDisplayColor, this,
            [&](const QColor &colour) { shown.append(colour); });
        ScriptedUser user(world, QStringLiteral("brightness"), 100.0);
        bool okSeen = false;
        connect(&model, &DisplayMeasurePreCalBrightnessModel::sgUpdateBrightnessIndicator, this,
            [&](double level) {
                // Later indicators after OK are ignored, so the user stops turning once Next has
                // been clicked.
                if (okSeen)
                    return;
                if (!user.react(level)) {
                    // OK is judged by the scripted user's threshold; the check confirms the panel
                    // agrees by showing its OK mark at that moment.
                    okSeen = visibleIn(panel, "okMark");
                    // When the screenshot directory variable is set, the panel is saved there as
                    // brightness.png before Next is clicked.
                    if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
                        panel->grab().save(QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                                               .filePath(QStringLiteral("brightness.png")));
                    QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
                }
            });

        view.showPage(PageActionNext);
        // Next stays disabled until an OK has been reached.
        QVERIFY(!panel->nextButton()->isEnabled());
        // Waits up to 30 seconds for the page to finish; it completes only through the Next click
        // in the lambda.
        QVERIFY(QTest::qWaitFor([&] { return !completed.isEmpty(); }, 30000));
        QCOMPARE(completed, QList<PageAction>({PageActionNext}));
        QVERIFY(okSeen);
        QVERIFY(!view.isVisible());

        // Red, green and blue first, then white only; the first indicator came after them.
        QCOMPARE(shown.mid(0, 4), QList<QColor>({Qt::red, Qt::green, Qt::blue, Qt::white}));
        // Starts at index 3 so the white already checked counts too: after the primaries, only
        // white is shown.
        QVERIFY(std::all_of(shown.cbegin() + 3, shown.cend(),
            [](const QColor &c) { return c == QColor(Qt::white); }));
        // Full brightness was too bright, and every turn moved the indicator the way it went.
        QVERIFY(user.levels.first() > 0.1);
        // Turning brightness up must raise the indicator and turning it down must lower it; an
        // unchanged setting is allowed.
        for (int i = 1; i < user.levels.size(); ++i) {
            const double turned = user.settings.at(i) - user.settings.at(i - 1);
            const double moved = user.levels.at(i) - user.levels.at(i - 1);
            QVERIFY2(turned == 0.0 || (turned > 0) == (moved > 0),
                qPrintable(QStringLiteral("turn %1 moved %2").arg(turned).arg(moved)));
        }
        // The luminance kept when leaving must lie within 2 cd/m2 of the 120 target.
        QVERIFY2(std::abs(rig.branch.measuredLuminance - 120.0) <= 2.0,
            qPrintable(QString::number(rig.branch.measuredLuminance)));
        QCOMPARE(view.findChild<QLabel *>("targetLuminance")->text(), QStringLiteral("120"));
        // The label shows the measured luminance truncated to an integer, not rounded.
        QCOMPARE(view.findChild<QLabel *>("measuredLuminance")->text(),
            QString::number(int(rig.branch.measuredLuminance)));
    }

    void userTurnsContrastUntilOk()
    {
        SimulatedWorldFixture world(&withMonitorControls);
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        // The contrast page is marked ready here, unlike the brightness test, which leaves the
        // flag as MeasuringRig sets it.
        rig.branch.deviceReady = true;
        PreCalConstrastModel contrast;
        DisplayMeasurePreCalContrastModel model(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        // A zero patch wait keeps the measure-and-turn loop fast enough for the 30 second limit.
        model.setPatchWaitInterval(0);
        DisplayMeasurePreCalContrastView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        MonitorCalibrationIndicatorWindow *panel = view.indicatorWindow();
        QList<PageAction> completed;
        connect(&model, &DisplayMeasurePreCalContrastModel::sgPageCompleted, this,
            [&](PageAction action) { completed.append(action); });
        // Contrast far up: the 95% grey is clipped to white.
        ScriptedUser user(world, QStringLiteral("contrast"), 70.0);
        bool okSeen = false;
        connect(&model, &DisplayMeasurePreCalContrastModel::sgUpdateContrastIndicator, this,
            [&](double level) {
                if (okSeen)
                    return;
                if (!user.react(level)) {
                    okSeen = visibleIn(panel, "okMark");
                    QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
                }
            });

        view.showPage(PageActionNext);
        QVERIFY(QTest::qWaitFor([&] { return !completed.isEmpty(); }, 30000));
        QCOMPARE(completed, QList<PageAction>({PageActionNext}));
        QVERIFY(okSeen);
        QVERIFY(user.levels.first() > 0.1); // clipped highlights: turn it down
        for (int i = 1; i < user.levels.size(); ++i) {
            const double turned = user.settings.at(i) - user.settings.at(i - 1);
            const double moved = user.levels.at(i) - user.levels.at(i - 1);
            QVERIFY2(turned == 0.0 || (turned > 0) == (moved > 0),
                qPrintable(QStringLiteral("turn %1 moved %2").arg(turned).arg(moved)));
        }
        // Ends a little above nominal, where the grey just stops clipping.
        QVERIFY2(
            user.setting > 50.0 && user.setting < 55.0, qPrintable(QString::number(user.setting)));
        // The first white of the pass is kept apart, as the reference of every L*.
        QVERIFY(contrast.measuredWhite().isXYZDataAvailable());
    }

    void indicatorAtNominalContrast_data()
    {
        QTest::addColumn<QString>("preset");
        // -1 keeps the preset's own white point; any other value is set on the branch.
        QTest::addColumn<int>("whitePoint"); // -1: as the preset comes
        QTest::newRow("D65") << DisplayBranchData::PRESET_KEYNAME_ADVANCED << int(WhitePointD65);
        // L* against the reading itself would make every white and grey 100.
        QTest::newRow("native white")
            << DisplayBranchData::PRESET_KEYNAME_ADVANCED << int(WhitePointNative);
        // The standard's white stays the preset's target.
        QTest::newRow("Rec. 709 white target") << DisplayBranchData::PRESET_KEYNAME_REC709 << -1;
    }

    void indicatorAtNominalContrast()
    {
        QFETCH(QString, preset);
        QFETCH(int, whitePoint);
        SimulatedWorldFixture world(&withMonitorControls);
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.setDisplayPreset(preset);
        if (whitePoint >= 0)
            rig.branch.setWhitePoint(WhitePoint(whitePoint));
        rig.branch.deviceReady = true;
        PatchMeasurementData before;
        // The white point is read before the page runs, so the Rec. 709 row can check its
        // chromaticity afterwards.
        const bool hadWhite = rig.branch.whitePointValue(before);
        PreCalConstrastModel contrast;
        DisplayMeasurePreCalContrastModel model(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        model.setPatchWaitInterval(0);
        DisplayMeasurePreCalContrastView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        QList<double> levels;
        connect(&model, &DisplayMeasurePreCalContrastModel::sgUpdateContrastIndicator, this,
            [&](double level) {
                levels.append(level);
                // Stopping after the first indicator makes the page complete without a user, so
                // exactly one level is recorded.
                model.stopMeasurePatches(true);
            });
        QSignalSpy completed(&model, &DisplayMeasurePreCalContrastModel::sgPageCompleted);
        view.showPage(PageActionNext);
        QVERIFY(completed.wait(30000));
        // The second pair gives the indicator: at nominal contrast the grey is 95.6 L* below
        // a white of 100, which is right.
        QCOMPARE(levels.size(), 1);
        QVERIFY2(std::abs(levels.first()) <= 0.1, qPrintable(QString::number(levels.first())));
        QVERIFY(std::abs(contrast.referenceWhite().lab[0] - 100.0) < 1e-6);
        QVERIFY(std::abs(contrast.referenceGrey().lab[0] - 95.6) < 0.1);
        // Only the preset-as-shipped row checks that the white target's x and y chromaticity came
        // through the page unchanged.
        if (whitePoint < 0) {
            PatchMeasurementData after;
            QVERIFY(hadWhite && rig.branch.whitePointValue(after));
            QCOMPARE(after.yxy[1], before.yxy[1]);
            QCOMPARE(after.yxy[2], before.yxy[2]);
        }
    }

    void deviceNotReadyLeavesWithoutMeasuring()
    {
        // The instrument's dial is set to "ambient" in this world, so the page cannot measure the
        // display.
        SimulatedWorldFixture world([](QJsonObject &w) {
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            instrument.insert(QStringLiteral("dial"), QStringLiteral("ambient"));
            w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        DisplayUtility utility(_extraction, nullptr);
        PreCalBrightnessModel brightness(&rig.branch, utility);
        DisplayMeasurePreCalBrightnessModel model(rig.branch, rig.driver.get(),
            BroltSettings::getInstance(), &rig.transform,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), &brightness, nullptr);
        model.setSleeper([](unsigned long) {});
        DisplayMeasurePreCalBrightnessView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        QSignalSpy completed(&model, &DisplayMeasurePreCalBrightnessModel::sgPageCompleted);
        QSignalSpy colours(&model, &DisplayMeasurePreCalBrightnessModel::sgDisplayColor);
        // Created before the page is shown so it records every command sent to the instrument.
        InstrumentConversation conversation;
        view.showPage(PageActionNext);
        settleInstrument();
        QCOMPARE(completed.size(), 1);
        // The page goes back with PageActionPrevious, shows no colour and never sends Measure.
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionPrevious);
        QVERIFY(colours.isEmpty());
        QVERIFY(!conversation.commands().contains(QStringLiteral("Measure")));
        QVERIFY(!view.isVisible());
    }
};

TINTORO_GUI_TEST_MAIN(TestPreCalPages)
#include "tst_precalpages.moc"
