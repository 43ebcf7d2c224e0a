/*
 * Answers whether a display name is blocked by reading the data folder's blocked-displays file
 * line by line on each call, matching whole lines exactly, and treating a file that cannot be
 * opened as blocking nothing.
 */
#include "DDCBlockedDisplays.h"

#include <FileUtility.h>

#include <QFile>
#include <QTextStream>

const QString DDCBlockedDisplays::FILE_NAME = QStringLiteral("DDC-BlockedDisplays.txt");

bool DDCBlockedDisplays::isDisplayBlocked(const QString &name)
{
    // The data folder's path ends with the separator.
    QFile file(FileUtility::getInstance()->getApplicationDataPath() + FILE_NAME);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        if (line == name)
            return true;
    }
    return false;
}
