/*
 * Exercises the look widgets: check boxes and radio buttons whose wrapping text sits in a label
 * beside a separate indicator, a label sized one line wide but wrapped tall, a video link that
 * hands its name to a player launcher, and a translucent splash screen. The wrap buttons must keep
 * outer and indicator state together under mouse, keyboard and code. The splash tests drive its
 * hide rule by hand: it hides once a hide was asked for and its minimum time has passed, in either
 * order.
 */
#include "LookResources.h"
#include "TransparentSplashScreen.h"
#include "VideoWidget.h"
#include "WideWrapLabel.h"
#include "WrapCheckBox.h"
#include "WrapRadioButton.h"
#include "ui_VideoHost.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Long enough to wrap into several lines at the narrow widths used below.
const QString kLongText = QStringLiteral(
    "Remind me to profile this display again after two weeks of ordinary daily use, "
    "so that its colours stay true while the panel ages");

QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

int recursionWarnings()
{
    // Counts the captured messages that contain the phrase; captureMessage keeps every message,
    // whatever its type.
    return int(
        capturedMessages.filter(QStringLiteral("WideWrapLabel layout recursion warning")).size());
}

} // namespace

class TestLookWidgets : public QObject
{
    Q_OBJECT

private slots:
    void wrapCheckBoxClicks_data();
    void wrapCheckBoxClicks();
    void wrapCheckBoxMirrorsStateFromCode();
    void wrapCheckBoxLayout();
    void wrapRadioButtonSelectsExclusively();
    void wrapButtonsAnswerTheKeyboard_data();
    void wrapButtonsAnswerTheKeyboard();
    void wideWrapLabelAsksForOneLineWidthAndWrappedHeight();
    void wideWrapLabelBoundsLayoutRounds();
    void videoWidgetPlaysTheVideoItsFormNames();
    void splashHideRules_data();
    void splashHideRules();
    void splashTimerIsInjectable();
    void splashDrawsTextRightAlignedWithoutClipping();
    void splashCentresItselfAndSurvivesANullPixmap();
};

void TestLookWidgets::wrapCheckBoxClicks_data()
{
    // A release alone on the label toggles the box just as a full click does, while a disabled box
    // toggles for neither target.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("onIndicator");
    QTest::addColumn<bool>("releaseOnly");
    QTest::addColumn<bool>("checked");

    QTest::newRow("click on the text") << true << false << false << true;
    QTest::newRow("click on the indicator") << true << true << false << true;
    QTest::newRow("only the release lands on the text") << true << false << true << true;
    QTest::newRow("disabled text") << false << false << false << false;
    QTest::newRow("disabled indicator") << false << true << false << false;
}

void TestLookWidgets::wrapCheckBoxClicks()
{
    QFETCH(bool, enabled);
    QFETCH(bool, onIndicator);
    QFETCH(bool, releaseOnly);
    QFETCH(bool, checked);

    WrapCheckBox box;
    box.setText(kLongText);
    box.setEnabled(enabled);
    box.resize(260, 80);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy released(&box, &QAbstractButton::released);
    QSignalSpy clicked(&box, &QAbstractButton::clicked);

    // The cast gives both branches of the conditional one pointer type, since indicator and label
    // are different widget types.
    QWidget *target = onIndicator ? static_cast<QWidget *>(box.indicator()) : box.label();
    if (releaseOnly)
        QTest::mouseRelease(target, Qt::LeftButton);
    else
        QTest::mouseClick(target, Qt::LeftButton);

    QCOMPARE(box.isChecked(), checked);
    QCOMPARE(box.indicator()->isChecked(), checked);
    // Each toggle gives exactly one released signal, while clicked stays at zero in every row.
    QCOMPARE(released.count(), checked ? 1 : 0);
    QCOMPARE(clicked.count(), 0);
}

void TestLookWidgets::wrapCheckBoxMirrorsStateFromCode()
{
    WrapCheckBox box;
    box.setText(QStringLiteral("Show on start-up"));
    QCOMPARE(box.label()->text(), QStringLiteral("Show on start-up"));
    QCOMPARE(box.text(), QStringLiteral("Show on start-up"));
    // The text lives only in the label: text() reads it back, and the indicator carries none.
    QVERIFY(box.indicator()->text().isEmpty());

    box.setChecked(true);
    QCOMPARE(box.indicator()->checkState(), Qt::Checked);
    box.setCheckState(Qt::PartiallyChecked);
    QCOMPARE(box.indicator()->checkState(), Qt::PartiallyChecked);
    box.setChecked(false);
    QCOMPARE(box.indicator()->checkState(), Qt::Unchecked);
}

