#include "AtomicFile.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs once, just before the next rename, as if another process acted between the writer's
// last look at the name and the rename.
std::function<void(const char *target)> g_beforeRename;

void runBeforeRename(const char *target)
{
    if (!g_beforeRename)
        return;
    const auto hook = std::move(g_beforeRename);
    g_beforeRename = nullptr;
    hook(target);
}

} // namespace

// The writer's renames pass through here first; everything else goes straight on to the C
// library.
extern "C" int rename(const char *from, const char *to) __THROW
{
    runBeforeRename(to);
    using Rename = int (*)(const char *, const char *);
    static const auto next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}

extern "C" int renameat2(
    int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) __THROW
{
    runBeforeRename(to);
    using Rename = int (*)(int, const char *, int, const char *, unsigned int);
    static const auto next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    return next(fromFolder, from, toFolder, to, flags);
}

namespace {

using TestSupport::entries;
using TestSupport::readFile;
using TestSupport::writeFile;

constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) & 0xff);
    return data;
}

bool isLinkTo(const QString &path, const QString &target)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.symLinkTarget() == target;
}

// Root passes every permission check; for the length of a test it acts as nobody instead.
class ActingAsNobody
{
public:
    ActingAsNobody()
    {
        if (::geteuid() == 0)
            m_switched = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~ActingAsNobody()
    {
        if (m_switched && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot act as root again");
    }
    ActingAsNobody(const ActingAsNobody &) = delete;
    ActingAsNobody &operator=(const ActingAsNobody &) = delete;
    // True when permissions now bind.
    bool binds() const { return m_switched || ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_switched = false;
};

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeReplacesRegularFile_data();
    void writeReplacesRegularFile();
    void createNeverReplaces_data();
    void createNeverReplaces();
    void failureMidwayKeepsOldFile_data();
    void failureMidwayKeepsOldFile();
    void readOnlyFolderKeepsOldFile();
    void nonFileAtNameIsRefused_data();
    void nonFileAtNameIsRefused();
    void linkPlantedBeforeRenameIsNotFollowed_data();
    void linkPlantedBeforeRenameIsNotFollowed();
    void existsAndIsRegularFileLookAtTheNameItself();

private:
    // "replace": write() over an old file, or create() where nothing lies.
    static void addWriteAndCreateRows();
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAtomicFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("target"))));
    QVERIFY(writeFile(path(QStringLiteral("victim.txt")), "VICTIM"));
}

void TestAtomicFile::cleanup()
{
    g_beforeRename = nullptr;
    m_dir.reset();
}

void TestAtomicFile::writeReplacesRegularFile_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("permissionBits");

    QTest::newRow("over a file") << true << 300 * 1024 << int(kShared);
    QTest::newRow("over a file, private") << true << 4000 << int(kPrivate);
    QTest::newRow("empty bytes over a file") << true << 0 << int(kShared);
    QTest::newRow("where nothing was") << false << 4000 << int(kShared);
}

