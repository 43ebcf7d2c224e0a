/*
 * Paints the widget skin for the custom style: button, frame and tab pieces, scroll-bar pieces,
 * check-box and radio indicators, and progress-bar tiles. It then writes skin.cfg with the palette
 * colours and tab offsets. Most pieces come from one small model image painted with paintPanel,
 * which putNineSlice cuts into nine parts named after OstrelStyle's component and piece names. put
 * adds no extension here, so callers pass full file names. Every step runs even after a failure,
 * which only clears m_ok for paintAll to return.
 */
#include "SkinPainter.h"

#include "ArtTools.h"
#include "OstrelStyle.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QTransform>

using namespace Art;

namespace {

// Height of a bar's tabs and the row where the tab-widget pane starts under them.
constexpr int kLargeTabHeight = 36;
constexpr int kSmallTabHeight = 32;
// Unselected tabs end at this row. writeConfig reports each bar's encroachment as its tab height
// minus 2 minus this row: 36 - 2 - 30 = 4 for large tabs and 32 - 2 - 30 = 0 for small ones.
constexpr int kPaneTop = 30;
// A tab model is two caps around a middle, 6 + 4 + 6 = 16 pixels wide.
constexpr int kTabCapWidth = 6;
constexpr int kTabMiddleWidth = 4;

// Scroll bars: the base style's extent, the groove and thumb across it.
constexpr int kBarExtent = 14;
// The groove covers rows 3 to 11 of the 14-pixel bar, leaving 3 rows above and 2 below. The thumb
// uses the same 9-pixel height.
constexpr int kChannelTop = 3;
constexpr int kChannelHeight = 9;

const QColor kBarSurface(240, 242, 245);
const QColor kChannel(222, 227, 233);
const QColor kThumb(160, 170, 184);
const QColor kArrow(107, 115, 128);

// Paints the panel onto a transparent square of side size. The panel's own rect decides how much
// margin is left for its shadow.
QImage panelModel(int size, const Panel &panel)
{
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    paintPanel(painter, panel);
    return image;
}

QImage transposed(const QImage &image)
{
    // The matrix (0, 1, 1, 0) swaps x and y, so a horizontal piece becomes its vertical
    // counterpart; for example, a 5x14 cap becomes 14x5.
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

} // namespace

SkinPainter::SkinPainter(const QString &folder)
    : m_folder(folder)
{ }

bool SkinPainter::paintAll()
{
    paintButtons();
    paintFrames();
    paintTabs();
    paintScrollBars();
    paintIndicators();
    paintProgressBar();
    // The config file is written last. Its failure also clears m_ok.
    writeConfig();
    return m_ok;
}

void SkinPainter::put(const QImage &image, const QString &fileName)
{
    if (save(image, m_folder, fileName))
        ++m_written;
    else
        m_ok = false;
}

// Cuts the model into four corners of side corner, four edges and a centre. Only the width is
// read, so the model must be square for the right and bottom pieces to line up. The middle is the
// width minus both corners: a 32 model with 8-pixel corners gives a 16-pixel middle.
void SkinPainter::putNineSlice(int component, const QString &state, const QImage &model, int corner)
{
    const int middle = model.width() - 2 * corner;
    const int c = corner;
    // This order must match the order of OstrelStyle::pieceNames for the component, because piece
    // i is saved under name i.
    const QRect pieces[] = {
        QRect(0, 0, c, c), // TL
        QRect(c, 0, middle, c), // T
        QRect(c + middle, 0, c, c), // TR
        QRect(c + middle, c, c, middle), // R
        QRect(c + middle, c + middle, c, c), // BR
        QRect(c, c + middle, middle, c), // B
        QRect(0, c + middle, c, c), // BL
        QRect(0, c, c, middle), // L
        QRect(c, c, middle, middle), // Fill
    };
    const QString prefix = OstrelStyle::componentNames().at(component) + state;
    const QStringList names = OstrelStyle::pieceNames(component);
    for (int i = 0; i < 9; ++i)
        put(model.copy(pieces[i]), prefix + names.at(i) + QStringLiteral(".png"));
}

void SkinPainter::paintButtons()
{
    struct Look
    {
        const char *state;
        QColor top, bottom, border;
        int shadow;
    };
    const Look looks[] = {
        {"Enabled", kFaceTop, kAccentDark, kAccentDeep, 2},
        {"Disabled", kMuted.lighter(108), kMuted, kMutedDark, 1},
        {"EnabledPressed", kAccentDeep, kAccentDark, kAccentDeep, 0},
        {"EnabledHover", kFaceHoverTop, kFaceTop, kAccentDeep, 2},
        {"DisabledPressed", kMutedDark, kMuted, kMutedDark.darker(110), 0},
    };
    for (const Look &look : looks) {
        Panel large;
        // The large button sits in a 32 model with a 2-pixel margin at the sides and space below
        // for its shadow, and is cut with 8-pixel corners. The small button fills a 22 model edge
        // to edge and is cut with 3-pixel corners.
        large.rect = QRectF(2, 1, 28, 28);
        large.radius = 5;
        large.top = look.top;
        large.bottom = look.bottom;
        large.border = look.border;
        large.shadow = look.shadow;
        putNineSlice(OstrelStyle::Button, QLatin1String(look.state), panelModel(32, large), 8);

        // The small button keeps the large look's colours but replaces the geometry and drops the
        // shadow.
        Panel small = large;
        small.rect = QRectF(0, 0, 22, 22);
        small.radius = 2;
        small.shadow = 0;
        putNineSlice(OstrelStyle::ButtonSmall, QLatin1String(look.state), panelModel(22, small), 3);
    }

    // The glow sits in the button's transparent margin, around its edge.
    for (const char *state : {"Enabled", "Disabled"}) {
        QImage model = transparentImage(32, 32);
        QPainter painter(&model);
        const bool enabled = qstrcmp(state, "Enabled") == 0;
        // The glow ring uses the large button's rect and radius, so its slices line up with the
        // button's. The disabled glow is drawn in the muted colour at alpha 90.
        QColor colour = enabled ? kGlow : kMuted;
        colour.setAlpha(enabled ? 255 : 90);
        paintRing(painter, QRectF(2, 1, 28, 28), 5, colour, 2);
        painter.end();
        putNineSlice(OstrelStyle::ButtonGlow, QLatin1String(state), model, 8);
    }
}

void SkinPainter::paintFrames()
{
    for (const char *state : {"Enabled", "Disabled"}) {
        // Each frame kind gets an Enabled and a Disabled version. Disabled frames use softer
        // borders and, where filled, kDisabledFill.
        const bool enabled = qstrcmp(state, "Enabled") == 0;
        const QString name = QLatin1String(state);

        Panel thin;
        thin.rect = QRectF(0, 0, 14, 14);
        thin.radius = 2;
        thin.border = enabled ? kBorder : kBorderSoft;
        putNineSlice(OstrelStyle::FrameThin, name, panelModel(14, thin), 3);

        Panel field;
        field.rect = QRectF(0, 0, 16, 16);
        field.radius = 3;
        field.top = enabled ? kSurface : kDisabledFill;
        field.border = enabled ? QColor(174, 182, 193) : kBorderSoft;
        // Only the enabled text field gets the inner shadow.
        field.innerShadow = enabled;
        putNineSlice(OstrelStyle::TextField, name, panelModel(16, field), 4);

        Panel large;
        large.rect = QRectF(2, 1, 24, 24);
        large.radius = 6;
        large.border = enabled ? QColor(197, 203, 211) : kBorderSoft;
        large.shadow = enabled ? 2 : 1;
        putNineSlice(OstrelStyle::FrameLarge, name, panelModel(28, large), 10);

        // The selector is drawn directly instead of through paintPanel, as a 2-pixel ring inset by
        // one pixel. It is cut with 6-pixel corners, so its 4-pixel corner radius stays inside the
        // corner pieces.
        QImage selector = transparentImage(20, 20);
        {
            QPainter painter(&selector);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(enabled ? kAccent : kMuted, 2));
            painter.drawRoundedRect(QRectF(1, 1, 18, 18), 4, 4);
        }
        putNineSlice(OstrelStyle::PatchScanSelector, name, selector, 6);

        Panel round;
        round.rect = QRectF(3, 2, 26, 25);
        round.radius = 6;
        round.top = enabled ? kSurface : kDisabledFill;
        round.border = QColor(200, 206, 214);
        round.shadow = 3;
        putNineSlice(OstrelStyle::RoundShadowFrame, name, panelModel(32, round), 12);

        // The square frame copies the round frame's colours and shadow, but has radius 0 and a 28
        // model cut with 10-pixel corners.
        Panel square = round;
        square.rect = QRectF(3, 2, 22, 21);
        square.radius = 0;
        putNineSlice(OstrelStyle::SquareShadowFrame, name, panelModel(28, square), 10);
    }
}

