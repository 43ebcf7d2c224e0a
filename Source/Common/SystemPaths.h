#pragma once

#include <QString>

// The reference profiles shipped with the program; empty when the program's folder is unknown.
class SystemPaths
{
public:
    static QString getLabProfilePath();
    static QString getRgbProfilePath();
    static QString getCMYKProfilePath();

    // The resources beside the executable; empty without an application object.
    static QString resourceFolder();

private:
    static QString profilePath(const QString &fileName);
};
