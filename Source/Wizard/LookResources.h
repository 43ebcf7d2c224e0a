#pragma once

#include <QString>

#include <functional>

class QPixmap;

// Where the look finds its images, how it plays a help video and which edition look applies.
// Kept in one place so that the program's resource-path and media services can take over
// these answers without touching the widgets.
class LookResources
{
public:
    using MediaPlayerLauncher = std::function<void(const QString &videoName)>;

    // The "Images" folder of the resources beside the executable.
    static QString imageFolder();
    // Loads imageFolder() + "/" + name + ".png"; a missing or unreadable file leaves the pixmap
    // null and is logged.
    static bool loadImagePixmapFromFile(QPixmap &pixmap, const QString &name);

    static void setMediaPlayerLauncher(MediaPlayerLauncher launcher);
    static void launchMediaPlayer(const QString &videoName);

    // The professional look is not used by the display edition.
    static bool isUsingKeloProfilerStyle() { return false; }
};
