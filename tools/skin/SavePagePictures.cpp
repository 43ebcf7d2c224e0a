/*
 * Paints the pictures shown after measuring and writes each one as a PNG through put. put counts
 * saved files and clears m_ok on any failure. paintAll calls the three painters in turn and
 * returns the flag only after all of them have run. The three ambient pictures share two helpers.
 * One draws a side view of the instrument on a desk, with the diffuser either over the lens or
 * swung aside. The other draws a round badge that marks each picture good with a tick or bad with
 * a cross.
 */
#include "SavePagePictures.h"

#include "ArtTools.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using namespace Art;

namespace {

const QColor kGood(46, 160, 67);
const QColor kBad(206, 60, 48);
const QColor kDesk(214, 196, 170);
const QColor kInstrument(58, 62, 70);

// Only shape antialiasing is enabled, since no picture in this file draws text.
void begin(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
}

// The colorimeter seen from the side, lying on the desk: a puck with its lens facing up and,
// when `diffuserOver` is set, the white diffuser swung over the lens.
void drawInstrumentOnDesk(QPainter &painter, const QRectF &r, bool diffuserOver)
{
    // The desk is the bottom 28% of r. The body is half of r's width and 34 pixels high, and its
    // bottom sits 6 pixels below the desk top, so it rests on the surface rather than above it.
    const QRectF desk(r.left(), r.bottom() - r.height() * 0.28, r.width(), r.height() * 0.28);
    QLinearGradient wood(desk.topLeft(), desk.bottomLeft());
    wood.setColorAt(0, kDesk.lighter(108));
    wood.setColorAt(1, kDesk.darker(112));
    painter.setPen(Qt::NoPen);
    painter.setBrush(wood);
    painter.drawRect(desk);

    const QPointF centre(r.center().x(), desk.top() + 6);
    const qreal w = r.width() * 0.5;
    const QRectF body(centre.x() - w / 2, centre.y() - 34, w, 34);
    // A translucent ellipse under the body acts as its shadow, 4 pixels wider than the body on
    // each side.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(body.left() - 4, desk.top() - 2, body.width() + 8, 14));
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, kInstrument.lighter(140));
    shell.setColorAt(1, kInstrument);
    painter.setBrush(shell);
    painter.drawRoundedRect(body, 14, 14);
    // The lens on top.
    const QRectF lens(centre.x() - 16, body.top() - 6, 32, 12);
    painter.setBrush(QColor(30, 60, 110));
    painter.drawEllipse(lens);
    // The diffuser on its arm: over the lens, or swung aside.
    painter.setPen(QPen(kBorder, 1.5));
    painter.setBrush(QColor(250, 250, 250));
    // When the diffuser is over the lens, it is a flat ellipse sitting just above the lens.
    // Otherwise it is a rounded bar rotated 35 degrees from the body's top-right corner; save and
    // restore keep that translation and rotation from moving the cable.
    if (diffuserOver) {
        painter.drawEllipse(QRectF(centre.x() - 22, body.top() - 16, 44, 16));
    } else {
        painter.save();
        painter.translate(body.right() - 6, body.top() + 6);
        painter.rotate(-35);
        painter.drawRoundedRect(QRectF(0, -7, 34, 14), 7, 7);
        painter.restore();
    }
    // The cable to the computer.
    painter.setPen(QPen(kInstrument, 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The cable leaves the body's left side at mid-height and curves to r's left edge, just below
    // the desk top.
    QPainterPath cable(QPointF(body.left() + 4, body.center().y()));
    cable.cubicTo(QPointF(body.left() - 30, body.center().y()),
        QPointF(r.left() + 20, desk.top() + 10), QPointF(r.left(), desk.top() + 8));
    painter.drawPath(cable);
}

// The mark's stroke width scales with the radius at 28%. A cross reaches 40% of the radius from
// the centre in each direction, so a radius of 14 gives a stroke of about 3.9 and arms reaching
// 5.6 from the centre.
void drawBadge(
    QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour, bool tick)
{
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::white, radius * 0.28, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (tick) {
        QPainterPath mark(centre + QPointF(-radius * 0.45, 0));
        mark.lineTo(centre + QPointF(-radius * 0.1, radius * 0.38));
        mark.lineTo(centre + QPointF(radius * 0.5, -radius * 0.38));
        painter.drawPath(mark);
    } else {
        const qreal d = radius * 0.4;
        painter.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
        painter.drawLine(centre + QPointF(-d, d), centre + QPointF(d, -d));
    }
}

} // namespace

SavePagePictures::SavePagePictures(const QString &folder)
    : m_folder(folder)
{ }

bool SavePagePictures::paintAll()
{
    paintCheckMark();
    paintPlaceholder();
    paintAmbientInstrument();
    return m_ok;
}

// A failure is recorded in m_ok, but later pictures are still painted and saved.
void SavePagePictures::put(const QImage &image, const QString &name)
{
    if (save(image, m_folder, name + QStringLiteral(".png")))
        ++m_written;
    else
        m_ok = false;
}

void SavePagePictures::paintCheckMark()
{
    // A green tick on a dark disc: the profile is done.
    QImage image = transparentImage(56, 56);
    QPainter painter(&image);
    begin(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(28, 30, 34));
    painter.drawEllipse(QRectF(2, 2, 52, 52));
    painter.setPen(QPen(kGood, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath mark(QPointF(15, 29));
    mark.lineTo(QPointF(24, 38));
    mark.lineTo(QPointF(41, 18));
    painter.drawPath(mark);
    painter.end();
    put(image, QStringLiteral("GreenCheckBlack"));
}

void SavePagePictures::paintPlaceholder()
{
    // Shown before any comparison picture is made: a bride in white against a warm garden, so
    // that the page is never empty.
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    begin(painter);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(150, 190, 225));
    sky.setColorAt(0.55, QColor(226, 214, 190));
    sky.setColorAt(1, QColor(92, 128, 70));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    // Nine overlapping bushes 75 pixels apart, each a little lighter than the one before. Their
    // centres step through y 330, 344 and 358 as i % 3 cycles.
    for (int i = 0; i < 9; ++i) {
        painter.setBrush(QColor(70 + 9 * i, 118 + 5 * i, 58, 230));
        painter.drawEllipse(QPointF(40 + 75 * i, 330 + (i % 3) * 14), 70, 50);
    }
    // Dress, veil, head and bouquet.
    QPainterPath dress(QPointF(320, 210));
    dress.cubicTo(QPointF(270, 300), QPointF(215, 420), QPointF(200, 480));
    dress.lineTo(QPointF(440, 480));
    dress.cubicTo(QPointF(425, 420), QPointF(370, 300), QPointF(320, 210));
    QLinearGradient satin(200, 0, 440, 0);
    satin.setColorAt(0, QColor(232, 230, 226));
    satin.setColorAt(0.5, QColor(253, 252, 250));
    satin.setColorAt(1, QColor(214, 212, 210));
    painter.setBrush(satin);
    painter.drawPath(dress);
    painter.setBrush(QColor(255, 255, 255, 120));
    painter.drawEllipse(QRectF(268, 120, 104, 230));
    painter.setBrush(QColor(224, 172, 140));
    painter.drawEllipse(QPointF(320, 165), 30, 36);
    painter.setBrush(QColor(92, 58, 38));
    // drawChord angles are in sixteenths of a degree, so 0 to 180*16 fills the upper half of the
    // ellipse as hair.
    painter.drawChord(QRectF(288, 126, 64, 60), 0, 180 * 16);
    // Seven flowers in two rows: i / 4 picks the row and i % 4 the column. That puts four flowers
    // at y 300 and three at y 312, alternating yellow and red.
    for (int i = 0; i < 7; ++i) {
        painter.setBrush(i % 2 ? QColor(214, 40, 70) : QColor(250, 196, 60));
        painter.drawEllipse(QPointF(305 + (i % 4) * 10, 300 + (i / 4) * 12), 9, 9);
    }
    painter.end();
    put(image, QStringLiteral("bride"));
}

void SavePagePictures::paintAmbientInstrument()
{
    // Narrow enough for the page's left column beside the messages.
    const QRectF area(4, 24, 142, 116);
    const struct
    {
        const char *name;
        bool diffuserOver;
        bool good;
    } pictures[] = {{"AmbientMonitoringDone", true, true}, {"No_Device", true, false},
        {"AmbientMonitoringDiffuser", false, false}};
    for (const auto &picture : pictures) {
        QImage image = transparentImage(150, 144);
        QPainter painter(&image);
        begin(painter);
        drawInstrumentOnDesk(painter, area, picture.diffuserOver);
        if (!picture.diffuserOver) {
            // A curved arrow: swing the diffuser over the lens.
            painter.setPen(QPen(kWarning, 4, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            // Arc angles are in sixteenths of a degree. The arc starts at 20 degrees and sweeps
            // 120 degrees counter-clockwise, so it ends at 140 degrees near (59, 54), where the
            // filled triangle forms its head.
            const QRectF arc(52, 46, 64, 44);
            painter.drawArc(arc, 20 * 16, 120 * 16);
            painter.setBrush(kWarning);
            painter.setPen(Qt::NoPen);
            QPainterPath head(QPointF(58, 66));
            head.lineTo(QPointF(51, 54));
            head.lineTo(QPointF(65, 55));
            head.closeSubpath();
            painter.drawPath(head);
        }
        drawBadge(painter, QPointF(128, 20), 14, picture.good ? kGood : kBad, picture.good);
        painter.end();
        put(image, QString::fromLatin1(picture.name));
    }
}
