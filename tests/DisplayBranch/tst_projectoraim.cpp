/*
 * Drives the projector aiming page with a scripted measurer in place of the instrument: the test
 * feeds readings for a white patch and four edge bands, then checks whether the page finishes or
 * says which way the instrument points. AimPage wires the measurer, the page model and its view
 * together, and records the completion actions and bands the model announces. A pass starts with
 * showPage, which requests a chart; answerPass then plays the white reading and, once the model
 * has asked for a single measurement, the band readings. Further cases cover where bands are drawn
 * and an instrument that is not connected.
 */
#include "MeasuringRig.h"

#include <DisplayProjectorAngleFinderPageModel.h>
#include <DisplayProjectorAngleFinderPageView.h>
#include <ModelConfiguration.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

using Model = DisplayProjectorAngleFinderPageModel;

// The measurer, answered by the test: what a projector's image gives when the instrument looks
// at it from a chosen angle.
class ScriptedMeasurer : public PatchesMeasurementModel
{
public:
    using PatchesMeasurementModel::PatchesMeasurementModel;
    // Counts each chart request and at once echoes every patch's colour through sgDisplayColor,
    // always reporting success; the readings themselves arrive only when the test emits them.
    bool measurePatches(QList<PatchInfo> patches, bool) override
    {
        ++charts;
        for (const PatchInfo &patch : patches)
            emit sgDisplayColor(patch.color);
        return true;
    }
    // Single measurements are only counted; answerPass uses the count to tell whether the model is
    // waiting for band readings.
    void measureSinglePatchDoNotUpdateDisplay(bool) override { ++singles; }
    int charts = 0;
    int singles = 0;
};

// A neutral reading: a and b are zero, so two readings differ only in lightness, and a band read
// at white − delta lies exactly delta away from white; xyz is fixed at 50.
PatchMeasurementData labReading(double lightness)
{
    PatchMeasurementData reading;
    reading.lab[0] = lightness;
    reading.lab[1] = 0.0;
    reading.lab[2] = 0.0;
    reading.xyz[0] = reading.xyz[1] = reading.xyz[2] = 50.0;
    return reading;
}

// Members are built in declaration order, measurer before model and model before view, which the
// constructor relies on because each one is given a pointer to the one before it.
struct AimPage
{
    explicit AimPage(MeasuringRig &rig, Utilities &utilities)
        : measurer(rig.branch, rig.driver.get(), &rig.transform, nullptr, &utilities)
        , model(rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform,
              MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), nullptr, &utilities,
              new ModelConfiguration, &measurer)
        , view(&rig.parentModel, &model, BaseWizardPageComponentAreas())
    {
        // Records every completion and every announced band, in order, so the tests can compare
        // whole sequences.
        QObject::connect(&model, &Model::sgPageCompleted, &model,
            [this](PageAction action) { completed.append(action); });
        QObject::connect(&model, &Model::sgShowNextBarState, &model,
            [this](Model::Position position) { bands.append(int(position)); });
    }

    // One pass: the white, then the four bands darker by the given delta E.
    void answerPass(double whiteLightness, const QList<double> &deltas)
    {
        // The white reading arrives as the chart result; each band then arrives as a single
        // measurement of lightness white minus delta, e.g. 80 − 2.8 = 77.2.
        PatchInfo white(QColor(255, 255, 255));
        white.setMeasuredColor(labReading(whiteLightness));
        emit measurer.sgMeasurementsSuccessful({white});
        for (double delta : deltas) {
            if (measurer.singles == 0)
                return;
            emit measurer.sgSingleMeasurementsSuccessful(labReading(whiteLightness - delta));
        }
    }

    // Both helpers expect the view to hold widgets with these object names.
    QString message() const { return view.findChild<QLabel *>("messageLabel")->text(); }
    bool messageShown() const { return view.findChild<QWidget *>("messagePanel")->isVisible(); }

    ScriptedMeasurer measurer;
    Model model;
    DisplayProjectorAngleFinderPageView view;
    QList<PageAction> completed;
    QList<int> bands;
};

} // namespace

class TestProjectorAim : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

