/*
 * Counts the current user's processes whose executable or argv[0] has the same base name as the
 * wanted program. It scans the numeric folders under the proc root. A predicate can check each
 * matching process's folder further. environmentOf reads a process's starting environment for such
 * predicates.
 */
#include "ProcessCounter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString baseName(const QString &path)
{
    QString name = path;
    // The link of an executable replaced on disk since it started.
    const QString deleted = QStringLiteral(" (deleted)");
    // For example "/usr/bin/app (deleted)" gives "app".
    if (name.endsWith(deleted))
        name.chop(deleted.size());
    return QFileInfo(name).fileName();
}

QString argv0(const QString &processFolder)
{
    QFile file(processFolder + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the first 4096 bytes are read, and argv[0] is the part before the first NUL.
    const QByteArray cmdline = file.read(4096);
    return QFile::decodeName(cmdline.left(cmdline.indexOf('\0')));
}

} // namespace

ProcessCounter::ProcessCounter(const QString &procRoot)
    : m_procRoot(procRoot)
{ }

int ProcessCounter::count(const QString &programName) const
{
    return count(programName, [](const QString &) { return true; });
}

QHash<QByteArray, QByteArray> ProcessCounter::environmentOf(const QString &processFolder)
{
    QHash<QByteArray, QByteArray> environment;
    QFile file(processFolder + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return environment;
    const QList<QByteArray> entries = file.readAll().split('\0');
    for (const QByteArray &entry : entries) {
        // equals > 0 drops the empty piece after the final NUL, entries without '=' and entries
        // starting with '='. A value may itself contain '=' because only the first one splits.
        const int equals = entry.indexOf('=');
        if (equals > 0)
            environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return environment;
}

int ProcessCounter::count(const QString &programName,
    const std::function<bool(const QString &processFolder)> &belongs) const
{
    // Only the file name of programName matters, so "/opt/x/tool" matches any process whose
    // executable or argv[0] is named "tool". An empty name counts nothing.
    const QString wanted = QFileInfo(programName).fileName();
    if (wanted.isEmpty())
        return 0;
    const uid_t me = getuid();
    int found = 0;
    const QStringList entries = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        // Entries that are not numbers, such as "self", are not processes.
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString folder = m_procRoot + QLatin1Char('/') + entry;
        struct stat info;
        // The folder's owner stands for the process's user. Other users' processes are skipped,
        // and so are folders that vanish before stat.
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != me)
            continue;
        // When the exe link cannot be read its target is empty, and argv[0] alone decides.
        const QString exe = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
        if (((!exe.isEmpty() && baseName(exe) == wanted) || baseName(argv0(folder)) == wanted)
            && belongs(folder))
            ++found;
    }
    return found;
}
