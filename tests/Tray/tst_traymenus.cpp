/*
 * Drives the tray program's menus and preferences dialogs through a TrayUnderTest and checks what
 * they show and what they write to the settings stores and to files. Before each test, init clears
 * the stores and empties a temporary profile folder, which the printer tests hand to the tray as
 * the place to list profiles from. Menus are read as lists of action texts with "--" for
 * separators, and submenus are filled by emitting aboutToShow before they are read or triggered. A
 * message box the tray opens is answered by a zero-delay timer armed before the triggering call.
 * The preferences tests open one dialog per display and check that OK, Cancel or a key in one
 * dialog acts on all of them.
 */
#include "../Common/TestHome.h"
#include "PrinterFixtures.h"
#include "TrayTestSupport.h"

#include "BroltPreferencesView.h"
#include "FileUtility.h"
#include "WorldState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace TraySupport;

namespace {
// Hidden actions are skipped, so the list matches what a user sees and an edition's hidden entries
// drop out; separators become "--" so they can be written in the expected lists.
QStringList visibleTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isVisible())
            texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    return texts;
}

// Returns the first action whose text matches exactly, mnemonic ampersands included, or nullptr
// when none does; hidden actions are searched too.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Joins the texts of every checked checkable action, so an exclusive group gives one name, nothing
// checked gives an empty string, and two checked entries run together and fail a comparison with a
// single name.
QString checkedEntry(QMenu *menu)
{
    QString checked;
    for (QAction *action : menu->actions()) {
        if (action->isCheckable() && action->isChecked())
            checked += action->text();
    }
    return checked;
}

// A missing or unreadable file gives an empty array, so later contains checks fail instead of the
// test stopping.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next message box with its OK button and hands back what it said.
void answerNextMessageBox(QString *text)
{
    // The zero-delay timer fires only once the message box's own event loop is running, so it must
    // be armed before the call that opens the box; if no modal widget is active when it fires, it
    // does nothing and text stays unchanged.
    QTimer::singleShot(0, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *text = box->windowTitle() + QLatin1Char('|') + box->text();
        // Clicking OK ends the box's event loop, so the call that opened it returns control to the
        // test.
        box->button(QMessageBox::Ok)->click();
    });
}
} // namespace

// Each test builds its own TrayUnderTest, so only the profile folder and the stores carry over
// between tests, and init resets both.
class TestTrayMenus : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole run; init empties and recreates it before every test.
    QTemporaryDir _profiles;

    // The trailing slash lets file names be appended directly, as in profiles() + "a-glossy.icc".
    QString profiles() const { return _profiles.path() + QLatin1Char('/'); }
    // Looks a submenu up by object name among the tray's children, giving null for an unknown
    // name.
    QMenu *menu(BroltTrayApp *tray, const char *name)
    {
        return tray->findChild<QMenu *>(QLatin1String(name));
    }

