/*
 * Finds the executable's folder: from Qt when an application object exists, otherwise from the
 * Linux /proc/self/exe link.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString ProgramFolder::path()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // The kernel knows where our executable lies.
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return executable.isEmpty() ? QString() : QFileInfo(executable).absolutePath();
}
