#pragma once

#include <QImage>
#include <QString>

// Paints the pictures of the measuring pages: where to put the instrument, the diffuser, the
// quality indicator's bar, arrows and marks, and the orange task field of the panel drawn on
// the measured monitor.
class MeasuringPictures
{
public:
    explicit MeasuringPictures(const QString &folder);

    // False when any file could not be written.
    bool paintAll();
    int filesWritten() const { return m_written; }

private:
    void put(const QImage &image, const QString &name);

    void paintPlacement();
    void paintIndicator();
    void paintTaskField();
    void paintAdjustmentEnds();
    void paintRoomLight();

    QString m_folder;
    int m_written = 0;
    bool m_ok = true;
};
