#include "MeasuringProfile.h"

#include "ProfilesDirectory.h"
#include "RegularFile.h"

namespace {

// The ICC header's fields a build fills in for itself: the creation date and time, and the
// profile ID, the digest of everything else.
constexpr int kDateOffset = 24;
constexpr int kDateLength = 12;
constexpr int kIdOffset = 84;
constexpr int kIdLength = 16;
// No measuring profile of ours comes near this.
constexpr qint64 kLargestMeasuringProfile = 1024 * 1024;

QByteArray withoutBuildFields(QByteArray bytes)
{
    if (bytes.size() < kIdOffset + kIdLength)
        return QByteArray();
    bytes.replace(kDateOffset, kDateLength, QByteArray(kDateLength, '\0'));
    bytes.replace(kIdOffset, kIdLength, QByteArray(kIdLength, '\0'));
    return bytes;
}

} // namespace

QString MeasuringProfile::bundledPath()
{
    return ProfilesDirectory::getInstance()->linearDisplayProfilePath;
}

bool MeasuringProfile::isMeasuringProfile(const QByteArray &bytes)
{
    QByteArray bundled;
    const QString path = bundledPath();
    if (path.isEmpty() || !RegularFile::read(path, kLargestMeasuringProfile, bundled))
        return false;
    const QByteArray ours = withoutBuildFields(bundled);
    return !ours.isEmpty() && bytes.size() == bundled.size() && withoutBuildFields(bytes) == ours;
}

bool MeasuringProfile::isMeasuringProfileFile(const QString &path)
{
    QByteArray bytes;
    return !path.isEmpty()
        && RegularFile::read(
            path, kLargestMeasuringProfile, bytes, nullptr, RegularFile::Links::Follow)
        && isMeasuringProfile(bytes);
}
