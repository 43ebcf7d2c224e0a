#pragma once

#include <QObject>
#include <QString>

// A program version: major.minor.build.revision.
class AppVersion : public QObject
{
public:
    // Parts that are missing or not decimal numbers read as 0; parts after the fourth are ignored.
    explicit AppVersion(const QString &text);
    AppVersion(int major, int minor, int build, int revision);
    AppVersion(const AppVersion &other);
    AppVersion &operator=(const AppVersion &other);
    void copyFromAnotherInstance(const AppVersion &other);

    int getMajor() const { return _major; }
    int getMinor() const { return _minor; }
    int getBuild() const { return _build; }
    int getRevision() const { return _revision; }

    // -1, 0 or 1.
    int compare(const AppVersion &other) const;
    QString toQString() const;
    QString toQStringNoRevision() const;

private:
    int _major = 0;
    int _minor = 0;
    int _build = 0;
    int _revision = 0;
};
