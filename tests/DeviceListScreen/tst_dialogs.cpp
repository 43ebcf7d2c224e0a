/*
 * Tests the welcome screen and the preferences dialog against device records kept in the settings
 * store. Helpers write display and printer records under the devices section and read them back by
 * slash-joined keys. Other helpers build monitor descriptions and a list of two calibration
 * matrices. addDisplays builds branch data, a record manager, and the preferences model and view
 * for the tests that need them. cleanup deletes these and wipes the records, so every test starts
 * with none. The tests drive the dialogs through named child widgets and check texts, sizes,
 * stored values and which settings change.
 */
#include "../Common/TestHome.h"
#include "BroltSettings.h"
#include "CalibrationMatrixList.h"
#include "DeviceProfileRecordKeys.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "MonitorInfo.h"
#include "PreferencesModel.h"
#include "PreferencesView.h"
#include "SettingsStore.h"
#include "Utilities.h"
#include "WelcomeScreenModel.h"
#include "WelcomeScreenView.h"
#include "WorldState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {
using Keys = DeviceProfileRecordKeys;

void clearRecords()
{
    // Removing the whole devices section wipes display and printer records alike.
    SettingsStore::open()->remove(Keys::DEVICES_SECTION_KEY);
}

void writeDisplayRecord(const QString &display, int ageDays, int reminderDays)
{
    DeviceProfileRecordWriter writer;
    // Nests the devices section, the displays section and the display name, so the three endGroup
    // calls below return to the root.
    for (const QString &group : {Keys::DEVICES_SECTION_KEY, Keys::DISPLAYS_SECTION_KEY, display})
        writer.beginGroup(group);
    writer.setValue(Keys::PROFILE_FILENAME_KEY, display + QStringLiteral(".icc"));
    // The creation date lies ageDays in the past. With a 30-day reminder, 40 days old counts as
    // expired and 1 day old as current, as the welcome rows use.
    writer.setValue(
        Keys::PROFILE_CREATION_DATE_KEY, QDateTime::currentDateTime().addDays(-ageDays));
    writer.setValue(Keys::REMINDER_KEY, reminderDays);
    for (int i = 0; i < 3; ++i)
        writer.endGroup();
}

void writePrinterRecord()
{
    DeviceProfileRecordWriter writer;
    // Printer records nest one level deeper, under a printer name and a media name, hence four
    // endGroup calls.
    for (const QString &group : {Keys::DEVICES_SECTION_KEY, Keys::PRINTERS_SECTION_KEY,
             QStringLiteral("Studio Printer"), QStringLiteral("Gloss")})
        writer.beginGroup(group);
    writer.setValue(Keys::PROFILE_FILENAME_KEY, QStringLiteral("gloss.icc"));
    for (int i = 0; i < 4; ++i)
        writer.endGroup();
}

QVariant recordValue(const QString &display, const QString &key)
{
    const auto store = SettingsStore::open();
    // Joins keys with '/', the same nesting the writer's groups produce, for example
    // devices/displays/Side/CalibrationMatrix.
    return store->value(Keys::DEVICES_SECTION_KEY + QLatin1Char('/') + Keys::DISPLAYS_SECTION_KEY
        + QLatin1Char('/') + display + QLatin1Char('/') + key);
}

CalibrationMatrixList matrices()
{
    CalibrationMatrixList list;
    list << CalibrationMatrix(QStringLiteral("LED"), QStringLiteral("White LED"),
        QStringLiteral("Factory"), QStringLiteral("White LED"), QStringLiteral("Generic Type 2"));
    list << CalibrationMatrix(QStringLiteral("CCFL"), QStringLiteral("CCFL"),
        QStringLiteral("Factory"), QStringLiteral("CCFL"), QStringLiteral("Generic Type 9"));
    return list;
}

// The caller owns the result; cleanup frees every monitorsInfo entry with qDeleteAll.
MonitorInfo *monitor(int index, const QString &name, const QString &matrix, bool tavrel)
{
    auto *info = new MonitorInfo;
    info->monitorIndex = index;
    info->monitorDisplayName = name;
    info->monitorMatrixCalibration = matrix;
    info->isEnableTavrel = tavrel;
    return info;
}
} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void welcomeTextFollowsTheRecords_data();
    void welcomeTextFollowsTheRecords();
    void welcomeCheckBoxAndLinks();
    void preferencesRowsFollowTheDisplays_data();
    void preferencesRowsFollowTheDisplays();
    void okWritesOnlyWhatTheUserChanged();
    void userChoicesAreStored();
    void escapeStoresNothingKeypadEnterStores();
    void unofferedGammaLeavesTheBoxEmpty();

