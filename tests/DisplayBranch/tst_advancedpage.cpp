/*
 * Each test builds an AdvancedPage for "ColorView 24" with a preset and monitor type and reaches
 * the page the way the wizard does, through shouldShowPage and then showPage. It then clicks the
 * two switches or the footer buttons and checks the boxes, the branch data, the display record's
 * ambient monitoring mode and the page's signals. Some tests also check the labels, videos and
 * help page. The page's widgets need a QApplication, so main is written out here instead of using
 * the engine macro.
 */
#include "BaseWizardPageModel.h"
#include "DisplayCalibrationAdvancedSettingsPageModel.h"
#include "DisplayCalibrationAdvancedSettingsPageView.h"
#include "DisplayPageFixture.h"
#include "EngineTestSupport.h"
#include "VideoWidget.h"
#include "WideWrapLabel.h"
#include "WrapCheckBox.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {
using Model = DisplayCalibrationAdvancedSettingsPageModel;
using View = DisplayCalibrationAdvancedSettingsPageView;

const QString kDisplay = QStringLiteral("ColorView 24");

// The advanced settings page as the page factory builds it, after the settings page chose a
// preset for the display.
struct AdvancedPage : DisplayPageFixture
{
    // The monitor type goes into both the branch and BaseViewWidget's static before the model and
    // view are built. The preset list is loaded before a preset is chosen from it. The view is
    // made last because it takes the model.
    explicit AdvancedPage(const QString &preset = QStringLiteral("ADVANCED"), MonitorType run = LCD)
    {
        branch.monitorType = run;
        BaseViewWidget::theMonitorType = run;
        branch.deviceName = kDisplay;
        branch.setMonitorIndex(0);
        branch.getDisplayPresetList();
        branch.setDisplayPreset(preset);
        model.reset(new Model(
            &base, branch, BroltSettings::getInstance(), Utilities::getInstance(), records));
        view.reset(new View(model.data(), window.areas));
    }

    // When the model declines the page, the view is never shown and false is returned, so callers
    // can check both results.
    bool reach()
    {
        if (!model->shouldShowPage(PageActionNext))
            return false;
        view->showPage(PageActionNext);
        return true;
    }
    WrapCheckBox *box(const char *name) const
    {
        return view->findChild<WrapCheckBox *>(QLatin1String(name));
    }
    // As a user switches: a click on the box's indicator.
    void toggle(const char *name) { QTest::mouseClick(box(name)->indicator(), Qt::LeftButton); }
    int storedMode() { return records.getAmbientMonitoringMode(kDisplay); }

    // As a member, base is built before the constructor body runs, so the model gets a live parent
    // page model.
    BaseWizardPageModel base {branch};
    QScopedPointer<Model> model;
    QScopedPointer<View> view;
};
} // namespace

class AdvancedPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<PageAction>(); }

    // Only the first row shows the page; each other row changes exactly one of preset, monitor
    // type or settingsShown.
    void pageShowsForAdvancedDisplaysOnly_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("run");
        QTest::addColumn<bool>("settingsShown");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Advanced display") << "ADVANCED" << int(LCD) << true << true;
        QTest::newRow("Easy display") << "DEFAULT" << int(LCD) << true << false;
        QTest::newRow("Rec. 709") << "REC709" << int(LCD) << true << false;
        QTest::newRow("Advanced projector") << "ADVANCED" << int(PROJECTOR) << true << false;
        QTest::newRow("matched display") << "ADVANCED" << int(LCD) << false << false;
    }
    void pageShowsForAdvancedDisplaysOnly()
    {
        QFETCH(QString, preset);
        QFETCH(int, run);
        AdvancedPage page(preset, MonitorType(run));
        QFETCH(bool, settingsShown);
        // Set after the fixture is built but before reach, so the model's show decision sees it.
        page.branch.settingsShown = settingsShown;
        QTEST(page.reach(), "shown");
        // Visibility is checked as well, because reach returns true as soon as showPage has been
        // called.
        QTEST(page.view->isVisible(), "shown");
    }

    // The first showing takes both switches from the display's record.
    void firstShowingTakesTheRecord_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("flare");
        // With no record the page shows Lumisk on and Corvelle off; the opposite values set on the
        // branch below show that these did not come from the branch.
        QTest::newRow("no record") << false << true << false;
        QTest::newRow("flare on, Lumisk off") << true << false << true;
        QTest::newRow("both on") << true << true << true;
    }
    void firstShowingTakesTheRecord()
    {
        QFETCH(bool, stored);
        QFETCH(bool, print);
        QFETCH(bool, flare);
        AdvancedPage page;
        if (stored) {
            page.records.updateDisplaySpecificSetting(
                QStringLiteral("PrintSimulation"), print, kDisplay);
            page.records.updateDisplaySpecificSetting(
                QStringLiteral("FlareCorrection"), flare, kDisplay);
        }
        // The preset's own values differ from both, so what shows came from the record.
        page.branch.setPrintSimulation(!print);
        page.branch.setFlareCorrection(!flare);
        QVERIFY(page.reach());
        QCOMPARE(page.box("cbAmbientLight")->isChecked(), print);
        QCOMPARE(page.box("cbCorvelle")->isChecked(), flare);
        QCOMPARE(page.branch.printSimulation(), print);
        QCOMPARE(page.branch.doFlareCorrection(), flare);
        // The data tag names the capture, with spaces made hyphens: "flare on, Lumisk off" becomes
        // "advanced-flare-on,-Lumisk-off".
        grabPage(page.window,
            QStringLiteral("advanced-")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        // Later showings keep the switches as the user left them.
        page.toggle("cbCorvelle");
        // Next leaves the page so that reach gives it a second showing, which must keep the
        // toggled switch instead of reading the record again.
        footerButton(*page.view, "btnNext")->click();
        QVERIFY(page.reach());
        QCOMPARE(page.box("cbCorvelle")->isChecked(), !flare);
        QCOMPARE(page.branch.doFlareCorrection(), !flare);
    }

    // With both switches off ambient monitoring is off; one switched back on restores the mode
    // read when the page was shown.
    void switchesKeepTheAmbientMonitoringMode_data()
    {
        QTest::addColumn<int>("storedMode"); // -1: the display has none yet
        QTest::addColumn<int>("restored");
        QTest::newRow("notify") << int(AmbientMonitoringNotify) << int(AmbientMonitoringNotify);
        QTest::newRow("auto-correct")
            << int(AmbientMonitoringAutoCorrect) << int(AmbientMonitoringAutoCorrect);
        // With no stored mode, switching back on writes AmbientMonitoringAutoCorrect.
        QTest::newRow("none stored") << -1 << int(AmbientMonitoringAutoCorrect);
    }
    void switchesKeepTheAmbientMonitoringMode()
    {
        QFETCH(int, storedMode);
        AdvancedPage page;
        if (storedMode >= 0)
            page.records.setAmbientMonitoringMode(kDisplay, AmbientMonitoringMode(storedMode));
        page.records.updateDisplaySpecificSetting(
            QStringLiteral("FlareCorrection"), true, kDisplay);
        QVERIFY(page.reach());
        QVERIFY(page.box("cbAmbientLight")->isChecked());
        QVERIFY(page.box("cbCorvelle")->isChecked());
        // Each of the three clicks below is expected to ask once for the page numbers to be
        // recalculated.
        QSignalSpy recalculated(page.model.data(), &Model::sgRecalculatePageNumbers);

        // Trace for "notify": Lumisk off leaves Corvelle on, so the mode stays Notify; Corvelle
        // off makes it Off; Corvelle on again restores Notify, the mode read when the page was
        // shown.
        page.toggle("cbAmbientLight");
        QVERIFY(!page.branch.printSimulation());
        QTEST(page.storedMode(), "restored");
        page.toggle("cbCorvelle");
        QVERIFY(!page.branch.doFlareCorrection());
        QCOMPARE(page.storedMode(), int(AmbientMonitoringOff));
        page.toggle("cbCorvelle");
        QVERIFY(page.branch.doFlareCorrection());
        QTEST(page.storedMode(), "restored");
        QCOMPARE(recalculated.count(), 3);
    }

    // Next writes the switches' mode once more; Back writes nothing.
    void nextWritesTheModeAndBackDoesNot_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("mode");
        QTest::newRow("Next") << "btnNext" << int(PageActionNext) << int(AmbientMonitoringOff);
        QTest::newRow("Back") << "btnPrevious" << int(PageActionPrevious)
                              << int(AmbientMonitoringNotify);
    }
    void nextWritesTheModeAndBackDoesNot()
    {
        QFETCH(QString, button);
        AdvancedPage page;
        QVERIFY(page.reach());
        page.toggle("cbAmbientLight");
        QCOMPARE(page.storedMode(), int(AmbientMonitoringOff));
        // Changed elsewhere while the page shows.
        page.records.setAmbientMonitoringMode(kDisplay, AmbientMonitoringNotify);
        QSignalSpy completed(page.model.data(), &Model::sgPageCompleted);
        // The footer button is looked up by object name from the data row.
        footerButton(*page.view, button.toLatin1().constData())->click();
        QVERIFY(!page.view->isVisible());
        QCOMPARE(completed.count(), 1);
        // The PageAction is the first argument of the only sgPageCompleted emission.
        QTEST(int(completed.first().first().value<PageAction>()), "action");
        // Next writes Off again over the Notify set behind the page's back; Back leaves Notify in
        // the record.
        QTEST(page.storedMode(), "mode");
    }

    void textsAreThePages()
    {
        AdvancedPage page;
        QVERIFY(page.reach());
        // The texts are compared exactly, double spaces after full stops included.
        const QList<QPair<const char *, QString>> labels {
            {"lblAdvancedOptionsTitle", "Advanced Options"},
            {"lblAmbientLightTitle", "Lumisk:"},
            {"lblAmbientLightText",
                "The ambient light surrounding your workspace affects the way you perceive colors "
                "on your display. Lumisk will adjust your display profile based on a measurement "
                "of your current ambient light conditions.  This adjustment can improve the "
                "overall perceived color accuracy of your display."},
            {"lblFlareTitle", QStringLiteral("Corvelle\u2122:")},
            {"lblFlareText",
                QStringLiteral("Flare light falling on the surface of your display can affect the "
                               "contrast ratio of your display.  Corvelle\u2122 will adjust the "
                               "measurements from your display so they more accurately capture "
                               "the contrast ratio and color capabilities of your display.  This "
                               "option can improve the overall color accuracy of your display.")},
        };
        for (const auto &label : labels)
            QCOMPARE(
                page.view->findChild<QLabel *>(QLatin1String(label.first))->text(), label.second);
        QCOMPARE(page.box("cbAmbientLight")->label()->text(),
            QStringLiteral("Optimize my display profile based on my ambient light conditions."));
        // The two leading spaces are part of the expected checkbox text.
        QCOMPARE(page.box("cbCorvelle")->label()->text(),
            QStringLiteral("  Measure and adjust for flare light on the surface of my display."));
        QCOMPARE(
            page.view->findChild<VideoWidget *>(QStringLiteral("ambientVideoWidget"))->videoName(),
            QStringLiteral("2B"));
        QCOMPARE(
            page.view->findChild<VideoWidget *>(QStringLiteral("flareVideoWidget"))->videoName(),
            QStringLiteral("2C"));
        QCOMPARE(page.view->helpPageName(), QStringLiteral("Advanced_Options.htm"));
        // The help page named by the view must also exist among the shipped English info files.
        QVERIFY(shipped(QStringLiteral("Info/EN"), page.view->helpPageName()));
        QCOMPARE(page.view->pageTitleLabel()->text(), QStringLiteral("Advanced Options"));
    }
};

// The home comes before the application, as in the engine macro, but the application is a
// QApplication because the page is made of widgets.
int main(int argc, char **argv)
{
    EngineTestHome home;
    QApplication app(argc, argv);
    AdvancedPageTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_advancedpage.moc"
