/*
 * Checks the tray against a simulated world of two monitors of one model: each display's own
 * preferences record, how a stored ambient check interval is read, where each display's dialog
 * opens, the keypad's Enter and Escape, and which settings each edition shows. initTestCase builds
 * the world once and installs the services on it; every test then starts from cleared stores,
 * makes its own TrayUnderTest and dismisses its dialogs before it ends. cleanup hides any
 * notification window, so none is left over for the next test.
 */
#include "../Common/TestHome.h"
#include "../VarnexDevice/SimulatedWorldFixture.h"
#include "TrayTestSupport.h"

#include "BroltPreferencesModel.h"
#include "BroltPreferencesView.h"
#include "IDisplayList.h"
#include "SystemServices.h"
#include "TrayIntervals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace TraySupport;

namespace {
// Both displays share this model; the second display's record is named with "(2)" appended.
const QString kModel = QStringLiteral("ColorView 24");

// Two monitors of one model side by side, and nothing else.
void twoOfOneModel(QJsonObject &world)
{
    // The first display is copied whole, so the second differs only in the four fields set below.
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject first = displays.at(0).toObject();
    QJsonObject second = first;
    second.insert(QStringLiteral("key"), QStringLiteral("lcd2"));
    second.insert(QStringLiteral("primary"), false);
    second.insert(QStringLiteral("screen"), 1);
    // The second display starts at x 1920 and is 1920 by 1200.
    second.insert(QStringLiteral("geometry"), QJsonArray {1920, 0, 1920, 1200});
    // The displays array is replaced, so any display after the first in the base world is dropped.
    world.insert(QStringLiteral("displays"), QJsonArray {first, second});
}

// For example, ("ColorView 24(2)", "Reminder") gives "Devices/Displays/ColorView 24(2)/Reminder".
QString recordKey(const QString &display, const QString &key)
{
    return QStringLiteral("Devices/Displays/") + display + QLatin1Char('/') + key;
}
} // namespace

class TestTrayDisplays : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimulatedWorldFixture> _world;

