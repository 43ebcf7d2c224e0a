// The header of a picture the user picked, read to tell why it cannot be shown: what it is, and
// whether it is damaged, without trusting a single number in it. Run with an allocation cap (see
// CMakeLists.txt), so no size a file declares may be allocated.
#include "TiffHeader.h"

#include <QBuffer>
#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One directory entry as `tiff` writes it; count and value are cut to 32 bits in a classic file.
struct Entry
{
    quint16 tag;
    quint16 type;
    quint64 count;
    quint64 value; // a SHORT in the field's first bytes, anything else as a whole word
};

// Field type codes and tag numbers as the TIFF format defines them.
constexpr quint16 kShort = 3;
constexpr quint16 kLong = 4;
constexpr quint16 kUndefined = 7;
constexpr quint16 kImageWidth = 256;
constexpr quint16 kPhotometric = 262;
constexpr quint16 kInkSet = 332;
constexpr quint16 kIccProfile = 34675;

// A TIFF of one directory right after its header, then `tail` bytes of data.
QByteArray tiff(QDataStream::ByteOrder order, bool big, const QList<Entry> &entries, int tail = 0,
    quint64 directory = 0, quint64 count = quint64(-1))
{
    // The stream writes into `bytes`, so each value lands in the file in the order written.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    out.writeRawData(order == QDataStream::LittleEndian ? "II" : "MM", 2);
    // BigTIFF's header is 16 bytes and a classic one 8, so by default the directory follows the
    // header directly.
    const quint64 header = big ? 16 : 8;
    // Zero stands for "right after the header", so a directory at offset 0 cannot be asked for.
    directory = directory ? directory : header;
    // All ones stands for "as many as written"; a larger declared count makes the directory claim
    // entries the file lacks (65535 over 2 written, say).
    count = count == quint64(-1) ? quint64(entries.size()) : count;
    // BigTIFF declares version 43, offsets of 8 bytes and a zero, then a 64-bit directory offset;
    // its directory opens with a 64-bit entry count, a classic one with 16 bits.
    if (big)
        out << quint16(43) << quint16(8) << quint16(0) << quint64(directory) << quint64(count);
    else
        out << quint16(42) << quint32(directory) << quint16(count);
    for (const Entry &entry : entries) {
        out << entry.tag << entry.type;
        if (big)
            out << quint64(entry.count);
        else
            out << quint32(entry.count);
        // A SHORT fills the start of the value field in either byte order, padded with zeros to
        // the field's 4 bytes.
        if (entry.type == kShort)
            out << quint16(entry.value) << quint16(0);
        else if (big)
            out << quint64(entry.value);
        else
            out << quint32(entry.value);
        // A BigTIFF value field is 8 bytes, so a SHORT needs 4 more zero bytes.
        if (big && entry.type == kShort)
            out << quint32(0);
    }
    out << quint32(0); // no next directory
    // BigTIFF's next-directory offset is 8 bytes, written as two zero words.
    if (big)
        out << quint32(0);
    // Filler after the directory; a profile pointed at `dataStart` is read from here, so a tail
    // shorter than its size cuts it.
    bytes.append(QByteArray(tail, '\x5a'));
    return bytes;
}

// The end of the directory `tiff` writes, where its data starts.
quint64 dataStart(bool big, int entries)
{
    // A classic directory of 2 entries ends at 8 + 2 + 24 + 4 = 38; a BigTIFF one at 16 + 8 + 40 +
    // 8 = 72.
    return big ? 16 + 8 + quint64(entries) * 20 + 8 : 8 + 2 + quint64(entries) * 12 + 4;
}

// One value, a SHORT unless said otherwise, as most files carry it.
Entry photometric(quint64 value, quint16 type = kShort)
{
    return Entry {kPhotometric, type, 1, value};
}

// The first query that holds wins; an empty result covers RGB and a header that was not read.
QString kindOf(const TiffHeader &header)
{
    if (header.isGrayscale())
        return QStringLiteral("grayscale");
    if (header.isCmyk())
        return QStringLiteral("CMYK");
    if (header.isOtherColor())
        return QStringLiteral("other");
    return QString();
}

} // namespace

