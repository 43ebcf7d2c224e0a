#pragma once

#include <QString>

#include <functional>

class QColor;
class QComboBox;
class QPixmap;
class QSize;
class QWidget;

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

    // Contrast between two colours as WCAG reckons it: 1 (none) to 21 (black on white).
    static double contrastRatio(const QColor &first, const QColor &second);
    // The background, darkened in its own hue until the text reads on it with the ratio given.
    static QColor darkenedFor(const QColor &background, const QColor &text, double ratio);
    // The box made wide enough that each of its entries, once chosen, shows whole.
    static void fitToEntries(QComboBox *box);
    // The size a widget's layout needs to show all it holds whole, as its layouts know the
    // widgets inside: at least `width` wide, or as wide as its widest row needs, and as high as
    // its wrapped texts need at that width. Windows laid out in pixels for the usual desktop
    // fonts take it when the fonts are larger.
    static QSize contentsSize(const QWidget *widget, int width);

    // The professional look is not used by the display edition.
    static bool isUsingKeloProfilerStyle() { return false; }
};
