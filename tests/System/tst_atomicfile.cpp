/*
 * Checks AtomicFile's write() and create() in a fresh temporary folder for each test, with the
 * writer's file calls passing through FileSystemFaults. Each test prepares what lies at the name
 * or beside it. It may plant a hook that acts as another process or writer at a rename, link or
 * sync, or make the file system refuse no-replace renames and hard links. It then checks the
 * writer's answer, its message, the bytes and mode at the name, and that the target folder holds
 * nothing else. cleanup() resets the faults, so no hook, refusal or record outlives its test.
 */
#include "ActingAsNobody.h"
#include "AtomicFile.h"
#include "FileSizeLimit.h"
#include "FileSystemFaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using TestSupport::entries;
using TestSupport::pattern;
using TestSupport::readFile;
using TestSupport::writeFile;

// Mode 0644 as Qt flags; kPrivate is 0600.
constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// True only when the name itself is a symbolic link and its target resolves to exactly that path.
bool isLinkTo(const QString &path, const QString &target)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.symLinkTarget() == target;
}

// Sets the time a name (not what a link there points to) was last written, `age` seconds ago.
bool age(const QString &path, qint64 seconds)
{
    // Access and modification times get the same value. The answer is false when utimensat fails,
    // for example on a missing name.
    const timespec then {::time(nullptr) - time_t(seconds), 0};
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
        == 0;
}

// Asks for the size first, then reads. The answer is empty when the attribute is missing, when it
// is present but empty, or when its size changes between the two calls.
QByteArray attribute(const QString &path, const char *name)
{
    const QByteArray file = QFile::encodeName(path);
    const ssize_t size = ::getxattr(file.constData(), name, nullptr, 0);
    if (size < 0)
        return QByteArray();
    QByteArray value(int(size), '\0');
    return ::getxattr(file.constData(), name, value.data(), size_t(size)) == size ? value
                                                                                  : QByteArray();
}

// An access ACL in the kernel's form: the owner reads and writes, the user nobody reads, the
// group and everyone else nothing.
QByteArray aclLettingNobodyRead()
{
    QByteArray acl;
    // Each 32-bit value goes in low byte first. A 4-byte header and five 8-byte entries make 44
    // bytes.
    const auto add32 = [&acl](quint32 v) {
        for (int i = 0; i < 4; ++i)
            acl += char((v >> (8 * i)) & 0xff);
    };
    const auto entry = [&](quint16 tag, quint16 permissions, quint32 id) {
        acl += char(tag & 0xff);
        acl += char(tag >> 8);
        acl += char(permissions & 0xff);
        acl += char(permissions >> 8);
        add32(id);
    };
    constexpr quint32 kUndefined = 0xffffffffu;
    add32(2); // version
    entry(0x01, 6, kUndefined); // owner
    entry(0x02, 4, 65534); // the user nobody
    entry(0x04, 0, kUndefined); // group
    entry(0x10, 4, kUndefined); // mask
    entry(0x20, 0, kUndefined); // everyone else
    return acl;
}

} // namespace

// Each test gets a new temporary folder holding an empty "target" folder and, beside it,
// "victim.txt", which must survive every test.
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
    void replacedFileKeepsItsAttributes_data();
    void replacedFileKeepsItsAttributes();
    void longNames_data();
    void longNames();
    void createWhereTheFileSystemRefuses_data();
    void createWhereTheFileSystemRefuses();
    void createLeavesWhatAnotherWriterPutsThere_data();
    void createLeavesWhatAnotherWriterPutsThere();
    void createStraightIntoTheNameLeavesNoPartWhenTheDiskFills();
    void folderIsSyncedAfterTheRename_data();
    void folderIsSyncedAfterTheRename();
    void leftOversGoAtTheNextWrite_data();
    void leftOversGoAtTheNextWrite();
    void aWriterBusyInTheSameFolderKeepsItsFile_data();
    void aWriterBusyInTheSameFolderKeepsItsFile();

