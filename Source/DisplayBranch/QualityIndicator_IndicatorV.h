#pragma once

#include <QPixmap>
#include <QWidget>

// The bar of a quality indicator: a vertical scale with a thumb that sits at the top for +1,
// in the middle for 0 and at the bottom for -1.
class QualityIndicator_IndicatorV : public QWidget
{
    Q_OBJECT
public:
    explicit QualityIndicator_IndicatorV(QWidget *parent = nullptr);

    double qualityLevel() const { return level; }
    bool isLevelSet() const { return levelSet; }
    // The thumb's top edge as last painted; -1 when no thumb was drawn.
    int thumbOffset() const { return lastThumbOffset; }

public slots:
    void setQualityLevel(double value);
    void clearIndicator();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap background;
    QPixmap thumb;
    bool levelSet = false;
    double level = 0.0;
    int lastThumbOffset = -1;
};
