// The tray's menus, preferences and notification read with the program's look: each text fits
// its widget and stands out from its background. Offscreen at 96 dpi, the preferences and the
// notification also at 120 and 144, scaled for them as the program scales its windows; on an X
// server with one screen per display, at the fonts and resolution the server gives, each
// display's dialog is also on its own display's screen, named for it, and its popups are
// painted.
#include "../Common/HangGuard.h"
#include "../Common/LookCheck.h"
#include "../Common/TestDesktop.h"
#include "../Common/TestHome.h"
#include "../Common/XWindowCheck.h"
#include "AppModel.h"
#include "BroltPreferencesModel.h"
#include "BroltPreferencesView.h"
#include "IDisplayList.h"
#include "SystemServices.h"
#include "TrayTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QtTest>

using namespace TraySupport;

namespace {
// On X, where screens are displays' sizes: the window whole on the screen it is on.
QStringList wholeOnItsScreen(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const QRect area = window->screen()->availableGeometry();
    if (area.contains(window->frameGeometry()))
        return {};
    return {QStringLiteral("window \"%1\" at %2 leaves its screen %3")
                .arg(window->objectName(), TestDesktop::describe(window->frameGeometry()),
                    TestDesktop::describe(area))};
}
} // namespace

class TestTrayLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        enterResourceFolder();
        // A resolution asked for is the one the texts are laid out at; offscreen, without one,
        // the desktop the texts were first laid out for; on X, whatever the server says.
        if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
            QCOMPARE(LookCheck::desktopDpi(), qEnvironmentVariableIntValue("QT_FONT_DPI"));
        else if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QCOMPARE(LookCheck::desktopDpi(), 96);
        // As the tray program does at start in the display edition.
        AppModel::setStyleSheet();
    }
    void init() { clearStores(); }

    void menusReadWhole_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("tray menu") << "trayMenu";
        QTest::newRow("printer profiles") << "printerMenu";
        QTest::newRow("re-profile reminder") << "profileReminderMenu";
        QTest::newRow("ambient light") << "ambientMonitoringMenu";
    }
    void menusReadWhole()
    {
        QFETCH(QString, menu);
        writeRecord({QStringLiteral("ColorView 24"), true, QStringLiteral("LCD"), 40, 28});
        TrayUnderTest t;
        t.tray->onInitialCheck();
        QMenu *shown = t.tray->findChild<QMenu *>(menu);
        QVERIFY(shown);
        shown->popup(QPoint(200, 100));
        QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), kHangGuardMs);
        const QStringList faults = LookCheck::read({shown});
        LookCheck::keepPicture(shown, QStringLiteral("tray-") + menu);
        shown->hide();
        QVERIFY2(LookCheck::report(faults),
            qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
    }

    void preferencesAndNotificationReadWhole_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("96 dpi") << 96;
        QTest::newRow("120 dpi") << 120;
        QTest::newRow("144 dpi") << 144;
    }
    void preferencesAndNotificationReadWhole()
    {
        QFETCH(int, dpi);
        READ_AT_DPI(dpi);
        writeRecord({QStringLiteral("ColorView 24"), true, QStringLiteral("LCD"), 40, 28});
        TrayUnderTest t;
        t.tray->onInitialCheck();
        QStringList faults;
        QWidget *notification = notificationWindow();
        QVERIFY(notification && notification->isVisible());
        faults << LookCheck::read({notification}) << wholeOnItsScreen(notification);
        LookCheck::keepPicture(notification, QStringLiteral("tray-notification-%1dpi").arg(dpi));
        notification->hide();

        auto *preferences = t.tray->findChild<QAction *>(QStringLiteral("preferencesAction"));
        QVERIFY(preferences);
        preferences->trigger();
        const QList<BroltPreferencesView *> views = t.tray->preferencesViews();
        QVERIFY(!views.isEmpty());
        for (BroltPreferencesView *view : views) {
            QVERIFY(view->isVisible());
            QTest::qWait(50);
            faults << LookCheck::read({view}) << wholeOnItsScreen(view);
            LookCheck::keepPicture(
                view, QStringLiteral("tray-preferences-%1dpi-").arg(dpi) + view->windowTitle());
            view->hide();
        }
        QVERIFY2(LookCheck::report(faults),
            qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
    }

    void dialogsOnTheirOwnDisplaysScreens_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::newRow("re-profile reminder") << "cbProfileReminder";
        QTest::newRow("ambient check") << "measureAmbientFrequency";
    }
    void dialogsOnTheirOwnDisplaysScreens()
    {
        QFETCH(QString, combo);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("what the X server shows: run on X");
        const QList<DisplayDescription> displays
            = SystemServices::instance().displayList().displays();
        QVERIFY2(QGuiApplication::screens().size() >= 2 && displays.size() >= 2,
            "a world of two displays, each on an X screen of its own");
        for (const DisplayDescription &display : displays) {
            writeRecord({display.name, true, QStringLiteral("LCD"), 40, 7});
            // Monitoring on, so that both combo boxes can be opened.
            SettingsStore::open()->setValue(
                QStringLiteral("Devices/Displays/%1/AmbientMonitoringMode").arg(display.name), 2);
        }
        TrayUnderTest t;
        t.tray->onInitialCheck();
        if (QWidget *notification = notificationWindow())
            notification->hide();
        t.tray->launchPreferences();
        const QList<BroltPreferencesView *> views = t.tray->preferencesViews();
        QCOMPARE(views.size(), displays.size());
        QStringList faults;
        QSet<int> screensUsed;
        for (int i = 0; i < views.size(); ++i) {
            BroltPreferencesView *view = views.at(i);
            BroltPreferencesModel *model = t.tray->preferencesModels().at(i);
            const auto display = std::find_if(
                displays.cbegin(), displays.cend(), [model](const DisplayDescription &each) {
                    return each.id == model->getDisplayIndex();
                });
            QVERIFY(display != displays.cend());
            QTRY_VERIFY_WITH_TIMEOUT(
                view->windowHandle() && view->windowHandle()->isExposed(), kHangGuardMs);
            const XWindowCheck::WindowState state = XWindowCheck::stateOf(view);
            const QString which = model->getDisplayName();
            QVERIFY2(state.known && state.viewable, qPrintable(which));
            QVERIFY2(state.screen == display->screenNumber,
                qPrintable(QStringLiteral("%1 on X screen %2, its display on %3")
                               .arg(which)
                               .arg(state.screen)
                               .arg(display->screenNumber)));
            screensUsed << state.screen;
            // The title a window manager shows names the display.
            QVERIFY2(state.title.contains(display->name), qPrintable(state.title));
            // Whole on its screen, and painted (the server may show its first frame a moment
            // after it is exposed).
            QVERIFY(view->windowHandle()->screen()->availableGeometry().contains(view->geometry()));
            QTRY_VERIFY2_WITH_TIMEOUT(!XWindowCheck::oneColour(XWindowCheck::ownPicture(view)),
                qPrintable(which), kHangGuardMs);
            LookCheck::keepPicture(view, QStringLiteral("tray-x-") + which);

            auto *box = view->findChild<QComboBox *>(combo);
            QVERIFY(box && box->isEnabled());
            box->showPopup();
            QWidget *popup = QApplication::activePopupWidget();
            QVERIFY(popup);
            QTRY_VERIFY_WITH_TIMEOUT(
                popup->windowHandle() && popup->windowHandle()->isExposed(), kHangGuardMs);
            const XWindowCheck::WindowState popupState = XWindowCheck::stateOf(popup);
            QVERIFY(popupState.viewable);
            QCOMPARE(popupState.screen, state.screen);
            // The server may hold the popup's first frame a moment after it is exposed.
            QTRY_VERIFY2_WITH_TIMEOUT(!XWindowCheck::oneColour(XWindowCheck::ownPicture(popup)),
                qPrintable(which + QLatin1Char(' ') + combo), kHangGuardMs);
            faults << LookCheck::read({popup});
            LookCheck::keepPicture(
                popup, QStringLiteral("tray-x-") + which + QLatin1Char('-') + combo);
            box->hidePopup();
        }
        QCOMPARE(screensUsed.size(), views.size());
        t.tray->dismissViews();
        QVERIFY2(LookCheck::report(faults),
            qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
    }

    // The dialogs and the notification on a laptop's screen beside a large one, at the largest
    // resolution set in the display's resources, as xrdb writes it: on an X server of the test's
    // own, in a process of its own.
    void smallScreenShowsTheDialogsWhole()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("read from the offscreen run, on an X server of its own");
        QTemporaryDir folder;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TINTORO_TEST_DISPLAY_DPI"), QStringLiteral("144"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QVERIFY(TestDesktop::startInWorld(child, folder.path(),
            TestDesktop::sizes(QStringLiteral("1920x1080,1280x720")),
            {QStringLiteral("preferencesAndNotificationReadWhole:144 dpi"),
                QStringLiteral("dialogsOnTheirOwnDisplaysScreens")},
            environment, {QStringLiteral("--tray-host")}));
        QVERIFY2(child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit
                && child.exitCode() == 0,
            "the faults above");
    }
};

TINTORO_LOOK_TEST_MAIN(TestTrayLook, DesktopScaling::TRAY_WINDOW)
#include "tst_traylook.moc"
