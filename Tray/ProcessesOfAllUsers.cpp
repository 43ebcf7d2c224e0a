#include "ProcessesOfAllUsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

ProcessesOfAllUsers::ProcessesOfAllUsers(const QString &procRoot)
    : _procRoot(procRoot)
{ }

int ProcessesOfAllUsers::count(const QString &programName) const
{
    if (programName.isEmpty())
        return 0;
    // The kernel's command name is readable for every user's process but cut at 15 bytes;
    // argv[0] (also readable) settles longer names and names that only share the first 15.
    const QByteArray name = programName.toUtf8();
    const QByteArray commandName = name.left(15);
    int found = 0;
    const QStringList entries = QDir(_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString process = _procRoot + QLatin1Char('/') + entry;
        if (readFile(process + QStringLiteral("/comm")).trimmed() != commandName)
            continue;
        const QByteArray arguments = readFile(process + QStringLiteral("/cmdline"));
        const QByteArray first = arguments.left(arguments.indexOf('\0'));
        const QByteArray base = first.mid(first.lastIndexOf('/') + 1);
        if (base == name || (base.isEmpty() && name.size() < 15))
            ++found;
    }
    return found;
}
