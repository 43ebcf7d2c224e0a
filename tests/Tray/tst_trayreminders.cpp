/*
 * Drives a TrayUnderTest through the reminder logic and checks what a user would see: the tray
 * icon's colour, the notification window's text and title, the timers that schedule checks, and
 * the reminder submenu. Each test writes display records into the settings store with writeRecord,
 * on stores cleared before every test, then builds a tray. Most tests then call onInitialCheck or
 * onCheckDisplays by hand instead of waiting for the timers. A notification only appears once the
 * initial check has run, and a second one waits until the next balloon time has passed. cleanup
 * hides the notification window so its visibility never carries into the next test.
 */
#include "../Common/HangGuard.h"
#include "../Common/TestHome.h"
#include "TrayTestSupport.h"

#include "IProcesses.h"
#include "ReprofileSchedule.h"
#include "SystemServices.h"
#include "WorldState.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace TraySupport;

using RecordList = QList<DisplayRecord>;
// Registers the record list as a metatype so QTest data tables can hold it as a column.
Q_DECLARE_METATYPE(RecordList)

namespace {
const QString kTitle = QStringLiteral("Tintoro: Attention Required");

// Builds `due` records aged 40 days and `current` records aged 3 days, all connected LCD panels
// with a 28-day reminder. For example dueRecords(2, 1) gives "Due 1" and "Due 2" (40 > 28, so due)
// and "Current 1" (3 < 28, so current).
RecordList dueRecords(int due, int current)
{
    RecordList records;
    for (int i = 0; i < due; ++i)
        records.append({QStringLiteral("Due %1").arg(i + 1), true, QStringLiteral("LCD"), 40, 28});
    for (int i = 0; i < current; ++i)
        records.append(
            {QStringLiteral("Current %1").arg(i + 1), true, QStringLiteral("LCD"), 3, 28});
    return records;
}

// Reads a file from the fixtures folder given by TRAY_FIXTURES. A missing file stops the whole run
// with qFatal rather than handing an empty settings file to a test.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TRAY_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Flattens a menu into its entry texts, writing "--" for separators, so menu layouts compare as
// plain string lists.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}
} // namespace

