/*
 * Qt tests for the wizard's step pane header and footer and for the leave-wizard warning dialog.
 * Each test builds its own widgets, shows them, and checks child widgets that it finds by object
 * name: label texts, button texts, icons, enabled and default state, and geometry. The footer
 * tests attach a QSignalSpy to each of the footer's four signals and click buttons. The dialog
 * tests record the dialog's visibility at the moment it emits its signal. Rows come from the
 * matching _data slots.
 */
#include "../Common/TestHome.h"
#include "HomeWarningView.h"
#include "LookResources.h"
#include "WizardStepPaneFooter.h"
#include "WizardStepPaneHeader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestStepPane : public QObject
{
    Q_OBJECT

private:
    static QImage image(const QString &name)
    {
        QPixmap pixmap;
        LookResources::loadImagePixmapFromFile(pixmap, name);
        return pixmap.toImage();
    }

private slots:
    // The shown text is the device name with each underscore turned into a space: "DELL_U2720Q_1"
    // becomes "DELL U2720Q 1", and an empty name stays empty.
    void headerShowsTheBranchAndKeepsTheDeviceNameHidden_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("underscores") << "DELL_U2720Q_1"
                                     << "DELL U2720Q 1";
        QTest::newRow("plain") << "Built-in Display"
                               << "Built-in Display";
        QTest::newRow("empty") << ""
                               << "";
    }
    void headerShowsTheBranchAndKeepsTheDeviceNameHidden()
    {
        QFETCH(QString, deviceName);
        QFETCH(QString, shown);
        // The header is shown through a parent so that isVisible reports real visibility; the
        // device label holds its converted text but must itself stay hidden.
        QWidget area;
        WizardStepPaneHeader header(&area);
        area.show();
        header.setBranchName(QStringLiteral("Profile My Display"));
        header.setDeviceName(deviceName);
        QCOMPARE(header.findChild<QLabel *>(QStringLiteral("lblBranchName"))->text(),
            QStringLiteral("Profile My Display"));
        QCOMPARE(header.findChild<QLabel *>(QStringLiteral("lblDeviceName"))->text(), shown);
        QVERIFY(header.isVisible());
        QVERIFY(!header.findChild<QLabel *>(QStringLiteral("lblDeviceName"))->isVisible());
    }

    // Each row gives the button's object name, its text, the pictures for its Normal and Disabled
    // icon modes, and the one signal its click must emit.
    void footerButtonsCarryTheirTextsAndSignals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("enabledPicture");
        QTest::addColumn<QString>("disabledPicture");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("Home") << "btnHome"
                              << "Home"
                              << "IconHomeEnabled"
                              << "IconHomeDisabled" << QByteArray(SIGNAL(sgHomeButtonClicked()));
        QTest::newRow("Help") << "btnHelp"
                              << "Help"
                              << "IconHelpEnabled"
                              << "IconHelpDisabled" << QByteArray(SIGNAL(sgHelpButtonClicked()));
        QTest::newRow("Back") << "btnPrevious"
                              << "Back"
                              << "IconBackEnabled"
                              << "IconBackDisabled" << QByteArray(SIGNAL(sgPreviousPageClicked()));
        QTest::newRow("Next") << "btnNext"
                              << "Next"
                              << "IconNextEnabled"
                              << "IconNextDisabled" << QByteArray(SIGNAL(sgNextPageClicked()));
    }
    void footerButtonsCarryTheirTextsAndSignals()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, enabledPicture);
        QFETCH(QString, disabledPicture);
        QFETCH(QByteArray, signal);
        WizardStepPaneFooter footer;
        footer.show();
        auto *pushButton = footer.findChild<QPushButton *>(button);
        QVERIFY(pushButton);
        QCOMPARE(pushButton->text(), text);
        QCOMPARE(pushButton->iconSize(), QSize(40, 40));
        const QIcon icon = pushButton->icon();
        QVERIFY(!image(enabledPicture).isNull());
        // The first size the icon offers in each mode is the one compared; if a mode offers no
        // sizes, value(0) yields an empty QSize.
        QCOMPARE(icon.pixmap(icon.availableSizes().value(0), QIcon::Normal).toImage(),
            image(enabledPicture));
        QCOMPARE(
            icon.pixmap(icon.availableSizes(QIcon::Disabled).value(0), QIcon::Disabled).toImage(),
            image(disabledPicture));

        // All four signals are spied, not just the expected one, so a click that emits another
        // signal, or more than one, fails; spies keep the array's order.
        const QByteArray footerSignals[]
            = {SIGNAL(sgHomeButtonClicked()), SIGNAL(sgHelpButtonClicked()),
                SIGNAL(sgPreviousPageClicked()), SIGNAL(sgNextPageClicked())};
        QList<QSharedPointer<QSignalSpy>> spies;
        for (const QByteArray &each : footerSignals)
            spies << QSharedPointer<QSignalSpy>::create(&footer, each.constData());
        pushButton->click();
        // For the Back row only spy 2 must count 1, and the other three must count 0.
        for (int i = 0; i < spies.size(); ++i)
            QCOMPARE(spies.at(i)->count(), footerSignals[i] == signal ? 1 : 0);
    }

    void footerSettersReachTheButtons()
    {
        WizardStepPaneFooter footer;
        footer.show();
        const auto button = [&](const char *name) {
            return footer.findChild<QPushButton *>(QLatin1String(name));
        };
        // Next starts as the default button, so the later check shows that
        // setNextButtonDefault(false) cleared it.
        QVERIFY(button("btnNext")->isDefault());
        footer.setIsNextButtonEnabled(false);
        footer.setIsPreviousButtonEnabled(false);
        QVERIFY(!button("btnNext")->isEnabled());
        QVERIFY(!button("btnPrevious")->isEnabled());
        footer.setNextButtonText(QStringLiteral("Finish"));
        QCOMPARE(button("btnNext")->text(), QStringLiteral("Finish"));
        footer.setNextButtonDefault(false);
        QVERIFY(!button("btnNext")->isDefault());
        footer.setIsHomeButtonVisible(false);
        QVERIFY(!button("btnHome")->isVisible());
        QVERIFY(!footer.findChild<QLabel *>(QStringLiteral("lblLogo"))
                     ->pixmap(Qt::ReturnByValue)
                     .isNull());
    }

    // The background is the footer's unnamed direct child label; after each resize it must cover
    // the whole footer and sit before leftGroup in children(), which stacks it beneath that group.
    void footerBackgroundCoversTheFooter()
    {
        WizardStepPaneFooter footer;
        footer.show();
        for (const QSize size : {QSize(700, 80), QSize(1200, 95)}) {
            footer.resize(size);
            // Resize and layout events are delivered before geometry is read; without this the
            // label could still have its old size.
            QCoreApplication::sendPostedEvents();
            QLabel *background = nullptr;
            // If several direct labels have no name, the last one found is taken.
            for (QLabel *label :
                footer.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                if (label->objectName().isEmpty())
                    background = label;
            QVERIFY(background);
            QCOMPARE(background->geometry(), QRect(QPoint(0, 0), footer.size()));
            QCOMPARE(footer.children().indexOf(background) < footer.children().indexOf(
                         footer.findChild<QWidget *>(QStringLiteral("leftGroup"))),
                true);
        }
    }

    // Two rounds show that the dialog can be opened again after Cancel; Cancel hides it each time
    // and never emits sgBVHomeClicked.
    void homeWarningAsksWithItsTexts()
    {
        QWidget parent;
        HomeWarningView dialog(SolutionTintoroDisplay, &parent);
        QSignalSpy confirmed(&dialog, &HomeWarningView::sgBVHomeClicked);
        for (int round = 0; round < 2; ++round) {
            dialog.show();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Warning"));
            QCOMPARE(dialog.warningText->text(),
                QStringLiteral("By leaving the wizard, you will lose any unsaved changes to your "
                               "new profile."));
            QCOMPARE(dialog.warningText2->text(),
                QStringLiteral("Are you sure you want to leave the profiling wizard now?"));
            dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
            QVERIFY(!dialog.isVisible());
        }
        QCOMPARE(confirmed.count(), 0);
    }

    // How each key answers the question, typed as a user types them: through the window to
    // whatever has the keyboard focus.
    void homeWarningKeys_data()
    {
        // Keys go to the window handle, which routes them to whatever has focus. Return, Space, a
        // letter, and the Tab sequences all leave the dialog shown with no confirmation. Keypad
        // Enter hides it and confirms once. Escape hides it without confirming.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("stillShown");
        QTest::addColumn<int>("confirmations");
        const int none = Qt::NoModifier;
        QTest::newRow("Return") << QList<int> {Qt::Key_Return} << none << true << 0;
        QTest::newRow("Space") << QList<int> {Qt::Key_Space} << none << true << 0;
        QTest::newRow("keypad Enter")
            << QList<int> {Qt::Key_Enter} << int(Qt::KeypadModifier) << false << 1;
        QTest::newRow("Escape") << QList<int> {Qt::Key_Escape} << none << false << 0;
        QTest::newRow("a letter") << QList<int> {Qt::Key_Y} << none << true << 0;
        QTest::newRow("Tab, then Space")
            << QList<int> {Qt::Key_Tab, Qt::Key_Space} << none << true << 0;
        QTest::newRow("Tab twice, then Return")
            << QList<int> {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << none << true << 0;
    }
    void homeWarningKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, modifiers);
        QFETCH(bool, stillShown);
        QFETCH(int, confirmations);
        HomeWarningView dialog(SolutionTintoroDisplay);
        QList<bool> visibleWhenConfirmed;
        connect(&dialog, &HomeWarningView::sgBVHomeClicked, this,
            [&] { visibleWhenConfirmed << dialog.isVisible(); });
        dialog.show();
        // The key clicks reach the focus widget only once the dialog window is active, so the test
        // waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (int key : keys)
            QTest::keyClick(dialog.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(dialog.isVisible(), stillShown);
        QCOMPARE(visibleWhenConfirmed.size(), confirmations);
        QVERIFY(!visibleWhenConfirmed.contains(true));
    }

    // Clicking Ok must emit exactly once, after the dialog is hidden, and must leave the result as
    // Accepted.
    void homeWarningOkHidesBeforeConfirming()
    {
        HomeWarningView dialog(SolutionTintoroDisplay);
        QList<bool> visibleWhenConfirmed;
        connect(&dialog, &HomeWarningView::sgBVHomeClicked, this,
            [&] { visibleWhenConfirmed << dialog.isVisible(); });
        dialog.show();
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(visibleWhenConfirmed, QList<bool> {false});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

TINTORO_GUI_TEST_MAIN(TestStepPane)

#include "tst_steppane.moc"