private:
    // Two displays: one with a listed matrix, one whose stored matrix matches none listed.
    void addDisplays(int count);

    DisplayBranchData *_data = nullptr;
    DeviceProfileRecordManager *_manager = nullptr;
    PreferencesModel *_model = nullptr;
    PreferencesView *_view = nullptr;
};

void DialogsTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
}

void DialogsTest::cleanup()
{
    // The view goes first, then the model it was built on, then the manager the model uses.
    delete _view;
    delete _model;
    delete _manager;
    // The monitor entries are raw pointers held in the branch data; they are freed before the
    // container itself.
    if (_data)
        qDeleteAll(_data->monitorsInfo);
    delete _data;
    _view = nullptr;
    _model = nullptr;
    _manager = nullptr;
    _data = nullptr;
    // Wipes the records written by the dialogs or helpers, so the next test starts from none.
    clearRecords();
}

void DialogsTest::addDisplays(int count)
{
    BroltSettings *settings = BroltSettings::getInstance();
    _data = new DisplayBranchData(settings, Utilities::getInstance());
    // At most four displays: names and stored matrices are indexed by i < count.
    const QString names[] = {QStringLiteral("Studio"), QStringLiteral("Side"),
        QStringLiteral("Third"), QStringLiteral("Fourth")};
    // "Generic Type 9" matches the CCFL entry of matrices() and "Generic Type 2" the White LED
    // entry. "Unknown Type" matches neither.
    const QString stored[] = {QStringLiteral("Generic Type 9"), QStringLiteral("Unknown Type"),
        QStringLiteral("Generic Type 2"), QStringLiteral("Generic Type 2")};
    for (int i = 0; i < count; ++i)
        _data->monitorsInfo << monitor(i, names[i], stored[i], false);
    _manager = new DeviceProfileRecordManager(new DeviceProfileRecordWriter);
    _model = new PreferencesModel(nullptr, settings, *_data, _manager, Utilities::getInstance());
    _view = new PreferencesView(_model, nullptr);
    // A query delay of 0 keeps the tests from waiting on the matrix query.
    _view->setMatrixQueryDelay(0);
}

void DialogsTest::welcomeTextFollowsTheRecords_data()
{
    QTest::addColumn<QStringList>("expired");
    QTest::addColumn<int>("currentDisplays");
    QTest::addColumn<bool>("printer");
    QTest::addColumn<QString>("text");
    // With no records at all, the first-run text is shown.
    QTest::newRow("nothing recorded")
        << QStringList() << 0 << false << "It's your first time running this application";
    QTest::newRow("displays up to date")
        << QStringList() << 1 << false << "Your display is currently profiled.";
    QTest::newRow("one expired") << QStringList({"Studio"}) << 1 << false
                                 << "Your Studio display requires profiling.";
    // Two names are joined with "and" and take the plural verb; the printer record leaves the
    // display message unchanged.
    QTest::newRow("two expired") << QStringList({"Left", "Right"}) << 0 << true
                                 << "Your Left and Right displays require profiling.";
    // Markup in a display name must come out escaped, so the label shows the text rather than an
    // image.
    QTest::newRow("one expired, named with markup")
        << QStringList({"<img src=x width=1500 height=900>"}) << 1 << false
        << "Your &lt;img src=x width=1500 height=900&gt; display requires profiling.";
    // Three or more expired displays are not named, so the name check below is skipped for this
    // row.
    QTest::newRow("three expired")
        << QStringList({"A", "B", "C"}) << 0 << false << "All your displays require profiling.";
    // A printer record with no display record gives the printer-only advice.
    QTest::newRow("printers only")
        << QStringList() << 0 << true
        << "You have already profiled your printer(s), but not your display.  Tintoro recommends "
           "you select <b><i>Profile My Display</i><b> now.";
}