class TestTiffHeader : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatThePictureIs_data();
    void readsWhatThePictureIs();
    void unopenedFile();

private:
    // Every row writes the same file here, truncated each time, because TiffHeader reads from a
    // path.
    QTemporaryDir m_dir;
};

void TestTiffHeader::readsWhatThePictureIs_data()
{
    const auto little = QDataStream::LittleEndian;
    const auto bigEndian = QDataStream::BigEndian;
    const Entry rgb = photometric(2);
    // The profile starts where the directory ends: 38 in a classic file and 72 in BigTIFF.
    const quint64 profileAt = dataStart(false, 2);
    const quint64 bigProfileAt = dataStart(true, 2);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("kind"); // empty: RGB, or not read

    QTest::newRow("RGB with a profile")
        << tiff(little, false, {rgb, {kIccProfile, kUndefined, 16, profileAt}}, 16)
        << int(TiffHeader::Read) << QString();
    QTest::newRow("RGB with a profile, big-endian")
        << tiff(bigEndian, false, {rgb, {kIccProfile, kUndefined, 16, profileAt}}, 16)
        << int(TiffHeader::Read) << QString();
    QTest::newRow("RGB with a profile, BigTIFF")
        << tiff(little, true, {rgb, {kIccProfile, kUndefined, 16, bigProfileAt}}, 16)
        << int(TiffHeader::Read) << QString();
    QTest::newRow("grayscale, big-endian")
        << tiff(bigEndian, false, {photometric(1)}) << int(TiffHeader::Read) << "grayscale";
    QTest::newRow("white is zero")
        << tiff(little, false, {photometric(0)}) << int(TiffHeader::Read) << "grayscale";
    QTest::newRow("CMYK, inks not named")
        << tiff(little, false, {photometric(5)}) << int(TiffHeader::Read) << "CMYK";
    // With photometric 5, an ink set of 2 reads as another kind, while with no ink set it reads as
    // CMYK.
    QTest::newRow("separated, other inks")
        << tiff(little, false, {photometric(5), {kInkSet, kShort, 1, 2}}) << int(TiffHeader::Read)
        << "other";
    // Written big-endian, the 64-bit word has 3 in its first four bytes, which is where a LONG is
    // read.
    QTest::newRow("palette, photometric as a LONG")
        << tiff(bigEndian, true, {photometric(quint64(3) << 32, kLong)}) << int(TiffHeader::Read)
        << "other";

    // 16 bytes declared and 15 written.
    QTest::newRow("profile cut by one byte")
        << tiff(little, false, {rgb, {kIccProfile, kUndefined, 16, profileAt}}, 15)
        << int(TiffHeader::Damaged) << QString();
    // Offset and size add up to 8 in 32 bits.
    QTest::newRow("profile offset wrapping 4 GiB")
        << tiff(little, false, {rgb, {kIccProfile, kUndefined, 16, 0xfffffff8}}, 16)
        << int(TiffHeader::Damaged) << QString();
    // 2^62 LONGs of 4 bytes make 2^64 bytes, which is 0 in 64 bits.
    QTest::newRow("BigTIFF profile of 2^62 values")
        << tiff(little, true, {rgb, {kIccProfile, kLong, quint64(1) << 62, bigProfileAt}}, 16)
        << int(TiffHeader::Damaged) << QString();
    // Nearly 2 GiB into a file of a few dozen bytes.
    QTest::newRow("directory past the end")
        << tiff(little, false, {rgb}, 0, 0x7ffffff0) << int(TiffHeader::Damaged) << QString();
    // 65535 entries of 12 bytes need far more than the file holds.
    QTest::newRow("65535 entries over 2")
        << tiff(little, false, {rgb, rgb}, 0, 0, 65535) << int(TiffHeader::Damaged) << QString();
    // 2^63 entries of 20 bytes overflow 64 bits.
    QTest::newRow("BigTIFF of 2^63 entries") << tiff(little, true, {rgb}, 0, 0, quint64(1) << 63)
                                             << int(TiffHeader::Damaged) << QString();
    // Byte order and version are present, but only one byte of the 4-byte directory offset.
    QTest::newRow("cut inside the header")
        << QByteArray("II*\0\x08", 5) << int(TiffHeader::Damaged) << QString();
    // Which entry a reader keeps is its own choice, and a field of several values is no kind.
    QTest::newRow("photometric twice, RGB then grayscale")
        << tiff(little, false, {rgb, photometric(1)}) << int(TiffHeader::Damaged) << QString();
    QTest::newRow("photometric twice, BigTIFF")
        << tiff(bigEndian, true, {photometric(1), rgb}) << int(TiffHeader::Damaged) << QString();
    // Any tag given twice makes the file damaged, not photometric alone.
    QTest::newRow("width twice around an RGB photometric")
        << tiff(little, false, {{kImageWidth, kShort, 1, 6}, rgb, {kImageWidth, kShort, 1, 6}})
        << int(TiffHeader::Damaged) << QString();
    QTest::newRow("photometric of 2 values") << tiff(little, false, {{kPhotometric, kShort, 2, 1}})
                                             << int(TiffHeader::Damaged) << QString();
    QTest::newRow("photometric of no value") << tiff(little, false, {{kPhotometric, kShort, 0, 1}})
                                             << int(TiffHeader::Damaged) << QString();
    // 1537 SHORTs (3074 bytes) do not fit in the entry, so 1 is their offset, and the 38-byte file
    // cannot hold them from there.
    QTest::newRow("ink set of 1537 values")
        << tiff(little, false, {photometric(5), {kInkSet, kShort, 1537, 1}})
        << int(TiffHeader::Damaged) << QString();
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                         << int(TiffHeader::NotTiff) << QString();
    QTest::newRow("empty") << QByteArray() << int(TiffHeader::NotTiff) << QString();

    // Files that broke readers before.
    QFile cut(QStringLiteral(FIXTURES "/Display/fixtures/tiff-cut-inside-profile.tif"));
    // A failure here stops the whole data function, not a single row.
    QVERIFY(cut.open(QIODevice::ReadOnly));
    QTest::newRow("8-bit RGB cut inside its profile")
        << cut.readAll() << int(TiffHeader::Damaged) << QString();
    QFile twice(QStringLiteral(FIXTURES "/Display/fixtures/tiff-photometric-twice.tif"));
    QVERIFY(twice.open(QIODevice::ReadOnly));
    QTest::newRow("RGB, then photometric again of 1537 values")
        << twice.readAll() << int(TiffHeader::Damaged) << QString();
    QFile large(QStringLiteral(FIXTURES "/Vetrix/fixtures/badinput/image-800-bytes-256mib.tif"));
    QVERIFY(large.open(QIODevice::ReadOnly));
    // The declared image is 256 MiB, yet the header reads fine because nothing of that size is
    // allocated.
    QTest::newRow("8192 x 8192 declared over 800 bytes")
        << large.readAll() << int(TiffHeader::Read) << QString();
}

void TestTiffHeader::readsWhatThePictureIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(QStringLiteral("picture.tif"));
    QFile file(path);
    // Truncate keeps a longer earlier row from leaving bytes behind this one.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    // Closing writes the bytes out before TiffHeader opens the same path.
    file.close();

    const TiffHeader header(path);
    // The column holds the state as an int, so both sides are compared as ints.
    QCOMPARE(int(header.state()), state);
    QCOMPARE(kindOf(header), kind);
}

// A folder, or a file gone: not the picture's content.
void TestTiffHeader::unopenedFile()
{
    // A directory under a picture's name opens as no file, just as a path with nothing at it does.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.tif")));
    QCOMPARE(int(TiffHeader(m_dir.filePath(QStringLiteral("folder.tif"))).state()),
        int(TiffHeader::Unopened));
    QCOMPARE(int(TiffHeader(m_dir.filePath(QStringLiteral("gone.tif"))).state()),
        int(TiffHeader::Unopened));
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTiffHeader)
#include "tst_tiffheader.moc"
