// Files that once made the colour library's readers allocate without bound, free what was never
// allocated, load an invalid enum, mix up a record's groups or change a record on its way back.
// Run with an allocation cap (see CMakeLists.txt), so reading one must stay small as well.
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxImageTransform.h"
#include "VnxMeasuredPatchFile.h"
#include "VnxNameValueMap.h"
#include "VnxProfile.h"
#include "VnxTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

namespace {

// QFINDTESTDATA looks for the fixture next to the test's sources or build; a name it cannot find
// gives an empty path.
QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("fixtures/badinput/") + name);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which callers detect with isEmpty or a
    // size check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a CxF3 text into a new stream; the status, and the text written back on success.
int readCxf3(const QByteArray &xml, QByteArray *written = nullptr)
{
    int status = -1;
    VnxCxf3Stream *stream = VnxCxf3OpenStream(&status);
    VnxCxf3ReadStream(stream, xml.constData(), &status);
    // The read's status is kept because the later write and close calls overwrite status.
    const int read = status;
    // The text is written back only when the read succeeded and the caller passed a buffer.
    if (read == kVnxNoErr && written) {
        const char *text = nullptr;
        int length = 0;
        VnxCxf3WriteStream(stream, &text, &length, &status);
        *written = status == kVnxNoErr ? QByteArray(text, length) : QByteArray();
    }
    VnxCxf3CloseStream(stream, &status);
    return read;
}

QByteArray spectrumRecord(int values, const char *increment)
{
    QByteArray list;
    for (int i = 0; i < values; ++i)
        list += QByteArray::number(i + 1) + ' ';
    // A minimal CxF3 document holding one emissive spectrum that starts at 380 nm, with the
    // increment inserted as text.
    return QByteArray("<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                      "<cc:FileInformation/><cc:Resources><cc:ObjectCollection>"
                      "<cc:Object ObjectType=\"Measurements\"><cc:ColorValues>"
                      "<cc:EmissiveSpectrum StartWL=\"380\" Increment=\"")
        + increment + "\">" + list.trimmed()
        + "</cc:EmissiveSpectrum></cc:ColorValues></cc:Object></cc:ObjectCollection>"
          "</cc:Resources></cc:CxF>";
}

} // namespace

class TestVetrixBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void brokenDictionaryRefused_data();
    void brokenDictionaryRefused();
    void unknownColourSpaceReported();
    void swappedRecordGroupsRefused();
    void pictureLargerThanItsFileRefused_data();
    void pictureLargerThanItsFileRefused();
    void spectrumKeepsItsIncrement_data();
    void spectrumKeepsItsIncrement();
    void longDeviceNStopsAtItsLimit();
    void manyPatchFieldsRead_data();
    void manyPatchFieldsRead();
    void longPatchFileKeepsOnlyItsNumbers();
    void aPipeIsNoProfile_data();
    void aPipeIsNoProfile();

private:
    // Shared by every test function and data row for the whole run; it holds the files that
    // make-large.py writes and the tests' outputs, and is removed with the object.
    QTemporaryDir m_dir;
};

void TestVetrixBadInput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The large reproducers are written at test time, never kept.
    QProcess maker;
    // Forwarded channels put the script's output in the test log.
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(
        QStringLiteral("python3"), {fixture(QStringLiteral("make-large.py")), m_dir.path()});
    // -1 waits without a timeout.
    QVERIFY2(maker.waitForFinished(-1), "python3 make-large.py");
    // A failure in initTestCase stops the run, so no later test reads a large file that was never
    // written.
    QCOMPARE(maker.exitCode(), 0);
}

void TestVetrixBadInput::brokenDictionaryRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("count of 100 million records in 2.3 KB") << "icc-meta-count-1.5gb.icc";
    QTest::newRow("offsets outside the tag") << "icc-meta-invalid-free.icc";
}

void TestVetrixBadInput::brokenDictionaryRefused()
{
    QFETCH(QString, file);
    Str path(fixture(file));
    int status = -1;
    VnxProfile *profile = VnxProfileFromPathCreate(path.s, &status);
    // The profile itself must still open; only its meta tag is refused.
    QVERIFY(profile);
    QCOMPARE(status, int(kVnxNoErr));
    VnxNameValueMap *map = VnxProfileGetMetaDataMap(profile, &status);
    QVERIFY(!map);
    QCOMPARE(status, int(kVnxErrProfile));
    // The rest of the profile still reads.
    VnxUniString *creator = VnxProfileGetCreator(profile, &status);
    QCOMPARE(status, int(kVnxNoErr));
    VnxUniStringRelease(creator);
    VnxProfileRelease(profile);
}

