#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QualityIndicator_IndicatorV;

// A one-dimensional quality indicator: the bar, an up arrow (turn the control up), a down
// arrow (turn it down) and an OK mark, with a picture at each end of the bar.
class QualityIndicatorV : public QWidget
{
    Q_OBJECT
public:
    // Levels within this band of 0 are good enough.
    static constexpr double OK_BAND = 0.1;

    explicit QualityIndicatorV(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return indicatorText; }
    double qualityLevel() const;
    QualityIndicator_IndicatorV *bar() const { return indicator; }

public slots:
    void setQualityLevel(double value);
    void setIndicatorImages(const QString &upperName, const QString &lowerName);
    virtual void hide();

signals:
    void clearIndicator();
    void upVisible(bool visible);
    void downVisible(bool visible);
    void okVisible(bool visible);
    void setUpperPixmap(const QPixmap &pixmap);
    void setLowerPixmap(const QPixmap &pixmap);

private:
    QString indicatorText;
    QualityIndicator_IndicatorV *indicator;
    QLabel *upperImage;
    QLabel *lowerImage;
    QLabel *upArrow;
    QLabel *downArrow;
    QLabel *okMark;
};