private slots:
    void initTestCase() { enterResourceFolder(); }
    // Removing and recreating the folder keeps profiles written by one test out of another test's
    // printer submenu.
    void init()
    {
        clearStores();
        QDir(profiles()).removeRecursively();
        QDir().mkpath(profiles());
    }

    // The program name in each row picks the edition; each expected list holds only visible
    // entries, in order, with mnemonic ampersands as they appear in the action texts and a version
    // entry that carries the program name.
    void editionsDecideTheEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("display edition")
            << "TintoroDisplayTray"
            << QStringList {"Ambient Monitoring", "Profile Reminder", "Preferences...",
                   "Contact &Varnex...", "Launch Tintoro Display...", "--", "Hide message windows",
                   "--", "TintoroDisplayTray 1.0.3", "&Exit"};
        QTest::newRow("printer edition")
            << "TintoroVeldenTray"
            << QStringList {"Profile Reminder", "Tolvex Printer Profile", "--", "Preferences...",
                   "Contact &Varnex...", "Launch Tintoro Display...", "&Profile my Printer...", "--",
                   "Hide message windows", "--", "TintoroVeldenTray 1.4.0", "&Exit"};
        QTest::newRow("photo edition")
            << "Tintoro Photo Display Tray"
            << QStringList {"Profile Reminder", "Tolvex Printer Profile", "--", "Preferences...",
                   "Contact &Varnex...", "Launch Tintoro Display...", "&Launch Tintoro Photo...",
                   "Create a &Fernwick...", "--", "Hide message windows", "--",
                   "Tintoro Photo Display Tray 1.4.0", "&Exit"};
        QTest::newRow("partner edition without contact")
            << "Ondra Solvane Tray"
            << QStringList {"Profile Reminder", "Preferences...", "Launch Tintoro Display...", "--",
                   "Hide message windows", "--", "Ondra Solvane Tray 2.0.0", "&Exit"};
    }

    void editionsDecideTheEntries()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        TrayUnderTest t(name);
        // A recognized program name must produce a tray.
        QVERIFY(t.tray);
        QMenu *trayMenu = t.tray->trayIcon()->contextMenu();
        QVERIFY(trayMenu);
        QCOMPARE(visibleTexts(trayMenu), entries);
        // The version entry is shown but disabled, while exit stays enabled.
        QVERIFY(!t.tray->findChild<QAction *>(QStringLiteral("versionAction"))->isEnabled());
        QVERIFY(t.tray->findChild<QAction *>(QStringLiteral("exitAction"))->isEnabled());
    }

    // Row names give the precedence when a name contains words of two editions: the name with both
    // the photo and the display words expects edition 3, not the 8 of the plain display row;
    // edition 0 marks a name that matches nothing, as in the lower-case row.
    void programNamesNameTheEdition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("device");
        QTest::newRow("display") << "TintoroDisplayTray" << 8 << 7;
        QTest::newRow("photo before display") << "Tintoro Photo Display" << 3 << 0;
        QTest::newRow("casswell before keloprofiler") << "Casswell KeloProfiler" << 10 << 1;
        QTest::newRow("keloprofiler") << "KeloProfiler Tray" << 9 << 7;
        QTest::newRow("pendrake") << "Pendrake Tray" << 11 << -1;
        QTest::newRow("morwen") << "Tintoro Morwen Tray" << 7 << 0;
        QTest::newRow("case matters") << "tintorodisplaytray" << 0 << -1;
    }

    void programNamesNameTheEdition()
    {
        QFETCH(QString, name);
        QFETCH(int, edition);
        QFETCH(int, device);
        SolutionEnum foundEdition = SolutionNone;
        MeasurementDevice foundDevice = DeviceNone;
        // The return value is compared with edition != 0, so a true result must come with a
        // non-zero edition and a false one with 0.
        QCOMPARE(BroltTrayApp::detectSolution(name, foundEdition, foundDevice), edition != 0);
        QCOMPARE(int(foundEdition), edition);
        QCOMPARE(int(foundDevice), device);
    }

    // The same lower-case name that detectSolution rejects leaves TrayUnderTest without a tray.
    void anUnknownProgramNameBuildsNoTray()
    {
        TrayUnderTest t(QStringLiteral("tintorodisplaytray"));
        QVERIFY(!t.tray);
    }

    // A QSettings opened directly with the organization and application names checked above sees
    // the value the hide entry wrote, so those names select the tray's own store.
    void theSettingsStoreIsTheCalibrationPrograms()
    {
        TrayUnderTest t;
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Varnex"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("TintoroDisplay"));
        t.tray->findChild<QAction *>(QStringLiteral("hideMessagesAction"))->trigger();
        QSettings calibrationProgram(QStringLiteral("Varnex"), QStringLiteral("TintoroDisplay"));
        QCOMPARE(calibrationProgram.value(QStringLiteral("MenuIconShowReProfilingMessage")),
            QVariant(true));
    }

    // With no stored value the count is 10; a stored string that is not a number gives 0.
    void sampleCountComesFromTheStore_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("absent") << QVariant() << 10;
        QTest::newRow("five") << QVariant(5) << 5;
        QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 0;
    }

    // A value is written only when the row has one, so the absent row tests the default instead of
    // a stored invalid QVariant.
    void sampleCountComesFromTheStore()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, count);
        if (stored.isValid())
            SettingsStore::open()->setValue(
                QStringLiteral("NumberOfSamplesForAmbientMonitoring"), stored);
        TrayUnderTest t;
        QCOMPARE(t.tray->ambientSampleCount(), count);
    }

    // Exactly one of the two entries is visible at any time. Hiding messages stores true under the
    // key and showing them stores false, so readers of the key must follow this pairing rather
    // than the key's name.
    void messageEntriesSwitchTheNotifications()
    {
        TrayUnderTest t;
        auto *show = t.tray->findChild<QAction *>(QStringLiteral("showMessagesAction"));
        auto *hide = t.tray->findChild<QAction *>(QStringLiteral("hideMessagesAction"));
        QVERIFY(!show->isVisible() && hide->isVisible());
        hide->trigger();
        QVERIFY(show->isVisible() && !hide->isVisible());
        QCOMPARE(SettingsStore::open()->value(QStringLiteral("MenuIconShowReProfilingMessage")),
            QVariant(true));
        show->trigger();
        QVERIFY(!show->isVisible() && hide->isVisible());
        QCOMPARE(SettingsStore::open()->value(QStringLiteral("MenuIconShowReProfilingMessage")),
            QVariant(false));
    }

    // When the workflow file sets isFrestel and clears isKeloProfiler, triggering show after hide
    // changes nothing: the show entry stays visible and the stored value stays true, as it is
    // after hiding.
    void theProfessionalProfilerInFrestelModeKeepsNotificationsOff()
    {
        const QString workflow = FileUtility::getInstance()->getVarnexDataPath()
            + QStringLiteral("/KeloProfiler/VnxKeloG2WorkflowSettings.ini");
        // The folder must exist before QSettings can write the ini file into it.
        QDir().mkpath(QFileInfo(workflow).absolutePath());
        {
            // The inner scope destroys the QSettings object, which writes the file before the tray
            // starts and reads it.
            QSettings settings(workflow, QSettings::IniFormat);
            settings.setValue(QStringLiteral("isFrestel"), true);
            settings.setValue(QStringLiteral("isKeloProfiler"), false);
        }
        TrayUnderTest t;
        auto *show = t.tray->findChild<QAction *>(QStringLiteral("showMessagesAction"));
        auto *hide = t.tray->findChild<QAction *>(QStringLiteral("hideMessagesAction"));
        hide->trigger();
        show->trigger();
        QVERIFY(show->isVisible() && !hide->isVisible());
        QCOMPARE(SettingsStore::open()->value(QStringLiteral("MenuIconShowReProfilingMessage")),
            QVariant(true));
        // Removing the workflow file keeps later tests that share the data path out of this mode.
        QFile::remove(workflow);
    }

    // With an empty folder only "None" is listed. A stored name that matches no listed profile
    // leaves "None" checked, and only two of the seven files written show up as entries.
    void printerSubmenuListsOurPrinterProfiles_data()
    {
        QTest::addColumn<bool>("withProfiles");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("checked");
        const QStringList all {"None", "--", "Glossy Paper", "Papier glänzend"};
        QTest::newRow("empty folder") << false << QString() << QStringList {"None"} << "None";
        QTest::newRow("nothing stored") << true << QString() << all << "None";
        QTest::newRow("stored profile") << true << "Papier glänzend" << all << "Papier glänzend";
        QTest::newRow("stored profile gone") << true << "Old Paper" << all << "None";
    }

    void printerSubmenuListsOurPrinterProfiles()
    {
        QFETCH(bool, withProfiles);
        QFETCH(QString, stored);
        QFETCH(QStringList, entries);
        QFETCH(QString, checked);
        if (withProfiles) {
            using PrinterFixtures::writeProfile;
            QVERIFY(writeProfile(profiles() + "a-glossy.icc", "Glossy Paper", "prtr", "RGB "));
            // The later file of one description wins.
            QVERIFY(writeProfile(profiles() + "b-glossy.icm", "Glossy Paper", "prtr", "CMYK"));
            QVERIFY(writeProfile(profiles() + "c-papier.icc", "Papier glänzend", "prtr", "GRAY"));
            // A profile written with the extra last argument is left out of the menu.
            QVERIFY(writeProfile(
                profiles() + "d-foreign.icc", "Foreign Paper", "prtr", "RGB ", "ADBE"));
            // A profile of a class other than the printer one is left out.
            QVERIFY(writeProfile(profiles() + "e-display.icc", "My Display", "mntr", "RGB "));
            // A file with a text extension is left out even though it holds a printer profile.
            QVERIFY(
                PrinterFixtures::writeProfile(profiles() + "f-notes.txt", "Notes", "prtr", "RGB "));
            // A file with a profile extension but no profile content is skipped, and the rest of
            // the folder is still listed.
            QFile broken(profiles() + "g-broken.icc");
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a profile");
        }
        // An empty row value writes no key at all, which the "nothing stored" row depends on.
        if (!stored.isEmpty())
            SettingsStore::openFamily()->setValue(QStringLiteral("PrintProfile"), stored);

        // Passing the folder makes the tray list these files as its printer profiles.
        TrayUnderTest t(QStringLiteral("TintoroDisplayTray"), profiles());
        QMenu *printer = menu(t.tray.get(), "printerMenu");
        QVERIFY(printer);
        // The entries are checked right after this emit, so the submenu builds them on
        // aboutToShow, and the test needs no visible menu.
        emit printer->aboutToShow();
        QStringList texts;
        // Unlike visibleTexts, this keeps hidden actions as well.
        for (QAction *action : printer->actions())
            texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        QCOMPARE(texts, entries);
        QCOMPARE(checkedEntry(printer), checked);
        // "Glossy Paper" maps to CMYK, the color space of b-glossy.icm, the later of the two files
        // with that description; the GRAY file's color space reads as "Unknown".
        if (withProfiles) {
            QCOMPARE(t.tray->printerProfiles().value(QStringLiteral("Glossy Paper")),
                QStringLiteral("CMYK"));
            QCOMPARE(t.tray->printerProfiles().value(QStringLiteral("Papier glänzend")),
                QStringLiteral("Unknown"));
        }
    }

    void choosingAPrinterProfileHandsItsFileToTheApplications()
    {
        QVERIFY(PrinterFixtures::writeProfile(
            profiles() + "Matte Paper.icc", "Matte Paper description", "prtr", "CMYK"));
        // Choosing a profile edits an application's ini file under the writable generic data
        // location, stores the description and color space in the family store, and reports
        // through a message box.
        const QString deriz = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Deriz/");
        const QString kodak = deriz + QStringLiteral("Painter 9/KodakOP.ini");
        QDir().mkpath(QFileInfo(kodak).absolutePath());
        {
            QFile file(kodak);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // ArrowStates starts as FFFF; after a profile is chosen it must read FFFT, with only
            // the last flag changed.
            file.write(
                "[Kodak OP]\nCurrentStyle=Default\n[Styles]\nName=Default\nArrowStates=FFFF\n");
        }

        TrayUnderTest t(QStringLiteral("TintoroDisplayTray"), profiles());
        QMenu *printer = menu(t.tray.get(), "printerMenu");
        emit printer->aboutToShow();
        QAction *matte = entry(printer, QStringLiteral("Matte Paper description"));
        QVERIFY(matte);
        QString shown;
        // Armed before the emit, so the box the choice opens is answered and its text captured
        // before the comparison below.
        answerNextMessageBox(&shown);
        // Emitting triggered with the action has the same effect as the user picking that entry.
        emit printer->triggered(matte);

        auto family = SettingsStore::openFamily();
        QCOMPARE(family->value(QStringLiteral("PrintProfile")).toString(),
            QStringLiteral("Matte Paper description"));
        QCOMPARE(family->value(QStringLiteral("PrintProfileColorSpace")).toString(),
            QStringLiteral("CMYK"));
        // The applications get the profile's file, not its description.
        QVERIFY(readFile(kodak).contains("CompPrinterProf=Matte Paper.icc\n"));
        QVERIFY(readFile(kodak).contains("ArrowStates=FFFT\n"));
        QCOMPARE(shown,
            QStringLiteral(
                "TintoroDisplay|You've made a change to the current printer profile used "
                "by Tintoro Tolvex.  You must restart your Deriz software applications "
                "for this change to take effect."));

        // "None" is stored as chosen and leaves the applications' files alone.
        const QByteArray before = readFile(kodak);
        // The menu is refreshed first so that "None" is looked up among its current entries.
        emit printer->aboutToShow();
        emit printer->triggered(entry(printer, QStringLiteral("None")));
        QCOMPARE(family->value(QStringLiteral("PrintProfile")).toString(), QStringLiteral("None"));
        // Choosing "None" clears the stored color space to an empty string.
        QCOMPARE(family->value(QStringLiteral("PrintProfileColorSpace")).toString(), QString());
        QCOMPARE(readFile(kodak), before);
        // Removing the folder keeps the edited ini file out of later tests.
        QDir(deriz).removeRecursively();
    }

    // Every display's dialog is whole; the OK of either applies both.
    void preferencesApplyWhenADialogIsAccepted_data()
    {
        // Each row picks the dialog whose OK is clicked.
        QTest::addColumn<int>("accepted");
        QTest::newRow("first dialog's OK") << 0;
        QTest::newRow("second dialog's OK") << 1;
    }

    // The two views exist before the preferences action is triggered; triggering it shows both.
    void preferencesApplyWhenADialogIsAccepted()
    {
        QFETCH(int, accepted);
        TrayUnderTest t;
        const QList<BroltPreferencesView *> views = t.tray->preferencesViews();
        QCOMPARE(views.size(), 2);
        t.tray->findChild<QAction *>(QStringLiteral("preferencesAction"))->trigger();
        QVERIFY(views.at(0)->isVisible() && views.at(1)->isVisible());
        QCOMPARE(views.at(0)->windowTitle(), QStringLiteral("ColorView 24"));
        QCOMPARE(views.at(1)->windowTitle(), QStringLiteral("Built-in Display"));
        for (BroltPreferencesView *view : views) {
            QVERIFY(view->findChild<QPushButton *>(QStringLiteral("okButton"))->isVisible());
            QVERIFY(view->findChild<QPushButton *>(QStringLiteral("cancelButton"))->isVisible());
        }
        // OK comes from the chosen dialog, but the change below is made in the second dialog, so
        // the first row shows that one dialog's OK applies another dialog's change.
        auto *ok = views.at(accepted)->findChild<QPushButton *>(QStringLiteral("okButton"));
        // The simulated colorimeter is ready for ambient readings.
        QVERIFY(views.at(0)
                    ->findChild<QWidget *>(QStringLiteral("ambientLightGroupWidget"))
                    ->isEnabled());

        auto *remind
            = views.at(1)->findChild<QCheckBox *>(QStringLiteral("profileSaveReminderChkBox"));
        auto *period = views.at(1)->findChild<QComboBox *>(QStringLiteral("cbProfileReminder"));
        // The period box stays disabled until the reminder box is checked.
        QVERIFY(!period->isEnabled());
        remind->click();
        QVERIFY(period->isEnabled());
        // "3 weeks" is stored as 21 days once OK is pressed; until then nothing is written.
        period->setCurrentIndex(period->findText(QStringLiteral("3 weeks")));
        QVERIFY(!SettingsStore::open()->contains(
            QStringLiteral("Devices/Displays/Built-in Display/Reminder")));

        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!views.at(0)->isVisible() && !views.at(1)->isVisible());
        auto store = SettingsStore::open();
        QCOMPARE(
            store->value(QStringLiteral("Devices/Displays/Built-in Display/Reminder")).toInt(), 21);
        // The untouched display is written too, with -1 for its reminder and 0 for its monitoring
        // mode.
        QCOMPARE(
            store->value(QStringLiteral("Devices/Displays/ColorView 24/Reminder")).toInt(), -1);
        QCOMPARE(store->value(QStringLiteral("Devices/Displays/ColorView 24/AmbientMonitoringMode"))
                     .toInt(),
            0);
    }

    // A stored period of 10 days matches no entry, so the reminder shows unchecked and -1 is
    // written back. The mode is written back unchanged in every row, and mode 1 is the only one
    // that checks the automatic radio button.
    void acceptingUnchangedPreferencesWritesWhatTheyShow_data()
    {
        QTest::addColumn<int>("reminder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("remindChecked");
        QTest::addColumn<bool>("monitoringChecked");
        QTest::addColumn<bool>("automaticChecked");
        QTest::addColumn<int>("reminderWritten");
        QTest::newRow("four weeks, notify") << 28 << 2 << true << true << false << 28;
        QTest::newRow("an unknown period is off") << 10 << 0 << false << false << false << -1;
        QTest::newRow("auto-correct") << 7 << 1 << true << true << true << 7;
    }

    void acceptingUnchangedPreferencesWritesWhatTheyShow()
    {
        QFETCH(int, reminder);
        QFETCH(int, mode);
        QFETCH(bool, remindChecked);
        QFETCH(bool, monitoringChecked);
        QFETCH(bool, automaticChecked);
        QFETCH(int, reminderWritten);
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("Devices/Displays/ColorView 24/Reminder"), reminder);
        store->setValue(
            QStringLiteral("Devices/Displays/ColorView 24/AmbientMonitoringMode"), mode);
        // The handle is released before the tray is built and reopened after OK, so each side
        // reads what the other wrote.
        store.reset();

        TrayUnderTest t;
        BroltPreferencesView *view = t.tray->preferencesViews().first();
        t.tray->launchPreferences();
        QCOMPARE(
            view->findChild<QCheckBox *>(QStringLiteral("profileSaveReminderChkBox"))->isChecked(),
            remindChecked);
        QCOMPARE(
            view->findChild<QCheckBox *>(QStringLiteral("enableAmbientLightChkBox"))->isChecked(),
            monitoringChecked);
        auto *automatic
            = view->findChild<QRadioButton *>(QStringLiteral("rdoAutomaticallyCorrectForAmbient"));
        QCOMPARE(automatic->isChecked(), automaticChecked);
        // The automatic radio button is enabled only while monitoring is checked.
        QCOMPARE(automatic->isEnabled(), monitoringChecked);

        QTest::mouseClick(
            view->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        store = SettingsStore::open();
        QCOMPARE(store->value(QStringLiteral("Devices/Displays/ColorView 24/Reminder")).toInt(),
            reminderWritten);
        QCOMPARE(store->value(QStringLiteral("Devices/Displays/ColorView 24/AmbientMonitoringMode"))
                     .toInt(),
            mode);
    }

    // Every display's dialog is whole, so each answers the keys for all of them.
    void everyDialogAnswersKeys_data()
    {
        // Keypad Enter and Escape close both dialogs from either one; Return closes neither.
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("first, keypad Enter") << 0 << int(Qt::Key_Enter) << true;
        QTest::newRow("first, Escape") << 0 << int(Qt::Key_Escape) << true;
        QTest::newRow("first, Return") << 0 << int(Qt::Key_Return) << false;
        QTest::newRow("second, keypad Enter") << 1 << int(Qt::Key_Enter) << true;
        QTest::newRow("second, Escape") << 1 << int(Qt::Key_Escape) << true;
        QTest::newRow("second, Return") << 1 << int(Qt::Key_Return) << false;
    }

    void everyDialogAnswersKeys()
    {
        QFETCH(int, dialog);
        QFETCH(int, key);
        QFETCH(bool, closes);
        TrayUnderTest t;
        t.tray->launchPreferences();
        BroltPreferencesView *view = t.tray->preferencesViews().at(dialog);
        // The key goes to one dialog only, yet both dialogs are checked.
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(t.tray->preferencesViews().at(0)->isVisible(), !closes);
        QCOMPARE(t.tray->preferencesViews().at(1)->isVisible(), !closes);
    }

    void cancellingThePreferencesPutsTheControlsBack()
    {
        // A stored reminder of 14 days shows as "2 weeks" with the reminder box checked.
        writeRecord({QStringLiteral("ColorView 24"), true, QStringLiteral("LCD"), 1, 14});
        TrayUnderTest t;
        BroltPreferencesView *view = t.tray->preferencesViews().first();
        t.tray->launchPreferences();
        auto *remind = view->findChild<QCheckBox *>(QStringLiteral("profileSaveReminderChkBox"));
        auto *period = view->findChild<QComboBox *>(QStringLiteral("cbProfileReminder"));
        QVERIFY(remind->isChecked());
        QCOMPARE(period->currentText(), QStringLiteral("2 weeks"));
        // Unchecking disables the period; Cancel must restore both controls and leave the stored
        // 14.
        remind->click();
        QVERIFY(!period->isEnabled());
        QTest::mouseClick(
            view->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QVERIFY(!view->isVisible());
        QVERIFY(remind->isChecked());
        QVERIFY(period->isEnabled());
        QCOMPARE(SettingsStore::open()
                     ->value(QStringLiteral("Devices/Displays/ColorView 24/Reminder"))
                     .toInt(),
            14);
    }

    void contactOpensTheMakersPageInTheUsersLanguage()
    {
        TrayUnderTest t;
        t.tray->findChild<QAction *>(QStringLiteral("contactAction"))->trigger();
        QStringList urls;
        // openedUrls reports the URLs the tray asked to open and fails the test when it returns
        // false.
        QVERIFY(WorldState().openedUrls(urls));
        QVERIFY(!urls.isEmpty());
        // Only the last URL opened counts; it carries a language parameter, expected here to be
        // German.
        QCOMPARE(
            urls.last(), QStringLiteral("https://www.varnex.example/top_contact.aspx?lang=de"));
    }

    // Each empty name takes the next number, and a named call uses none: empty, "Desk", empty
    // gives "Display 1", "Desk", "Display 2".
    void unnamedDisplaysAreNumbered()
    {
        TrayUnderTest t;
        QCOMPARE(t.tray->displayNameOrDefault(QString()), QStringLiteral("Display 1"));
        QCOMPARE(t.tray->displayNameOrDefault(QStringLiteral("Desk")), QStringLiteral("Desk"));
        QCOMPARE(t.tray->displayNameOrDefault(QString()), QStringLiteral("Display 2"));
    }

    void reminderSubmenuSwallowsToolTips()
    {
        TrayUnderTest t;
        QMenu *reminders = menu(t.tray.get(), "profileReminderMenu");
        QHelpEvent toolTip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        // Returning true consumes the tooltip event on the reminder submenu; other events, such as
        // Enter, get false and pass on.
        QVERIFY(t.tray->eventFilter(reminders, &toolTip));
        QEvent other(QEvent::Enter);
        QVERIFY(!t.tray->eventFilter(reminders, &other));
    }
};

// Builds the test application and runs the private slots in the order they are declared.
TINTORO_GUI_TEST_MAIN(TestTrayMenus)
#include "tst_traymenus.moc"
