#include "LookResources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPixmap>

namespace {
LookResources::MediaPlayerLauncher &mediaPlayerLauncher()
{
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
    if (mediaPlayerLauncher()) {
        mediaPlayerLauncher()(videoName);
        return;
    }
    qWarning().noquote()
        << QStringLiteral("LookResources.cpp: no media player for video \"%1\"").arg(videoName);
}
