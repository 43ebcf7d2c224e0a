/*
 * Finds the user's profile folder, checks bytes for an ICC header, reads profile files under a
 * size limit, and places profile bytes into a folder without writing over any file. place() tries
 * numbered names in turn and reuses a file that already holds the same bytes, so placing one
 * profile twice gives the same path.
 */
#include "UserIccFolder.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace UserIccFolder {

namespace {
constexpr int kHeaderSize = 128;
constexpr int kSignatureOffset = 36;
// Names tried before placing gives up: a folder with this many copies of one name is not usual.
constexpr int kLargestNameNumber = 999;
} // namespace

QString path()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return QString();
    const QString folder = dataHome + QStringLiteral("/icc");
    // mkpath also returns true when the folder exists already, so every call returns the path
    // unless creating it fails.
    if (!QDir().mkpath(folder)) {
        qWarning("Cannot create the profile folder %s", qPrintable(folder));
        return QString();
    }
    return folder;
}

bool isIccProfile(const QByteArray &bytes)
{
    // The first four bytes are the profile's size, big-endian; under 128 bytes there is no header,
    // and the declared size of 0 fails the check. For example, 200 bytes declaring 300 are
    // rejected as cut short.
    const quint32 declaredSize
        = bytes.size() < kHeaderSize ? 0 : qFromBigEndian<quint32>(bytes.constData());
    return declaredSize >= quint32(kHeaderSize) && declaredSize <= quint32(bytes.size())
        && bytes.mid(kSignatureOffset, 4) == "acsp";
}

bool readProfile(const QString &path, QByteArray *bytes)
{
    QByteArray data;
    QString why;
    if (!RegularFile::read(path, kLargestProfile, data, &why, RegularFile::Links::Follow)) {
        qWarning("Profile %s cannot be read (%s)", qPrintable(path), qPrintable(why));
        return false;
    }
    if (!isIccProfile(data)) {
        qWarning("%s is no ICC profile", qPrintable(path));
        return false;
    }
    if (bytes)
        *bytes = data;
    return true;
}

QString place(const QString &folder, const QString &fileName, const QByteArray &bytes, QString *why,
    bool *created)
{
    if (created)
        *created = false;
    const QFileInfo name(fileName);
    // Only a bare file name passes: "a/b.icc" gives fileName() "b.icc", which differs from the
    // name given, so it is refused.
    if (folder.isEmpty() || name.fileName().isEmpty() || name.fileName() != fileName
        || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        if (why)
            *why = QStringLiteral("no folder or file name");
        return QString();
    }
    const QDir dir(folder);
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    // Only a file of the same size can hold the same bytes; no other is read.
    const auto holdsTheBytes = [&bytes](const QString &candidate) {
        QByteArray there;
        return AtomicFile::isRegularFile(candidate) && QFileInfo(candidate).size() == bytes.size()
            && RegularFile::read(candidate, bytes.size(), there) && there == bytes;
    };
    for (int number = 1; number <= kLargestNameNumber; ++number) {
        // Number 1 is the name itself; "Office.icc" then tries "Office 2.icc", "Office 3.icc" and
        // so on, and a name without a suffix gets none appended.
        const QString candidate = dir.filePath(number == 1
                ? fileName
                : QStringLiteral("%1 %2%3").arg(name.completeBaseName()).arg(number).arg(suffix));
        if (AtomicFile::exists(candidate)) {
            if (holdsTheBytes(candidate))
                return candidate;
            continue;
        }
        QString reason;
        // When creation fails and the name now exists, the check below treats the name as taken;
        // any other failure ends placing with its reason.
        if (AtomicFile::create(candidate, bytes,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::ReadOther,
                &reason)) {
            if (created)
                *created = true;
            return candidate;
        }
        // Taken meanwhile, perhaps by the same profile placed by another process.
        if (AtomicFile::exists(candidate)) {
            if (holdsTheBytes(candidate))
                return candidate;
            continue;
        }
        if (why)
            *why = reason;
        return QString();
    }
    if (why)
        *why = QStringLiteral("no free name for %1 in %2").arg(fileName, folder);
    return QString();
}

} // namespace UserIccFolder
