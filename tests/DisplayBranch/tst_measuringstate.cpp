// The display is measured only in its measuring state: the measuring profile its default and
// linear curves loaded, read back. When the device-position page cannot get it there (the
// install tool failing, killed or stopped at its time limit, the system or the video card not
// taking the change), no patch is painted, a box says why, the display has its own profile and
// curves back, and the page stays; a try that succeeds then measures through linear curves.

#include "../Common/HangGuard.h"
#include "../Common/ProfileTestFakes.h"
#include "BoxOnScreenWatch.h"
#include "MeasuringRig.h"

#include <DisplayDevicePositionPageModel.h>
#include <DisplayDevicePositionPageView.h>
#include <DisplayMeasurePatchesModel.h>
#include <DisplayMeasurePatchesView.h>
#include <DisplayOriginals.h>
#include <DisplayProfileManager.h>
#include <DisplayTestWorld.h>
#include <DisplayUtility.h>
#include <FileUtility.h>
#include <GammaTable.h>
#include <IDisplayList.h>
#include <MeasuringProfile.h>
#include <NoDataExtraction.h>
#include <ProfileSDKWrapper.h>
#include <SystemServices.h>
#include <TestMonitor.h>
#include <TestProfiles.h>
#include <VetrixInterpose.h>
#include <WorldState.h>

#include "../Wizard/WizardTestWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// How the test makes the install tool or the display fail at the series' start.
enum Fault {
    ToolFails, // ends with 1 before it changes anything
    ToolFailsSayingWhy, // ends with 3 and a line on its error output
    ToolFailsWithALongWord, // ends with 3 and a line of 1000 characters without a blank
    ToolFailsAfterTheChange, // makes the change, then ends with 1
    ToolKilled, // killed before it changes anything
    ToolKilledAfterTheChange, // makes the change, then is killed
    ToolTimedOut, // never ends: stopped at the program's own time limit
    SystemRefuses, // the real tool, refused by the system
    ToolChangesNothing, // ends with 0 and leaves the display's default as it was
    CurvesRefused, // the video card refuses the linear curves
    CurvesIgnored, // the video card says it took them and keeps the old ones
    CurvesRefusedTwice, // ...and refuses the user's own when they are put back, too
};

// A shell script standing in for the install tool; "$REAL" is the real one.
QString scriptFor(Fault fault)
{
    switch (fault) {
    case ToolFails:
        return QStringLiteral("exit 1");
    case ToolFailsSayingWhy:
        return QStringLiteral("echo 'looking for the display' >&2\n"
                              "echo 'cannot reach the colour service' >&2\nexit 3");
    case ToolFailsWithALongWord:
        return QStringLiteral("printf '%01000d' 0 | tr 0 x >&2\nexit 3");
    case ToolFailsAfterTheChange:
        return QStringLiteral("\"$REAL\" \"$@\"\nexit 1");
    case ToolKilled:
        return QStringLiteral("kill -9 $$");
    case ToolKilledAfterTheChange:
        return QStringLiteral("\"$REAL\" \"$@\"\nkill -9 $$");
    case ToolTimedOut:
        return QStringLiteral("exec sleep 600");
    case ToolChangesNothing:
        return QStringLiteral("exit 0");
    default:
        return QString();
    }
}

// Answers every message box as a user would, keeping what it said.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        connect(&_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->buttons().isEmpty())
                return;
            titles << box->windowTitle();
            texts << box->text();
            box->buttons().first()->click();
        });
        _timer.start(5);
    }
    QStringList titles;
    QStringList texts;