class TestTrayReminders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { enterResourceFolder(); }
    void init() { clearStores(); }
    // The notification window outlives each test, so it is hidden here; otherwise
    // notificationShown() could report a window left over from the previous test.
    void cleanup()
    {
        if (QWidget *window = notificationWindow())
            window->hide();
    }

    void recordsDriveTheIconAndTheNotification_data()
    {
        QTest::addColumn<RecordList>("records");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("text");

        // With no records at all the tray still turns red and invites a first profiling run,
        // rather than staying green.
        QTest::newRow("0 due, nothing recorded")
            << RecordList() << "red"
            << "Your display has never been profiled by Varnex.  Click this message to launch the "
               "application and profile now.";
        // One due display is named in the sentence and two are joined with "and". Five fall back
        // to a general sentence that names no display.
        QTest::newRow("1 due")
            << dueRecords(1, 1) << "red"
            << "Due 1 needs to be re-profiled. Click this message to launch the application and "
               "re-profile now.";
        QTest::newRow("2 due")
            << dueRecords(2, 1) << "red"
            << "Due 1 and Due 2 need to be re-profiled. Click this message to launch the "
               "application and re-profile now.";
        QTest::newRow("5 due")
            << dueRecords(5, 0) << "red"
            << "Some displays need to be re-profiled. Click this message to launch the application "
               "and re-profile now.";
        // Age -1 with reminder 0 describes a display never profiled; it counts as due and is named
        // like any other.
        QTest::newRow("never profiled display is due")
            << RecordList {{QStringLiteral("Fresh"), true, QStringLiteral("LCD"), -1, 0}} << "red"
            << "Fresh needs to be re-profiled. Click this message to launch the application and "
               "re-profile now.";
        // A name is the characters it is: no markup, nothing that reorders the sentence.
        QTest::newRow("a display named with markup and a direction override")
            << RecordList {{QString::fromUtf8("<img src=x width=900>\u202eGhost"), true,
                   QStringLiteral("LCD"), -1, 0}}
            << "red"
            << "<img src=x width=900> Ghost needs to be re-profiled. Click this message to "
               "launch the application and re-profile now.";
        // Every record is under its 28-day reminder, so the icon is green and no notification text
        // is expected.
        QTest::newRow("all current") << dueRecords(0, 2) << "green" << QString();
        // The projector kind of panel the tray leaves out: nothing to consider is a red tray.
        QTest::newRow("only an LCD_MARSK display")
            << RecordList {{QStringLiteral("Marsk"), true, QStringLiteral("LCD_MARSK"), 90, 28}}
            << "red"
            << "Your display has never been profiled by Varnex.  Click this message to launch the "
               "application and profile now.";
        // A disconnected display is skipped even at 90 days. Only "Here" (1 day, under 28) is
        // considered, so the tray is green.
        QTest::newRow("disconnected due display")
            << RecordList {{QStringLiteral("Away"), false, QStringLiteral("LCD"), 90, 28},
                   {QStringLiteral("Here"), true, QStringLiteral("LCD"), 1, 28}}
            << "green" << QString();
    }

    void recordsDriveTheIconAndTheNotification()
    {
        QFETCH(RecordList, records);
        QFETCH(QString, colour);
        QFETCH(QString, text);
        for (const DisplayRecord &record : records)
            writeRecord(record);

        TrayUnderTest t;
        QVERIFY(t.tray);
        // Before any check the icon is black and no notification is up, so the colour asserted
        // later comes from onInitialCheck alone.
        QCOMPARE(iconColour(t.tray->trayIcon()->icon()), QStringLiteral("black"));
        QVERIFY(!notificationShown());

        t.tray->onInitialCheck();
        QCOMPARE(iconColour(t.tray->trayIcon()->icon()), colour);
        // A notification is expected exactly when the row gives text; an empty string means none.
        QCOMPARE(notificationShown(), !text.isEmpty());
        if (!text.isEmpty()) {
            QCOMPARE(notificationText("notificationText"), text);
            // The label must use plain-text format so that a display name containing markup is
            // shown as characters, not rendered. The markup row also expects the
            // direction-override character to come out as a space.
            QCOMPARE(notificationWindow()
                         ->findChild<QLabel *>(QStringLiteral("notificationText"))
                         ->textFormat(),
                Qt::PlainText);
            QCOMPARE(notificationText("notificationTitle"), kTitle);
        }
    }

    void reminderPeriodDecidesWhenAProfileIsDue_data()
    {
        QTest::addColumn<double>("ageDays");
        QTest::addColumn<int>("reminder");
        QTest::addColumn<bool>("due");
        // Rows one minute either side of 7 days show that ages are compared in fractional days: 7
        // − 1/1440 is not due, 7 + 1/1440 is. Reminder 0 falls back to 28 days, so 27 days is
        // current and 29 days is due. Reminder -1 stays current even at 400 days.
        QTest::newRow("a minute short of 7 days") << 7.0 - 1.0 / 1440 << 7 << false;
        QTest::newRow("a minute past 7 days") << 7.0 + 1.0 / 1440 << 7 << true;
        QTest::newRow("no Reminder counts 28 days") << 27.0 << 0 << false;
        QTest::newRow("no Reminder, 29 days old") << 29.0 << 0 << true;
        QTest::newRow("Reminder -1 is never due") << 400.0 << -1 << false;
    }

    void reminderPeriodDecidesWhenAProfileIsDue()
    {
        QFETCH(double, ageDays);
        QFETCH(int, reminder);
        QFETCH(bool, due);
        writeRecord({QStringLiteral("Desk"), true, QStringLiteral("LCD"), ageDays, reminder});
        TrayUnderTest t;
        t.tray->onInitialCheck();
        // reprofileState is expected to be 3 for a due display and 1 otherwise. A due display's
        // name is then the only entry of displaysNeedingProfile.
        QCOMPARE(t.tray->reprofileState(), due ? 3 : 1);
        QCOMPARE(t.tray->displaysNeedingProfile(),
            due ? QStringList {QStringLiteral("Desk")} : QStringList());
    }

    // Writes raw settings keys instead of a record, so that the creation date can be text that
    // does not parse as a date. Such a display is listed as needing a profile.
    void aDateThatDoesNotReadCountsAsNeverProfiled()
    {
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("Devices/Displays/Desk/DisplayConnected"), true);
        store->setValue(QStringLiteral("Devices/Displays/Desk/ProfileCreatedDate"),
            QStringLiteral("yesterday"));
        // The store handle is released before the tray is built, as the later tests also do before
        // their tray opens.
        store.reset();
        TrayUnderTest t;
        t.tray->onInitialCheck();
        QCOMPARE(t.tray->displaysNeedingProfile(), QStringList {QStringLiteral("Desk")});
    }

    void notificationsOffStillTurnTheIconRed()
    {
        writeRecord({QStringLiteral("Desk"), true, QStringLiteral("LCD"), 90, 28});
        // With this setting true the 90-day record still turns the icon red, yet no notification
        // is shown.
        SettingsStore::open()->setValue(QStringLiteral("MenuIconShowReProfilingMessage"), true);
        TrayUnderTest t;
        t.tray->onInitialCheck();
        QCOMPARE(iconColour(t.tray->trayIcon()->icon()), QStringLiteral("red"));
        QVERIFY(!notificationShown());
    }

    void aSecondCheckWithinTheIntervalShowsNothing()
    {
        writeRecord({QStringLiteral("Desk"), true, QStringLiteral("LCD"), 90, 28});
        TrayUnderTest t;
        t.tray->onInitialCheck();
        QVERIFY(notificationShown());
        // After hiding, a second check inside the reminder interval must not raise the
        // notification again. Setting the balloon time one second into the past then lets the next
        // check show it.
        t.tray->hideNotification();
        t.tray->onCheckDisplays();
        QVERIFY(!notificationShown());
        // Once the interval has passed the next check reminds again.
        setNextReprofileBalloonTime(QDateTime::currentDateTime().addSecs(-1));
        t.tray->onCheckDisplays();
        QVERIFY(notificationShown());
    }

    void notificationsWaitForTheInitialCheck()
    {
        writeRecord({QStringLiteral("Desk"), true, QStringLiteral("LCD"), 90, 28});
        TrayUnderTest t;
        // Without onInitialCheck, the periodic check colours the icon but holds back the
        // notification.
        t.tray->onCheckDisplays();
        QCOMPARE(iconColour(t.tray->trayIcon()->icon()), QStringLiteral("red"));
        QVERIFY(!notificationShown());
    }

    void timersTakeTheirIntervalsFromTheSettings()
    {
        SettingsStore::open()->setValue(QStringLiteral("MenuIconShowDelay"), 2);
        TrayUnderTest t;
        auto *initial = t.tray->findChild<QTimer *>(QStringLiteral("initialCheckTimer"));
        auto *display = t.tray->findChild<QTimer *>(QStringLiteral("displayCheckTimer"));
        QVERIFY(initial && display);
        QVERIFY(initial->isActive());
        // MenuIconShowDelay is in minutes, so 2 gives an initial interval of 2 × 60000 ms. The
        // display timer stays stopped until the initial one fires.
        QCOMPARE(initial->interval(), 2 * 60000);
        QVERIFY(!display->isActive());

        SettingsStore::open()->setValue(QStringLiteral("MenuCheckIntervall"), 30);
        // MenuCheckIntervall is read as seconds, so 30 gives 30000 ms from reprofileCheckInterval.
        QCOMPARE(reprofileCheckInterval(), qint64(30000));
        // Emits the initial timer's timeout from the event loop as if the delay had passed, so the
        // test need not wait two minutes.
        QTimer::singleShot(0, initial, [initial] { emit initial->timeout({}); });
        QTRY_VERIFY_WITH_TIMEOUT(display->isActive(), kHangGuardMs);
        QVERIFY(!initial->isActive());
        // Once started, the display timer runs every 60000 ms, not at the 30000 ms check interval
        // read above.
        QCOMPARE(display->interval(), 60000);
    }

    // A delay that cannot be a timer's interval would keep the first check, and every reminder,
    // from ever running: the default is used instead.
    void theFirstCheckAlwaysComes_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("interval");

        // A delay is kept only when its milliseconds fit in an int. 35791 × 60000 = 2,147,460,000
        // fits, while 35792 × 60000 = 2,147,520,000 exceeds 2,147,483,647 and falls back to 30
        // minutes. The 40000-minute and negative fixture rows fall back the same way.
        QTest::newRow("40000 minutes")
            << fixture(QStringLiteral("tray-show-delay-40000.conf")) << 30 * 60000;
        QTest::newRow("negative") << fixture(QStringLiteral("tray-show-delay-negative.conf"))
                                  << 30 * 60000;
        QTest::newRow("longest that fits")
            << QByteArray("[General]\nMenuIconShowDelay=35791\n") << 35791 * 60000;
        QTest::newRow("one past") << QByteArray("[General]\nMenuIconShowDelay=35792\n")
                                  << 30 * 60000;
        // A delay of 0 is kept as 0, so the first check runs at once.
        QTest::newRow("at once") << QByteArray("[General]\nMenuIconShowDelay=0\n") << 0;
    }

    void theFirstCheckAlwaysComes()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, interval);
        // Through QSettings, so that no cached copy of the store hides the new values.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("given.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        // Each key of the given file is copied into the store, which is then synced and released
        // before the tray reads it.
        QSettings given(path, QSettings::IniFormat);
        auto store = SettingsStore::open();
        for (const QString &key : given.allKeys())
            store->setValue(key, given.value(key));
        store->sync();
        store.reset();
        TrayUnderTest t;
        auto *initial = t.tray->findChild<QTimer *>(QStringLiteral("initialCheckTimer"));
        QVERIFY(initial);
        QVERIFY(initial->isActive());
        QCOMPARE(initial->interval(), interval);
    }

    void clickingTheNotificationLooksForTheCalibrationProgram()
    {
        writeRecord({QStringLiteral("Desk"), true, QStringLiteral("LCD"), 90, 28});
        TrayUnderTest t;
        t.tray->onInitialCheck();
        QWidget *window = notificationWindow();
        QVERIFY(window && window->isVisible());
        // A click inside the notification window hides the window and starts the calibration
        // program.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(150, 100));
        QVERIFY(!window->isVisible());
        // The calibration program is built beside the test and really started, on this world.
        QList<WorldState::Launch> launches;
        QVERIFY(WorldState().launches(launches));
        // Exactly one launch is recorded, at the program's path beside the test executable, with a
        // real process id.
        QCOMPARE(launches.size(), 1);
        QCOMPARE(launches.first().program,
            QCoreApplication::applicationDirPath() + QStringLiteral("/TintoroDisplay"));
        QVERIFY(launches.first().pid > 0);
        // Waits, bounded by the hang guard, until the started process shows up in the process
        // list. The SIGTERM that follows stops it so it does not outlive the test.
        QTRY_COMPARE_WITH_TIMEOUT(
            SystemServices::instance().processes().countProcesses(QStringLiteral("TintoroDisplay")),
            1, kHangGuardMs);
        ::kill(pid_t(launches.first().pid), SIGTERM);
    }

    void theCloseButtonHidesTheNotification()
    {
        TrayUnderTest t;
        // The notification is shown directly here, with no records and no check, so only the close
        // button decides whether it stays visible.
        t.tray->showNotification(kTitle, QStringLiteral("text"));
        QVERIFY(notificationShown());
        auto *close = notificationWindow()->findChild<QPushButton *>(
            QStringLiteral("notificationCloseButton"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!notificationShown());
    }

    void reminderSubmenuListsTheListedDisplays_data()
    {
        QTest::addColumn<RecordList>("records");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("no records") << RecordList() << QStringList {"No devices have profiles."};
        QTest::newRow("both current") << RecordList {{"ColorView 24", true, "LCD", 2, 28},
            {"Built-in Display", true, "LAPTOP", 2, 14}}
                                      << QStringList {"All devices have current profiles."};
        // Both a due display and a never-profiled display are listed, each in its own entry, in
        // record order.
        QTest::newRow("one due, one never profiled")
            << RecordList {{"ColorView 24", true, "LCD", 30, 28},
                   {"Built-in Display", true, "LAPTOP", -1, 0}}
            << QStringList {"ColorView 24 needs to be re-profiled.",
                   "Built-in Display needs to be re-profiled."};
        // Without "Reminder" the submenu reminds of nothing, though the icon counts 28 days.
        QTest::newRow("no reminder set") << RecordList {{"ColorView 24", true, "LCD", 90, 0}}
                                         << QStringList {"All devices have current profiles."};
        // The due record named "Elsewhere" yields the same entry as having no records at all.
        QTest::newRow("unknown names are not listed") << RecordList {
            {"Elsewhere", true, "LCD", 90, 28}} << QStringList {"No devices have profiles."};
    }

    void reminderSubmenuListsTheListedDisplays()
    {
        QFETCH(RecordList, records);
        QFETCH(QStringList, entries);
        for (const DisplayRecord &record : records)
            writeRecord(record);
        TrayUnderTest t;
        auto *menu = t.tray->findChild<QMenu *>(QStringLiteral("profileReminderMenu"));
        QVERIFY(menu);
        QCOMPARE(menuTexts(menu), entries);
        // Every submenu entry is disabled; the submenu only reports and triggers nothing.
        for (QAction *action : menu->actions())
            QVERIFY(!action->isEnabled());

        // A check that finds nothing new leaves the entries as they are.
        const QList<QAction *> before = menu->actions();
        t.tray->onCheckDisplays();
        // Comparing action pointers rather than texts shows that the check kept the very same
        // QAction objects instead of rebuilding equal ones.
        QCOMPARE(menu->actions(), before);
    }

    void reminderSubmenuFollowsANewRecord()
    {
        TrayUnderTest t;
        auto *menu = t.tray->findChild<QMenu *>(QStringLiteral("profileReminderMenu"));
        QCOMPARE(menuTexts(menu), QStringList {QStringLiteral("No devices have profiles.")});
        // A record written after the tray started is picked up by the next onCheckDisplays. At 1
        // day against a 7-day reminder it is current.
        writeRecord({QStringLiteral("ColorView 24"), true, QStringLiteral("LCD"), 1, 7});
        t.tray->onCheckDisplays();
        QCOMPARE(
            menuTexts(menu), QStringList {QStringLiteral("All devices have current profiles.")});
    }

    void aSecondEditionHidesItsIconWithoutDisplays()
    {
        // Built under another application name, the tray keeps its icon hidden until the initial
        // check finds a display. It then shows the icon, green for the 1-day record.
        TrayUnderTest t(QStringLiteral("Ondra Solvane Tray"));
        QVERIFY(t.tray);
        QVERIFY(!t.tray->trayIcon()->isVisible());
        writeRecord({QStringLiteral("Desk"), true, QStringLiteral("LCD"), 1, 28});
        t.tray->onInitialCheck();
        QVERIFY(t.tray->trayIcon()->isVisible());
        QCOMPARE(iconColour(t.tray->trayIcon()->icon()), QStringLiteral("green"));
    }
};

TINTORO_GUI_TEST_MAIN(TestTrayReminders)
#include "tst_trayreminders.moc"