void SkinPainter::putTabCaps(
    int component, const QString &state, int height, int paneTop, bool selected)
{
    // Paints three variants of one tab: with no gap, with a 1-pixel gap on the left, and with one
    // on the right. It cuts five slices from them: the plain caps (IIL, IIR), the gapped caps (IL,
    // IR) and the middle (IT), which comes from the plain tab.
    const int width = 2 * kTabCapWidth + kTabMiddleWidth;
    // One tab with optional one-pixel gaps at its ends; the caps and middle are cut from it.
    const auto model = [&](bool leftGap, bool rightGap) {
        QImage image = transparentImage(width, height);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const qreal left = leftGap ? 1 : 0;
        const qreal right = width - (rightGap ? 1 : 0);
        // Selected tabs start at row 1 and reach the full height, overlapping the pane's top;
        // unselected tabs start at row 4 and stop at paneTop. The body extends radius pixels past
        // the clip's bottom, so its lower rounded corners are clipped away and the bottom stays
        // square.
        const qreal top = selected ? 1 : 4;
        const qreal bottom = selected ? height : paneTop;
        const qreal radius = 5;
        painter.setClipRect(QRectF(0, 0, width, bottom));
        // The half-pixel inset puts the 1-pixel border on pixel centres.
        const QRectF body(left + 0.5, top + 0.5, right - left - 1, bottom - top + radius);
        QLinearGradient fill(0, top, 0, bottom);
        fill.setColorAt(0, selected ? kAccentLight : QColor(236, 239, 243));
        fill.setColorAt(1, selected ? kAccent : QColor(221, 226, 233));
        painter.setBrush(fill);
        painter.setPen(QPen(selected ? kAccentDark : kBorder, 1));
        painter.drawRoundedRect(body, radius, radius);
        return image;
    };
    const QImage plain = model(false, false);
    const QImage gapLeft = model(true, false);
    const QImage gapRight = model(false, true);
    const QString prefix = OstrelStyle::componentNames().at(component) + state;
    const int rightX = kTabCapWidth + kTabMiddleWidth;
    put(plain.copy(0, 0, kTabCapWidth, height), prefix + QStringLiteral("IIL.png"));
    put(gapLeft.copy(0, 0, kTabCapWidth, height), prefix + QStringLiteral("IL.png"));
    put(plain.copy(kTabCapWidth, 0, kTabMiddleWidth, height), prefix + QStringLiteral("IT.png"));
    put(gapRight.copy(rightX, 0, kTabCapWidth, height), prefix + QStringLiteral("IR.png"));
    put(plain.copy(rightX, 0, kTabCapWidth, height), prefix + QStringLiteral("IIR.png"));
}

