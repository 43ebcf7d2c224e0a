/*
 * Paints the program's general pictures with QPainter into in-memory images and writes each one as
 * a PNG into a single folder. paintAll runs six painting steps in a fixed order. Each step builds
 * its images, often with the line-art helpers in the anonymous namespace, and hands them to put.
 * put saves through the shared Art tools and counts each success. A failed save does not stop the
 * run: it clears m_ok, so everything is still painted and paintAll reports false at the end. The
 * steps share only the folder, the written count and that flag, so their order affects only the
 * order in which files appear.
 */
#include "PicturePainter.h"

#include "ArtTools.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Art;

namespace {

// Sizes the font in pixels rather than points, so text is measured in the same image-pixel units
// as every other drawing coordinate here. The weight defaults to normal.
QFont artFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Turns on antialiasing for both shapes and text, so curved edges and glyphs blend into the
// transparent background. It is called before any shape drawing that needs smooth edges.
void begin(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// Line-art devices shared by the header pictures and the menu-page icons.
void drawMonitor(QPainter &painter, const QRectF &r, const QColor &line, const QColor &screen)
{
    // The screen body takes the top 72% of r and the remaining 28% holds the stand. For example,
    // an r that is 80 high gives a body 57.6 high, leaving about 22 pixels for the neck and foot.
    const QRectF body(r.left(), r.top(), r.width(), r.height() * 0.72);
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(body, 4, 4);
    QLinearGradient gradient(body.topLeft(), body.bottomRight());
    gradient.setColorAt(0, screen.lighter(135));
    gradient.setColorAt(1, screen);
    // The pen is cleared before the inner fill, so the screen, inset 5 pixels inside the body,
    // gets no outline of its own.
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(body.adjusted(5, 5, -5, -5));
    // The neck runs from the body's bottom centre to 3 pixels above r's bottom. The foot spans 18%
    // of r's width on each side of centre and sits 2 pixels above the bottom, so the round-capped
    // pen of width 2 stays inside r.
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal cx = r.center().x();
    painter.drawLine(QPointF(cx, body.bottom()), QPointF(cx, r.bottom() - 3));
    painter.drawLine(QPointF(cx - r.width() * 0.18, r.bottom() - 2),
        QPointF(cx + r.width() * 0.18, r.bottom() - 2));
}

void drawProjector(QPainter &painter, const QRectF &r, const QColor &line, const QColor &lens)
{
    // The body occupies the band from 30% to 80% of r's height. The bottom 20% is left for the two
    // legs drawn last.
    const QRectF body(r.left(), r.top() + r.height() * 0.3, r.width(), r.height() * 0.5);
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(body, 8, 8);
    // The lens is a ring: a disc in the lens colour whose radius is 32% of the body height,
    // centred 30% across the body, with a white disc of 45% of that radius on top. For r 76 high
    // the body is 38 high, so the radius is about 12.2 and the inner disc about 5.5.
    const qreal radius = body.height() * 0.32;
    const QPointF centre(body.left() + body.width() * 0.3, body.center().y());
    painter.setBrush(lens);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius * 0.45, radius * 0.45);
    painter.drawLine(QPointF(body.left() + body.width() * 0.62, body.center().y() - 4),
        QPointF(body.right() - 10, body.center().y() - 4));
    painter.drawLine(QPointF(body.left() + body.width() * 0.62, body.center().y() + 4),
        QPointF(body.right() - 10, body.center().y() + 4));
    // The legs hang 12 pixels in from each side, from the body's bottom down to r's bottom.
    painter.drawLine(
        QPointF(body.left() + 12, body.bottom()), QPointF(body.left() + 12, r.bottom()));
    painter.drawLine(
        QPointF(body.right() - 12, body.bottom()), QPointF(body.right() - 12, r.bottom()));
}

void drawPrinter(QPainter &painter, const QRectF &r, const QColor &line, const QColor &paper)
{
    // The paper tray is drawn first: it spans the middle 56% of r's width and the top 35% of its
    // height. The body starts at 30% of the height and is drawn over the tray's lower part.
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawRect(
        QRectF(r.left() + r.width() * 0.22, r.top(), r.width() * 0.56, r.height() * 0.35));
    const QRectF body(r.left(), r.top() + r.height() * 0.3, r.width(), r.height() * 0.42);
    painter.drawRoundedRect(body, 6, 6);
    // The output sheet starts 6 pixels inside the body's bottom edge, so it appears to come out of
    // the slot. Its height is chosen so that it ends one pixel above r's bottom.
    painter.setBrush(paper);
    painter.drawRect(QRectF(r.left() + r.width() * 0.22, body.bottom() - 6, r.width() * 0.56,
        r.bottom() - body.bottom() + 5));
    // A small status light sits near the body's top-right corner, filled in the line colour with
    // no outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    painter.drawEllipse(QPointF(body.right() - 12, body.top() + 10), 2.5, 2.5);
}

// Paints a square tile of side size, filled with a vertical gradient from a lighter tint of fill
// down to fill and outlined slightly darker. The corner radius is 22% of the side, so a size of 36
// gives a radius of about 7.9.
QImage roundBadge(int size, const QColor &fill)
{
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    begin(painter);
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, fill.lighter(115));
    gradient.setColorAt(1, fill);
    painter.setPen(QPen(fill.darker(120), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(pixelRect(QRectF(0, 0, size, size)), size * 0.22, size * 0.22);
    return image;
}

} // namespace

PicturePainter::PicturePainter(const QString &folder)
    : m_folder(folder)
{ }

// Every step runs even after an earlier failure, so as many files as possible get written. The
// return value says only whether some save failed.
bool PicturePainter::paintAll()
{
    paintSplash();
    paintStepPane();
    paintDevicePictures();
    paintMovieButton();
    paintMenuButtons();
    paintWelcome();
    return m_ok;
}

// Adds the .png extension to the bare picture name. A success raises the count; a failure clears
// m_ok, and nothing here sets it back to true.
void PicturePainter::put(const QImage &image, const QString &name)
{
    if (save(image, m_folder, name + QStringLiteral(".png")))
        ++m_written;
    else
        m_ok = false;
}

void PicturePainter::paintSplash()
{
    // The card is inset from the 520x300 canvas so that its 6-pixel shadow stays inside the image.
    QImage image = transparentImage(520, 300);
    QPainter painter(&image);
    begin(painter);
    Panel card;
    card.rect = QRectF(6, 4, 508, 284);
    card.radius = 18;
    card.top = kAccent;
    card.bottom = kAccentDeep;
    card.border = kAccentDeep.darker(115);
    card.shadow = 6;
    paintPanel(painter, card);

    // A row of calibration patches along the bottom.
    const QColor patches[] = {QColor(230, 70, 60), QColor(245, 180, 40), QColor(90, 185, 90),
        QColor(60, 170, 210), QColor(70, 100, 210), QColor(170, 90, 190), QColor(255, 255, 255),
        QColor(160, 160, 160), QColor(40, 40, 40)};
    // Nine patches, each 26 wide, sit on a 32-pixel pitch starting at x 40, so the row ends at 40
    // + 8*32 + 26 = 322. The half-pixel offsets put the 1-pixel outline on pixel centres so its
    // edges stay crisp.
    int x = 40;
    for (const QColor &patch : patches) {
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
        painter.setBrush(patch);
        painter.drawRoundedRect(QRectF(x + 0.5, 236.5, 26, 18), 3, 3);
        x += 32;
    }

    drawMonitor(painter, QRectF(40, 40, 130, 100), Qt::white, kAccentLight);

    painter.setPen(Qt::white);
    painter.setFont(artFont(38, QFont::Bold));
    painter.drawText(QRectF(40, 150, 440, 48), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Tintoro Display"));
    painter.setPen(QColor(255, 255, 255, 190));
    painter.setFont(artFont(17));
    painter.drawText(QRectF(42, 196, 440, 26), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Display calibration and profiling"));
    // The painter must end before the image is saved, so that all drawing has reached the image.
    painter.end();
    put(image, QStringLiteral("TN_Display_Splash"));
}

void PicturePainter::paintStepPane()
{
    // White glyphs for the accent-coloured footer buttons; disabled ones fade.
    enum Glyph { Home, Help, Next, Back };
    // Makes one 40x40 footer glyph. Disabled glyphs keep the same shapes but are drawn in white at
    // alpha 120 of 255.
    const auto icon = [](Glyph glyph, bool enabled) {
        QImage image = transparentImage(40, 40);
        QPainter painter(&image);
        begin(painter);
        const QColor colour = enabled ? QColor(Qt::white) : QColor(255, 255, 255, 120);
        painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        switch (glyph) {
        case Home: {
            const QPointF roof[] = {QPointF(9, 20), QPointF(20, 10), QPointF(31, 20)};
            painter.drawPolyline(roof, 3);
            painter.drawRect(QRectF(13, 19, 14, 12));
            painter.drawLine(QPointF(20, 31), QPointF(20, 25));
            break;
        }
        case Help:
            painter.drawEllipse(QPointF(20, 20), 12, 12);
            // The question mark is drawn as text. The pen is first reset to a plain pen of the
            // same colour, replacing the wide round-capped stroke pen.
            painter.setFont(artFont(17, QFont::Bold));
            painter.setPen(colour);
            painter.drawText(QRectF(8, 8, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
            break;
        case Next:
        case Back: {
            painter.drawEllipse(QPointF(20, 20), 12, 12);
            // d mirrors the arrow. For Next, d is 1, so the shaft runs from x 14 to 26 and the
            // head's tip is at 26. For Back, d is -1 and the tip is at 14.
            const qreal d = glyph == Next ? 1 : -1;
            painter.drawLine(QPointF(20 - 6 * d, 20), QPointF(20 + 6 * d, 20));
            const QPointF head[]
                = {QPointF(20 + 1 * d, 15), QPointF(20 + 6 * d, 20), QPointF(20 + 1 * d, 25)};
            painter.drawPolyline(head, 3);
            break;
        }
        }
        return image;
    };
    const struct
    {
        Glyph glyph;
        const char *name;
    } icons[] = {{Home, "IconHome"}, {Help, "IconHelp"}, {Next, "IconNext"}, {Back, "IconBack"}};
    // Each entry is written twice, with Enabled or Disabled appended to its name; IconHome, for
    // example, gives IconHomeEnabled and IconHomeDisabled.
    for (const auto &entry : icons) {
        put(icon(entry.glyph, true), QLatin1String(entry.name) + QStringLiteral("Enabled"));
        put(icon(entry.glyph, false), QLatin1String(entry.name) + QStringLiteral("Disabled"));
    }

    // The painter lives in its own block, so it is destroyed, and painting ends, before the image
    // is saved.
    QImage logo = transparentImage(150, 40);
    {
        QPainter painter(&logo);
        begin(painter);
        painter.setPen(Qt::NoPen);
        // Three translucent discs of radius 8 overlap where their centres are 8 pixels apart,
        // forming the mark to the left of the text.
        const QColor mark[]
            = {QColor(230, 70, 60, 200), QColor(90, 185, 90, 200), QColor(70, 100, 210, 200)};
        const QPointF centres[] = {QPointF(14, 15), QPointF(22, 15), QPointF(18, 23)};
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(mark[i]);
            painter.drawEllipse(centres[i], 8, 8);
        }
        painter.setPen(kAccentDeep);
        painter.setFont(artFont(22, QFont::Bold));
        painter.drawText(
            QRectF(36, 0, 114, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("varnex"));
    }
    put(logo, QStringLiteral("FooterLogo"));

    // An 8x74 strip that is fully filled, so it needs no transparent start. It has a vertical grey
    // gradient and a one-pixel soft border across its top row.
    QImage background(8, 74, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&background);
        QLinearGradient gradient(0, 0, 0, 74);
        gradient.setColorAt(0, QColor(248, 249, 251));
        gradient.setColorAt(1, QColor(233, 236, 240));
        painter.fillRect(background.rect(), gradient);
        painter.fillRect(0, 0, 8, 1, kBorderSoft);
    }
    put(background, QStringLiteral("FooterBackground"));
}

void PicturePainter::paintDevicePictures()
{
    // Both device pictures use 120x90 canvases, with the line art in the text colour and the
    // accent colour for the screen or lens.
    QImage monitor = transparentImage(120, 90);
    {
        QPainter painter(&monitor);
        begin(painter);
        drawMonitor(painter, QRectF(8, 6, 104, 80), kText, kAccent);
    }
    put(monitor, QStringLiteral("LCD_Monitor"));

    QImage projector = transparentImage(120, 90);
    {
        QPainter painter(&projector);
        begin(painter);
        drawProjector(painter, QRectF(8, 8, 104, 76), kText, kAccent);
    }
    put(projector, QStringLiteral("Projector"));
}

void PicturePainter::paintMovieButton()
{
    // Each state maps to a file-name suffix: none for normal, then Dis, Hov and Pr. The disabled
    // state also makes the play triangle slightly translucent, with alpha 200.
    const struct
    {
        const char *suffix;
        QColor fill;
        int alpha;
    } states[] = {{"", kAccent, 255}, {"Dis", kMuted, 200}, {"Hov", kAccentLight, 255},
        {"Pr", kAccentDark, 255}};
    for (const auto &state : states) {
        QImage image = roundBadge(36, state.fill);
        QPainter painter(&image);
        begin(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, state.alpha));
        // The play triangle spans x 14 to 27 and y 10 to 26 on the 36-pixel badge, with its tip at
        // (27, 18).
        const QPointF play[] = {QPointF(14, 10), QPointF(14, 26), QPointF(27, 18)};
        painter.drawPolygon(play, 3);
        painter.end();
        put(image, QStringLiteral("Btn_MovieHelp") + QLatin1String(state.suffix));
    }
}

void PicturePainter::paintMenuButtons()
{
    const struct
    {
        const char *state;
        QColor fill;
        QColor border;
        QColor line;
        int shadow;
    } states[]
        = {{"Normal", kSurface, kBorder, kText, 3}, {"Hover", kAccentTint, kAccent, kAccentDark, 3},
            {"Pressed", QColor(220, 232, 247), kAccentDark, kAccentDeep, 1}};

    // For each of the three states this writes a large and a small card background and four device
    // icons, each named by appending the state.
    for (const auto &state : states) {
        const QString name = QLatin1String(state.state);
        QImage large = transparentImage(445, 119);
        {
            QPainter painter(&large);
            Panel card;
            card.rect = QRectF(3, 2, 439, 111);
            card.radius = 10;
            card.top = state.fill;
            card.border = state.border;
            card.shadow = state.shadow;
            paintPanel(painter, card);
        }
        put(large, QStringLiteral("PhotoButton") + name);

        QImage small = transparentImage(213, 46);
        {
            QPainter painter(&small);
            Panel card;
            card.rect = QRectF(2, 1, 209, 40);
            card.radius = 8;
            card.top = state.fill;
            card.border = state.border;
            // The small card's shadow is capped at 2: Normal and Hover get 2 and Pressed keeps its
            // 1.
            card.shadow = qMin(state.shadow, 2);
            paintPanel(painter, card);
        }
        put(small, QStringLiteral("PhotoButtonSmall") + name);

        // In the Normal state the line colour is the text colour, so the screen and lens colour
        // falls back to kAccent. In Hover and Pressed the fill colour equals the line colour.
        const QColor accent = state.line == kText ? kAccent : state.line;
        // A generic lambda that takes any callable drawing on a painter, giving each icon its own
        // fresh 104x84 transparent canvas with antialiasing set.
        const auto iconImage = [&](auto draw) {
            QImage image = transparentImage(104, 84);
            QPainter painter(&image);
            begin(painter);
            draw(painter);
            return image;
        };
        put(iconImage(
                [&](QPainter &p) { drawMonitor(p, QRectF(6, 4, 92, 76), state.line, accent); }),
            QStringLiteral("PhotoButtonDisplay") + name);
        put(iconImage(
                [&](QPainter &p) { drawProjector(p, QRectF(6, 6, 92, 72), state.line, accent); }),
            QStringLiteral("PhotoButtonProjector") + name);
        put(iconImage(
                [&](QPainter &p) { drawPrinter(p, QRectF(10, 8, 84, 70), state.line, accent); }),
            QStringLiteral("PhotoButtonPrinter") + name);
        // The combined icon draws a smaller monitor at the top-left and then a printer over its
        // lower-right corner. The printer is drawn second, so it sits in front.
        put(iconImage([&](QPainter &p) {
            drawMonitor(p, QRectF(4, 4, 62, 52), state.line, accent);
            drawPrinter(p, QRectF(46, 34, 54, 46), state.line, accent);
        }),
            QStringLiteral("PhotoButtonDisplayPrinter") + name);
    }

    // A plain opaque black 34x66 image, filled directly without a painter.
    QImage black(34, 66, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    put(black, QStringLiteral("black"));
}

void PicturePainter::paintWelcome()
{
    QImage emblem = transparentImage(96, 96);
    {
        QPainter painter(&emblem);
        begin(painter);
        // The disc's gradient runs from light to deep accent. With the 2.5 offset and 91 diameter
        // it ends at 93.5, which keeps the 1-pixel outline inside the 96-pixel canvas.
        QLinearGradient gradient(0, 0, 0, 96);
        gradient.setColorAt(0, kAccentLight);
        gradient.setColorAt(1, kAccentDeep);
        painter.setPen(QPen(kAccentDeep, 1));
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(2.5, 2.5, 91, 91));
        // The instrument seen from above: a puck with its sensor window.
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(48, 48), 24, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(48, 48), 8, 8);
    }
    put(emblem, QStringLiteral("TintoroBlue"));

    QImage warning = transparentImage(24, 24);
    {
        QPainter painter(&warning);
        begin(painter);
        painter.setPen(QPen(kWarning.darker(120), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(kWarning);
        // The triangle's points lie within the 24x24 canvas. The exclamation bar is 2.5 wide,
        // starting at 10.75, so it is centred on x 12 above the dot at (12, 18.5).
        const QPointF triangle[] = {QPointF(12, 2), QPointF(22.5, 21.5), QPointF(1.5, 21.5)};
        painter.drawPolygon(triangle, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(10.75, 8, 2.5, 8), 1, 1);
        painter.drawEllipse(QPointF(12, 18.5), 1.5, 1.5);
    }
    put(warning, QStringLiteral("warning"));
}
