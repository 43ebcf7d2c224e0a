/*
 * Paints a background pixmap, and a thumb pixmap once a level has been set. The widget is fixed to
 * the background's size, and each paint records the thumb's offset.
 */
#include "QualityIndicator_IndicatorV.h"

#include <PathHandler.h>

#include <QPainter>

QualityIndicator_IndicatorV::QualityIndicator_IndicatorV(QWidget *parent)
    : QWidget(parent)
    , background(PathHandler::getFile("IMAGES", QStringLiteral("QualityIndicatorBckgrndV.png")))
    , thumb(PathHandler::getFile("IMAGES", QStringLiteral("QualityIndicatorThumbV.png")))
{
    setFixedSize(background.size());
}

void QualityIndicator_IndicatorV::setQualityLevel(double value)
{
    level = value;
    levelSet = true;
    update();
}

void QualityIndicator_IndicatorV::clearIndicator()
{
    levelSet = false;
}

void QualityIndicator_IndicatorV::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), background);
    // The clamp is written back, so qualityLevel() returns the clamped value after a paint.
    level = qBound(-1.0, level, 1.0);
    // The half-range is an integer division: background 200 and thumb 20 give a half-range of 90.
    // Level 0.5 then puts the thumb's top at 45, and level -1 puts it at 180.
    const int offset = int(double((background.height() - thumb.height()) / 2) * (1.0 - level));
    lastThumbOffset = -1;
    if (!levelSet)
        return;
    painter.drawPixmap(0, offset, thumb);
    lastThumbOffset = offset;
}
