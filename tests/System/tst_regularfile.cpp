/*
 * Tests that RegularFile::read refuses a file that fails or changes while it is being read. The
 * file is 4000 bytes of pattern data, read 1000 bytes at a time. For each data row, a
 * FileSystemFaults hook fires once, when the reader reaches `at` bytes, and injects an error, an
 * interruption, a truncation or an append. cleanup resets the hooks and removes the temporary
 * folder.
 */
#include "FileSystemFaults.h"
#include "RegularFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

using TestSupport::pattern;
using TestSupport::writeFile;

// With 1000-byte reads, the file takes four full reads plus one final read that finds the end.
constexpr int kSize = 4000;
constexpr qint64 kChunk = 1000;

} // namespace

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aFileThatFailsOrChangesWhileReadIsRefused_data();
    void aFileThatFailsOrChangesWhileReadIsRefused();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRegularFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRegularFile::cleanup()
{
    FileSystemFaults::reset();
    m_dir.reset();
}

void TestRegularFile::aFileThatFailsOrChangesWhileReadIsRefused_data()
{
    // What happens once the reader has `at` bytes of the file, read 1000 at a time: "eio" the
    // next read fails, "eintr" it is interrupted once, "shrink" the file is cut to `size`,
    // "grow" it gets `size` more bytes, "" nothing.
    QTest::addColumn<QString>("event");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("size");
    // why must be a prefix of the reason given for the refusal.
    QTest::addColumn<QString>("why"); // empty: read whole

    QTest::newRow("read in parts") << "" << qint64(0) << 0 << "";
    QTest::newRow("a read interrupted midway") << "eintr" << kChunk << 0 << "";
    QTest::newRow("the first read fails") << "eio" << qint64(0) << 0 << "cannot be read";
    QTest::newRow("a read fails midway") << "eio" << 2 * kChunk << 0 << "cannot be read";
    // When at equals kSize, the event comes on the read past the last byte, the one that would
    // report end-of-file.
    QTest::newRow("the last read fails") << "eio" << qint64(kSize) << 0 << "cannot be read";
    QTest::newRow("shrinks midway") << "shrink" << kChunk << 2500 << "changed while read";
    QTest::newRow("shrinks to what was read")
        << "shrink" << 2 * kChunk << 2000 << "changed while read";
    QTest::newRow("emptied") << "shrink" << kChunk << 0 << "changed while read";
    QTest::newRow("grows midway") << "grow" << kChunk << 100 << "changed while read";
    QTest::newRow("grows at its end") << "grow" << qint64(kSize) << 1 << "changed while read";
}

void TestRegularFile::aFileThatFailsOrChangesWhileReadIsRefused()
{
    QFETCH(QString, event);
    QFETCH(qint64, at);
    QFETCH(int, size);
    QFETCH(QString, why);
    const QString path = m_dir->filePath(QStringLiteral("record.json"));
    const QByteArray content = pattern(kSize);
    QVERIFY(writeFile(path, content));
    bool happened = false;
    // The hook runs before each read with the count read so far. It returns 0 to let the read go
    // ahead, or an errno value to make the read fail. For example, in "shrinks midway" the call at
    // 0 passes, and the call at 1000 cuts the file to 2500 bytes before the second read.
    FileSystemFaults::interceptReads(path, kChunk, [&](qint64 readSoFar) {
        // happened limits the event to one occurrence.
        if (happened || readSoFar < at)
            return 0;
        happened = true;
        if (event == QLatin1String("eio"))
            return EIO;
        if (event == QLatin1String("eintr"))
            return EINTR;
        if (event == QLatin1String("shrink"))
            return ::truncate(QFile::encodeName(path).constData(), size) == 0 ? 0 : errno;
        if (event == QLatin1String("grow")) {
            QFile file(path);
            return file.open(QIODevice::Append) && file.write(pattern(size)) == size ? 0 : EBADF;
        }
        // An empty event does nothing, and resetting happened keeps the check below, that nothing
        // happened, true.
        happened = false;
        return 0;
    });

    // The result starts non-empty so that the test can see it is cleared when the read is refused.
    QByteArray bytes("stale");
    QString reason;
    // 1 << 20 is the size limit, far above the 4000-byte file and any growth.
    const bool read = RegularFile::read(path, 1 << 20, bytes, &reason);
    QCOMPARE(happened, !event.isEmpty());
    if (why.isEmpty()) {
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(bytes, content);
    } else {
        // Never the bytes so far as if they were the file.
        QVERIFY(!read);
        QVERIFY(bytes.isEmpty());
        QVERIFY2(reason.startsWith(why), qPrintable(reason));
    }
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
