/*
 * Tests the patch-measurement model against a simulated instrument world. Each test builds a Rig
 * that wires a display branch, a driver and the model together and logs paints, settle waits and
 * readings, in order, into one shared event list. The tests then check that list and the returned
 * readings. TruePanel computes the XYZ that the world's panel should give, without the instrument,
 * so readings can be compared with it. Cases cover a full series with a matching and a mismatched
 * matrix, a stop partway through, an instrument failure, a device that is not ready, and a single
 * reading that may record a projector matrix.
 */
#include "../Common/HangGuard.h"
#include "../Common/InstrumentConversation.h"
#include "../Common/TestHome.h"
#include "../VarnexDevice/SimulatedWorldFixture.h"

#include <BroltSettings.h>
#include <ColorTransform.h>
#include <DeviceProfileRecordManager.h>
#include <DeviceProfileRecordWriter.h>
#include <DisplayBranchData.h>
#include <DisplaySimulation.h>
#include <InstrumentWorld.h>
#include <KeloD3Driver.h>
#include <KeloD3PatchesMeasurementModel.h>
#include <KeloD3SDKWrapper.h>
#include <MeasurementLogger.h>
#include <MonitorInfo.h>
#include <PanelModel.h>
#include <Utilities.h>
#include <World.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// The full-screen patch window of the measured display.
class PatchWindow : public QWidget
{
public:
    // Colour filled over the whole window; the Rig sets it on each sgDisplayColor just before
    // repainting.
    QColor colour = Qt::black;

    // Returns false if the window is not exposed within kHangGuardMs, so a test fails instead of
    // measuring a window that never appeared.
    bool showOnWholeScreen()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        showFullScreen();
        return QTest::qWaitForWindowExposed(this, kHangGuardMs);
    }

protected:
    // Fills the entire widget rectangle, so every visible pixel shows the current patch colour.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour); }
};

// The XYZ the test world's panel gives a colour, worked out without the instrument.
struct TruePanel
{
    // Loads the world at the fixture's path and parses the panel of its first display; at(0)
    // requires the world to hold at least one display.
    explicit TruePanel(const SimulatedWorldFixture &world)
    {
        World w;
        World::load(world.worldPath(), w, nullptr);
        PanelModel::fromJson(w.displays().at(0).panel, panel, nullptr);
    }
    // Simulates the panel's radiance for the colour's 8-bit RGB with empty extra inputs and a
    // default RoomLight, and returns X, Y, Z in the same order as PatchMeasurementData::xyz.
    QVector<double> xyz(const QColor &c) const
    {
        const auto t = DisplaySimulation(panel, {}, {}, RoomLight())
                           .radiance(c.red(), c.green(), c.blue())
                           .tristimulus();
        return {t.X, t.Y, t.Z};
    }
    PanelModel panel;
};

double largestRelativeError(const PatchMeasurementData &m, const QVector<double> &expected)
{
    double worst = 0.0;
    for (int c = 0; c < 3; ++c)
        worst = qMax(worst, qAbs(m.xyz[c] - expected[c]) / qMax(1e-9, expected[c]));
    return worst;
}

// One display run measuring patches on the instrument's display.
struct Rig
{
    // Order matters here: the monitor is filled and appended before setMonitorIndex(0), and the
    // driver is initialised before the model, which is handed driver.get().
    explicit Rig(Utilities &utilities)
        : branch(BroltSettings::getInstance(), &utilities)
        , records(new DeviceProfileRecordWriter)
    {
        monitor.monitorDisplayName = QStringLiteral("ColorView 24");
        monitor.monitorIndex = 0;
        monitor.monitorMatrixCalibration = QStringLiteral("Generic Type 9");
        // The branch keeps a pointer to the member monitor; monitor is declared first, so it is
        // destroyed after branch.
        branch.monitorsInfo.append(&monitor);
        branch.setMonitorIndex(0);
        // The model only takes readings while this is true; instrumentErrorsAndNotReady clears it
        // to check that.
        branch.deviceReady = true;
        driver = std::make_unique<KeloD3Driver>(
            new KeloD3SDKWrapper(BroltSettings::getInstance(), utilities, &branch));
        driver->initializeDriver(DeviceKeloD3);
        model = std::make_unique<KeloD3PatchesMeasurementModel>(branch, &records, driver.get(),
            &transform, MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), &utilities);
        // Replaces real sleeping with a log entry "settle <ms>", so settle times are checked as
        // events and the test does not wait for them.
        model->setSleeper(
            [this](unsigned long ms) { events.append(QStringLiteral("settle %1").arg(ms)); });
        // Logs "measure" each time the driver reports that a reading has started.
        QObject::connect(driver.get(), &BroltDriver::sgDeviceMeasuring, driver.get(),
            [this] { events.append(QStringLiteral("measure")); });
        // Each connection uses its sender as context, so the lambda is dropped together with the
        // model or driver it listens to.
        QObject::connect(model.get(), &PatchesMeasurementModel::sgDisplayColor, model.get(),
            [this](const QColor &colour) {
                window.colour = colour;
                // repaint paints at once rather than queuing an update, so the patch is on screen
                // before the event is logged and before the model goes on to settle.
                window.repaint();
                events.append(QStringLiteral("paint ") + colour.name());
            });
    }

    MonitorInfo monitor;
    DisplayBranchData branch;
    DeviceProfileRecordManager records;
    ColorTransform transform;
    // The unique_ptrs are declared after branch, records and transform, so driver and model are
    // destroyed before the objects they were given.
    std::unique_ptr<KeloD3Driver> driver;
    std::unique_ptr<KeloD3PatchesMeasurementModel> model;
    PatchWindow window;
    // Ordered log shared by the sleeper and the signal lambdas; the tests compare it whole or
    // filter it by prefix.
    QStringList events;
};

