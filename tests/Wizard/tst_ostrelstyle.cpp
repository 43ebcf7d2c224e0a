/*
 * Tests OstrelStyle, a QStyle that paints from a folder of PNG pieces plus a skin.cfg text file,
 * by writing small skins into temporary folders and checking rectangles, metrics, palettes, pixels
 * and the glow timer. Most skins are built from single-colour images of distinct sizes, so a
 * sampled pixel or a returned rectangle shows which piece and which arithmetic produced it. Each
 * data-driven test pairs a _data table with a body that fetches the row, builds a fresh style on
 * the folder and compares. The two tests at the end install a style for the whole application and
 * therefore run last.
 */
#include "../Common/HangGuard.h"
#include "AppModel.h"
#include "OstrelStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Fully saturated, distinct opaque colours, so an exact pixel comparison tells the pieces apart.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kMagenta(255, 0, 255);
const QColor kCyan(0, 255, 255);
const QColor kOrange(255, 128, 0);
const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kPurple(128, 0, 128);

// Writes a solid-colour PNG; a failing QVERIFY only returns from this helper, so the calling test
// carries on after a failure.
void writeImage(const QString &folder, const QString &name, const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(folder + QLatin1Char('/') + name, "PNG"));
}

// The QFile closes, and so flushes, when it goes out of scope at the end of the helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Undrawn pixels stay at alpha 0, which the tests read as "nothing drawn".
QImage blankImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Fixes the two base-style metrics the scroll-bar geometry builds on, so the tables below do
// not depend on the base style's version.
class FixedMetricsStyle : public OstrelStyle
{
public:
    using OstrelStyle::OstrelStyle;
    // 14 is the bar thickness and line-button size used in the scroll-bar table, and 27 the
    // shortest slider; every other metric comes from OstrelStyle.
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override
    {
        if (metric == PM_ScrollBarExtent)
            return 14;
        if (metric == PM_ScrollBarSliderMin)
            return 27;
        return OstrelStyle::pixelMetric(metric, option, widget);
    }
};

// Keeps the alpha, so comparing with the opaque constants also checks that the pixel is fully
// covered.
QColor pixel(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// The skin's own colours: a light window with dark text, and white text for the dark buttons
// that turns almost into the window colour when disabled.
QPalette lightWindowPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(244, 245, 247));
    palette.setColor(QPalette::WindowText, QColor(35, 39, 46));
    palette.setColor(QPalette::Button, QColor(232, 235, 239));
    palette.setColor(QPalette::ButtonText, kWhite);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 156, 165));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(240, 243, 247));
    return palette;
}

// The four widget kinds whose text colour is checked; Q_DECLARE_METATYPE below lets the enum be a
// QTest column.
enum class Labelled { TextToolButton, FlatPushButton, MenuBarItem, DarkPushButton };

// A widget of the kind showing `text`, styled by `style`; a disabled menu-bar item is a disabled
// menu in an enabled bar, as applications show it.
std::unique_ptr<QWidget> makeLabelled(
    Labelled kind, const QString &text, bool enabled, QStyle *style, const QPalette &palette)
{
    std::unique_ptr<QWidget> widget;
    // Every enumerator has a case, so widget is set before it is used after the switch.
    switch (kind) {
    case Labelled::TextToolButton: {
        auto *tool = new QToolButton;
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setAutoRaise(true);
        tool->setText(text);
        widget.reset(tool);
        break;
    }
    case Labelled::FlatPushButton:
    case Labelled::DarkPushButton: {
        auto *button = new QPushButton(text);
        button->setFlat(kind == Labelled::FlatPushButton);
        widget.reset(button);
        break;
    }
    case Labelled::MenuBarItem: {
        auto *bar = new QMenuBar;
        // A non-native bar paints its own items, so render() below captures them.
        bar->setNativeMenuBar(false);
        QMenu *menu = bar->addMenu(text);
        menu->menuAction()->setEnabled(enabled);
        widget.reset(bar);
        break;
    }
    }
    widget->setStyle(style);
    widget->setPalette(palette);
    // A large bold font gives strokes wide enough that their centres hold the pure pen colour.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    widget->setFont(font);
    // The menu bar itself stays enabled; only its menu was disabled above.
    if (kind != Labelled::MenuBarItem)
        widget->setEnabled(enabled);
    // The bare and labelled widgets get the same size, so their renderings line up pixel for
    // pixel.
    widget->setFixedSize(160, 48);
    return widget;
}

// The image is filled with the window colour first; render gets DrawChildren but not
// DrawWindowBackground, so the widget does not paint its own background over that fill.
QImage renderOnWindow(QWidget *widget, const QColor &window)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(window);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Sum of the RGB channel differences, 0 to 765; alpha is ignored.
int colourDistance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

} // namespace

Q_DECLARE_METATYPE(Labelled)

class TestOstrelStyle : public QObject
{
    Q_OBJECT

private slots:
    void generatedSkinIsCompleteAndLoads();
    void missingOrBrokenSkinDrawsNothing();
    void skinConfig_data();
    void skinConfig();
    void nineSlice_data();
    void nineSlice();
    void glowFollowsItsPhase_data();
    void glowFollowsItsPhase();
    void glowTimerIntervalIsInjectable();
    void glowRunsOnlyWhileADefaultButtonShows();
    void glowRepaintsOnlyVisibleDefaultButtons();
    void glowListForgetsDestroyedButtons();
    void scrollBarRects_data();
    void scrollBarRects();
    void tabMetrics_data();
    void tabMetrics();
    void tabSizes_data();
    void tabSizes();
    void tabShape_data();
    void tabShape();
    void tabWidgetGeometry();
    void primitiveImages_data();
    void primitiveImages();
    void comboArrowFollowsTheWidget();
    void progressBar_data();
    void progressBar();
    void labelTextReadsOnItsBackground_data();
    void labelTextReadsOnItsBackground();
    void polishSetsFontsAndColours();
    // Last: these install the style for the whole application.
    void installedStyleSetsTheApplicationPalette();
    void editionInstallsAFreshStyle();

private:
    // A skin with distinct, small, single-coloured tab and scroll-bar pieces.
    void writeTabAndScrollSkin(const QString &folder);
};

