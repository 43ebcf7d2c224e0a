/*
 * Draws the white text into a copy of the pixmap, centres the window on the primary screen, and
 * starts a one-shot timer. Hiding needs two calls: canHideNow from the timer and hideWhenReady
 * from the program. Each call sets its own flag and hides the window only if the other flag is
 * already set.
 */
#include "TransparentSplashScreen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TransparentSplashScreen::TransparentSplashScreen(
    const QPixmap &pixmap, const QString &text, const QRect &textRect, int minimumShowMs)
    : QLabel(nullptr, Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
    QPixmap painted = pixmap;
    if (!painted.isNull()) {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(Qt::white);
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, text);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setPixmap(painted);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QRect image = painted.rect();
        // The image is centred on the screen. Example: on a screen spanning 0 to 1919, a
        // 600-pixel-wide image gets x = 959 - 299 = 660.
        move((area.left() + area.right()) / 2 - (image.left() + image.right()) / 2,
            (area.top() + area.bottom()) / 2 - (image.top() + image.bottom()) / 2);
    }
    raise();
    QTimer::singleShot(minimumShowMs, this, &TransparentSplashScreen::canHideNow);
}

void TransparentSplashScreen::canHideNow()
{
    m_mayHide = true;
    if (m_hideWanted)
        hide();
}

void TransparentSplashScreen::hideWhenReady()
{
    m_hideWanted = true;
    if (m_mayHide)
        hide();
}

void TransparentSplashScreen::repaint()
{
    QLabel::repaint();
    // The sync flushes pending window-system requests, so the repaint shows up without waiting for
    // the event loop.
    QGuiApplication::sync();
}
