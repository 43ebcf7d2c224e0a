/*
 * Tests the flare page of the display branch by building its model and view on a simulated
 * instrument rig inside a test main window. FlarePage wires the model's progress and completion
 * signals into lists the tests inspect, and runSeries clicks Measure and waits for a new
 * completion result. The tests cover a five-reading series and a repeat of it, a failed reading,
 * bounded retries for readings from another device kind, the space-bar shortcut, and when the page
 * is shown at all. Each test builds its own simulated world and rig, while one Utilities singleton
 * serves the whole run.
 */
#include "../Wizard/WizardTestWindow.h"
#include "MeasuringRig.h"

#include <CxfIO.h>
#include <DisplayMeasureFlarePageModel.h>
#include <DisplayMeasureFlarePageView.h>
#include <VnxColor.h>

#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Counts the colour objects stored under FlareMeasurements in the branch's CxF data, read in XYZ.
// It returns -1 only when the read itself fails, so a test can tell an empty record (0) from an
// unreadable one.
int flareColours(DisplayBranchData &branch)
{
    VnxColor **colors = nullptr;
    unsigned long count = 0;
    const bool read = branch.getCxfIORef()->getColorObjects(
        QStringLiteral("FlareMeasurements"), kVnxColorSpaceXYZ, &colors, &count, true);
    VnxReleaseChart(colors, int(count));
    return read ? int(count) : -1;
}

// The flare page in a stand-in main window with the launcher's dark backdrop.
struct FlarePage
{
    // The initializer list relies on declaration order: dial, backdrop and window are declared
    // before model and view. That way the dial exists when the model is built and the window
    // exists when areas() is called for the view.
    explicit FlarePage(MeasuringRig &rig)
        : model(rig.branch, *rig.driver, BroltSettings::getInstance(), dial,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY))
        , view(&rig.parentModel, &model, areas())
    {
        window.resize(960, 720);
        window.show();
        // For each reading step this records "count/total" and whether the progress bar is visible
        // at that moment. A five-reading series therefore yields "0/5" up to "4/5", with the
        // signal arriving before each reading.
        QObject::connect(&model, &DisplayMeasureFlarePageModel::sgMeasureInProgress, &model,
            [this](int count, int total) {
                progress.append(QStringLiteral("%1/%2").arg(count).arg(total));
                barShown.append(view.progressBar()->isVisible());
            });
        QObject::connect(&model, &DisplayMeasureFlarePageModel::sgFlareMeasurementCompleted, &model,
            [this](bool success) { results.append(success); });
    }

    // Points the window's fullScreenWindow at the backdrop before handing the areas to the view,
    // so the test can watch the backdrop the page shows while it measures.
    const BaseWizardPageComponentAreas &areas()
    {
        window.areas.fullScreenWindow = &backdrop;
        return window.areas;
    }
    QPushButton *measure() const { return view.findChild<QPushButton *>("btnMeasure"); }
    QPushButton *next() const { return window.findChild<QPushButton *>("btnNext"); }
    QString status() const { return view.findChild<QLabel *>("lblMeasureButtonLabel")->text(); }
    bool checkShown() const { return view.findChild<QLabel *>("greenCheckLabel")->isVisible(); }

    // Waits for the result list to grow past its size before the click, not just to be non-empty.
    // This keeps a second series from being satisfied by the first one's result; it gives up after
    // 20 s.
    bool runSeries()
    {
        const int before = results.size();
        QTest::mouseClick(measure(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return results.size() > before; }, 20000);
    }

    FakeDialModel dial;
    QWidget backdrop;
    WizardTestWindow window;
    DisplayMeasureFlarePageModel model;
    DisplayMeasureFlarePageView view;
    QStringList progress;
    QList<bool> barShown;
    QList<bool> results;
};

} // namespace

class TestFlarePage : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