void TestOstrelStyle::generatedSkinIsCompleteAndLoads()
{
    // The real default skin, not a temporary one.
    const QString folder = OstrelStyle::defaultSkinFolder();
    OstrelStyle style;
    const QStringList components = OstrelStyle::componentNames();
    QCOMPARE(components.size(), int(OstrelStyle::DrawnComponentCount));
    int files = 0;
    // Every component, state and piece combination must exist on disk and load at the same size as
    // the file.
    for (int c = 0; c < components.size(); ++c) {
        const QStringList states = OstrelStyle::stateNames(c);
        const QStringList pieces = OstrelStyle::pieceNames(c);
        for (int s = 0; s < states.size(); ++s) {
            for (int p = 0; p < pieces.size(); ++p) {
                const QString file = folder + QLatin1Char('/') + components.at(c) + states.at(s)
                    + pieces.at(p) + QStringLiteral(".png");
                const QImage onDisk(file);
                QVERIFY2(!onDisk.isNull(), qPrintable(file));
                const QImage &loaded = style.imageAt(c, s, p);
                QVERIFY2(!loaded.isNull(), qPrintable(file));
                QCOMPARE(loaded.size(), onDisk.size());
                ++files;
            }
        }
    }
    // Two five-state button sets, two tab sets, the scroll bar and seven two-state frames.
    QCOMPARE(files, 2 * 5 * 9 + 2 * 2 * 14 + 2 * 12 + 7 * 2 * 9);
    // Single images are only checked to exist and load.
    for (const QString &name : OstrelStyle::singleImageNames()) {
        QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY2(!style.singleImage(name).isNull(), qPrintable(name));
    }

    // The palette of skin.cfg is the application palette the style hands out.
    QFile config(folder + QStringLiteral("/skin.cfg"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QColor window;
    while (!config.atEnd()) {
        // simplified() makes runs of whitespace single spaces; only a five-word "palette window r
        // g b" line counts, and the last one wins.
        const QList<QByteArray> words = config.readLine().simplified().split(' ');
        if (words.size() == 5 && words.at(0) == "palette" && words.at(1) == "window")
            window = QColor(words.at(2).toInt(), words.at(3).toInt(), words.at(4).toInt());
    }
    QVERIFY(window.isValid());
    QCOMPARE(style.applicationPalette().color(QPalette::Active, QPalette::Window), window);
    // The default skin gives the large tab set a positive encroachment.
    QVERIFY(style.encroachment(OstrelStyle::TabsLarge) > 0);
}

void TestOstrelStyle::missingOrBrokenSkinDrawsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An unreadable image and an unreadable skin.cfg (a folder) are the same as missing ones.
    writeFile(dir.path() + QStringLiteral("/ButtonEnabledTL.png"), "not a png at all");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("skin.cfg")));

    OstrelStyle style(dir.path());
    // Nothing loads, so every image is null.
    QVERIFY(style.imageAt(OstrelStyle::Button, 0, OstrelStyle::TL).isNull());
    // An out-of-range piece index (99) or component (42) gives a null image.
    QVERIFY(style.getImageFor(OstrelStyle::ScrollBar, QStyle::State_Enabled, 99).isNull());
    QVERIFY(style.getImageFor(42, QStyle::State_Enabled, 0).isNull());
    // Metrics taken from the skin's images fall to 0 when the images are missing.
    QCOMPARE(style.pixelMetric(QStyle::PM_IndicatorWidth), 0);
    QCOMPARE(style.pixelMetric(QStyle::PM_ButtonMargin), 0);
    QCOMPARE(style.encroachment(OstrelStyle::TabsLarge), 0);
    // With no readable skin.cfg, the style hands out the application's own palette.
    QCOMPARE(style.applicationPalette(), QGuiApplication::palette());

    QImage canvas = blankImage(QSize(60, 30));
    canvas.fill(kPurple);
    // QImage copies share data until written, so before keeps the purple fill once the painter
    // changes canvas.
    const QImage before = canvas;
    {
        QPainter painter(&canvas);
        QStyleOptionButton button;
        button.rect = canvas.rect();
        button.state = QStyle::State_Enabled;
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter);
        style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &button, &painter);
        QStyleOptionSlider slider;
        slider.rect = canvas.rect();
        slider.orientation = Qt::Horizontal;
        slider.maximum = 10;
        // A zero page step and an empty skin must still leave the canvas unchanged.
        slider.pageStep = 0;
        style.drawControl(QStyle::CE_ScrollBarSlider, &slider, &painter);
        style.drawControl(QStyle::CE_ScrollBarAddLine, &slider, &painter);
    }
    QCOMPARE(canvas, before);
}

void TestOstrelStyle::skinConfig_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("component"); // -1: the application palette
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("active"); // invalid: unchanged
    QTest::addColumn<QColor>("inactive"); // invalid: unchanged
    QTest::addColumn<QColor>("disabled"); // invalid: unchanged
    QTest::addColumn<int>("tabsLargeEncroachment");

    // An invalid colour in a row means "same as the application palette".
    const QColor none;
    const QColor c(10, 20, 30);
    const int app = -1;
    const int window = QPalette::Window;
    // The first rows show that palette keywords ignore case and that runs of spaces and a trailing
    // CR are tolerated.
    QTest::newRow("window in every group")
        << QByteArray("palette window 10 20 30\n") << app << window << c << c << c << 0;
    QTest::newRow("keywords in capitals")
        << QByteArray("PALETTE WINDOW 10 20 30\n") << app << window << c << c << c << 0;
    QTest::newRow("extra spaces") << QByteArray("  palette   window  10 20   30  \r\n") << app
                                  << window << c << c << c << 0;
    // A disabled- or disabled_ prefix sets only the Disabled group, a normal prefix (with or
    // without a slash) only Active, and no prefix sets all three.
    QTest::newRow("disabled hyphen") << QByteArray("palette disabled-text 10 20 30\n") << app
                                     << int(QPalette::Text) << none << none << c << 0;
    QTest::newRow("DISABLED underscore") << QByteArray("palette DISABLED_Text 10 20 30\n") << app
                                         << int(QPalette::Text) << none << none << c << 0;
    QTest::newRow("normal is active only")
        << QByteArray("palette normalhighlight 10 20 30\n") << app << int(QPalette::Highlight) << c
        << none << none << 0;
    QTest::newRow("normal slash window")
        << QByteArray("palette normal/window 10 20 30") << app << window << c << none << none << 0;
    // A palette line with the wrong word count is ignored completely.
    QTest::newRow("four words ignored")
        << QByteArray("palette window 10 20\n") << app << window << none << none << none << 0;
    QTest::newRow("unknown role dropped")
        << QByteArray("palette tooltipbase 10 20 30\n") << app << int(QPalette::ToolTipBase) << none
        << none << none << 0;
    // The style does not split on a tab, so this line does not parse and nothing changes.
    QTest::newRow("tab is no separator")
        << QByteArray("palette\twindow 10 20 30\n") << app << window << none << none << none << 0;
    // A non-numeric channel reads as 0, and out-of-range channels are clamped to 0..255.
    QTest::newRow("non-numeric colour is 0")
        << QByteArray("palette window x 20 30\n") << app << window << QColor(0, 20, 30)
        << QColor(0, 20, 30) << QColor(0, 20, 30) << 0;
    QTest::newRow("out of range clamped")
        << QByteArray("palette window 300 -5 30\n") << app << window << QColor(255, 0, 30)
        << QColor(255, 0, 30) << QColor(255, 0, 30) << 0;
    QTest::newRow("text up to a NUL")
        << QByteArray("palette window 10 20 30\0 junk\n", 29) << app << window << c << c << c << 0;
    QTest::newRow("long line continues as further lines")
        << (QByteArray(5000, 'x') + "\npalette window 10 20 30\n") << app << window << c << c << c
        << 0;
    // A component's palette line has six words, the component name first; it sets that component's
    // palette and leaves the application palette as it was.
    QTest::newRow("component palette") << QByteArray("Button palette window 10 20 30\n")
                                       << int(OstrelStyle::Button) << window << c << c << c << 0;
    QTest::newRow("component palette leaves application palette")
        << QByteArray("button palette window 10 20 30\n") << app << window << none << none << none
        << 0;
    // Six words are needed here, so this five-word line is ignored.
    QTest::newRow("component palette of five words ignored")
        << QByteArray("Button palette window 10 20\n") << int(OstrelStyle::Button) << window << none
        << none << none << 0;
    // Encroachment lines are "<set> encroachment <n>"; a CRLF ending and any letter case are
    // accepted.
    QTest::newRow("encroachment with CRLF")
        << QByteArray("TabsLarge encroachment 5\r\n") << app << window << none << none << none << 5;
    QTest::newRow("encroachment any case")
        << QByteArray("tabslarge ENCROACHMENT 7\n") << app << window << none << none << none << 7;
    QTest::newRow("non-numeric encroachment is 0")
        << QByteArray("TabsLarge encroachment 5\nTabsLarge encroachment abc\n") << app << window
        << none << none << none << 0;
    // A line with no value leaves the earlier 5 in place.
    QTest::newRow("encroachment without value changes nothing")
        << QByteArray("TabsLarge encroachment 5\nTabsLarge encroachment\n") << app << window << none
        << none << none << 5;
    // An unknown component name is ignored.
    QTest::newRow("unknown component ignored")
        << QByteArray("Slider encroachment 5\n") << app << window << none << none << none << 0;
}

