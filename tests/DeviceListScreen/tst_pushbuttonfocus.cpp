// Push buttons never keep the keyboard focus, and that rule costs no click and no keyboard use:
// a pressed button handed the focus by its window's activation still clicks, and Tab goes round
// a dialog's fields without stopping on its buttons or losing the focus.
#include "../Common/TestHome.h"
#include "AppModel.h"
#include "LauncherRig.h"
#include "PreferencesView.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class PushButtonFocusTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aPressOutlastsItsWindowsActivation();
    void tabGoesRoundTheFieldsPastTheButtons();
};

void PushButtonFocusTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    BroltSettings::getInstance()->setCheckUpdatesAtStartup(false);
    AppModel::setStyleSheet();
}

void PushButtonFocusTest::aPressOutlastsItsWindowsActivation()
{
    LauncherRig rig;
    rig.start();
    // Another window of the program, its button given the focus by code while the window was
    // not active, as a message box does with its default button.
    QWidget box;
    auto *button = new QPushButton(QStringLiteral("OK"), &box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QApplication::setActiveWindow(&rig.window);
    button->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    // On X the press activates its window before the release comes: the window's focus goes
    // to the pressed button.
    QApplication::setActiveWindow(&box);
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The button lets the focus go once its click is done.
    QTRY_VERIFY(!button->hasFocus());
    QVERIFY(box.focusWidget() != button);
}

void PushButtonFocusTest::tabGoesRoundTheFieldsPastTheButtons()
{
    LauncherRig rig;
    rig.start();
    rig.window.onPreferences();
    PreferencesView *preferences = rig.window.preferencesView();
    QApplication::setActiveWindow(preferences);
    auto *gamma = preferences->findChild<QComboBox *>(QStringLiteral("cbGamma"));
    QVERIFY(gamma);
    gamma->setFocus(Qt::TabFocusReason);
    QVERIFY(gamma->hasFocus());
    QStringList passed;
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, qPrintable("the focus was lost after " + passed.join(", ")));
        QVERIFY2(!qobject_cast<QPushButton *>(focus), qPrintable(focus->objectName()));
        QCOMPARE(focus->window(), preferences);
        if (focus == gamma)
            break;
        passed << focus->objectName();
    }
    // Round the dialog and back where it started, through its other fields.
    QCOMPARE(QApplication::focusWidget(), gamma);
    QVERIFY2(
        passed.contains(QStringLiteral("chkCheckUpdatesAtStartup")), qPrintable(passed.join(", ")));
}

TINTORO_GUI_TEST_MAIN(PushButtonFocusTest)
#include "tst_pushbuttonfocus.moc"
