#include "SingleInstanceKey.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// Socket paths are limited to about 100 bytes, so the readable part of the name stays short.
constexpr int ReadablePartLength = 32;
constexpr int HashPartLength = 16;

QString meetingFolder()
{
    // Looked up once: the runtime folder does not move while the program runs.
    static const QString folder = [] {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return runtime.isEmpty() ? QDir::tempPath() : runtime;
    }();
    return folder;
}

QString readablePart(const QString &id)
{
    QString part;
    for (const QChar c : id) {
        if (part.size() == ReadablePartLength)
            break;
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
            || c == QLatin1Char('_');
        part += plain ? c : QLatin1Char('_');
    }
    return part;
}

} // namespace

SingleInstanceKey::SingleInstanceKey(const QString &id)
{
    // The hash keeps ids apart that read alike once cleaned; the user id keeps users apart even
    // when an explicit id or a shared temporary folder is used.
    const QByteArray hash = QCryptographicHash::hash(
        id.toUtf8() + '\0' + QByteArray::number(::getuid()), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("%1-%2").arg(
        readablePart(id), QString::fromLatin1(hash.toHex().left(HashPartLength)));
    m_basePath = QDir(meetingFolder()).filePath(name);
}

QString SingleInstanceKey::defaultId()
{
    return QStringLiteral("%1-%2").arg(QCoreApplication::applicationName()).arg(::getuid());
}

QString SingleInstanceKey::lockFilePath() const
{
    return m_basePath + QStringLiteral(".lock");
}

QString SingleInstanceKey::serverName() const
{
    return m_basePath + QStringLiteral(".socket");
}