void TestOstrelStyle::skinConfig()
{
    QFETCH(QByteArray, config);
    QFETCH(int, component);
    QFETCH(int, role);
    QFETCH(QColor, active);
    QFETCH(QColor, inactive);
    QFETCH(QColor, disabled);
    QFETCH(int, tabsLargeEncroachment);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.path() + QStringLiteral("/skin.cfg"), config);
    OstrelStyle style(dir.path());

    // Any colour that skin.cfg does not set must equal the application palette.
    const QPalette before = QGuiApplication::palette();
    const QPalette after = component < 0
        ? style.applicationPalette()
        : style.componentPalette(OstrelStyle::DrawnComponent(component));
    const auto colourRole = QPalette::ColorRole(role);
    // Uses the row's colour if it is valid, otherwise the baseline colour of that group.
    const auto expect = [&](QPalette::ColorGroup group, const QColor &wanted) {
        return wanted.isValid() ? wanted : before.color(group, colourRole);
    };
    QCOMPARE(after.color(QPalette::Active, colourRole), expect(QPalette::Active, active));
    QCOMPARE(after.color(QPalette::Inactive, colourRole), expect(QPalette::Inactive, inactive));
    QCOMPARE(after.color(QPalette::Disabled, colourRole), expect(QPalette::Disabled, disabled));
    QCOMPARE(style.encroachment(OstrelStyle::TabsLarge), tabsLargeEncroachment);
}

void TestOstrelStyle::nineSlice_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("cornersOnly");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected"); // invalid: nothing drawn

    // Pieces: TL 2x2 red, T 1x2 green, TR 3x2 blue, R 3x1 yellow, BR 3x3 magenta,
    // B 1x2 cyan, BL 2x2 orange, L 2x1 grey, Fill 1x1 white; the Disabled TL is purple.
    const QRect r(5, 3, 12, 10); // right 16, bottom 12: xR 14, yB 11
    const QColor none;
    QTest::newRow("TL at the origin") << r << false << false << QPoint(5, 3) << kRed;
    QTest::newRow("TL keeps its size") << r << false << false << QPoint(6, 4) << kRed;
    QTest::newRow("T stretched") << r << false << false << QPoint(7, 3) << kGreen;
    QTest::newRow("T to the right corner") << r << false << false << QPoint(13, 4) << kGreen;
    QTest::newRow("TR by its width") << r << false << false << QPoint(14, 3) << kBlue;
    QTest::newRow("R stretched") << r << false << false << QPoint(16, 8) << kYellow;
    // TR starts at xR 14 = right 16 - TR width 3 + 1, and BR's top is yB 11 = bottom 12 - BL
    // height 2 + 1, so BR is placed by other pieces' sizes.
    QTest::newRow("BR placed by TR width and BL height")
        << r << false << false << QPoint(14, 11) << kMagenta;
    // BR is drawn at its own 3x3 size, so row 13 is filled even though it lies below the rect's
    // bottom 12.
    QTest::newRow("BR keeps its own size below BL's height")
        << r << false << false << QPoint(14, 13) << kMagenta;
    QTest::newRow("B stretched") << r << false << false << QPoint(10, 12) << kCyan;
    QTest::newRow("BL") << r << false << false << QPoint(5, 12) << kOrange;
    QTest::newRow("L stretched") << r << false << false << QPoint(6, 10) << kGrey;
    QTest::newRow("Fill stretched") << r << false << false << QPoint(10, 7) << kWhite;
    QTest::newRow("outside untouched") << r << false << false << QPoint(4, 3) << none;
    // The disabled set has only TL, and the edges draw nothing instead of using the enabled edges.
    QTest::newRow("disabled corner image") << r << false << true << QPoint(5, 3) << kPurple;
    QTest::newRow("disabled edges fall back to nothing")
        << r << false << true << QPoint(10, 3) << none;
    QTest::newRow("corners only: corner") << r << true << false << QPoint(5, 3) << kRed;
    QTest::newRow("corners only: no edge") << r << true << false << QPoint(10, 3) << none;
    QTest::newRow("corners only: no fill") << r << true << false << QPoint(10, 7) << none;
    // 4x4: too small for the corners, each corner keeps to its own quadrant.
    const QRect s(0, 0, 4, 4);
    QTest::newRow("small: TL quadrant") << s << false << false << QPoint(1, 1) << kRed;
    // TR would start at x 1 (4 - 3) but is clipped to the right half, so x 1 still shows TL.
    QTest::newRow("small: TR clipped off TL") << s << false << false << QPoint(1, 0) << kRed;
    QTest::newRow("small: TR own half") << s << false << false << QPoint(2, 0) << kBlue;
    QTest::newRow("small: BL") << s << false << false << QPoint(0, 3) << kOrange;
    QTest::newRow("small: BR") << s << false << false << QPoint(3, 3) << kMagenta;
}

void TestOstrelStyle::nineSlice()
{
    QFETCH(QRect, rect);
    QFETCH(bool, cornersOnly);
    QFETCH(bool, disabled);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString f = dir.path();
    // Corner pieces are always written; the edges and Fill only when the row is not corners-only.
    writeImage(f, QStringLiteral("FrameThinEnabledTL.png"), QSize(2, 2), kRed);
    writeImage(f, QStringLiteral("FrameThinEnabledTR.png"), QSize(3, 2), kBlue);
    writeImage(f, QStringLiteral("FrameThinEnabledBR.png"), QSize(3, 3), kMagenta);
    writeImage(f, QStringLiteral("FrameThinEnabledBL.png"), QSize(2, 2), kOrange);
    writeImage(f, QStringLiteral("FrameThinDisabledTL.png"), QSize(2, 2), kPurple);
    if (!cornersOnly) {
        writeImage(f, QStringLiteral("FrameThinEnabledT.png"), QSize(1, 2), kGreen);
        writeImage(f, QStringLiteral("FrameThinEnabledR.png"), QSize(3, 1), kYellow);
        writeImage(f, QStringLiteral("FrameThinEnabledB.png"), QSize(1, 2), kCyan);
        writeImage(f, QStringLiteral("FrameThinEnabledL.png"), QSize(2, 1), kGrey);
        writeImage(f, QStringLiteral("FrameThinEnabledFill.png"), QSize(1, 1), kWhite);
    }
    OstrelStyle style(f);
    QImage canvas = blankImage(QSize(24, 16));
    {
        QPainter painter(&canvas);
        QStyleOption option;
        option.rect = rect;
        // State_Raised without State_Enabled selects the Disabled images.
        option.state = disabled ? QStyle::State_Raised : QStyle::State_Enabled;
        style.drawBorder(&painter, OstrelStyle::FrameThin, &option);
    }
    const QColor got = pixel(canvas, at.x(), at.y());
    // An invalid expected colour means the pixel must still be transparent.
    if (expected.isValid())
        QCOMPARE(got, expected);
    else
        QCOMPARE(got.alpha(), 0);
}

void TestOstrelStyle::glowFollowsItsPhase_data()
{
    // ticks is the number of direct onGlowTimerUpdate calls; each call advances the phase one
    // step.
    QTest::addColumn<int>("ticks");
    QTest::addColumn<double>("glow");
    QTest::addColumn<double>("maxPhase");

    // After at least one tick, the rows fit 0.5 + 0.5 * sin(phase) with steps of 6.283 / 60: 15
    // steps ≈ π/2 gives 1.0, 30 gives 0.5, 45 gives 0.0; with no tick the glow is 0.
    QTest::newRow("starts dark") << 0 << 0.0 << 0.0;
    QTest::newRow("quarter cycle bright") << 15 << 1.0 << 1.58;
    QTest::newRow("half cycle middle") << 30 << 0.5 << 3.15;
    QTest::newRow("three quarters dark") << 45 << 0.0 << 4.72;
    // Sixty steps of 6.283 / 60 make one cycle; the phase wraps back below one step or two.
    QTest::newRow("wrapped once") << 61 << 0.5 + 0.5 * std::sin(6.283 / 60) << 0.21;
    QTest::newRow("bright again after wrapping") << 75 << 1.0 << 1.58;
}

void TestOstrelStyle::glowFollowsItsPhase()
{
    QFETCH(int, ticks);
    QFETCH(double, glow);
    QFETCH(double, maxPhase);

    QTemporaryDir dir;
    // The second argument is the glow timer interval in ms; a million keeps the real timer from
    // firing, so only the calls below move the phase.
    OstrelStyle style(dir.path(), 1000000);
    for (int i = 0; i < ticks; ++i)
        style.onGlowTimerUpdate();
    // Allows 0.01 of rounding and prints the actual value if the check fails.
    QVERIFY2(qAbs(style.glowValue() - glow) < 0.01, qPrintable(QString::number(style.glowValue())));
    QVERIFY(style.glowPhase() >= 0.0);
    QVERIFY(style.glowPhase() <= maxPhase);
}