private:
    // "replace": write() over an old file, or create() where nothing lies.
    static void addWriteAndCreateRows();
    // A path under this test's temporary folder.
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // Made in init() and destroyed in cleanup(), which removes the folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAtomicFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("target"))));
    // The victim lies outside "target", so entries() on "target" shows only what the writer left
    // there.
    QVERIFY(writeFile(path(QStringLiteral("victim.txt")), "VICTIM"));
}

void TestAtomicFile::cleanup()
{
    // Done here because a failing QVERIFY leaves the test function early, so the test's own code
    // cannot be counted on to undo its hooks or refusals.
    FileSystemFaults::reset();
    m_dir.reset();
}

void TestAtomicFile::writeReplacesRegularFile_data()
{
    // When a file is replaced, its own mode wins and permissionBits is used only where nothing was
    // there. For example, a shared file written with kPrivate stays kShared.
    QTest::addColumn<int>("oldBits"); // -1: nothing there
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("permissionBits");
    QTest::addColumn<int>("expectedBits");

    // A file replaced keeps its mode, whatever a new one would get.
    QTest::newRow("over a private file")
        << int(kPrivate) << 300 * 1024 << int(kShared) << int(kPrivate);
    QTest::newRow("over a private file, private")
        << int(kPrivate) << 4000 << int(kPrivate) << int(kPrivate);
    QTest::newRow("over a shared file, private")
        << int(kShared) << 4000 << int(kPrivate) << int(kShared);
    QTest::newRow("over a file the group may write")
        << int(kShared | QFileDevice::WriteGroup) << 4000 << int(kShared)
        << int(kShared | QFileDevice::WriteGroup);
    QTest::newRow("empty bytes over a file") << int(kPrivate) << 0 << int(kShared) << int(kPrivate);
    QTest::newRow("where nothing was") << -1 << 4000 << int(kShared) << int(kShared);
    QTest::newRow("where nothing was, private") << -1 << 4000 << int(kPrivate) << int(kPrivate);
}

