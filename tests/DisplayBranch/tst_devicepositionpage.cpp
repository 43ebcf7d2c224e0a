/*
 * Tests the device-position page of the display wizard, with its model and view running against
 * DisplayTestWorld's displays and an instrument whose state comes from a JSON world-state file.
 * Each test builds a Page, which wires a branch data object, a driver, a profile manager, the page
 * model and its view into a test window. It then shows the page with a page action and pumps
 * events until the instrument conversation settles. The tests check what pressing Next does to
 * display 0's profile and LUT. They also cover how the page stops with a message when the original
 * profile or its record cannot be kept, how the page reacts to instrument states and the placement
 * warning, and when it resets the LUT or is skipped going backwards. init puts display 0 back to
 * the user's profile and curves, connects the instrument with its dial on display, and hides the
 * warning, so every test starts alike.
 */
#include "../Common/InstrumentConversation.h"
#include "../Common/ProfileTestFakes.h"
#include "../Wizard/WizardTestWindow.h"

#include <BroltSettings.h>
#include <DisplayBranchData.h>
#include <DisplayDevicePositionPageModel.h>
#include <DisplayDevicePositionPageView.h>
#include <DisplayOriginals.h>
#include <DisplayProfileManager.h>
#include <DisplayTestWorld.h>
#include <DisplayUtility.h>
#include <GammaTable.h>
#include <InstrumentWorld.h>
#include <KeloD3Driver.h>
#include <KeloD3SDKWrapper.h>
#include <LookResources.h>
#include <MonitorInfo.h>
#include <NoDataExtraction.h>
#include <ProfileSDKWrapper.h>
#include <ProfilesDirectory.h>
#include <TestProfiles.h>
#include <Utilities.h>
#include <WorldState.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// When this setting is true the placement warning is not shown. init sets it true so only
// placementWarning meets the dialog, and that test checks that ticking the box stores true here.
const QString kWarningKey = QStringLiteral("DevicePositionUserWarningHide");

// A profile manager that finds the display's profile but cannot keep it.
class ForgetfulProfileManager : public DisplayProfileManager
{
public:
    using DisplayProfileManager::DisplayProfileManager;
    // Reporting failure makes the page treat the original profile as not stored, which
    // profileThatCannotBeKeptStopsThePage relies on to see the page halt with a message.
    bool saveOriginalProfileInfo(int) override { return false; }
};

// Answers the placement warning and any message box as a user would.
class DialogAnswerer : public QObject
{
public:
    // A modal dialog runs its own event loop, so the test cannot answer it after the click
    // returns. The timer fires every 5 ms inside that nested loop and answers whatever modal
    // widget is active.
    explicit DialogAnswerer(bool tickDontShow = false)
    {
        connect(&_timer, &QTimer::timeout, this, [this, tickDontShow] {
            QWidget *modal = QApplication::activeModalWidget();
            // A message box is recorded by its text and dismissed with its first button, whatever
            // that button is.
            if (auto box = qobject_cast<QMessageBox *>(modal)) {
                messages.append(box->text());
                box->buttons().value(0)->click();
            } else if (auto dialog = qobject_cast<QDialog *>(modal)) {
                // Other dialogs are left alone; only the placement warning, recognised by object
                // name, is answered.
                if (dialog->objectName() != QLatin1String("positionWarningDialog"))
                    return;
                // The warning text and title are recorded before OK is clicked, because the click
                // closes the dialog.
                warnings.append(dialog->findChild<QLabel *>("lblPositionWarning")->text());
                titles.append(dialog->windowTitle());
                // Ticking the box before OK lets the page store the don't-show-again choice
                // through its own code path.
                if (tickDontShow)
                    dialog->findChild<QCheckBox *>("chkDontShowAgain")->setChecked(true);
                dialog->findChild<QPushButton *>("btnPositionWarningOk")->click();
            }
        });
        _timer.start(5);
    }
    // Label texts of every placement warning answered, in order; placementWarning counts them.
    QStringList warnings;
    QStringList titles;
    // Texts of every message box dismissed; the failure tests check there is exactly one and what
    // it names.
    QStringList messages;

private:
    // Owned by the answerer, so polling stops when the answerer goes out of scope at the end of
    // its test.
    QTimer _timer;
};