void SkinPainter::paintTabs()
{
    const struct
    {
        OstrelStyle::DrawnComponent component;
        int height;
    } sets[]
        = {{OstrelStyle::TabsLarge, kLargeTabHeight}, {OstrelStyle::TabsSmall, kSmallTabHeight}};
    for (const auto &set : sets) {
        for (const char *state : {"Enabled", "Disabled"}) {
            // In the tab sets the Enabled files hold the selected look and the Disabled files the
            // unselected one; the pane border follows the same choice.
            const bool selected = qstrcmp(state, "Enabled") == 0;
            Panel pane;
            pane.rect = QRectF(0, 0, 20, 20);
            pane.radius = 4;
            pane.top = kSurface;
            pane.border = selected ? kBorder : kBorderSoft;
            putNineSlice(set.component, QLatin1String(state), panelModel(20, pane), 6);
            putTabCaps(set.component, QLatin1String(state), set.height, kPaneTop, selected);
        }
    }
}

void SkinPainter::paintScrollBars()
{
    // Every piece is painted horizontally at 14 pixels high, then saved both as it is and
    // transposed for the vertical bar.
    const int e = kBarExtent;
    const auto bar = [&](int width, bool channel) {
        // A bar piece is the surface colour with a soft border on its top row, plus the groove
        // band when channel is set.
        QImage image = transparentImage(width, e);
        QPainter painter(&image);
        painter.fillRect(0, 0, width, e, kBarSurface);
        painter.fillRect(0, 0, width, 1, kBorderSoft);
        if (channel)
            painter.fillRect(0, kChannelTop, width, kChannelHeight, kChannel);
        return image;
    };
    // A rounded end of a strip `height` high; `towardsRight` rounds the right side.
    const auto roundedEnd = [](QImage image, int top, int height, const QColor &colour,
                                bool towardsRight, int flatColumns) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The rounded rect runs r + 1 pixels past the image on its flat side, so only the rounded
        // end shows. When rounding to the right, it starts r + 1 before flatColumns, and the first
        // flatColumns columns are filled square first. For the 9-high groove r is 4.5.
        const int w = image.width();
        const qreal r = height / 2.0;
        if (towardsRight) {
            painter.fillRect(0, top, flatColumns, height, colour);
            painter.drawRoundedRect(
                QRectF(flatColumns - r - 1, top, w - flatColumns + r + 1, height), r, r);
        } else {
            painter.drawRoundedRect(QRectF(0, top, w + r + 1, height), r, r);
        }
        return image;
    };
    const auto arrow = [](bool forward) {
        // A 7x7 triangle that points left for the first button and right for the second. Its
        // half-pixel coordinates place the edges on pixel centres.
        QImage image = transparentImage(7, 7);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kArrow);
        const QPointF back[] = {QPointF(5.5, 0.5), QPointF(5.5, 6.5), QPointF(1.5, 3.5)};
        const QPointF ahead[] = {QPointF(1.5, 0.5), QPointF(1.5, 6.5), QPointF(5.5, 3.5)};
        painter.drawPolygon(forward ? ahead : back, 3);
        return image;
    };
    const auto thumbStrip = [](int width) {
        QImage image = transparentImage(width, kChannelHeight);
        image.fill(kThumb);
        return image;
    };

    // The vector is indexed by OstrelStyle's scroll-bar piece enum and holds the twelve pieces
    // filled below. The save loop names entry i after pieceNames entry i, so the enum values and
    // that list must agree index for index.
    QVector<QImage> horizontal(12);
    horizontal[OstrelStyle::Button1] = bar(e, false);
    horizontal[OstrelStyle::ButtonIcon1] = arrow(false);
    // The track caps are 5-pixel bar pieces whose groove ends rounded: to the left for the first
    // cap, to the right for the second.
    horizontal[OstrelStyle::TrackCap1]
        = roundedEnd(bar(5, false), kChannelTop, kChannelHeight, kChannel, false, 0);
    horizontal[OstrelStyle::TrackEnd1] = bar(3, true);
    horizontal[OstrelStyle::Track] = bar(8, true);
    horizontal[OstrelStyle::TrackEnd2] = bar(3, true);
    horizontal[OstrelStyle::TrackCap2]
        = roundedEnd(bar(5, false), kChannelTop, kChannelHeight, kChannel, true, 0);
    horizontal[OstrelStyle::Button2] = bar(e, false);
    horizontal[OstrelStyle::ButtonIcon2] = arrow(true);
    horizontal[OstrelStyle::ThumbCap1]
        = roundedEnd(transparentImage(5, kChannelHeight), 0, kChannelHeight, kThumb, false, 0);
    horizontal[OstrelStyle::Thumb] = thumbStrip(4);
    // The style draws the far cap two pixels early and the thumb's middle over its start.
    horizontal[OstrelStyle::ThumbCap2]
        = roundedEnd(transparentImage(7, kChannelHeight), 0, kChannelHeight, kThumb, true, 2);

    // Each piece is written twice, under a ScrollBarH and a ScrollBarV prefix.
    const QStringList pieces = OstrelStyle::pieceNames(OstrelStyle::ScrollBar);
    for (int i = 0; i < pieces.size(); ++i) {
        put(horizontal.at(i), QStringLiteral("ScrollBarH") + pieces.at(i) + QStringLiteral(".png"));
        put(transposed(horizontal.at(i)),
            QStringLiteral("ScrollBarV") + pieces.at(i) + QStringLiteral(".png"));
    }
}