void TestAtomicFile::writeReplacesRegularFile()
{
    QFETCH(int, oldBits);
    QFETCH(int, size);
    QFETCH(int, permissionBits);
    QFETCH(int, expectedBits);
    const QString target = path(QStringLiteral("target/p.icc"));
    // The mode is set after writing, so it is exactly oldBits and not what the umask allowed.
    if (oldBits >= 0) {
        QVERIFY(writeFile(target, "OLD"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::Permissions(oldBits)));
    }
    const QByteArray bytes = pattern(size);

    QString why;
    QVERIFY2(AtomicFile::write(target, bytes, QFileDevice::Permissions(permissionBits), &why),
        qPrintable(why));
    QCOMPARE(readFile(target), bytes);
    // The "user" bits only repeat the owner's for whoever runs the test.
    const QFileDevice::Permissions user
        = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(target).permissions() & ~user, QFileDevice::Permissions(expectedBits));
    // The name is the only entry, so no working file is left behind.
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::createNeverReplaces_data()
{
    QTest::addColumn<QString>("there");
    // "an empty file" stays empty, because only "file" gets "OLD": create() must refuse even a
    // name that holds zero bytes.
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
    // The message is set exactly when create() refuses.
    QCOMPARE(why.isEmpty(), created);
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

// Shared by the tests that run once through write() over an old file and once through create() on
// a free name.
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

    // The limit lives only inside the braces, so it is gone before the checks and before cleanup.
    bool written = true;
    {
        // Writes past 64 KiB fail with EFBIG, for root as well: a full disk, in short.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isActive());
        written = replace ? AtomicFile::write(target, pattern(512 * 1024))
                          : AtomicFile::create(target, pattern(512 * 1024));
    }
    QVERIFY(!written);
    // create() leaves nothing behind, and write() leaves only the untouched old file, not a
    // partial new one and no working file.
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
    // No one, the owner included, may write into "target", so nothing can be made or renamed
    // there.
    QVERIFY(QFile::setPermissions(folder,
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther));
    // The file itself is writable by others. Only a writer that overwrote it in place could change
    // it; one that works through the folder cannot.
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
    // Write access is given back before the checks, because a failing check returns early and the
    // folder must stay removable by cleanup.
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
    // Every kind is tried with both write() and create().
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
    // A writer that followed the dangling link would have created this file.
    QVERIFY(!QFileInfo::exists(missing));
    if (kind == QLatin1String("link to a file"))
        QVERIFY(isLinkTo(target, victim));
    else if (kind == QLatin1String("dangling link"))
        QVERIFY(isLinkTo(target, missing));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(target).isDir());
    // The refusal leaves no working file beside the name.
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
    // The hook fires once, just before the first rename or link onto a name. Only when that name
    // is the target's does it remove what lies there (a missing file is fine, as for create()) and
    // put a link to the victim in its place. planted stays false if the first rename or link goes
    // to another name.
    FileSystemFaults::beforeRename([&](const char *to) {
        planted = QFileInfo(QFile::decodeName(to)).fileName() == QFileInfo(target).fileName()
            && (::unlink(QFile::encodeName(target).constData()) == 0 || errno == ENOENT)
            && ::symlink(
                   QFile::encodeName(victim).constData(), QFile::encodeName(target).constData())
                == 0;
    });

    const bool written
        = replace ? AtomicFile::write(target, "NEW") : AtomicFile::create(target, "NEW");
    QVERIFY(planted);
    QCOMPARE(readFile(victim), QByteArray("VICTIM"));
    // write() replaces the link itself with its file, so the victim is untouched. For create() the
    // planted link makes the name taken.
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

    // exists() looks at the name itself, so it is true even for a dangling link, while
    // isRegularFile() is false for any link, including one that points to a regular file.
    QVERIFY(AtomicFile::exists(victim) && AtomicFile::isRegularFile(victim));
    QVERIFY(AtomicFile::exists(link) && !AtomicFile::isRegularFile(link));
    QVERIFY(AtomicFile::exists(dangling) && !AtomicFile::isRegularFile(dangling));
    QVERIFY(AtomicFile::exists(path(QStringLiteral("target"))));
    QVERIFY(!AtomicFile::isRegularFile(path(QStringLiteral("target"))));
    QVERIFY(!AtomicFile::exists(path(QStringLiteral("missing"))));
}

void TestAtomicFile::replacedFileKeepsItsAttributes_data()
{
    QTest::addColumn<QString>("kept");
    QTest::newRow("a user attribute") << "user";
    QTest::newRow("an access ACL") << "acl";
    QTest::newRow("its group") << "group";
}

void TestAtomicFile::replacedFileKeepsItsAttributes()
{
    QFETCH(QString, kept);
    const QString target = path(QStringLiteral("target/p.icc"));
    const QByteArray name = QFile::encodeName(target);
    QVERIFY(writeFile(target, "OLD"));
    const char *attributeName
        = kept == QLatin1String("acl") ? "system.posix_acl_access" : "user.tintoro.origin";
    if (kept == QLatin1String("user")) {
        // The value is 10 bytes, the length of "calibrated".
        if (::setxattr(name.constData(), attributeName, "calibrated", 10, 0) != 0)
            QSKIP("the file system keeps no user attributes");
    } else if (kept == QLatin1String("acl")) {
        const QByteArray acl = aclLettingNobodyRead();
        if (::setxattr(name.constData(), attributeName, acl.constData(), size_t(acl.size()), 0)
            != 0)
            QSKIP("the file system keeps no ACLs");
    } else if (::chown(name.constData(), uid_t(-1), gid_t(65534)) != 0) {
        QSKIP("the user may not give a file to another group");
    }
    struct stat before
    {
    };
    QCOMPARE(::lstat(name.constData(), &before), 0);
    const QByteArray attributeBefore = attribute(target, attributeName);

    QString why;
    QVERIFY2(AtomicFile::write(target, "NEW", kShared, &why), qPrintable(why));
    QCOMPARE(readFile(target), QByteArray("NEW"));
    struct stat after
    {
    };
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // The mask 07777 compares the permission bits with set-id and sticky bits, and leaves out the
    // file type.
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_gid, before.st_gid);
    // The "group" row sets no attribute, so attributeBefore is empty there and only the mode and
    // group are compared.
    if (kept != QLatin1String("group")) {
        QVERIFY(!attributeBefore.isEmpty());
        QCOMPARE(attribute(target, attributeName), attributeBefore);
    }
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("fits");
    // Each of these characters takes three bytes in UTF-8.
    const QString colour(QChar(0x8272));
    const struct
    {
        const char *row;
        QString name;
        bool fits;
    } names[] = {
        {"83 CJK characters and .icc, 253 bytes", colour.repeated(83) + QStringLiteral(".icc"),
            true},
        {"255 bytes", QString(251, QLatin1Char('p')) + QStringLiteral(".icc"), true},
        {"256 bytes", QString(252, QLatin1Char('p')) + QStringLiteral(".icc"), false},
        {"86 CJK characters and .icc, 262 bytes", colour.repeated(86) + QStringLiteral(".icc"),
            false},
    };
    for (const auto &n : names) {
        QTest::addRow("write, %s", n.row) << n.name << true << n.fits;
        QTest::addRow("create, %s", n.row) << n.name << false << n.fits;
    }
}

