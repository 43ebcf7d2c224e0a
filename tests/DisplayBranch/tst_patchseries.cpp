/*
 * Tests the display patch-measurement page, with its model and view wired over a MeasuringRig and
 * a simulated instrument world. PatchSeriesPage builds the page and records what the model signals
 * and what the view waits for. series() runs one whole series once and caches the outcome, and
 * several tests read that cached result. The other tests build their own world and rig. Some use
 * ScriptedMeasurer, which only keeps the patch sets it is asked for, so the test can emit chosen
 * readings itself. main switches to the offscreen platform when the X11 variant has no display,
 * and initTestCase then skips every test.
 */
#include "../Common/HangGuard.h"
#include "MeasuringRig.h"

#include <CxfIO.h>
#include <DisplayMeasurePatchesModel.h>
#include <DisplayMeasurePatchesView.h>
#include <DisplayProfileWrapper.h>

#include <ScreenSampler.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <cstdlib>

namespace {

// The patch-series page as the launcher builds it, over a rig.
struct PatchSeriesPage
{
    // Uses the given measurer when one is passed and the rig's own otherwise. model is declared
    // before view, so it is built first and can be handed to the view; members are destroyed in
    // reverse order, so the view goes first.
    explicit PatchSeriesPage(MeasuringRig &rig, IPatchesMeasurementModel *measurer = nullptr)
        : model(rig.branch, rig.driver.get(), BroltSettings::getInstance(),
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), Utilities::getInstance(),
            measurer ? measurer : rig.measurer.get())
        , view(&rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas())
    {
        // Replaces the view's sleeper so each requested wait is recorded in viewWaits instead of
        // being slept, which keeps a full series fast.
        view.setSleeper([this](unsigned long ms) { viewWaits.append(int(ms)); });
        // Each connection uses the view as its context object, so the lambdas are disconnected
        // when the view is destroyed before this struct's lists.
        QObject::connect(&model, &DisplayMeasurePatchesModel::sgDisplayColor, &view,
            [this](const QColor &colour) {
                // The colour is recorded before the screen is sampled, so painted and onScreen
                // stay index-aligned and can be compared whole.
                painted.append(colour);
                // What the instrument would read now that the view has painted.
                onScreen.append(ScreenSampler::centrePixel(0));
            });
        // Collects every status text in order; timeLeftAndMeasurementLog indexes into this list by
        // paint count.
        QObject::connect(&model, &DisplayMeasurePatchesModel::sgStatusMessage, &view,
            [this](const QString &text) { status.append(text); });
        // Collects every end-of-page action. An empty list means the page has not finished, and a
        // single entry shows it finished once.
        QObject::connect(&model, &DisplayMeasurePatchesModel::sgPageCompleted, &view,
            [this](PageAction action) { completed.append(action); });
    }

    // Starts the page going forwards and pumps events until the model reports completion, giving
    // up after 60 seconds. It returns false on timeout, so callers can QVERIFY the result.
    bool run()
    {
        view.showPage(PageActionNext);
        return QTest::qWaitFor([this] { return !completed.isEmpty(); }, 60000);
    }

    QPushButton *cancelButton() const
    {
        // Looks the button up by object name on each call, so callers always get the button the
        // view currently holds.
        return view.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    }
    QString statusText() const
    {
        // Reads the label the view shows, so tests can check that the text reached the widget and
        // not only the signal.
        return view.findChild<QLabel *>(QStringLiteral("statusLabel"))->text();
    }

    DisplayMeasurePatchesModel model;
    DisplayMeasurePatchesView view;
    QList<QColor> painted;
    QList<QColor> onScreen;
    QStringList status;
    QList<PageAction> completed;
    QList<int> viewWaits;
};

// A measurer that only notes the sets it is given; the test hands back the readings.
class ScriptedMeasurer : public PatchesMeasurementModel
{
public:
    using PatchesMeasurementModel::PatchesMeasurementModel;
    // Reports success without measuring anything and ignores its second argument. The test then
    // emits sgMeasurementsSuccessful itself with readings it chooses, so it controls exactly what
    // the model receives.
    bool measurePatches(QList<PatchInfo> patches, bool) override
    {
        sets.append(patches);
        return true;
    }
    QList<QList<PatchInfo>> sets;
};

