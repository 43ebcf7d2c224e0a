/*
 * Paints four device pictures for the display-choice pages and writes them as PNG files into one
 * folder. The file-local painters laptop, flatPanel and crtMonitor each make a fresh transparent
 * image, outline it in kText, fill it with the shared surface colours and call paintScreen for the
 * glass. paintAll calls them with fixed sizes and line widths and passes each image to put. put
 * saves the image and either counts it in m_written or clears m_ok. All four writes are attempted
 * even after one fails, and paintAll then reports m_ok.
 */
#include "DisplayChoicePictures.h"

#include "ArtTools.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Art;

namespace {

// A lit screen: the accent fading to a lighter tone, with a soft reflection across it.
void paintScreen(QPainter &painter, const QRectF &screen, qreal radius)
{
    // The gradient runs diagonally, lightest at the top-left corner and darkest at the
    // bottom-right.
    QLinearGradient light(screen.topLeft(), screen.bottomRight());
    light.setColorAt(0, kAccentLight.lighter(120));
    light.setColorAt(1, kAccentDark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawRoundedRect(screen, radius, radius);
    // The glare is a slanted band from the left edge (55% to 85% down) to the top edge (55% to 75%
    // across); on a 100 x 80 screen that is left edge y 44 to 68 and top x 55 to 75.
    QPainterPath glare;
    glare.moveTo(screen.left(), screen.top() + screen.height() * 0.55);
    glare.lineTo(screen.left() + screen.width() * 0.55, screen.top());
    glare.lineTo(screen.left() + screen.width() * 0.75, screen.top());
    glare.lineTo(screen.left(), screen.top() + screen.height() * 0.85);
    glare.closeSubpath();
    painter.setBrush(QColor(255, 255, 255, 46));
    painter.drawPath(glare);
}

// A laptop seen from the front: lid with screen, and the base as a flat trapezoid.
QImage laptop(int width, int height, qreal line)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = width;
    const qreal h = height;
    // At 120 x 90 the lid spans x 19.2 to 100.8 and y 7.2 to 66.6.
    const QRectF lid(w * 0.16, h * 0.08, w * 0.68, h * 0.66);
    painter.setPen(QPen(kText, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kSurface);
    painter.drawRoundedRect(lid, line * 2, line * 2);
    paintScreen(painter, lid.adjusted(line * 2.5, line * 2.5, -line * 2.5, -line * 2.5), line);

    QPainterPath base;
    // The base starts one line below the lid, 2% of the width wider on each side, and flares to 4%
    // and 96% at 88% of the height, giving the trapezoid.
    base.moveTo(lid.left() - w * 0.02, lid.bottom() + line);
    base.lineTo(lid.right() + w * 0.02, lid.bottom() + line);
    base.lineTo(w * 0.96, h * 0.88);
    base.lineTo(w * 0.04, h * 0.88);
    base.closeSubpath();
    // paintScreen leaves the pen off, so the outline pen is set again before the base.
    painter.setPen(QPen(kText, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kSurfaceSunken);
    painter.drawPath(base);
    // A shorter, thinner muted stroke across the middle of the base at 84% of the height.
    painter.setPen(QPen(kTextMuted, line * 0.75, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(w * 0.42, h * 0.84), QPointF(w * 0.58, h * 0.84));
    return image;
}

// A flat-panel monitor on a foot.
QImage flatPanel(int width, int height, qreal line)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = width;
    const qreal h = height;
    const QRectF body(w * 0.06, h * 0.06, w * 0.88, h * 0.66);
    painter.setPen(QPen(kText, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kSurface);
    painter.drawRoundedRect(body, line * 2, line * 2);
    // The bottom inset is twice the others, leaving a thicker border under the screen.
    paintScreen(painter, body.adjusted(line * 2.5, line * 2.5, -line * 2.5, -line * 5), line);

    QPainterPath neck;
    // The neck widens from 12% to 18% of the width between the body's bottom and the foot, which
    // starts at 88% of the height.
    neck.moveTo(w * 0.44, body.bottom());
    neck.lineTo(w * 0.56, body.bottom());
    neck.lineTo(w * 0.59, h * 0.88);
    neck.lineTo(w * 0.41, h * 0.88);
    neck.closeSubpath();
    painter.setBrush(kSurfaceSunken);
    painter.drawPath(neck);
    painter.drawRoundedRect(QRectF(w * 0.28, h * 0.88, w * 0.44, h * 0.06), line, line);
    return image;
}

// A cathode-ray tube monitor: a deep cabinet seen at a slight angle, with a curved screen.
QImage crtMonitor(int width, int height, qreal line)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = width;
    const qreal h = height;
    painter.setPen(QPen(kText, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // The cabinet's side is drawn first so that the front face, reaching to 72% of the width,
    // overlaps its left edge at 70%.
    QPainterPath cabinetBack;
    cabinetBack.moveTo(w * 0.70, h * 0.10);
    cabinetBack.lineTo(w * 0.94, h * 0.22);
    cabinetBack.lineTo(w * 0.94, h * 0.62);
    cabinetBack.lineTo(w * 0.70, h * 0.74);
    cabinetBack.closeSubpath();
    painter.setBrush(kSurfaceSunken);
    painter.drawPath(cabinetBack);

    const QRectF front(w * 0.06, h * 0.06, w * 0.66, h * 0.72);
    painter.setBrush(kSurface);
    painter.drawRoundedRect(front, line * 3, line * 3);
    const QRectF screen = front.adjusted(line * 3, line * 3, -line * 3, -line * 6);
    // The tube's glass bulges: the screen's corners are rounded well beyond a flat panel's.
    paintScreen(painter, screen, screen.height() * 0.14);

    // paintScreen turned the pen off; the stand needs its outline back.
    painter.setPen(QPen(kText, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kSurfaceSunken);
    painter.drawRoundedRect(QRectF(w * 0.22, h * 0.80, w * 0.34, h * 0.10), line, line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    // A dot one line in radius, set five lines in from the front's right edge and three up from
    // its bottom.
    painter.drawEllipse(QPointF(front.right() - line * 5, front.bottom() - line * 3), line, line);
    return image;
}

} // namespace

// Only stores the folder; nothing is painted or written until paintAll.
DisplayChoicePictures::DisplayChoicePictures(const QString &folder)
    : m_folder(folder)
{ }

// Each call writes one file named without its extension; put adds ".png".
bool DisplayChoicePictures::paintAll()
{
    // The header pictures share the size of the header's other device pictures.
    put(laptop(120, 90, 2), QStringLiteral("Laptop"));
    put(crtMonitor(120, 90, 2), QStringLiteral("CRT_Monitor"));
    // The large pictures fill the 100 x 100 picture of a display entry.
    put(laptop(100, 100, 2.5), QStringLiteral("LaptopLarge"));
    put(flatPanel(100, 100, 2.5), QStringLiteral("LCD_MonitorLarge"));
    return m_ok;
}

void DisplayChoicePictures::put(const QImage &image, const QString &name)
{
    // A failed save clears m_ok for good, while m_written counts only the files that were written.
    if (save(image, m_folder, name + QStringLiteral(".png")))
        ++m_written;
    else
        m_ok = false;
}
