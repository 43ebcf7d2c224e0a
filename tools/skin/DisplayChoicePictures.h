#pragma once

#include <QImage>
#include <QString>

// Paints the display kinds the display pages show beside the header's device picture: a
// laptop and a CRT for the header, and large pictures of a laptop and a flat-panel monitor.
class DisplayChoicePictures
{
public:
    explicit DisplayChoicePictures(const QString &folder);

    // False when any file could not be written.
    bool paintAll();
    int filesWritten() const { return m_written; }

private:
    void put(const QImage &image, const QString &name);

    QString m_folder;
    int m_written = 0;
    bool m_ok = true;
};