private:
    QTimer _timer;
};

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestMeasuringState : public QObject
{
    Q_OBJECT

    DisplayTestWorld m_world;
    QTemporaryDir m_tools;
    Utilities *m_utilities = nullptr;
    QString m_own;
    QVector<quint16> m_ownLut;

    // The device-position page followed by the patch series, as the wizard walks them: the
    // series' page is shown only when the position page completes forwards. `originals`: the
    // program's owner of the displays' original state; none: the manager's own.
    struct Run
    {
        Run(Utilities &utilities, const DisplayTestWorld &world,
            DisplayOriginals *originals = nullptr)
            : rig(utilities)
            , sdk(&logger, nullptr)
            , utility(extraction, nullptr)
            , manager(utility, &sdk, &logger, originals)
            , positionModel(rig.branch, utility, *rig.driver, manager, &utilities)
            , positionView(&rig.parentModel, &positionModel, window.areas)
            , seriesModel(rig.branch, rig.driver.get(), BroltSettings::getInstance(),
                  MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), &utilities,
                  rig.measurer.get())
            , seriesView(&rig.parentModel, &seriesModel, &rig.painter, window.areas)
        {
            seriesView.setSleeper([](unsigned long) {});
            QObject::connect(&positionModel, &DisplayDevicePositionPageModel::sgPageCompleted,
                &positionModel, [this](PageAction action) {
                    completed << action;
                    if (action == PageActionNext)
                        seriesView.showPage(PageActionNext);
                });
            QObject::connect(&seriesModel, &DisplayMeasurePatchesModel::sgDisplayColor,
                &seriesModel, [this, &world](const QColor &) {
                    // The display as the first patch is measured through it.
                    if (patches++ == 0) {
                        firstPatchLut = world.lut(0);
                        firstPatchProfile = world.defaultProfile(0);
                    }
                });
            QObject::connect(&seriesModel, &DisplayMeasurePatchesModel::sgPageCompleted,
                &seriesModel, [this](PageAction action) { seriesEnded << action; });
            positionModel.setDisplayOriginals(originals);
            window.resize(960, 720);
            window.show();
            positionView.showPage(PageActionNext);
            settleInstrument();
        }

        QPushButton *next() const { return window.findChild<QPushButton *>("btnNext"); }
        void clickNext()
        {
            QVERIFY(next()->isEnabled());
            QTest::mouseClick(next(), Qt::LeftButton);
            settleInstrument();
        }
        // Ends a series under way as the user would, with Cancel.
        void cancelSeries()
        {
            auto *cancel = seriesView.findChild<QPushButton *>("cancelButton");
            QVERIFY(cancel && cancel->isEnabled());
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT((settleInstrument(), !seriesEnded.isEmpty()), kHangGuardMs);
        }

        MeasuringRig rig;
        RecordingMeasurementLogger logger;
        NoDataExtraction extraction;
        ProfileSDKWrapper sdk;
        DisplayUtility utility;
        DisplayProfileManager manager;
        WizardTestWindow window;
        DisplayDevicePositionPageModel positionModel;
        DisplayDevicePositionPageView positionView;
        DisplayMeasurePatchesModel seriesModel;
        DisplayMeasurePatchesView seriesView;
        QList<PageAction> completed;
        QList<PageAction> seriesEnded;
        int patches = 0;
        QVector<quint16> firstPatchLut;
        QString firstPatchProfile;
    };

    void setFault(Fault fault)
    {
        const QString script = scriptFor(fault);
        if (!script.isEmpty()) {
            const QString path = m_tools.filePath(QStringLiteral("tool-%1.sh").arg(int(fault)));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArrayLiteral("#!/bin/sh\nREAL='")
                + QFile::encodeName(
                    QCoreApplication::applicationDirPath() + "/vetrix_profile_install")
                + "'\n" + script.toUtf8() + '\n');
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // Only the time-out row waits for the limit; the others end on their own.
            VetrixInterposeUseInstallTool(
                QFile::encodeName(path).constData(), fault == ToolTimedOut ? 300 : 0);
        }
        WorldState state;
        if (fault == SystemRefuses)
            state.updateSection(QStringLiteral("profileStore"),
                [](QJsonObject &s) { s.insert(QStringLiteral("refuseActivations"), 1); });
        const int curves = fault == CurvesRefusedTwice ? 2 : 1;
        if (fault == CurvesRefused || fault == CurvesRefusedTwice)
            state.updateSection(QStringLiteral("gammaDriver"),
                [curves](QJsonObject &s) { s.insert(QStringLiteral("refuseChanges"), curves); });
        if (fault == CurvesIgnored)
            state.updateSection(QStringLiteral("gammaDriver"),
                [](QJsonObject &s) { s.insert(QStringLiteral("ignoreChanges"), 1); });
    }

    static void clearFaults()
    {
        VetrixInterposeUseInstallTool(nullptr, 0);
        WorldState state;
        state.updateSection(QStringLiteral("profileStore"),
            [](QJsonObject &s) { s.remove(QStringLiteral("refuseActivations")); });
        state.updateSection(QStringLiteral("gammaDriver"), [](QJsonObject &s) {
            s.remove(QStringLiteral("refuseChanges"));
            s.remove(QStringLiteral("ignoreChanges"));
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_world.isValid());
        QVERIFY(m_tools.isValid());
        PatchInfo::registerMetaType();
        m_utilities = Utilities::getInstance();
        m_utilities->setEventPumpInterval(0);
        BroltSettings::getInstance()->setValue(
            QStringLiteral("DevicePositionUserWarningHide"), true);
        // The user's own profile with warm curves of its own.
        m_own = QDir(m_world.iccFolder()).filePath(QStringLiteral("Own.icc"));
        TestProfiles::Contents own;
        own.vcgt = DisplayTestWorld::scaledLut(0.8, 0.85, 0.9);
        m_ownLut = own.vcgt;
        QVERIFY(TestProfiles::writeDisplayProfile(m_own, own));
    }

    void init()
    {
        clearFaults();
        QVERIFY(m_world.setState(0, m_own, m_ownLut));
        WorldState().updateSection(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("connected"), true);
            s.insert(QStringLiteral("dial"), QStringLiteral("display"));
        });
    }

    void cleanup() { clearFaults(); }

    void cleanupTestCase() { delete m_utilities; }

    void measuringStateNotReachedStopsTheRun_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason"); // in the box
        QTest::addColumn<bool>("putBack");
        // After the code, how the tool standing in ended.
        const auto tool = [](Fault fault, const char *how) {
            return QStringLiteral("Error Code: 76. The install tool tool-%1.sh ").arg(int(fault))
                + QLatin1String(how);
        };
        QTest::newRow("install tool fails")
            << ToolFails << tool(ToolFails, "exited with status 1.") << true;
        QTest::newRow("install tool fails and says why")
            << ToolFailsSayingWhy
            << tool(ToolFailsSayingWhy,
                   "exited with status 3. It last wrote: cannot reach the colour service")
            << true;
        QTest::newRow("install tool fails after the change")
            << ToolFailsAfterTheChange << tool(ToolFailsAfterTheChange, "exited with status 1.")
            << true;
        QTest::newRow("install tool killed")
            << ToolKilled << tool(ToolKilled, "was killed by signal 9 (SIGKILL).") << true;
        QTest::newRow("install tool killed after the change")
            << ToolKilledAfterTheChange
            << tool(ToolKilledAfterTheChange, "was killed by signal 9 (SIGKILL).") << true;
        QTest::newRow("install tool stopped at its time limit")
            << ToolTimedOut << tool(ToolTimedOut, "was stopped after its time limit of 0.3 s.")
            << true;
        QTest::newRow("the system refuses the profile")
            << SystemRefuses
            << QStringLiteral(
                   "Error Code: 76. The install tool vetrix_profile_install exited with status 1.")
            << true;
        QTest::newRow("the tool says done, the default stays")
            << ToolChangesNothing
            << tool(ToolChangesNothing,
                   "reported success, but the new profile did not become the default profile of "
                   "display index 0; its default is ")
                + m_own + QLatin1Char('.')
            << true;
        QTest::newRow("the video card refuses the curves")
            << CurvesRefused << QStringLiteral("Failed to load the video LUT") << true;
        QTest::newRow("the video card keeps its curves")
            << CurvesIgnored << QStringLiteral("did not take the linear curves") << true;
        QTest::newRow("the video card refuses the user's curves, too")
            << CurvesRefusedTwice << QStringLiteral("Failed to load the video LUT") << false;
    }

    void measuringStateNotReachedStopsTheRun()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        QFETCH(bool, putBack);
        Run run(*m_utilities, m_world);
        QVERIFY(run.next()->isEnabled());

        setFault(fault);
        const QString logPath = FileUtility::getInstance()->getLoggerPath() + DISPLAY_LOGGER;
        const qint64 logStart = QFileInfo(logPath).size();
        BoxAnswerer boxes;
        QElapsedTimer clicked;
        clicked.start();
        run.clickNext();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kHangGuardMs);
        // The tool that never ends is stopped at the limit the test set, long before the
        // program's own 30 s.
        if (fault == ToolTimedOut)
            QVERIFY2(clicked.elapsed() < 30000, qPrintable(QString::number(clicked.elapsed())));

        // Nothing measured; the page stays for another try.
        QVERIFY(run.completed.isEmpty());
        QCOMPARE(run.patches, 0);
        QVERIFY(run.positionView.isVisible());
        QVERIFY(run.next()->isEnabled());
        QCOMPARE(boxes.titles.first(), QStringLiteral("Application Error"));
        // As it reads: the zero-width spaces that let a long word wrap show as nothing.
        const QString text = QString(boxes.texts.first()).remove(QChar(0x200B));
        QVERIFY2(text.contains(QStringLiteral("could not be prepared for measuring"))
                && text.contains(reason),
            qPrintable(text));
        // The program's log says it too, with the file that wrote it.
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(logStart));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(
            QRegularExpression(QStringLiteral("ERROR  DisplayDevicePositionPageModel\\.cpp:\\d+ "
                                              ": Display 0 did not reach its measuring "
                                              "state: [^\n]*")
                + QRegularExpression::escape(reason))
                .match(logged)
                .hasMatch(),
            qPrintable(reason));
        if (putBack) {
            QVERIFY2(text.contains(QStringLiteral("has its own profile and curves back")),
                qPrintable(text));
            // The display as it was before the run.
            QCOMPARE(m_world.defaultProfile(0), m_own);
            QCOMPARE(m_world.lut(0), m_ownLut);
        } else {
            QVERIFY2(text.contains(QStringLiteral("could not be put back")), qPrintable(text));
        }

        // The cause gone, Next again: the series measures through linear curves.
        clearFaults();
        run.clickNext();
        QCOMPARE(run.completed, QList<PageAction>({PageActionNext}));
        QCOMPARE(boxes.texts.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(run.patches > 0, kHangGuardMs);
        QCOMPARE(run.firstPatchLut, QVector<quint16>(GammaTables::identity()));
        QVERIFY2(MeasuringProfile::isMeasuringProfileFile(run.firstPatchProfile),
            qPrintable(run.firstPatchProfile));
        run.cancelSeries();
    }

    // A tool's last line without a blank, wider than any box, wraps in the box that tells it:
    // the user sees it to its end, the "…" of the cut line, with the box and its OK inside the
    // screen.
    void toolsLongWordShowsWholeInTheBox()
    {
        Run run(*m_utilities, m_world);
        setFault(ToolFailsWithALongWord);
        const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
        QString text;
        QString problem;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || (onX && !BoxOnScreenWatch::isViewable(box)))
                return;
            text = box->text();
            problem = BoxOnScreenWatch::wholeTextProblem(box);
            box->buttons().first()->click();
        });
        look.start(5);
        run.clickNext();
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), kHangGuardMs);
        QVERIFY2(text.remove(QChar(0x200B))
                     .contains(QStringLiteral("It last wrote: ") + QString(300, QLatin1Char('x'))
                         + QChar(0x2026)),
            qPrintable(text));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Back on the page after a series, the display is made linear again; when it cannot be,
    // it gets its own profile and curves back until Next, which tries again and tells.
    void shownAgainWithoutTheMeasuringState()
    {
        Run run(*m_utilities, m_world);
        run.clickNext();
        QCOMPARE(run.completed, QList<PageAction>({PageActionNext}));
        QTRY_VERIFY_WITH_TIMEOUT(run.patches > 0, kHangGuardMs);
        run.cancelSeries();
        // What a later page might leave in the curves.
        QVERIFY(m_world.setState(
            0, m_world.defaultProfile(0), DisplayTestWorld::scaledLut(0.5, 0.5, 0.5)));

        setFault(ToolKilledAfterTheChange);
        run.positionView.showPage(PageActionPrevious);
        settleInstrument();
        QCOMPARE(m_world.defaultProfile(0), m_own);
        QCOMPARE(m_world.lut(0), m_ownLut);

        clearFaults();
        BoxAnswerer boxes;
        run.clickNext();
        QCOMPARE(run.completed, QList<PageAction>({PageActionNext, PageActionNext}));
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(m_world.lut(0), QVector<quint16>(GammaTables::identity()));
        QVERIFY(MeasuringProfile::isMeasuringProfileFile(m_world.defaultProfile(0)));
    }

    void nextWaitsForMonitorSettingsGoingBack_data()
    {
        // How the wait ends: the settings are "back", or the user clicks "Cancel" or "Back".
        QTest::addColumn<QString>("ending");
        // Where the monitor holds the put-back: "after the brightness" it took, the writing not
        // over, or "at its read", before anything is written.
        QTest::addColumn<QString>("held");
        const QString afterWrite = QStringLiteral("after the brightness");
        QTest::newRow("the settings come back") << QStringLiteral("back") << afterWrite;
        QTest::newRow("the user cancels the wait") << QStringLiteral("Cancel") << afterWrite;
        QTest::newRow("the user goes back") << QStringLiteral("Back") << afterWrite;
        QTest::newRow("the user cancels the wait, a read held")
            << QStringLiteral("Cancel") << QStringLiteral("at its read");
        QTest::newRow("the user cancels the wait, goes back and on again")
            << QStringLiteral("Cancel, Back, Next") << afterWrite;
    }

    // An earlier run's adjustment left the monitor at brightness 0 and contrast 20; Home puts
    // back its 80 and 50, and the monitor holds the request after the brightness. Next waits,
    // saying so, with Cancel, and nothing is measured meanwhile. Back, the settings measure as
    // they were; cancelled, the run waits for the monitor to finish the brightness already on
    // its way, saying so without Cancel, then goes on, and the contrast stays 20 throughout;
    // left with Back, nothing goes on, and the contrast still goes back. Cancelled while the
    // monitor holds its read, nothing is on its way: the run goes on at once, and nothing is
    // written later. Cancelled, then Back and Next again, the page still waits for the
    // brightness on its way.
    void nextWaitsForMonitorSettingsGoingBack()
    {
        QFETCH(QString, ending);
        QFETCH(QString, held);
        const DisplayDescription display
            = SystemServices::instance().displayList().displays().at(0);
        const DisplayOriginals::MonitorControls original {
            qMakePair(0x10, quint16(80)), qMakePair(0x12, quint16(50))};
        const DisplayOriginals::MonitorControls adjusted {
            qMakePair(0x10, quint16(0)), qMakePair(0x12, quint16(20))};
        DisplayOriginals originals {QString()};
        TestMonitor monitor(original);
        monitor.attach(originals);
        const auto letGoAtTheEnd = qScopeGuard([&monitor, &originals] {
            monitor.hold(false);
            originals.waitForControls(kHangGuardMs);
        });
        QVERIFY(originals.keepMonitorControls(0, display.outputName, original));
        QVERIFY(originals.noteControlsLeaving(0, display.outputName, adjusted));
        for (const auto &control : adjusted)
            monitor.set(control.first, control.second);
        originals.noteControlsLeft(0, display.outputName, adjusted);
        const bool readHeld = held == QLatin1String("at its read");
        if (readHeld)
            monitor.hold(true);
        else
            monitor.holdAfterNextWrite();
        QVERIFY(originals.restoreAll());
        QTRY_VERIFY_WITH_TIMEOUT(monitor.holding(), kHangGuardMs);

        // What the monitor shows at each patch.
        QList<DisplayOriginals::MonitorControls> measuredWith;
        Run run(*m_utilities, m_world, &originals);
        QObject::connect(&run.seriesModel, &DisplayMeasurePatchesModel::sgDisplayColor,
            &run.seriesModel, [&](const QColor &) { measuredWith << monitor.values(); });
        run.clickNext();
        auto *waiting = run.positionView.findChild<QLabel *>(QStringLiteral("lblPuttingBack"));
        QVERIFY(waiting && waiting->isVisible());
        QCOMPARE(waiting->text(),
            QStringLiteral("Putting back the monitor settings of %1\u2026")
                .arg(display.name.isEmpty() ? display.outputName : display.name));
        QVERIFY(!run.next()->isEnabled());
        QVERIFY(run.positionView.isVisible());
        QVERIFY(run.completed.isEmpty());
        QCOMPARE(run.patches, 0);

        DisplayOriginals::MonitorControls measured = original;
        if (ending == QLatin1String("back")) {
            monitor.hold(false);
        } else if (ending == QLatin1String("Cancel") && readHeld) {
            QTest::mouseClick(
                run.positionView.findChild<QPushButton *>(QStringLiteral("btnCancelPuttingBack")),
                Qt::LeftButton);
            measured = adjusted;
        } else if (ending.startsWith(QLatin1String("Cancel"))) {
            auto *cancel
                = run.positionView.findChild<QPushButton *>(QStringLiteral("btnCancelPuttingBack"));
            QTest::mouseClick(cancel, Qt::LeftButton);
            measured = {original.first(), adjusted.last()};
            if (ending == QLatin1String("Cancel, Back, Next")) {
                QTest::mouseClick(
                    run.window.findChild<QPushButton *>(QStringLiteral("btnPrevious")),
                    Qt::LeftButton);
                QCOMPARE(run.completed, QList<PageAction>({PageActionPrevious}));
                run.completed.clear();
                run.positionView.showPage(PageActionNext);
                settleInstrument();
                run.clickNext();
            }
            // The brightness already on its way is waited for, with nothing left to cancel.
            settleInstrument();
            QVERIFY(waiting->isVisible());
            QCOMPARE(waiting->text(),
                QStringLiteral("Waiting for %1 to finish a setting\u2026")
                    .arg(display.name.isEmpty() ? display.outputName : display.name));
            QVERIFY(!cancel->isVisible());
            QVERIFY(!run.next()->isEnabled());
            QVERIFY(monitor.holding());
            QVERIFY(run.completed.isEmpty());
            QCOMPARE(run.patches, 0);
            monitor.hold(false);
        } else {
            QTest::mouseClick(
                run.window.findChild<QPushButton *>(QStringLiteral("btnPrevious")), Qt::LeftButton);
            QCOMPARE(run.completed, QList<PageAction>({PageActionPrevious}));
            monitor.hold(false);
            QVERIFY(originals.waitForControls(kHangGuardMs));
            settleInstrument();
            QCOMPARE(monitor.values(), original);
            QCOMPARE(run.completed, QList<PageAction>({PageActionPrevious}));
            QCOMPARE(run.patches, 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(run.completed, QList<PageAction>({PageActionNext}), kHangGuardMs);
        QVERIFY(!waiting->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(run.patches > 0, kHangGuardMs);
        // A cancelled put-back let go only now writes nothing more.
        monitor.hold(false);
        QVERIFY(originals.waitForControls(kHangGuardMs));
        run.cancelSeries();
        QCOMPARE(monitor.values(), measured);
        QCOMPARE(measuredWith.first(), measured);
    }
};

QTEST_MAIN(TestMeasuringState)
#include "tst_measuringstate.moc"
