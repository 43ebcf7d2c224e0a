/*
 * Implements the look's shared helpers: image files beside the executable, a replaceable hook for
 * playing help videos, WCAG-style colour contrast, and sizing widgets and combo boxes to their
 * contents. The video hook lives in a function-local static that setMediaPlayerLauncher replaces
 * and every launchMediaPlayer reads. Until a hook is set, a launch only logs a warning. The colour
 * helpers build on each other: darkenedFor keeps darkening a colour until contrastRatio reaches
 * the requested ratio.
 */
#include "LookResources.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
LookResources::MediaPlayerLauncher &mediaPlayerLauncher()
{
    // A function-local static is built on first use, so launchMediaPlayer can be called before any
    // setter and finds an empty function.
    static LookResources::MediaPlayerLauncher launcher;
    return launcher;
}
} // namespace

QString LookResources::imageFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/share/Images");
}

bool LookResources::loadImagePixmapFromFile(QPixmap &pixmap, const QString &name)
{
    const QString path = imageFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    // A missing file and an unreadable one both end here and reset the pixmap to null, so the
    // caller never keeps an earlier picture.
    if (!QFileInfo::exists(path) || !pixmap.load(path)) {
        pixmap = QPixmap();
        qWarning().noquote() << QStringLiteral("LookResources.cpp: Missing file: %1").arg(path);
        return false;
    }
    return true;
}

void LookResources::setMediaPlayerLauncher(MediaPlayerLauncher launcher)
{
    mediaPlayerLauncher() = std::move(launcher);
}

void LookResources::launchMediaPlayer(const QString &videoName)
{
    // An empty std::function tests false, so calling it is skipped instead of throwing
    // bad_function_call.
    if (mediaPlayerLauncher()) {
        mediaPlayerLauncher()(videoName);
        return;
    }
    qWarning().noquote()
        << QStringLiteral("LookResources.cpp: no media player for video \"%1\"").arg(videoName);
}

double LookResources::contrastRatio(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double value) {
            // Converts an sRGB channel from 0..1 to linear light; for example, 0.5 gives about
            // 0.214, and values at or below 0.04045 are just divided by 12.92.
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        const QColor rgb = colour.toRgb();
        // Relative luminance, in which green weighs most and blue least.
        return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF())
            + 0.0722 * linear(rgb.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    // Lighter over darker, each raised by 0.05: white (1) against black (0) gives 1.05/0.05 = 21,
    // and equal colours give 1, whatever the argument order.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor LookResources::darkenedFor(const QColor &background, const QColor &text, double ratio)
{
    QColor colour = background.toRgb();
    // Each step divides the HSV value by 1.02 (darker(102)). The loop stops at the ratio or at
    // black, so an unreachable ratio returns black instead of looping forever.
    while (contrastRatio(colour, text) < ratio && colour.value() > 0)
        colour = colour.darker(102);
    return colour;
}

QSize LookResources::contentsSize(const QWidget *widget, int width)
{
    QLayout *layout = widget->layout();
    if (!layout)
        return widget->sizeHint().expandedTo(QSize(width, 0));
    widget->ensurePolished();
    const QSize minimum = layout->totalMinimumSize();
    const int wide = std::max(width, minimum.width());
    // Layouts with wrapped labels report height-for-width at the chosen width; other layouts
    // report their plain hint height.
    const int high = layout->hasHeightForWidth() ? layout->totalHeightForWidth(wide)
                                                 : layout->totalSizeHint().height();
    return QSize(wide, std::max(high, minimum.height()));
}

void LookResources::fitToEntries(QComboBox *box)
{
    box->ensurePolished();
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int index = 0; index < box->count(); ++index) {
        int width = metrics.horizontalAdvance(box->itemText(index));
        if (!box->itemIcon(index).isNull())
            width += box->iconSize().width() + 4;
        widest = std::max(widest, width);
    }
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The style adds its frame and arrow to what the entry needs.
    const QSize needed = box->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), box);
    // Only raises the minimum width and never lowers one that was set elsewhere.
    box->setMinimumWidth(std::max(box->minimumWidth(), needed.width()));
}
