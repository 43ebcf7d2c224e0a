#include "../Common/HangGuard.h"
#include "../Wizard/WizardTestWindow.h"
#include "MeasuringRig.h"

#include <DisplayMeasureAmbientPageModel.h>
#include <DisplayMeasureAmbientPageView.h>

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

void setInstrument(SimulatedWorldFixture &world, const QString &key, const QJsonValue &value)
{
    // Changes one key of the instrument section and keeps the others.
    world.updateState(InstrumentWorld::kSection, [&](QJsonObject &s) { s.insert(key, value); });
}

// The ambient page in a stand-in main window.
struct AmbientPage
{
    // Members are built in declaration order, so dial and window already exist when the model
    // takes dial and the view takes window.areas.
    explicit AmbientPage(MeasuringRig &rig)
        : model(rig.branch, *rig.driver, BroltSettings::getInstance(), dial,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY))
        , view(&rig.parentModel, &model, window.areas)
    {
        window.resize(960, 720);
        window.show();
        // Each completed page action is appended to completed; with the model as context, the
        // connection ends with the model.
        QObject::connect(&model, &DisplayMeasureAmbientPageModel::sgPageCompleted, &model,
            [this](PageAction action) { completed.append(action); });
    }

    QPushButton *measure() const { return view.findChild<QPushButton *>("btnMeasure"); }
    QPushButton *next() const { return window.findChild<QPushButton *>("btnNext"); }
    QString status() const { return view.findChild<QLabel *>("lblMeasureButtonLabel")->text(); }
    // False when no widget has that name; isVisible also needs every ancestor shown, which the
    // constructor's window.show() provides.
    bool shows(const char *name) const
    {
        auto *widget = view.findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isVisible();
    }

    FakeDialModel dial;
    WizardTestWindow window;
    DisplayMeasureAmbientPageModel model;
    DisplayMeasureAmbientPageView view;
    QList<PageAction> completed;
};

// Appended to the status text when a reading is too low; kHigh likewise when it is too high.
const QString kLow = QStringLiteral(
    "The ambient measurement taken was very low. If you wish to try again, reposition the device "
    "on your work surface so that the ambient diffuser is facing up, then click \"Measure\" "
    "again.");
const QString kHigh = QStringLiteral(
    "The ambient measurement taken was very high. If you wish to try again, reposition your "
    "device away from any direct light sources and click \"Measure\" again.");

} // namespace