// Wraps each colour in a PatchInfo and keeps the given order, which the tests rely on when
// matching readings to colours.
QList<PatchInfo> patchesOf(const QList<QColor> &colours)
{
    QList<PatchInfo> patches;
    for (const QColor &c : colours)
        patches.append(PatchInfo(c));
    return patches;
}

const QList<QColor> kColours {
    QColor(200, 40, 40), QColor(30, 180, 60), QColor(30, 60, 220), QColor(128, 128, 128)};

} // namespace

class TestPatchesMeasurement : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0); // the instrument layer pumps for itself
    }

    // Deletes the instance fetched in initTestCase once all test functions have run.
    void cleanupTestCase() { delete _utilities; }

    // The matching row requires readings equal to the true panel XYZ; the mismatched row requires
    // at least one reading to differ by more than 0.5 %.
    void eachReadingIsOfItsOwnPatch_data()
    {
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<bool>("faithful");
        QTest::newRow("the panel's matrix") << "Generic Type 9" << true;
        QTest::newRow("an OLED matrix on a white-LED panel") << "Generic Type 15" << false;
    }

    void eachReadingIsOfItsOwnPatch()
    {
        QFETCH(QString, matrix);
        QFETCH(bool, faithful);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        Rig rig(*_utilities);
        // Overrides the matrix the Rig constructor set, before any measurement starts.
        rig.monitor.monitorMatrixCalibration = matrix;
        QVERIFY(rig.window.showOnWholeScreen());
        // Spies are attached before measurePatches so an early signal cannot be missed.
        QSignalSpy done(rig.model.get(), &PatchesMeasurementModel::sgMeasurementsSuccessful);
        QSignalSpy errors(rig.model.get(), &PatchesMeasurementModel::sgMeasurementError);

        QVERIFY(rig.model->measurePatches(patchesOf(kColours), false));
        QVERIFY(done.wait(kHangGuardMs));
        QVERIFY(errors.isEmpty());

        // Each colour painted, settled for the configured time, then read, one at a time.
        QStringList expected;
        // Three events per colour, so four colours give twelve entries, in colour order.
        for (const QColor &c : kColours)
            expected << QStringLiteral("paint ") + c.name() << QStringLiteral("settle 100")
                     << QStringLiteral("measure");
        QCOMPARE(rig.events, expected);

        // The first argument of the first success signal carries the measured patch list.
        const auto measured = done.first().first().value<QList<PatchInfo>>();
        QCOMPARE(measured.size(), kColours.size());
        const TruePanel panel(world);
        double worst = 0.0;
        for (int i = 0; i < kColours.size(); ++i) {
            // Readings come back in the order the colours were given.
            QCOMPARE(measured.at(i).color, kColours.at(i));
            const double error
                = largestRelativeError(measured.at(i).measurement, panel.xyz(kColours.at(i)));
            // Only matching rows must agree within 1e-6; worst is tracked for both rows so the
            // mismatched row can check its deviation after the loop.
            if (faithful)
                QVERIFY2(error < 1e-6,
                    qPrintable(QStringLiteral("patch %1 off by %2").arg(i).arg(error)));
            worst = qMax(worst, error);
        }
        // Through another technology's matrix the readings are off by what the matrix corrects.
        if (!faithful)
            QVERIFY2(worst > 0.005, qPrintable(QString::number(worst)));
    }

    // Stops the series when the second colour is shown, then checks that exactly one error
    // arrives, that the series does not succeed, and that the model can run a fresh series
    // afterwards.
    void stopMidList()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        Rig rig(*_utilities);
        QVERIFY(rig.window.showOnWholeScreen());
        QSignalSpy done(rig.model.get(), &PatchesMeasurementModel::sgMeasurementsSuccessful);
        QSignalSpy errors(rig.model.get(), &PatchesMeasurementModel::sgMeasurementError);
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);
        // Connected after the Rig's own slot, and Qt calls slots in connection order, so the
        // second paint is logged before the stop. That is why two paints are counted.
        connect(rig.model.get(), &PatchesMeasurementModel::sgDisplayColor, this,
            [&](const QColor &colour) {
                if (colour == kColours.at(1))
                    rig.model->stopMeasurePatches();
            });
        QVERIFY(rig.model->measurePatches(patchesOf(kColours), false));
        QVERIFY(errors.wait(kHangGuardMs));
        QCOMPARE(errors.size(), 1);
        QVERIFY(done.isEmpty());
        QCOMPARE(rig.events.filter(QStringLiteral("paint")).size(), 2);

        // The series has let go of the driver: later readings reach nobody through it.
        QVERIFY(rig.driver->startMeasurement(DeviceKeloD3));
        // A raw driver reading after the stop must neither add an error nor produce a success.
        QVERIFY(readings.wait(kHangGuardMs));
        QCOMPARE(errors.size(), 1);
        QVERIFY(done.isEmpty());

        // A new series after the stop runs to its end, each reading taken once.
        QVERIFY(rig.model->measurePatches(patchesOf({kColours.at(2), kColours.at(3)}), false));
        QVERIFY(done.wait(kHangGuardMs));
        // The second series has two patches, and its result must hold exactly two.
        QCOMPARE(done.first().first().value<QList<PatchInfo>>().size(), 2);
        QCOMPARE(errors.size(), 1);
    }

    void instrumentErrorsAndNotReady()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        // Adds a failure entry for the Measure command to the world state before the Rig is built.
        world.updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", "error"}, {"code", 8}}});
        });
        Rig rig(*_utilities);
        QSignalSpy errors(rig.model.get(), &PatchesMeasurementModel::sgMeasurementError);
        QVERIFY(rig.model->measurePatches(patchesOf(kColours), false));
        QVERIFY(errors.wait(kHangGuardMs));
        // The failure on the first reading ends the series after one paint.
        QCOMPARE(rig.events.filter(QStringLiteral("paint")).size(), 1);

        // Without a ready instrument the colour is shown, but nothing is read.
        rig.branch.deviceReady = false;
        // Clears the log so only the not-ready run is compared.
        rig.events.clear();
        QVERIFY(rig.model->measurePatches(patchesOf(kColours), false));
        // No wait comes before this comparison, so the paint and the settle happen within
        // measurePatches itself, and no "measure" follows them.
        QCOMPARE(rig.events,
            QStringList({QStringLiteral("paint ") + kColours.first().name(),
                QStringLiteral("settle 100")}));
        // An empty patch list is refused.
        QVERIFY(!rig.model->measurePatches({}, false));
    }

    // The projector row expects two SetAttribute commands before Measure and a new matrix; the LCD
    // row expects Measure alone and no matrix change.
    void singleReadingAndProjectorMatrix_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("projector") << int(PROJECTOR) << "Generic Type 22"
                                   << QStringList {"SetAttribute", "SetAttribute", "Measure"};
        QTest::newRow("LCD") << int(LCD) << "Generic Type 9" << QStringList {"Measure"};
    }

    void singleReadingAndProjectorMatrix()
    {
        QFETCH(int, monitorType);
        QFETCH(QString, matrix);
        QFETCH(QStringList, commands);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        Rig rig(*_utilities);
        rig.branch.monitorType = MonitorType(monitorType);
        // Reads the calibration matrix stored for the rig's display record, looked up by display
        // type, the monitor's name and an empty second key.
        const auto recordedMatrix = [&rig] {
            return rig.records
                .getDeviceProfileRecord(
                    DeviceTypeDisplay, QStringLiteral("ColorView 24"), QString())
                .calibrationMatrix;
        };
        const QString recordedBefore = recordedMatrix();
        InstrumentConversation conversation;
        QSignalSpy single(
            rig.model.get(), &PatchesMeasurementModel::sgSingleMeasurementsSuccessful);
        rig.model->measureSinglePatchDoNotUpdateDisplay(false);
        QVERIFY(single.wait(kHangGuardMs));
        QCOMPARE(conversation.commands(), commands);
        // The Rig set the LCD row's matrix, so the LCD row checks that it is unchanged, while the
        // projector row checks that the single reading set it.
        QCOMPARE(rig.monitor.monitorMatrixCalibration, matrix);
        // Only the projector row changes the recorded matrix; the LCD row must leave the record as
        // it was before.
        QCOMPARE(recordedMatrix(), monitorType == PROJECTOR ? matrix : recordedBefore);
        // Before any series the wait is the measurer's own 300 ms; no colour is shown.
        QCOMPARE(
            rig.events, QStringList({QStringLiteral("settle 300"), QStringLiteral("measure")}));
        // The single-reading signal's first argument must carry XYZ data.
        QVERIFY(single.first().first().value<PatchMeasurementData>().isXYZDataAvailable());
    }
};

TINTORO_GUI_TEST_MAIN(TestPatchesMeasurement)
#include "tst_patchesmeasurement.moc"
