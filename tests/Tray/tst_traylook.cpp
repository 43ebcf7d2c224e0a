// The tray's menus, preferences and notification read at 96 dpi with the program's look: each
// text fits its widget and stands out from its background.
#include "../Common/LookCheck.h"
#include "../Common/TestHome.h"
#include "AppModel.h"
#include "BroltPreferencesView.h"
#include "TrayTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QtTest>

using namespace TraySupport;

class TestTrayLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        enterResourceFolder();
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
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
        QTRY_VERIFY(shown->isVisible());
        const QStringList faults = LookCheck::read({shown});
        LookCheck::keepPicture(shown, QStringLiteral("tray-") + menu);
        shown->hide();
        QVERIFY2(LookCheck::report(faults),
            qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
    }

    void preferencesAndNotificationReadWhole()
    {
        writeRecord({QStringLiteral("ColorView 24"), true, QStringLiteral("LCD"), 40, 28});
        TrayUnderTest t;
        t.tray->onInitialCheck();
        QStringList faults;
        QWidget *notification = notificationWindow();
        QVERIFY(notification && notification->isVisible());
        faults << LookCheck::read({notification});
        LookCheck::keepPicture(notification, QStringLiteral("tray-notification"));
        notification->hide();

        auto *preferences = t.tray->findChild<QAction *>(QStringLiteral("preferencesAction"));
        QVERIFY(preferences);
        preferences->trigger();
        const QList<BroltPreferencesView *> views = t.tray->preferencesViews();
        QVERIFY(!views.isEmpty());
        for (BroltPreferencesView *view : views) {
            QVERIFY(view->isVisible());
            QTest::qWait(50);
            faults << LookCheck::read({view});
            LookCheck::keepPicture(view, QStringLiteral("tray-preferences-") + view->windowTitle());
            view->hide();
        }
        QVERIFY2(LookCheck::report(faults),
            qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
    }
};

TINTORO_GUI_TEST_MAIN(TestTrayLook)
#include "tst_traylook.moc"
