/*
 * Tests the display calibration settings page by building its model, view and two presenters over
 * a fixture's branch data, then working the combo boxes and footer buttons as a user would. Each
 * test makes a SettingsPage and calls reach() so the model decides whether to show the page for
 * Next and the view shows it. It then changes widgets and calls leave(), which clicks a footer
 * button so the presenters commit the choices into the branch. The branch fields are then compared
 * with the data rows. storeRecord seeds the record manager before reach() to check how a stored
 * record decides the first showing. One test starts the whole launcher instead and uses
 * LogFolderTail to check that no log gained an ERROR line.
 */
#include "BaseWizardPageModel.h"
#include "BaseWizardPagePresenter.h"
#include "DisplayCalibrationSettingsPageModel.h"
#include "DisplayCalibrationSettingsPagePresenter.h"
#include "DisplayCalibrationSettingsPageView.h"
#include "DisplayPageFixture.h"
#include "DisplayPreset.h"
#include "EngineTestSupport.h"
#include "FancyButtonWidget.h"
#include "LauncherRig.h"
#include "ProfileFileUtility.h"
#include "ProgramWidgets.h"
#include "WideWrapLabel.h"
#include "WrapRadioButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {
using Model = DisplayCalibrationSettingsPageModel;
using View = DisplayCalibrationSettingsPageView;

// The settings page as the page factory builds it, for the display the choice page chose.
struct SettingsPage : DisplayPageFixture
{
    // Sets the run type on the branch and on the static BaseViewWidget::theMonitorType before
    // anything is built, then builds the model, view and presenters in that order, since each
    // presenter takes the model or view pointers made before it.
    explicit SettingsPage(MonitorType run = LCD)
    {
        branch.monitorType = run;
        BaseViewWidget::theMonitorType = run;
        branch.deviceName = QStringLiteral("ColorView 24");
        branch.setMonitorIndex(0);
        // The model gets the fixture's records, the same manager storeRecord writes to, so a
        // record stored before reach() is what the model reads.
        model.reset(new Model(
            &base, branch, BroltSettings::getInstance(), Utilities::getInstance(), records));
        view.reset(new View(window.areas));
        basePresenter.reset(new BaseWizardPagePresenter(&base, view.data()));
        presenter.reset(new DisplayCalibrationSettingsPagePresenter(model.data(), view.data()));
    }

    // Returns false without showing anything when the model declines the page for Next, so tests
    // use it both to open the page and to check that it is skipped.
    bool reach()
    {
        if (!model->shouldShowPage(PageActionNext))
            return false;
        view->showPage(PageActionNext);
        return true;
    }
    // Clicks Next by default; a row in the advanced test passes btnPrevious to check that leaving
    // by Back commits too.
    void leave(const char *button = "btnNext") { footerButton(*view, button)->click(); }

    // Looks up a descendant of the view by object name; it returns null when no child has that
    // name, and callers use the result without a check.
    template<typename T = QWidget> T *widget(const char *name) const
    {
        return view->findChild<T *>(QLatin1String(name));
    }
    QComboBox *combo(const char *name) const { return widget<QComboBox>(name); }
    // Selects by item data, the preset key such as "ADVANCED", not by shown text; a key not in the
    // list makes findData return -1, which clears the selection.
    void choosePreset(const QString &key)
    {
        QComboBox *presets = combo("_cbxDisplaySetting");
        presets->setCurrentIndex(presets->findData(key));
    }
    // Selects by visible text; a text missing from the list fails the test with that text as the
    // message instead of setting index -1.
    void choose(const char *list, const QString &text)
    {
        QComboBox *box = combo(list);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
    }
    // Includes every entry, the empty separator too, which is why the display row of
    // presetListFollowsTheRun expects an empty string at index 2.
    QStringList items(const char *list) const
    {
        QStringList texts;
        for (int i = 0; i < combo(list)->count(); ++i)
            texts << combo(list)->itemText(i);
        return texts;
    }
    // Which of the panels below the preset list a user sees.
    QString panels() const
    {
        QStringList shown;
        for (const char *name : {"customWidget", "displaySettingsWidget", "projectorSettingsWidget",
                 "_luminanceWidget"})
            if (widget(name)->isVisible())
                shown << QLatin1String(name);
        return shown.join(QLatin1Char(' '));
    }

