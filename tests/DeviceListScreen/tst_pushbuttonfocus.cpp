// Push buttons never keep the keyboard focus, and that rule costs no click and no keyboard use:
// a pressed button handed the focus by its window's activation still clicks, a click leaves the
// focus where it was, and Return still presses a dialog's default button.
#include "../Common/HangGuard.h"
#include "../Common/TestHome.h"
#include "AppModel.h"
#include "LauncherRig.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class PushButtonFocusTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aPressOutlastsItsWindowsActivation();
    void aClickLeavesTheFocusWhereItWas();
    void returnPressesTheDefaultButton_data();
    void returnPressesTheDefaultButton();

private:
    // The main window, whose focus rule holds for every window of the program.
    std::unique_ptr<LauncherRig> _rig;
};

void PushButtonFocusTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    BroltSettings::getInstance()->setCheckUpdatesAtStartup(false);
    AppModel::setStyleSheet();
}

void PushButtonFocusTest::init()
{
    _rig.reset(new LauncherRig);
    _rig->start();
}

void PushButtonFocusTest::cleanup()
{
    _rig.reset();
}

void PushButtonFocusTest::aPressOutlastsItsWindowsActivation()
{
    // Another window, its button given the focus by code while the window was not active, as a
    // message box does with its default button.
    QWidget box;
    auto *button = new QPushButton(QStringLiteral("OK"), &box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QApplication::setActiveWindow(&_rig->window);
    button->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    // On X the press activates its window before the release comes: the window's focus goes
    // to the pressed button.
    QApplication::setActiveWindow(&box);
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The button lets the focus go once its click is done.
    QTRY_VERIFY_WITH_TIMEOUT(!button->hasFocus(), kHangGuardMs);
    QVERIFY(box.focusWidget() != button);
}

void PushButtonFocusTest::aClickLeavesTheFocusWhereItWas()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("Apply"), &window);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::MouseFocusReason);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The user types on where they were typing.
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QCOMPARE(field->text(), QStringLiteral("ab"));
}

void PushButtonFocusTest::returnPressesTheDefaultButton_data()
{
    QTest::addColumn<bool>("messageBox"); // else a dialog with a push button of its own
    QTest::newRow("a box asking Yes or No") << true;
    QTest::newRow("a dialog with one button") << false;
}

void PushButtonFocusTest::returnPressesTheDefaultButton()
{
    QFETCH(bool, messageBox);
    std::unique_ptr<QDialog> dialog;
    QPushButton *expected = nullptr;
    if (messageBox) {
        auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("TintoroDisplay"),
            QStringLiteral("Go on?"), QMessageBox::Yes | QMessageBox::No);
        dialog.reset(box);
        expected = qobject_cast<QPushButton *>(box->button(QMessageBox::Yes));
    } else {
        dialog.reset(new QDialog);
        auto *layout = new QHBoxLayout(dialog.get());
        expected = new QPushButton(QStringLiteral("OK"), dialog.get());
        layout->addWidget(expected);
    }
    QSignalSpy clicked(expected, &QPushButton::clicked);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // It glows as the default button, and Return presses it.
    QVERIFY(expected->isDefault());
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
}

TINTORO_GUI_TEST_MAIN(PushButtonFocusTest)
#include "tst_pushbuttonfocus.moc"
