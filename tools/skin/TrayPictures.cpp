/*
 * Paints the tray program's icons and its close button onto transparent images and saves each one
 * as a PNG in the folder given to the constructor. paintAll paints eight 64-pixel icons, each in
 * one of three colours and shaped either as a circle with a white centre dot or as a drop, and
 * then the 28-pixel close button. Every image passes through put, which counts the saves that
 * succeed and clears the shared m_ok flag on any failure. A failed save does not stop the
 * remaining images from being written, but paintAll then returns false.
 */
#include "TrayPictures.h"

#include "ArtTools.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using namespace Art;

TrayPictures::TrayPictures(const QString &folder)
    : m_folder(folder)
{ }

bool TrayPictures::paintAll()
{
    const QColor black(0x26, 0x26, 0x26);
    const QColor green(0x2e, 0xa0, 0x4a);
    const QColor red(0xd2, 0x32, 0x2d);
    paintTrayIcon(black, QStringLiteral("Blacktintoro"), false);
    paintTrayIcon(green, QStringLiteral("Greentintoro"), false);
    paintTrayIcon(red, QStringLiteral("Redtintoro"), false);
    paintTrayIcon(green, QStringLiteral("Greensolvane"), true);
    paintTrayIcon(red, QStringLiteral("Redsolvane"), true);
    paintTrayIcon(black, QStringLiteral("Blackcolorbyquillor"), true);
    paintTrayIcon(green, QStringLiteral("Greencolorbyquillor"), true);
    paintTrayIcon(red, QStringLiteral("Redcolorbyquillor"), true);
    paintCloseButton();
    return m_ok;
}

// Appends ".png" to the name. Only successful saves raise m_written, and once m_ok is false
// nothing sets it back.
void TrayPictures::put(const QImage &image, const QString &name)
{
    if (save(image, m_folder, name + QStringLiteral(".png")))
        ++m_written;
    else
        m_ok = false;
}

// A colorimeter's round head seen from the front, in the state's colour; the other sets show a
// drop instead.
void TrayPictures::paintTrayIcon(const QColor &colour, const QString &name, bool drop)
{
    const int size = 64;
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // For size 64 the highlight is centred at (24.32, 22.4) with radius 38.4, so the upper left is
    // lightest and the shape fades to the plain colour toward the lower right.
    QRadialGradient fill(QPointF(size * 0.38, size * 0.35), size * 0.6);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour);
    painter.setPen(QPen(colour.darker(160), 3));
    painter.setBrush(fill);
    // The drop starts at its tip (32, 4) and curves down the left side. It then follows the lower
    // half of an ellipse spanning x 10.24 to 53.76 and curves back up to the tip.
    if (drop) {
        QPainterPath path;
        path.moveTo(size * 0.5, 4);
        path.cubicTo(size * 0.5, 4, size * 0.12, size * 0.5, size * 0.16, size * 0.66);
        path.arcTo(QRectF(size * 0.16, size * 0.32, size * 0.68, size * 0.62), 180, 180);
        path.cubicTo(size * 0.88, size * 0.5, size * 0.5, 4, size * 0.5, 4);
        painter.drawPath(path);
    } else {
        // The 4-pixel inset keeps the 3-pixel outline inside the 64-pixel image. The white dot
        // drawn next has radius 10.24, centred at 32.
        painter.drawEllipse(QRectF(4, 4, size - 8, size - 8));
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(size * 0.5, size * 0.5), size * 0.16, size * 0.16);
    }
    // The painter must be finished before the image is handed to put for saving.
    painter.end();
    put(image, name);
}

void TrayPictures::paintCloseButton()
{
    const int size = 28;
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    // The 2-pixel inset keeps the 2-pixel white ring inside the 28-pixel image.
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The two strokes run from 9 to 19 on each axis and cross at the centre (14, 14).
    painter.drawLine(QPointF(9, 9), QPointF(size - 9, size - 9));
    painter.drawLine(QPointF(size - 9, 9), QPointF(9, size - 9));
    painter.end();
    put(image, QStringLiteral("CloseButton"));
}
