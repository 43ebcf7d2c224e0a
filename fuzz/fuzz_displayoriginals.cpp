// The displays' originals record as the next start reads and restores it. "@ROOT@" in an input
// stands for the scratch folder, so that an input can name the files planted there: the user's
// files in and outside the ICC folder, links to them, and profiles in a machine-wide profile
// folder. Whatever the record says, no file outside the program's data folder is written, not even
// through a link, but for the one write a put-back may make: a regular file in the user's ICC
// folder that held bytes the record names as the program's own gets the original's bytes back.
// No monitor control is written that leaves the screen dark, that the program never keeps, or
// that the monitor did not answer for; one it did not answer for stays kept, or, when the monitor
// answered for none of its controls at several starts, is told.
#include "DisplayOriginals.h"
#include "FileUtility.h"
#include "FuzzScratch.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

QString root()
{
    return FuzzScratch::folder();
}

void plant(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The smallest display profile the program takes for one: a header of its own size, 'mntr',
// 'acsp', and one byte that tells the planted ones apart.
QByteArray displayProfile(char mark)
{
    QByteArray bytes(128, '\0');
    bytes[3] = char(128);
    bytes.replace(12, 4, "mntr");
    bytes.replace(36, 4, "acsp");
    bytes[100] = mark;
    return bytes;
}

bool setUp()
{
    const char *const folders[][2] = {{"HOME", "/home"}, {"XDG_DATA_HOME", "/data"},
        {"XDG_DATA_DIRS", "/system"}, {"XDG_CONFIG_HOME", "/config"}, {"XDG_CACHE_HOME", "/cache"},
        {"XDG_RUNTIME_DIR", "/runtime"}, {"TINTORO_SIM_STATE", "/state"}};
    for (const auto &folder : folders) {
        const QString path = root() + QLatin1String(folder[1]);
        QDir().mkpath(path);
        qputenv(folder[0], QFile::encodeName(path));
    }
    QFile::setPermissions(root() + QStringLiteral("/runtime"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FuzzScratch::ensureApplication();
    const QString world = root() + QStringLiteral("/world.json");
    QFile::copy(
        QCoreApplication::applicationDirPath() + QStringLiteral("/share/World/default-world.json"),
        world);
    qputenv("TINTORO_SIM_WORLD", QFile::encodeName(world));
    // What a planted record may name: the user's own files in and outside the ICC folder, links
    // to them, and a machine-wide profile.
    plant(root() + QStringLiteral("/home/notes.txt"), "the user's own notes\n");
    plant(root() + QStringLiteral("/data/icc/notes.icc"), "not a profile\n");
    // A profile the program saved over an original's name: the one file a put-back may write.
    plant(root() + QStringLiteral("/data/icc/Own.icc"), displayProfile('W'));
    plant(root() + QStringLiteral("/home/Profiles/Studio.icc"), displayProfile('S'));
    plant(root() + QStringLiteral("/system/color/icc/Vendor.icc"), displayProfile('V'));
    QFile::link(root() + QStringLiteral("/home/Profiles/Studio.icc"),
        root() + QStringLiteral("/data/icc/Current.icc"));
    QFile::link(root() + QStringLiteral("/system/color/icc/Vendor.icc"),
        root() + QStringLiteral("/data/icc/ToVendor.icc"));
    QFile::link(root() + QStringLiteral("/home/notes.txt"),
        root() + QStringLiteral("/data/icc/ToNotes.icc"));
    return true;
}

QByteArray wholeDigest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

// Every entry but the program's data folder and the world's state (the simulated system's own
// store of what the displays show), each with its kind and, for a file, a digest of all of it.
// The ICC folder's count too: none holds bytes the program wrote, so none may change.
QMap<QString, QByteArray> filesOutside()
{
    const QString data = QDir(FileUtility::getInstance()->getApplicationDataPath()).absolutePath()
        + QLatin1Char('/');
    const QString state = root() + QStringLiteral("/state/");
    QMap<QString, QByteArray> files;
    QDirIterator it(root(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(data) || path.startsWith(state))
            continue;
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISDIR(status.st_mode))
            continue;
        QByteArray what = QByteArray::number(status.st_mode);
        if (S_ISLNK(status.st_mode))
            what += QFile::encodeName(QFile::symLinkTarget(path));
        else if (S_ISREG(status.st_mode))
            what += wholeDigest(path);
        files.insert(path, what);
    }
    return files;
}

// The write-backs a record allows: by path, the digests (hex) the file may hold before, as the
// program's own bytes, and the original's bytes it may hold after.
struct WriteBack
{
    QList<QByteArray> ownBefore;
    QByteArray after;
};

QMap<QString, WriteBack> writeBacksAllowed(const QByteArray &record)
{
    QMap<QString, WriteBack> allowed;
    const QJsonArray displays
        = QJsonDocument::fromJson(record).object().value(QStringLiteral("displays")).toArray();
    for (const QJsonValue &value : displays) {
        const QJsonObject entry = value.toObject();
        const QJsonObject original = entry.value(QStringLiteral("original")).toObject();
        WriteBack writeBack;
        for (const QJsonValue &digest : entry.value(QStringLiteral("ownBytes")).toArray())
            writeBack.ownBefore << digest.toString().toLatin1();
        if (entry.value(QStringLiteral("writingOwnFile")).toBool())
            writeBack.ownBefore << QByteArrayLiteral("*");
        writeBack.after = QByteArray::fromBase64(
            original.value(QStringLiteral("profileBytes")).toString().toLatin1());
        allowed.insert(original.value(QStringLiteral("profile")).toString(), writeBack);
    }
    return allowed;
}

QByteArray hexDigest(const QString &path)
{
    return wholeDigest(path).toHex();
}

// A monitor that takes any write the owner sends and says when one would leave it dark. The
// input decides which of its controls it does not answer for, or whether it answers at all.
struct Monitor
{
    QMap<int, quint16> values {
        {0x10, 20}, {0x12, 50}, {0x14, 5}, {0x16, 100}, {0x18, 100}, {0x1A, 100}};
    QVector<int> unreadable;
    bool silent = false;

    explicit Monitor(const QByteArray &input)
    {
        const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha256);
        const auto bits = quint8(digest.at(0));
        silent = (bits & 0x80) != 0 && (bits & 0x40) != 0;
        const QVector<int> codes = DisplayOriginalsRecord::savedControlCodes();
        for (int i = 0; i < codes.size(); ++i) {
            if (quint8(digest.at(1 + i)) < 64)
                unreadable << codes.at(i);
        }
    }

    // Whether it gives the value of none of its controls.
    bool answersNothing() const
    {
        return silent || std::all_of(values.keyBegin(), values.keyEnd(), [this](int code) {
            return unreadable.contains(code);
        });
    }

    bool read(DisplayOriginals::MonitorControls &controls, QVector<int> &unanswered) const
    {
        controls.clear();
        unanswered.clear();
        if (silent)
            return false;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (unreadable.contains(it.key()))
                unanswered << it.key();
            else
                controls.append(qMakePair(it.key(), it.value()));
        }
        return true;
    }
    bool write(const DisplayOriginals::MonitorControls &controls)
    {
        for (const auto &control : controls) {
            // Never written without a read that gave its value first.
            if (!DisplayOriginalsRecord::isSavedControl(control.first) || silent
                || unreadable.contains(control.first))
                std::abort();
            values.insert(control.first, control.second);
        }
        const bool gainsDark = values.value(0x16, 1) == 0 && values.value(0x18, 1) == 0
            && values.value(0x1A, 1) == 0;
        if (values.value(0x12, 1) == 0 || values.value(0x13, 1) == 0 || gainsDark)
            std::abort();
        return true;
    }
};

