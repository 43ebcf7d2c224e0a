#pragma once

#include <QImage>
#include <QString>

// Paints the program's other pictures: the splash, the step-pane icons and brand, the header
// device pictures, the video-link button, the menu-page buttons and the welcome images.
class PicturePainter
{
public:
    explicit PicturePainter(const QString &folder);

    // False when any file could not be written.
    bool paintAll();
    int filesWritten() const { return m_written; }

private:
    void put(const QImage &image, const QString &name);

    void paintSplash();
    void paintStepPane();
    void paintDevicePictures();
    void paintMovieButton();
    void paintMenuButtons();
    void paintWelcome();

    QString m_folder;
    int m_written = 0;
    bool m_ok = true;
};
