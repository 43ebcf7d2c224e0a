/*
 * Tests the two pages that follow the save and the dial model of the display branch. The set-up
 * page is driven through its widgets and checked by reading back, from SettingsStore, the mode and
 * period records it writes for the display named kDisplay; init clears the store before each test,
 * so every test starts without a record. The monitor page is checked against a StubDriver whose
 * state the test sets and announces with sgDeviceState, and against a real driver on the simulated
 * world. Which page is shown, and which dial positions each step allows, come from data tables.
 */
#include "../Common/HangGuard.h"
#include "../VarnexDevice/SimulatedWorldFixture.h"
#include "../Wizard/WizardTestWindow.h"
#include "BroltDriver.h"
#include "BroltSDKWrapper.h"
#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "DisplayDialModel.h"
#include "DisplayEnableAmbientMonitoringPageModel.h"
#include "DisplayEnableAmbientMonitoringPageView.h"
#include "DisplayMonitorAmbientPageModel.h"
#include "DisplayMonitorAmbientPageView.h"
#include "InstrumentWorld.h"
#include "MonitorInfo.h"
#include "SettingsStore.h"
#include "TestHome.h"
#include "Utilities.h"
#include "WideWrapLabel.h"
#include "WizardStepPaneFooter.h"
#include "WorldState.h"
#include "WrapCheckBox.h"
#include "WrapRadioButton.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {
const QString kDisplay = QStringLiteral("Studio Panel");

// Reads the raw setting under Devices/Displays/<display>/<key>, for example
// Devices/Displays/Studio Panel/AmbientMonitoringMode; an absent record gives an invalid QVariant.
QVariant recordValue(const QString &key)
{
    return SettingsStore::open()->value(
        QStringLiteral("Devices/Displays/%1/%2").arg(kDisplay, key));
}

// The run's branch data on a display named kDisplay.
struct Run
{
    // Ties the branch to its one monitor at index 0; the preset list is loaded before DEFAULT is
    // chosen from it.
    Run()
        : branch(BroltSettings::getInstance(), Utilities::getInstance())
        , records(new DeviceProfileRecordWriter)
    {
        monitor.displayName = kDisplay;
        monitor.monitorDisplayName = kDisplay;
        monitor.monitorIndex = 0;
        branch.monitorsInfo = {&monitor};
        branch.setMonitorIndex(0);
        branch.deviceName = kDisplay;
        branch.getDisplayPresetList();
        branch.setDisplayPreset(QStringLiteral("DEFAULT"));
    }
    // Empties the list before the members are destroyed, so the branch no longer holds monitor's
    // address while they go.
    ~Run() { branch.monitorsInfo.clear(); }

    MonitorInfo monitor;
    DisplayBranchData branch;
    DeviceProfileRecordManager records;
};

struct SetUpPage
{
    // base is declared, and so built, before model, which takes its address; the view then uses
    // window.areas and the same base.
    explicit SetUpPage(Run &run)
        : base(run.branch)
        , model(&base, run.branch, run.records, Utilities::getInstance(), nullptr)
        , view(&base, &model, window.areas, run.branch)
    {
        window.show();
    }
    template<typename T> T *find(const char *name) const
    {
        return view.findChild<T *>(QLatin1String(name));
    }
    // The combo box of monitoring periods; its items carry the period as item data.
    QComboBox *periods() const { return find<QComboBox>("cboTargetDisplay_2"); }

    WizardTestWindow window;
    BaseWizardPageModel base;
    DisplayEnableAmbientMonitoringPageModel model;
    DisplayEnableAmbientMonitoringPageView view;
};

// An instrument whose state the test sets and announces.
class StubDriver : public BroltDriver
{
public:
    // The base driver gets a wrapper built here; the overrides below answer from the public fields
    // instead of from an instrument.
    StubDriver()
        : BroltDriver(new BroltSDKWrapper(BroltSettings::getInstance(), *Utilities::getInstance()))
    { }
    bool isDeviceConnected(MeasurementDevice) override { return connected; }
    // A disconnected stub reports calibration status 0 and no ambient mode, whatever status and
    // ambient hold.
    int getCalibrationStatus(MeasurementDevice) override { return connected ? status : 0; }
    bool isDeviceInAmbientMode(MeasurementDevice) override { return connected && ambient; }
    bool connected = false;
    int status = 1;
    bool ambient = false;
};

