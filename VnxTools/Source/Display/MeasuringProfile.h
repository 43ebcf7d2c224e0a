#pragma once

#include <QByteArray>
#include <QString>

// The profile the program installs to measure a display through linear curves, known by what
// it holds: the bundled profile's bytes, its header's creation date and profile ID aside. So a
// copy left in the user's profile folder by an earlier build, stamped with that build's date,
// is known as the program's as well as the current one.
class MeasuringProfile
{
public:
    // The bundled profile's file; empty when the program has none.
    static QString bundledPath();
    static bool isMeasuringProfile(const QByteArray &bytes);
    // Through a link too; false for anything that is not a readable regular file.
    static bool isMeasuringProfileFile(const QString &path);
};