class TestAmbientPage : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        // Set once for every test in the class; cleanupTestCase deletes the same instance.
        _utilities->setEventPumpInterval(0);
    }

    void cleanupTestCase() { delete _utilities; }

    // A dark room of 0 lux sets the lowest target of 80 with the low warning, 2000 lux sets 235
    // with the plain text, and 3000 lux sets 300 with the high warning. The warning texts start
    // with a blank line and end the lux sentence with a period; the plain text does neither.
    void roomLightSetsTheTarget_data()
    {
        QTest::addColumn<double>("lux");
        QTest::addColumn<double>("target");
        QTest::addColumn<QString>("status");
        QTest::newRow("dark room")
            << 0.0 << 80.0
            << QStringLiteral("\nYour room's current ambient light level is 0 lux.\n\n") + kLow;
        QTest::newRow("office") << 2000.0 << 235.0
                                << QStringLiteral("Your room's current ambient light level is "
                                                  "2000 lux\nBased on this measurement, your "
                                                  "display's luminance will be set to 235 cd/m².");
        QTest::newRow("bright room") << 3000.0 << 300.0
                                     << QStringLiteral("\nYour room's current ambient light level "
                                                       "is 3000 lux.\n\n")
                + kHigh;
    }

    void roomLightSetsTheTarget()
    {
        QFETCH(double, lux);
        QFETCH(double, target);
        QFETCH(QString, status);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        world.updateState(QStringLiteral("room"),
            [lux](QJsonObject &s) { s.insert(QStringLiteral("lux"), lux); });
        MeasuringRig rig(*_utilities);
        // The luminance follows the room.
        rig.branch.setManualLuminance(false);
        AmbientPage page(rig);
        // Opened before the measurement; its text() is checked after it for the level and lux
        // lines.
        const LogTail log(MEASURE_LOGGER_DIRECTORY);
        page.view.showPage(PageActionNext);
        // Called after showPage and before any button is checked, here and in each test below.
        settleInstrument();
        QVERIFY(page.measure()->isEnabled());
        QVERIFY(!page.next()->isEnabled());

        QTest::mouseClick(page.measure(), Qt::LeftButton);
        // While the measurement runs, the status says so and Measure is off.
        QCOMPARE(page.status(), QStringLiteral("\nTintoro is measuring.  Please wait...\n"));
        QVERIFY(!page.measure()->isEnabled());
        // Waits at most kHangGuardMs for the reading to reach the branch.
        QVERIFY(QTest::qWaitFor([&] { return rig.branch.ambientMeasured; }, kHangGuardMs));
        QCOMPARE(rig.branch.ambientLux, lux);
        QCOMPARE(rig.branch.targetLuminance(), target);
        QCOMPARE(page.status(), status);
        QVERIFY(page.next()->isEnabled());
        QVERIFY(page.measure()->isEnabled());
        QCOMPARE(page.view.currentPicture().toImage(),
            QPixmap(QCoreApplication::applicationDirPath() + "/share/Images/AmbientHowToDone.png")
                .toImage());
        // For the office row this looks for "Ambient Level: 235\nLux Value: 2000\n".
        QVERIFY(log.text().contains(
            QStringLiteral("Ambient Level: %1\nLux Value: %2\n").arg(target).arg(lux)));

        // With the screenshot directory variable set, the window is saved there as
        // ambient-<lux>.png, for example ambient-2000.png.
        if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
            page.window.grab().save(QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                                        .filePath(QStringLiteral("ambient-%1.png").arg(lux)));
        QTest::mouseClick(page.next(), Qt::LeftButton);
        // Next completes the page exactly once, with PageActionNext.
        QCOMPARE(page.completed, QList<PageAction>({PageActionNext}));
    }

    // The room the program ships with, read as its first run reads it, noise and all: an
    // ordinary one, that sets the luminance and asks for no second measurement.
    void shippedRoomIsAnOrdinaryRoom()
    {
        QFile file(QStringLiteral(TINTORO_DEFAULT_WORLD));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject shipped = QJsonDocument::fromJson(file.readAll()).object();
        // The fixture's default world gets the shipped room and, of the shipped instrument, only
        // its noise and seed, so the other instrument keys keep the fixture's values.
        SimulatedWorldFixture world([&shipped](QJsonObject &w) {
            w.insert(QStringLiteral("room"), shipped.value(QStringLiteral("room")));
            const QJsonObject shippedInstrument
                = shipped.value(QStringLiteral("instrument")).toObject();
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            for (const char *key : {"noise", "seed"})
                instrument.insert(QLatin1String(key), shippedInstrument.value(QLatin1String(key)));
            w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        MeasuringRig rig(*_utilities);
        rig.branch.setManualLuminance(false);
        AmbientPage page(rig);
        page.view.showPage(PageActionNext);
        settleInstrument();
        QTest::mouseClick(page.measure(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.branch.ambientMeasured; }, kHangGuardMs));
        // Both bounds are strict, so neither the dark-room floor of 80 nor the bright-room ceiling
        // of 300 passes; on failure the target is printed.
        QVERIFY2(rig.branch.targetLuminance() > 80.0 && rig.branch.targetLuminance() < 300.0,
            qPrintable(QString::number(rig.branch.targetLuminance())));
        QVERIFY2(page.status().contains(QLatin1String("Based on this measurement")),
            qPrintable(page.status()));
        QVERIFY(!page.status().contains(kLow));
        QVERIFY(page.next()->isEnabled());
    }

    void readingWithoutLuxReturnsToReady()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        MeasuringRig rig(*_utilities);
        AmbientPage page(rig);
        page.view.showPage(PageActionNext);
        settleInstrument();
        // Started through the model, so the reading below can be sent by hand while the page
        // waits.
        page.model.onMeasureClicked();
        QVERIFY(!page.measure()->isEnabled());
        // A reading that carries no lux value.
        PatchMeasurementData reading;
        reading.xyz[0] = reading.xyz[1] = reading.xyz[2] = 1.0;
        // Sent straight from the driver with xyz set but no lux: the branch is not marked
        // measured, Measure comes back on with an empty status, and Next stays off.
        emit rig.driver->sgMeasurementSetReceived({reading}, DeviceKeloD3);
        QVERIFY(!rig.branch.ambientMeasured);
        QVERIFY(page.measure()->isEnabled());
        QCOMPARE(page.status(), QString());
        QVERIFY(!page.next()->isEnabled());
    }

    void diffuserAndConnection()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        MeasuringRig rig(*_utilities);
        AmbientPage page(rig);
        // Diffuser away from the lens, nothing measured: the user is told to turn it.
        page.view.showPage(PageActionNext);
        settleInstrument();
        QVERIFY(page.shows("lblDiffuserOutOfPosition"));
        QVERIFY(!page.measure()->isEnabled());
        QVERIFY(!page.next()->isEnabled());

        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        settleInstrument();
        QVERIFY(!page.shows("lblDiffuserOutOfPosition"));
        QVERIFY(page.measure()->isEnabled());

        // With the instrument unplugged, the status asks for it and the warning shows, even though
        // the dial is at ambient.
        setInstrument(world, QStringLiteral("connected"), false);
        settleInstrument();
        QCOMPARE(page.status(),
            QStringLiteral("\nTintoro Display not connected. Please connect now.\n"));
        QVERIFY(page.shows("lblWarning"));
        QVERIFY(!page.measure()->isEnabled());

        // Measured, then the diffuser turned away for the next page: Next stays on.
        setInstrument(world, QStringLiteral("connected"), true);
        settleInstrument();
        QTest::mouseClick(page.measure(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.branch.ambientMeasured; }, kHangGuardMs));
        // After a measurement, turning the dial away turns Measure off while the status keeps the
        // result text.
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("display"));
        settleInstrument();
        QVERIFY(page.next()->isEnabled());
        QVERIFY(!page.measure()->isEnabled());
        QVERIFY(page.status().contains(QStringLiteral("ambient light level")));
    }

    void manualLuminanceKeepsTheTarget()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        world.updateState(QStringLiteral("room"),
            [](QJsonObject &s) { s.insert(QStringLiteral("lux"), 2000.0); });
        MeasuringRig rig(*_utilities);
        // Manual luminance with a target of 140: the measurement records the lux but leaves the
        // target, and the status holds only the lux sentence.
        rig.branch.setManualLuminance(true);
        rig.branch.setTargetLuminance(140.0);
        AmbientPage page(rig);
        page.view.showPage(PageActionNext);
        settleInstrument();
        // The info label stays hidden in manual mode, even before measuring.
        QVERIFY(!page.shows("lblInfoDisplay"));
        QTest::mouseClick(page.measure(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return rig.branch.ambientMeasured; }, kHangGuardMs));
        QCOMPARE(rig.branch.targetLuminance(), 140.0);
        QCOMPARE(page.status(),
            QStringLiteral("\nYour room's current ambient light level is 2000 lux.\n"));
    }
};

TINTORO_GUI_TEST_MAIN(TestAmbientPage)
#include "tst_ambientpage.moc"
