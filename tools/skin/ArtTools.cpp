/*
 * Shared drawing helpers for the picture painters: a blank canvas, a half-pixel inset for crisp
 * outlines, a layered panel painter, a fading ring painter and a PNG writer. A caller makes an
 * image with transparentImage, paints on it with paintPanel or paintRing, then hands it to save.
 * paintPanel and paintRing wrap their work in save/restore, so the caller's painter state is
 * unchanged afterwards.
 */
#include "ArtTools.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace Art {

QImage transparentImage(int width, int height)
{
    // A new QImage holds uninitialised pixels, so the fill is what makes the canvas transparent.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QRectF pixelRect(const QRectF &rect)
{
    // A 1-px pen is centred on the path, so insetting by half a pixel puts the stroke on whole
    // pixels; (0,0,10,10) becomes (0.5,0.5,9,9).
    return rect.adjusted(0.5, 0.5, -0.5, -0.5);
}

void paintPanel(QPainter &painter, const Panel &panel)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    // Layered translucent outlines give a soft shadow without a blur pass; the shadow stays
    // outside the body so unfilled frames keep a clear inside.
    const QRectF body = pixelRect(panel.rect);
    // The clip is everything outside the rounded body, from -1000 to 2000 on each axis, so the
    // shadow layers never tint the inside.
    if (panel.shadow > 0) {
        QPainterPath outside;
        outside.addRect(QRectF(-1000, -1000, 3000, 3000));
        QPainterPath inside;
        inside.addRoundedRect(body, panel.radius, panel.radius);
        painter.setClipPath(outside.subtracted(inside));
    }
    // Layers run from widest to narrowest and grow more downward than upward; with shadow 3 their
    // alphas are 10, 16 and 22, piling up near the body.
    for (int i = panel.shadow; i >= 1; --i) {
        const QRectF shadow = panel.rect.adjusted(-i * 0.5, -i * 0.25, i * 0.5, i);
        painter.setBrush(QColor(20, 30, 45, 10 + 6 * (panel.shadow - i)));
        painter.drawRoundedRect(shadow, panel.radius + i * 0.5, panel.radius + i * 0.5);
    }

    // Clipping must be off before the fill, or the body would be clipped away.
    painter.setClipping(false);
    if (panel.top.isValid()) {
        QLinearGradient gradient(body.topLeft(), body.bottomLeft());
        gradient.setColorAt(0, panel.top);
        gradient.setColorAt(1, panel.bottom.isValid() ? panel.bottom : panel.top);
        painter.setBrush(gradient);
        painter.drawRoundedRect(body, panel.radius, panel.radius);
    }
    // The clip keeps the dark line one pixel below the top inside the rounded corners.
    if (panel.innerShadow) {
        QPainterPath clip;
        clip.addRoundedRect(body, panel.radius, panel.radius);
        painter.setClipPath(clip);
        painter.setPen(QPen(QColor(20, 30, 45, 28), 1));
        painter.drawLine(
            QPointF(body.left(), body.top() + 1), QPointF(body.right(), body.top() + 1));
        painter.setClipping(false);
    }
    if (panel.border.isValid()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(panel.border, 1));
        painter.drawRoundedRect(body, panel.radius, panel.radius);
    }
    painter.restore();
}

void paintRing(QPainter &painter, const QRectF &rect, qreal radius, const QColor &colour, int width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (int i = width; i >= 1; --i) {
        QColor c = colour;
        // Integer alpha ramp from the outermost ring inward: alpha 200 and width 4 give 50, 100,
        // 150 and 200.
        c.setAlpha(colour.alpha() * (width - i + 1) / width);
        painter.setPen(QPen(c, 1));
        const QRectF ring = pixelRect(rect.adjusted(-i, -i, i, i));
        painter.drawRoundedRect(ring, radius + i, radius + i);
    }
    painter.restore();
}

bool save(const QImage &image, const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    // The format is forced to PNG whatever the file name's extension; on failure the path goes to
    // stderr and false is returned.
    if (!image.save(path, "PNG")) {
        QTextStream(stderr) << "skin: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace Art
