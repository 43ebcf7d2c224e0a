/*
 * Tests the display branch's contrast pages: the clip test, the maximum-contrast checkbox page and
 * the pre-calibration contrast page, each built on a MeasuringRig inside a SimulatedWorldFixture.
 * The clip test is run through its view's showPage, its patch readings going to a
 * PreCalConstrastModel. That model is either the real one or QualifyingContrastModel, which fixes
 * the qualification result. Outcomes are read from signal spies and branch flags. Other tests
 * cover Back during the series and which pages shouldShowPage lets through for given branch flags.
 */
#include "MeasuringRig.h"

#include <DisplayContrastClipTestModel.h>
#include <DisplayContrastClipTestView.h>
#include <DisplayMaxContrastPageModel.h>
#include <DisplayMaxContrastPageView.h>
#include <DisplayMeasurePreCalContrastModel.h>
#include <MonitorCalibrationIndicatorWindow.h>
#include <PreCalConstrastModel.h>

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

namespace {

// The real patches, with the qualification the test decides.
class QualifyingContrastModel : public PreCalConstrastModel
{
public:
    // Keeps the patches it was given for inspection; when qualifies is false it returns false and
    // leaves indicator untouched, otherwise it reports level.
    bool qualifyClipTest(double &indicator, QList<PatchInfo> patches) override
    {
        readings = patches;
        if (!qualifies)
            return false;
        indicator = level;
        return true;
    }
    bool qualifies = true;
    double level = 0.0;
    QList<PatchInfo> readings;
};

} // namespace

class TestContrastPages : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

