/*
 * Tests UserIccFolder::place, which puts the given bytes into a folder under a file name without
 * replacing anything already there. The cases show what place does when the name is taken: it
 * returns a regular file that already holds the same bytes, or it writes a new file under the next
 * free name of the form "name N.suffix". Each test gets a fresh temporary folder with an empty
 * "icc" folder inside it, and file-system faults switched off. ReadWatch uses inotify to tell
 * whether place opened and read a file whose name was taken. The checks cover the returned path,
 * the reason string, the made flag, and that every entry already present is left exactly as it
 * was.
 */
#include "FileSystemFaults.h"
#include "TestSupport.h"
#include "UserIccFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using TestSupport::entries;
using TestSupport::readFile;
using TestSupport::writeFile;

// The bytes place is asked to write; kUsers stands for a file of the user's that must survive, and
// the two differ in content and in length.
const QByteArray kIncoming = "the incoming profile";
const QByteArray kUsers = "the user's own profile";

// Watches one file and tells whether anything read it since.
class ReadWatch
{
public:
    // The descriptor is non-blocking, so wasRead returns at once when no event is queued instead
    // of waiting for one.
    explicit ReadWatch(const QString &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Stays false if either inotify_init1 or inotify_add_watch fails, and the test checks
        // isWatching first, so a watch that never started cannot pass as "not read".
        m_watching = m_fd >= 0
            && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_ACCESS) >= 0;
    }
    // Only a descriptor that was actually opened is closed; -1 means inotify_init1 failed.
    ~ReadWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted because two copies would close the same descriptor twice.
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    bool isWatching() const { return m_watching; }
    // The events are queued as the file is read, so they are there once the reader returns.
    bool wasRead() const
    {
        // Any single queued IN_ACCESS event is enough, so one read of a buffer this size answers
        // the question.
        char events[4096];
        // On a non-blocking descriptor with nothing queued, read returns -1, which counts as not
        // read; any positive count means at least one access event was waiting.
        return ::read(m_fd, events, sizeof(events)) > 0;
    }

private:
    // -1 when inotify_init1 failed; the destructor checks this.
    int m_fd;
    bool m_watching = false;
};

} // namespace

class TestUserIccFolder : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row of every test, so each row starts in a new empty folder.
    void init();

    void placeNeverReplaces_data();
    void placeNeverReplaces();
    void placeTwiceMakesOneFile();
    void placeRefuses_data();
    void placeRefuses();
    void onlyATakenNameOfTheSameSizeIsRead_data();
    void onlyATakenNameOfTheSameSizeIsRead();
    void placeWhereTheFileSystemRefuses_data();
    void placeWhereTheFileSystemRefuses();

private:
    // The folder every call to place uses, except in the placeRefuses rows that name another
    // folder.
    QString folder() const { return m_dir->filePath(QStringLiteral("icc")); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }

    // Held by pointer so init can replace it; the old QTemporaryDir is deleted then and removes
    // its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUserIccFolder::init()
{
    // Faults switched on by an earlier test, even one that failed before turning them off, do not
    // carry over to this one.
    FileSystemFaults::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(folder()));
}

// Each row gives what lies in the folder, the name place is asked for, the name it should return
// and whether it should report a new file.
void TestUserIccFolder::placeNeverReplaces_data()
{
    // What lies in the folder first: "name=kind", kind one of same (the incoming bytes), other
    // (the user's), link (to a file outside with the incoming bytes), dangling, folder.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("created");

    // Nothing present: the name is used as given and a file is made.
    QTest::newRow("free name") << QStringList() << "Office.icc"
                               << "Office.icc" << true;
    // A regular file with the same bytes is taken as already placed, so nothing new is written and
    // made is false.
    QTest::newRow("same bytes there") << QStringList {"Office.icc=same"} << "Office.icc"
                                      << "Office.icc" << false;
    // Different bytes under the name: place moves on to the second name and writes a new file.
    QTest::newRow("the user's file there") << QStringList {"Office.icc=other"} << "Office.icc"
                                           << "Office 2.icc" << true;
    // Traced: Office.icc and Office 2.icc hold other bytes, Office 3.icc holds the incoming bytes,
    // so place stops at the third name and writes nothing.
    QTest::newRow("two names taken, the third holds the bytes")
        << QStringList {"Office.icc=other", "Office 2.icc=other", "Office 3.icc=same"}
        << "Office.icc"
        << "Office 3.icc" << false;
    // A symbolic link is not reused even when the bytes behind it match, so the name counts as
    // taken by something else.
    QTest::newRow("a link with the same bytes behind it")
        << QStringList {"Office.icc=link"} << "Office.icc"
        << "Office 2.icc" << true;
    // A dangling link also takes the name, and place must not write through it.
    QTest::newRow("a dangling link") << QStringList {"Office.icc=dangling"} << "Office.icc"
                                     << "Office 2.icc" << true;
    // A folder under the name takes it as well.
    QTest::newRow("a folder") << QStringList {"Office.icc=folder"} << "Office.icc"
                              << "Office 2.icc" << true;
    // Only the last suffix is split off: "My.Office.icc" becomes "My.Office 2.icc".
    QTest::newRow("dots in the name") << QStringList {"My.Office.icc=other"} << "My.Office.icc"
                                      << "My.Office 2.icc" << true;
    // A name without a suffix gets " 2" at its end.
    QTest::newRow("no suffix") << QStringList {"Office=other"} << "Office"
                               << "Office 2" << true;
}