// Loads the named resource picture and turns it into an image, so it can be compared with the
// view's current picture as QImage values.
QImage pictureNamed(const QString &name)
{
    QPixmap pixmap;
    LookResources::loadImagePixmapFromFile(pixmap, name);
    return pixmap.toImage();
}

} // namespace

// The device-position page in a stand-in main window, on the simulated world's displays.
class TestDevicePositionPage : public QObject
{
    Q_OBJECT

    DisplayTestWorld m_world;
    // Shared by each Page's SDK wrapper and profile manager.
    RecordingMeasurementLogger m_logger;
    NoDataExtraction m_extraction;
    Utilities *m_utilities = nullptr;
    // Path of the user's own profile, written once in initTestCase and installed on display 0 by
    // init before every test.
    QString m_before;
    // That profile's curves; finding them still in display 0's LUT shows the page left the display
    // untouched.
    QVector<quint16> m_beforeLut;

    // The members are declared so that monitor, branch, wrapper, utility, parentModel and window
    // exist before the constructor body builds the driver, manager, model and view, each taking
    // references to earlier members. Destruction runs in reverse, so the view goes before the
    // model it uses, and the branch goes before the monitor it points to.
    struct Page
    {
        // forgetful selects ForgetfulProfileManager; originals reaches only the ordinary manager,
        // so a record location can be tested only with forgetful false.
        Page(DisplayTestWorld &world, Utilities *utilities, RecordingMeasurementLogger &logger,
            NoDataExtraction &extraction, bool forgetful = false,
            DisplayOriginals *originals = nullptr)
            : branch(BroltSettings::getInstance(), utilities)
            , wrapper(&logger, nullptr)
            , utility(extraction, nullptr)
            , parentModel(branch)
        {
            Q_UNUSED(world);
            monitor.monitorDisplayName = QStringLiteral("ColorView 24");
            monitor.monitorIndex = 0;
            monitor.monitorMatrixCalibration = QStringLiteral("Generic Type 9");
            // The branch keeps a pointer to this member monitor, which is declared before the
            // branch and so outlives it.
            branch.monitorsInfo.append(&monitor);
            // Index 0 makes the monitor just appended the branch's active monitor.
            branch.setMonitorIndex(0);
            // The driver is built over an SDK wrapper that shares the settings, the utilities and
            // this branch, and is initialized for DeviceKeloD3 before the model is given it.
            driver = std::make_unique<KeloD3Driver>(
                new KeloD3SDKWrapper(BroltSettings::getInstance(), *utilities, &branch));
            driver->initializeDriver(DeviceKeloD3);
            // The forgetful manager is built with its inherited three-argument constructor, so it
            // gets no originals record.
            if (forgetful)
                manager = std::make_unique<ForgetfulProfileManager>(utility, &wrapper, &logger);
            else
                manager = std::make_unique<DisplayProfileManager>(
                    utility, &wrapper, &logger, originals);
            model = std::make_unique<DisplayDevicePositionPageModel>(
                branch, utility, *driver, *manager, utilities);
            // The view takes the parent model and the window's areas, which places its widgets in
            // the test window where Next and Back are found.
            view = std::make_unique<DisplayDevicePositionPageView>(
                &parentModel, model.get(), window.areas);
            // Every sgPageCompleted action is kept in order, so tests can count how often the page
            // finished and in which direction. The connection's context is the model, so it ends
            // when the model is destroyed.
            QObject::connect(model.get(), &DisplayDevicePositionPageModel::sgPageCompleted,
                model.get(), [this](PageAction action) { completed.append(action); });
            // The main window's designed size.
            window.resize(960, 720);
            // Shown so that the isVisible checks on labels and on the view mean something.
            window.show();
        }

