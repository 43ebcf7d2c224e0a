#pragma once

#include <QImage>
#include <QString>

// Paints the tray program's pictures: the tray icon in its three states (black before the first
// check, green when every profile is current, red when one is due) for each icon set, and the
// close button of the notification window.
class TrayPictures
{
public:
    explicit TrayPictures(const QString &folder);

    // False when any file could not be written.
    bool paintAll();
    int filesWritten() const { return m_written; }

private:
    void put(const QImage &image, const QString &name);
    void paintTrayIcon(const QColor &colour, const QString &name, bool drop);
    void paintCloseButton();

    QString m_folder;
    int m_written = 0;
    bool m_ok = true;
};