void TestAtomicFile::longNames()
{
    QFETCH(QString, name);
    QFETCH(bool, replace);
    QFETCH(bool, fits);
    const QString folder = path(QStringLiteral("target"));
    const QString target = QDir(folder).filePath(name);
    const QByteArray bytes = pattern(2000);

    QString why;
    const bool written = replace ? AtomicFile::write(target, bytes, kShared, &why)
                                 : AtomicFile::create(target, bytes, kShared, &why);
    QCOMPARE(written, fits);
    if (fits) {
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(readFile(target), bytes);
        QCOMPARE(entries(folder), QStringList {name});
    } else {
        // The message names the cause, not the folder.
        QVERIFY2(why.contains(QLatin1String("too long")), qPrintable(why));
        // A refused name also leaves no working file in the folder.
        QVERIFY(entries(folder).isEmpty());
    }
}

void TestAtomicFile::createWhereTheFileSystemRefuses_data()
{
    QTest::addColumn<bool>("linksToo");
    QTest::addColumn<QString>("there");
    for (const bool linksToo : {false, true}) {
        const char *refused
            = linksToo ? "no-replace renames and hard links refused" : "no-replace renames refused";
        QTest::addRow("%s, a free name", refused) << linksToo << "";
        QTest::addRow("%s, a name taken", refused) << linksToo << "taken";
        QTest::addRow("%s, a name taken meanwhile", refused) << linksToo << "meanwhile";
    }
}

void TestAtomicFile::createWhereTheFileSystemRefuses()
{
    QFETCH(bool, linksToo);
    QFETCH(QString, there);
    const QString target = path(QStringLiteral("target/p.icc"));
    if (there == QLatin1String("taken"))
        QVERIFY(writeFile(target, "THEIRS"));
    bool planted = false;
    if (there == QLatin1String("meanwhile")) {
        // The hook fires just before the writer's first rename or link onto a name. Its own
        // writeFile makes no rename, so it does not fire again.
        FileSystemFaults::beforeRename(
            [&](const char *) { planted = writeFile(target, "THEIRS"); });
    }
    FileSystemFaults::refuseNoReplaceRename(true);
    FileSystemFaults::refuseHardLinks(linksToo);

    QString why;
    const bool created = AtomicFile::create(target, "NEW", kShared, &why);
    QCOMPARE(created, there.isEmpty());
    QCOMPARE(readFile(target), there.isEmpty() ? QByteArray("NEW") : QByteArray("THEIRS"));
    if (created) {
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QFileDevice::Permissions user
            = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFileInfo(target).permissions() & ~user, kShared);
    } else {
        QCOMPARE(why, QStringLiteral("the name is taken"));
    }
    // A name taken from the start is left out, because the writer need not try any call there. For
    // a free name, the refused renameat2 counts 1 and a refused link makes it 2. For a name taken
    // meanwhile the hook fires before the refusal, so the count is the same.
    if (there != QLatin1String("taken")) {
        // The ways the file system refuses were tried and refused.
        QCOMPARE(FileSystemFaults::refusedCalls(), linksToo ? 2 : 1);
    }
    QCOMPARE(planted, there == QLatin1String("meanwhile"));
    QCOMPARE(entries(path(QStringLiteral("target"))), QStringList {QStringLiteral("p.icc")});
}

