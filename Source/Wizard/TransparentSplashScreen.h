#pragma once

#include <QLabel>

// The start-up window: the splash image with the version text drawn onto it, frameless,
// transparent outside the image, on top and centred. It hides once the program has asked it
// to and it has been up for the minimum time, in either order.
class TransparentSplashScreen : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kMinimumShowMs = 2000;

    TransparentSplashScreen(const QPixmap &pixmap, const QString &text, const QRect &textRect,
        int minimumShowMs = kMinimumShowMs);

    void hideWhenReady();
    // Repaints at once, so the splash updates while start-up blocks the event loop.
    virtual void repaint();

    bool mayHide() const { return m_mayHide; }
    bool hideWanted() const { return m_hideWanted; }

public slots:
    void canHideNow();

private:
    bool m_mayHide = false;
    bool m_hideWanted = false;
};