        void show(PageAction action)
        {
            view->showPage(action);
            settle();
        }
        void settle()
        {
            // Eight rounds of pumping the instrument conversation and processing events let
            // replies to requests sent on showing reach the model, and let the view update. A
            // change made through setInstrument only shows on an existing page after this.
            for (int i = 0; i < 8; ++i) {
                InstrumentConversation::pump();
                QCoreApplication::processEvents();
            }
        }
        // Next and Back are looked up from the window, while find searches only the view's
        // children.
        QPushButton *next() const { return window.findChild<QPushButton *>("btnNext"); }
        QPushButton *back() const { return window.findChild<QPushButton *>("btnPrevious"); }
        template<typename T> T *find(const char *name) const
        {
            return view->findChild<T *>(QLatin1String(name));
        }

        MonitorInfo monitor;
        DisplayBranchData branch;
        ProfileSDKWrapper wrapper;
        DisplayUtility utility;
        TestPageModel parentModel;
        WizardTestWindow window;
        std::unique_ptr<KeloD3Driver> driver;
        std::unique_ptr<DisplayProfileManager> manager;
        std::unique_ptr<DisplayDevicePositionPageModel> model;
        std::unique_ptr<DisplayDevicePositionPageView> view;
        // Filled by the sgPageCompleted connection made in the constructor.
        QList<PageAction> completed;
    };

    // Rewrites one key of the instrument section in the world-state file named by
    // TINTORO_SIM_STATE. As unpluggingWhileShownStopsTheUser shows, a page already shown picks the
    // change up only after settle.
    static void setInstrument(const QString &key, const QJsonValue &value)
    {
        WorldState(QString::fromLocal8Bit(qgetenv("TINTORO_SIM_STATE")))
            .updateSection(
                InstrumentWorld::kSection, [&](QJsonObject &s) { s.insert(key, value); });
    }

private slots:
    void initTestCase()
    {
        // Each test relies on the world's files, so the run stops here if the world could not be
        // set up.
        QVERIFY(m_world.isValid());
        m_utilities = Utilities::getInstance();
        m_utilities->setEventPumpInterval(0);
        // The user's own profile, installed before the run.
        m_before = QDir(m_world.iccFolder()).filePath(QStringLiteral("before.icc"));
        TestProfiles::Contents before;
        // The three channels are scaled differently, so these curves can never equal the identity
        // LUT the page installs, and any reset is visible.
        before.vcgt = DisplayTestWorld::scaledLut(0.8, 0.85, 0.9);
        m_beforeLut = before.vcgt;
        QVERIFY(TestProfiles::writeDisplayProfile(m_before, before));
    }

    void init()
    {
        // Display 0 gets the user's profile and curves again, undoing whatever the previous test
        // installed.
        QVERIFY(m_world.setState(0, m_before, m_beforeLut));
        setInstrument(QStringLiteral("connected"), true);
        setInstrument(QStringLiteral("dial"), QStringLiteral("display"));
        BroltSettings::getInstance()->setValue(kWarningKey, true);
    }

    void cleanupTestCase() { delete m_utilities; }