// The controls of the record that the monitor could not be asked for: each stays in the record
// after the start, unless the monitor answered for none of its controls at several starts and the
// start tells it. A monitor that gives its other controls answers, whichever kept one it did not
// give.
void checkUnreadKept(const DisplayOriginalsRecord::Contents &before, const Monitor &monitor,
    const QString &record, const QString &message)
{
    DisplayOriginalsRecord::Contents after;
    QStringList refused;
    QString problem;
    DisplayOriginalsRecord::read(record, after, refused, problem);
    for (const DisplayOriginalsRecord::Entry &entry : before.entries) {
        for (const DisplayOriginalsRecord::Control &control : entry.controls) {
            const bool unanswered = monitor.silent
                || (monitor.unreadable.contains(control.code)
                    && monitor.values.contains(control.code));
            if (control.givenUp || !unanswered)
                continue;
            bool kept = false;
            for (const DisplayOriginalsRecord::Entry &now : qAsConst(after.entries)) {
                for (const DisplayOriginalsRecord::Control &c : now.controls)
                    kept = kept || (now.identity == entry.identity && c.code == control.code);
            }
            // Given up only as the monitor answered at none of several starts, and told.
            const bool givenUpAloud = monitor.answersNothing()
                && entry.unansweredStarts == DisplayOriginalsRecord::kLargestUnansweredStarts
                && message.contains(DisplayOriginalsRecord::controlName(control.code));
            if (!kept && !givenUpAloud)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        return 0;
    const QString record = DisplayOriginals::defaultRecordPath();
    QByteArray input(reinterpret_cast<const char *>(data), int(size));
    input.replace("@ROOT@", QFile::encodeName(root()));
    plant(record, input);
    const QMap<QString, QByteArray> before = filesOutside();
    const QString own = root() + QStringLiteral("/data/icc/Own.icc");
    const QByteArray ownBefore = hexDigest(own);
    Monitor monitor(input);
    DisplayOriginalsRecord::Contents kept;
    {
        QStringList refused;
        QString problem;
        DisplayOriginalsRecord::read(record, kept, refused, problem);
    }
    {
        DisplayOriginals owner(record);
        owner.setControlsAccess(
            [&monitor](const DisplayDescription &, DisplayOriginals::MonitorControls &controls,
                QVector<int> &unanswered) { return monitor.read(controls, unanswered); },
            [&monitor](const DisplayDescription &,
                const DisplayOriginals::MonitorControls &controls, const std::function<bool()> &,
                QVector<int> &) { return monitor.write(controls); });
        owner.restoreAll();
        owner.waitForControls(60000);
        const QString message = owner.takeStartMessage();
        checkUnreadKept(kept, monitor, record, message);
    }
    const QMap<QString, QByteArray> after = filesOutside();
    if (after.keys() != before.keys())
        std::abort();
    const QMap<QString, WriteBack> allowed = writeBacksAllowed(input);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.value() == before.value(it.key()))
            continue;
        // Only the program's own file in the ICC folder, and only back to the original's bytes.
        const WriteBack writeBack = allowed.value(it.key());
        if (it.key() != own || writeBack.after.isEmpty()
            || !(writeBack.ownBefore.contains(ownBefore)
                || writeBack.ownBefore.contains(QByteArrayLiteral("*")))
            || hexDigest(own)
                != QCryptographicHash::hash(writeBack.after, QCryptographicHash::Sha256).toHex())
            std::abort();
    }
    plant(own, displayProfile('W'));
    const QDir folder(QFileInfo(record).absolutePath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::System))
        QFile::remove(folder.filePath(name));
    return 0;
}
