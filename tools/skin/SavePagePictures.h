#pragma once

#include <QImage>
#include <QString>

// Paints the pictures of the display pages after the measurements: the save page's check mark,
// the before-and-after placeholder, and the instrument on the work surface for ambient
// monitoring (ready, not connected, diffuser not over the lens).
class SavePagePictures
{
public:
    explicit SavePagePictures(const QString &folder);

    // False when any file could not be written.
    bool paintAll();
    int filesWritten() const { return m_written; }

private:
    void put(const QImage &image, const QString &name);

    void paintCheckMark();
    void paintPlaceholder();
    void paintAmbientInstrument();

    QString m_folder;
    int m_written = 0;
    bool m_ok = true;
};