void TestLookWidgets::wrapCheckBoxLayout()
{
    WrapCheckBox box;
    auto *layout = qobject_cast<QHBoxLayout *>(box.layout());
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(box.indicator()), 0);
    QCOMPARE(layout->indexOf(box.label()), 1);
    // The display edition does not use the professional look: roomy spacing, stretching text.
    QCOMPARE(layout->spacing(), 10);
    QCOMPARE(layout->stretch(0), 0);
    QCOMPARE(layout->stretch(1), 1);
    QCOMPARE(layout->contentsMargins(), QMargins());
}

void TestLookWidgets::wrapRadioButtonSelectsExclusively()
{
    QWidget parent;
    auto *layout = new QVBoxLayout(&parent);
    auto *first = new WrapRadioButton(&parent);
    auto *second = new WrapRadioButton(&parent);
    first->setText(QStringLiteral("Measure the room light"));
    second->setText(kLongText);
    layout->addWidget(first);
    layout->addWidget(second);
    first->setChecked(true);
    parent.resize(300, 160);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The indicator is not auto-exclusive, so exclusivity rests with the wrap buttons. Clicking
    // the second label must check it and its indicator and clear both of the first.
    QVERIFY(!first->indicator()->autoExclusive());
    QVERIFY(first->indicator()->isChecked());

    QTest::mouseClick(second->label(), Qt::LeftButton);
    QVERIFY(second->isChecked());
    QVERIFY(second->indicator()->isChecked());
    QVERIFY(!first->isChecked());
    QVERIFY(!first->indicator()->isChecked());

    // A selected radio button stays selected when its text is clicked again.
    QTest::mouseClick(second->label(), Qt::LeftButton);
    QVERIFY(second->isChecked());
    QVERIFY(second->indicator()->isChecked());
}

void TestLookWidgets::wrapButtonsAnswerTheKeyboard_data()
{
    QTest::addColumn<bool>("radio");
    QTest::newRow("check box") << false;
    QTest::newRow("radio button") << true;
}

void TestLookWidgets::wrapButtonsAnswerTheKeyboard()
{
    QFETCH(bool, radio);
    // A field, the option, for radio buttons a selected sibling of the option, and a field.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    layout->addWidget(field);
    QAbstractButton *option = nullptr;
    QAbstractButton *indicator = nullptr;
    WrapRadioButton *other = nullptr;
    if (radio) {
        auto *button = new WrapRadioButton(&window);
        other = new WrapRadioButton(&window);
        other->setText(QStringLiteral("Measure the room light"));
        other->setChecked(true);
        option = button;
        indicator = button->indicator();
    } else {
        auto *box = new WrapCheckBox(&window);
        option = box;
        indicator = box->indicator();
    }
    option->setObjectName(QStringLiteral("option"));
    option->setText(kLongText);
    layout->insertWidget(1, option);
    if (other)
        layout->addWidget(other);
    layout->addWidget(new QLineEdit(&window));
    window.resize(300, 240);
    window.show();
    // Key events sent to the window handle reach the focus widget only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    // Typed through the window, as a keyboard does: Tab reaches the option itself.
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), option);
    // Space checks the focused option. For the radio button it also clears the selected sibling;
    // for the check box, a second Space unchecks it again.
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QVERIFY(option->isChecked());
    QVERIFY(indicator->isChecked());
    if (other) {
        QVERIFY(!other->isChecked());
        QVERIFY(!other->indicator()->isChecked());
    } else {
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        QVERIFY(!option->isChecked());
        QVERIFY(!indicator->isChecked());
    }

    // The next Tab leaves the option: its inner indicator is never a stop of its own, so what
    // the page reads and what the user sees cannot part.
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != indicator);
    // This Space lands on whatever took the focus, which in the radio row may be the sibling;
    // either way, the indicator must still match the option.
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QCOMPARE(indicator->isChecked(), option->isChecked());
}