    // branch comes from DisplayPageFixture, whose members are built before this one, so base can
    // take it.
    BaseWizardPageModel base {branch};
    // QScopedPointer members are destroyed in reverse order, so both presenters go before the view
    // and the model they point to.
    QScopedPointer<Model> model;
    QScopedPointer<View> view;
    QScopedPointer<BaseWizardPagePresenter> basePresenter;
    QScopedPointer<DisplayCalibrationSettingsPagePresenter> presenter;
};

// The lines marked as errors that any of the program's logs gained since the tail was made.
class LogFolderTail
{
public:
    // Remembers each log file's size at construction so errorLines can read only what was written
    // after that point.
    LogFolderTail()
        : _folder(Utilities::getInstance()->getLogFolder())
    {
        for (const QFileInfo &file : QDir(_folder).entryInfoList(QDir::Files))
            _sizes.insert(file.fileName(), file.size());
    }

    // Seeks past the remembered size and keeps lines containing "ERROR" (case-sensitive), each
    // prefixed with its file name; a file created later has no entry, so value() gives offset 0
    // and the whole file is read.
    QStringList errorLines() const
    {
        QStringList lines;
        for (const QFileInfo &file : QDir(_folder).entryInfoList(QDir::Files)) {
            QFile log(file.filePath());
            // A log that cannot be opened or seeked is skipped, not reported.
            if (!log.open(QIODevice::ReadOnly) || !log.seek(_sizes.value(file.fileName())))
                continue;
            const QStringList added = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
            for (const QString &line : added) {
                if (line.contains(QLatin1String("ERROR")))
                    lines << file.fileName() + QStringLiteral(": ") + line;
            }
        }
        return lines;
    }

private:
    QString _folder;
    QHash<QString, qint64> _sizes;
};

using ProgramWidgets::visible;

// A finished run's record for the display, as the save page stores it.
void storeRecord(DeviceProfileRecordManager &records, MonitorType run, const QString &preset,
    WhitePoint white, double luminance, AmbientMode mode, bool preCal, bool flare, bool print)
{
    // Fills a fresh branch as a finished run would leave it and hands it to the record manager,
    // which stores it for the display.
    DisplayBranchData done(BroltSettings::getInstance(), Utilities::getInstance());
    done.monitorType = run;
    done.deviceName = QStringLiteral("ColorView 24");
    done.profileName = QStringLiteral("ColorView 24_old.icc");
    // The preset list is loaded before setDisplayPreset is given a key from it.
    done.getDisplayPresetList();
    done.setDisplayPreset(preset);
    done.setWhitePoint(white);
    // A negative luminance stands for native: -1.0 sets native on and leaves -1.0 as the target,
    // and 100.0 sets native off.
    done.setNativeLuminance(luminance < 0);
    done.setTargetLuminance(luminance);
    done.setAmbientLuminanceMode(mode);
    done.setPreCal(preCal);
    done.setFlareCorrection(flare);
    done.setPrintSimulation(print);
    records.updateDisplayProfileRecord(done);
}
} // namespace

class SettingsPageTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can only record sgPageCompleted's argument once PageAction is a registered meta
    // type.
    void initTestCase() { qRegisterMetaType<PageAction>(); }

    // The display list has the photo presets, an empty separator at index 2, then the three video
    // presets; the projector list offers only the two photo presets.
    void presetListFollowsTheRun_data()
    {
        QTest::addColumn<int>("run");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("display") << int(LCD)
                                 << QStringList {"Easy (Photo)", "Advanced (Photo)", "",
                                        "ITU-R Rec. BT.709 (Video)", "NTSC (Video)",
                                        "PAL SECAM (Video)"};
        QTest::newRow("projector")
            << int(PROJECTOR) << QStringList {"Easy (Photo)", "Advanced (Photo)"};
    }
    // After leaving, the page is reached a second time and must show the same list, which checks
    // that showing it again neither adds nor loses entries.
    void presetListFollowsTheRun()
    {
        QFETCH(int, run);
        QFETCH(QStringList, entries);
        SettingsPage page {MonitorType(run)};
        QVERIFY(page.reach());
        QCOMPARE(page.items("_cbxDisplaySetting"), entries);
        if (run == LCD)
            QCOMPARE(page.combo("_cbxDisplaySetting")->itemData(2, Qt::AccessibleDescriptionRole),
                QVariant(QStringLiteral("separator")));
        QCOMPARE(page.combo("_cbxDisplaySetting")->currentText(), QStringLiteral("Easy (Photo)"));
        QCOMPARE(page.view->helpPageName(),
            run == PROJECTOR ? QStringLiteral("Projector_ChooseSettings.htm")
                             : QStringLiteral("Profile_ChooseSettings.htm"));
        page.leave();
        QVERIFY(page.reach());
        QCOMPARE(page.items("_cbxDisplaySetting"), entries);
    }

    // Each preset, as left with Next, ends in the run's preset and the default profile name:
    // display, then the white point or the preset's short name, then the date.
    void eachPresetEndsInTheBranchData_data()
    {
        // Each row holds the preset key to pick, the panels a user should then see, the white
        // point, luminance, native flag, ambient mode and pre-calibration flag the branch should
        // end with, and the name part expected in the profile file name.
        QTest::addColumn<int>("run");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("panels");
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<double>("luminance");
        QTest::addColumn<bool>("native");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("preCal");
        QTest::addColumn<QString>("name");
        QTest::newRow("display Easy")
            << int(LCD) << "DEFAULT"
            << "" << int(WhitePointD65) << 120.0 << false << int(Manual) << false << "Easy_D65";
        QTest::newRow("display Advanced")
            << int(LCD) << "ADVANCED"
            << "customWidget displaySettingsWidget" << int(WhitePointD65) << 120.0 << false
            << int(Manual) << true << "D65";
        QTest::newRow("Rec. 709") << int(LCD) << "REC709"
                                  << "customWidget _luminanceWidget" << int(WhitePointYxy) << 120.0
                                  << false << int(Manual) << true << "Rec709";
        QTest::newRow("NTSC") << int(LCD) << "NTSC"
                              << "" << int(WhitePointYxy) << 80.0 << false << int(Manual) << true
                              << "NTSC";
        QTest::newRow("PAL SECAM")
            << int(LCD) << "PAL_SECAM"
            << "" << int(WhitePointYxy) << 80.0 << false << int(Manual) << true << "PAL";
        QTest::newRow("projector Easy")
            << int(PROJECTOR) << "DEFAULT"
            << "" << int(WhitePointNative) << -1.0 << true << int(Manual) << false << "Easy_Native";
        QTest::newRow("projector Advanced")
            << int(PROJECTOR) << "ADVANCED"
            << "customWidget projectorSettingsWidget" << int(WhitePointNative) << -1.0 << true
            << int(Manual) << false << "Native";
    }
    // Uses the row's key for the preset, not the default Easy, and checks that leaving completes
    // the page once and fills every branch field from the row.
    void eachPresetEndsInTheBranchData()
    {
        QFETCH(int, run);
        QFETCH(QString, key);
        SettingsPage page {MonitorType(run)};
        QVERIFY(page.reach());
        page.choosePreset(key);
        QTEST(page.panels(), "panels");
        // Grabs the window under a name built from the data tag with spaces turned into hyphens,
        // for example "settings-display-Easy".
        grabPage(page.window,
            QStringLiteral("settings-")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        // Exactly one sgPageCompleted is expected for one click on Next.
        QSignalSpy completed(page.model.data(), &Model::sgPageCompleted);
        page.leave();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(page.branch.displayPresetName(), key);
        QCOMPARE(page.branch.advancedCalibration(), key == QLatin1String("ADVANCED"));
        QTEST(int(page.branch.whitePoint()), "whitePoint");
        QTEST(page.branch.targetLuminance(), "luminance");
        QTEST(page.branch.isNativeLuminance(), "native");
        QTEST(int(page.branch.ambientLuminanceMode()), "mode");
        QTEST(page.branch.doPreCal(), "preCal");
        QFETCH(QString, name);
        // The name must be the device name, an underscore, the row's name, an underscore, exactly
        // twelve digits and ".icc"; for the Rec. 709 row the middle part is "Rec709".
        const QRegularExpression fileName(
            QStringLiteral("^ColorView 24_%1_\\d{12}\\.icc$").arg(name));
        QVERIFY2(fileName.match(page.branch.profileName).hasMatch(),
            qPrintable(page.branch.profileName));
        // The path is the profile base path with the name appended directly, with no separator
        // added by the page.
        QCOMPARE(page.branch.profilePath,
            ProfileFileUtility::getProfileBasePath() + page.branch.profileName);
    }

    // The advanced choices reach the run when the page is left, by Next or by Back.
    void advancedChoicesEndInTheBranchData_data()
    {
        // In the row left by Back, with luminance taken from the room, level 80 is picked in the
        // disabled level list, yet the expected luminance is 120 and not native, so that list's
        // value does not reach the run in that mode.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("white");
        QTest::addColumn<bool>("fromAmbient");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<double>("luminance");
        QTest::addColumn<bool>("native");
        QTest::addColumn<QString>("name");
        QTest::newRow("D50 at 100")
            << "btnNext"
            << "D50" << false << "100" << int(WhitePointD50) << 100.0 << false << "D50";
        QTest::newRow("D55 native")
            << "btnNext"
            << "D55" << false << "Native" << int(WhitePointD55) << -1.0 << true << "D55";
        QTest::newRow("D65 from the room, left by Back")
            << "btnPrevious"
            << "D65 (recommended)" << true << "80" << int(WhitePointD65) << 120.0 << false << "D65";
        QTest::newRow("native white at 140")
            << "btnNext"
            << "Native" << false << "140" << int(WhitePointNative) << 140.0 << false << "Native";
    }
    // Switches to the advanced preset, picks a white point, clicks one of the two luminance radio
    // buttons, picks a level, then leaves by the row's button and checks the branch.
    void advancedChoicesEndInTheBranchData()
    {
        QFETCH(QString, button);
        QFETCH(bool, fromAmbient);
        QFETCH(QString, white);
        QFETCH(QString, level);
        SettingsPage page;
        QVERIFY(page.reach());
        page.choosePreset(QStringLiteral("ADVANCED"));
        page.choose("cbWhitePoint", white);
        auto *ambient = page.widget<WrapRadioButton>("rbCurrentLight");
        auto *fixed = page.widget<WrapRadioButton>("rbTargetLight");
        // As a user clicks: on the button's indicator.
        QTest::mouseClick((fromAmbient ? ambient : fixed)->indicator(), Qt::LeftButton);
        QCOMPARE(ambient->isChecked(), fromAmbient);
        QCOMPARE(fixed->isChecked(), !fromAmbient);
        // The level list is enabled only while the fixed-level button is checked.
        QCOMPARE(page.combo("cbAmbientLevels")->isEnabled(), !fromAmbient);
        page.choose("cbAmbientLevels", level);
        // The button name travels through the data row as a QString and is turned back into the
        // char pointer leave() takes.
        page.leave(button.toLatin1().constData());
        QVERIFY(page.branch.advancedCalibration());
        QVERIFY(page.branch.doPreCal());
        QCOMPARE(page.branch.ambientLuminanceMode(), fromAmbient ? FromAmbient : Manual);
        QTEST(int(page.branch.whitePoint()), "whitePoint");
        QTEST(page.branch.targetLuminance(), "luminance");
        QTEST(page.branch.isNativeLuminance(), "native");
        QFETCH(QString, name);
        QVERIFY2(page.branch.profileName.startsWith(QStringLiteral("ColorView 24_%1_").arg(name)),
            qPrintable(page.branch.profileName));
    }

    // The luminance list of the presets that offer one applies at once.
    void luminanceListAppliesAtOnce()
    {
        // Unlike the advanced choices, _cbxLuminance writes into the branch as soon as it changes,
        // before any leave(): "90" gives 90.0 in Manual mode, and "Native" gives native with -1.0
        // as the target.
        SettingsPage page;
        QVERIFY(page.reach());
        page.choosePreset(QStringLiteral("REC709"));
        page.choose("_cbxLuminance", QStringLiteral("90"));
        QCOMPARE(page.branch.targetLuminance(), 90.0);
        QCOMPARE(page.branch.ambientLuminanceMode(), Manual);
        page.choose("_cbxLuminance", QStringLiteral("Native"));
        QVERIFY(page.branch.isNativeLuminance());
        QCOMPARE(page.branch.targetLuminance(), -1.0);
    }

    // Leaving an Easy page passes no advanced choice, whatever the hidden widgets hold.
    void easyPageCommitsThePresetOnly()
    {
        // The two spies tell apart the plain settings signal and the one carrying data; with Easy
        // left by Next the plain one fires once and the data one never does, so D50 picked in the
        // hidden white-point list leaves the branch at D65.
        SettingsPage page;
        QVERIFY(page.reach());
        QSignalSpy plain(page.view.data(), &View::sgCalibrationSettings);
        QSignalSpy data(page.view.data(), &View::sgCalibrationSettingsData);
        page.choose("cbWhitePoint", QStringLiteral("D50"));
        page.leave();
        QCOMPARE(plain.count(), 1);
        QCOMPARE(data.count(), 0);
        QCOMPARE(page.branch.whitePoint(), WhitePointD65);
    }

    // The first showing starts from the display's stored record.
    void storedRecordDecidesTheFirstShowing_data()
    {
        // The radio and white-point columns are only checked for ADVANCED rows, which is why the
        // NTSC row leaves them empty.
        QTest::addColumn<int>("run");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("white");
        QTest::addColumn<double>("luminance");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("preCal");
        QTest::addColumn<QString>("checked"); // radio button a user sees checked
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("whiteText");
        QTest::newRow("advanced, luminance from the room")
            << int(LCD) << "ADVANCED" << int(WhitePointD50) << 100.0 << int(FromAmbient) << true
            << "rbCurrentLight"
            << "100"
            << "D50";
        QTest::newRow("advanced, native luminance")
            << int(LCD) << "ADVANCED" << int(WhitePointNative) << -1.0 << int(Manual) << true
            << "rbTargetLight"
            << "Native"
            << "Native";
        QTest::newRow("advanced, fixed level without pre-calibration")
            << int(LCD) << "ADVANCED" << int(WhitePointD55) << 130.0 << int(Manual) << false
            << "rbTargetLight"
            << "130"
            << "D55";
        QTest::newRow("NTSC") << int(LCD) << "NTSC" << int(WhitePointYxy) << 80.0 << int(Manual)
                              << true << ""
                              << "80"
                              << "";
    }
    // Stores a record for the row, then checks that the first showing takes preset, white point,
    // luminance and mode from it, and for advanced presets also the flare and print flags and the
    // widgets a user sees.
    void storedRecordDecidesTheFirstShowing()
    {
        QFETCH(int, run);
        QFETCH(QString, preset);
        QFETCH(int, white);
        QFETCH(double, luminance);
        QFETCH(int, mode);
        QFETCH(bool, preCal);
        QFETCH(QString, checked);
        SettingsPage page {MonitorType(run)};
        // The record is stored with flare correction on and print simulation off, the pair checked
        // for the advanced rows.
        storeRecord(page.records, MonitorType(run), preset, WhitePoint(white), luminance,
            AmbientMode(mode), preCal, true, false);
        QVERIFY(page.reach());
        QCOMPARE(page.branch.displayPresetName(), preset);
        QCOMPARE(page.combo("_cbxDisplaySetting")->currentData().toString(), preset);
        QCOMPARE(int(page.branch.whitePoint()), white);
        QCOMPARE(page.branch.targetLuminance(), luminance);
        QCOMPARE(int(page.branch.ambientLuminanceMode()), mode);
        if (preset == QLatin1String("ADVANCED")) {
            QCOMPARE(page.branch.doFlareCorrection(), true);
            QCOMPARE(page.branch.printSimulation(), false);
            QVERIFY(page.widget<WrapRadioButton>(checked.toLatin1().constData())->isChecked());
            // Only the first word of the white-point text is compared, so "D65 (recommended)"
            // compares as "D65".
            QTEST(page.combo("cbWhitePoint")->currentText().section(' ', 0, 0), "whiteText");
            QTEST(page.combo("cbAmbientLevels")->currentText(), "level");
        }
        grabPage(page.window,
            QStringLiteral("settings-record-")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        // Left untouched, the page keeps the stored choice.
        page.leave();
        QCOMPARE(page.branch.displayPresetName(), preset);
        QCOMPARE(int(page.branch.ambientLuminanceMode()), mode);
        QCOMPARE(int(page.branch.whitePoint()), white);
        QCOMPARE(page.branch.targetLuminance(), luminance);
    }

    void projectorRecordKeepsOnlyTheWhitePoint()
    {
        // The record holds D65, luminance from the room, pre-calibration, flare correction and
        // print simulation all on; after reach() only the preset and white point carry over and
        // all three flags read false.
        SettingsPage page {PROJECTOR};
        storeRecord(page.records, PROJECTOR, QStringLiteral("ADVANCED"), WhitePointD65, 120.0,
            FromAmbient, true, true, true);
        QVERIFY(page.reach());
        QCOMPARE(page.branch.displayPresetName(), QStringLiteral("ADVANCED"));
        QCOMPARE(page.branch.whitePoint(), WhitePointD65);
        QVERIFY(!page.branch.printSimulation());
        QVERIFY(!page.branch.doFlareCorrection());
        QVERIFY(!page.branch.doPreCal());
        QCOMPARE(page.panels(), QStringLiteral("customWidget projectorSettingsWidget"));
        // The projector white-point list still shows its first entry, not D65, even though the
        // branch holds D65.
        QCOMPARE(page.combo("cbWhitePointProjector")->currentText(),
            QStringLiteral("Native (recommended)"));
    }

    // A run whose settings came from a matched display skips the page and reads no record.
    void matchedRunSkipsThePage()
    {
        // With settingsShown false the page is skipped and no preset is set even though an NTSC
        // record exists; once shown with recalibrate set, reaching the page clears recalibrate and
        // loads the stored NTSC preset.
        SettingsPage page;
        storeRecord(page.records, LCD, QStringLiteral("NTSC"), WhitePointYxy, 80.0, Manual, true,
            false, false);
        page.branch.settingsShown = false;
        QVERIFY(!page.reach());
        QVERIFY(!page.branch.hasCurrentPreset());
        page.branch.settingsShown = true;
        page.branch.recalibrate = true;
        QVERIFY(page.reach());
        QVERIFY(!page.branch.recalibrate);
        QCOMPARE(page.branch.displayPresetName(), QStringLiteral("NTSC"));
    }

    // The display page resets the run when a match is undone; shown again, the settings page
    // sets the run up with a real preset, the one its list shows.
    void resetRunGetsItsPresetBack_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no record
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("white");
        QTest::addColumn<double>("luminance");
        QTest::newRow("no record") << ""
                                   << "DEFAULT" << int(WhitePointD65) << 120.0;
        QTest::newRow("stored NTSC") << "NTSC"
                                     << "NTSC" << int(WhitePointYxy) << 80.0;
    }
    // Reaches and leaves the page once, resets the branch and refills it as the display page does,
    // then checks that reaching again restores a current preset: DEFAULT with D65 at 120 when
    // there is no record, or the stored NTSC with its white point and 80.
    void resetRunGetsItsPresetBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, preset);
        SettingsPage page;
        if (!stored.isEmpty())
            storeRecord(page.records, LCD, stored, WhitePointYxy, 80.0, Manual, true, false, false);
        QVERIFY(page.reach());
        QCOMPARE(page.branch.displayPresetName(), preset);
        page.leave();

        page.branch.reset();
        page.branch.monitorType = LCD;
        page.branch.deviceName = QStringLiteral("ColorView 24");
        page.branch.setMonitorIndex(0);
        QVERIFY(!page.branch.hasCurrentPreset());
        QVERIFY(page.reach());
        QVERIFY(page.branch.hasCurrentPreset());
        QCOMPARE(page.branch.displayPresetName(), preset);
        QCOMPARE(page.combo("_cbxDisplaySetting")->currentData().toString(), preset);
        QTEST(int(page.branch.whitePoint()), "white");
        QTEST(page.branch.targetLuminance(), "luminance");
    }

    void textsAreThePages()
    {
        // Texts are compared exactly, including the double spaces inside the first radio button's
        // text; two labels carry the same "White Luminance:" text.
        SettingsPage page;
        QVERIFY(page.reach());
        const QList<QPair<const char *, QString>> labels {
            {"lblVerifyDisplayType", "Choose Profile Settings"},
            {"lblChooseProfile", "Choose the display setting you would like to use."},
            {"lblWhitePtTitle", "White Point:"},
            {"lblWhitePoint", "Set the white point of my display to the following value:"},
            {"lblWhiteLumTitle", "White Luminance:"},
            {"lblWhitePointForProjector", "Choose a target white point for your projector:"},
            {"label_3", "White Luminance:"},
            {"lblsetLuminance", "Set the luminance of my display to the following value:"},
        };
        for (const auto &label : labels)
            QCOMPARE(page.widget<QLabel>(label.first)->text(), label.second);
        QCOMPARE(page.widget<WrapRadioButton>("rbCurrentLight")->label()->text(),
            QStringLiteral("I would like Tintoro to automatically determine the optimum luminance "
                           "level for my  display based on my ambient light conditions where I "
                           "view my printed output.  (Recommended for display to print "
                           "matching.)"));
        QCOMPARE(page.widget<WrapRadioButton>("rbTargetLight")->label()->text(),
            QStringLiteral("I would like my display luminance set to the following value:"));
        // Both luminance lists offer the same eight levels, from 80 to 140 in steps of 10, then
        // Native.
        QCOMPARE(page.items("cbWhitePoint"),
            (QStringList {"D50", "D55", "D65 (recommended)", "Native"}));
        QCOMPARE(page.items("cbWhitePointProjector"),
            (QStringList {"Native (recommended)", "D50", "D65"}));
        const QStringList levels {"80", "90", "100", "110", "120", "130", "140", "Native"};
        QCOMPARE(page.items("cbAmbientLevels"), levels);
        QCOMPARE(page.items("_cbxLuminance"), levels);
        QCOMPARE(page.view->pageTitleLabel()->text(), QStringLiteral("Choose Profile Settings"));
        // Both help pages the page can name must exist under Info/EN.
        for (const char *help : {"Profile_ChooseSettings.htm", "Projector_ChooseSettings.htm"})
            QVERIFY2(shipped(QStringLiteral("Info/EN"), QLatin1String(help)), help);
    }

    // Reached as a user reaches it, from the menu page through the display choice, the page
    // opens without a word of error in any log: nothing is chosen yet, and that is no fault.
    void opensWithoutErrorsInTheLog_data()
    {
        QTest::addColumn<QString>("menuButton");
        QTest::newRow("display") << "displayButton";
        QTest::newRow("projector") << "projectorButton";
    }
    // Runs the real launcher: clicks the menu button for the row, then Next through the pages
    // before the settings page, and checks that no log file gained an ERROR line along the way.
    void opensWithoutErrorsInTheLog()
    {
        QFETCH(QString, menuButton);
        BroltSettings::getInstance()->setCheckUpdatesAtStartup(false);
        // Made before the launcher starts, so only lines written during this test count.
        const LogFolderTail logs;
        LauncherRig rig;
        rig.start();
        auto *start = rig.window.findChild<FancyButtonWidget *>(menuButton);
        QVERIFY(start);
        QTest::mouseClick(start, Qt::LeftButton);
        // Clicks Next at most three times, stopping once a visible settings view is found; each
        // page on the way must offer an enabled Next.
        for (int page = 0; page < 3 && !visible<View>(QString()); ++page) {
            QPushButton *next = visible<QPushButton>(QStringLiteral("btnNext"));
            QVERIFY(next && next->isEnabled());
            QTest::mouseClick(next, Qt::LeftButton);
        }
        View *page = visible<View>(QString());
        QVERIFY(page);
        QCOMPARE(page->pageTitleLabel()->text(), QStringLiteral("Choose Profile Settings"));
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("_cbxDisplaySetting"))->currentText(),
            QStringLiteral("Easy (Photo)"));
        const QStringList errors = logs.errorLines();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    // EngineTestHome is made before QApplication and outlives the test run.
    EngineTestHome home;
    QApplication app(argc, argv);
    SettingsPageTest test;
    // Sets the source path that QFINDTESTDATA uses before running every slot of the test object.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingspage.moc"