    void originalProfileSurvivesBackAndNextCycles()
    {
        Page page(m_world, m_utilities, m_logger, m_extraction);
        const QString installedBefore = m_world.defaultProfile(0);
        QCOMPARE(installedBefore, m_before);
        page.show(PageActionNext);
        QVERIFY(page.next()->isEnabled());
        // Shown for the first time, the page leaves the display as it is.
        QCOMPARE(m_world.lut(0), m_beforeLut);

        // Pressing Next records the installed profile as the original on both the branch and the
        // manager. Display 0 then carries the linear display profile with an identity LUT.
        QTest::mouseClick(page.next(), Qt::LeftButton);
        QCOMPARE(page.completed, QList<PageAction>({PageActionNext}));
        QCOMPARE(page.branch.originalProfilePath, installedBefore);
        QCOMPARE(page.manager->getOriginalProfileName(), installedBefore);
        QCOMPARE(QFileInfo(m_world.defaultProfile(0)).fileName(),
            ProfilesDirectory::LINEAR_DISPLAY_PROFILE);
        QCOMPARE(m_world.lut(0), QVector<quint16>(GammaTables::identity()));

        // Back from a later page, with a LUT a later page left behind, and on again, twice.
        for (int cycle = 0; cycle < 2; ++cycle) {
            // Each cycle leaves a half-scaled LUT under the linear profile, as a later page might.
            // Showing backwards must reset it to identity, and pressing Next again must not
            // replace the recorded original with the linear profile now installed.
            QVERIFY(m_world.setState(
                0, m_world.defaultProfile(0), DisplayTestWorld::scaledLut(0.5, 0.5, 0.5)));
            page.show(PageActionPrevious);
            QCOMPARE(m_world.lut(0), QVector<quint16>(GammaTables::identity()));
            QTest::mouseClick(page.next(), Qt::LeftButton);
            // One completion per press: the first press gives 1, so cycle 0 reaches 2 and cycle 1
            // reaches 3.
            QCOMPARE(page.completed.size(), 2 + cycle);
            QCOMPARE(page.completed.last(), PageActionNext);
        }
        QCOMPARE(page.branch.originalProfilePath, installedBefore);
        QCOMPARE(page.manager->getOriginalProfileName(), installedBefore);

        // When the new profile cannot be installed, the user's own profile comes back.
        QVERIFY(page.manager->restoreOriginalProfile(0, {}));
        QCOMPARE(m_world.defaultProfile(0), installedBefore);
        QCOMPARE(m_world.lut(0), m_beforeLut);
    }

    void displayWithoutProfileGoesOn()
    {
        // Display 0 has no profile and an identity LUT.
        QVERIFY(m_world.setState(0, QString(), QVector<quint16>(GammaTables::identity())));
        Page page(m_world, m_utilities, m_logger, m_extraction);
        DialogAnswerer answerer;
        page.show(PageActionNext);
        QTest::mouseClick(page.next(), Qt::LeftButton);
        QCOMPARE(page.completed, QList<PageAction>({PageActionNext}));
        // No message box, so a display without a profile is not treated as a failed record.
        QVERIFY(answerer.messages.isEmpty());
        QVERIFY(!page.manager->isOriginalProfileStored());
        QVERIFY(QFileInfo(page.branch.originalProfilePath).fileName()
            != ProfilesDirectory::LINEAR_DISPLAY_PROFILE);

        // On again after Back: the linear profile is never taken for the user's own.
        page.show(PageActionPrevious);
        // The second press finds whatever the first press installed; that must not be stored as
        // the user's own profile either.
        QTest::mouseClick(page.next(), Qt::LeftButton);
        QCOMPARE(page.completed.size(), 2);
        QVERIFY(!page.manager->isOriginalProfileStored());
        QVERIFY(QFileInfo(page.branch.originalProfilePath).fileName()
            != ProfilesDirectory::LINEAR_DISPLAY_PROFILE);
    }

    void profileThatCannotBeKeptStopsThePage()
    {
        // The manager finds the profile but reports that it could not keep it.
        Page page(m_world, m_utilities, m_logger, m_extraction, true);
        DialogAnswerer answerer;
        page.show(PageActionNext);
        QTest::mouseClick(page.next(), Qt::LeftButton);
        // Exactly one message box appears, and it says the profile could not be recorded.
        QCOMPARE(answerer.messages.size(), 1);
        QVERIFY(answerer.messages.first().contains(QStringLiteral("could not be recorded")));
        QVERIFY(page.completed.isEmpty());
        QVERIFY(page.view->isVisible());
        // Nothing was recorded, so the branch keeps an empty original path.
        QVERIFY(page.branch.originalProfilePath.isEmpty());
        // The display keeps its profile and LUT.
        QCOMPARE(m_world.defaultProfile(0), page.manager->GetActiveMonitorProfile(0));
        QCOMPARE(m_world.lut(0), m_beforeLut);
    }

    void recordThatCannotBeWrittenStopsThePage_data()
    {
        QTest::addColumn<bool>("ownProfile");
        QTest::newRow("display with its own profile") << true;
        QTest::newRow("display without a profile") << false;
    }