// Collects the program launches that WorldState has recorded so far.
QList<WorldState::Launch> launches()
{
    QList<WorldState::Launch> started;
    WorldState().launches(started);
    return started;
}

// True when at least one tray process is running.
bool trayRunning()
{
    return Utilities::getInstance()->numInstancesOfProcessRunning(Utilities::TRAY_PROCESS_NAME) > 0;
}

// As the user does it: a click on the button's text.
void clickText(QAbstractButton *button)
{
    // Picks the text label of a WrapCheckBox or a WrapRadioButton, the two kinds this test clicks.
    QWidget *label = nullptr;
    if (auto *check = qobject_cast<WrapCheckBox *>(button))
        label = check->label();
    else if (auto *radio = qobject_cast<WrapRadioButton *>(button))
        label = radio->label();
    QTest::mouseClick(label, Qt::LeftButton);
}

void setInstrument(SimulatedWorldFixture &world, const QString &key, const QJsonValue &value)
{
    world.updateState(InstrumentWorld::kSection, [&](QJsonObject &s) { s.insert(key, value); });
}
} // namespace

// The pages after the save: whether and how the tray program watches the room light, and the
// instrument on the work surface; the dial positions of the display branch.
class AmbientPagesTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can store a PageAction argument, read back later with value<PageAction>(), only
    // once the type is registered.
    void initTestCase() { qRegisterMetaType<PageAction>(); }
    // Every test starts with an empty store, so the display has no mode or period record.
    void init() { SettingsStore::open()->clear(); }

    void setUpWritesModeAndPeriod()
    {
        Run run;
        SetUpPage page(run);
        page.view.showPage(PageActionNext);

        // A display without a record: monitoring on, automatic correction, every 5 minutes.
        QCOMPARE(recordValue(QStringLiteral("AmbientMonitoringMode")).toInt(), 1);
        QCOMPARE(recordValue(QStringLiteral("PerformAmbientLightPeriod")).toInt(), 1);
        auto *check = page.find<QAbstractButton>("chkAmbientMonitoring");
        auto *automatic = page.find<QRadioButton>("rbAmbientAuto");
        auto *notify = page.find<QRadioButton>("rbAmbientNotify");
        QVERIFY(check->isChecked());
        QVERIFY(automatic->isChecked());
        QCOMPARE(page.periods()->currentText(), QStringLiteral("5 minutes"));
        // There are four items, with data 1 to 4; 5 minutes is the default and is stored as period
        // 1, and the last item, shown later as 60 minutes, holds 4.
        QCOMPARE(page.periods()->count(), 4);
        QCOMPARE(page.periods()->itemData(3).toInt(), 4);

        // Notify: the mode and the chosen period are written at once.
        page.periods()->setCurrentIndex(2);
        // Changing the period alone writes nothing. The record keeps 1 until notify is clicked,
        // which writes mode 2 and the period of item 2, which is 3.
        QCOMPARE(recordValue(QStringLiteral("PerformAmbientLightPeriod")).toInt(), 1);
        clickText(notify);
        QCOMPARE(recordValue(QStringLiteral("AmbientMonitoringMode")).toInt(), 2);
        QCOMPARE(recordValue(QStringLiteral("PerformAmbientLightPeriod")).toInt(), 3);

        // Off: written at once, the choices greyed, the pages recounted.
        QSignalSpy recount(
            &page.model, &DisplayEnableAmbientMonitoringPageModel::sgRecalculatePageNumbers);
        // Unchecking writes mode 0 and asks for exactly one recount of the page numbers.
        clickText(check);
        QCOMPARE(recordValue(QStringLiteral("AmbientMonitoringMode")).toInt(), 0);
        QCOMPARE(recount.size(), 1);
        QVERIFY(!page.periods()->isEnabled());
        QVERIFY(!automatic->isEnabled());
        QVERIFY(!notify->isEnabled());

        // Back on and only the period changed: Next writes the new period and the mode.
        clickText(check);
        // Checking again re-enables the choices; notify is still the selected mode.
        QVERIFY(automatic->isEnabled());
        page.periods()->setCurrentIndex(3);
        QSignalSpy completed(
            &page.model, &DisplayEnableAmbientMonitoringPageModel::sgPageCompleted);
        // Next completes the page once and writes period 4 from item 3, with mode 2 because notify
        // is still selected.
        QTest::mouseClick(page.view.footer()->findChild<QPushButton *>(QStringLiteral("btnNext")),
            Qt::LeftButton);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(recordValue(QStringLiteral("PerformAmbientLightPeriod")).toInt(), 4);
        QCOMPARE(recordValue(QStringLiteral("AmbientMonitoringMode")).toInt(), 2);

        // Shown again, the page shows what the record holds.
        page.view.showPage(PageActionPrevious);
        // Shown again as if coming back from the next page, the page reloads the record: notify,
        // and the 60-minute item.
        QVERIFY(notify->isChecked());
        QCOMPARE(page.periods()->currentText(), QStringLiteral("60 minutes"));
    }

    // A stored one-day period matches no item, so the combo shows none (index -1); clicking notify
    // then writes the one-minute period.
    void periodNotOfferedShowsNone()
    {
        Run run;
        run.records.setAmbientMonitoringPeriod(kDisplay, AmbientPeriodOneDay);
        run.records.setAmbientMonitoringMode(kDisplay, AmbientMonitoringNotify);
        SetUpPage page(run);
        page.view.showPage(PageActionNext);
        QCOMPARE(page.periods()->currentIndex(), -1);
        clickText(page.find<QAbstractButton>("rbAmbientNotify"));
        QCOMPARE(recordValue(QStringLiteral("PerformAmbientLightPeriod")).toInt(),
            int(AmbientPeriodOneMinute));
    }

    // Index 3 selects no monitor when only one exists, so nothing reaches the cleared store, yet
    // the page still asks for a recount.
    void withoutActiveMonitorNothingIsWritten()
    {
        Run run;
        SetUpPage page(run);
        page.view.showPage(PageActionNext);
        run.branch.setMonitorIndex(3);
        SettingsStore::open()->clear();
        QSignalSpy recount(
            &page.model, &DisplayEnableAmbientMonitoringPageModel::sgRecalculatePageNumbers);
        clickText(page.find<QAbstractButton>("chkAmbientMonitoring"));
        QVERIFY(!recordValue(QStringLiteral("AmbientMonitoringMode")).isValid());
        QCOMPARE(recount.size(), 1);
    }

    // The set-up page shows for an unmatched LCD with easy settings, and with advanced settings
    // only when print simulation or flare correction is on; a matched display or a projector does
    // not get it.
    void setUpPageIsShownFor_data()
    {
        QTest::addColumn<bool>("matched");
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<bool>("printSimulation");
        QTest::addColumn<bool>("flare");
        QTest::addColumn<bool>("shown");
        QTest::newRow("easy settings") << false << int(LCD) << false << false << false << true;
        QTest::newRow("advanced, nothing ambient")
            << false << int(LCD) << true << false << false << false;
        QTest::newRow("advanced with print simulation")
            << false << int(LCD) << true << true << false << true;
        QTest::newRow("advanced with flare") << false << int(LCD) << true << false << true << true;
        QTest::newRow("settings of another display")
            << true << int(LCD) << false << false << false << false;
        QTest::newRow("projector") << false << int(PROJECTOR) << false << false << false << false;
    }
    void setUpPageIsShownFor()
    {
        QFETCH(bool, matched);
        QFETCH(int, monitorType);
        QFETCH(bool, advanced);
        QFETCH(bool, printSimulation);
        QFETCH(bool, flare);
        Run run;
        run.branch.displayMatched = matched;
        run.branch.monitorType = MonitorType(monitorType);
        run.branch.setAdvancedCalibration(advanced);
        run.branch.setPrintSimulation(printSimulation);
        run.branch.setFlareCorrection(flare);
        // Built without a base page and with null pointers; only shouldShowPage is asked.
        DisplayEnableAmbientMonitoringPageModel model(
            nullptr, run.branch, run.records, nullptr, nullptr);
        QTEST(model.shouldShowPage(PageActionNext), "shown");
    }

    // Shown when there is no record or when monitoring is on in either mode; mode 0 or a projector
    // hides it.
    void monitorPageIsShownFor_data()
    {
        QTest::addColumn<int>("mode"); // -1: no record
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no record") << -1 << int(LCD) << true;
        QTest::newRow("off") << 0 << int(LCD) << false;
        QTest::newRow("automatic correction") << 1 << int(LCD) << true;
        QTest::newRow("notify") << 2 << int(LCD) << true;
        QTest::newRow("projector") << 1 << int(PROJECTOR) << false;
    }
    void monitorPageIsShownFor()
    {
        QFETCH(int, mode);
        QFETCH(int, monitorType);
        Run run;
        // Mode -1 leaves the store without a mode record.
        if (mode >= 0)
            run.records.setAmbientMonitoringMode(kDisplay, AmbientMonitoringMode(mode));
        run.branch.monitorType = MonitorType(monitorType);
        StubDriver driver;
        DisplayDialModel dial(run.branch);
        DisplayMonitorAmbientPageModel model(
            run.branch, driver, run.records, BroltSettings::getInstance(), dial, nullptr);
        QTEST(model.shouldShowPage(PageActionNext), "shown");
    }

    // The page follows the instrument as the driver reports it, and re-checks when the program
    // comes back to the front.
    void monitorPageFollowsTheInstrument()
    {
        Run run;
        StubDriver driver;
        DisplayDialModel dial(run.branch);
        WizardTestWindow window;
        BaseWizardPageModel base(run.branch);
        DisplayMonitorAmbientPageModel model(
            run.branch, driver, run.records, BroltSettings::getInstance(), dial, nullptr);
        DisplayMonitorAmbientPageView view(&base, &model, window.areas);
        window.show();
        auto *next = view.footer()->findChild<QPushButton *>(QStringLiteral("btnNext"));
        // isVisibleTo measures against the view itself, so the checks do not depend on how the
        // window is shown.
        auto shows = [&view](const char *name) {
            return view.findChild<QWidget *>(QLatin1String(name))->isVisibleTo(&view);
        };
        auto text = [&view](const char *name) {
            return view.findChild<QLabel *>(QLatin1String(name))->text();
        };

        // The stub starts disconnected, so the page opens on the not-connected status with a
        // warning icon, a picture and Next off.
        view.showPage(PageActionNext);
        QVERIFY(shows("lblStatus"));
        QVERIFY(shows("lblWarningIcon"));
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("lblWarningIcon"))
                     ->pixmap(Qt::ReturnByValue)
                     .isNull());
        QVERIFY(!shows("lblReady"));
        QCOMPARE(text("lblStatus"),
            QStringLiteral("Tintoro Display not connected. Please connect now."));
        QVERIFY(!next->isEnabled());
        QVERIFY(!view.currentPicture().isNull());
        // Kept to check that the picture changes once the instrument is ready.
        const QImage noDevice = view.currentPicture().toImage();

        driver.connected = true;
        driver.ambient = true;
        // Announces the changed fields; the page then shows ready, hides both errors and enables
        // Next.
        emit driver.sgDeviceState();
        QVERIFY(shows("lblReady"));
        QVERIFY(!shows("lblStatus"));
        QVERIFY(!shows("lblWarningIcon"));
        QVERIFY(!shows("lblDiffuserErrorMode"));
        QVERIFY(next->isEnabled());
        QVERIFY(view.currentPicture().toImage() != noDevice);
        QVERIFY(!driver.isWrongPosition());

        driver.ambient = false;
        // Connected but with the diffuser off the lens: the diffuser message shows, Next goes off,
        // and the driver is marked as in the wrong position.
        emit driver.sgDeviceState();
        QVERIFY(shows("lblDiffuserErrorMode"));
        QCOMPARE(text("lblDiffuserErrorMode"),
            QStringLiteral("Ambient diffuser is not covering the lens. Please rotate."));
        QVERIFY(!shows("lblReady"));
        QVERIFY(!next->isEnabled());
        QVERIFY(driver.isWrongPosition());

        // Turned back while the program was in the background: the focus coming back re-checks.
        driver.ambient = true;
        // No signal is sent here: the focus moving to the Next button is what makes the model read
        // the stub again.
        model.onFocusChanged(nullptr, next);
        QVERIFY(shows("lblReady"));
        QVERIFY(!driver.isWrongPosition());

        // An instrument that cannot measure counts as not connected.
        driver.status = 0;
        // Calibration status 0 counts as not connected; status is set back to 1 so the page is
        // ready before Next.
        emit driver.sgDeviceState();
        QVERIFY(shows("lblStatus"));
        driver.status = 1;
        emit driver.sgDeviceState();

        // Finishing starts the tray program and lets go of the instrument's signals.
        const int started = launches().size();
        const bool trayRuns = trayRunning();
        QSignalSpy completed(&model, &DisplayMonitorAmbientPageModel::sgPageCompleted);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionNext);
        // One launch more, unless the tray process was already running before the click.
        QCOMPARE(launches().size(), started + (trayRuns ? 0 : 1));
        // After completion the page no longer listens: unplugging must raise no not-connected
        // error.
        QSignalSpy states(&model, &DisplayMonitorAmbientPageModel::sgErrorDeviceNotConnected);
        driver.connected = false;
        emit driver.sgDeviceState();
        QVERIFY(states.isEmpty());
    }

    // The same on the simulated colorimeter: unplugged, plugged in, the dial turned.
    void monitorPageFollowsTheSimulatedDial()
    {
        // Starts unplugged with the dial at ambient, both written before the driver is initialized
        // for DeviceKeloD3.
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        setInstrument(world, QStringLiteral("connected"), false);
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        Run run;
        auto *wrapper
            = new BroltSDKWrapper(BroltSettings::getInstance(), *Utilities::getInstance());
        BroltDriver driver(wrapper);
        driver.initializeDriver(DeviceKeloD3);
        DisplayDialModel dial(run.branch);
        DisplayMonitorAmbientPageModel model(
            run.branch, driver, run.records, BroltSettings::getInstance(), dial, nullptr);
        QSignalSpy ready(&model, &DisplayMonitorAmbientPageModel::sgReady);
        QSignalSpy notConnected(&model, &DisplayMonitorAmbientPageModel::sgErrorDeviceNotConnected);
        QSignalSpy wrongMode(&model, &DisplayMonitorAmbientPageModel::sgErrorDeviceMode);
        model.onPageShown(PageActionNext);
        // Showing the page reports the unplugged instrument at once, before any waiting.
        QCOMPARE(notConnected.size(), 1);

        setInstrument(world, QStringLiteral("connected"), true);
        // From here on, world changes reach the model asynchronously, so each step waits up to
        // kHangGuardMs for its signal.
        QVERIFY(ready.wait(kHangGuardMs));
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("display"));
        QVERIFY(wrongMode.wait(kHangGuardMs));
        QVERIFY(driver.isWrongPosition());
        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        QVERIFY(ready.wait(kHangGuardMs));
        QVERIFY(!driver.isWrongPosition());
        // Leaves the page backwards before the driver and model go out of scope.
        model.onPreviousPageClicked();
    }

    // On a display the ambient step allows the reflective-and-emissive position, on a projector
    // the emissive one. The calibration step allows only the ambient position while the ambient
    // level is still to be measured and luminance is not manual; otherwise it allows the same
    // position as the ambient step.
    void dialPositionsOfTheDisplayBranch_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("ambientMeasured");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("ambientExit");
        QTest::addColumn<int>("calibrationExit");
        QTest::newRow("display, ambient to be measured")
            << int(LCD) << false << false << int(DialReflectiveAndEmissive) << int(DialAmbient);
        QTest::newRow("display, ambient measured")
            << int(LCD) << true << false << int(DialReflectiveAndEmissive)
            << int(DialReflectiveAndEmissive);
        QTest::newRow("display, manual luminance")
            << int(LCD) << false << true << int(DialReflectiveAndEmissive)
            << int(DialReflectiveAndEmissive);
        QTest::newRow("projector, ambient measured")
            << int(PROJECTOR) << true << false << int(DialEmissive) << int(DialEmissive);
        QTest::newRow("projector, ambient to be measured")
            << int(PROJECTOR) << false << false << int(DialEmissive) << int(DialAmbient);
    }
    void dialPositionsOfTheDisplayBranch()
    {
        QFETCH(int, monitorType);
        QFETCH(bool, ambientMeasured);
        QFETCH(bool, manual);
        QFETCH(int, ambientExit);
        QFETCH(int, calibrationExit);
        Run run;
        run.branch.monitorType = MonitorType(monitorType);
        run.branch.ambientMeasured = ambientMeasured;
        run.branch.setManualLuminance(manual);
        DisplayDialModel dial(run.branch);
        QCOMPARE(int(dial.getAmbientAllowedExitPosition()), ambientExit);
        // Exactly one allowed position is expected.
        QCOMPARE(dial.getCalibrationAllowedExitPositions(),
            QList<DeviceDialPosition> {DeviceDialPosition(calibrationExit)});
    }
};

TINTORO_GUI_TEST_MAIN(AmbientPagesTest)
#include "tst_ambientpages.moc"
