/*
 * Tests the page that measures the display's white, against a simulated instrument world. A
 * MeasuringRig supplies the branch, driver, colour transform and painter; the model and view are
 * built over them, and showPage(PageActionNext) starts a measurement that ends in sgPageCompleted.
 * The tests check that native luminance and native white are both taken from the single white
 * reading, which runs show the page, and that a failed reading goes back with PageActionPrevious
 * after one message box.
 */
#include "MeasuringRig.h"

#include <DisplayMeasureWhiteModel.h>
#include <DisplayMeasureWhiteView.h>

#include <QJsonArray>
#include <QtTest>

class TestWhitePage : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
    }

    // The Utilities instance taken in initTestCase is deleted once all tests are done.
    void cleanupTestCase() { delete _utilities; }

    void nativeTargetsFromOneReading_data()
    {
        QTest::addColumn<bool>("nativeLuminance");
        QTest::addColumn<bool>("nativeWhite");
        QTest::newRow("native luminance") << true << false;
        QTest::newRow("native white") << false << true;
        QTest::newRow("both") << true << true;
    }

    void nativeTargetsFromOneReading()
    {
        QFETCH(bool, nativeLuminance);
        QFETCH(bool, nativeWhite);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.monitor.isEnableTavrel = true;
        rig.branch.setDisplayPreset(DisplayBranchData::PRESET_KEYNAME_ADVANCED);
        rig.branch.setNativeLuminance(nativeLuminance);
        rig.branch.setTargetLuminance(120.0);
        rig.branch.setWhitePoint(nativeWhite ? WhitePointNative : WhitePointD65);
        DisplayMeasureWhiteModel model(rig.branch, rig.driver.get(), &rig.transform);
        // A zero wait between patches keeps the measurement fast enough for the 20000 ms wait
        // below.
        model.setPatchWaitInterval(0);
        DisplayMeasureWhiteView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        // The page is entered only when going forward; going back skips it.
        QVERIFY(model.shouldShowPage(PageActionNext));
        QVERIFY(!model.shouldShowPage(PageActionPrevious));
        QSignalSpy completed(&model, &DisplayMeasureWhiteModel::sgPageCompleted);
        view.showPage(PageActionNext);
        QCOMPARE(view.measurementColor(), QColor(Qt::white));
        QVERIFY(completed.wait(20000));
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionNext);
        QVERIFY(!view.isVisible());

        // TruePanel gives the white the simulated world really emits, the truth the stored values
        // are checked against.
        const TruePanel panel(world);
        const QVector<double> white = panel.xyz(Qt::white);
        // Native luminance must equal the Y of that white to within 1e-6; otherwise the preset 120
        // stays.
        if (nativeLuminance)
            QVERIFY2(qAbs(rig.branch.targetLuminance() - white[1]) < 1e-6,
                qPrintable(QString::number(rig.branch.targetLuminance())));
        else
            QCOMPARE(rig.branch.targetLuminance(), 120.0);
        PatchMeasurementData stored;
        const bool hasWhite = rig.branch.whitePointValue(stored);
        if (nativeWhite) {
            QVERIFY(hasWhite);
            // Chromaticity is x = X/(X+Y+Z) and y = Y/(X+Y+Z); for X 95, Y 100, Z 105 the sum is
            // 300, so x is about 0.3167 and y about 0.3333.
            const double sum = white[0] + white[1] + white[2];
            QVERIFY(qAbs(stored.yxy[1] - white[0] / sum) < 1e-6);
            QVERIFY(qAbs(stored.yxy[2] - white[1] / sum) < 1e-6);
            QVERIFY(qAbs(stored.xyz[1] - white[1]) < 1e-3);
        }
    }

    void shownOnlyForDdcDisplays_data()
    {
        QTest::addColumn<bool>("ddc");
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("shown");
        // Shown only for an LCD with isEnableTavrel set; a projector is skipped even with it set.
        QTest::newRow("DDC display") << true << int(LCD) << true;
        QTest::newRow("no DDC") << false << int(LCD) << false;
        QTest::newRow("projector") << true << int(PROJECTOR) << false;
    }

    void shownOnlyForDdcDisplays()
    {
        QFETCH(bool, ddc);
        QFETCH(int, monitorType);
        QFETCH(bool, shown);
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        rig.monitor.isEnableTavrel = ddc;
        rig.branch.monitorType = MonitorType(monitorType);
        rig.branch.setWhitePoint(WhitePointNative);
        DisplayMeasureWhiteModel model(rig.branch, rig.driver.get(), &rig.transform);
        QCOMPARE(model.shouldShowPage(PageActionNext), shown);
    }

    void failedReadingGoesBackWithAMessage()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        // Makes the instrument's Measure command fail with an error entry, so the white reading
        // cannot succeed.
        world.updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", "error"}, {"code", 8}}});
        });
        MeasuringRig rig(*_utilities);
        rig.monitor.isEnableTavrel = true;
        rig.branch.setWhitePoint(WhitePointNative);
        DisplayMeasureWhiteModel model(rig.branch, rig.driver.get(), &rig.transform);
        model.setPatchWaitInterval(0);
        DisplayMeasureWhiteView view(
            &rig.parentModel, &model, &rig.painter, BaseWizardPageComponentAreas());
        // Records each message box that appears, so the test can count them and read their text.
        MessageBoxCloser closer;
        QSignalSpy completed(&model, &DisplayMeasureWhiteModel::sgPageCompleted);
        view.showPage(PageActionNext);
        QVERIFY(completed.wait(20000));
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionPrevious);
        QCOMPARE(closer.boxes.size(), 1);
        QVERIFY(closer.boxes.first().second.contains(QStringLiteral("could not measure")));
        QVERIFY(!view.isVisible());
    }
};

TINTORO_GUI_TEST_MAIN(TestWhitePage)
#include "tst_whitepage.moc"