void DialogsTest::welcomeTextFollowsTheRecords()
{
    QFETCH(QStringList, expired);
    QFETCH(int, currentDisplays);
    QFETCH(bool, printer);
    QFETCH(QString, text);
    // 40 days old with a 30-day reminder: expired.
    for (const QString &name : expired)
        writeDisplayRecord(name, 40, 30);
    // 1 day old with the same reminder: current.
    for (int i = 0; i < currentDisplays; ++i)
        writeDisplayRecord(QStringLiteral("Current %1").arg(i), 1, 30);
    if (printer)
        writePrinterRecord();
    DeviceProfileRecordManager manager(new DeviceProfileRecordWriter);
    WelcomeScreenModel model(manager);
    WelcomeScreenView view(nullptr, &model, Utilities::getInstance());
    // Every row expects the page not to show on its own, so it is shown by hand to read the text.
    QVERIFY(!model.shouldShowPage());
    view.showPage();
    QVERIFY(view.isVisible());
    auto *status = view.findChild<QLabel *>(QStringLiteral("lblProfileStatusMessage"));
    QVERIFY2(status->text().startsWith(text), qPrintable(status->text()));
    // The message is rich text; the names in it read as they are written.
    QTextDocument shown;
    shown.setHtml(status->text());
    // Names are listed only for one or two expired displays, so they are looked for only then.
    for (const QString &name : expired.size() <= 2 ? expired : QStringList())
        QVERIFY2(shown.toPlainText().contains(name), qPrintable(shown.toPlainText()));
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblPageTitle"))->text(),
        QStringLiteral("Welcome to TintoroDisplay"));
    // The form's 650 x 420, or larger where the desktop's fonts need it: the message whole.
    QVERIFY(view.width() >= 650 && view.height() >= 420);
    // The label must be at least as tall as its text needs at its current width, so no line is cut
    // off.
    QVERIFY2(status->height() >= status->heightForWidth(status->width()),
        qPrintable(QStringLiteral("%1 high, needs %2")
                       .arg(status->height())
                       .arg(status->heightForWidth(status->width()))));
}

void DialogsTest::welcomeCheckBoxAndLinks()
{
    DeviceProfileRecordManager manager(new DeviceProfileRecordWriter);
    WelcomeScreenModel model(manager);
    WelcomeScreenView view(nullptr, &model, Utilities::getInstance());
    auto *box = view.findChild<QCheckBox *>(QStringLiteral("chkShowOnStartup"));
    // Ticking the box turns the stored welcome setting on at once, before the page is closed.
    box->setChecked(true);
    QCOMPARE(manager.getWelcomeScreenSettings(), true);
    view.showPage();
    // showPage clears the tick, and the stored setting follows it to false.
    QVERIFY(!box->isChecked());
    QCOMPARE(manager.getWelcomeScreenSettings(), false);
    QCOMPARE(view.windowModality(), Qt::ApplicationModal);

    auto *link = view.findChild<QToolButton *>(QStringLiteral("lblGettingStarted"));
    QCOMPARE(link->text(), QStringLiteral("Getting started with TintoroDisplay"));
    QStringList before;
    WorldState().openedUrls(before);
    link->click();
    QStringList after;
    WorldState().openedUrls(after);
    QCOMPARE(after.size(), before.size() + 1);
    // Only the count of opened URLs and the page parameter at the end are checked.
    QVERIFY(after.last().endsWith(QLatin1String("&page=GS_index")));
    view.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    QVERIFY(!view.isVisible());
}

void DialogsTest::preferencesRowsFollowTheDisplays_data()
{
    QTest::addColumn<int>("displays");
    QTest::newRow("none") << 0;
    QTest::newRow("two") << 2;
    QTest::newRow("four") << 4;
}

void DialogsTest::preferencesRowsFollowTheDisplays()
{
    QFETCH(int, displays);
    addDisplays(displays);
    _view->showPage();
    for (int n = 1; n <= 4; ++n) {
        // The view has four display rows, numbered from 1. Rows beyond the display count stay
        // hidden; with 0 displays all four are hidden.
        QWidget *row = _view->findChild<QWidget *>(QStringLiteral("displayWidget%1").arg(n));
        QCOMPARE(row->isVisible(), n <= displays);
        if (n <= displays) {
            QCOMPARE(_view->findChild<QLabel *>(QStringLiteral("displayName%1").arg(n))->text(),
                _data->monitorsInfo.at(n - 1)->monitorDisplayName);
            // Before the instrument answered, only the placeholder.
            auto *box = _view->findChild<QComboBox *>(QStringLiteral("comboDispTechType%1").arg(n));
            // Without onFoundCalibrationMatrices, each box holds only the placeholder.
            QCOMPARE(box->count(), 1);
            QCOMPARE(box->currentText(), QStringLiteral("No Entry"));
        }
    }
    QVERIFY(
        !_view->findChild<QWidget *>(QStringLiteral("printerProfileSettingsWidget"))->isVisible());
    // The width stays 600 whatever the number of rows.
    QCOMPARE(_view->width(), 600);
}