void TestOstrelStyle::glowTimerIntervalIsInjectable()
{
    QTemporaryDir dir;
    {
        OstrelStyle style(dir.path());
        // Without the argument the interval is 33 ms.
        QCOMPARE(style.glowTimerInterval(), 33);
    }
    // 0 is accepted as given.
    OstrelStyle style(dir.path(), 0);
    QCOMPARE(style.glowTimerInterval(), 0);
}

// A program with no glowing button on screen (the tray, a hidden window) is not woken 30 times
// a second: the glow runs from the first paint of a default button until none is shown.
void TestOstrelStyle::glowRunsOnlyWhileADefaultButtonShows()
{
    QTemporaryDir dir;
    // With interval 0 a running timer fires on every pass of the event loop, so the phase rises
    // quickly once the glow starts.
    OstrelStyle style(dir.path(), 0);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *plain = new QPushButton(QStringLiteral("Back"));
    layout->addWidget(plain);
    plain->setStyle(&style);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // A shown button that is not default neither starts the timer nor moves the phase.
    QVERIFY(!style.isGlowTimerRunning());
    QCOMPARE(style.glowPhase(), 0.0);

    auto *next = new QPushButton(QStringLiteral("Next"));
    layout->addWidget(next);
    next->setStyle(&style);
    // Once the default button is shown and painted, the timer must start and the phase must move.
    next->setDefault(true);
    next->show();
    QTRY_VERIFY_WITH_TIMEOUT(style.isGlowTimerRunning(), kHangGuardMs);
    QTRY_VERIFY_WITH_TIMEOUT(style.glowPhase() > 0.0, kHangGuardMs);

    // Hiding the only default button must stop the timer.
    next->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!style.isGlowTimerRunning(), kHangGuardMs);
}

class PaintCounter : public QObject
{
public:
    int paints = 0;
    // Counts paint events and returns false, so the widget still paints.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void TestOstrelStyle::glowRepaintsOnlyVisibleDefaultButtons()
{
    QTemporaryDir dir;
    // The huge interval means only the manual tick below causes repaints.
    OstrelStyle style(dir.path(), 1000000);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *defaultButton = new QPushButton(QStringLiteral("Next"));
    auto *plainButton = new QPushButton(QStringLiteral("Back"));
    auto *hiddenDefault = new QPushButton(QStringLiteral("Hidden"));
    for (QPushButton *button : {defaultButton, plainButton, hiddenDefault}) {
        layout->addWidget(button);
        button->setStyle(&style);
    }
    defaultButton->setDefault(true);
    hiddenDefault->setDefault(true);
    window.show();
    // Hidden right after show, so this default button never appears on screen.
    hiddenDefault->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    PaintCounter onDefault, onPlain, onHidden;
    defaultButton->installEventFilter(&onDefault);
    plainButton->installEventFilter(&onPlain);
    hiddenDefault->installEventFilter(&onHidden);
    // The counts are read right after the call, with no event processing in between, so the
    // repaint must happen inside onGlowTimerUpdate.
    style.onGlowTimerUpdate();
    QCOMPARE(onDefault.paints, 1);
    QCOMPARE(onPlain.paints, 0);
    QCOMPARE(onHidden.paints, 0);
}

void TestOstrelStyle::glowListForgetsDestroyedButtons()
{
    QTemporaryDir dir;
    OstrelStyle style(dir.path(), 1000000);
    auto *button = new QPushButton;
    // Polishing twice lists the button twice; deleting it must remove both entries.
    style.polish(button);
    style.polish(button);
    QCOMPARE(style.glowListCount(button), 2);
    const QPushButton *gone = button;
    delete button;
    QCOMPARE(style.glowListCount(gone), 0);
    style.onGlowTimerUpdate(); // would touch the destroyed button if it were still listed
}

void TestOstrelStyle::writeTabAndScrollSkin(const QString &f)
{
    const struct
    {
        const char *name;
        QSize size;
        QColor colour;
    } pieces[] = {
        // Rounded tabs: selected (Enabled) and unselected (Disabled) caps differ in size.
        {"TabsSmallEnabledIIL", {5, 30}, kRed},
        {"TabsSmallEnabledIL", {3, 30}, kOrange},
        {"TabsSmallEnabledIT", {2, 30}, kGreen},
        {"TabsSmallEnabledIR", {4, 30}, kCyan},
        {"TabsSmallEnabledIIR", {6, 30}, kBlue},
        {"TabsSmallEnabledL", {2, 2}, kGrey},
        {"TabsSmallEnabledR", {3, 2}, kGrey},
        {"TabsSmallEnabledB", {2, 6}, kGrey},
        {"TabsSmallDisabledIIL", {7, 28}, kRed},
        {"TabsSmallDisabledIL", {2, 28}, kOrange},
        {"TabsSmallDisabledIT", {2, 28}, kGreen},
        {"TabsSmallDisabledIR", {3, 28}, kCyan},
        {"TabsSmallDisabledIIR", {8, 28}, kBlue},
        // Triangular tabs.
        {"TabsLargeEnabledIIL", {9, 40}, kRed},
        {"TabsLargeEnabledIL", {4, 40}, kOrange},
        {"TabsLargeEnabledIT", {2, 40}, kGreen},
        {"TabsLargeEnabledIR", {5, 40}, kCyan},
        {"TabsLargeEnabledIIR", {10, 40}, kBlue},
        {"TabsLargeEnabledL", {4, 2}, kGrey},
        {"TabsLargeEnabledR", {5, 2}, kGrey},
        {"TabsLargeEnabledB", {2, 7}, kGrey},
        // Scroll-bar track caps: horizontal widths 4 and 6, vertical heights 3 and 5.
        {"ScrollBarHTrackCap1", {4, 14}, kGrey},
        {"ScrollBarHTrackCap2", {6, 14}, kGrey},
        {"ScrollBarVTrackCap1", {14, 3}, kGrey},
        {"ScrollBarVTrackCap2", {14, 5}, kGrey},
    };
    for (const auto &piece : pieces)
        writeImage(f, QLatin1String(piece.name) + QStringLiteral(".png"), piece.size, piece.colour);
    // Encroachment 4 for the large set and 2 for the small one feeds the tab arithmetic in the
    // tables below.
    writeFile(
        f + QStringLiteral("/skin.cfg"), "TabsLarge encroachment 4\nTabsSmall encroachment 2\n");
}

void TestOstrelStyle::scrollBarRects_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("subControl");
    QTest::addColumn<QRect>("expected");

