#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Starting programs and addresses, and counting running programs.
class IProcesses
{
public:
    virtual ~IProcesses() = default;
    // Starts `program` detached with `arguments` as separate words; no shell ever parses them.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Running processes of this user whose executable's base name is `programName`.
    virtual int countProcesses(const QString &programName) const = 0;
};
