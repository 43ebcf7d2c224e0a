#include "TestProfiles.h"
#include "VnxImageTransform.h"
#include "VnxTestHelpers.h"

#include <QImage>
#include <QtTest>

#include <lcms2.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <vector>

namespace {

struct Tiff
{
    int width = 0;
    int height = 0;
    int samples = 0;
    int bits = 0;
    std::vector<uint8_t> pixels; // 8-bit samples, rows top first
    QByteArray profile;
    int tile = 0; // the side of square tiles; 0 for strips
    bool separatePlanes = false;
};

// Writes the picture's tiles, each plane apart when asked, as a tiled picture is stored.
bool writeTiles(TIFF *tiff, const Tiff &t)
{
    const int planes = t.separatePlanes ? t.samples : 1;
    const int step = t.separatePlanes ? 1 : t.samples;
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
    for (int top = 0; top < t.height; top += t.tile) {
        for (int left = 0; left < t.width; left += t.tile) {
            for (int plane = 0; plane < planes; ++plane) {
                std::fill(tile.begin(), tile.end(), uint8_t(0));
                for (int y = top; y < std::min(top + t.tile, t.height); ++y) {
                    for (int x = left; x < std::min(left + t.tile, t.width); ++x) {
                        for (int c = 0; c < step; ++c)
                            tile[size_t(((y - top) * t.tile + x - left) * step + c)]
                                = t.pixels[size_t((y * t.width + x) * t.samples + plane + c)];
                    }
                }
                if (TIFFWriteTile(
                        tiff, tile.data(), uint32_t(left), uint32_t(top), 0, uint16_t(plane))
                    < 0)
                    return false;
            }
        }
    }
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeTiff(const QString &path, const Tiff &t)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, t.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, t.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, t.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, t.samples);
    TIFFSetField(
        tiff, TIFFTAG_PHOTOMETRIC, t.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(
        tiff, TIFFTAG_PLANARCONFIG, t.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (t.samples == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!t.profile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(t.profile.size()), t.profile.constData());
    if (t.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, t.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, t.tile);
        const bool ok = writeTiles(tiff, t);
        TIFFClose(tiff);
        return ok;
    }
    const size_t rowBytes = size_t(t.width) * t.samples * (t.bits / 8);
    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    for (int y = 0; ok && y < t.height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = t.bits == 8 ? t.pixels[y * rowBytes + i] : uint8_t(i * 7 + y);
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

bool readTiff(const QString &path, Tiff &t)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return false;
    uint32_t w = 0, h = 0;
    uint16_t samples = 0, bits = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    uint32_t iccSize = 0;
    void *icc = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc))
        t.profile = QByteArray(static_cast<const char *>(icc), int(iccSize));
    t.width = int(w);
    t.height = int(h);
    t.samples = samples;
    t.bits = bits;
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    t.pixels.assign(size_t(rowBytes) * h, 0);
    bool ok = true;
    for (uint32_t y = 0; ok && y < h; ++y)
        ok = TIFFReadScanline(tiff, t.pixels.data() + y * rowBytes, y, 0) >= 0;
    TIFFClose(tiff);
    return ok;
}

Tiff sampleImage(int samples, const QByteArray &profile, int width = 16, int height = 4)
{
    Tiff t;
    t.width = width;
    t.height = height;
    t.samples = samples;
    t.bits = 8;
    t.profile = profile;
    // No two pixels a tile apart alike, so a tile out of place shows.
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            for (int c = 0; c < samples; ++c)
                t.pixels.push_back(
                    uint8_t(c == 3 ? 255 - (x * 5 + y) % 256 : (x * 7 + y * 31 + c * 85) % 256));
    return t;
}

QString bundled(const char *name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/share/Profiles/")
        + QString::fromLatin1(name);
}

int transform(const QString &image, const QString &profile, const QString &output)
{
    Str i(image), p(profile), o(output);
    int status = -1;
    VnxImageTransform(i.s, p.s, o.s, &status);
    return status;
}

} // namespace

class TestVetrixImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void transformsIntoTheDisplayProfile_data();
    void transformsIntoTheDisplayProfile();
    void refusedPictures_data();
    void refusedPictures();
    void outputHasOrdinaryPermissions_data();
    void outputHasOrdinaryPermissions();

private:
    QTemporaryDir m_dir;
    QString m_displayProfile;
};

void TestVetrixImage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_displayProfile = m_dir.filePath(QStringLiteral("display.icc"));
    QVERIFY(TestProfiles::writeDisplayProfile(m_displayProfile, TestProfiles::Contents()));
}

void TestVetrixImage::transformsIntoTheDisplayProfile_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("sameProfile");
    QTest::addColumn<int>("tile"); // 0: strips
    QTest::addColumn<bool>("separatePlanes");
    QTest::newRow("RGB into the display profile") << 3 << false << 0 << false;
    QTest::newRow("RGB with alpha") << 4 << false << 0 << false;
    QTest::newRow("RGB into its own profile") << 3 << true << 0 << false;
    // Tiles of 16 over 40 x 20: the last column and row of tiles reach past the picture.
    QTest::newRow("RGB in tiles") << 3 << false << 16 << false;
    QTest::newRow("RGB with alpha in tiles, each plane apart") << 4 << false << 16 << true;
}

