/*
 * Keeps the file at a path aside before it is replaced, so it can be put back or let go. setAside
 * gives the current file a second, hidden name in the same folder, as a hard link or else a copy.
 * restore renames it back over the path, or removes the path when nothing was there before. keep
 * deletes the aside name, and the destructor calls it, so the new file stays unless restore is
 * called.
 */
#include "PreviousProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kNameAttempts = 16;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// A second name for the same file, so the original stays untouched until it is replaced.
bool hardLink(const QString &target, const QString &folder, const QString &name, QString &aside)
{
    // Random names collide only by chance. Any error other than an existing name ends the
    // attempts, and after sixteen collisions it gives up.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = QDir(folder).filePath(
            QStringLiteral(".%1.previous-%2")
                .arg(name)
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        if (::link(encoded(target).constData(), encoded(candidate).constData()) == 0) {
            aside = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// For file systems without hard links: a copy with the original's permissions.
bool copyAside(const QString &target, const QString &folder, const QString &name, QString &aside)
{
    QFile source(target);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile copy(QDir(folder).filePath(QStringLiteral(".%1.previous-XXXXXX").arg(name)));
    if (!copy.open())
        return false;
    const QByteArray bytes = source.readAll();
    // On any failure here, auto-remove is still on, so the partial copy is deleted when it goes
    // out of scope.
    if (source.error() != QFileDevice::NoError || copy.write(bytes) != bytes.size() || !copy.flush()
        || !copy.setPermissions(source.permissions()))
        return false;
    copy.setAutoRemove(false);
    aside = copy.fileName();
    return true;
}

} // namespace

PreviousProfile::~PreviousProfile()
{
    keep();
}

bool PreviousProfile::setAside(const QString &target)
{
    // Any earlier aside is discarded first, so one object guards one path at a time.
    keep();
    const QFileInfo info(target);
    QString aside;
    struct stat status
    {
    };
    // lstat counts a symbolic link at the path as present. Such a link is never copied, since a
    // copy would hold the linked file's bytes rather than the link.
    if (::lstat(encoded(target).constData(), &status) == 0) {
        const QString folder = info.absolutePath();
        if (!hardLink(target, folder, info.fileName(), aside)
            && (S_ISLNK(status.st_mode) || !copyAside(target, folder, info.fileName(), aside)))
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    m_target = info.absoluteFilePath();
    m_aside = aside;
    m_armed = true;
    return true;
}

void PreviousProfile::keep()
{
    if (m_armed && !m_aside.isEmpty())
        ::unlink(encoded(m_aside).constData());
    clear();
}

bool PreviousProfile::restore()
{
    if (!m_armed)
        return false;
    // The rename puts the old file back over the new one in one step. Without an aside, an already
    // missing target still counts as restored.
    const bool restored = m_aside.isEmpty()
        ? ::unlink(encoded(m_target).constData()) == 0 || errno == ENOENT
        : ::rename(encoded(m_aside).constData(), encoded(m_target).constData()) == 0;
    // A failed restore leaves the kept-aside file where it is rather than losing it.
    clear();
    return restored;
}

void PreviousProfile::clear()
{
    m_target.clear();
    m_aside.clear();
    m_armed = false;
}