// Fills the folder as the row says, calls place, then checks the result and that nothing already
// present changed.
void TestUserIccFolder::placeNeverReplaces()
{
    QFETCH(QStringList, present);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QFETCH(bool, created);
    // The link target lies beside the icc folder, not inside it, so it never counts among the
    // folder's entries.
    const QString outside = m_dir->filePath(QStringLiteral("outside.icc"));
    QVERIFY(writeFile(outside, kIncoming));
    QMap<QString, QByteArray> before;
    for (const QString &entry : present) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString kind = entry.section(QLatin1Char('='), 1);
        // Each row entry has the form "name=kind"; section splits it at the first '='.
        const QString at = inFolder(name);
        // "same" writes kIncoming and "other" writes kUsers; "link" and "dangling" make symbolic
        // links; any other kind makes a folder.
        if (kind == QLatin1String("same") || kind == QLatin1String("other"))
            QVERIFY(writeFile(at, kind == QLatin1String("same") ? kIncoming : kUsers));
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(outside, at));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("missing.icc")), at));
        else
            QVERIFY(QDir().mkpath(at));
        // Whatever readFile gives for each entry now, even a link or a folder, is compared again
        // after place.
        before.insert(name, readFile(at));
    }

    QString why;
    // Starts at the opposite of the expected value, so the check after the call passes only if
    // place sets made itself.
    bool made = !created;
    const QString placed = UserIccFolder::place(folder(), fileName, kIncoming, &why, &made);
    QCOMPARE(placed, inFolder(expected));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(made, created);
    QCOMPARE(readFile(placed), kIncoming);
    // The placed path must be a regular file and not a link, even in the link rows.
    QVERIFY(QFileInfo(placed).isFile() && !QFileInfo(placed).isSymLink());
    // Everything that was there is as it was, and only the placed file is new.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(inFolder(it.key())), it.value());
    // The file a link pointed at is untouched, so place did not write through the link.
    QCOMPARE(readFile(outside), kIncoming);
    // For example, three entries present and created false means three entries afterwards; one
    // entry and created true means two.
    QCOMPARE(entries(folder()).size(), present.size() + (created ? 1 : 0));
}

// A second call with the same bytes finds the file the first call wrote under the second name and
// reuses it.
void TestUserIccFolder::placeTwiceMakesOneFile()
{
    QVERIFY(writeFile(inFolder(QStringLiteral("Office.icc")), kUsers));
    bool made = false;
    // why and made are optional; this call passes neither, and the next passes nullptr for why.
    const QString first = UserIccFolder::place(folder(), QStringLiteral("Office.icc"), kIncoming);
    const QString second
        = UserIccFolder::place(folder(), QStringLiteral("Office.icc"), kIncoming, nullptr, &made);
    QCOMPARE(first, inFolder(QStringLiteral("Office 2.icc")));
    QCOMPARE(second, first);
    QVERIFY(!made);
    // Exactly the user's file and the one placed file; no temporary is left behind.
    QCOMPARE(entries(folder()), QStringList({"Office 2.icc", "Office.icc"}));
    QCOMPARE(readFile(inFolder(QStringLiteral("Office.icc"))), kUsers);
}

// Each row's folder or file name must make place refuse and write nothing.
void TestUserIccFolder::placeRefuses_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("fileName");
    // An empty folder name is passed as a null QString.
    QTest::newRow("no folder") << ""
                               << "Office.icc";
    QTest::newRow("no file name") << "icc"
                                  << "";
    QTest::newRow("a path for a name") << "icc"
                                       << "../Office.icc";
    // A folder that does not exist is refused rather than created; the last check in placeRefuses
    // confirms that no "nowhere" entry appears.
    QTest::newRow("a folder that is not there") << "nowhere"
                                                << "Office.icc";
    // Names of folders, not of files.
    QTest::newRow("the folder itself") << "icc"
                                       << ".";
    QTest::newRow("the folder above") << "icc"
                                      << "..";
}

