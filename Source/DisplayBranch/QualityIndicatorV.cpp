/*
 * Builds a fixed 280-pixel-wide panel that joins the vertical bar with an up arrow, a down arrow,
 * an OK mark and a picture at each end of the bar. setQualityLevel passes the level on to the bar
 * and shows exactly one of the three marks. Each mark and picture change goes through this
 * widget's own signals, which the constructor connects to the labels, so outside listeners see the
 * same values. hide() clears the bar's level before the panel goes.
 */
#include "QualityIndicatorV.h"

#include "QualityIndicator_IndicatorV.h"

#include <PathHandler.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {
QPixmap imageFile(const QString &name)
{
    return QPixmap(PathHandler::getFile("IMAGES", name));
}

QLabel *pictureLabel(QWidget *parent, const QString &name, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(imageFile(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

QualityIndicatorV::QualityIndicatorV(QWidget *parent)
    : QWidget(parent)
    , indicator(new QualityIndicator_IndicatorV(this))
    , upperImage(new QLabel(this))
    , lowerImage(new QLabel(this))
    , upArrow(pictureLabel(this, QStringLiteral("Arrow1_UP.png"), QStringLiteral("upArrow")))
    , downArrow(pictureLabel(this, QStringLiteral("Arrow1_Down.png"), QStringLiteral("downArrow")))
    , okMark(pictureLabel(this, QStringLiteral("OK2.png"), QStringLiteral("okMark")))
{
    indicator->setObjectName(QStringLiteral("qualityBar"));
    upperImage->setObjectName(QStringLiteral("upperImage"));
    lowerImage->setObjectName(QStringLiteral("lowerImage"));
    okMark->setMargin(3);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    auto *title = new QLabel(tr("Quality Indicator"), this);
    title->setObjectName(QStringLiteral("qualityTitle"));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::gray);
    title->setPalette(titlePalette);
    title->setAlignment(Qt::AlignCenter);
    // Row 0 holds the title over columns 1 to 3. Rows 1 and 3 hold the end pictures in column 0
    // and the arrows in column 1. The down arrow sits level with the top of the bar, the up arrow
    // with its bottom.
    grid->addWidget(title, 0, 1, 1, 3);
    grid->addWidget(upperImage, 1, 0);
    grid->addWidget(lowerImage, 3, 0);
    grid->addWidget(downArrow, 1, 1);
    grid->addWidget(okMark, 2, 1);
    grid->addWidget(upArrow, 3, 1);
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    // The separator shares row 2 with the OK mark and marks the middle of the scale.
    grid->addWidget(separator, 2, 0, 1, 2);
    // The bar spans rows 1 to 3 of column 2, so its height sets the rows' extent.
    grid->addWidget(indicator, 1, 2, 3, 1);
    // At least the bar and the title above it.
    setMinimumHeight(grid->minimumSize().height());
    setMinimumWidth(280);
    setMaximumWidth(280);

    connect(this, &QualityIndicatorV::clearIndicator, indicator,
        &QualityIndicator_IndicatorV::clearIndicator);
    connect(this, &QualityIndicatorV::upVisible, upArrow, &QLabel::setVisible);
    connect(this, &QualityIndicatorV::downVisible, downArrow, &QLabel::setVisible);
    connect(this, &QualityIndicatorV::okVisible, okMark, &QLabel::setVisible);
    connect(this, &QualityIndicatorV::setUpperPixmap, upperImage, &QLabel::setPixmap);
    connect(this, &QualityIndicatorV::setLowerPixmap, lowerImage, &QLabel::setPixmap);
    // No mark shows until the first level arrives.
    upArrow->setVisible(false);
    downArrow->setVisible(false);
    okMark->setVisible(false);
}

void QualityIndicatorV::setText(const QString &text)
{
    indicatorText = text;
    update();
}

double QualityIndicatorV::qualityLevel() const
{
    return indicator->qualityLevel();
}

void QualityIndicatorV::setQualityLevel(double value)
{
    indicator->setQualityLevel(value);
    // Too high shows as positive: the down arrow beside the top of the bar says turn it down.
    const bool up = value < -OK_BAND;
    const bool down = !up && value > OK_BAND;
    emit upVisible(up);
    emit downVisible(down);
    emit okVisible(!up && !down);
}

void QualityIndicatorV::setIndicatorImages(const QString &upperName, const QString &lowerName)
{
    emit setUpperPixmap(imageFile(upperName));
    emit setLowerPixmap(imageFile(lowerName));
}

void QualityIndicatorV::hide()
{
    // The bar's level is dropped first, so after the next show no thumb is drawn until a new level
    // is set.
    emit clearIndicator();
    QWidget::hide();
}