    // Enum values are stored as ints in the columns and cast back in the test body.
    const int h = Qt::Horizontal;
    const int v = Qt::Vertical;
    const int ltr = Qt::LeftToRight;
    const int rtl = Qt::RightToLeft;
    // Horizontal bar 200 x 14 with caps 4 and 6: travel maxlen = 200 - 32 - 4 - 6 = 158,
    // the slider starts at pos + 4 + 17; extent 14, minimum slider 27.
    QTest::newRow("sub-line button") << h << ltr << 0 << 100 << 20 << 0
                                     << int(QStyle::SC_ScrollBarSubLine) << QRect(0, 0, 14, 14);
    // Add-line is 200 - 16 = 184, 14 wide inside a 16-px slot.
    QTest::newRow("add-line in the 16-px slot")
        << h << ltr << 0 << 100 << 20 << 0 << int(QStyle::SC_ScrollBarAddLine)
        << QRect(184, 0, 14, 14);
    // The slider starts at 4 + 17 = 21; its length would be 158 * 20 / 120 = 26, which is raised
    // to 27.
    QTest::newRow("short slider raised to the minimum")
        << h << ltr << 0 << 100 << 20 << 0 << int(QStyle::SC_ScrollBarSlider)
        << QRect(21, 0, 27, 14);
    // The sub-page runs from the groove start at 14 up to the slider at 21.
    QTest::newRow("sub-page before the slider")
        << h << ltr << 0 << 100 << 20 << 0 << int(QStyle::SC_ScrollBarSubPage)
        << QRect(14, 0, 7, 14);
    QTest::newRow("add-page after the slider")
        << h << ltr << 0 << 100 << 20 << 0 << int(QStyle::SC_ScrollBarAddPage)
        << QRect(48, 0, 124, 14);
    QTest::newRow("groove moved by the extent")
        << h << ltr << 0 << 100 << 20 << 0 << int(QStyle::SC_ScrollBarGroove)
        << QRect(14, 0, 200, 14);
    // 158 * 100 / (100 + 100) = 79.
    QTest::newRow("proportional slider") << h << ltr << 0 << 100 << 100 << 0
                                         << int(QStyle::SC_ScrollBarSlider) << QRect(21, 0, 79, 14);
    // At the maximum the slider starts at 21 + 158 - 27 = 152.
    QTest::newRow("slider at the end") << h << ltr << 0 << 100 << 20 << 100
                                       << int(QStyle::SC_ScrollBarSlider) << QRect(152, 0, 27, 14);
    // With minimum equal to maximum the slider fills the whole 158-px travel.
    QTest::newRow("no range fills the travel")
        << h << ltr << 5 << 5 << 20 << 5 << int(QStyle::SC_ScrollBarSlider)
        << QRect(21, 0, 158, 14);
    // Range plus page step, 0x80000000, does not fit in an int; the slider still gets the minimum
    // length.
    QTest::newRow("huge range gets the minimum")
        << h << ltr << 0 << 0x40000000 << 0x40000000 << 0 << int(QStyle::SC_ScrollBarSlider)
        << QRect(21, 0, 27, 14);
    // Minimum above maximum also gives the minimum length.
    QTest::newRow("empty range plus page step")
        << h << ltr << 1 << 0 << 1 << 0 << int(QStyle::SC_ScrollBarSlider) << QRect(21, 0, 27, 14);
    QTest::newRow("range plus page step beyond int")
        << h << ltr << 0 << INT_MAX << INT_MAX << 0 << int(QStyle::SC_ScrollBarSlider)
        << QRect(21, 0, 27, 14);
    // Mirrored: the sub-line button moves to 200 - 14 = 186, and the slider to 200 - 21 - 27 =
    // 152.
    QTest::newRow("right-to-left mirrored")
        << h << rtl << 0 << 100 << 20 << 0 << int(QStyle::SC_ScrollBarSubLine)
        << QRect(186, 0, 14, 14);
    QTest::newRow("right-to-left slider")
        << h << rtl << 0 << 100 << 20 << 0 << int(QStyle::SC_ScrollBarSlider)
        << QRect(152, 0, 27, 14);
    // Vertical bar 14 x 150 with caps 3 and 5: maxlen = 110, slider from pos + 20.
    QTest::newRow("vertical slider") << v << ltr << 0 << 100 << 10 << 0
                                     << int(QStyle::SC_ScrollBarSlider) << QRect(0, 20, 14, 27);
    QTest::newRow("vertical add-line") << v << ltr << 0 << 100 << 10 << 0
                                       << int(QStyle::SC_ScrollBarAddLine) << QRect(0, 134, 14, 14);
    QTest::newRow("vertical slider at the end")
        << v << ltr << 0 << 100 << 10 << 100 << int(QStyle::SC_ScrollBarSlider)
        << QRect(0, 103, 14, 27);
}

void TestOstrelStyle::scrollBarRects()
{
    QFETCH(int, orientation);
    QFETCH(int, direction);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, position);
    QFETCH(int, subControl);
    QFETCH(QRect, expected);

    QTemporaryDir dir;
    writeTabAndScrollSkin(dir.path());
    FixedMetricsStyle style(dir.path());

    QStyleOptionSlider option;
    option.orientation = Qt::Orientation(orientation);
    option.direction = Qt::LayoutDirection(direction);
    // These sizes are the 200 x 14 and 14 x 150 bars that the table's arithmetic assumes.
    option.rect = orientation == Qt::Horizontal ? QRect(0, 0, 200, 14) : QRect(0, 0, 14, 150);
    option.minimum = minimum;
    option.maximum = maximum;
    option.pageStep = pageStep;
    option.sliderPosition = position;
    // Position and value are set alike, so the row's position holds whichever field the style
    // reads.
    option.sliderValue = position;
    QCOMPARE(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SubControl(subControl)),
        expected);
}

void TestOstrelStyle::tabMetrics_data()
{
    QTest::addColumn<int>("shape"); // -1: no tab option
    QTest::addColumn<QByteArray>("config"); // skin.cfg; empty: the test skin's own
    QTest::addColumn<int>("hSpace");
    QTest::addColumn<int>("vSpace");
    QTest::addColumn<int>("overlap");
    QTest::addColumn<int>("paneHeight"); // of a tab widget of the same set, contents 50 high

    const QByteArray own;
    // Large set: hSpace is IL 4 + IR 5; vSpace is tab height 40 - 2 - encroachment 4; overlap is
    // the encroachment; the pane is contents + tab height - encroachment + B height 7.
    QTest::newRow("no option: large set")
        << -1 << own << 5 + 4 << 40 - 2 - 4 << 4 << 50 + 40 - 4 + 7;
    // Small set: IL 3 + IR 4; 30 - 2 - 2; 50 + 30 - 2 + B height 6.
    QTest::newRow("rounded: small set")
        << int(QTabBar::RoundedNorth) << own << 4 + 3 << 30 - 2 - 2 << 2 << 50 + 30 - 2 + 6;
    // The west shape gives the same small-set numbers as north.
    QTest::newRow("rounded west: small set")
        << int(QTabBar::RoundedWest) << own << 7 << 26 << 2 << 84;
    // Triangular shapes use the large set.
    QTest::newRow("triangular: large set")
        << int(QTabBar::TriangularSouth) << own << 9 << 34 << 4 << 93;
    // The encroachment is bounded to the height of the set's tab image (40 and 30).
    QFile intMin(QStringLiteral(WIZARD_FIXTURES "/skin-encroachment-intmin.cfg"));
    QVERIFY(intMin.open(QIODevice::ReadOnly));
    // INT_MIN is clamped to 0: overlap 0, vSpace 38, pane 50 + 40 + 7.
    QTest::newRow("encroachment INT_MIN")
        << -1 << intMin.readAll() << 9 << 40 - 2 << 0 << 50 + 40 + 7;
    QTest::newRow("encroachment INT_MAX")
        << int(QTabBar::RoundedNorth) << QByteArray("TabsSmall encroachment 2147483647\n") << 7
        << 30 - 2 - 30 << 30 << 50 + 6;
    QTest::newRow("encroachment as tall as the tab")
        << -1 << QByteArray("TabsLarge encroachment 40\n") << 9 << -2 << 40 << 50 + 7;
}

void TestOstrelStyle::tabMetrics()
{
    QFETCH(int, shape);
    QFETCH(QByteArray, config);
    QFETCH(int, hSpace);
    QFETCH(int, vSpace);
    QFETCH(int, overlap);
    QFETCH(int, paneHeight);

    QTemporaryDir dir;
    writeTabAndScrollSkin(dir.path());
    if (!config.isEmpty())
        writeFile(dir.path() + QStringLiteral("/skin.cfg"), config);
    OstrelStyle style(dir.path());
    QStyleOptionTab tab;
    // With shape -1 the metrics get a null option; the tab still holds shape 0 for the frame
    // below.
    tab.shape = QTabBar::Shape(qMax(shape, 0));
    const QStyleOption *option = shape < 0 ? nullptr : &tab;
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarTabHSpace, option), hSpace);
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarTabVSpace, option), vSpace);
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarBaseOverlap, option), overlap);
    // Base height and horizontal shift are 0 for every row.
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarBaseHeight, option), 0);
    QCOMPARE(style.pixelMetric(QStyle::PM_TabBarTabShiftHorizontal, option), 0);
    QStyleOptionTabWidgetFrame frame;
    // For null-option rows the frame uses TriangularNorth, so the pane height uses the large set
    // like the metrics.
    frame.shape = shape < 0 ? QTabBar::TriangularNorth : tab.shape;
    QCOMPARE(
        style.sizeFromContents(QStyle::CT_TabWidget, &frame, QSize(100, 50)).height(), paneHeight);
}