void TestLookWidgets::wideWrapLabelAsksForOneLineWidthAndWrappedHeight()
{
    QLabel oneLine(kLongText);
    WideWrapLabel label;
    label.setText(kLongText);
    QVERIFY(label.wordWrap());
    QCOMPARE(label.lastWrappedHeight(), 0);
    // Before any layout, the hint is one line wide and no wrapped height has been measured, so
    // lastWrappedHeight is 0.
    QCOMPARE(label.sizeHint().width(), oneLine.sizeHint().width());

    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->addWidget(&label);
    column.setFixedWidth(140);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    QCoreApplication::processEvents();

    QLabel wrapped(kLongText);
    wrapped.setWordWrap(true);
    // A plain word-wrapping QLabel at the same width gives the expected height, and exceeding
    // three line heights shows the text really wrapped. The hint then keeps the one-line width but
    // takes this height.
    const int wrappedHeight = wrapped.heightForWidth(label.width());
    QVERIFY(wrappedHeight > 3 * oneLine.sizeHint().height());
    QCOMPARE(label.lastWrappedHeight(), wrappedHeight);
    QCOMPARE(label.sizeHint().height(), wrappedHeight);
    QCOMPARE(label.sizeHint().width(), oneLine.sizeHint().width());
    QVERIFY(label.heightForWidth(label.width()) >= wrappedHeight);
    QVERIFY(label.height() >= wrappedHeight);
    // label is declared before column, so column is destroyed first and would delete its child
    // label before the stack destroys it again; detaching it avoids that.
    layout->removeWidget(&label);
    label.setParent(nullptr);
}

void TestLookWidgets::wideWrapLabelBoundsLayoutRounds()
{
    WideWrapLabel label;
    label.setText(kLongText);
    label.resize(120, 10);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // Cleared so that only this test's messages count; the previous handler is restored at the
    // end.
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);

    // A window that never grants the wrapped height: ten rounds are allowed.
    int width = 120;
    // Widening by one pixel each time makes every resize a real change, while a height of 10 never
    // fits the wrapped text.
    const auto tooShort = [&] { label.resize(++width, 10); };
    // Full height sets the count to 0. Ten short resizes then count 1 to 10 without a warning, the
    // eleventh warns once and resets the count to 0, and the twelfth counts 1. Height 1000 returns
    // the count to 0 with no new warning.
    label.resize(120, 1000);
    QCOMPARE(label.resizeCount(), 0);
    for (int i = 0; i < 10; ++i)
        tooShort();
    QCOMPARE(label.resizeCount(), 10);
    QCOMPARE(recursionWarnings(), 0);
    tooShort();
    QCOMPARE(recursionWarnings(), 1);
    QCOMPARE(label.resizeCount(), 0);
    // Counting starts again.
    tooShort();
    QCOMPARE(label.resizeCount(), 1);
    // Enough height ends the rounds without a warning.
    label.resize(width, 1000);
    QCOMPARE(label.resizeCount(), 0);
    QCOMPARE(recursionWarnings(), 1);

    qInstallMessageHandler(previous);
}

void TestLookWidgets::videoWidgetPlaysTheVideoItsFormNames()
{
    QStringList played;
    // The launcher records names instead of playing them. It is reset at the end because the
    // lambda refers to the local list.
    LookResources::setMediaPlayerLauncher([&played](const QString &name) { played << name; });

    QWidget host;
    Ui_VideoHost form;
    form.setupUi(&host);
    VideoWidget *video = form.videoLink;
    QCOMPARE(video->videoName(), QStringLiteral("1A"));

    // Found by object name, the icon button must be flat, sized exactly to the help image and to
    // its icon, and without text.
    auto *button = video->findChild<QPushButton *>(QStringLiteral("lblButtonIcon"));
    auto *label = video->findChild<QLabel *>(QStringLiteral("lblLabel"));
    QVERIFY(button && label);
    QCOMPARE(
        label->text(), QStringLiteral("<a href=\"link\">Click here for video instructions</a>"));
    const QImage image(LookResources::imageFolder() + QStringLiteral("/Btn_MovieHelp.png"));
    QVERIFY(!image.isNull());
    QVERIFY(button->isFlat());
    QCOMPARE(button->size(), image.size());
    QCOMPARE(button->iconSize(), image.size());
    QVERIFY(button->text().isEmpty());

    button->click();
    video->setVideoName(QStringLiteral("2B"));
    // The link's argument is ignored: activation plays the current name, now 2B, just as the click
    // played 1A.
    emit label->linkActivated(QStringLiteral("ignored"));
    QCOMPARE(played, QStringList({QStringLiteral("1A"), QStringLiteral("2B")}));
    LookResources::setMediaPlayerLauncher({});
}