private slots:
    // An event pump interval of zero keeps the simulated instrument's waits from slowing the
    // tests.
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
    }

    void cleanupTestCase() { delete _utilities; }

    void fiveReadingsReachTheProfileOnce()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.setFlareCorrection(true);
        rig.branch.ambientLux = 250.0;
        FlarePage page(rig);
        // Flare correction is switched on for this rig, so the page must be offered when going
        // forward.
        QVERIFY(page.model.shouldShowPage(PageActionNext));
        page.view.showPage(PageActionNext);
        settleInstrument();
        QVERIFY(page.measure()->isEnabled());
        // No flare readings exist yet, so Measure is offered but the wizard's Next is not.
        QVERIFY(!page.next()->isEnabled());

        QVERIFY(page.runSeries());
        QCOMPARE(page.results, QList<bool>({true}));
        QCOMPARE(page.progress, QStringList({"0/5", "1/5", "2/5", "3/5", "4/5"}));
        // The bar must have been visible at every progress step, and it is hidden again once the
        // series ends.
        QVERIFY(!page.barShown.contains(false));
        QVERIFY(!page.view.progressBar()->isVisible());
        QVERIFY(!page.backdrop.isVisible());
        QCOMPARE(rig.branch.flareMeasurements.size(), 5);
        QCOMPARE(flareColours(rig.branch), 5);
        QVERIFY(page.checkShown());
        QCOMPARE(page.status(), QStringLiteral("Measurement complete. Flare detected."));
        QVERIFY(page.next()->isEnabled());
        // A screenshot of the finished page is saved only when TINTORO_SHOT_DIR is set.
        if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
            page.window.grab().save(QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                                        .filePath(QStringLiteral("flare.png")));

        // A second series (the page is shown again) replaces the first in the run's record.
        page.view.showPage(PageActionNext);
        QVERIFY(page.measure()->isEnabled());
        QVERIFY(page.runSeries());
        QCOMPARE(page.results, QList<bool>({true, true}));
        // Still five, not ten: the second series replaces the first in the branch and in the CxF
        // record.
        QCOMPARE(rig.branch.flareMeasurements.size(), 5);
        QCOMPARE(flareColours(rig.branch), 5);

        // Once the series is complete the diffuser no longer matters; a lost instrument does.
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("dial"), QStringLiteral("ambient")); });
        // Turning the dial away from the display after completion leaves Next enabled.
        settleInstrument();
        QVERIFY(page.next()->isEnabled());
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("connected"), false); });
        settleInstrument();
        // Losing the instrument disables Next and shows the not-connected text instead.
        QVERIFY(!page.next()->isEnabled());
        QCOMPARE(page.view.findChild<QLabel *>("lblNotConnectedString")->text(),
            QStringLiteral("Tintoro Display not connected. Please connect now."));
    }

    void failedReadingShowsNoCheckMark()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.setFlareCorrection(true);
        FlarePage page(rig);
        page.view.showPage(PageActionNext);
        settleInstrument();
        // The simulated instrument is made to fail its Measure command with an error before the
        // series starts.
        world.updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", "error"}, {"code", 8}}});
        });
        QVERIFY(page.runSeries());
        QCOMPARE(page.results, QList<bool>({false}));
        QVERIFY(!page.checkShown());
        QCOMPARE(page.status(),
            QStringLiteral("Error encountered while taking flare measurements. Click Measure to "
                           "re-take measurements."));
        QVERIFY(page.measure()->isEnabled());
        // Without flare readings the wizard does not go on; Measure takes them again.
        QVERIFY(!page.next()->isEnabled());
        // 0 rather than -1: the record is readable but holds no flare colours.
        QCOMPARE(flareColours(rig.branch), 0);
    }

    void unusableReadingsAreRetriedABoundedNumberOfTimes()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.setFlareCorrection(true);
        FlarePage page(rig);
        page.view.showPage(PageActionNext);
        settleInstrument();
        // The series is started on the model directly, and readings are then fed in through the
        // driver's signal.
        page.model.onMeasureClicked();
        // The instrument answers, but for another instrument kind.
        PatchMeasurementData reading;
        reading.xyz[0] = reading.xyz[1] = reading.xyz[2] = 0.5;
        // One emission more than MAX_REPEATED_READINGS: the page must give up with a single false
        // result and store nothing.
        for (int i = 0; i <= DisplayMeasureFlarePageModel::MAX_REPEATED_READINGS; ++i)
            emit rig.driver->sgMeasurementSetReceived({reading}, DeviceBrolt);
        QCOMPARE(page.results, QList<bool>({false}));
        QVERIFY(rig.branch.flareMeasurements.isEmpty());
        // Readings still on their way change nothing.
        settleInstrument();
        QCOMPARE(page.results, QList<bool>({false}));
        QVERIFY(!page.checkShown());
    }

    void spaceBarMeasuresOnlyWhenMeasureIsOffered()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.setFlareCorrection(true);
        FlarePage page(rig);
        page.view.showPage(PageActionNext);
        settleInstrument();
        // With Measure disabled, Space starts nothing, so no progress step is recorded.
        page.measure()->setEnabled(false);
        QTest::keyClick(&page.view, Qt::Key_Space);
        QVERIFY(page.progress.isEmpty());
        page.measure()->setEnabled(true);
        QTest::keyClick(&page.view, Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return !page.results.isEmpty(); }, 20000));
        QCOMPARE(page.results, QList<bool>({true}));
    }

    // Only the first row expects the page: flare correction off hides it, and so does a projector
    // even with flare correction on.
    void shownOnlyWithFlareCorrection_data()
    {
        QTest::addColumn<bool>("flare");
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("shown");
        QTest::newRow("flare correction") << true << int(LCD) << true;
        QTest::newRow("no flare correction") << false << int(LCD) << false;
        QTest::newRow("projector") << true << int(PROJECTOR) << false;
    }

    void shownOnlyWithFlareCorrection()
    {
        QFETCH(bool, flare);
        QFETCH(int, monitorType);
        QFETCH(bool, shown);
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        rig.branch.setFlareCorrection(flare);
        rig.branch.monitorType = MonitorType(monitorType);
        FakeDialModel dial;
        DisplayMeasureFlarePageModel model(
            rig.branch, *rig.driver, BroltSettings::getInstance(), dial, nullptr);
        QCOMPARE(model.shouldShowPage(PageActionNext), shown);
    }
};

TINTORO_GUI_TEST_MAIN(TestFlarePage)
#include "tst_flarepage.moc"
