/*
 * Reads and sets a built-in panel's backlight through the sysfs backlight class under a
 * configurable root. Each call checks that the display's output name marks a built-in panel, picks
 * a device folder by its type, and then reads brightness and max_brightness or writes brightness.
 * Nothing is cached: the display list and the device folder are looked up again on every call.
 */
#include "LinuxBacklight.h"

#include "IDisplayList.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Reads the whole file and trims the trailing newline sysfs adds; returns false when the file is
// unreadable or holds no integer.
bool readNumber(const QString &path, qint64 &value)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    value = file.readAll().trimmed().toLongLong(&ok);
    return ok;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed())
                                          : QString();
}

} // namespace

LinuxBacklight::LinuxBacklight(const IDisplayList &displays, const QString &sysRoot)
    : m_displays(displays)
    , m_sysRoot(sysRoot)
{ }

QString LinuxBacklight::deviceFolder() const
{
    // m_sysRoot lets a test tree stand where the real /sys would be.
    const QString classFolder = m_sysRoot + QStringLiteral("/class/backlight");
    const QStringList devices
        = QDir(classFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Types are tried in order: any firmware device beats any platform one, which beats raw;
    // within a type the alphabetically first device wins.
    for (const QString &preferred :
        {QStringLiteral("firmware"), QStringLiteral("platform"), QStringLiteral("raw")}) {
        for (const QString &device : devices) {
            const QString folder = classFolder + QLatin1Char('/') + device;
            if (readText(folder + QStringLiteral("/type")) == preferred)
                return folder;
        }
    }
    return QString();
}

bool LinuxBacklight::isBuiltIn(int displayId) const
{
    const QList<DisplayDescription> displays = m_displays.displays();
    // The display ID is used as an index into the list, since IDs are list positions.
    if (displayId < 0 || displayId >= displays.size())
        return false;
    const QString output = displays.at(displayId).outputName;
    // The prefix test ignores case, so "eDP-1" and "lvds1" both count as built in.
    for (const char *prefix : {"eDP", "LVDS", "DSI"}) {
        if (output.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool LinuxBacklight::hasBacklight(int displayId) const
{
    return isBuiltIn(displayId) && !deviceFolder().isEmpty();
}

bool LinuxBacklight::brightness(int displayId, double &level) const
{
    if (!isBuiltIn(displayId))
        return false;
    const QString folder = deviceFolder();
    qint64 value = 0;
    qint64 maximum = 0;
    if (folder.isEmpty() || !readNumber(folder + QStringLiteral("/brightness"), value)
        || !readNumber(folder + QStringLiteral("/max_brightness"), maximum) || maximum <= 0)
        return false;
    // Example: brightness 120 of a maximum of 480 gives 0.25; the clamp holds a value above the
    // maximum at 1.
    level = qBound(0.0, double(value) / double(maximum), 1.0);
    return true;
}

bool LinuxBacklight::setBrightness(int displayId, double level)
{
    // Written as a negated range test, so a NaN level is rejected as well.
    if (!(level >= 0.0 && level <= 1.0) || !isBuiltIn(displayId))
        return false;
    const QString folder = deviceFolder();
    qint64 maximum = 0;
    if (folder.isEmpty() || !readNumber(folder + QStringLiteral("/max_brightness"), maximum)
        || maximum <= 0)
        return false;
    QFile file(folder + QStringLiteral("/brightness"));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Backlight %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return false;
    }
    // Rounds to the nearest step: 0.5 of a maximum of 937 is 468.5, written as 469.
    const qint64 value = qint64(std::llround(level * double(maximum)));
    // Writes the value as decimal text and fails when nothing is written or the flush fails.
    return file.write(QByteArray::number(value)) > 0 && file.flush();
}
