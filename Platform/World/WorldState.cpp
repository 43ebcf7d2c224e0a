/*
 * Keeps the simulated world's changing state in a folder, as one JSON file per section. Reads go
 * through readSection, which reads a file without taking a lock. Writes go through updateSection,
 * which takes a lock file, rereads the section, applies a change callback and replaces the file in
 * one commit. The typed getters and setters for gamma tables, default profiles, backlight levels,
 * sleep inhibits, launches and opened URLs all sit on these two. They return defaults for missing
 * keys, and every failure returns false with a qWarning. A getter whose read fails leaves its
 * output as it was.
 */
#include "WorldState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace {

// updateSection waits up to 10 s for the lock before it gives up.
constexpr int kLockTimeoutMs = 10000;
// Three channels of 256 entries, the same layout identityTable builds.
constexpr int kGammaEntries = 3 * 256;

const QString kGammaSection = QStringLiteral("gamma");
const QString kProfilesSection = QStringLiteral("profiles");
const QString kBacklightSection = QStringLiteral("backlight");
const QString kInhibitSection = QStringLiteral("inhibit");
const QString kProcessesSection = QStringLiteral("processes");

// Section names become file names: nothing that could leave the folder.
bool isValidSectionName(const QString &name)
{
    // Only letters, digits, underscore and hyphen pass, so "../x" and "a/b" are refused; "gamma"
    // maps to <folder>/gamma.json.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(name).hasMatch();
}

// A missing file is an empty section rather than an error, so a section needs no setup before its
// first use. An unreadable file or one that is not a JSON object is an error.
bool readFile(const QString &path, QJsonObject &out)
{
    QFile file(path);
    if (!file.exists()) {
        out = QJsonObject();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("World state %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning("World state %s: not a JSON object (%s)", qPrintable(path),
            qPrintable(error.errorString()));
        return false;
    }
    out = doc.object();
    return true;
}

// Process ids as the system hands them out (pid_t).
constexpr qint64 kLargestPid = 2147483647;

bool isValidPid(qint64 pid)
{
    return pid >= 1 && pid <= kLargestPid;
}

// A stored process id, or 0 when the value is no whole number in the range of process ids: a
// double outside the integer range has no defined conversion.
qint64 storedPid(const QJsonValue &value)
{
    const double number = value.toDouble(0.0);
    if (!(number >= 1.0 && number <= double(kLargestPid)) || std::floor(number) != number)
        return 0;
    return qint64(number);
}

// The holders of a section that name a valid process.
QJsonArray validHolders(const QJsonObject &section)
{
    // Entries whose pid is missing, fractional or out of range are dropped; the others keep their
    // order.
    QJsonArray holders;
    for (const QJsonValue &entry : section.value(QStringLiteral("holders")).toArray()) {
        if (storedPid(entry.toObject().value(QStringLiteral("pid"))) != 0)
            holders.append(entry);
    }
    return holders;
}

QVector<quint16> identityTable()
{
    QVector<quint16> table(kGammaEntries);
    // Each channel ramps 0, 257, …, 65535: i % 256 restarts per channel, and 255 × 257 = 65535.
    for (int i = 0; i < kGammaEntries; ++i)
        table[i] = quint16((i % 256) * 257);
    return table;
}

} // namespace

WorldState::WorldState(const QString &folder)
    : m_folder(folder)
{ }

QString WorldState::sectionPath(const QString &name) const
{
    // Called only after checkSection has accepted the name.
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".json");
}

bool WorldState::checkSection(const QString &name) const
{
    // An empty folder would put the files at the root of the file system.
    if (m_folder.isEmpty()) {
        qWarning("World state: no state folder");
        return false;
    }
    if (!isValidSectionName(name)) {
        qWarning("World state: invalid section name \"%s\"", qPrintable(name));
        return false;
    }
    return true;
}

bool WorldState::readSection(const QString &name, QJsonObject &out) const
{
    if (!checkSection(name))
        return false;
    // Writers replace the file in one rename, so a reader needs no lock.
    return readFile(sectionPath(name), out);
}