void TestAtomicFile::createLeavesWhatAnotherWriterPutsThere_data()
{
    QTest::addColumn<int>("refusals"); // 1: no-replace renames, 2: hard links too
    QTest::addColumn<bool>("replacing"); // the other writer: write(), or create()
    // Indexed by refusals: 0 adds nothing to the row name.
    const char *refused[] = {"", ", no-replace renames refused", ", hard links refused too"};
    for (int refusals = 0; refusals <= 2; ++refusals) {
        QTest::addRow("another writer's write%s", refused[refusals]) << refusals << true;
        QTest::addRow("another writer's create%s", refused[refusals]) << refusals << false;
    }
}

void TestAtomicFile::createLeavesWhatAnotherWriterPutsThere()
{
    QFETCH(int, refusals);
    QFETCH(bool, replacing);
    const QString folder = path(QStringLiteral("target"));
    const QString target = QDir(folder).filePath(QStringLiteral("p.icc"));
    // The other writer comes in at each step of this one in turn, until this one takes no step
    // before its file has the name.
    QStringList steps;
    // In each round the other writer comes in at one more of this writer's steps: the first, then
    // the second, and so on. The loop ends with the first round in which this writer takes no step
    // with that index before its file has the name. The limit of 20 rounds stops a loop that never
    // ends and lists the steps seen.
    for (int step = 0;; ++step) {
        QVERIFY2(step < 20, qPrintable(steps.join(QLatin1String(", "))));
        // reset() also clears the refusals, so they are set again each round.
        FileSystemFaults::reset();
        QVERIFY(!QFile::exists(target) || QFile::remove(target));
        FileSystemFaults::refuseNoReplaceRename(refusals >= 1);
        FileSystemFaults::refuseHardLinks(refusals >= 2);
        int seen = 0;
        QString at;
        bool theirs = false;
        // seen counts only this writer's steps: the other writer's steps run inside the hook, and
        // runStep does not report them.
        FileSystemFaults::beforeEachStep([&](const QString &what) {
            if (seen++ != step)
                return;
            at = what;
            theirs = replacing ? AtomicFile::write(target, "THEIRS")
                               : AtomicFile::create(target, "THEIRS");
        });

        QString why;
        const bool created = AtomicFile::create(target, "NEW", kShared, &why);
        // The hook refers to this round's locals, so it is cleared before they go.
        FileSystemFaults::beforeEachStep(nullptr);
        if (at.isEmpty()) {
            QVERIFY2(created, qPrintable(why));
            QCOMPARE(readFile(target), QByteArray("NEW"));
            break;
        }
        steps << at;
        // One of the two has the name with its whole file, and the other one says so.
        QVERIFY2(created != theirs, qPrintable(at));
        QCOMPARE(readFile(target), created ? QByteArray("NEW") : QByteArray("THEIRS"));
        if (!created)
            QCOMPARE(why, QStringLiteral("the name is taken"));
        QCOMPARE(entries(folder), QStringList {QStringLiteral("p.icc")});
    }
    // The other writer came in at least once, so some step of this writer's comes before its file
    // has the name.
    QVERIFY(!steps.isEmpty());
}