private slots:
    void initTestCase()
    {
        enterResourceFolder();
        // The fixture hands its world to twoOfOneModel for editing before the services read it.
        _world = std::make_unique<SimulatedWorldFixture>(twoOfOneModel);
        QVERIFY(_world->isValid());
        // The services read the world once: this test's world from here on.
        SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
        // Confirms the services see both displays before any test relies on there being two.
        QCOMPARE(SystemServices::instance().displayList().displays().size(), 2);
    }

    void init() { clearStores(); }

    void cleanup()
    {
        if (QWidget *window = notificationWindow())
            window->hide();
    }

    // The calibration program numbers the second record "ColorView 24(2)": the tray reads and
    // writes each display's own record under that name.
    void twoMonitorsOfOneModelKeepTheirOwnRecords()
    {
        // The record's last field is the stored Reminder value: 7 reads back as one week and 14 as
        // two weeks.
        writeRecord({kModel, true, QStringLiteral("LCD"), 1, 7});
        writeRecord({kModel + QStringLiteral("(2)"), true, QStringLiteral("LCD"), 1, 14});
        // Mode 2 is stored for the second display only; the checks below expect ambient monitoring
        // on for that display alone.
        SettingsStore::open()->setValue(
            recordKey(kModel + QStringLiteral("(2)"), QStringLiteral("AmbientMonitoringMode")), 2);

        TrayUnderTest t;
        const QList<BroltPreferencesModel *> models = t.tray->preferencesModels();
        // The models follow the display order, so index 1 belongs to the "(2)" record.
        QCOMPARE(models.size(), 2);
        QCOMPARE(models.at(0)->getDisplayName(), kModel);
        QCOMPARE(models.at(1)->getDisplayName(), kModel + QStringLiteral("(2)"));
        QCOMPARE(models.at(0)->getReminderPeriod(), ReminderOneWeek);
        QCOMPARE(models.at(1)->getReminderPeriod(), ReminderTwoWeeks);
        QVERIFY(!models.at(0)->isAmbientMonitoringEnabled());
        QVERIFY(models.at(1)->isAmbientMonitoringEnabled());

        // Four weeks for the second display changes its record only.
        t.tray->launchPreferences();
        BroltPreferencesView *second = t.tray->preferencesViews().at(1);
        QCOMPARE(second->windowTitle(), kModel + QStringLiteral("(2)"));
        auto *period = second->findChild<QComboBox *>(QStringLiteral("cbProfileReminder"));
        QVERIFY(period->isEnabled());
        // findData finds the entry by the enum value, not by its position in the list.
        period->setCurrentIndex(period->findData(int(ReminderFourWeeks)));
        QTest::mouseClick(
            second->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        auto store = SettingsStore::open();
        // The first record keeps its 7 and the second now holds 28, the value written for four
        // weeks.
        QCOMPARE(store->value(recordKey(kModel, QStringLiteral("Reminder"))).toInt(), 7);
        QCOMPARE(store->value(recordKey(kModel + QStringLiteral("(2)"), QStringLiteral("Reminder")))
                     .toInt(),
            28);
    }

    // A stored check interval that is no period reads as the five minutes an unknown one gets.
    void aStoredPeriodThatIsNoPeriod_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("period");
        // Only 3 maps to a real period here; -7, 6 and 4000000 all fall back to five minutes.
        QTest::newRow("thirty minutes") << 3 << int(AmbientPeriodThirtyMinutes);
        QTest::newRow("negative") << -7 << int(AmbientPeriodFiveMinutes);
        QTest::newRow("beyond a day") << 6 << int(AmbientPeriodFiveMinutes);
        QTest::newRow("far beyond") << 4000000 << int(AmbientPeriodFiveMinutes);
    }

    void aStoredPeriodThatIsNoPeriod()
    {
        QFETCH(int, stored);
        QFETCH(int, period);
        writeRecord({kModel, true, QStringLiteral("LCD"), 1, 7});
        auto store = SettingsStore::open();
        store->setValue(recordKey(kModel, QStringLiteral("AmbientMonitoringMode")), 2);
        store->setValue(recordKey(kModel, QStringLiteral("PerformAmbientLightPeriod")), stored);
        // Drops this handle to the store before the tray is made and reads the record.
        store.reset();
        TrayUnderTest t;
        BroltPreferencesModel *model = t.tray->preferencesModels().first();
        QCOMPARE(int(model->getAmbientPeriod()), period);
        // 1800000 ms is thirty minutes and 300000 ms is five.
        QCOMPARE(ambientPeriodToMSecs(model->getAmbientPeriod()),
            period == AmbientPeriodThirtyMinutes ? 1800000 : 300000);
    }

    // Each display's dialog is whole and on its own display.
    void eachDialogIsWholeOnItsOwnDisplay()
    {
        TrayUnderTest t;
        t.tray->launchPreferences();
        const QList<BroltPreferencesView *> views = t.tray->preferencesViews();
        const QList<DisplayDescription> displays
            = SystemServices::instance().displayList().displays();
        QCOMPARE(views.size(), displays.size());
        // The first display is painted through the desktop's screen; the second has none.
        QVERIFY(QGuiApplication::screenAt(displays.at(0).geometry.center()));
        for (int i = 0; i < views.size(); ++i) {
            BroltPreferencesView *view = views.at(i);
            QVERIFY(view->isVisible());
            for (const char *name : {"okButton", "cancelButton", "trayTextLabel"})
                QVERIFY2(view->findChild<QWidget *>(QLatin1String(name))->isVisible(), name);
            const QString where = QStringLiteral("dialog %1 at (%2, %3)")
                                      .arg(i)
                                      .arg(view->geometry().center().x())
                                      .arg(view->geometry().center().y());
            // On its display where the desktop has a screen there; else on the main screen,
            // clear of the first dialog.
            const QRect display = displays.at(i).geometry;
            // Whether the desktop has a screen at the display's centre decides which placement
            // rule is checked.
            const bool onAScreen = QGuiApplication::screenAt(display.center()) != nullptr;
            if (onAScreen) {
                QVERIFY2(display.contains(view->geometry().center()), qPrintable(where));
            } else {
                QVERIFY2(QGuiApplication::primaryScreen()->geometry().contains(
                             view->geometry().center()),
                    qPrintable(where));
                // A dialog with no screen of its own must not sit exactly over the first dialog.
                QVERIFY(view->pos() != views.first()->pos());
            }
            // Its whole form fits: nothing is cut off at the bottom.
            QVERIFY(view->height() >= view->minimumSizeHint().height());
        }
        t.tray->dismissViews();
    }

    // The dialog answers the keypad's Enter and Escape without taking the desktop's keyboard.
    void keypadEnterAndEscapeWithoutAKeyboardGrab_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("written");
        // The change is made only in the first dialog, yet Enter in the second also writes 28.
        // Accepting either dialog saves it, Escape keeps 7, and Return leaves every dialog open
        // with 7 still stored.
        QTest::newRow("Enter in the first") << 0 << int(Qt::Key_Enter) << 28;
        QTest::newRow("Enter in the second") << 1 << int(Qt::Key_Enter) << 28;
        QTest::newRow("Escape") << 0 << int(Qt::Key_Escape) << 7;
        QTest::newRow("Return does nothing") << 0 << int(Qt::Key_Return) << 7;
    }

    void keypadEnterAndEscapeWithoutAKeyboardGrab()
    {
        QFETCH(int, dialog);
        QFETCH(int, key);
        QFETCH(int, written);
        writeRecord({kModel, true, QStringLiteral("LCD"), 1, 7});
        TrayUnderTest t;
        t.tray->launchPreferences();
        // No keyboard grab exists before the keys are sent, so a grab found afterwards would come
        // from the dialog.
        QVERIFY(!QWidget::keyboardGrabber());
        BroltPreferencesView *first = t.tray->preferencesViews().at(0);
        auto *period = first->findChild<QComboBox *>(QStringLiteral("cbProfileReminder"));
        period->setCurrentIndex(period->findData(int(ReminderFourWeeks)));

        BroltPreferencesView *view = t.tray->preferencesViews().at(dialog);
        const Qt::KeyboardModifiers modifiers
            = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(view, Qt::Key(key), modifiers);
        const bool closed = key != Qt::Key_Return;
        // One key closes every dialog or none, never just the one it was sent to.
        for (BroltPreferencesView *each : t.tray->preferencesViews())
            QCOMPARE(each->isVisible(), !closed);
        QCOMPARE(SettingsStore::open()->value(recordKey(kModel, QStringLiteral("Reminder"))).toInt(),
            written);
        QVERIFY(!QWidget::keyboardGrabber());
        t.tray->dismissViews();
    }

    // The edition without ambient monitoring shows no ambient settings.
    void theAmbientGroupFollowsTheEdition_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("ambientShown");
        // The program name chosen picks the edition; only the first edition shows the ambient
        // group and its separator line.
        QTest::newRow("Tintoro Display") << "TintoroDisplayTray" << true;
        QTest::newRow("Pendrake") << "Pendrake Tray" << false;
    }

    void theAmbientGroupFollowsTheEdition()
    {
        QFETCH(QString, program);
        QFETCH(bool, ambientShown);
        TrayUnderTest t(program);
        QVERIFY(t.tray);
        t.tray->launchPreferences();
        for (BroltPreferencesView *view : t.tray->preferencesViews()) {
            QVERIFY(view->isVisible());
            QCOMPARE(view->findChild<QWidget *>(QStringLiteral("ambientLightGroupWidget"))
                         ->isVisible(),
                ambientShown);
            QCOMPARE(view->findChild<QWidget *>(QStringLiteral("line_2"))->isVisible(),
                ambientShown);
            // The reminder checkbox is shown in both editions, whatever the ambient group does.
            QVERIFY(view->findChild<QWidget *>(QStringLiteral("profileSaveReminderChkBox"))
                        ->isVisible());
        }
        t.tray->dismissViews();
    }
};

TINTORO_GUI_TEST_MAIN(TestTrayDisplays)
#include "tst_traydisplays.moc"
