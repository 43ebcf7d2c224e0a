// Every message box the programs show fits the room its screen has for it, with its buttons on
// it, whatever text it is given: a text taller than that scrolls, a word wider than the box
// wraps inside it, and a box that fits stays as Qt made it. Offscreen, and on an X server whose
// screens are a laptop's (tst_messageboxfit_x11), as the programs' windows are placed.
#include "../Common/HangGuard.h"
#include "../Common/TestHome.h"
#include "../DisplayBranch/BoxOnScreenWatch.h"
#include "MessageBoxFit.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QChar ZERO_WIDTH_SPACE(0x200B);

QString manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("code 0x%1 65535, brightness 80, contrast 50").arg(i, 2, 16);
    return lines.join(QLatin1Char('\n'));
}

QString longName()
{
    return QStringLiteral("Monitor ") + QString(240, QLatin1Char('N'));
}

// What is wrong with the box over `window` as the user meets it; empty when nothing is.
QString problemsOf(QMessageBox *box, const QWidget *window, const QString &text, bool scrolls)
{
    QStringList problems;
    const QString whole = BoxOnScreenWatch::wholeTextProblem(box);
    if (!whole.isEmpty())
        problems << whole;
    // The text as given, whatever breaks were put into its long words.
    if (QString(box->text()).remove(ZERO_WIDTH_SPACE) != text)
        problems << QStringLiteral("its text is not the text given");
    const QRect area = WindowPlacement::areaOf(WindowPlacement::screenOf(box));
    const QRect frame = WindowPlacement::frameOf(box);
    if (!area.contains(frame))
        problems << QStringLiteral("the box at %1,%2 %3x%4 outside the work area %5,%6 %7x%8")
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height())
                        .arg(area.x())
                        .arg(area.y())
                        .arg(area.width())
                        .arg(area.height());
    // Over its window, as Qt places a box (the window stands in the middle of the screen), give
    // or take the frame Qt guesses for a window not framed yet.
    const QPoint off = frame.center() - WindowPlacement::frameOf(window).center();
    const int slack = qRound(48 * box->devicePixelRatioF());
    if (qAbs(off.x()) > slack || qAbs(off.y()) > slack)
        problems << QStringLiteral("the box %1,%2 px off the middle of its window")
                        .arg(off.x())
                        .arg(off.y());
    for (QAbstractButton *button : box->buttons()) {
        const QRect shown(button->mapToGlobal(QPoint()), button->size());
        if (!button->isVisible() || !area.contains(shown))
            problems << QStringLiteral("its button %1 out of reach").arg(button->text());
    }
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *textArea = box->findChild<QScrollArea *>(MessageBoxFit::TEXT_AREA);
    if (!scrolls) {
        if (textArea)
            problems << QStringLiteral("its text scrolls, though the box has room for it");
        return problems.join(QStringLiteral("; "));
    }
    if (!textArea || !label || label->parentWidget() != textArea->viewport()) {
        problems << QStringLiteral("its text does not scroll");
        return problems.join(QStringLiteral("; "));
    }
    // Scrolled to its end, the text's last line shows: the bar reaches all of it, and no line is
    // wider than the area.
    QScrollBar *bar = textArea->verticalScrollBar();
    const int hidden = label->height() - textArea->viewport()->height();
    if (hidden <= 0 || !bar->isVisible() || bar->maximum() != hidden)
        problems << QStringLiteral("its bar scrolls %1 of the %2 px of text not in view")
                        .arg(bar->isVisible() ? bar->maximum() : 0)
                        .arg(hidden);
    if (label->width() > textArea->viewport()->width()
        || textArea->horizontalScrollBar()->isVisible())
        problems << QStringLiteral("its text is wider than the box");
    return problems.join(QStringLiteral("; "));
}

} // namespace

class TestMessageBoxFit : public QObject
{
    Q_OBJECT
private slots:
    void everyBoxFitsItsScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("modal"); // run as Utilities runs its boxes, else shown
        const QString sentence = QStringLiteral("Connect the instrument to a USB port.");
        const QString name = QStringLiteral("Put back as they were: %1 (lcd).").arg(longName());
        const QString list = QStringLiteral("Not put back: %1; please set them on the monitor.")
                                 .arg(manyLines(300));
        for (bool modal : {false, true}) {
            const auto row = [modal](const char *name) {
                return &QTest::newRow(
                    (QByteArray(name) + (modal ? ", run" : ", shown")).constData());
            };
            *row("a sentence") << sentence << false << modal;
            *row("a name wider than the box") << name << false << modal;
            *row("300 lines") << list << true << modal;
            *row("300 lines and a name wider than the box")
                << name + QLatin1Char('\n') + list << true << modal;
        }
    }

    void everyBoxFitsItsScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, scrolls);
        QFETCH(bool, modal);
        QWidget window;
        const QRect screen = WindowPlacement::areaOf(QGuiApplication::primaryScreen());
        window.setGeometry(
            QRect(QPoint(), QSize(400, 300)).translated(screen.center() - QPoint(200, 150)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information,
            QStringLiteral("Displays"), QString(), QMessageBox::Ok, &window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->setText(text);
        QString problems;
        bool looked = false;
        const auto look = [&] {
            problems = problemsOf(box, &window, text, scrolls);
            looked = true;
            box->button(QMessageBox::Ok)->click();
        };
        if (modal) {
            QTimer::singleShot(0, box, [&] {
                QVERIFY(QTest::qWaitForWindowExposed(box));
                look();
            });
            box->exec();
        } else {
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            look();
        }
        QVERIFY(looked);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QTRY_VERIFY_WITH_TIMEOUT(!box, kHangGuardMs);
    }

    // Breaks go only into the words wider than the width given, between their characters; the
    // other words, and the blanks and lines between them, stay as they were.
    void onlyWordsWiderThanTheBoxBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("widest"); // in characters of the font's average width
        QTest::addColumn<QString>("expected"); // "|" for each zero-width space
        QTest::newRow("none wider") << "two words\nand a line" << 20 << "two words\nand a line";
        QTest::newRow("one wider")
            << "a wordwiderthanthat x" << 8 << "a w|o|r|d|w|i|d|e|r|t|h|a|n|t|h|a|t x";
        QTest::newRow("broken before") << "ab\u200Bcd" << 1 << "a|b\u200Bc|d";
        QTest::newRow("a letter with its accent")
            << "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301" << 2
            << "e\u0301|e\u0301|e\u0301|e\u0301|e\u0301|e\u0301|e\u0301|e\u0301";
    }

    void onlyWordsWiderThanTheBoxBreak()
    {
        QFETCH(QString, text);
        QFETCH(int, widest);
        QFETCH(QString, expected);
        const QFontMetrics metrics(QApplication::font());
        QCOMPARE(
            MessageBoxFit::breakWordsWiderThan(text, metrics, widest * metrics.averageCharWidth()),
            QString(expected).replace(QLatin1Char('|'), ZERO_WIDTH_SPACE));
    }
};

int main(int argc, char **argv)
{
    TestHome home;
    QApplication app(argc, argv);
    WindowPlacement::install();
    TestMessageBoxFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messageboxfit.moc"