void TestAtomicFile::createStraightIntoTheNameLeavesNoPartWhenTheDiskFills()
{
    const QString folder = path(QStringLiteral("target"));
    const QString target = QDir(folder).filePath(QStringLiteral("p.icc"));
    // With both calls refused, create() can only write straight into the name.
    FileSystemFaults::refuseNoReplaceRename(true);
    FileSystemFaults::refuseHardLinks(true);
    // The waiting file is whole; the disk fills once hard links are found refused.
    std::unique_ptr<FileSizeLimit> limit;
    // "link p.icc" is reported before the link is refused, after the working file is complete, so
    // only the write straight into the name hits the limit.
    FileSystemFaults::beforeEachStep([&](const QString &step) {
        if (step == QLatin1String("link p.icc"))
            limit = std::make_unique<FileSizeLimit>(64 * 1024);
    });

    QString why;
    const bool created = AtomicFile::create(target, pattern(512 * 1024), kShared, &why);
    // Read before the limit goes; the limit is dropped before the checks, so a failing check
    // cannot leave it in force.
    const bool limited = limit && limit->isActive();
    limit.reset();
    QVERIFY(limited);
    QVERIFY(!created);
    // The message carries the system's text for EFBIG.
    QVERIFY2(why.contains(qt_error_string(EFBIG)), qPrintable(why));
    // The partial file in the name was removed, and so was the working file.
    QCOMPARE(entries(folder), QStringList());
}

void TestAtomicFile::folderIsSyncedAfterTheRename_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("refusals"); // 1: no-replace renames, 2: hard links too
    QTest::addColumn<QString>("placing");
    QTest::newRow("write") << true << 0 << "rename p.icc";
    QTest::newRow("create") << false << 0 << "rename p.icc";
    QTest::newRow("create, no-replace renames refused") << false << 1 << "link p.icc";
    // Written straight into its name: the file reaches the disk before its folder does.
    QTest::newRow("create, hard links refused too") << false << 2 << "sync p.icc";
}

void TestAtomicFile::folderIsSyncedAfterTheRename()
{
    QFETCH(bool, replace);
    QFETCH(int, refusals);
    QFETCH(QString, placing);
    const QString folder = path(QStringLiteral("target"));
    const QString target = QDir(folder).filePath(QStringLiteral("p.icc"));
    FileSystemFaults::refuseNoReplaceRename(refusals >= 1);
    FileSystemFaults::refuseHardLinks(refusals >= 2);
    FileSystemFaults::record();

    QVERIFY(replace ? AtomicFile::write(target, "NEW") : AtomicFile::create(target, "NEW"));
    // The new name reaches the disk with the folder that holds it, after it was given.
    QStringList events = FileSystemFaults::events();
    // Drops the syncs of working files, which come before the placing step. mid(5) strips "sync ",
    // so "sync folder …" gives "folder …", which is no temporary name and stays.
    events.erase(std::remove_if(events.begin(), events.end(),
                     [](const QString &event) {
                         return event.startsWith(QLatin1String("sync "))
                             && AtomicFile::isTemporaryName(event.mid(5));
                     }),
        events.end());
    // Refused calls leave no event. With refusals 1, the first event is therefore "link p.icc",
    // and with 2 it is the sync of the file written straight into its name. The folder is compared
    // by canonical path because the name read from /proc is resolved.
    QCOMPARE(events,
        QStringList(
            {placing, QStringLiteral("sync folder ") + QFileInfo(folder).canonicalFilePath()}));
}

void TestAtomicFile::leftOversGoAtTheNextWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("removed");
    const struct
    {
        const char *kind;
        bool removed;
    } kinds[] = {
        {"a killed writer's file", true},
        {"one just made", false},
        {"one another writer holds", false},
        {"a name of another kind", false},
        {"a link under such a name", false},
        {"a folder under such a name", false},
    };
    // Only a killed writer's old, unheld file in this folder, with the writer's own kind of name,
    // is removed.
    for (const auto &k : kinds) {
        QTest::addRow("write, %s", k.kind) << QString::fromLatin1(k.kind) << true << k.removed;
        QTest::addRow("create, %s", k.kind) << QString::fromLatin1(k.kind) << false << k.removed;
    }
}

