#include "UserIccFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

namespace UserIccFolder {

namespace {
constexpr int kHeaderSize = 128;
constexpr int kSignatureOffset = 36;
constexpr qint64 kLargestProfile = 64 * 1024 * 1024;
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

bool readProfile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestProfile) {
        qWarning("Profile %s cannot be read", qPrintable(path));
        return false;
    }
    const QByteArray data = file.readAll();
    const quint32 declaredSize
        = data.size() < kHeaderSize ? 0 : qFromBigEndian<quint32>(data.constData());
    if (declaredSize < quint32(kHeaderSize) || declaredSize > quint32(data.size())
        || data.mid(kSignatureOffset, 4) != "acsp") {
        qWarning("%s is no ICC profile", qPrintable(path));
        return false;
    }
    if (bytes)
        *bytes = data;
    return true;
}

} // namespace UserIccFolder