void TestVetrixImage::transformsIntoTheDisplayProfile()
{
    QFETCH(int, samples);
    QFETCH(bool, sameProfile);
    QFETCH(int, tile);
    QFETCH(bool, separatePlanes);
    const QString srgb = bundled("sRGB-Profile.icc");
    const QByteArray srgbBytes = fileBytes(srgb);
    QVERIFY(!srgbBytes.isEmpty());
    Tiff source = sampleImage(samples, srgbBytes, 40, 20);
    source.tile = tile;
    source.separatePlanes = separatePlanes;
    const QString input = m_dir.filePath(QStringLiteral("picture.tif"));
    QVERIFY(writeTiff(input, source));
    const QString output = m_dir.filePath(QStringLiteral("tranformed_image.tif"));
    QFile::remove(output);
    QVERIFY(QFile(output).open(QIODevice::WriteOnly)); // an older output is replaced

    const QString target = sameProfile ? srgb : m_displayProfile;
    QCOMPARE(transform(input, target, output), int(kVnxNoErr));
    Tiff result;
    QVERIFY(readTiff(output, result));
    QCOMPARE(result.width, source.width);
    QCOMPARE(result.height, source.height);
    QCOMPARE(result.samples, samples);
    QCOMPARE(result.bits, 8);
    QCOMPARE(result.profile, fileBytes(target));
    // What the before-and-after page loads as a picture.
    const QImage shown(output);
    QCOMPARE(shown.size(), QSize(source.width, source.height));

    // Every pixel is what LittleCMS makes of it between the two profiles.
    cmsHPROFILE from
        = cmsOpenProfileFromMem(srgbBytes.constData(), cmsUInt32Number(srgbBytes.size()));
    const QByteArray targetBytes = fileBytes(target);
    cmsHPROFILE to
        = cmsOpenProfileFromMem(targetBytes.constData(), cmsUInt32Number(targetBytes.size()));
    cmsHTRANSFORM reference
        = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    int changed = 0;
    for (size_t p = 0; p < source.pixels.size() / size_t(samples); ++p) {
        uint8_t expected[3];
        cmsDoTransform(reference, &source.pixels[p * size_t(samples)], expected, 1);
        for (int c = 0; c < 3; ++c) {
            const int got = result.pixels[p * size_t(samples) + size_t(c)];
            QVERIFY2(qAbs(got - expected[c]) <= 1, qPrintable(QStringLiteral("pixel %1").arg(p)));
            changed += got != source.pixels[p * size_t(samples) + size_t(c)];
        }
        if (samples == 4)
            QCOMPARE(result.pixels[p * 4 + 3], source.pixels[p * 4 + 3]);
    }
    cmsDeleteTransform(reference);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    // Into another profile the picture changes; into its own it stays.
    QCOMPARE(changed > 0, !sameProfile);
    // Nothing of the writing is left beside the output.
    QCOMPARE(
        QDir(m_dir.path())
            .entryList(QStringList {QStringLiteral("*tranformed*")}, QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("tranformed_image.tif")});
}

void TestVetrixImage::refusedPictures_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<int>("status");
    QTest::newRow("no embedded profile") << 3 << 8 << false << int(kVnxErrNoEmbeddedProfile);
    QTest::newRow("16-bit") << 3 << 16 << true << int(kVnxErr16BitImage);
    QTest::newRow("grey picture") << 1 << 8 << true << int(kVnxErrColorSpace);
}

void TestVetrixImage::refusedPictures()
{
    QFETCH(int, samples);
    QFETCH(int, bits);
    QFETCH(bool, embedded);
    QFETCH(int, status);
    Tiff source
        = sampleImage(samples, embedded ? fileBytes(bundled("sRGB-Profile.icc")) : QByteArray());
    source.bits = bits;
    const QString input = m_dir.filePath(QStringLiteral("refused.tif"));
    QVERIFY(writeTiff(input, source));
    const QString output = m_dir.filePath(QStringLiteral("refused-out.tif"));
    QCOMPARE(transform(input, m_displayProfile, output), status);
    QVERIFY(!QFile::exists(output));
}

void TestVetrixImage::outputHasOrdinaryPermissions_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("existing"); // permissions of an older output; -1 for none
    QTest::addColumn<int>("expected");
    QTest::newRow("new, umask 022") << 022 << -1 << 0644;
    QTest::newRow("new, umask 027") << 027 << -1 << 0640;
    QTest::newRow("new, umask 002") << 002 << -1 << 0664;
    QTest::newRow("replacing 0604, umask 022") << 022 << 0604 << 0604;
    QTest::newRow("replacing 0666, umask 077") << 077 << 0666 << 0666;
}

void TestVetrixImage::outputHasOrdinaryPermissions()
{
    QFETCH(int, mask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    const QString input = m_dir.filePath(QStringLiteral("permissions-in.tif"));
    QVERIFY(writeTiff(input, sampleImage(3, fileBytes(bundled("sRGB-Profile.icc")))));
    const QString output = m_dir.filePath(QStringLiteral("permissions-out.tif"));
    QFile::remove(output);
    if (existing >= 0) {
        QVERIFY(QFile(output).open(QIODevice::WriteOnly));
        QCOMPARE(chmod(QFile::encodeName(output).constData(), mode_t(existing)), 0);
    }
    const mode_t previous = umask(mode_t(mask));
    const int status = transform(input, m_displayProfile, output);
    umask(previous);
    QCOMPARE(status, int(kVnxNoErr));
    struct stat info;
    QCOMPARE(stat(QFile::encodeName(output).constData(), &info), 0);
    QCOMPARE(QString::number(info.st_mode & 07777, 8), QString::number(expected, 8));
}

QTEST_GUILESS_MAIN(TestVetrixImage)
#include "tst_vetrix_image.moc"