private slots:
    void initTestCase()
    {
        // The same instance is handed to every rig and page, and it is deleted once at the end.
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
    }

    void cleanupTestCase() { delete _utilities; }

    // A pass is expected to finish when the largest band delta is at most 3.0 and the white
    // lightness is at least 60; otherwise the message names the side with the largest delta, and
    // top wins a tie with left. With white at 59.9 no bands are sent, because no band measurement
    // is expected to be requested.
    void aimFromTheBands_data()
    {
        QTest::addColumn<double>("white");
        QTest::addColumn<QList<double>>("deltas"); // top, right, bottom, left
        QTest::addColumn<QString>("message"); // empty: aimed, the wizard moves on
        const QString align = QStringLiteral(
            "Align Tintoro until the optics are pointing at the center of the projected image "
            "and then try again.");
        QTest::newRow("aimed") << 80.0 << QList<double> {1.2, 2.8, 0.5, 2.9} << QString();
        QTest::newRow("largest exactly at the limit")
            << 80.0 << QList<double> {3.0, 1.0, 1.0, 1.0} << QString();
        QTest::newRow("top and left tie: top")
            << 80.0 << QList<double> {4.0, 1.0, 1.0, 4.0}
            << QStringLiteral("The Tintoro is pointing too high.  <br>") + align;
        QTest::newRow("too far right")
            << 80.0 << QList<double> {0.5, 5.0, 0.5, 0.5}
            << QStringLiteral("Tintoro is pointing too far right.  <br>") + align;
        QTest::newRow("too low") << 80.0 << QList<double> {1.0, 1.0, 6.0, 2.0}
                                 << QStringLiteral("The Tintoro is pointing too low.  <br>")
                + align;
        QTest::newRow("too far left")
            << 80.0 << QList<double> {1.0, 1.0, 2.0, 3.5}
            << QStringLiteral("Tintoro is pointing too far left.  <br>") + align;
        QTest::newRow("white exactly at the lightness limit")
            << 60.0 << QList<double> {1.0, 1.0, 1.0, 1.0} << QString();
        QTest::newRow("white too dark")
            << 59.9 << QList<double> {}
            << QStringLiteral("Tintoro could not detect the projected image. <br>Align Tintoro "
                              "so that the optics are pointing at the center of the projected "
                              "image and then try again.");
    }

    void aimFromTheBands()
    {
        QFETCH(double, white);
        QFETCH(QList<double>, deltas);
        QFETCH(QString, message);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        // Set before the page is built; the page must be offered only when moving forward.
        rig.branch.monitorType = PROJECTOR;
        AimPage page(rig, *_utilities);
        QVERIFY(page.model.shouldShowPage(PageActionNext));
        QVERIFY(!page.model.shouldShowPage(PageActionPrevious));
        page.view.showPage(PageActionNext);
        // Showing the page starts one pass at once, so exactly one chart has been requested before
        // any answer arrives.
        QCOMPARE(page.measurer.charts, 1);
        page.answerPass(white, deltas);

        if (message.isEmpty()) {
            QCOMPARE(page.completed, QList<PageAction>({PageActionNext}));
            // The bands are announced in the same order as the deltas: top, right, bottom, left.
            QCOMPARE(page.bands, QList<int>({Model::High, Model::Right, Model::Low, Model::Left}));
            QVERIFY(!page.view.isVisible());
            return;
        }
        QVERIFY(page.completed.isEmpty());
        QVERIFY(page.messageShown());
        QCOMPARE(page.message(), message);
        // The screen turns grey under the message, without a band.
        const QImage shown = page.view.grab().toImage();
        // Pixel (2, 2) is plain grey, so no band is left drawn under the message.
        QCOMPARE(shown.pixelColor(2, 2), QColor(100, 100, 100));

        // Try Again starts a new pass; Cancel goes back.
        QTest::mouseClick(page.view.findChild<QPushButton *>("tryAgainButton"), Qt::LeftButton);
        // completed stays empty through Try Again, so the PageActionPrevious from Cancel is its
        // only entry.
        QCOMPARE(page.measurer.charts, 2);
        QVERIFY(!page.messageShown());
        QTest::mouseClick(page.view.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
    }

    void bandsAreDrawnAlongTheEdges_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QPoint>("black");
        QTest::addColumn<QPoint>("white");
        // Each band is 80 pixels thick along its edge, and the black and white points straddle its
        // inner border; negative coordinates count from the right or the bottom, so x = -80 means
        // width − 80.
        QTest::newRow("top") << int(Model::High) << QPoint(400, 79) << QPoint(400, 80);
        QTest::newRow("right") << int(Model::Right) << QPoint(-80, 300) << QPoint(-81, 300);
        QTest::newRow("bottom") << int(Model::Low) << QPoint(400, -80) << QPoint(400, -81);
        QTest::newRow("left") << int(Model::Left) << QPoint(79, 300) << QPoint(80, 300);
    }

    void bandsAreDrawnAlongTheEdges()
    {
        QFETCH(int, band);
        QFETCH(QPoint, black);
        QFETCH(QPoint, white);
        SimulatedWorldFixture world;
        MeasuringRig rig(*_utilities);
        rig.branch.monitorType = PROJECTOR;
        AimPage page(rig, *_utilities);
        page.view.showPage(PageActionNext);
        page.view.onNextBarState(Model::Position(band));
        const QImage shown = page.view.grab().toImage();
        // On an 800-pixel-wide image, x = -80 becomes 720.
        const auto at = [&shown](const QPoint &p) {
            return QPoint(p.x() < 0 ? shown.width() + p.x() : p.x(),
                p.y() < 0 ? shown.height() + p.y() : p.y());
        };
        QCOMPARE(shown.pixelColor(at(black)), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(at(white)), QColor(Qt::white));
    }

    void unusableInstrumentGoesBackWithoutAPass()
    {
        // The world's JSON is edited before use; toObject returns a copy, so the edited instrument
        // must be inserted back into the world.
        SimulatedWorldFixture world([](QJsonObject &w) {
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            instrument.insert(QStringLiteral("connected"), false);
            w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        rig.branch.monitorType = PROJECTOR;
        AimPage page(rig, *_utilities);
        page.view.showPage(PageActionNext);
        // With no connected instrument, showing the page must go straight back without requesting
        // a chart.
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
        QCOMPARE(page.measurer.charts, 0);
    }
};

TINTORO_GUI_TEST_MAIN(TestProjectorAim)
#include "tst_projectoraim.moc"
