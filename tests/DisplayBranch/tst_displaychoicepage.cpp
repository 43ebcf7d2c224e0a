/*
 * Drives the display choice page of the wizard through Qt Test against a simulated world of
 * displays. The tests first install a list of displays with useWorld, then build the model and
 * view through ChoicePage, whose reach() shows the page the way the launcher does. They then click
 * entries, the match check box or footer buttons, and check the branch, the page's widgets and the
 * model's signals. ChoicePage sets the monitor type on both the branch and BaseViewWidget before
 * it builds the model, and it builds the model before the view, which takes it. Widgets are found
 * by object name, so renaming one in the view breaks these lookups.
 */
#include "BaseWizardPageModel.h"
#include "DisplayMonitorNameWidget.h"
#include "DisplayMultipleMonitorAndOrDevicesPageModel.h"
#include "DisplayMultipleMonitorAndOrDevicesPageView.h"
#include "DisplayPageFixture.h"
#include "DisplayPagesTestSupport.h"
#include "MonitorInfo.h"
#include "PatchMeasurementData.h"
#include "VnxProfile.h"
#include "VnxUniString.h"
#include "WideWrapLabel.h"
#include "WrapCheckBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {
using Model = DisplayMultipleMonitorAndOrDevicesPageModel;
using View = DisplayMultipleMonitorAndOrDevicesPageView;

// The name of the display in the world file that showed the fault: "Écran " and 194 CJK
// characters.
QString longCjkName()
{
    // The six-character prefix and 97 repeats of the two-character piece give the 194 characters
    // above, 200 in all.
    return QStringLiteral("\u00C9cran ")
        + QString::fromUtf8("\xE8\xA1\xA8\xE7\xA4\xBA").repeated(97);
}

// Builds one world display per name, in order, so a display's id is its index in the list. Only
// the entry at index 0 gets true in the second field, and the tests expect that one to show as the
// primary display. An empty list gives a world with no displays.
QList<WorldDisplay> named(const QStringList &names)
{
    // Order matters because entry(id) and monitorIndex() both count from this list's order.
    QList<WorldDisplay> displays;
    for (int i = 0; i < names.size(); ++i)
        displays.append({names.at(i), i == 0, false});
    return displays;
}

// The display choice page as the page factory builds it.
struct ChoicePage : DisplayPageFixture
{
    // Both the branch and the static BaseViewWidget::theMonitorType get the run's type before the
    // model and view exist, so the view's texts (LCD or projector) are chosen from the start.
    explicit ChoicePage(MonitorType run = LCD)
    {
        // The model reads the branch as it is constructed, so the type must be set first.
        branch.monitorType = run;
        BaseViewWidget::theMonitorType = run;
        model.reset(new Model(branch, windowPosition, records, &monitorWrapper, logger,
            BroltSettings::getInstance(), Utilities::getInstance()));
        // The view takes the model's raw pointer, so the model must be built first.
        view.reset(new View(&base, model.data(), &qtWrapper, window.areas));
    }

    // What the page launcher does when the wizard reaches the page.
    bool reach()
    {
        // A page that skips itself is never shown, so the view stays hidden and the caller can
        // check the model's own choice.
        if (!model->shouldShowPage(PageActionNext))
            return false;
        view->showPage(PageActionNext);
        return true;
    }

    // Returns every display entry under the view, in the order findChildren yields them, which
    // need not be the grid order.
    QList<DisplayMonitorNameWidget *> entries() const
    {
        return view->findChildren<DisplayMonitorNameWidget *>();
    }
    // Entries are named "display" plus the display id, for example "display3" for the fourth
    // display.
    DisplayMonitorNameWidget *entry(int displayId) const
    {
        return view->findChild<DisplayMonitorNameWidget *>(
            QStringLiteral("display%1").arg(displayId));
    }
    // Returns null if the entry has no radio button of that name.
    static QRadioButton *radio(DisplayMonitorNameWidget *entry)
    {
        return entry->findChild<QRadioButton *>(QStringLiteral("rdMonitorName"));
    }
    // Looks up a descendant of the view by object name and returns null when none matches or the
    // type differs.
    template<typename T = QWidget> T *widget(const char *name) const
    {
        return view->findChild<T *>(QLatin1String(name));
    }
    // The named label must exist, because the result of the lookup is used without a check.
    QString text(const char *name) const { return widget<QLabel>(name)->text(); }
    // Collects the radio texts of checked entries; a page that keeps one choice yields exactly
    // one.
    QStringList checkedEntries() const
    {
        QStringList names;
        for (DisplayMonitorNameWidget *e : entries()) {
            if (radio(e)->isChecked())
                names << radio(e)->text();
        }
        return names;
    }

