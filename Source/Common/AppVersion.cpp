/*
 * Holds four integer version parts, parsed from dotted text or given directly, and compares them
 * in order: major, minor, build, revision. Copy construction and assignment transfer only these
 * four numbers through copyFromAnotherInstance(); the QObject base is not copied.
 */
#include "AppVersion.h"

#include <QStringList>

AppVersion::AppVersion(const QString &text)
{
    // KeepEmptyParts keeps each part in its position. For example, "1..3" gives 1, 0, 3: the empty
    // middle part reads as 0, and the missing revision keeps its default of 0.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    int *const numbers[] = {&_major, &_minor, &_build, &_revision};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok, 10);
        *numbers[i] = ok ? value : 0;
    }
}

AppVersion::AppVersion(int major, int minor, int build, int revision)
    : _major(major)
    , _minor(minor)
    , _build(build)
    , _revision(revision)
{ }

AppVersion::AppVersion(const AppVersion &other)
    : QObject(nullptr)
{
    copyFromAnotherInstance(other);
}

AppVersion &AppVersion::operator=(const AppVersion &other)
{
    copyFromAnotherInstance(other);
    return *this;
}

void AppVersion::copyFromAnotherInstance(const AppVersion &other)
{
    _major = other._major;
    _minor = other._minor;
    _build = other._build;
    _revision = other._revision;
}

int AppVersion::compare(const AppVersion &other) const
{
    const int mine[] = {_major, _minor, _build, _revision};
    const int theirs[] = {other._major, other._minor, other._build, other._revision};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] < theirs[i])
            return -1;
        if (mine[i] > theirs[i])
            return 1;
    }
    return 0;
}

QString AppVersion::toQString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(_major).arg(_minor).arg(_build).arg(_revision);
}

QString AppVersion::toQStringNoRevision() const
{
    return QStringLiteral("%1.%2.%3").arg(_major).arg(_minor).arg(_build);
}