    // Without the record of the display's originals a crash would leave it as the run changes
    // it: the page goes no further and says which file could not be written.
    void recordThatCannotBeWrittenStopsThePage()
    {
        QFETCH(bool, ownProfile);
        // Curves unlike both the user's and the identity, so any change to the LUT shows.
        const QVector<quint16> curves = DisplayTestWorld::scaledLut(0.9, 0.9, 0.8);
        QVERIFY(m_world.setState(0, ownProfile ? m_before : QString(), curves));
        // Each row uses its own folder, blocked-1 or blocked-0, so the directory made by one row
        // cannot affect the other.
        const QString record = m_world.filePath(
            QStringLiteral("blocked-%1/Display Originals.json").arg(int(ownProfile)));
        DisplayOriginals originals(record);
        // A folder where the record goes, made after the program started.
        QVERIFY(QDir().mkpath(record));
        Page page(m_world, m_utilities, m_logger, m_extraction, false, &originals);
        DialogAnswerer answerer;
        page.show(PageActionNext);
        QTest::mouseClick(page.next(), Qt::LeftButton);
        QCOMPARE(answerer.messages.size(), 1);
        // The message must name the path that could not be written; on failure the whole message
        // is printed.
        QVERIFY2(answerer.messages.first().contains(QStringLiteral("could not be recorded"))
                && answerer.messages.first().contains(record),
            qPrintable(answerer.messages.first()));
        QVERIFY(page.completed.isEmpty());
        QVERIFY(page.view->isVisible());
        // The display keeps what it had, its profile or none, and its curves.
        QCOMPARE(m_world.defaultProfile(0), ownProfile ? m_before : QString());
        QCOMPARE(m_world.lut(0), curves);
    }