void TestVetrixBadInput::unknownColourSpaceReported()
{
    Str path(fixture(QStringLiteral("icc-colour-space-enum.icc")));
    int status = -1;
    VnxProfile *profile = VnxProfileFromPathCreate(path.s, &status);
    QVERIFY(profile);
    // The expected value is -1 cast to VnxColorSpace, reported together with a colour-space error.
    QCOMPARE(VnxProfileGetColorSpace(profile, &status), VnxColorSpace(-1));
    QCOMPARE(status, int(kVnxErrColorSpace));
    VnxProfileRelease(profile);
}

void TestVetrixBadInput::swappedRecordGroupsRefused()
{
    Str path(fixture(QStringLiteral("icc-record-groups-swapped.icc")));
    // These start as non-null sentinels and count starts at -1, so the checks below show that the
    // call itself clears the outputs on failure.
    VnxColor **measured = reinterpret_cast<VnxColor **>(1);
    VnxColor **device = reinterpret_cast<VnxColor **>(1);
    int count = -1;
    int status = -1;
    VnxProfileExtractMeasuredData(path.s, &measured, &device, &count, &status);
    QCOMPARE(status, int(kVnxErrColorSpace));
    QVERIFY(!measured);
    QVERIFY(!device);
    QCOMPARE(count, 0);
}

void TestVetrixBadInput::pictureLargerThanItsFileRefused_data()
{
    QTest::addColumn<QString>("picture"); // empty: one tile declared far larger than the picture
    QTest::newRow("8192 x 8192 declared over 800 bytes")
        << fixture(QStringLiteral("image-800-bytes-256mib.tif"));
    QTest::newRow("a compressed tile of 16384 x 16384 over 16 x 16") << QString();
}

void TestVetrixBadInput::pictureLargerThanItsFileRefused()
{
    QFETCH(QString, picture);
    const QString profilePath = QCoreApplication::applicationDirPath()
        + QStringLiteral("/share/Profiles/sRGB-Profile.icc");
    // The empty row builds its file here, in the shared temporary directory, with the sRGB profile
    // embedded.
    if (picture.isEmpty()) {
        // 768 MiB for a tile whose 16 bytes would only be found wrong once it is decoded.
        picture = m_dir.filePath(QStringLiteral("tile-768mib.tif"));
        TIFF *tiff = TIFFOpen(QFile::encodeName(picture).constData(), "w");
        QVERIFY(tiff);
        const QByteArray profile = readAll(profilePath);
        const QByteArray raw(16, 'x');
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 16);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16384);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16384);
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
        // TIFFWriteRawTile stores the 16 bytes as they are, without compressing them, so the file
        // stays tiny while its tile's declared size is huge.
        const bool written
            = TIFFWriteRawTile(tiff, 0, const_cast<char *>(raw.constData()), tmsize_t(raw.size()))
            == tmsize_t(raw.size());
        TIFFClose(tiff);
        QVERIFY(written);
    }
    const QString output = m_dir.filePath(QStringLiteral("out.tif"));
    Str image(picture);
    Str profile(profilePath);
    Str out(output);
    int status = -1;
    VnxImageTransform(image.s, profile.s, out.s, &status);
    // Both pictures must be refused as a file error, and no output file may be left behind.
    QCOMPARE(status, int(kVnxErrFile));
    QVERIFY(!QFile::exists(output));
}

void TestVetrixBadInput::spectrumKeepsItsIncrement_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("increment");

    // The 3-value case comes from a fixture; the other cases are built by spectrumRecord.
    QTest::newRow("3 values at 5 nm")
        << readAll(fixture(QStringLiteral("cxf3-spectrum-increment.xml"))) << int(kVnxErrParse)
        << QByteArray();
    QTest::newRow("36 values at 5 nm")
        << spectrumRecord(36, "5") << int(kVnxErrParse) << QByteArray();
    QTest::newRow("81 values at 10 nm")
        << spectrumRecord(81, "10") << int(kVnxErrParse) << QByteArray();
    // The accepted pairs end at 380 + 35·10 = 730 nm and 380 + 80·5 = 780 nm; 36 values at 5 nm
    // end at 555 nm and 81 at 10 nm at 1180 nm, and those two are refused.
    QTest::newRow("36 values at 10 nm")
        << spectrumRecord(36, "10") << int(kVnxNoErr) << QByteArray("Increment=\"10\"");
    QTest::newRow("81 values at 5 nm")
        << spectrumRecord(81, "5") << int(kVnxNoErr) << QByteArray("Increment=\"5\"");
}

// A spectrum read is written back with the increment it came with, or not read at all.
void TestVetrixBadInput::spectrumKeepsItsIncrement()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, status);
    QFETCH(QByteArray, increment);
    QVERIFY(!xml.isEmpty());
    QByteArray written;
    // The read status must match the row's; on success the written text must carry the same
    // increment.
    QCOMPARE(readCxf3(xml, &written), status);
    if (status == kVnxNoErr) {
        QVERIFY(written.contains(increment));
        QByteArray again;
        // Reading the written text again must succeed and write back identical bytes, so a round
        // trip changes nothing.
        QCOMPARE(readCxf3(written, &again), int(kVnxNoErr));
        QCOMPARE(again, written);
    }
}

