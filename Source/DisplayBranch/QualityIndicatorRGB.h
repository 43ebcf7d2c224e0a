#pragma once

#include <QWidget>

class QLabel;
class QualityIndicator_IndicatorV;

// The three-channel quality indicator: one bar with up and down arrows and an OK mark for
// each of red, green and blue.
class QualityIndicatorRGB : public QWidget
{
    Q_OBJECT
public:
    // Levels within this band of 0 are good enough.
    static constexpr double OK_BAND = 0.02;

    explicit QualityIndicatorRGB(QWidget *parent = nullptr);

    void setQualityLevelR(double value);
    void setQualityLevelG(double value);
    void setQualityLevelB(double value);
    double qualityLevelR() const;
    double qualityLevelG() const;
    double qualityLevelB() const;

public slots:
    void hide();

signals:
    void rUpVisible(bool visible);
    void rDownVisible(bool visible);
    void gUpVisible(bool visible);
    void gDownVisible(bool visible);
    void bUpVisible(bool visible);
    void bDownVisible(bool visible);
    void rOkVisible(bool visible);
    void gOkVisible(bool visible);
    void bOkVisible(bool visible);
    void clearIndicator();

private:
    struct Channel
    {
        QualityIndicator_IndicatorV *bar = nullptr;
        QLabel *up = nullptr;
        QLabel *down = nullptr;
        QLabel *ok = nullptr;
    };

    Channel makeChannel(const QString &caption, const QColor &colour, int column);
    // The bar is repainted only when the level changes; `up` and `down` say which arrow shows.
    static void setLevel(Channel &channel, double value, bool &up, bool &down);

    Channel red;
    Channel green;
    Channel blue;
};
