/*
 * Paints the measuring pages' pictures and saves each as a PNG in the constructor's folder:
 * instrument placement, the quality indicator's parts and marks, a task field, the adjustment-end
 * icons and the room-light scenes. paintAll runs the five painters in turn. Each paints on
 * transparent canvases using the file-local helpers and passes every finished image to put, which
 * counts a written file or clears m_ok. The painters share only those two members, so their order
 * decides only the order of writes, and a failed write doesn't stop later ones.
 */
#include "MeasuringPictures.h"

#include "ArtTools.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Art;

namespace {

// Colours used only by these pictures, beside the shared Art palette.
const QColor kOrange(254, 157, 1);
const QColor kGood(76, 175, 80);
const QColor kPanelDark(24, 26, 30);

void begin(QPainter &painter)
{
    // Each painter in this file calls this right after making its QPainter.
    painter.setRenderHint(QPainter::Antialiasing, true);
}

// A flat panel seen from the front, its screen filled with `screen`.
void drawScreen(QPainter &painter, const QRectF &r, const QColor &screen)
{
    // The frame has 6-px corners and the glass is a square-cornered rectangle 8 px inside it; the
    // pen is left off afterwards.
    painter.setPen(QPen(kText, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kSurface);
    painter.drawRoundedRect(r, 6, 6);
    QLinearGradient glass(r.topLeft(), r.bottomRight());
    glass.setColorAt(0, screen.lighter(130));
    glass.setColorAt(1, screen);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawRect(r.adjusted(8, 8, -8, -8));
}

// The instrument seen from the front: a round puck with its lens window; the diffuser, when
// shown, is a white cap over the lens.
void drawPuck(QPainter &painter, const QPointF &centre, qreal radius, bool diffuser)
{
    // The lens is 45% of the puck's radius; without the diffuser, a glint of 12% of the radius
    // sits up and to the left of centre.
    painter.setPen(QPen(kText, 2));
    painter.setBrush(QColor(52, 56, 64));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(diffuser ? QColor(245, 245, 245) : QColor(20, 22, 26));
    painter.drawEllipse(centre, radius * 0.45, radius * 0.45);
    if (!diffuser) {
        painter.setBrush(kGlow);
        painter.drawEllipse(
            centre - QPointF(radius * 0.12, radius * 0.12), radius * 0.12, radius * 0.12);
    }
}

// A curved arrow around `centre`, for "turn the diffuser away".
void drawTurnArrow(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour)
{
    // Qt arc angles are in sixteenths of a degree: the arc starts at 30 degrees and sweeps 240
    // counter-clockwise, so it ends straight below the centre.
    const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(box, 30 * 16, 240 * 16);
    // This is the point at 30 degrees (cos 0.866, sin 0.5), with y subtracted because screen y
    // grows downward, so the arrowhead sits on the arc's open start.
    const QPointF tip(centre.x() + radius * 0.866, centre.y() - radius * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPointF head[] = {tip + QPointF(8, 6), tip + QPointF(-9, 2), tip + QPointF(4, -10)};
    painter.drawPolygon(head, 3);
}

void drawTripodPuck(QPainter &painter, const QPointF &top, bool diffuser)
{
    // The three legs meet 18 px below the top point, which is the puck's radius; the puck is drawn
    // afterwards and covers their joint.
    painter.setPen(QPen(kText, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(top + QPointF(0, 18), top + QPointF(-24, 90));
    painter.drawLine(top + QPointF(0, 18), top + QPointF(24, 90));
    painter.drawLine(top + QPointF(0, 18), top + QPointF(0, 92));
    drawPuck(painter, top, 18, diffuser);
}

// The down arrow mirrors the up arrow about y = 14 (each y becomes 28 - y): the tip moves from 3
// to 25 and the shoulders from 15 to 13.
QImage arrow(bool up)
{
    QImage image = transparentImage(28, 28);
    QPainter painter(&image);
    begin(painter);
    // A darker orange edge keeps the arrow's shape visible on light backgrounds.
    painter.setPen(QPen(kOrange.darker(130), 1));
    painter.setBrush(kOrange);
    QPainterPath path;
    if (up) {
        path.moveTo(14, 3);
        path.lineTo(25, 15);
        path.lineTo(18, 15);
        path.lineTo(18, 25);
        path.lineTo(10, 25);
        path.lineTo(10, 15);
        path.lineTo(3, 15);
    } else {
        path.moveTo(14, 25);
        path.lineTo(25, 13);
        path.lineTo(18, 13);
        path.lineTo(18, 3);
        path.lineTo(10, 3);
        path.lineTo(10, 13);
        path.lineTo(3, 13);
    }
    path.closeSubpath();
    painter.drawPath(path);
    return image;
}

} // namespace

MeasuringPictures::MeasuringPictures(const QString &folder)
    : m_folder(folder)
{ }

bool MeasuringPictures::paintAll()
{
    // The painters are independent; each writes its own files through put.
    paintPlacement();
    paintIndicator();
    paintTaskField();
    paintAdjustmentEnds();
    paintRoomLight();
    return m_ok;
}

void MeasuringPictures::put(const QImage &image, const QString &name)
{
    if (save(image, m_folder, name + QStringLiteral(".png")))
        ++m_written;
    else
        m_ok = false;
}

void MeasuringPictures::paintPlacement()
{
    // The instrument on the middle of a display, its cable over the top to the counterweight.
    for (const bool diffuser : {false, true}) {
        // The page writes "Place Tintoro Here" into the room left above the display.
        QImage image = transparentImage(220, 260);
        QPainter painter(&image);
        begin(painter);
        // The screen starts at y 70, leaving a 70-px band empty above it.
        const QRectF screen(14, 70, 180, 130);
        drawScreen(painter, screen, kAccent);
        painter.setPen(QPen(kText, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(104, 200), QPointF(104, 226));
        painter.drawLine(QPointF(70, 228), QPointF(138, 228));
        painter.setPen(QPen(QColor(70, 74, 82), 3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        QPainterPath cable;
        // The cable starts at y 118, inside the puck (centre 135, radius 24, top 111), so the puck
        // drawn later hides its end; it curves up to near the screen's top-right corner.
        cable.moveTo(104, 118);
        cable.cubicTo(104, 60, 160, 50, 178, 72);
        painter.drawPath(cable);
        drawPuck(painter, QPointF(104, 135), 24, diffuser);
        if (diffuser)
            drawTurnArrow(painter, QPointF(104, 135), 36, kWarning);
        put(image,
            diffuser ? QStringLiteral("MeasuringDiffuser") : QStringLiteral("PositionDevice"));
    }

    // The instrument on a tripod in front of the projected image, aimed at its centre.
    for (const bool diffuser : {false, true}) {
        QImage image = transparentImage(220, 260);
        QPainter painter(&image);
        begin(painter);
        painter.setPen(QPen(kBorder, 2));
        painter.setBrush(kSurfaceSunken);
        // The projected image spans y 16 to 126, so its centre is (110, 71), which is where the
        // dashed aim line and the dot end.
        painter.drawRect(QRectF(20, 16, 180, 110));
        painter.setPen(QPen(kAccent, 1.5, Qt::DashLine));
        // The line starts at y 150, inside the tripod puck (centre 160, radius 18), which is drawn
        // over it.
        painter.drawLine(QPointF(110, 150), QPointF(110, 71));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccentLight);
        painter.drawEllipse(QPointF(110, 71), 6, 6);
        drawTripodPuck(painter, QPointF(110, 160), diffuser);
        if (diffuser)
            drawTurnArrow(painter, QPointF(110, 160), 30, kWarning);
        put(image,
            diffuser ? QStringLiteral("rotateDiffuserProjector")
                     : QStringLiteral("ProjectorAlignment"));
    }

    // Seen from the side: the instrument lies flat against the screen.
    QImage flat = transparentImage(150, 160);
    {
        QPainter painter(&flat);
        begin(painter);
        painter.setPen(QPen(kText, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(kSurface);
        // The display seen edge-on is a 14-px-wide slab; the instrument's block ends at x 84,
        // touching the slab's left face.
        painter.drawRoundedRect(QRectF(84, 10, 14, 120), 3, 3);
        painter.drawLine(QPointF(91, 130), QPointF(91, 148));
        painter.drawLine(QPointF(66, 150), QPointF(116, 150));
        painter.setBrush(QColor(52, 56, 64));
        painter.drawRoundedRect(QRectF(58, 52, 26, 40), 5, 5);
        painter.setPen(QPen(kGood, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF tick[] = {QPointF(14, 74), QPointF(26, 88), QPointF(46, 56)};
        painter.drawPolyline(tick, 3);
    }
    put(flat, QStringLiteral("deviceFlat"));
}

void MeasuringPictures::paintIndicator()
{
    // The bar: too high at the top, right in the middle, too low at the bottom.
    const int barWidth = 30;
    const int barHeight = 180;
    QImage bar = transparentImage(barWidth, barHeight);
    {
        QPainter painter(&bar);
        begin(painter);
        // The stops mirror about the middle: red at both ends, yellow at 0.4 and 0.6, and green
        // only at 0.5, which is the target.
        QLinearGradient scale(0, 0, 0, barHeight);
        scale.setColorAt(0.0, QColor(214, 69, 65));
        scale.setColorAt(0.4, QColor(240, 200, 60));
        scale.setColorAt(0.5, kGood);
        scale.setColorAt(0.6, QColor(240, 200, 60));
        scale.setColorAt(1.0, QColor(214, 69, 65));
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        painter.setBrush(scale);
        // Insetting by 8.5 px on each side leaves a 13-px bar with room for the thumb's side
        // triangles; the half-pixel offsets keep the 1-px outline crisp.
        painter.drawRoundedRect(QRectF(8.5, 0.5, barWidth - 17, barHeight - 1), 4, 4);
        painter.setPen(QPen(Qt::white, 1));
        // The white line marks the midpoint at y 90 and reaches 4 px past each side of the bar.
        painter.drawLine(QPointF(4, barHeight / 2.0), QPointF(barWidth - 4, barHeight / 2.0));
    }
    put(bar, QStringLiteral("QualityIndicatorBckgrndV"));

    QImage thumb = transparentImage(barWidth, 12);
    {
        QPainter painter(&thumb);
        begin(painter);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        // The side triangles point inward to x 8 and x 22, and the middle strip is 13 px wide like
        // the bar, so the thumb frames the bar at the point it marks.
        const QPointF left[] = {QPointF(0.5, 1), QPointF(8, 6), QPointF(0.5, 11)};
        const QPointF right[]
            = {QPointF(barWidth - 0.5, 1), QPointF(barWidth - 8, 6), QPointF(barWidth - 0.5, 11)};
        painter.drawPolygon(left, 3);
        painter.drawPolygon(right, 3);
        painter.drawRect(QRectF(8.5, 4.5, barWidth - 17, 3));
    }
    put(thumb, QStringLiteral("QualityIndicatorThumbV"));

    put(arrow(true), QStringLiteral("Arrow1_UP"));
    put(arrow(false), QStringLiteral("Arrow1_Down"));

    QImage ok = transparentImage(28, 28);
    {
        QPainter painter(&ok);
        begin(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kGood);
        painter.drawEllipse(QRectF(1, 1, 26, 26));
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {QPointF(8, 14.5), QPointF(12.5, 19), QPointF(20, 9)};
        painter.drawPolyline(tick, 3);
    }
    put(ok, QStringLiteral("OK2"));

    // The flare page's "done" mark.
    QImage check = transparentImage(40, 40);
    {
        QPainter painter(&check);
        begin(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kGood);
        painter.drawRoundedRect(QRectF(1, 1, 38, 38), 8, 8);
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {QPointF(11, 21), QPointF(17.5, 27.5), QPointF(29, 13)};
        painter.drawPolyline(tick, 3);
    }
    put(check, QStringLiteral("GreenCheckBackground"));

    // Three overlapping lights for the three-channel indicator.
    QImage rgb = transparentImage(48, 48);
    {
        QPainter painter(&rgb);
        begin(painter);
        // Plus adds each source channel to what is already there, so overlaps mix like light: red
        // over green gives (200, 200, 0), and where all three discs overlap the result is (200,
        // 200, 200).
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 0, 0));
        painter.drawEllipse(QPointF(18, 18), 13, 13);
        painter.setBrush(QColor(0, 200, 0));
        painter.drawEllipse(QPointF(30, 18), 13, 13);
        painter.setBrush(QColor(0, 0, 200));
        painter.drawEllipse(QPointF(24, 29), 13, 13);
    }
    put(rgb, QStringLiteral("RGB"));
}

void MeasuringPictures::paintTaskField()
{
    // The panel writes its task in orange onto this field.
    QImage field(280, 64, QImage::Format_ARGB32_Premultiplied);
    field.fill(Qt::transparent);
    QPainter painter(&field);
    begin(painter);
    painter.setPen(QPen(kOrange, 1));
    painter.setBrush(kPanelDark);
    // Half-pixel edges keep the 1-px orange border crisp inside the 280 x 64 image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 279, 63), 5, 5);
    // The painter lives until the function returns, so it is ended here to finish painting before
    // put saves the image.
    painter.end();
    put(field, QStringLiteral("Orange_Field2"));
}

void MeasuringPictures::paintAdjustmentEnds()
{
    // Beside the top and the bottom of the indicator's bar: too bright and too dim a sun,
    // too hard and too soft a contrast.
    for (const bool bright : {true, false}) {
        QImage sun = transparentImage(40, 40);
        QPainter painter(&sun);
        begin(painter);
        const QColor light = bright ? QColor(255, 214, 64) : QColor(150, 130, 70);
        painter.setPen(QPen(light, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Eight rays, 45 degrees apart, are each drawn upward from the translated centre; bright
        // rays span radius 13 to 18, dim ones 11 to 14.
        for (int ray = 0; ray < 8; ++ray) {
            painter.save();
            painter.translate(20, 20);
            painter.rotate(ray * 45.0);
            painter.drawLine(QPointF(0, bright ? -13 : -11), QPointF(0, bright ? -18 : -14));
            painter.restore();
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        painter.drawEllipse(QPointF(20, 20), bright ? 9 : 7, bright ? 9 : 7);
        // Ended explicitly because the painter stays in scope until the loop body ends, after put.
        painter.end();
        put(sun, bright ? QStringLiteral("Brightness1") : QStringLiteral("Brightness2"));

        QImage contrast = transparentImage(40, 40);
        QPainter c(&contrast);
        begin(c);
        const QColor dark = bright ? Qt::black : QColor(105, 105, 105);
        const QColor pale = bright ? Qt::white : QColor(160, 160, 160);
        c.setPen(QPen(QColor(200, 200, 200), 1));
        c.setBrush(pale);
        c.drawEllipse(QRectF(4.5, 4.5, 31, 31));
        c.setPen(Qt::NoPen);
        c.setBrush(dark);
        // The pie starts at 90 degrees and sweeps 180 counter-clockwise, darkening the left half
        // of the disc.
        c.drawPie(QRectF(4.5, 4.5, 31, 31), 90 * 16, 180 * 16);
        c.end();
        put(contrast, bright ? QStringLiteral("Contrast1") : QStringLiteral("Contrast2"));
    }
}

void MeasuringPictures::paintRoomLight()
{
    // The instrument lying on the desk beside the display, diffuser up, under the room's lamp;
    // "done" adds a tick, "diffuser" shows the diffuser turned away with the arrow to turn it.
    enum Kind { HowTo, Done, Diffuser, FlareHowTo, FlareDone };
    // Each entry pairs a scene variant with its file name; the loop paints every entry in table
    // order.
    const struct
    {
        Kind kind;
        const char *name;
    } pictures[] = {{HowTo, "AmbientHowTo"}, {Done, "AmbientHowToDone"},
        {Diffuser, "AmbientDiffuser"}, {FlareHowTo, "FlareHowTo"}, {FlareDone, "FlareHowToDone"}};
    // Drawn on a 220 x 200 grid, kept narrow enough to leave the page's text column free.
    const qreal scale = 0.72;
    for (const auto &entry : pictures) {
        // At scale 0.72 the 220 x 200 grid becomes a 158 x 144 image (158.4 rounds to 158).
        QImage image = transparentImage(qRound(220 * scale), qRound(200 * scale));
        QPainter painter(&image);
        begin(painter);
        // Scaling the painter lets every coordinate below stay on the 220 x 200 grid.
        painter.scale(scale, scale);
        const bool flare = entry.kind == FlareHowTo || entry.kind == FlareDone;
        // Desk and display.
        painter.setPen(QPen(kText, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(8, 170), QPointF(212, 170));
        // The flare variants show a near-black screen; the others show the accent.
        drawScreen(painter, QRectF(110, 50, 100, 72), flare ? QColor(20, 20, 24) : kAccent);
        painter.drawLine(QPointF(160, 122), QPointF(160, 168));
        // The lamp and its light.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 214, 64, 90));
        // The translucent cone is drawn before the lamp's disc so the disc sits opaque on top of
        // it.
        const QPointF cone[] = {QPointF(40, 26), QPointF(8, 150), QPointF(96, 150)};
        painter.drawPolygon(cone, 3);
        painter.setBrush(QColor(255, 214, 64));
        painter.drawEllipse(QPointF(52, 22), 9, 9);
        // The instrument: on the desk facing up, or at the viewing position facing the screen.
        if (flare) {
            painter.setPen(QPen(kText, 2));
            // A post from the desk holds the puck, and a dashed line runs from it to the screen's
            // left edge at x 110.
            painter.drawLine(QPointF(70, 168), QPointF(70, 120));
            drawPuck(painter, QPointF(70, 104), 15, false);
            painter.setPen(QPen(kAccent, 1.5, Qt::DashLine));
            painter.drawLine(QPointF(86, 100), QPointF(110, 86));
        } else {
            painter.setPen(QPen(kText, 2));
            painter.setBrush(QColor(52, 56, 64));
            // The rectangle ends at y 170, so the instrument rests on the desk line.
            painter.drawRoundedRect(QRectF(38, 156, 44, 14), 4, 4);
            painter.setPen(Qt::NoPen);
            // A flattened lens ellipse shows the top face: white when the diffuser covers the
            // lens, and dark for the turned-away Diffuser variant.
            painter.setBrush(entry.kind == Diffuser ? QColor(20, 22, 26) : QColor(245, 245, 245));
            painter.drawEllipse(QPointF(60, 155), 10, 5);
            if (entry.kind == Diffuser)
                drawTurnArrow(painter, QPointF(60, 150), 22, kWarning);
        }
        if (entry.kind == Done || entry.kind == FlareDone) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tick lies inside the screen's area (x 110 to 210, y 50 to 122), white on the
            // screen's colour.
            const QPointF tick[] = {QPointF(140, 86), QPointF(154, 100), QPointF(180, 70)};
            painter.drawPolyline(tick, 3);
        }
        painter.end();
        // The table holds plain C strings, so each name is wrapped as Latin-1 before put adds
        // ".png".
        put(image, QLatin1String(entry.name));
    }
}