void SkinPainter::paintIndicators()
{
    // Check boxes are 18x18 panels. Only the pressed image gets the white tick, drawn from (4.5,
    // 9.5) down to (7.5, 12.5) and up to (13.5, 5.5).
    const auto box = [](const QColor &top, const QColor &bottom, const QColor &border, bool tick) {
        QImage image = transparentImage(18, 18);
        QPainter painter(&image);
        Panel panel;
        panel.rect = QRectF(0, 0, 18, 18);
        panel.radius = 3;
        panel.top = top;
        panel.bottom = bottom;
        panel.border = border;
        paintPanel(painter, panel);
        if (tick) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF points[] = {QPointF(4.5, 9.5), QPointF(7.5, 12.5), QPointF(13.5, 5.5)};
            painter.drawPolyline(points, 3);
        }
        return image;
    };
    put(box(kSurface, QColor(246, 247, 249), QColor(154, 163, 175), false),
        QStringLiteral("Checkbox.png"));
    put(box(kAccentTint, kAccentTint, kAccent, false), QStringLiteral("Checkbox_Hov.png"));
    put(box(kAccentLight, kAccent, kAccentDark, true), QStringLiteral("Checkbox_Pr.png"));

    // Radio buttons are 17-pixel circles inset by half a pixel. The ON states add a white dot of
    // radius 3.5 at the centre.
    const auto radio = [](const QColor &fill, const QColor &border, bool dot) {
        QImage image = transparentImage(18, 18);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(0.5, 0.5, 17, 17));
        if (dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QPointF(9, 9), 3.5, 3.5);
        }
        return image;
    };
    put(radio(kAccent, kAccentDark, true), QStringLiteral("Radiobutton_ON.png"));
    put(radio(kSurface, QColor(154, 163, 175), false), QStringLiteral("Radiobutton_OFF.png"));
    put(radio(kMuted, kMutedDark, true), QStringLiteral("Radiobutton_ONDisabled.png"));
    put(radio(kDisabledFill, kBorderSoft, false), QStringLiteral("Radiobutton_OFFDisabled.png"));
}