// Builds a reading from a chosen Y, with X and Z as fixed multiples of it, so only Y differs
// between rows. For example, Y = 10 gives XYZ of 9.5, 10 and 10.9.
PatchMeasurementData readingOfY(double y)
{
    PatchMeasurementData reading;
    reading.xyz[0] = y * 0.95;
    reading.xyz[1] = y;
    reading.xyz[2] = y * 1.09;
    return reading;
}

// What one whole series on the simulated colorimeter gave; measured once for the tests that
// look at it.
struct SeriesOutcome
{
    QList<QColor> painted;
    QList<QColor> onScreen;
    QList<QList<PatchInfo>> sets;
    QStringList status;
    QList<PageAction> completed;
    QList<int> viewWaits;
    QList<int> measurerWaits;
    QList<QPair<QString, QString>> boxes;
    int targetPairs = -1;
    int measurementPairs = -1;
    QString measurementLog;
    bool viewHiddenAfter = false;
    bool deviceReady = false;
    bool ran = false;
};

// Returns the number of colours stored in the record's group for the given space, or -1 when
// reading the group fails. The returned chart is released before returning, whether or not the
// read succeeded.
int colourCount(CxfIO *record, const QString &group, VnxColorSpace space)
{
    VnxColor **colors = nullptr;
    unsigned long count = 0;
    const bool read = record->getColorObjects(group, space, &colors, &count, false);
    VnxReleaseChart(colors, int(count));
    return read ? int(count) : -1;
}

// Takes, for each of the three components, the absolute difference divided by the expected value,
// and keeps the largest. The 1e-9 floor stops a zero expected component from dividing by zero. For
// example, a measured X of 10.1 against an expected 10 gives 0.01.
double largestRelativeError(const PatchMeasurementData &m, const QVector<double> &expected)
{
    double worst = 0.0;
    for (int c = 0; c < 3; ++c)
        worst = qMax(worst, qAbs(m.xyz[c] - expected[c]) / qMax(1e-9, expected[c]));
    return worst;
}

} // namespace

// Set when the X11 variant finds no X server.
bool s_noXServer = false;

class TestPatchSeries : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;
    // Kept alive after the cached series ends, so later tests can build a TruePanel over the same
    // world the readings came from; it is released in cleanupTestCase.
    std::unique_ptr<SimulatedWorldFixture> _seriesWorld;
    SeriesOutcome _series;

    // The whole series once, at zero waits, on the quiet test world.
    const SeriesOutcome &series()
    {
        // Runs at most once per test run. ran is set before the world is checked, so an invalid
        // world is not retried, and callers must check isValid() themselves.
        if (_series.ran)
            return _series;
        _series.ran = true;
        _seriesWorld = std::make_unique<SimulatedWorldFixture>();
        if (!_seriesWorld->isValid())
            return _series;
        MeasuringRig rig(*_utilities);
        PatchSeriesPage page(rig);
        // Collects each set the real measurer completes, in order, which gives the check pair
        // followed by the target sets.
        QObject::connect(rig.measurer.get(), &PatchesMeasurementModel::sgMeasurementsSuccessful,
            &page.view, [this](const QList<PatchInfo> &set) { _series.sets.append(set); });
        // The box closer and log tail are created before run(), so what they gather covers the
        // whole series.
        MessageBoxCloser closer;
        const LogTail log(MEASURE_LOGGER_DIRECTORY);
        page.run();
        _series.painted = page.painted;
        _series.onScreen = page.onScreen;
        _series.status = page.status;
        _series.completed = page.completed;
        _series.viewWaits = page.viewWaits;
        _series.measurerWaits = rig.waits;
        _series.boxes = closer.boxes;
        // Counts what the branch's record holds after the run, for comparison against the measured
        // target sets.
        _series.targetPairs = colourCount(rig.branch.getCxfIORef(), "Targets", kVnxColorSpaceRGB);
        _series.measurementPairs
            = colourCount(rig.branch.getCxfIORef(), "Measurements", kVnxColorSpaceXYZ);
        _series.measurementLog = log.text();
        _series.viewHiddenAfter = !page.view.isVisible();
        _series.deviceReady = rig.branch.deviceReady;
        return _series;
    }