private slots:
    void initTestCase()
    {
        // The pump interval is set to zero for the whole test case; the instance is deleted in
        // cleanupTestCase.
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
    }

    void cleanupTestCase() { delete _utilities; }

    void clipTestBounds_data()
    {
        QTest::addColumn<bool>("qualifies");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("passed");
        // A qualifying level passes only strictly inside -0.1 to 0.1: 0.0999 passes, while 0.1,
        // -0.1 and 0.9 fail. Without a qualification result the prior clipTestPassed value is
        // kept.
        QTest::newRow("right on") << true << 0.0 << false << true;
        QTest::newRow("just inside above") << true << 0.0999 << false << true;
        QTest::newRow("upper bound excluded") << true << 0.1 << false << false;
        QTest::newRow("lower bound excluded") << true << -0.1 << false << false;
        QTest::newRow("just inside below") << true << -0.0999 << false << true;
        QTest::newRow("highlights clipped") << true << 0.9 << true << false;
        QTest::newRow("no result keeps a pass") << false << 0.0 << true << true;
        QTest::newRow("no result keeps a fail") << false << 0.0 << false << false;
    }

    void clipTestBounds()
    {
        QFETCH(bool, qualifies);
        QFETCH(double, level);
        QFETCH(bool, before);
        QFETCH(bool, passed);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.clipTestPassed = before;
        QualifyingContrastModel contrast;
        contrast.qualifies = qualifies;
        contrast.level = level;
        DisplayContrastClipTestModel model(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        // A zero patch wait lets the series run without pausing between patches.
        model.setPatchWaitInterval(0);
        DisplayContrastClipTestView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        QSignalSpy colours(&model, &DisplayContrastClipTestModel::sgDisplayColor);
        QSignalSpy completed(&model, &DisplayContrastClipTestModel::sgPageCompleted);
        // Showing the page going forward starts the series; it must complete with Next.
        view.showPage(PageActionNext);
        QVERIFY(completed.wait(20000));
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionNext);
        QCOMPARE(rig.branch.clipTestPassed, passed);
        // White and grey three times each, each read once.
        QCOMPARE(colours.size(), 6);
        QCOMPARE(contrast.readings.size(), 6);
        // Even readings are white and odd ones the 242 grey, and each must carry XYZ data.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(
                contrast.readings.at(i).color, i % 2 ? QColor(242, 242, 242) : QColor(Qt::white));
            QVERIFY(contrast.readings.at(i).measurement.isXYZDataAvailable());
        }
        // The view hides itself once the series completes.
        QVERIFY(!view.isVisible());
    }

    void clipTestReadsLightnessAgainstTheFirstWhite()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        PreCalConstrastModel contrast;
        DisplayContrastClipTestModel model(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        model.setPatchWaitInterval(0);
        DisplayContrastClipTestView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        QSignalSpy completed(&model, &DisplayContrastClipTestModel::sgPageCompleted);
        view.showPage(PageActionNext);
        QVERIFY(completed.wait(20000));
        // A steady gamma-2.2 panel at its nominal contrast: the grey is 95.6 L* below a white
        // of 100, so the clip test passes.
        QVERIFY(rig.branch.clipTestPassed);
        // The real model keeps the first white reading, which the lightness comparison is made
        // against.
        QVERIFY(contrast.measuredWhite().isXYZDataAvailable());
    }

    void backDuringTheSeriesWaitsForTheReading()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        PreCalConstrastModel contrast;
        DisplayContrastClipTestModel model(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        model.setPatchWaitInterval(0);
        DisplayContrastClipTestView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        QSignalSpy completed(&model, &DisplayContrastClipTestModel::sgPageCompleted);
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);
        view.showPage(PageActionNext);
        // Back is clicked straight after the series starts; the page completes only after the
        // reading already under way has arrived.
        QTest::mouseClick(view.indicatorWindow()->backButton(), Qt::LeftButton);
        QVERIFY(completed.isEmpty()); // the reading under way is still to come
        QVERIFY(completed.wait(20000));
        // Completion then reports Previous, and exactly one measurement set was received.
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionPrevious);
        QCOMPARE(readings.size(), 1);
    }

    void maximumContrastCheckBox_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("available");
        // Leaving the box unticked keeps contrast available; ticking it marks the display as
        // having no contrast control.
        QTest::newRow("box untouched") << false << true;
        QTest::newRow("no contrast control") << true << false;
    }

    void maximumContrastCheckBox()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, available);
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        DisplayMaxContrastPageModel model(rig.branch, BroltSettings::getInstance());
        DisplayMaxContrastPageView view(&rig.parentModel, &model, BaseWizardPageComponentAreas());
        QSignalSpy completed(&model, &DisplayMaxContrastPageModel::sgPageCompleted);
        view.showPage(PageActionNext);
        QVERIFY(view.isVisible());
        if (ticked)
            view.findChild<QCheckBox *>("chkDontHaveContrast")->setChecked(true);
        QTest::mouseClick(view.indicatorWindow()->nextButton(), Qt::LeftButton);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(rig.branch.contrastAvailable, available);
        QVERIFY(!view.isVisible());
        // The contrast page follows only for a display with a contrast control.
        rig.branch.getDisplayPresetList();
        rig.branch.setPreCal(true);
        rig.branch.setNativeLuminance(false);
        rig.branch.deviceReady = true;
        PreCalConstrastModel contrast;
        DisplayMeasurePreCalContrastModel contrastPage(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        QCOMPARE(contrastPage.shouldShowPage(PageActionNext), available);
    }

    void passedClipTestSkipsTheContrastPages()
    {
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        rig.branch.setPreCal(true);
        rig.branch.setNativeLuminance(false);
        rig.branch.deviceReady = true;
        rig.branch.contrastAvailable = true;
        PreCalConstrastModel contrast;
        DisplayContrastClipTestModel clip(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        DisplayMaxContrastPageModel maximum(rig.branch, BroltSettings::getInstance());
        DisplayMeasurePreCalContrastModel adjust(
            rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform, &contrast);
        // The clip test shows going forward but not when coming back with Previous.
        QVERIFY(clip.shouldShowPage(PageActionNext));
        QVERIFY(!clip.shouldShowPage(PageActionPrevious));
        QVERIFY(maximum.shouldShowPage(PageActionNext));
        QVERIFY(adjust.shouldShowPage(PageActionNext));
        // A passed clip test hides both the maximum-contrast and adjustment pages.
        rig.branch.clipTestPassed = true;
        QVERIFY(!maximum.shouldShowPage(PageActionNext));
        QVERIFY(!adjust.shouldShowPage(PageActionNext));
        // A series already measured in the run skips them all.
        rig.branch.clipTestPassed = false;
        // Once patch measurement has started in the run, the clip test and maximum-contrast pages
        // are skipped even with a failed clip test.
        rig.branch.patchMeasurementStarted = true;
        QVERIFY(!clip.shouldShowPage(PageActionNext));
        QVERIFY(!maximum.shouldShowPage(PageActionNext));
    }
};

TINTORO_GUI_TEST_MAIN(TestContrastPages)
#include "tst_contrastpages.moc"