void SkinPainter::paintProgressBar()
{
    // An opaque 8x12 tile whose top row is one shade darker, forming an edge.
    QImage groove(8, 12, QImage::Format_ARGB32_Premultiplied);
    groove.fill(QColor(228, 232, 237));
    for (int x = 0; x < groove.width(); ++x)
        groove.setPixelColor(x, 0, QColor(213, 219, 226));
    put(groove, QStringLiteral("ProgressbarGroove.png"));

    // Calm diagonal stripes that tile every 16 pixels along the bar.
    QImage indicator(16, 12, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < indicator.height(); ++y) {
        for (int x = 0; x < indicator.width(); ++x) {
            // The test (x + y) % 16 < 6 picks a 6-pixel band that shifts one pixel per row, which
            // draws diagonals. Because x + y stays below 27, the band appears where x + y is 0 to
            // 5 or 16 to 21. Shifting x by 16 leaves the test unchanged, so tiles join seamlessly
            // along the bar.
            QColor colour = ((x + y) % 16) < 6 ? kAccentLight : kAccent;
            // The top row is lightened by 15% as a highlight.
            if (y == 0)
                colour = colour.lighter(115);
            indicator.setPixelColor(x, y, colour);
        }
    }
    put(indicator, QStringLiteral("ProgressbarIndicator.png"));
}

void SkinPainter::writeConfig()
{
    // Unlike put, this opens the file itself; on failure it reports to standard error, clears m_ok
    // and writes nothing.
    QFile file(m_folder + QStringLiteral("/skin.cfg"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << "skin: cannot write " << file.fileName() << '\n';
        m_ok = false;
        return;
    }
    QTextStream out(&file);
    // Each line has the form palette, role, then red, green and blue as decimal numbers; alpha is
    // not written.
    const auto line = [&](const char *role, const QColor &c) {
        out << "palette " << role << ' ' << c.red() << ' ' << c.green() << ' ' << c.blue() << '\n';
    };
    line("window", kWindow);
    line("windowtext", kText);
    line("base", kSurface);
    line("alternatebase", kSurfaceSunken);
    line("text", kText);
    line("button", QColor(232, 235, 239));
    line("buttontext", Qt::white);
    line("brighttext", kAccentDark);
    line("light", Qt::white);
    line("midlight", QColor(226, 229, 234));
    line("mid", QColor(176, 183, 193));
    line("dark", kAccentDark);
    line("shadow", QColor(90, 98, 110));
    line("highlight", kFaceTop);
    line("highlightedtext", Qt::white);
    line("link", kAccentDark);
    line("linkvisited", QColor(110, 80, 170));
    line("tooltiptext", kText);
    line("disabled-windowtext", QColor(150, 156, 165));
    line("disabled-text", QColor(150, 156, 165));
    line("disabled-buttontext", QColor(240, 243, 247));
    line("disabled-base", QColor(246, 247, 249));
    line("disabled-highlight", kMuted);
    out << "TabsLarge encroachment " << (kLargeTabHeight - 2 - kPaneTop) << '\n';
    out << "TabsSmall encroachment " << (kSmallTabHeight - 2 - kPaneTop) << '\n';
    // The config file counts toward filesWritten just like each image.
    ++m_written;
}