void TestOstrelStyle::tabSizes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QSize>("expected");

    const int ltr = Qt::LeftToRight;
    const int rtl = Qt::RightToLeft;
    const int north = QTabBar::RoundedNorth;
    // Contents 50 x 20; width adds both caps and the shape's horizontal space.
    QTest::newRow("only tab, selected")
        << north << true << int(QStyleOptionTab::OnlyOneTab) << ltr << QSize(50 + 5 + 6 + 7, 30);
    // Unselected tabs use the Disabled caps and their 28-px height; a middle tab takes the inner
    // caps IL 2 + IR 3.
    QTest::newRow("middle tab, unselected")
        << north << false << int(QStyleOptionTab::Middle) << ltr << QSize(50 + 2 + 3 + 7, 28);
    // The first tab takes the outer left cap IIL 7 and the inner right cap IR 3.
    QTest::newRow("first tab, unselected")
        << north << false << int(QStyleOptionTab::Beginning) << ltr << QSize(50 + 7 + 3 + 7, 28);
    // Right to left on north, Beginning takes the outer right cap IIR 8 and End the outer left cap
    // IIL 7.
    QTest::newRow("right-to-left north: Beginning is last")
        << north << false << int(QStyleOptionTab::Beginning) << rtl << QSize(50 + 2 + 8 + 7, 28);
    QTest::newRow("right-to-left north: End is first")
        << north << false << int(QStyleOptionTab::End) << rtl << QSize(50 + 7 + 3 + 7, 28);
    QTest::newRow("right-to-left west: Beginning is neither")
        << int(QTabBar::RoundedWest) << false << int(QStyleOptionTab::Beginning) << rtl
        << QSize(50 + 2 + 3 + 7, 28);
    QTest::newRow("triangular first, selected")
        << int(QTabBar::TriangularNorth) << true << int(QStyleOptionTab::Beginning) << ltr
        << QSize(50 + 9 + 5 + 9, 40);
}

void TestOstrelStyle::tabSizes()
{
    QFETCH(int, shape);
    QFETCH(bool, selected);
    QFETCH(int, position);
    QFETCH(int, direction);
    QFETCH(QSize, expected);

    QTemporaryDir dir;
    writeTabAndScrollSkin(dir.path());
    OstrelStyle style(dir.path());
    QStyleOptionTab tab;
    tab.shape = QTabBar::Shape(shape);
    tab.position = QStyleOptionTab::TabPosition(position);
    tab.direction = Qt::LayoutDirection(direction);
    tab.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    QCOMPARE(style.sizeFromContents(QStyle::CT_TabBarTab, &tab, QSize(50, 20)), expected);

    // An option that is not a tab option gives back the contents size unchanged.
    QStyleOption plain;
    QCOMPARE(style.sizeFromContents(QStyle::CT_TabBarTab, &plain, QSize(50, 20)), QSize(50, 20));
}

void TestOstrelStyle::tabShape_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<QColor>("expected"); // invalid: nothing drawn

    const int only = QStyleOptionTab::OnlyOneTab;
    const int middle = QStyleOptionTab::Middle;
    // Selected rounded tab at x 10: caps IIL 5 / IL 3 wide, IR 4 / IIR 6 wide.
    QTest::newRow("single tab: IIL") << only << 40 << 10 << kRed;
    QTest::newRow("single tab: middle") << only << 40 << 15 << kGreen;
    // The middle runs from x 15 to 43; IIR starts at 10 + 40 - 6 = 44 and ends at 49.
    QTest::newRow("single tab: middle ends at the cap") << only << 40 << 43 << kGreen;
    QTest::newRow("single tab: IIR") << only << 40 << 44 << kBlue;
    QTest::newRow("single tab: IIR to the right edge") << only << 40 << 49 << kBlue;
    // A middle tab uses inner caps: IL 3 covers x 10..12 and IR 4 covers x 46..49.
    QTest::newRow("middle tab: IL") << middle << 40 << 12 << kOrange;
    QTest::newRow("middle tab: IR") << middle << 40 << 49 << kCyan;
    // Width 11 = 5 + 6: IIL covers x 10..14, IIR x 15..20, with no middle; x 21 is outside the
    // tab.
    QTest::newRow("as wide as the caps: no middle") << only << 11 << 15 << kBlue;
    QTest::newRow("as wide as the caps: nothing beyond") << only << 11 << 21 << QColor();
}

void TestOstrelStyle::tabShape()
{
    QFETCH(int, position);
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(QColor, expected);

    QTemporaryDir dir;
    writeTabAndScrollSkin(dir.path());
    OstrelStyle style(dir.path());
    QImage canvas = blankImage(QSize(80, 40));
    {
        QPainter painter(&canvas);
        QStyleOptionTab tab;
        tab.shape = QTabBar::RoundedNorth;
        tab.position = QStyleOptionTab::TabPosition(position);
        tab.state = QStyle::State_Enabled | QStyle::State_Selected;
        tab.rect = QRect(10, 0, width, 30);
        style.drawControl(QStyle::CE_TabBarTabShape, &tab, &painter);
    }
    // Row 10 lies inside every 30-px-high cap.
    const QColor got = pixel(canvas, x, 10);
    if (expected.isValid())
        QCOMPARE(got, expected);
    else
        QCOMPARE(got.alpha(), 0);
}

void TestOstrelStyle::tabWidgetGeometry()
{
    QTemporaryDir dir;
    writeTabAndScrollSkin(dir.path());
    OstrelStyle style(dir.path());
    QStyleOptionTabWidgetFrame frame;
    frame.rect = QRect(0, 0, 300, 200);
    for (QTabBar::Shape shape : {QTabBar::RoundedNorth, QTabBar::TriangularNorth}) {
        frame.shape = shape;
        // The pane offset is always the large set's, whatever the shape.
        QCOMPARE(style.subElementRect(QStyle::SE_TabWidgetTabPane, &frame), QRect(0, 34, 300, 166));
        QCOMPARE(
            style.subElementRect(QStyle::SE_TabWidgetTabContents, &frame), QRect(1, 35, 299, 165));
    }
    frame.shape = QTabBar::RoundedNorth;
    QCOMPARE(style.sizeFromContents(QStyle::CT_TabWidget, &frame, QSize(100, 50)),
        QSize(100 + 2 + 3, 50 + 30 - 2 + 6));
    frame.shape = QTabBar::TriangularNorth;
    QCOMPARE(style.sizeFromContents(QStyle::CT_TabWidget, &frame, QSize(100, 50)),
        QSize(100 + 4 + 5, 50 + 40 - 4 + 7));
}