    // Initialised before the constructor body runs, from the fixture's branch, which the base
    // class has already built.
    BaseWizardPageModel base {branch};
    // Declared before view, so the view is destroyed first while the model it points to still
    // lives.
    QScopedPointer<Model> model;
    QScopedPointer<View> view;
};
} // namespace

class DisplayChoicePageTest : public QObject
{
    Q_OBJECT

private slots:
    // Registering PageAction lets QSignalSpy record sgPageCompleted's argument and lets
    // value<PageAction>() read it back.
    void initTestCase() { qRegisterMetaType<PageAction>(); }

    // With fewer than two displays the page skips itself; the only display is chosen.
    void pageShowsForTwoDisplaysOrMore_data()
    {
        // Columns: world display names, whether reach() shows the page, and the expected device
        // name, monitor index and profile name in the branch.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("profileName");
        // With no display nothing is chosen: an empty device, index -1 and no profile name.
        QTest::newRow("no display") << QStringList {} << false << "" << -1 << "";
        // A single display is chosen without showing the page, and its profile name is the device
        // name plus "_D65.icc".
        QTest::newRow("one display") << QStringList {"ColorView 24"} << false << "ColorView 24" << 0
                                     << "ColorView 24_D65.icc";
        QTest::newRow("two displays") << QStringList {"ColorView 24", "Studio"} << true
                                      << "ColorView 24" << 0 << "ColorView 24_D65.icc";
        // With several displays the first is still chosen up front, before the user picks one.
        QTest::newRow("four displays")
            << QStringList {"A", "B", "C", "D"} << true << "A" << 0 << "A_D65.icc";
        // Fits a file name with room to spare: "Écran " and 76 characters of three bytes.
        QTest::newRow("one display of a 200-character name")
            << QStringList {longCjkName()} << false << longCjkName() << 0
            << longCjkName().left(6 + 76) + QStringLiteral("_D65.icc");
    }
    // Also checks that the page's visibility agrees with the model's decision, and that every
    // world display ends up in monitorsInfo.
    void pageShowsForTwoDisplaysOrMore()
    {
        QFETCH(QStringList, names);
        QVERIFY(useWorld(named(names)));
        ChoicePage page;
        QTEST(page.reach(), "shown");
        // Queried after reach(), so this checks the decision stays stable on a second ask.
        QCOMPARE(page.view->isVisible(), page.model->shouldShowPage(PageActionNext));
        QTEST(page.branch.deviceName, "device");
        QTEST(page.branch.monitorIndex(), "index");
        QTEST(page.branch.profileName, "profileName");
        QCOMPARE(page.branch.monitorsInfo.size(), names.size());
        // A one-display run has already chosen when reach() asks, so this overwrite must survive a
        // second shouldShowPage.
        if (names.size() == 1) {
            // Once chosen, a later test of the page changes nothing.
            page.branch.deviceName = QStringLiteral("kept");
            QVERIFY(!page.model->shouldShowPage(PageActionNext));
            QCOMPARE(page.branch.deviceName, QStringLiteral("kept"));
        }
        // A profile path exists whenever there is at least one display, shown or not.
        QCOMPARE(page.branch.profilePath.isEmpty(), names.isEmpty());
    }