void DialogsTest::okWritesOnlyWhatTheUserChanged()
{
    addDisplays(2);
    // Delivers the two matrices as found: White LED at index 0, CCFL at index 1.
    _model->onFoundCalibrationMatrices(matrices());
    _view->showPage();
    auto *second = _view->findChild<QComboBox *>(QStringLiteral("comboDispTechType2"));
    // A stored matrix that matches none shows the first listed one...
    QCOMPARE(second->currentText(), QStringLiteral("White LED"));
    // A snapshot of the stored keys, compared after OK to show nothing was added or removed.
    auto settingsBefore = SettingsStore::open();
    const QStringList keysBefore = settingsBefore->allKeys();
    _view->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    QVERIFY(!_view->isVisible());
    // ...but OK without a choice of the user leaves the display's matrix and record alone.
    QCOMPARE(_data->monitorsInfo.at(1)->monitorMatrixCalibration, QStringLiteral("Unknown Type"));
    // No CalibrationMatrix key was written for Side.
    QVERIFY(!recordValue(QStringLiteral("Side"), QStringLiteral("CalibrationMatrix")).isValid());
    QCOMPARE(SettingsStore::open()->allKeys(), keysBefore);
}

void DialogsTest::userChoicesAreStored()
{
    addDisplays(2);
    _model->onFoundCalibrationMatrices(matrices());
    _view->showPage();
    auto *second = _view->findChild<QComboBox *>(QStringLiteral("comboDispTechType2"));
    // The user picks the matrix as a user does: through the box's list.
    second->setCurrentIndex(1);
    emit second->activated(1);
    _view->findChild<QCheckBox *>(QStringLiteral("cbTavrelDisplay1"))->setChecked(true);
    auto *gamma = _view->findChild<QComboBox *>(QStringLiteral("cbGamma"));
    gamma->setCurrentIndex(gamma->findText(QStringLiteral("1.8")));
    auto *version = _view->findChild<QComboBox *>(QStringLiteral("cbDisplayProfileVersion"));
    version->setCurrentIndex(version->findText(QStringLiteral("Version 2")));
    _view->findChild<QPushButton *>(QStringLiteral("okButton"))->click();

    // Index 1 is the CCFL entry, whose stored name is Generic Type 9.
    QCOMPARE(_data->monitorsInfo.at(1)->monitorMatrixCalibration, QStringLiteral("Generic Type 9"));
    QCOMPARE(recordValue(QStringLiteral("Side"), QStringLiteral("CalibrationMatrix")).toString(),
        QStringLiteral("Generic Type 9"));
    QVERIFY(_data->monitorsInfo.at(0)->isEnableTavrel);
    // The Tavrel box of the first display is saved under the EnableDDC key of Studio's record.
    QCOMPARE(recordValue(QStringLiteral("Studio"), QStringLiteral("EnableDDC")).toBool(), true);
    QCOMPARE(BroltSettings::getInstance()->getGamma(), Gamma18);
    QVERIFY(BroltSettings::getInstance()->isVersion2DisplayProfile());
    // The settings singleton outlives the test, so gamma and the profile version are reset to
    // Gamma22 and not version 2 for the tests that follow.
    BroltSettings::getInstance()->setGamma(Gamma22);
    BroltSettings::getInstance()->setVersion2DisplayProfile(false);
}

void DialogsTest::escapeStoresNothingKeypadEnterStores()
{
    addDisplays(1);
    BroltSettings *settings = BroltSettings::getInstance();
    // Starts from off, so a stored true below can only come from the dialog.
    settings->setCheckUpdatesAtStartup(false);
    auto *check = _view->findChild<QCheckBox *>(QStringLiteral("chkCheckUpdatesAtStartup"));
    _view->showPage();
    check->setChecked(true);
    // Escape closes the dialog without saving, so the setting stays off.
    QTest::keyClick(_view, Qt::Key_Escape);
    QVERIFY(!_view->isVisible());
    QVERIFY(!settings->checkUpdatesAtStartup());
    _view->showPage();
    // Reopened, the box shows the stored value again, not the unsaved tick.
    QVERIFY(!check->isChecked());
    check->setChecked(true);
    // Enter on the keypad carries KeypadModifier; it must act like OK and store the tick.
    QTest::keyClick(_view, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!_view->isVisible());
    QVERIFY(settings->checkUpdatesAtStartup());
}

void DialogsTest::unofferedGammaLeavesTheBoxEmpty()
{
    addDisplays(1);
    // sRGB is not among the offered gammas, so the box ends up with no selection.
    BroltSettings::getInstance()->setGamma(GammaSRGB);
    _view->showPage();
    auto *gamma = _view->findChild<QComboBox *>(QStringLiteral("cbGamma"));
    // -1 means no item is selected.
    QCOMPARE(gamma->currentIndex(), -1);
    _view->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // OK with nothing selected keeps the stored gamma instead of writing an item's value.
    QCOMPARE(BroltSettings::getInstance()->getGamma(), GammaSRGB);
    // Reset for the tests that follow, since the settings object is a shared singleton.
    BroltSettings::getInstance()->setGamma(Gamma22);
}

TINTORO_GUI_TEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
