#pragma once

// What a running process has cost so far, read from /proc: CPU time, wake-ups (context switches
// of all its threads, also per thread by name) and resident memory. Two samples give the cost
// of the time between them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace ProcessCost {

struct Thread
{
    QString name;
    qint64 switches = 0; // voluntary and not
};

struct Sample
{
    double cpuSeconds = 0;
    qint64 residentKiB = 0;
    // By thread id: a thread that ends between two samples takes its count with it, and one
    // that starts counts from nothing.
    QMap<qint64, Thread> threads;
};

inline QByteArray readProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline qint64 statusField(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

inline Sample sample(qint64 pid)
{
    Sample s;
    const QString root = QStringLiteral("/proc/%1").arg(pid);
    // utime and stime are fields 14 and 15, counted after the command's closing bracket.
    const QByteArray stat = readProc(root + QStringLiteral("/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double tick = double(sysconf(_SC_CLK_TCK));
    s.cpuSeconds = (fields.value(11).toLongLong() + fields.value(12).toLongLong()) / tick;
    s.residentKiB = statusField(readProc(root + QStringLiteral("/status")), "VmRSS");
    const QStringList tasks
        = QDir(root + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QString folder = root + QStringLiteral("/task/") + task;
        const QByteArray status = readProc(folder + QStringLiteral("/status"));
        Thread &thread = s.threads[task.toLongLong()];
        thread.switches = statusField(status, "voluntary_ctxt_switches")
            + statusField(status, "nonvoluntary_ctxt_switches");
        thread.name = QString::fromUtf8(readProc(folder + QStringLiteral("/comm")).trimmed());
    }
    return s;
}

// Wake-ups between two samples, per thread name; threads of one name are added up.
inline QMap<QString, qint64> wakeUpsByName(const Sample &before, const Sample &after)
{
    QMap<QString, qint64> counts;
    for (auto it = after.threads.cbegin(); it != after.threads.cend(); ++it)
        counts[it->name] += it->switches - before.threads.value(it.key()).switches;
    return counts;
}

inline qint64 wakeUps(const Sample &before, const Sample &after)
{
    qint64 total = 0;
    for (qint64 count : wakeUpsByName(before, after))
        total += count;
    return total;
}

// The threads that woke between two samples, busiest first: "name 12.3/s, ...".
inline QString threadWakeUps(const Sample &before, const Sample &after, double seconds)
{
    QList<QPair<qint64, QString>> woken;
    const QMap<QString, qint64> counts = wakeUpsByName(before, after);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 0)
            woken.append({it.value(), it.key()});
    }
    std::sort(
        woken.begin(), woken.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    for (const auto &entry : woken)
        parts << QStringLiteral("%1 %2/s").arg(entry.second).arg(entry.first / seconds, 0, 'f', 1);
    return parts.join(QStringLiteral(", "));
}

} // namespace ProcessCost
