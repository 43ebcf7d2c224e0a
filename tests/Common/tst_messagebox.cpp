/*
 * Drives Utilities::showMessageBox and inspects the modal box it opens. The box runs its own event
 * loop, so each test queues a zero-delay timer before the call. The timer fires while the box is
 * the active modal widget, records what the box shows and presses a button so that the call can
 * return. Opened links are read back from WorldState to see what a button led to. The last test
 * checks the box's frame against its screen's work area after WindowPlacement is installed.
 */
#include "BroltSettings.h"
#include "TestHome.h"
#include "Utilities.h"
#include "WindowPlacement.h"
#include "WorldState.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// The defaults are the opposite of what the checks expect, so a box that never appears fails the
// test instead of passing by chance.
struct ShownBox
{
    QString title;
    QString text;
    QStringList buttons;
    bool hasCloseButton = true;
    bool hasDefaultButton = true;
    Qt::TextFormat format = Qt::AutoText;
};

// Looks at the modal box once it is shown, then presses the button with `press` as its text.
void answerNextBox(ShownBox &seen, const QString &press)
{
    // The zero timer runs once showMessageBox has entered the box's event loop, which is when
    // activeModalWidget returns the box.
    QTimer::singleShot(0, [&seen, press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no box, nothing is recorded and the defaults make the checks fail.
        if (!box)
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << button->text();
        seen.hasCloseButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        seen.hasDefaultButton = box->defaultButton() != nullptr;
        // The button is found by its text, so each press string must match the box's label
        // exactly.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == press)
                button->click();
        }
    });
}

QStringList openedUrls()
{
    QStringList urls;
    // WorldState fills the list with every link opened so far, so tests compare only the tail
    // added during the test.
    WorldState().openedUrls(urls);
    return urls;
}
} // namespace

class MessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void plainBoxHasItsOwnOkButton_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a sentence") << QStringLiteral("Connect it.");
        // What a library said is shown as the characters it wrote.
        QTest::newRow("a library's words with markup")
            << QStringLiteral("<img src=\"x.png\" width=\"1500\" height=\"900\"> failed");
    }

    void plainBoxHasItsOwnOkButton()
    {
        QFETCH(QString, text);
        Utilities utilities(new BroltSettings);
        ShownBox seen;
        answerNextBox(seen, QStringLiteral("OK"));
        utilities.showMessageBox(QStringLiteral("Instrument"), text, false, nullptr);
        QCOMPARE(seen.title, QStringLiteral("Instrument"));
        QCOMPARE(seen.text, text);
        // The text format must be plain, so markup in the message is shown as characters and never
        // rendered.
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.buttons, QStringList {QStringLiteral("OK")});
        // The box offers no window close button, so OK is the only way out.
        QVERIFY(!seen.hasCloseButton);
        QVERIFY(openedUrls().isEmpty());
    }

    void learnMoreOpensTheHomePage_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("OK") << QStringLiteral("OK") << QStringList();
        QTest::newRow("Learn More") << QStringLiteral("Learn More...")
                                    << QStringList {QStringLiteral("https://www.varnex.example/")};
    }

    void learnMoreOpensTheHomePage()
    {
        QFETCH(QString, press);
        QFETCH(QStringList, opened);

        // Links opened by earlier rows are kept, so only those added after this point are
        // compared.
        const QStringList before = openedUrls();
        Utilities utilities(new BroltSettings);
        ShownBox seen;
        answerNextBox(seen, press);
        utilities.showMessageBox(
            QStringLiteral("Profile"), QStringLiteral("Saved."), true, nullptr);
        QCOMPARE(seen.buttons.size(), 2);
        QVERIFY(seen.buttons.contains(QStringLiteral("OK")));
        QVERIFY(seen.buttons.contains(QStringLiteral("Learn More...")));
        QVERIFY(!seen.hasDefaultButton);
        QCOMPARE(openedUrls().mid(before.size()), opened);
    }

    // Whatever a library says, as the programs place their windows: the box stands whole in
    // its screen's work area, OK and all.
    void boxFitsItsScreen()
    {
        // Installed before the box is made, so the box is placed as the programs place their
        // windows.
        WindowPlacement::install();
        QStringList lines;
        // A first line of 300 characters plus 200 more lines makes a text far wider and taller
        // than a screen.
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("%1: no answer from /dev/i2c-%1").arg(i);
        const QString text = QString(300, QLatin1Char('x')) + QLatin1Char('\n') + lines.join('\n');
        Utilities utilities(new BroltSettings);
        // Starts as a failure so the check fails if the timer finds no box.
        QString problem = QStringLiteral("no box");
        QTimer::singleShot(0, [&problem] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            const QRect area = WindowPlacement::areaOf(WindowPlacement::screenOf(box));
            const QRect frame = WindowPlacement::frameOf(box);
            // value(0) gives null on a box without buttons, which the checks below treat as an OK
            // that cannot be reached.
            QAbstractButton *ok = box->buttons().value(0);
            problem = QString();
            // The whole frame, not just the client area, must lie in the work area, and then the
            // OK button's rectangle in global coordinates must as well.
            if (!area.contains(frame))
                problem = QStringLiteral("a box of %1x%2 in a work area of %3x%4")
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(area.width())
                              .arg(area.height());
            else if (!ok || !area.contains(QRect(ok->mapToGlobal(QPoint()), ok->size())))
                problem = QStringLiteral("its OK out of reach");
            // The box is closed whatever was found, so showMessageBox returns and the verdict can
            // be reported.
            if (ok)
                ok->click();
        });
        utilities.showMessageBox(QStringLiteral("Instrument"), text, false, nullptr);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

TINTORO_GUI_TEST_MAIN(MessageBoxTest)
#include "tst_messagebox.moc"