bool WorldState::updateSection(
    const QString &name, const std::function<void(QJsonObject &)> &change)
{
    if (!checkSection(name))
        return false;
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder)) {
        qWarning("World state: cannot create the folder %s", qPrintable(m_folder));
        return false;
    }
    const QString path = sectionPath(name);
    // The lock sits beside its section file, so different sections lock independently. QLockFile
    // releases it when destroyed, on every return path.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs)) {
        qWarning(
            "World state %s: cannot take the lock (error %d)", qPrintable(path), int(lock.error()));
        return false;
    }
    // A file that cannot be read is left alone rather than overwritten with a fresh one.
    QJsonObject section;
    if (!readFile(path, section))
        return false;
    // The change runs under the lock on freshly read contents, so concurrent updaters do not lose
    // each other's edits.
    change(section);

    // QSaveFile writes a temporary file and commit() renames it into place, so readers see either
    // the whole old file or the whole new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(section).toJson(QJsonDocument::Indented)) < 0
        || !file.commit()) {
        qWarning(
            "World state %s: cannot write (%s)", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool WorldState::gammaTable(const QString &displayKey, QVector<quint16> &table) const
{
    QJsonObject section;
    if (!readSection(kGammaSection, section))
        return false;
    const QJsonValue value = section.value(displayKey);
    // A display without a stored table gets the identity table.
    if (value.isUndefined()) {
        table = identityTable();
        return true;
    }
    const QJsonArray entries = value.toArray();
    if (entries.size() != kGammaEntries) {
        qWarning("World state: the gamma table of \"%s\" has %d entries", qPrintable(displayKey),
            int(entries.size()));
        return false;
    }
    QVector<quint16> result(kGammaEntries);
    for (int i = 0; i < kGammaEntries; ++i) {
        // toInt(-1) maps non-numbers to -1, so both non-numbers and values outside 0..65535 are
        // refused and the stored table is left unused.
        const int v = entries.at(i).toInt(-1);
        if (v < 0 || v > 0xFFFF) {
            qWarning("World state: the gamma table of \"%s\" holds a value out of range",
                qPrintable(displayKey));
            return false;
        }
        result[i] = quint16(v);
    }
    table = result;
    return true;
}

bool WorldState::setGammaTable(const QString &displayKey, const QVector<quint16> &table)
{
    // The size is checked before locking, so a wrong table never touches the file.
    if (table.size() != kGammaEntries) {
        qWarning("World state: a gamma table needs %d entries, not %d", kGammaEntries,
            int(table.size()));
        return false;
    }
    QJsonArray entries;
    for (quint16 v : table)
        entries.append(int(v));
    return updateSection(
        kGammaSection, [&](QJsonObject &section) { section.insert(displayKey, entries); });
}

bool WorldState::defaultProfile(const QString &displayKey, QString &path) const
{
    QJsonObject section;
    if (!readSection(kProfilesSection, section))
        return false;
    // A missing key yields an empty path, meaning no default profile.
    path = section.value(displayKey).toString();
    return true;
}

bool WorldState::setDefaultProfile(const QString &displayKey, const QString &path)
{
    return updateSection(kProfilesSection, [&](QJsonObject &section) {
        // An empty path removes the key, so it reads back as empty.
        if (path.isEmpty())
            section.remove(displayKey);
        else
            section.insert(displayKey, path);
    });
}

bool WorldState::backlight(const QString &displayKey, double &level) const
{
    QJsonObject section;
    if (!readSection(kBacklightSection, section))
        return false;
    const QJsonValue value = section.value(displayKey);
    if (value.isUndefined()) {
        // A display without a stored level reads as full brightness, 1.0.
        level = 1.0;
        return true;
    }
    // Checked as the setter checks: a level outside 0..1 would make the panel emit negative
    // light or more than its maximum.
    const double stored = value.toDouble(-1.0);
    // A non-number falls back to -1 and fails the range test as well as the isDouble test.
    if (!value.isDouble() || !(stored >= 0.0 && stored <= 1.0)) {
        qWarning("World state: the backlight level of \"%s\" is not a number in 0..1",
            qPrintable(displayKey));
        return false;
    }
    level = stored;
    return true;
}

bool WorldState::setBacklight(const QString &displayKey, double level)
{
    // The negated form also rejects NaN, which the plain comparisons would let through; 1.2 is
    // refused as well.
    if (!(level >= 0.0 && level <= 1.0)) {
        qWarning("World state: backlight level %f is outside 0..1", level);
        return false;
    }
    return updateSection(
        kBacklightSection, [&](QJsonObject &section) { section.insert(displayKey, level); });
}

bool WorldState::sleepInhibitHolders(QList<SleepInhibit> &holders) const
{
    QJsonObject section;
    if (!readSection(kInhibitSection, section))
        return false;
    // Cleared only after a successful read, so a failed read leaves the caller's list as it was.
    holders.clear();
    for (const QJsonValue &entry : section.value(QStringLiteral("holders")).toArray()) {
        const QJsonObject o = entry.toObject();
        SleepInhibit holder;
        // Every stored entry counts as held; entries without a valid pid are skipped.
        holder.held = true;
        holder.reason = o.value(QStringLiteral("reason")).toString();
        holder.pid = storedPid(o.value(QStringLiteral("pid")));
        if (holder.pid == 0) {
            qWarning("World state: a sleep inhibit without a valid process id is ignored");
            continue;
        }
        holders.append(holder);
    }
    return true;
}

bool WorldState::sleepInhibit(SleepInhibit &inhibit) const
{
    QList<SleepInhibit> holders;
    if (!sleepInhibitHolders(holders))
        return false;
    // Reports the last holder, which setSleepInhibit always appends at the end. No holders gives a
    // default-constructed SleepInhibit.
    inhibit = holders.isEmpty() ? SleepInhibit() : holders.last();
    return true;
}

bool WorldState::setSleepInhibit(const SleepInhibit &inhibit)
{
    // held == false means releasing this pid's entry.
    if (!inhibit.held)
        return clearSleepInhibit(inhibit.pid);
    if (!isValidPid(inhibit.pid)) {
        qWarning("World state: %lld is not a process id", inhibit.pid);
        return false;
    }
    // Entries without a valid process id are dropped as the section is written again.
    return updateSection(kInhibitSection, [&](QJsonObject &section) {
        QJsonArray holders;
        // An earlier entry from the same pid is replaced and moved to the end, so each process has
        // at most one entry. For example, holders [7, 9] become [9, 7] when 7 sets again.
        for (const QJsonValue &entry : validHolders(section)) {
            if (storedPid(entry.toObject().value(QStringLiteral("pid"))) != inhibit.pid)
                holders.append(entry);
        }
        // The pid is stored as a double, the JSON number type, and storedPid reads it back
        // exactly.
        holders.append(QJsonObject {{QStringLiteral("pid"), double(inhibit.pid)},
            {QStringLiteral("reason"), inhibit.reason}});
        section.insert(QStringLiteral("holders"), holders);
    });
}

bool WorldState::clearSleepInhibit(qint64 holderPid)
{
    // Clearing a pid that holds nothing still rewrites the section, dropping any invalid entries.
    return updateSection(kInhibitSection, [&](QJsonObject &section) {
        QJsonArray holders;
        for (const QJsonValue &entry : validHolders(section)) {
            if (storedPid(entry.toObject().value(QStringLiteral("pid"))) != holderPid)
                holders.append(entry);
        }
        section.insert(QStringLiteral("holders"), holders);
    });
}

bool WorldState::launches(QList<Launch> &launches) const
{
    QJsonObject section;
    if (!readSection(kProcessesSection, section))
        return false;
    launches.clear();
    const QJsonArray list = section.value(QStringLiteral("launches")).toArray();
    for (const QJsonValue &entry : list) {
        const QJsonObject o = entry.toObject();
        Launch launch;
        launch.program = o.value(QStringLiteral("program")).toString();
        for (const QJsonValue &argument : o.value(QStringLiteral("arguments")).toArray())
            launch.arguments.append(argument.toString());
        // A missing pid reads as 0, matching recordLaunch, which omits the field for pids of 0 or
        // less.
        launch.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
        launches.append(launch);
    }
    return true;
}

bool WorldState::recordLaunch(const QString &program, const QStringList &arguments, qint64 pid)
{
    return updateSection(kProcessesSection, [&](QJsonObject &section) {
        QJsonArray list = section.value(QStringLiteral("launches")).toArray();
        QJsonObject launch {{QStringLiteral("program"), program},
            {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
        // Only positive pids are stored; launches() reads the missing field as 0.
        if (pid > 0)
            launch.insert(QStringLiteral("pid"), double(pid));
        // Appended in call order; nothing here ever removes a launch.
        list.append(launch);
        section.insert(QStringLiteral("launches"), list);
    });
}

bool WorldState::openedUrls(QStringList &urls) const
{
    QJsonObject section;
    if (!readSection(kProcessesSection, section))
        return false;
    urls.clear();
    // Entries that are not strings become empty strings.
    for (const QJsonValue &url : section.value(QStringLiteral("urls")).toArray())
        urls.append(url.toString());
    return true;
}

bool WorldState::recordOpenedUrl(const QString &url)
{
    // Shares the "processes" section with the launches. Because the whole section is reread under
    // the lock, appending a URL keeps the "launches" list intact.
    return updateSection(kProcessesSection, [&](QJsonObject &section) {
        QJsonArray list = section.value(QStringLiteral("urls")).toArray();
        list.append(url);
        section.insert(QStringLiteral("urls"), list);
    });
}
