#pragma once

#include <QImage>
#include <QString>

// Paints every piece of the skin that the application style loads (the image sets and the
// single images) and writes "skin.cfg".
class SkinPainter
{
public:
    explicit SkinPainter(const QString &folder);

    // False when any file could not be written.
    bool paintAll();
    int filesWritten() const { return m_written; }

private:
    void put(const QImage &image, const QString &fileName);
    // Cuts a model image into the nine pieces of one component state.
    void putNineSlice(int component, const QString &state, const QImage &model, int corner);
    void putTabCaps(int component, const QString &state, int height, int paneTop, bool selected);

    void paintButtons();
    void paintFrames();
    void paintTabs();
    void paintScrollBars();
    void paintIndicators();
    void paintProgressBar();
    void writeConfig();

    QString m_folder;
    int m_written = 0;
    bool m_ok = true;
};