void TestOstrelStyle::primitiveImages_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("image"); // the image seen at (1, 1); empty: nothing drawn

    const int button = QStyle::PE_PanelButtonCommand;
    const int check = QStyle::PE_IndicatorCheckBox;
    const int radio = QStyle::PE_IndicatorRadioButton;
    const int on = QStyle::State_Enabled;
    const int off = QStyle::State_None;
    // Enabled picks normal, hover or pressed images, and State_On counts as pressed; without
    // State_Enabled the Disabled images are used, or Disabled pressed when Sunken.
    QTest::newRow("button") << button << on << false << 40 << "ButtonEnabledTL.png";
    QTest::newRow("button under the mouse")
        << button << (on | QStyle::State_MouseOver) << false << 40 << "ButtonEnabledHoverTL.png";
    QTest::newRow("button pressed")
        << button << (on | QStyle::State_Sunken) << false << 40 << "ButtonEnabledPressedTL.png";
    QTest::newRow("button on") << button << (on | QStyle::State_On) << false << 40
                               << "ButtonEnabledPressedTL.png";
    QTest::newRow("button disabled")
        << button << int(QStyle::State_Raised) << false << 40 << "ButtonDisabledTL.png";
    QTest::newRow("button without flags") << button << off << false << 40 << "ButtonDisabledTL.png";
    QTest::newRow("button disabled pressed")
        << button << int(QStyle::State_Sunken) << false << 40 << "ButtonDisabledPressedTL.png";
    // A 15-px-wide button uses the small button set, a 40-px one the regular set.
    QTest::newRow("narrow button") << button << on << false << 15 << "ButtonSmallEnabledTL.png";
    // A flat button's panel draws nothing.
    QTest::newRow("flat button") << button << on << true << 40 << "";
    // A disabled line edit keeps the enabled images, but a disabled frame uses the disabled ones.
    QTest::newRow("disabled line edit keeps enabled images")
        << int(QStyle::PE_PanelLineEdit) << int(QStyle::State_Raised) << false << 40
        << "TextFieldEnabledTL.png";
    QTest::newRow("frame disabled") << int(QStyle::PE_Frame) << int(QStyle::State_Raised) << false
                                    << 40 << "FrameThinDisabledTL.png";
    // On or Sunken shows the pressed box; hover shows the hover box only when enabled; the partial
    // state shows the plain box.
    QTest::newRow("check on") << check << (on | QStyle::State_On) << false << 18
                              << "Checkbox_Pr.png";
    QTest::newRow("check pressed")
        << check << (on | QStyle::State_Sunken) << false << 18 << "Checkbox_Pr.png";
    QTest::newRow("check off under the mouse")
        << check << (on | QStyle::State_MouseOver) << false << 18 << "Checkbox_Hov.png";
    QTest::newRow("check off") << check << (on | QStyle::State_Off) << false << 18
                               << "Checkbox.png";
    QTest::newRow("check partial shows off")
        << check << (on | QStyle::State_NoChange) << false << 18 << "Checkbox.png";
    QTest::newRow("check disabled on")
        << check << int(QStyle::State_On) << false << 18 << "Checkbox_Pr.png";
    QTest::newRow("check disabled off under the mouse")
        << check << int(QStyle::State_MouseOver) << false << 18 << "Checkbox.png";
    QTest::newRow("radio on") << radio << (on | QStyle::State_On) << false << 18
                              << "Radiobutton_ON.png";
    QTest::newRow("radio off") << radio << on << false << 18 << "Radiobutton_OFF.png";
    // For a disabled radio button, Sunken counts as on.
    QTest::newRow("radio disabled on")
        << radio << int(QStyle::State_Sunken) << false << 18 << "Radiobutton_ONDisabled.png";
    QTest::newRow("radio disabled off")
        << radio << off << false << 18 << "Radiobutton_OFFDisabled.png";
}

void TestOstrelStyle::primitiveImages()
{
    QFETCH(int, element);
    QFETCH(int, state);
    QFETCH(bool, flat);
    QFETCH(int, width);
    QFETCH(QString, image);

    // Every image its own colour; the button corners are 8 px, the small button's 3 px.
    const QStringList eight = {"ButtonEnabledTL.png", "ButtonEnabledTR.png", "ButtonEnabledBL.png",
        "ButtonEnabledHoverTL.png", "ButtonEnabledPressedTL.png", "ButtonDisabledTL.png",
        "ButtonDisabledPressedTL.png"};
    const QStringList small = {"ButtonSmallEnabledTL.png", "TextFieldEnabledTL.png",
        "TextFieldDisabledTL.png", "FrameThinEnabledTL.png", "FrameThinDisabledTL.png"};
    QTemporaryDir dir;
    QHash<QString, QColor> colours;
    int hue = 0;
    // Hues 11 degrees apart give each image its own colour; going through rgb() makes an RGB
    // QColor, which is needed because QColor equality also compares the colour spec.
    const auto add = [&](const QString &name, int size) {
        colours.insert(name, QColor(QColor::fromHsv(hue, 255, 255).rgb()));
        hue += 11;
        writeImage(dir.path(), name, QSize(size, size), colours.value(name));
    };
    for (const QString &name : eight)
        add(name, 8);
    for (const QString &name : small)
        add(name, 3);
    for (const QString &name : OstrelStyle::singleImageNames())
        add(name, 4);
    OstrelStyle style(dir.path());

    QImage canvas = blankImage(QSize(50, 40));
    {
        QPainter painter(&canvas);
        QStyleOptionButton option;
        // Pixel (1, 1) lies inside the top-left corner image, whether it is 8 px or 3 px.
        option.rect = QRect(0, 0, width, 30);
        option.state = QStyle::State(state);
        if (flat)
            option.features = QStyleOptionButton::Flat;
        style.drawPrimitive(QStyle::PrimitiveElement(element), &option, &painter);
    }
    if (image.isEmpty())
        QCOMPARE(pixel(canvas, 1, 1).alpha(), 0);
    else
        QCOMPARE(pixel(canvas, 1, 1), colours.value(image));
}

void TestOstrelStyle::comboArrowFollowsTheWidget()
{
    QTemporaryDir dir;
    OstrelStyle style(dir.path());
    QWidget combo;
    combo.resize(100, 31);
    QImage canvas = blankImage(QSize(100, 31));
    {
        QPainter painter(&canvas);
        QStyleOption option;
        option.rect = QRect(0, 0, 10, 10); // not used: the widget's size places the arrow
        option.state = QStyle::State_Enabled;
        style.drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
        // Without a widget the arrow is not drawn.
        QCOMPARE(canvas.pixel(88, 14), qRgba(0, 0, 0, 0));
        style.drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, &combo);
    }
    // y0 = (31 - 5) / 2 = 13: corners (84, 13), (92, 13), (88, 17).
    QCOMPARE(pixel(canvas, 88, 14), kWhite);
    QCOMPARE(pixel(canvas, 88, 17), kWhite);
    // Below the tip at row 17 and left of x 84, nothing is drawn.
    QCOMPARE(pixel(canvas, 88, 19).alpha(), 0);
    QCOMPARE(pixel(canvas, 80, 14).alpha(), 0);
}

void TestOstrelStyle::progressBar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("firstFilled"); // -1: no fill at all
    QTest::addColumn<int>("lastFilled");

    // 1-px frame pieces: the inner area starts at x 2 and is width - 4 wide.
    QTest::newRow("half") << 44 << 0 << 100 << 50 << 2 << 21;
    QTest::newRow("full") << 44 << 0 << 100 << 100 << 2 << 41;
    // A value below the minimum, or equal bounds that are not 0..0, gives no fill.
    QTest::newRow("below minimum: frame and groove only") << 44 << 0 << 100 << -1 << -1 << -1;
    QTest::newRow("equal bounds, not busy") << 44 << 10 << 10 << 10 << -1 << -1;
    // Bounds 0..0 draw a busy block 20 px wide that the value places.
    QTest::newRow("busy block follows the value") << 44 << 0 << 0 << 25 << 5 << 24;
    QTest::newRow("busy block wraps") << 44 << 0 << 0 << 41 << 1 << 20;
    // With an inner width of 20 or less, no busy block is drawn.
    QTest::newRow("busy, inner width exactly 20") << 24 << 0 << 0 << 7 << -1 << -1;
    QTest::newRow("busy, inner width below 20") << 18 << 0 << 0 << 7 << -1 << -1;
}