    void instrumentStates_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("dial");
        QTest::addColumn<bool>("nextEnabled");
        // For the ready rows this is an object name, since the instruction labels are matched by
        // name rather than by their long text.
        QTest::addColumn<QString>("visibleText"); // a status text the user sees
        // Resource name loaded by pictureNamed and compared with the view's picture.
        QTest::addColumn<QString>("picture");
        QTest::newRow("display ready")
            << int(LCD) << true << "display" << true << "lblDisplayInstructions"
            << "PositionDevice";
        QTest::newRow("display, diffuser over the lens")
            << int(LCD) << true << "ambient" << false
            << "Ambient diffuser is covering the lens. Please rotate to the rear position."
            << "MeasuringDiffuser";
        QTest::newRow("display, no instrument")
            << int(LCD) << false << "display" << false
            << "Tintoro Display not connected. Please connect now."
            << "No_Device";
        QTest::newRow("projector ready")
            << int(PROJECTOR) << true << "display" << true << "lblProjectorInstructions"
            << "ProjectorAlignment";
        QTest::newRow("projector, diffuser over the lens")
            << int(PROJECTOR) << true << "ambient" << false
            << "Ambient diffuser is covering the lens.  Please rotate to the rear position."
            << "rotateDiffuserProjector";
        QTest::newRow("projector, no instrument")
            << int(PROJECTOR) << false << "display" << false
            << "Tintoro Display not connected.  Please connect now."
            << "No_Device";
    }

    void instrumentStates()
    {
        QFETCH(int, monitorType);
        QFETCH(bool, connected);
        QFETCH(QString, dial);
        QFETCH(bool, nextEnabled);
        QFETCH(QString, visibleText);
        QFETCH(QString, picture);
        // The instrument state is written before the Page is built, so the first show already sees
        // it.
        setInstrument(QStringLiteral("connected"), connected);
        setInstrument(QStringLiteral("dial"), dial);
        Page page(m_world, m_utilities, m_logger, m_extraction);
        // The monitor type is set after construction but before show, which is when the view reads
        // it.
        page.branch.monitorType = MonitorType(monitorType);
        page.show(PageActionNext);

        QCOMPARE(page.next()->isEnabled(), nextEnabled);
        const bool projector = monitorType == PROJECTOR;
        // The projector layout is page 3 of the stacked widget and the display layout is page 1.
        QCOMPARE(
            page.find<QStackedWidget>("positionStackedWidget")->currentIndex(), projector ? 3 : 1);
        QCOMPARE(page.view->pageTitleLabel()->text(),
            projector ? QStringLiteral("Align Tintoro")
                      : QStringLiteral("Place Tintoro on Display"));
        QCOMPARE(page.view->helpPageName(),
            projector ? QStringLiteral("Projector_Alignment.htm")
                      : QStringLiteral("Place_Tintoro.htm"));
        // Passes when any visible label in the view has the expected text or object name.
        bool seen = false;
        for (QLabel *label : page.view->findChildren<QLabel *>()) {
            if (label->isVisible()
                && (label->text() == visibleText || label->objectName() == visibleText))
                seen = true;
        }
        QVERIFY2(seen, qPrintable(visibleText));
        // The place-here label shows only on a display with the instrument ready, never for a
        // projector.
        QCOMPARE(page.find<QLabel>("lblPlaceHere")->isVisible(), !projector && nextEnabled);
        QCOMPARE(page.view->currentPicture().toImage(), pictureNamed(picture));
        // Screenshots are taken only when TINTORO_SHOT_DIR is set, one per row, named by the data
        // tag.
        if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
            page.window.grab().save(
                QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                    .filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png"));
    }

    void unpluggingWhileShownStopsTheUser()
    {
        Page page(m_world, m_utilities, m_logger, m_extraction);
        page.show(PageActionNext);
        QVERIFY(page.next()->isEnabled());
        // Unplugging while the page is shown must disable Next and show the status label once the
        // page settles.
        setInstrument(QStringLiteral("connected"), false);
        page.settle();
        QVERIFY(!page.next()->isEnabled());
        QVERIFY(page.find<QLabel>("lblDisplayStatus")->isVisible());
        QCOMPARE(page.find<QLabel>("lblDisplayStatus")->text(),
            QStringLiteral("Tintoro Display not connected. Please connect now."));
        // Plugging back in enables Next and hides the status label again.
        setInstrument(QStringLiteral("connected"), true);
        page.settle();
        QVERIFY(page.next()->isEnabled());
        QVERIFY(!page.find<QLabel>("lblDisplayStatus")->isVisible());
    }

    void placementWarning_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("tick");
        // Over two presses, ticking the box leaves 1 warning, because the first answer stores the
        // setting; the hidden setting and a projector each give 0.
        QTest::addColumn<int>("warnings"); // over two presses of Next
        QTest::newRow("shown each time") << int(LCD) << false << false << 2;
        QTest::newRow("don't show again") << int(LCD) << false << true << 1;
        QTest::newRow("hidden by the setting") << int(LCD) << true << false << 0;
        QTest::newRow("never for a projector") << int(PROJECTOR) << false << false << 0;
    }

    void placementWarning()
    {
        QFETCH(int, monitorType);
        QFETCH(bool, hidden);
        QFETCH(bool, tick);
        QFETCH(int, warnings);
        // Overrides the hidden value init set, per row.
        BroltSettings::getInstance()->setValue(kWarningKey, hidden);
        Page page(m_world, m_utilities, m_logger, m_extraction);
        page.branch.monitorType = MonitorType(monitorType);
        DialogAnswerer answerer(tick);
        // Two rounds of showing and pressing Next; in each round the answerer clicks OK on the
        // warning, so the page still completes.
        for (int press = 0; press < 2; ++press) {
            page.show(PageActionNext);
            QTest::mouseClick(page.next(), Qt::LeftButton);
        }
        QCOMPARE(page.completed, QList<PageAction>({PageActionNext, PageActionNext}));
        QCOMPARE(answerer.warnings.size(), warnings);
        if (warnings > 0) {
            QCOMPARE(answerer.titles.first(), QStringLiteral("Position Device"));
            QCOMPARE(answerer.warnings.first(),
                QStringLiteral("For accurate results, please ensure your device is<br>completely "
                               "flat against your monitor."));
        }
        // Afterwards the setting is true when it started hidden or when the box was ticked.
        QCOMPARE(BroltSettings::getInstance()->getValue(kWarningKey, false), hidden || tick);
    }

    void lutResetWhenShown_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("seriesStopped");
        QTest::addColumn<bool>("profileFailed");
        QTest::addColumn<bool>("reset");
        QTest::newRow("first time forwards") << int(PageActionNext) << false << false << false;
        // Only the first forward showing keeps the user's curves; going backwards, or coming after
        // a stopped series or a failed profile, resets to identity.
        QTest::newRow("backwards") << int(PageActionPrevious) << false << false << true;
        QTest::newRow("after a stopped series") << int(PageActionNext) << true << false << true;
        QTest::newRow("after a failed profile") << int(PageActionNext) << false << true << true;
    }

    void lutResetWhenShown()
    {
        QFETCH(int, action);
        QFETCH(bool, seriesStopped);
        QFETCH(bool, profileFailed);
        QFETCH(bool, reset);
        Page page(m_world, m_utilities, m_logger, m_extraction);
        // A stopped series is represented by setting both interrupted and started.
        page.branch.patchMeasurementInterrupted = seriesStopped;
        page.branch.patchMeasurementStarted = seriesStopped;
        page.branch.profileFailed = profileFailed;
        // Set true only to check that showing the page clears it.
        page.branch.clipTestPassed = true;
        page.show(PageAction(action));
        QCOMPARE(m_world.lut(0), reset ? QVector<quint16>(GammaTables::identity()) : m_beforeLut);
        // In every row, showing clears the series flags, the failed-profile flag and the clip-test
        // result, and marks the device ready.
        QVERIFY(!page.branch.patchMeasurementInterrupted && !page.branch.patchMeasurementStarted);
        QVERIFY(!page.branch.profileFailed && !page.branch.clipTestPassed);
        QVERIFY(page.branch.deviceReady);
    }

    void skippedBackwardsOnlyForMarskDisplays_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("profileCreated");
        QTest::addColumn<bool>("profileFailed");
        QTest::addColumn<bool>("shownBackwards");
        QTest::newRow("LCD") << int(LCD) << false << false << true;
        // Both MARSK types skip the page going backwards unless a profile was built; a failed
        // profile still skips it.
        QTest::newRow("LCD_MARSK") << int(LCD_MARSK) << false << false << false;
        QTest::newRow("LAPTOP_MARSK") << int(LAPTOP_MARSK) << false << false << false;
        QTest::newRow("LCD_MARSK after a built profile") << int(LCD_MARSK) << true << false << true;
        QTest::newRow("LCD_MARSK after a failed profile")
            << int(LCD_MARSK) << false << true << false;
    }

    void skippedBackwardsOnlyForMarskDisplays()
    {
        QFETCH(int, monitorType);
        QFETCH(bool, profileCreated);
        QFETCH(bool, profileFailed);
        QFETCH(bool, shownBackwards);
        Page page(m_world, m_utilities, m_logger, m_extraction);
        page.branch.monitorType = MonitorType(monitorType);
        page.branch.profileCreated = profileCreated;
        page.branch.profileFailed = profileFailed;
        // Going forwards the page is always shown, whatever the row.
        QVERIFY(page.model->shouldShowPage(PageActionNext));
        QCOMPARE(page.model->shouldShowPage(PageActionPrevious), shownBackwards);
    }

    void pageAsTheUserSeesIt()
    {
        Page page(m_world, m_utilities, m_logger, m_extraction);
        page.show(PageActionNext);
        // The path is built even without the variable, but the grab is saved only when it is set.
        const QString out = QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                                .filePath(QStringLiteral("deviceposition.png"));
        if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
            page.window.grab().save(out);
        // The instructions are not clipped by the picture column.
        QLabel *instructions = page.find<QLabel>("lblDisplayInstructions");
        QVERIFY(instructions->isVisible());
        // The height is at least what the word-wrapped text needs at the current width, so no line
        // is cut off.
        QVERIFY(instructions->height() >= instructions->heightForWidth(instructions->width()));
    }
};

QTEST_MAIN(TestDevicePositionPage)
#include "tst_devicepositionpage.moc"