    // Entries fill the first column top to bottom, three to a column; the primary display is
    // chosen and tagged.
    void entriesAreLaidOutAndThePrimaryChosen_data()
    {
        // Cells hold (column, row) to match the QPoint built from getItemPosition below.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<QPoint>>("cells"); // column, row
        // The primary display's radio carries " (Primary Display)" after its name.
        QTest::newRow("two") << QStringList {"ColorView 24", "Studio"}
                             << QStringList {"ColorView 24 (Primary Display)", "Studio"}
                             << QList<QPoint> {{0, 0}, {0, 1}};
        // Of four entries, three fill column 0 and the fourth starts column 1 at row 0. Repeated
        // names are told apart by the numbers in the labels shown.
        QTest::newRow("four of two names")
            << QStringList {"A", "A", "B", "B"}
            << QStringList {"A (Primary Display)", "A(2)", "B", "B(3)"}
            << QList<QPoint> {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
        // Names that are blank or "**" fall back to "Display" plus the display's number counted
        // from 1.
        QTest::newRow("two nameless")
            << QStringList {" ", "**"} << QStringList {"Display 1 (Primary Display)", "Display 2"}
            << QList<QPoint> {{0, 0}, {0, 1}};
    }
    // Checks each entry's label and grid cell, that the primary alone is checked, and that monitor
    // index 0 is chosen. It then saves a picture of the window.
    void entriesAreLaidOutAndThePrimaryChosen()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, labels);
        QFETCH(QList<QPoint>, cells);
        QVERIFY(useWorld(named(names)));
        ChoicePage page;
        QVERIFY(page.reach());
        // The entries must sit directly in the QGridLayout of deviceListPanel, or indexOf finds
        // nothing.
        auto *grid = qobject_cast<QGridLayout *>(page.widget("deviceListPanel")->layout());
        QVERIFY(grid);
        QVERIFY(page.widget("multipleDisplaysWidget")->isVisible());
        for (int id = 0; id < labels.size(); ++id) {
            DisplayMonitorNameWidget *entry = page.entry(id);
            QVERIFY(entry);
            QVERIFY(entry->isVisible());
            QCOMPARE(ChoicePage::radio(entry)->text(), labels.at(id));
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            // getItemPosition fills row, column and both spans for the entry's index in the grid.
            grid->getItemPosition(grid->indexOf(entry), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(QPoint(column, row), cells.at(id));
        }
        QCOMPARE(page.checkedEntries(), QStringList {labels.first()});
        QCOMPARE(page.branch.monitorIndex(), 0);
        // The picture is named from the data row, with spaces turned into hyphens, for example
        // "choice-four-of-two-names".
        grabPage(page.window,
            QStringLiteral("choice-")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    // Every entry chooses its own display, also where names repeat or are missing.
    void clickingAnEntryChoosesThatDisplay_data()
    {
        // Columns: world names, the id of the entry to click, and the device name the branch
        // should then hold.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("click");
        QTest::addColumn<QString>("device");
        QTest::newRow("second of two") << QStringList {"ColorView 24", "Studio"} << 1 << "Studio";
        QTest::newRow("second nameless") << QStringList {" ", " "} << 1 << "Display 2";
        QTest::newRow("duplicate name") << QStringList {"A", "A", "B", "B"} << 1 << "A(2)";
        // Clicking id 3 must pick the fourth display even though the second "B" shares its name
        // with the third.
        QTest::newRow("second pair's duplicate") << QStringList {"A", "A", "B", "B"} << 3 << "B(3)";
    }
    void clickingAnEntryChoosesThatDisplay()
    {
        QFETCH(QStringList, names);
        QFETCH(int, click);
        QFETCH(QString, device);
        QVERIFY(useWorld(named(names)));
        ChoicePage page;
        QVERIFY(page.reach());
        // The spy starts after reach(), so it counts only what the click emits.
        QSignalSpy recalculated(page.model.data(), &Model::sgRecalculatePageNumbers);
        QTest::mouseClick(ChoicePage::radio(page.entry(click)), Qt::LeftButton);
        QCOMPARE(page.branch.deviceName, device);
        QCOMPARE(page.branch.monitorIndex(), click);
        // The profile name follows the shown name, for example "Studio_D65.icc" or "A(2)_D65.icc".
        QCOMPARE(page.branch.profileName, device + QStringLiteral("_D65.icc"));
        QCOMPARE(page.checkedEntries().size(), 1);
        QVERIFY(ChoicePage::radio(page.entry(click))->isChecked());
        // Exactly one recalculation per choice.
        QCOMPARE(recalculated.count(), 1);

        // A click anywhere on an entry chooses it too.
        page.entry(0)->click();
        QCOMPARE(page.branch.monitorIndex(), 0);
        QVERIFY(ChoicePage::radio(page.entry(0))->isChecked());
        QVERIFY(!ChoicePage::radio(page.entry(click))->isChecked());
    }

    // In a projector run a nameless display is called "Display 1 (Primary)" and its profile is
    // named "Projector 1". The match panel stays hidden and disabled.
    void projectorRunNamesTheProjector()
    {
        // The first name is blank, so the primary display shows its numbered fallback.
        QVERIFY(useWorld(named({QStringLiteral(" "), QStringLiteral("Beamer")})));
        ChoicePage page(PROJECTOR);
        QVERIFY(page.reach());
        QCOMPARE(page.text("lblPageTitle"), QStringLiteral("Choose Projector"));
        QCOMPARE(page.text("lblMultipleDisplays"),
            QStringLiteral("We've detected multiple monitors or projectors connected to your "
                           "computer. Choose the projector you wish to profile now."));
        QCOMPARE(page.view->helpPageName(), QStringLiteral("Projector_ChooseDisplay.htm"));
        // The projector label uses " (Primary)" where the LCD run uses " (Primary Display)".
        QCOMPARE(page.checkedEntries(), QStringList {"Display 1 (Primary)"});
        QCOMPARE(page.branch.profileName, QStringLiteral("Projector 1_D65.icc"));
        QCOMPARE(page.branch.monitorType, PROJECTOR);
        QVERIFY(!page.widget("displayMatchWidget")->isVisible());
        QVERIFY(!page.widget("chkMatchDisplay")->isEnabled());
    }

    // Checks every label text of the LCD page, the help page name, and that the help pages and
    // pictures the page names are shipped with the program.
    void textsAreThePages()
    {
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24"), QStringLiteral("Studio")})));
        ChoicePage page;
        QVERIFY(page.reach());
        const QList<QPair<const char *, QString>> labels {
            {"lblPageTitle", "Choose Display"},
            {"lblMultipleDisplays",
                "We've detected multiple displays connected to your computer. Choose the display "
                "you wish to profile now."},
            {"lblDisplayMatch", "Display Match"},
            {"lblChooseTarget", "Choose target display"},
            {"whitePointLabel", "White Point:"},
            {"LuminanceLabel", "Measured Ambient Illuminance:"},
            {"TargetLuminanceLabel", "Target Luminance:"},
            {"FlareLabel", "Corvelle:"},
            {"PrintSimulationLabel", "Lumisk:"},
        };
        // Each label is found by object name, so a renamed label fails here as a null lookup.
        for (const auto &label : labels)
            QCOMPARE(page.text(label.first), label.second);
        QCOMPARE(page.widget<WrapCheckBox>("chkMatchDisplay")->label()->text(),
            QStringLiteral("Match this display to another I have already profiled with Tintoro "
                           "Display."));
        QCOMPARE(page.view->pageTitleLabel()->text(), QStringLiteral("Choose Display"));
        QCOMPARE(page.view->helpPageName(), QStringLiteral("Profile_Choose.htm"));
        // QVERIFY2 prints the file name, so a failure says which help page is missing.
        for (const char *help : {"Profile_Choose.htm", "Projector_ChooseDisplay.htm"})
            QVERIFY2(shipped(QStringLiteral("Info/EN"), QLatin1String(help)), help);
        // Each picture is checked as the name plus ".png" in the Images folder.
        for (const char *picture :
            {"LCD_Monitor", "Projector", "Laptop", "LaptopLarge", "LCD_MonitorLarge"})
            QVERIFY2(
                shipped(QStringLiteral("Images"), QLatin1String(picture) + QStringLiteral(".png")),
                picture);
        // No display here has a profile of this program: nothing to match.
        QVERIFY(!page.widget("displayMatchWidget")->isVisible());
        QVERIFY(!page.widget("chkMatchDisplay")->isEnabled());
    }

    // A match takes over the target's settings, shows them, and skips the settings pages;
    // switched off, the run is back to the display as chosen.
    void matchFillsThePanelAndSwitchesBack()
    {
        // Display 1 ("Studio") gets a profile built from these settings as its default, so it
        // becomes the one match target.
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24"), QStringLiteral("Studio")})));
        ProfileChoices target;
        target.deviceName = QStringLiteral("Studio");
        target.whitePoint = WhitePointD50;
        target.luminance = 100.0;
        target.flare = true;
        target.printSimulation = false;
        target.ambientLux = 180.0;
        // An empty path means the profile could not be built, and the rest of the test would have
        // no target.
        const QString profile = buildEngineProfile(target);
        QVERIFY(!profile.isEmpty());
        QVERIFY(setDefaultProfile(1, profile));

        ChoicePage page;
        QVERIFY(page.reach());
        QVERIFY(page.widget("displayMatchWidget")->isVisible());
        auto *targets = page.widget<QComboBox>("cboTargetDisplay");
        // Display 0 has no profile of its own, so only Studio is listed as a target.
        QCOMPARE(targets->count(), 1);
        QCOMPARE(targets->itemText(0), QStringLiteral("Studio"));
        QVERIFY(!page.widget("chooseDisplayMatchWidget")->isVisible());

        // Counted with at least one, because a match both changes the choice and skips the
        // settings pages.
        QSignalSpy recalculated(page.model.data(), &Model::sgRecalculatePageNumbers);
        page.widget<WrapCheckBox>("chkMatchDisplay")->click();
        QVERIFY(page.widget("chooseDisplayMatchWidget")->isVisible());
        QVERIFY(page.widget("frame")->isVisible());
        QVERIFY(recalculated.count() >= 1);
        grabPage(page.window, QStringLiteral("choice-matched"));

        // The panel says what the branch now holds.
        QCOMPARE(page.branch.whitePoint(), WhitePointXYZ);
        PatchMeasurementData white;
        QVERIFY(page.branch.whitePointValue(white));
        QCOMPARE(page.text("whitePointValueLabel"),
            QStringLiteral("%1, %2, %3 (XYZ)")
                .arg(int(white.xyz[0]))
                .arg(int(white.xyz[1]))
                .arg(int(white.xyz[2])));
        // The ambient illuminance of 180 set in the target comes back as "180 Lux".
        QCOMPARE(page.text("luminanceValueLabel"), QStringLiteral("180 Lux"));
        // The luminance is formatted with 'g' and 6 digits, so 100.0 prints as "100".
        QCOMPARE(page.text("targetLuminanceValueLabel"),
            QStringLiteral("%1 cd/m<sup>2</sup>").arg(page.branch.targetLuminance(), 0, 'g', 6));
        QCOMPARE(page.text("FlareValueLabel"),
            page.branch.doFlareCorrection() ? QStringLiteral("Enabled")
                                            : QStringLiteral("Disabled"));
        QCOMPARE(page.text("printSimulationValueLabel"), QStringLiteral("Disabled"));
        QVERIFY(!page.branch.printSimulation());
        QVERIFY(!page.branch.settingsShown);
        QVERIFY(page.branch.displayMatched);
        QVERIFY(page.branch.ambientMeasured);
        // The display being profiled stays the chosen one; only its settings come from the target.
        QCOMPARE(page.branch.deviceName, QStringLiteral("ColorView 24"));
        // The name follows the settings taken over, no longer the provisional one.
        QVERIFY(page.branch.profileName.startsWith(QStringLiteral("ColorView 24_Easy_")));
        QVERIFY(page.branch.profilePath.endsWith(page.branch.profileName));

        // Unticking restores the state of a plain choice: the settings pages shown again, no
        // match, no ambient measurement, and the "_D65.icc" name.
        page.widget<WrapCheckBox>("chkMatchDisplay")->click();
        QVERIFY(!page.widget("chooseDisplayMatchWidget")->isVisible());
        QVERIFY(page.branch.settingsShown);
        QVERIFY(!page.branch.displayMatched);
        QVERIFY(!page.branch.ambientMeasured);
        QCOMPARE(page.branch.deviceName, QStringLiteral("ColorView 24"));
        QCOMPARE(page.branch.monitorIndex(), 0);
        QCOMPARE(page.branch.profileName, QStringLiteral("ColorView 24_D65.icc"));
    }

    // A target whose profile no longer carries its settings takes over nothing, and the panel
    // and the branch agree on that.
    void failedMatchTakesOverNothing()
    {
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24"), QStringLiteral("Studio")})));
        // Only the device, white point and ambient illuminance are set; the profile is then
        // stripped of its record below.
        ProfileChoices target;
        target.deviceName = QStringLiteral("Studio");
        target.whitePoint = WhitePointD50;
        target.ambientLux = 180.0;
        const QString profile = buildEngineProfile(target);
        QVERIFY(setDefaultProfile(1, profile));

        ChoicePage page;
        // Back from the settings page: a preset is current.
        page.branch.getDisplayPresetList();
        page.branch.setDisplayPreset(QStringLiteral("DEFAULT"));
        QVERIFY(page.reach());
        QCOMPARE(page.widget<QComboBox>("cboTargetDisplay")->count(), 1);
        // The profile is overwritten in place after the page listed it, so the target is still
        // offered but carries no settings.
        QVERIFY(!copyWithoutEmbeddedRecord(profile, profile).isEmpty());

        page.widget<WrapCheckBox>("chkMatchDisplay")->click();
        // The panel shows empty or zero values rather than stale ones.
        QCOMPARE(page.text("whitePointValueLabel"), QString());
        QCOMPARE(page.text("luminanceValueLabel"), QStringLiteral("0 Lux"));
        QCOMPARE(page.text("targetLuminanceValueLabel"), QStringLiteral("0 cd/m<sup>2</sup>"));
        QCOMPARE(page.text("FlareValueLabel"), QStringLiteral("Disabled"));
        QCOMPARE(page.text("printSimulationValueLabel"), QStringLiteral("Disabled"));
        QVERIFY(!page.branch.displayMatched);
        // The branch keeps the preset values: D65, 120 and an ambient of 0, and the settings pages
        // still follow.
        QVERIFY(page.branch.settingsShown);
        QCOMPARE(page.branch.whitePoint(), WhitePointD65);
        QCOMPARE(page.branch.targetLuminance(), 120.0);
        QCOMPARE(page.branch.ambientLux, 0.0);
        QCOMPARE(page.branch.profileName, QStringLiteral("ColorView 24_D65.icc"));
    }

    // Ticking the match while the list shows the display being profiled matches the next one.
    void matchSkipsTheDisplayBeingProfiled_data()
    {
        // Columns: the display ids that get a default profile, and the target the combo box should
        // show once the match is ticked.
        QTest::addColumn<QList<int>>("profiled");
        QTest::addColumn<QString>("matched");
        // With both displays profiled, the match moves past display 0, which is being profiled, to
        // Studio.
        QTest::newRow("both profiled") << QList<int> {0, 1} << "Studio";
        // With only display 0 profiled it is the one entry listed, so it stays current.
        QTest::newRow("only itself profiled") << QList<int> {0} << "ColorView 24";
    }
    void matchSkipsTheDisplayBeingProfiled()
    {
        QFETCH(QList<int>, profiled);
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24"), QStringLiteral("Studio")})));
        // A default-constructed ProfileChoices is enough here, since only the presence of a
        // profile matters.
        const QString profile = buildEngineProfile(ProfileChoices());
        for (int id : profiled)
            QVERIFY(setDefaultProfile(id, profile));
        ChoicePage page;
        QVERIFY(page.reach());
        // The combo box lists every display with a profile, including the one being profiled.
        QCOMPARE(page.widget<QComboBox>("cboTargetDisplay")->count(), profiled.size());
        QSignalSpy matched(page.view.data(), &View::sgDisplayMatchSelection);
        page.widget<WrapCheckBox>("chkMatchDisplay")->click();
        QTEST(page.widget<QComboBox>("cboTargetDisplay")->currentText(), "matched");
        QVERIFY(page.branch.displayMatched);
    }

    void nextAndBackCompleteThePage_data()
    {
        // Columns: the object name of the footer button, and the PageAction, as an int, that
        // sgPageCompleted must carry.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("action");
        QTest::newRow("Next") << "btnNext" << int(PageActionNext);
        QTest::newRow("Back") << "btnPrevious" << int(PageActionPrevious);
    }
    // Either button hides the page and completes it exactly once with its own action.
    void nextAndBackCompleteThePage()
    {
        QFETCH(QString, button);
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24"), QStringLiteral("Studio")})));
        ChoicePage page;
        QVERIFY(page.reach());
        QSignalSpy completed(page.model.data(), &Model::sgPageCompleted);
        // footerButton looks the button up by object name, so a rename shows up as a null here.
        QPushButton *pressed = footerButton(*page.view, button.toLatin1().constData());
        QVERIFY(pressed);
        QVERIFY(pressed->isEnabled());
        pressed->click();
        QVERIFY(!page.view->isVisible());
        QCOMPARE(completed.count(), 1);
        // The action is the first argument of the first recorded emission.
        QTEST(int(completed.first().first().value<PageAction>()), "action");
    }

    // The offscreen platform has one screen: the world's second display is on none. Its patches
    // would be painted on the first and measured there, so Next refuses it and says why.
    void aDisplayOnNoScreenIsRefused_data()
    {
        // Columns: the entry to choose, whether Next refuses it, the name of the second display,
        // and how the message must show that name.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("name"); // of the display on no screen
        QTest::addColumn<QString>("shown"); // as the message names it
        QTest::newRow("the display on the screen") << 0 << false << "Studio" << QString();
        QTest::newRow("the display on no screen") << 1 << true << "Studio"
                                                  << "Studio";
        // Nothing in a name reorders the sentence round it.
        QTest::newRow("the display on no screen, named with direction characters")
            << 1 << true << QString::fromUtf8("\u202eStudio 27 \u2066(x)") << " Studio 27  (x)";
    }
    // A refused choice keeps the page up, emits nothing and leaves a message box named
    // displayNotOnScreenMessage. An accepted one completes the page with no box.
    void aDisplayOnNoScreenIsRefused()
    {
        QFETCH(int, chosen);
        QFETCH(bool, refused);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24"), name})));
        ChoicePage page;
        QVERIFY(page.reach());
        // Choosing goes through an entry click, the same path the user takes, before Next is
        // pressed.
        page.entry(chosen)->click();
        // The spy starts before the first Next, so a refusal leaves it at 0 and the later accepted
        // Next makes it 1.
        QSignalSpy completed(page.model.data(), &Model::sgPageCompleted);
        footerButton(*page.view, "btnNext")->click();
        auto *message
            = page.view->findChild<QMessageBox *>(QStringLiteral("displayNotOnScreenMessage"));
        QCOMPARE(completed.count(), refused ? 0 : 1);
        QCOMPARE(page.view->isVisible(), refused);
        QCOMPARE(message != nullptr, refused);
        if (!refused)
            return;
        QVERIFY(message->isVisible());
        QCOMPARE(message->windowTitle(), QStringLiteral("Display Not Found"));
        QVERIFY2(message->text().startsWith(
                     QLatin1Char('"') + shown + QStringLiteral("\" is not on any screen")),
            qPrintable(message->text()));
        // Plain text keeps any markup in a display name from being read as formatting.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        // Once the user closed the message, another choice goes on.
        message->button(QMessageBox::Ok)->click();
        page.entry(0)->click();
        footerButton(*page.view, "btnNext")->click();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(page.branch.monitorIndex(), 0);
    }

    // After the menu page reset the run, showing the page again chooses the checked display.
    // A long name gives way in its middle: the entry stays on the page, "(Primary Display)"
    // after the name, and the whole name is in its tool tip. With room, the name is whole.
    void longNamesGiveWayOnThePage_data()
    {
        // Column: the name of the primary display, long enough to need shortening at the window's
        // default width.
        QTest::addColumn<QString>("name");
        // The 54-character sentence repeated 4 times gives 216 characters, cut to 201.
        QTest::newRow("201 letters")
            << QStringLiteral("Studio monitor of the print room, profiled every week ")
                   .repeated(4)
                   .left(201);
        QTest::newRow("200 characters, CJK") << longCjkName();
    }
    // Checks the shortened label, that the label fits, the tool tip, the device name and the whole
    // label once the window is widened.
    void longNamesGiveWayOnThePage()
    {
        QFETCH(QString, name);
        QVERIFY(useWorld(named({name, QStringLiteral("Studio")})));
        ChoicePage page;
        QVERIFY(page.reach());
        // Runs pending layout requests so sizes and positions are final before they are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        DisplayMonitorNameWidget *entry = page.entry(0);
        QRadioButton *radio = ChoicePage::radio(entry);
        const QString shown = radio->text();
        QVERIFY2(shown.endsWith(QStringLiteral(" (Primary Display)")), qPrintable(shown));
        // The shortened label holds a horizontal ellipsis, U+2026, where part of the name was
        // dropped.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        // Whole on the page: the text within its button, the button within the page.
        QVERIFY(radio->sizeHint().width() <= radio->width());
        // The radio must lie inside the view, and the view inside the window, so nothing is cut
        // off at an edge.
        QVERIFY(page.view->rect().contains(
            QRect(radio->mapTo(page.view.data(), QPoint(0, 0)), radio->size())));
        QVERIFY(page.window.rect().contains(
            QRect(page.view->mapTo(&page.window, QPoint(0, 0)), page.view->size())));
        // The tip is HTML; QTextDocument turns it back to plain text to compare with the full
        // name.
        QTextDocument tip;
        tip.setHtml(entry->toolTip());
        QCOMPARE(tip.toPlainText(), name);
        // The short name beside it is whole, with no tip to tell more.
        QCOMPARE(ChoicePage::radio(page.entry(1))->text(), QStringLiteral("Studio"));
        QVERIFY(page.entry(1)->toolTip().isEmpty());
        // The run profiles the display by its whole name.
        QCOMPARE(page.branch.deviceName, name);
        grabPage(page.window,
            QStringLiteral("choice-long-")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        // On a page as wide as the name needs, it is whole again.
        page.window.resize(page.window.width() + entry->sizeHint().width(), page.window.height());
        // Relayout may be deferred, so the text is polled until it is whole, bounded by
        // kHangGuardMs.
        QTRY_COMPARE_WITH_TIMEOUT(
            radio->text(), name + QStringLiteral(" (Primary Display)"), kHangGuardMs);
        QVERIFY(entry->toolTip().isEmpty());
    }

    // Choosing Studio, hiding the page and resetting the branch must, on the next reach(), restore
    // Studio from the checked entry. The page must not add entries a second time.
    void resetRunChoosesTheCheckedDisplayAgain()
    {
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24"), QStringLiteral("Studio")})));
        ChoicePage page;
        QVERIFY(page.reach());
        page.entry(1)->click();
        page.view->hide();
        // The reset clears the branch's choice, so only the page's checked entry can bring Studio
        // back.
        page.branch.reset();
        QVERIFY(page.reach());
        QCOMPARE(page.branch.deviceName, QStringLiteral("Studio"));
        QCOMPARE(page.branch.monitorIndex(), 1);
        QCOMPARE(page.checkedEntries(), QStringList {"Studio"});
        // Two entries, not four: showing the page again reuses its entries.
        QCOMPARE(page.entries().size(), 2);
    }
};

int main(int argc, char **argv)
{
    // Constructed before QApplication and so destroyed after it, for the whole run.
    EngineTestHome home;
    QApplication app(argc, argv);
    DisplayChoicePageTest test;
    // Records the source directory so Qt Test can find test data relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_displaychoicepage.moc"