// A refusal returns an empty path, gives a non-empty reason and leaves made false.
void TestUserIccFolder::placeRefuses()
{
    QFETCH(QString, folderName);
    QFETCH(QString, fileName);
    QString why;
    // Starts true, so a refusal must set it to false.
    bool made = true;
    const QString placed
        = UserIccFolder::place(folderName.isEmpty() ? QString() : m_dir->filePath(folderName),
            fileName, kIncoming, &why, &made);
    QVERIFY(placed.isEmpty());
    QVERIFY(!why.isEmpty());
    QVERIFY(!made);
    QVERIFY(entries(folder()).isEmpty());
    // The temporary root still holds only "icc", so nothing was created beside it either.
    QCOMPARE(entries(m_dir->path()), QStringList {QStringLiteral("icc")});
}

// Whether place reads a taken file's contents depends only on whether its size matches the
// incoming bytes.
void TestUserIccFolder::onlyATakenNameOfTheSameSizeIsRead_data()
{
    QTest::addColumn<QByteArray>("there");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("expected");
    // The user's profile, large, where the incoming one is small: only its size is looked at.
    QTest::newRow("another size") << QByteArray(4 * 1024 * 1024, 'u') << false << "Office 2.icc";
    // Same length but different bytes: it has to be read to find that out, and the second name is
    // still used.
    QTest::newRow("the same size, other bytes")
        << QByteArray(kIncoming.size(), 'u') << true << "Office 2.icc";
    // Same bytes: read, found equal and returned.
    QTest::newRow("the same bytes") << kIncoming << true << "Office.icc";
}

void TestUserIccFolder::onlyATakenNameOfTheSameSizeIsRead()
{
    QFETCH(QByteArray, there);
    QFETCH(bool, read);
    QFETCH(QString, expected);
    const QString taken = inFolder(QStringLiteral("Office.icc"));
    QVERIFY(writeFile(taken, there));
    // The watch is added after the file is written, so only reads made by place can produce an
    // event.
    const ReadWatch watch(taken);
    QVERIFY(watch.isWatching());

    QString why;
    QCOMPARE(UserIccFolder::place(folder(), QStringLiteral("Office.icc"), kIncoming, &why),
        inFolder(expected));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(watch.wasRead(), read);
    // Reading the file, if it happened, did not change it.
    QCOMPARE(readFile(taken), there);
}

// Every row refuses no-replace renames; linksToo refuses hard links as well. place must still
// succeed under the first free name.
void TestUserIccFolder::placeWhereTheFileSystemRefuses_data()
{
    QTest::addColumn<bool>("linksToo");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no-replace renames refused") << false << false << "Office.icc";
    QTest::newRow("no-replace renames refused, the name taken") << false << true << "Office 2.icc";
    QTest::newRow("hard links refused too") << true << false << "Office.icc";
    QTest::newRow("hard links refused too, the name taken") << true << true << "Office 2.icc";
}

// As on NFS and many FUSE file systems.
void TestUserIccFolder::placeWhereTheFileSystemRefuses()
{
    QFETCH(bool, linksToo);
    QFETCH(bool, taken);
    QFETCH(QString, expected);
    if (taken)
        QVERIFY(writeFile(inFolder(QStringLiteral("Office.icc")), kUsers));
    // With both kinds refused, place still has to produce the file without replacing anything.
    FileSystemFaults::refuseNoReplaceRename(true);
    FileSystemFaults::refuseHardLinks(linksToo);

    QString why;
    bool made = false;
    const QString placed
        = UserIccFolder::place(folder(), QStringLiteral("Office.icc"), kIncoming, &why, &made);
    // Read before reset(), and faults are switched off ahead of the checks, so nothing after place
    // runs with faults on.
    const int refused = FileSystemFaults::refusedCalls();
    FileSystemFaults::reset();
    QCOMPARE(placed, inFolder(expected));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(made);
    // One refusal for each mechanism that is switched off: 1 when only renames are refused, 2 when
    // hard links are refused too.
    QCOMPARE(refused, linksToo ? 2 : 1);
    QCOMPARE(readFile(placed), kIncoming);
    if (taken)
        QCOMPARE(readFile(inFolder(QStringLiteral("Office.icc"))), kUsers);
    // One file when the name was free; two when the user's file kept its name beside the new one.
    QCOMPARE(entries(folder()).size(), taken ? 2 : 1);
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUserIccFolder)
#include "tst_usericcfolder.moc"
