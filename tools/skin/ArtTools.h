#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The look's colours and the few drawing recipes every picture shares.
namespace Art {

// Surfaces and text.
const QColor kWindow(244, 245, 247);
const QColor kSurface(255, 255, 255);
const QColor kSurfaceSunken(236, 239, 243);
const QColor kText(35, 39, 46);
const QColor kTextMuted(120, 128, 140);
const QColor kBorder(184, 191, 201);
const QColor kBorderSoft(211, 216, 222);
const QColor kDisabledFill(241, 243, 245);

// The one accent and its shades.
const QColor kAccent(61, 124, 201);
const QColor kAccentLight(96, 154, 222);
const QColor kAccentDark(44, 95, 160);
const QColor kAccentDeep(30, 70, 125);
const QColor kAccentTint(232, 241, 252);
const QColor kGlow(110, 170, 240);
// Faces that carry white text: dark enough for a contrast of 4.5:1 at their lightest.
const QColor kFaceTop(52, 110, 184);
const QColor kFaceHoverTop(58, 118, 192);

// Disabled controls stay readable: muted blue-grey with white text.
const QColor kMuted(141, 155, 176);
const QColor kMutedDark(122, 136, 158);

// Warm colour reserved for warnings.
const QColor kWarning(232, 164, 38);

struct Panel
{
    QRectF rect; // the panel inside the image
    qreal radius = 4;
    QColor top; // fill, top of the gradient (invalid: no fill)
    QColor bottom; // fill, bottom of the gradient
    QColor border; // 1-px edge (invalid: none)
    int shadow = 0; // soft drop shadow, in pixels below/around
    bool innerShadow = false; // a sunken top edge
};

QImage transparentImage(int width, int height);
void paintPanel(QPainter &painter, const Panel &panel);
// A soft ring around rect, for glows.
void paintRing(
    QPainter &painter, const QRectF &rect, qreal radius, const QColor &colour, int width);
// Crisp 1-px outlines need half-pixel rectangles.
QRectF pixelRect(const QRectF &rect);

bool save(const QImage &image, const QString &folder, const QString &fileName);

} // namespace Art