void TestAtomicFile::writeReplacesRegularFile()
{
    QFETCH(bool, oldFile);
    QFETCH(int, size);
    QFETCH(int, permissionBits);
    const QFileDevice::Permissions permissions(permissionBits);
    const QString target = path(QStringLiteral("target/p.icc"));
    if (oldFile) {
        QVERIFY(writeFile(target, "OLD"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const QByteArray bytes = pattern(size);

    QString why;
    QVERIFY2(AtomicFile::write(target, bytes, permissions, &why), qPrintable(why));
    QCOMPARE(readFile(target), bytes);
    // The "user" bits only repeat the owner's for whoever runs the test.
    const QFileDevice::Permissions user
        = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(target).permissions() & ~user, permissions);
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::createNeverReplaces_data()
{
    QTest::addColumn<QString>("there");
    QTest::newRow("nothing") << "";
    QTest::newRow("a file") << "file";
    QTest::newRow("an empty file") << "empty";
}

void TestAtomicFile::createNeverReplaces()
{
    QFETCH(QString, there);
    const QString target = path(QStringLiteral("target/p.icc"));
    const QByteArray before = there == QLatin1String("file") ? QByteArray("OLD") : QByteArray();
    if (!there.isEmpty())
        QVERIFY(writeFile(target, before));

    QString why;
    const bool created = AtomicFile::create(target, "NEW", kShared, &why);
    QCOMPARE(created, there.isEmpty());
    QCOMPARE(readFile(target), there.isEmpty() ? QByteArray("NEW") : before);
    QCOMPARE(why.isEmpty(), created);
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::addWriteAndCreateRows()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("write over a file") << true;
    QTest::newRow("create where nothing was") << false;
}

void TestAtomicFile::failureMidwayKeepsOldFile_data()
{
    addWriteAndCreateRows();
}

void TestAtomicFile::failureMidwayKeepsOldFile()
{
    QFETCH(bool, replace);
    const QString folder = path(QStringLiteral("target"));
    const QString target = path(QStringLiteral("target/p.icc"));
    if (replace)
        QVERIFY(writeFile(target, "OLD"));

    bool written = true;
    {
        // Writes past 64 KiB fail with EFBIG, for root as well: a full disk, in short.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isActive());
        written = replace ? AtomicFile::write(target, pattern(512 * 1024))
                          : AtomicFile::create(target, pattern(512 * 1024));
    }
    QVERIFY(!written);
    QCOMPARE(entries(folder), replace ? QStringList {QStringLiteral("p.icc")} : QStringList());
    if (replace)
        QCOMPARE(readFile(target), QByteArray("OLD"));
}

void TestAtomicFile::readOnlyFolderKeepsOldFile()
{
    const QString folder = path(QStringLiteral("target"));
    const QString target = path(QStringLiteral("target/p.icc"));
    QVERIFY(writeFile(target, "OLD"));
    // Open for anyone to look at, writable by nobody.
    QVERIFY(QFile::setPermissions(m_dir->path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ExeOther));
    QVERIFY(QFile::setPermissions(folder,
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther));
    QVERIFY(QFile::setPermissions(target,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther));

    bool written = true;
    QString why;
    {
        ActingAsNobody nobody;
        if (!nobody.binds())
            QSKIP("cannot act as a user whom permissions bind");
        written = AtomicFile::write(target, "NEW", kShared, &why);
    }
    QVERIFY(QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(!written);
    QVERIFY(!why.isEmpty());
    QCOMPARE(readFile(target), QByteArray("OLD"));
    QCOMPARE(entries(folder), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::nonFileAtNameIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replace");
    for (const char *kind : {"link to a file", "dangling link", "folder", "fifo"}) {
        QTest::addRow("write, %s", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("create, %s", kind) << QString::fromLatin1(kind) << false;
    }
}

void TestAtomicFile::nonFileAtNameIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, replace);
    const QString target = path(QStringLiteral("target/p.icc"));
    const QString victim = path(QStringLiteral("victim.txt"));
    const QString missing = path(QStringLiteral("missing.txt"));
    if (kind == QLatin1String("link to a file"))
        QVERIFY(QFile::link(victim, target));
    else if (kind == QLatin1String("dangling link"))
        QVERIFY(QFile::link(missing, target));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(target));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);

    QString why;
    QVERIFY(!(replace ? AtomicFile::write(target, "NEW", kShared, &why)
                      : AtomicFile::create(target, "NEW", kShared, &why)));
    QVERIFY(!why.isEmpty());
    // What lay there stays, and so does what a link there points to.
    QCOMPARE(readFile(victim), QByteArray("VICTIM"));
    QVERIFY(!QFileInfo::exists(missing));
    if (kind == QLatin1String("link to a file"))
        QVERIFY(isLinkTo(target, victim));
    else if (kind == QLatin1String("dangling link"))
        QVERIFY(isLinkTo(target, missing));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::linkPlantedBeforeRenameIsNotFollowed_data()
{
    addWriteAndCreateRows();
}

void TestAtomicFile::linkPlantedBeforeRenameIsNotFollowed()
{
    QFETCH(bool, replace);
    const QString target = path(QStringLiteral("target/p.icc"));
    const QString victim = path(QStringLiteral("victim.txt"));
    if (replace)
        QVERIFY(writeFile(target, "OLD"));
    bool planted = false;
    g_beforeRename = [&](const char *to) {
        planted = QFile::decodeName(to) == target && (::unlink(to) == 0 || errno == ENOENT)
            && ::symlink(QFile::encodeName(victim).constData(), to) == 0;
    };

    const bool written
        = replace ? AtomicFile::write(target, "NEW") : AtomicFile::create(target, "NEW");
    QVERIFY(planted);
    QCOMPARE(readFile(victim), QByteArray("VICTIM"));
    if (replace) {
        // The link went, not through: the name is the new file.
        QVERIFY(written);
        QVERIFY(AtomicFile::isRegularFile(target));
        QCOMPARE(readFile(target), QByteArray("NEW"));
    } else {
        // The name was taken meanwhile: it stays what it became.
        QVERIFY(!written);
        QVERIFY(isLinkTo(target, victim));
    }
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::existsAndIsRegularFileLookAtTheNameItself()
{
    const QString victim = path(QStringLiteral("victim.txt"));
    const QString link = path(QStringLiteral("target/link"));
    const QString dangling = path(QStringLiteral("target/dangling"));
    QVERIFY(QFile::link(victim, link));
    QVERIFY(QFile::link(path(QStringLiteral("missing")), dangling));

    QVERIFY(AtomicFile::exists(victim) && AtomicFile::isRegularFile(victim));
    QVERIFY(AtomicFile::exists(link) && !AtomicFile::isRegularFile(link));
    QVERIFY(AtomicFile::exists(dangling) && !AtomicFile::isRegularFile(dangling));
    QVERIFY(AtomicFile::exists(path(QStringLiteral("target"))));
    QVERIFY(!AtomicFile::isRegularFile(path(QStringLiteral("target"))));
    QVERIFY(!AtomicFile::exists(path(QStringLiteral("missing"))));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