void TestVetrixBadInput::longDeviceNStopsAtItsLimit()
{
    const QByteArray xml = readAll(m_dir.filePath(QStringLiteral("cxf3-devicen-16mib.xml")));
    // The size check first shows that the generator wrote the file, since a missing file would
    // read as empty.
    QVERIFY(xml.size() > 16 * 1024 * 1024 - 1024);
    // No written text is asked for; the read must stop with a limit error.
    QCOMPARE(readCxf3(xml), int(kVnxErrLimit));
}

void TestVetrixBadInput::manyPatchFieldsRead_data()
{
    QTest::addColumn<int>("fields");
    // Field counts double from 20000 to 160000, and each count is read from its own generated
    // file.
    for (int fields : {20000, 40000, 80000, 160000})
        QTest::addRow("%d fields", fields) << fields;
}

// Many fields, none of them the asked space's: read through, and found lacking.
void TestVetrixBadInput::manyPatchFieldsRead()
{
    QFETCH(int, fields);
    Str path(m_dir.filePath(QStringLiteral("patch-fields-%1.txt").arg(fields)));
    int count = -1;
    int status = -1;
    VnxColor **colors
        = VnxColorMeasuredPatchesCreateFromFile(path.s, kVnxColorSpaceRGB, &count, &status);
    QVERIFY(!colors);
    QCOMPARE(status, int(kVnxErrNotFound));
    QCOMPARE(count, 0);
}

void TestVetrixBadInput::longPatchFileKeepsOnlyItsNumbers()
{
    Str path(m_dir.filePath(QStringLiteral("patch-rows-8mib.txt")));
    int count = -1;
    int status = -1;
    VnxColor **colors
        = VnxColorMeasuredPatchesCreateFromFile(path.s, kVnxColorSpaceRGB, &count, &status);
    // QCOMPARE returns from the test on failure, so colors is indexed only after a successful read
    // of 4000 patches.
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(count, 4000);
    double coords[3] = {0, 0, 0};
    VnxColorGetCoordinates(colors[count - 1], coords, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // Only the first and third coordinates of the last patch are checked; both must be 1.0.
    QCOMPARE(coords[0], 1.0);
    QCOMPARE(coords[2], 1.0);
    // The chart is released together with its count.
    VnxReleaseChart(colors, count);
}

void TestVetrixBadInput::aPipeIsNoProfile_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a pipe named as a profile") << false;
    QTest::newRow("a link to a pipe named as a profile") << true;
}

// Profiles are read wherever their names come from, the user's folder listed at start among
// them: a pipe there must not hold the reader until someone writes into it.
void TestVetrixBadInput::aPipeIsNoProfile()
{
    QFETCH(bool, throughLink);
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    const QString name = m_dir.filePath(QStringLiteral("Office.icc"));
    // Both rows share m_dir, so anything the other row left is removed first; mkfifo fails if the
    // name already exists.
    QFile::remove(pipe);
    QFile::remove(name);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Without a link the pipe itself is renamed to the profile's name; with one, Office.icc is a
    // symbolic link to the pipe.
    QVERIFY(throughLink ? QFile::link(pipe, name) : QFile::rename(pipe, name));
    // The path that still names the pipe afterwards, because a rename leaves the old pipe path
    // gone.
    const QString opened = throughLink ? pipe : name;

    int status = -1;
    VnxProfile *profile = nullptr;
    // The thread writes profile and status by reference; they are read only after it has finished.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        Str path(name);
        profile = VnxProfileFromPathCreate(path.s, &status);
    }));
    reader->start();
    // A generous guard, so that a reader that waits ends the test instead of hanging it.
    const bool returned = reader->wait(30000);
    // An open that waits is let go by a writer that comes and goes at once.
    while (!reader->wait(50)) {
        // A non-blocking open of the write end succeeds only while some process holds the read
        // end, so a reader stuck in open is released and then sees end of file after the close.
        // The loop goes on until the thread ends, so the QThread is never destroyed while it runs.
        const int writer = ::open(QFile::encodeName(opened).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // The profile is released before the checks, because a failing QVERIFY returns and would skip
    // this line.
    VnxProfileRelease(profile);
    QVERIFY2(returned, "the reader waited on a pipe");
    QVERIFY(!profile);
    QCOMPARE(status, int(kVnxErrFile));
}

QTEST_GUILESS_MAIN(TestVetrixBadInput)
#include "tst_vetrix_badinput.moc"
