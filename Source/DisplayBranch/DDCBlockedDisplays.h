#pragma once

#include <QObject>
#include <QString>

// The displays the user never wants adjusted automatically: one name a line in
// "DDC-BlockedDisplays.txt" in the program's data folder, read afresh on every question.
class DDCBlockedDisplays : public QObject
{
    Q_OBJECT
public:
    static const QString FILE_NAME;

    // Whole lines, capitals as written; false without the file.
    static bool isDisplayBlocked(const QString &name);
};