void TestOstrelStyle::progressBar()
{
    QFETCH(int, width);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, firstFilled);
    QFETCH(int, lastFilled);

    QTemporaryDir dir;
    const QString f = dir.path();
    // 1x1 frame pieces make the frame exactly 1 px thick.
    for (const char *piece : {"TL", "T", "TR", "R", "BR", "B", "BL", "L"})
        writeImage(f,
            QStringLiteral("FrameThinEnabled") + QLatin1String(piece) + QStringLiteral(".png"),
            QSize(1, 1), kGrey);
    writeImage(f, QStringLiteral("ProgressbarGroove.png"), QSize(4, 4), kWhite);
    writeImage(f, QStringLiteral("ProgressbarIndicator.png"), QSize(4, 4), kRed);
    OstrelStyle style(f);

    QImage canvas = blankImage(QSize(width, 20));
    {
        QPainter painter(&canvas);
        QStyleOptionProgressBar bar;
        bar.rect = QRect(0, 0, width, 20);
        bar.state = QStyle::State_Enabled;
        bar.minimum = minimum;
        bar.maximum = maximum;
        bar.progress = value;
        style.drawControl(QStyle::CE_ProgressBar, &bar, &painter);
    }
    // The frame is cut to fit the groove: rows 0..7, the inner area rows 2..5.
    QCOMPARE(pixel(canvas, 0, 7), kGrey);
    QCOMPARE(pixel(canvas, 0, 8).alpha(), 0);
    // Checks every inner column on row 3, inside the inner rows 2..5: filled columns must be red
    // and all others the white groove.
    for (int x = 2; x < width - 2; ++x) {
        const bool filled = firstFilled >= 0 && x >= firstFilled && x <= lastFilled;
        QCOMPARE(pixel(canvas, x, 3), filled ? kRed : kWhite);
    }
}

void TestOstrelStyle::labelTextReadsOnItsBackground_data()
{
    QTest::addColumn<Labelled>("kind");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("textColour");

    // The expected colours come from the same palette the widgets get.
    const QPalette palette = lightWindowPalette();
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor disabledText = palette.color(QPalette::Disabled, QPalette::WindowText);
    QTest::newRow("text-only tool button") << Labelled::TextToolButton << true << text;
    QTest::newRow("text-only tool button, disabled")
        << Labelled::TextToolButton << false << disabledText;
    QTest::newRow("flat push button") << Labelled::FlatPushButton << true << text;
    QTest::newRow("flat push button, disabled")
        << Labelled::FlatPushButton << false << disabledText;
    QTest::newRow("menu-bar item") << Labelled::MenuBarItem << true << text;
    QTest::newRow("menu-bar item, disabled") << Labelled::MenuBarItem << false << disabledText;
    // The dark skinned buttons keep their white text.
    QTest::newRow("skinned push button") << Labelled::DarkPushButton << true
                                         << palette.color(QPalette::Active, QPalette::ButtonText);
}

void TestOstrelStyle::labelTextReadsOnItsBackground()
{
    QFETCH(Labelled, kind);
    QFETCH(bool, enabled);
    QFETCH(QColor, textColour);

    OstrelStyle style;
    const QPalette palette = lightWindowPalette();
    const QColor window = palette.color(QPalette::Window);
    // The bare and labelled widgets differ only in their text, so the pixels that change belong to
    // the text.
    auto bare = makeLabelled(kind, QString(), enabled, &style, palette);
    auto labelled = makeLabelled(kind, QStringLiteral("MW"), enabled, &style, palette);
    const QImage background = renderOnWindow(bare.get(), window);
    const QImage withText = renderOnWindow(labelled.get(), window);

    // The text is where the two renderings differ most; the cores of its bold strokes carry
    // the pen colour itself.
    QColor ink;
    int strongest = 0;
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            const int change = colourDistance(pixel(withText, x, y), pixel(background, x, y));
            if (change > strongest) {
                strongest = change;
                ink = pixel(withText, x, y);
            }
        }
    }
    QVERIFY2(strongest > 0, "no text was drawn");
    // Allows 12 of 765 for antialiasing around the expected colour.
    QVERIFY2(colourDistance(ink, textColour) <= 12,
        qPrintable(
            QStringLiteral("text drawn in %1, expected %2").arg(ink.name(), textColour.name())));
    // The text must also differ clearly from the window colour; the dark skinned button is left
    // out because its white text sits on the skin's own dark image.
    if (kind != Labelled::DarkPushButton)
        QVERIFY2(colourDistance(ink, window) >= 150, qPrintable(ink.name()));
}

void TestOstrelStyle::polishSetsFontsAndColours()
{
    QTemporaryDir dir;
    // brighttext and alternatebase are the roles checked below on the sunken label and the message
    // box.
    writeFile(dir.path() + QStringLiteral("/skin.cfg"),
        "palette brighttext 200 10 10\npalette alternatebase 1 2 3\n");
    OstrelStyle style(dir.path());
    QFont pointFont;
    pointFont.setPointSize(9);

    QPushButton button;
    button.setFont(pointFont);
    // Polishing replaces the button's 9-pt font with Arial at 40/3 pt, DemiBold.
    style.polish(&button);
    QCOMPARE(button.font().family(), QStringLiteral("Arial"));
    QCOMPARE(button.font().pointSizeF(), double(40.0f / 3.0f));
    QCOMPARE(button.font().weight(), int(QFont::DemiBold));
    // The family actually matched for that font is expected to be Liberation Sans.
    QCOMPARE(QFontInfo(button.font()).family(), QStringLiteral("Liberation Sans"));

    QLabel sunken;
    sunken.setPalette(style.applicationPalette());
    // A sunken label is polished to 16 pt, and its inactive WindowText takes the skin's brighttext
    // colour.
    sunken.setFrameShadow(QFrame::Sunken);
    sunken.setFont(pointFont);
    style.polish(&sunken);
    QCOMPARE(sunken.font().pointSize(), 16);
    QCOMPARE(sunken.palette().color(QPalette::Inactive, QPalette::WindowText), QColor(200, 10, 10));

    QLabel pixelLabel;
    QFont pixelFont(QStringLiteral("Liberation Serif"));
    pixelFont.setPixelSize(11);
    pixelLabel.setFont(pixelFont);
    style.polish(&pixelLabel);
    // A font set in pixels keeps its size and family.
    QCOMPARE(pixelLabel.font().pixelSize(), 11);
    QCOMPARE(pixelLabel.font().family(), QStringLiteral("Liberation Serif"));

    QMessageBox box;
    box.setPalette(style.applicationPalette());
    style.polish(&box);
    // A message box's disabled Window takes the skin's alternatebase colour.
    QCOMPARE(box.palette().color(QPalette::Disabled, QPalette::Window), QColor(1, 2, 3));

    QPalette palette;
    // Polishing a bare QPalette applies the skin's colours to it.
    style.polish(palette);
    QCOMPARE(palette.color(QPalette::Active, QPalette::BrightText), QColor(200, 10, 10));
}

void TestOstrelStyle::installedStyleSetsTheApplicationPalette()
{
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/skin.cfg"),
        "palette window 11 22 33\npalette disabled-text 44 55 66\n");
    // The skin sets only the Disabled Text colour, so the active Text colour taken here must
    // survive.
    const QColor activeText = QGuiApplication::palette().color(QPalette::Active, QPalette::Text);
    // QApplication takes the style, and from here on it applies to the whole application.
    QApplication::setStyle(new OstrelStyle(dir.path()));
    const QPalette palette = QGuiApplication::palette();
    QCOMPARE(palette.color(QPalette::Active, QPalette::Window), QColor(11, 22, 33));
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Window), QColor(11, 22, 33));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(44, 55, 66));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Text), activeText);

    // Widgets made afterwards are polished as they are shown.
    QPushButton button(QStringLiteral("Next"));
    // The button is polished when shown, so it gets the DemiBold font and the skin's window
    // colour.
    button.show();
    QCOMPARE(button.font().weight(), int(QFont::DemiBold));
    QCOMPARE(button.palette().color(QPalette::Window), QColor(11, 22, 33));
}

void TestOstrelStyle::editionInstallsAFreshStyle()
{
    AppModel::setStyleSheet();
    // QPointer becomes null when the style it points to is deleted, which the last check uses.
    QPointer<QStyle> first = QApplication::style();
    QVERIFY(qobject_cast<OstrelStyle *>(first.data()));

    // A second call replaces the style; the application deletes the one it had.
    AppModel::setStyleSheet();
    QVERIFY(qobject_cast<OstrelStyle *>(QApplication::style()));
    QVERIFY(first.isNull());
}

QTEST_MAIN(TestOstrelStyle)
#include "tst_ostrelstyle.moc"
