#include "AtomicFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr qint64 kChunkSize = 64 * 1024;
}

bool AtomicFileCopy::copy(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly))
        return false;
    return copy(source, targetPath);
}

bool AtomicFileCopy::copy(QIODevice &source, const QString &targetPath)
{
    const QFileInfo target(targetPath);
    if (target.fileName().isEmpty())
        return false;
    // Same folder as the target, so the final rename never crosses file systems.
    QTemporaryFile temporary(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        return false;

    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (temporary.write(chunk.constData(), got) != got)
            return false;
    }
    if (!temporary.flush() || ::fsync(temporary.handle()) != 0)
        return false;
    // An installed profile is read by other programs too.
    if (!temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return false;

    // rename(2) rather than QFile::rename: it replaces an existing target (or a symbolic link in
    // its place) in one step and never falls back to copying.
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}