void TestLookWidgets::splashHideRules_data()
{
    QTest::addColumn<QString>("steps"); // H: hide asked, T: the minimum time passed
    QTest::addColumn<QString>("visible"); // after each step

    QTest::newRow("asked early, hides when the time is up") << "HT"
                                                            << "10";
    QTest::newRow("asked late, hides at once") << "TH"
                                               << "10";
    QTest::newRow("time alone keeps it up") << "T"
                                            << "1";
    // A second early request changes nothing, and the time passing then hides the splash.
    QTest::newRow("asking twice early") << "HHT"
                                        << "110";
}

void TestLookWidgets::splashHideRules()
{
    QFETCH(QString, steps);
    QFETCH(QString, visible);

    QPixmap pixmap(200, 100);
    pixmap.fill(Qt::darkBlue);
    // A long minimum time: the test plays the timer's part itself.
    TransparentSplashScreen splash(
        pixmap, QStringLiteral("Version 1.0"), QRect(QPoint(100, 10), QPoint(190, 30)), 1000000);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    for (int i = 0; i < steps.size(); ++i) {
        if (steps.at(i) == QLatin1Char('H'))
            splash.hideWhenReady();
        else
            splash.canHideNow();
        QCOMPARE(splash.isVisible(), visible.at(i) == QLatin1Char('1'));
    }
}

void TestLookWidgets::splashTimerIsInjectable()
{
    QPixmap pixmap(50, 50);
    pixmap.fill(Qt::darkBlue);
    // A minimum time of 0 still waits for the event loop. Just after hideWhenReady the splash
    // stays up and mayHide is false; one processEvents lets the timer fire, which allows the hide
    // and carries out the waiting request.
    TransparentSplashScreen splash(pixmap, QString(), QRect(), 0);
    splash.show();
    splash.hideWhenReady();
    QVERIFY(splash.isVisible());
    QVERIFY(!splash.mayHide());
    QCoreApplication::processEvents();
    QVERIFY(splash.mayHide());
    QVERIFY(!splash.isVisible());
}

void TestLookWidgets::splashDrawsTextRightAlignedWithoutClipping()
{
    QPixmap pixmap(240, 40);
    pixmap.fill(Qt::black);
    // The rectangle spans x 170 to 219, only 50 pixels, which is too narrow for the text. Right
    // alignment must therefore push glyphs left of it, while none may pass x 219.
    const QRect textRect(QPoint(170, 5), QPoint(219, 30));
    TransparentSplashScreen splash(
        pixmap, QStringLiteral("Version 1.0.0 (build 20261212)"), textRect);
    const QImage painted = splash.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(painted.size(), pixmap.size());
    int leftOfRect = 0;
    int rightOfRect = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            // On the black background, a pixel of gray 128 or more counts as text, and only its
            // column relative to the rectangle matters.
            if (qGray(painted.pixel(x, y)) < 128)
                continue;
            if (x < textRect.left())
                ++leftOfRect;
            else if (x > textRect.right())
                ++rightOfRect;
        }
    }
    QVERIFY(leftOfRect > 0);
    QCOMPARE(rightOfRect, 0);
    QVERIFY(splash.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
}

void TestLookWidgets::splashCentresItselfAndSurvivesANullPixmap()
{
    QPixmap pixmap(200, 100);
    pixmap.fill(Qt::darkBlue);
    TransparentSplashScreen splash(pixmap, QStringLiteral("Version 1.0"), QRect(10, 10, 80, 20));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The expected position centres the pixmap using QRect's integer centre, (left+right)/2 minus
    // (size-1)/2. On a 1920 by 1080 screen at the origin, that gives 959 - 99 = 860 across and 539
    // - 49 = 490 down.
    QCOMPARE(splash.pos(),
        QPoint((screen.left() + screen.right()) / 2 - 199 / 2,
            (screen.top() + screen.bottom()) / 2 - 99 / 2));

    // A null pixmap is kept null, and the hide request and the time passing both run on it; since
    // it was never shown, it ends hidden.
    TransparentSplashScreen empty(QPixmap(), QStringLiteral("Version 1.0"), QRect(10, 10, 80, 20));
    QVERIFY(empty.pixmap(Qt::ReturnByValue).isNull());
    empty.hideWhenReady();
    empty.canHideNow();
    QVERIFY(!empty.isVisible());
}

QTEST_MAIN(TestLookWidgets)
#include "tst_lookwidgets.moc"
