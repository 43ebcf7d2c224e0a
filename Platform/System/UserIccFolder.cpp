#include "UserIccFolder.h"

#include "RegularFile.h"

#include <QDir>
#include <QStandardPaths>
#include <QtEndian>

namespace UserIccFolder {

namespace {
constexpr int kHeaderSize = 128;
constexpr int kSignatureOffset = 36;
} // namespace

QString path()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return QString();
    const QString folder = dataHome + QStringLiteral("/icc");
    if (!QDir().mkpath(folder)) {
        qWarning("Cannot create the profile folder %s", qPrintable(folder));
        return QString();
    }
    return folder;
}

bool isIccProfile(const QByteArray &bytes)
{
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

} // namespace UserIccFolder