private slots:
    // QSKIP in initTestCase skips every test function at once when the X11 variant found no
    // display.
    void initTestCase()
    {
        if (s_noXServer)
            QSKIP("No X server (DISPLAY is not set)");
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0); // the instrument layer pumps for itself
        // Registers PatchInfo with the meta-type system; QSignalSpy needs this for the list of
        // patches carried by sgMeasurementsSuccessful.
        PatchInfo::registerMetaType();
    }

    void cleanupTestCase()
    {
        // The world is released before the utilities object is deleted.
        _seriesWorld.reset();
        delete _utilities;
    }

    void cleanup()
    {
        // Restores the real library calls and the setting after each test, so a substitute such as
        // the failing nextTarget or a value set by shownOnlyForwards cannot leak into the next
        // test.
        DisplayProfileWrapper::libraryCalls() = DisplayProfileWrapper::LibraryCalls();
        BroltSettings::getInstance()->setValue(BroltSettings::IGNORE_NO_DEVICE_KEY, false);
    }

    void wholeSeriesReachesTheProfileObject()
    {
        const SeriesOutcome &run = series();
        QVERIFY(run.ran && _seriesWorld->isValid());
        QCOMPARE(run.completed, QList<PageAction>({PageActionNext}));
        QVERIFY(run.boxes.isEmpty());
        QVERIFY(run.viewHiddenAfter);
        QVERIFY(run.deviceReady);

        // The check pair, then the profile object's two sets, painted in the order measured.
        QCOMPARE(run.sets.size(), 3);
        // The first set is the check pair: black first, then white.
        QCOMPARE(run.sets.at(0).at(0).color, QColor(Qt::black));
        QCOMPARE(run.sets.at(0).at(1).color, QColor(Qt::white));
        QList<QColor> measuredColours;
        for (const QList<PatchInfo> &set : run.sets)
            for (const PatchInfo &patch : set)
                measuredColours.append(patch.color);
        // Flattening the sets in order and comparing them to the paint list shows that the paint
        // order follows the measure order exactly.
        QCOMPARE(run.painted, measuredColours);
        QVERIFY2(run.painted.size() <= DisplayMeasurePatchesModel::DEFAULT_TOTAL_PATCHES,
            qPrintable(QString::number(run.painted.size())));

        // Exactly the two target sets went to the object and its record, not the check pair.
        const int targets = run.sets.at(1).size() + run.sets.at(2).size();
        // The record holds only the two target sets. With a check pair of 2, the counts equal the
        // two target set sizes, with the check pair's 2 left out.
        QCOMPARE(run.targetPairs, targets);
        QCOMPARE(run.measurementPairs, targets);

        // Each patch waited 200 ms after its paint, then the configured settle time.
        QCOMPARE(run.viewWaits.size(), run.painted.size());
        // Every recorded view wait must equal the view's patch wait constant, one wait per painted
        // patch.
        QVERIFY(std::all_of(run.viewWaits.cbegin(), run.viewWaits.cend(),
            [](int ms) { return ms == DisplayMeasurePatchesView::PATCH_WAIT_MS; }));
        QCOMPARE(run.measurerWaits.size(), run.painted.size());
        const int settle = BroltSettings::getInstance()->getSettleTime();
        QVERIFY(std::all_of(run.measurerWaits.cbegin(), run.measurerWaits.cend(),
            [settle](int ms) { return ms == settle; }));

        // Every patch was on the screen when the instrument was asked.
        QCOMPARE(run.onScreen, run.painted);
    }

    // An index of -1 is resolved to the last patch of the chosen set, so the final patch is
    // covered without knowing its position.
    void eachReadingIsOfThePaintedColour_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("index"); // -1: the last of the set
        QTest::newRow("black of the check") << 0 << 0;
        QTest::newRow("white of the check") << 0 << 1;
        QTest::newRow("first target") << 1 << 0;
        QTest::newRow("a grey of the first set") << 1 << 27;
        QTest::newRow("first of the second set") << 2 << 0;
        QTest::newRow("last patch") << 2 << -1;
    }

    void eachReadingIsOfThePaintedColour()
    {
        QFETCH(int, set);
        QFETCH(int, index);
        const SeriesOutcome &run = series();
        QVERIFY(run.sets.size() == 3);
        const QList<PatchInfo> &patches = run.sets.at(set);
        // Turns the -1 sentinel into the last index of the set.
        const PatchInfo &patch = patches.at(index < 0 ? patches.size() - 1 : index);
        // Builds the expected XYZ of each colour from the same simulated world the series ran on.
        const TruePanel panel(*_seriesWorld);
        const double error = largestRelativeError(patch.measurement, panel.xyz(patch.color));
        // A relative error below 1e-6 on every component requires the reading to belong to that
        // exact colour, not to a neighbouring patch.
        QVERIFY2(error < 1e-6,
            qPrintable(QStringLiteral("%1 read off by %2").arg(patch.color.name()).arg(error)));
    }

    void timeLeftAndMeasurementLog()
    {
        const SeriesOutcome &run = series();
        // Exactly one status message is expected per painted patch, which is what makes
        // status.at(23) the text shown with the 24th patch.
        QVERIFY(run.status.size() == run.painted.size());
        QCOMPARE(run.status.first(), QStringLiteral("Approximately 5 minutes remaining..."));
        QCOMPARE(run.status.at(23), QStringLiteral("Approximately 4 minutes remaining..."));
        QCOMPARE(run.status.last(), QStringLiteral("Under 1 minute remaining..."));

        // One block per set: headers, one target and one reading line per patch.
        QCOMPARE(run.measurementLog.count(
                     QStringLiteral("----------target (RGB)------------------- \n")),
            3);
        // Each header appears 3 times, once for the check pair and once for each of the two target
        // sets.
        QCOMPARE(run.measurementLog.count(
                     QStringLiteral("----------measurement (XYZ)------------------- \n")),
            3);
        // The check pair's black and white target lines appear next to each other in its log
        // block.
        QVERIFY(run.measurementLog.contains(QStringLiteral("0\t0\t0\n255\t255\t255\n")));
        QVERIFY(run.measurementLog.contains(QStringLiteral("Puck on screen test: Black Y = ")));
    }

    // The rows sit on each side of the changes the texts show: the 23rd and 24th, the 71st and
    // 72nd, and the 95th and 96th patches.
    void timeLeftText_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("1st") << 1 << "Approximately 5 minutes remaining...";
        QTest::newRow("23rd") << 23 << "Approximately 5 minutes remaining...";
        QTest::newRow("24th") << 24 << "Approximately 4 minutes remaining...";
        QTest::newRow("48th") << 48 << "Approximately 3 minutes remaining...";
        QTest::newRow("71st") << 71 << "Approximately 3 minutes remaining...";
        QTest::newRow("72nd") << 72 << "Approximately 2 minutes remaining...";
        QTest::newRow("95th") << 95 << "Approximately 2 minutes remaining...";
        QTest::newRow("96th") << 96 << "Under 1 minute remaining...";
        QTest::newRow("119th") << 119 << "Under 1 minute remaining...";
    }

    // Calls the model's paint handler directly, once per patch, without starting the page. This
    // isolates the time-left text from the measuring.
    void timeLeftText()
    {
        QFETCH(int, shown);
        QFETCH(QString, text);
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        PatchSeriesPage page(rig);
        for (int i = 0; i < shown; ++i)
            page.model.onDisplayColor(Qt::gray);
        QCOMPARE(page.status.last(), text);
        // Checks the text both as signalled and as shown by the view's label.
        QCOMPARE(page.statusText(), text);
    }

    // Here Delta is white Y minus black Y. The two delta rows pin the threshold: 10.5 - 0.5 = 10
    // stops the series, while 10.6 - 0.5 = 10.1 lets it go on.
    void endOfTheCheckPair_data()
    {
        QTest::addColumn<double>("blackY");
        QTest::addColumn<double>("whiteY");
        QTest::addColumn<int>("returned"); // readings handed back
        QTest::addColumn<bool>("targetsFail");
        QTest::addColumn<QString>("box"); // empty: the series goes on to the targets
        QTest::addColumn<QString>("logged");
        const QString notOnScreen = QStringLiteral(
            "Tintoro could not detect the display. Check that the device is on the screen "
            "correctly.");
        // A delta of exactly 10 is treated as the device not seeing the screen.
        QTest::newRow("delta exactly 10") << 0.5 << 10.5 << 2 << false << notOnScreen
                                          << "Black Y = 0.5, White Y = 10.5, Delta = 10";
        QTest::newRow("delta 10.1") << 0.5 << 10.6 << 2 << false << QString()
                                    << "Black Y = 0.5, White Y = 10.6, Delta = 10.1";
        // Handing back 1 of 2 readings is also reported as not detecting the display, and the log
        // records the expected and received counts.
        QTest::newRow("a reading missing")
            << 0.5 << 100.0 << 1 << false << notOnScreen << "Expected => 2 but Got => 1";
        // The check passes, but the profile object then yields no targets, which ends in the
        // measurement-error box.
        QTest::newRow("no targets after the check")
            << 0.5 << 100.0 << 2 << true << "Tintoro detected an error in measurements."
            << "Delta = 99.5";
    }

    void endOfTheCheckPair()
    {
        QFETCH(double, blackY);
        QFETCH(double, whiteY);
        QFETCH(int, returned);
        QFETCH(bool, targetsFail);
        QFETCH(QString, box);
        QFETCH(QString, logged);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        ScriptedMeasurer measurer(rig.branch, rig.driver.get(), &rig.transform,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), _utilities);
        PatchSeriesPage page(rig, &measurer);
        MessageBoxCloser closer;
        const LogTail log(MEASURE_LOGGER_DIRECTORY);
        // Makes the library's next-target call return no colours with a not-enough-data status;
        // cleanup restores the real call afterwards.
        if (targetsFail)
            DisplayProfileWrapper::libraryCalls().nextTarget
                = [](VnxDisplayProfileObject *, int *count, int *status) -> VnxColor ** {
                *count = 0;
                *status = kVnxErrNotEnoughData;
                return nullptr;
            };

        // With the scripted measurer, showing the page only hands over the check pair. The test
        // supplies the readings next.
        page.view.showPage(PageActionNext);
        QCOMPARE(measurer.sets.size(), 1);
        QList<PatchInfo> check = measurer.sets.first();
        check.first().setMeasuredColor(readingOfY(blackY));
        check.last().setMeasuredColor(readingOfY(whiteY));
        // Drops the white reading so that only one of the two expected readings comes back.
        if (returned < check.size())
            check.removeLast();
        // Emitting by hand stands in for the instrument finishing the check pair.
        emit measurer.sgMeasurementsSuccessful(check);

        QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
        // When no box is expected, the page must have asked for a non-empty first target set and
        // still be open with no completion.
        if (box.isEmpty()) {
            QCOMPARE(measurer.sets.size(), 2);
            QVERIFY(!measurer.sets.last().isEmpty());
            QVERIFY(page.model.deviceOnScreen());
            QVERIFY(page.view.isVisible());
            QVERIFY(closer.boxes.isEmpty());
            QVERIFY(page.completed.isEmpty());
            return;
        }
        // When a box is expected, no target set was requested, and the page went back once with
        // the branch marked as interrupted.
        QCOMPARE(measurer.sets.size(), 1);
        QCOMPARE(closer.boxes, (QList<QPair<QString, QString>> {{"Application Error", box}}));
        // The single error box was raised with the stays-on-top flag.
        QCOMPARE(closer.staysOnTop, QList<bool>({true}));
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
        QVERIFY(!page.view.isVisible());
        QVERIFY(rig.branch.patchMeasurementInterrupted);
    }

    // While the error box is open, further error, device-state and success reports arrive. The
    // page must still show one box and go back only once.
    void laterEndReportsLeaveThePageOnce()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        ScriptedMeasurer measurer(rig.branch, rig.driver.get(), &rig.transform,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), _utilities);
        PatchSeriesPage page(rig, &measurer);
        MessageBoxCloser closer;
        // While the error box is open, the stopped measurer and the instrument report again.
        closer.whileOpen = [&] {
            emit measurer.sgMeasurementError();
            page.model.onDeviceState();
            emit measurer.sgMeasurementsSuccessful(measurer.sets.first());
        };
        // Only the check pair has been requested at this point, so measurer.sets.first() inside
        // the lambda exists.
        page.view.showPage(PageActionNext);
        emit measurer.sgMeasurementError();
        QCOMPARE(closer.boxes.size(), 1);
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
    }

    void cancelOnTheLastPatchGoesBack()
    {
        // Takes its patch count from the cached full series, so the cancel lands on the last patch
        // that series painted.
        const int total = series().painted.size();
        QVERIFY(total > 2);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        PatchSeriesPage page(rig);
        QSignalSpy sets(rig.measurer.get(), &PatchesMeasurementModel::sgMeasurementsSuccessful);
        MessageBoxCloser closer;
        QString buttonText;
        bool buttonEnabled = true;
        // This connection is made after the page's own, so page.painted already includes the
        // current patch when the count is checked.
        QObject::connect(&page.model, &DisplayMeasurePatchesModel::sgDisplayColor, &page.view, [&] {
            if (page.painted.size() != total)
                return;
            // The button's text and enabled state are read straight after the click, while the
            // page is still stopping.
            QTest::mouseClick(page.cancelButton(), Qt::LeftButton);
            buttonText = page.cancelButton()->text();
            buttonEnabled = page.cancelButton()->isEnabled();
        });
        QVERIFY(page.run());
        QCOMPARE(buttonText, QStringLiteral("Canceling...."));
        QVERIFY(!buttonEnabled);
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
        QVERIFY(closer.boxes.isEmpty());
        QCOMPARE(page.painted.size(), total);
        // The spy counts completed sets: the check pair and the first target set.
        QCOMPARE(sets.size(), 2); // the check and the first set; the second never completed
        QVERIFY(rig.branch.patchMeasurementInterrupted);
        QVERIFY(!page.view.isVisible());
        QVERIFY(!rig.painter.isPainting());
        // The stopped series left a fresh object behind: it asks for its first set again.
        QList<PatchInfo> next;
        // After the stop, the branch's profile object asks for the first target set again, with
        // the same size and first colour as in the full series.
        QVERIFY(DisplayProfileWrapper::getNextDisplayTarget(
            rig.branch.getDisplayProfileObject(), next));
        QCOMPARE(next.size(), series().sets.at(1).size());
        QCOMPARE(next.first().color, series().sets.at(1).first().color);
    }

    void unpluggingMidSeries()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        PatchSeriesPage page(rig);
        MessageBoxCloser closer;
        QObject::connect(&page.model, &DisplayMeasurePatchesModel::sgDisplayColor, &page.view, [&] {
            // Disconnects the instrument in the world state when the sixth patch is painted.
            if (page.painted.size() == 6)
                world.updateState(InstrumentWorld::kSection,
                    [](QJsonObject &s) { s.insert(QStringLiteral("connected"), false); });
        });
        QVERIFY(page.run());
        // Whatever the instrument still had to say arrives and changes nothing.
        settleInstrument();
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
        // Says what happened, not that the readings were wrong.
        QCOMPARE(closer.boxes,
            (QList<QPair<QString, QString>> {{"Application Error",
                "The instrument was unplugged: the patch series was lost. Connect it and try "
                "again."}}));
        // Painting stops at the sixth patch, where the unplug happened.
        QCOMPARE(page.painted.size(), 6);
        QVERIFY(!rig.branch.deviceReady);
        QVERIFY(rig.branch.patchMeasurementInterrupted);
        QVERIFY(!page.view.isVisible());
    }

    void wrongPositionAtStartReadsNothing()
    {
        // Starts with the instrument's dial in the ambient position rather than the default
        // world's setting.
        SimulatedWorldFixture world([](QJsonObject &w) {
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            instrument.insert(QStringLiteral("dial"), QStringLiteral("ambient"));
            w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        PatchSeriesPage page(rig);
        MessageBoxCloser closer;
        // Records the commands sent to the instrument, so the test can show that no Measure
        // command was sent.
        InstrumentConversation conversation;
        QVERIFY(page.run());
        settleInstrument();
        QCOMPARE(closer.boxes,
            (QList<QPair<QString, QString>> {{"Application Error",
                "Tintoro could not detect the display. Check that the device is on the screen "
                "correctly."}}));
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
        // Nothing is painted when the start-up check fails.
        QVERIFY(page.painted.isEmpty());
        QVERIFY(!conversation.commands().contains(QStringLiteral("Measure")));
    }

    void windowCoversTheMeasuredScreen()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        ScriptedMeasurer measurer(rig.branch, rig.driver.get(), &rig.transform,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), _utilities);
        PatchSeriesPage page(rig, &measurer);
        // Hides the cursor after 1 ms of stillness, so the blank-cursor checks do not wait long.
        page.view.setCursorHideInterval(1);
        page.view.showPage(PageActionNext);
        QCOMPARE(page.view.geometry(), QGuiApplication::screens().at(0)->geometry());
        QVERIFY(page.view.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(page.view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(page.cancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(page.cancelButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(page.view.cursor().shape(), Qt::BlankCursor, kHangGuardMs);
        QMouseEvent move(
            QEvent::MouseMove, QPointF(40, 40), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // A mouse move brings the arrow cursor back at once. The next check shows it hides again
        // after the interval.
        QApplication::sendEvent(&page.view, &move);
        QCOMPARE(page.view.cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE_WITH_TIMEOUT(page.view.cursor().shape(), Qt::BlankCursor, kHangGuardMs);

        // Before any colour the window shows its plain background.
        const QColor plain = page.view.palette().color(QPalette::Window);
        // Pixel (5, 5) is sampled as a point of the window background away from the page's
        // controls.
        QCOMPARE(page.view.grab().toImage().pixelColor(5, 5), plain);
        page.view.onDisplayColor(QColor(10, 200, 30));
        page.view.onStatusMessage(QStringLiteral("Approximately 5 minutes remaining..."));
        // Saves a screenshot only when the environment names a directory for it.
        if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
            page.view.grab().save(QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                                      .filePath(QStringLiteral("patches.png")));
        QCOMPARE(page.view.grab().toImage().pixelColor(5, 5), QColor(10, 200, 30));
        // startPainting(false) on the painter returns the window to its plain background.
        rig.painter.startPainting(false);
        QCOMPARE(page.view.grab().toImage().pixelColor(5, 5), plain);
    }

    // Only the forward row without the ignore-no-device setting shows the page. Going backwards or
    // ignoring a missing device skips it.
    void shownOnlyForwards_data()
    {
        QTest::addColumn<bool>("ignoreNoDevice");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("shown");
        QTest::newRow("forwards") << false << int(PageActionNext) << true;
        QTest::newRow("backwards") << false << int(PageActionPrevious) << false;
        QTest::newRow("no device ignored, forwards") << true << int(PageActionNext) << false;
        QTest::newRow("no device ignored, backwards") << true << int(PageActionPrevious) << false;
    }

    void shownOnlyForwards()
    {
        QFETCH(bool, ignoreNoDevice);
        QFETCH(int, action);
        QFETCH(bool, shown);
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        PatchSeriesPage page(rig);
        // Set after the page is built; cleanup restores false afterwards.
        BroltSettings::getInstance()->setValue(BroltSettings::IGNORE_NO_DEVICE_KEY, ignoreNoDevice);
        QCOMPARE(page.model.shouldShowPage(PageAction(action)), shown);
    }
};

int main(int argc, char **argv)
{
    TestHome home;
#ifdef TINTORO_X11_VARIANT
    // Without an X server the xcb platform cannot start; the tests then skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // The platform must be chosen before QApplication is constructed, because that is when Qt
        // loads it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        s_noXServer = true;
    }
#endif
    QApplication app(argc, argv);
    TestPatchSeries test;
    // Records this source file's location, which QFINDTESTDATA uses to resolve test data paths.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_patchseries.moc"