void TestAtomicFile::leftOversGoAtTheNextWrite()
{
    QFETCH(QString, kind);
    QFETCH(bool, replace);
    QFETCH(bool, removed);
    const QString folder = path(QStringLiteral("target"));
    const QString target = QDir(folder).filePath(QStringLiteral("p.icc"));
    const QString victim = path(QStringLiteral("victim.txt"));
    const QString leftOver = QDir(folder).filePath(kind == QLatin1String("a name of another kind")
            ? QStringLiteral(".p.icc.Ab12Cd")
            : QStringLiteral(".tintoro-Ab12Cd34Ef56.part"));
    // One hour past the age at which a working file counts as left over.
    const qint64 old = AtomicFile::kLeftOverAgeSeconds + 3600;
    if (kind == QLatin1String("a link under such a name"))
        QVERIFY(QFile::link(victim, leftOver));
    else if (kind == QLatin1String("a folder under such a name"))
        QVERIFY(QDir().mkpath(leftOver));
    else
        QVERIFY(writeFile(leftOver, pattern(8000)));
    QVERIFY(age(leftOver, kind == QLatin1String("one just made") ? 0 : old));
    // Another folder's left-over is no business of a write into this one.
    QVERIFY(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    // The same old left-over name, in another folder.
    const QString elsewhere = path(QStringLiteral("elsewhere/.tintoro-Ab12Cd34Ef56.part"));
    QVERIFY(writeFile(elsewhere, "ELSEWHERE"));
    QVERIFY(age(elsewhere, old));
    int held = -1;
    if (kind == QLatin1String("one another writer holds")) {
        held = ::open(QFile::encodeName(leftOver).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(held >= 0);
        // An exclusive lock on an open descriptor stands for a writer still busy with the file. It
        // is closed only after the write returns.
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    if (replace)
        QVERIFY(writeFile(target, "OLD"));

    const bool written
        = replace ? AtomicFile::write(target, "NEW") : AtomicFile::create(target, "NEW");
    if (held >= 0)
        ::close(held);
    QVERIFY(written);
    QCOMPARE(readFile(target), QByteArray("NEW"));
    QCOMPARE(AtomicFile::exists(leftOver), !removed);
    QVERIFY(AtomicFile::exists(elsewhere));
    // A link under a left-over name was neither followed nor written through.
    QCOMPARE(readFile(victim), QByteArray("VICTIM"));
    const QString leftOverName = QFileInfo(leftOver).fileName();
    // Sorted by name, so the left-over, which starts with a dot, comes before "p.icc".
    QCOMPARE(entries(folder),
        removed ? QStringList {QStringLiteral("p.icc")}
                : QStringList({leftOverName, QStringLiteral("p.icc")}));
}

void TestAtomicFile::aWriterBusyInTheSameFolderKeepsItsFile_data()
{
    addWriteAndCreateRows();
}

void TestAtomicFile::aWriterBusyInTheSameFolderKeepsItsFile()
{
    QFETCH(bool, replace);
    const QString folder = path(QStringLiteral("target"));
    const QString first = QDir(folder).filePath(QStringLiteral("p.icc"));
    const QString second = QDir(folder).filePath(QStringLiteral("other.icc"));
    if (replace)
        QVERIFY(writeFile(first, "OLD"));
    int aged = 0;
    bool secondWritten = false;
    // The first writer waits for its rename while a second one writes into the same folder, as
    // the tray and the program may; the waiting file is made to look as old as a left-over, so
    // only its being in use keeps it.
    FileSystemFaults::beforeRename([&](const char *) {
        for (const QString &name : entries(folder)) {
            // Only the first writer's waiting file should be there, so exactly one name is aged.
            if (AtomicFile::isTemporaryName(name)
                && age(QDir(folder).filePath(name), AtomicFile::kLeftOverAgeSeconds + 3600))
                ++aged;
        }
        secondWritten = AtomicFile::write(second, "SECOND");
    });

    QVERIFY(replace ? AtomicFile::write(first, "FIRST") : AtomicFile::create(first, "FIRST"));
    QCOMPARE(aged, 1);
    QVERIFY(secondWritten);
    QCOMPARE(readFile(first), QByteArray("FIRST"));
    QCOMPARE(readFile(second), QByteArray("SECOND"));
    QCOMPARE(entries(folder), QStringList({"other.icc", "p.icc"}));
}

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
