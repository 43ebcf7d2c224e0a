/*
 * Tests the image transform library by writing small TIFF pictures with libtiff and passing them
 * through it. The pictures can be stored in strips or square tiles, with samples interleaved or in
 * separate planes, and carry an embedded ICC profile and an orientation tag. VnxImageTransform
 * writes a file, while VnxImageTransformToFit returns scaled pixels in memory, one picture per
 * profile. Results are checked against LittleCMS applied directly and against Qt's image reader.
 * initTestCase writes the display profile once into a temporary directory, and every test then
 * writes its inputs and outputs there under fixed names.
 */
#include "TestProfiles.h"
#include "VnxImageTransform.h"
#include "VnxTestHelpers.h"

#include <QImage>
#include <QtTest>

#include <lcms2.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// An in-memory picture as writeTiff stores it and readTiff reads it back. `pixels` holds width ×
// height × samples bytes, interleaved. readTiff fills only the size, sample, bit and profile
// fields, so `tile` and `orientation` keep their defaults there.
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
    int orientation = ORIENTATION_TOPLEFT; // as a camera writes it for a picture taken turned
};

// Writes the picture's tiles, each plane apart when asked, as a tiled picture is stored.
bool writeTiles(TIFF *tiff, const Tiff &t)
{
    // With separate planes, each tile holds one sample per pixel and there is one tile per plane.
    // Otherwise a single tile holds every sample. For 4 samples, separate gives planes 4 and step
    // 1, and contiguous gives planes 1 and step 4.
    const int planes = t.separatePlanes ? t.samples : 1;
    const int step = t.separatePlanes ? 1 : t.samples;
    // TIFFTileSize is the byte size of one tile as the tags already set describe it. With separate
    // planes, that means one plane's tile.
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
    for (int top = 0; top < t.height; top += t.tile) {
        for (int left = 0; left < t.width; left += t.tile) {
            for (int plane = 0; plane < planes; ++plane) {
                // Parts of an edge tile past the picture stay zero. With 16-pixel tiles over 40 ×
                // 20, the tiles at left 32 carry 8 real columns and the tiles at top 16 carry 4
                // real rows.
                std::fill(tile.begin(), tile.end(), uint8_t(0));
                for (int y = top; y < std::min(top + t.tile, t.height); ++y) {
                    for (int x = left; x < std::min(left + t.tile, t.width); ++x) {
                        // Within the tile, rows are `t.tile` pixels wide whatever the picture's
                        // width. In the picture, `plane + c` selects the sample: only `plane`
                        // counts when planes are apart, and only `c` counts when they are not.
                        for (int c = 0; c < step; ++c)
                            tile[size_t(((y - top) * t.tile + x - left) * step + c)]
                                = t.pixels[size_t((y * t.width + x) * t.samples + plane + c)];
                    }
                }
                // The tile is placed by the picture coordinates of its corner and by its plane.
                // Writing stops at the first failure.
                if (TIFFWriteTile(
                        tiff, tile.data(), uint32_t(left), uint32_t(top), 0, uint16_t(plane))
                    < 0)
                    return false;
            }
        }
    }
    return true;
}

// An unreadable file gives an empty array, which the test comparing profiles can then catch.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tags are set before any pixel data is written, with strips unless `tile` is positive. The
// handle is closed on both paths so the file is flushed before anyone reads it.
bool writeTiff(const QString &path, const Tiff &t)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, t.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, t.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, t.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, t.samples);
    // One sample is written as grey with black at zero, which is how the grey picture that must be
    // refused is made.
    TIFFSetField(
        tiff, TIFFTAG_PHOTOMETRIC, t.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(
        tiff, TIFFTAG_PLANARCONFIG, t.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // A fourth sample is marked as unassociated alpha, meaning colours not premultiplied. The mean
    // test weights colours by that alpha in the same way.
    if (t.samples == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // With an empty profile no ICC tag is written at all, which makes the picture with no embedded
    // profile.
    if (!t.profile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(t.profile.size()), t.profile.constData());
    // The tag is only written when it differs from top-left, so default pictures carry no
    // orientation tag.
    if (t.orientation != ORIENTATION_TOPLEFT)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(t.orientation));
    if (t.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, t.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, t.tile);
        const bool ok = writeTiles(tiff, t);
        TIFFClose(tiff);
        return ok;
    }
    // For bits other than 8 the row is sized from `bits` but filled from a pattern, because
    // `pixels` holds only 8-bit samples.
    const size_t rowBytes = size_t(t.width) * t.samples * (t.bits / 8);
    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    for (int y = 0; ok && y < t.height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = t.bits == 8 ? t.pixels[y * rowBytes + i] : uint8_t(i * 7 + y);
        // Rows are written in order, and the loop ends at the first failed row.
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

// Reads a picture row by row, which libtiff refuses for a file stored in tiles. Only a top-left,
// strip-stored result reads back correctly.
bool readTiff(const QString &path, Tiff &t)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return false;
    uint32_t w = 0, h = 0;
    uint16_t samples = 0, bits = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    // Sample count and bit depth fall back to the TIFF default when their tags are absent.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    uint32_t iccSize = 0;
    void *icc = nullptr;
    // The profile's bytes belong to the open handle, so they are copied before TIFFClose.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc))
        t.profile = QByteArray(static_cast<const char *>(icc), int(iccSize));
    t.width = int(w);
    t.height = int(h);
    t.samples = samples;
    t.bits = bits;
    // For 8-bit interleaved data this is width × samples, which matches the layout of `pixels`.
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    t.pixels.assign(size_t(rowBytes) * h, 0);
    bool ok = true;
    for (uint32_t y = 0; ok && y < h; ++y)
        ok = TIFFReadScanline(tiff, t.pixels.data() + y * rowBytes, y, 0) >= 0;
    TIFFClose(tiff);
    return ok;
}

// Colours run (x·7 + y·31 + c·85) mod 256. Pixel (1,0) is 7, 92, 177, and a fourth sample there is
// 255 − 5 = 250. On 40 × 20 the alpha never falls below 255 − (39·5 + 19) = 41, so no pixel is
// fully transparent.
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

// Profiles are looked up under share/Profiles beside the test executable.
QString bundled(const char *name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/share/Profiles/")
        + QString::fromLatin1(name);
}

// The Str objects live until the call returns. The status comes back through the last argument,
// which starts at -1, and whatever the call leaves there is returned.
int transform(const QString &image, const QString &profile, const QString &output)
{
    Str i(image), p(profile), o(output);
    int status = -1;
    VnxImageTransform(i.s, p.s, o.s, &status);
    return status;
}

// What LittleCMS makes of 8-bit RGB between two profiles, perceptually.
class ReferenceTransform
{
public:
    // Both sides use 3-byte RGB. For 4-sample pixels, apply reads only the first three bytes, so
    // tests check alpha separately.
    ReferenceTransform(const QByteArray &from, const QByteArray &to)
        : _from(cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size())))
        , _to(cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size())))
        , _transform(cmsCreateTransform(_from, TYPE_RGB_8, _to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0))
    { }
    ~ReferenceTransform()
    {
        cmsDeleteTransform(_transform);
        cmsCloseProfile(_from);
        cmsCloseProfile(_to);
    }
    // The destructor frees the transform and both profiles, so a copy would free them twice.
    ReferenceTransform(const ReferenceTransform &) = delete;
    ReferenceTransform &operator=(const ReferenceTransform &) = delete;
    void apply(const uint8_t *rgb, uint8_t *out) const { cmsDoTransform(_transform, rgb, out, 1); }

private:
    cmsHPROFILE _from;
    cmsHPROFILE _to;
    cmsHTRANSFORM _transform;
};

// The picture fitted into the box through each profile; the call's own status in `status`.
std::vector<VnxRenderedImage> fit(const QString &image, const QStringList &profiles, QSize box,
    std::vector<int> &statuses, int &status, const std::atomic<bool> *stop = nullptr)
{
    // Each Str is held on the heap, so growing `paths` never moves one whose `s` is already in
    // `strings`.
    Str i(image);
    std::vector<std::unique_ptr<Str>> paths;
    std::vector<const VnxUniString *> strings;
    for (const QString &profile : profiles) {
        paths.push_back(std::make_unique<Str>(profile));
        strings.push_back(paths.back()->s);
    }
    // One result slot and one status per profile, in the same order as `profiles`. Each status
    // starts at -1 until the call sets it.
    std::vector<VnxRenderedImage> images(size_t(profiles.size()));
    statuses.assign(size_t(profiles.size()), -1);
    status = -1;
    // A null `stop` is passed through unchanged.
    VnxImageTransformToFit(i.s, strings.data(), int(profiles.size()), box.width(), box.height(),
        stop, images.data(), statuses.data(), &status);
    return images;
}

} // namespace

// m_dir and every file in it are removed when the fixture is destroyed.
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
    void fittedPictureIsTheMeanOfWhatItCovers_data();
    void fittedPictureIsTheMeanOfWhatItCovers();
    void fittedPictureSize_data();
    void fittedPictureSize();
    void fittedPictureThroughEachProfile();
    void fittedPictureStopsWhenAsked();
    void fittedPictureStandsAsItIsSeen_data();
    void fittedPictureStandsAsItIsSeen();

private:
    QTemporaryDir m_dir;
    QString m_displayProfile;
};

void TestVetrixImage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_displayProfile = m_dir.filePath(QStringLiteral("display.icc"));
    // The display profile is written with default contents, and every test uses it as the target.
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
    // Four planes per tile position: each of the 3 × 2 tile positions is written as four
    // one-sample tiles.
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
    // The picture is 40 × 20, so each tile row leaves 24 pixels of padding and the bottom tile row
    // leaves 12 rows.
    Tiff source = sampleImage(samples, srgbBytes, 40, 20);
    source.tile = tile;
    source.separatePlanes = separatePlanes;
    const QString input = m_dir.filePath(QStringLiteral("picture.tif"));
    QVERIFY(writeTiff(input, source));
    const QString output = m_dir.filePath(QStringLiteral("tranformed_image.tif"));
    QFile::remove(output);
    // Creating an empty file first makes the call deal with a file already at the output path.
    QVERIFY(QFile(output).open(QIODevice::WriteOnly)); // an older output is replaced

    const QString target = sameProfile ? srgb : m_displayProfile;
    QCOMPARE(transform(input, target, output), int(kVnxNoErr));
    Tiff result;
    QVERIFY(readTiff(output, result));
    QCOMPARE(result.width, source.width);
    QCOMPARE(result.height, source.height);
    // The output keeps alpha as a fourth sample and stays at 8 bits per sample.
    QCOMPARE(result.samples, samples);
    QCOMPARE(result.bits, 8);
    // The output embeds exactly the target profile's bytes.
    QCOMPARE(result.profile, fileBytes(target));
    // What the before-and-after page loads as a picture.
    const QImage shown(output);
    QCOMPARE(shown.size(), QSize(source.width, source.height));

    // Every pixel is what LittleCMS makes of it between the two profiles.
    const ReferenceTransform reference(srgbBytes, fileBytes(target));
    int changed = 0;
    // Runs over 40 × 20 = 800 pixels. Each colour sample may be off by 1 from LittleCMS.
    for (size_t p = 0; p < source.pixels.size() / size_t(samples); ++p) {
        uint8_t expected[3];
        reference.apply(&source.pixels[p * size_t(samples)], expected);
        for (int c = 0; c < 3; ++c) {
            const int got = result.pixels[p * size_t(samples) + size_t(c)];
            QVERIFY2(qAbs(got - expected[c]) <= 1, qPrintable(QStringLiteral("pixel %1").arg(p)));
            // Counts colour samples that differ from the source, which is what the check below
            // relies on.
            changed += got != source.pixels[p * size_t(samples) + size_t(c)];
        }
        // Alpha passes through the transform unchanged.
        if (samples == 4)
            QCOMPARE(result.pixels[p * 4 + 3], source.pixels[p * 4 + 3]);
    }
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
    // The 16-bit and grey rows do embed a profile, so they are refused for their depth or colour
    // space, not for a missing profile.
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
    // Setting 16 bits after sampleImage makes writeTiff fill rows from its own pattern.
    source.bits = bits;
    const QString input = m_dir.filePath(QStringLiteral("refused.tif"));
    QVERIFY(writeTiff(input, source));
    const QString output = m_dir.filePath(QStringLiteral("refused-out.tif"));
    QCOMPARE(transform(input, m_displayProfile, output), status);
    // A refused picture leaves no output file behind.
    QVERIFY(!QFile::exists(output));

    // Made smaller for showing, through any profile, it is refused the same.
    std::vector<int> statuses;
    int callStatus = -1;
    const std::vector<VnxRenderedImage> images = fit(
        input, {m_displayProfile, bundled("sRGB-Profile.icc")}, QSize(8, 8), statuses, callStatus);
    // The call as a whole succeeds, and the refusal is reported per profile with an empty picture
    // for each.
    QCOMPARE(callStatus, int(kVnxNoErr));
    QCOMPARE(statuses, (std::vector<int> {status, status}));
    QVERIFY(images.front().samples.empty() && images.back().samples.empty());
}

void TestVetrixImage::outputHasOrdinaryPermissions_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("existing"); // permissions of an older output; -1 for none
    QTest::addColumn<int>("expected");
    // A new file gets 0666 with the umask removed: 0666 & ~022 = 0644, ~027 gives 0640, and ~002
    // gives 0664.
    QTest::newRow("new, umask 022") << 022 << -1 << 0644;
    QTest::newRow("new, umask 027") << 027 << -1 << 0640;
    QTest::newRow("new, umask 002") << 002 << -1 << 0664;
    // A replaced file keeps its old mode regardless of the umask. 0666 under umask 077 stays 0666
    // rather than becoming 0600.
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
        // The older output is created first and then given the row's mode explicitly, so the umask
        // in effect does not shape it.
        QVERIFY(QFile(output).open(QIODevice::WriteOnly));
        QCOMPARE(chmod(QFile::encodeName(output).constData(), mode_t(existing)), 0);
    }
    // The umask applies to the whole process, so it is set only around the call and restored
    // before any check can fail.
    const mode_t previous = umask(mode_t(mask));
    const int status = transform(input, m_displayProfile, output);
    umask(previous);
    QCOMPARE(status, int(kVnxNoErr));
    struct stat info;
    QCOMPARE(stat(QFile::encodeName(output).constData(), &info), 0);
    // Masking with 07777 drops the file-type bits. Comparing octal strings shows any failure in
    // octal.
    QCOMPARE(QString::number(info.st_mode & 07777, 8), QString::number(expected, 8));
}

void TestVetrixImage::fittedPictureIsTheMeanOfWhatItCovers_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("tile"); // 0: strips
    QTest::addColumn<bool>("separatePlanes");
    // The factors divide both 40 and 20 exactly, so each shown pixel covers a whole factor ×
    // factor square: 20 × 10, 10 × 5 or 40 × 20.
    QTest::addColumn<int>("factor"); // the source's pixels to one shown, each way
    QTest::newRow("RGB halved") << 3 << 0 << false << 2;
    QTest::newRow("RGB a quarter, in tiles") << 3 << 16 << false << 4;
    QTest::newRow("RGB with alpha halved") << 4 << 0 << false << 2;
    QTest::newRow("RGB with alpha halved, in tiles of planes apart") << 4 << 16 << true << 2;
    QTest::newRow("RGB kept whole") << 3 << 0 << false << 1;
}

void TestVetrixImage::fittedPictureIsTheMeanOfWhatItCovers()
{
    QFETCH(int, samples);
    QFETCH(int, tile);
    QFETCH(bool, separatePlanes);
    QFETCH(int, factor);
    const QString srgb = bundled("sRGB-Profile.icc");
    const QByteArray srgbBytes = fileBytes(srgb);
    Tiff source = sampleImage(samples, srgbBytes, 40, 20);
    source.tile = tile;
    source.separatePlanes = separatePlanes;
    const QString input = m_dir.filePath(QStringLiteral("fitted.tif"));
    QVERIFY(writeTiff(input, source));

    std::vector<int> statuses;
    int status = -1;
    const QSize box(40 / factor, 20 / factor);
    const std::vector<VnxRenderedImage> images
        = fit(input, {m_displayProfile}, box, statuses, status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(statuses.front(), int(kVnxNoErr));
    const VnxRenderedImage &shown = images.front();
    // The box has the picture's proportions, so the result fills it exactly.
    QCOMPARE(QSize(shown.width, shown.height), box);
    QCOMPARE(shown.channels, samples);
    QCOMPARE(shown.samples.size(), size_t(box.width() * box.height() * samples));

    const ReferenceTransform reference(srgbBytes, fileBytes(m_displayProfile));
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            // The mean of the square it covers, its colours counted by their alpha.
            double sums[4] = {0, 0, 0, 0};
            // Without alpha every weight is 1, so sums[3] is factor², and the result is a plain
            // mean. Factor 1 gives the pixel itself.
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const uint8_t *pixel = &source.pixels[size_t(
                        ((y * factor + dy) * source.width + x * factor + dx) * samples)];
                    const double weight = samples == 4 ? pixel[3] : 1.0;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += pixel[c] * weight;
                    sums[3] += weight;
                }
            }
            uint8_t mean[3];
            for (int c = 0; c < 3; ++c)
                mean[c] = uint8_t(qRound(sums[c] / sums[3]));
            uint8_t expected[3];
            // Conversion is expected after averaging: the reference transforms the mean, not each
            // source pixel.
            reference.apply(mean, expected);
            const uint8_t *got = &shown.samples[size_t((y * box.width() + x) * samples)];
            for (int c = 0; c < 3; ++c)
                QVERIFY2(qAbs(got[c] - expected[c]) <= 1,
                    qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            if (samples == 4)
                QCOMPARE(int(got[3]), qRound(sums[3] / (factor * factor)));
        }
    }
}

void TestVetrixImage::fittedPictureSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    // 60 × 20 into 20 × 20 scales by a third, giving 20 × 6.67, and the expected height is 7. 16 ×
    // 40 into 30 × 10 scales by a quarter to 4 × 10.
    QTest::newRow("wide into a square") << QSize(60, 20) << QSize(20, 20) << QSize(20, 7);
    QTest::newRow("tall into a wide box") << QSize(16, 40) << QSize(30, 10) << QSize(4, 10);
    // A picture is never enlarged. An empty box, like a 1 × 1 box for a 40 × 1 line, still yields
    // at least one pixel each way.
    QTest::newRow("smaller than the box") << QSize(16, 4) << QSize(30, 30) << QSize(16, 4);
    QTest::newRow("no box") << QSize(16, 4) << QSize(0, 0) << QSize(16, 4);
    QTest::newRow("a line into a point") << QSize(40, 1) << QSize(1, 1) << QSize(1, 1);
}

void TestVetrixImage::fittedPictureSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    const QString input = m_dir.filePath(QStringLiteral("sized.tif"));
    QVERIFY(writeTiff(input,
        sampleImage(3, fileBytes(bundled("sRGB-Profile.icc")), picture.width(), picture.height())));
    std::vector<int> statuses;
    int status = -1;
    const std::vector<VnxRenderedImage> images
        = fit(input, {m_displayProfile}, box, statuses, status);
    QCOMPARE(statuses.front(), int(kVnxNoErr));
    QCOMPARE(QSize(images.front().width, images.front().height), expected);
}

// A profile that cannot be used leaves the others their pictures, each with its own status.
void TestVetrixImage::fittedPictureThroughEachProfile()
{
    const QString input = m_dir.filePath(QStringLiteral("each.tif"));
    QVERIFY(writeTiff(input, sampleImage(3, fileBytes(bundled("sRGB-Profile.icc")), 40, 20)));
    std::vector<int> statuses;
    int status = -1;
    // The five profiles in order: the display profile; a missing file; a CMYK profile; an empty
    // path; and the picture's own profile.
    const std::vector<VnxRenderedImage> images = fit(input,
        {m_displayProfile, m_dir.filePath(QStringLiteral("gone.icc")), bundled("CMYK-Profile.icc"),
            QString(), bundled("sRGB-Profile.icc")},
        QSize(20, 10), statuses, status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(statuses,
        (std::vector<int> {kVnxNoErr, kVnxErrFile, kVnxErrColorSpace, kVnxErrParam, kVnxNoErr}));
    // A 40 × 20 picture in a 20 × 10 box halves exactly.
    QCOMPARE(images[0].width, 20);
    QVERIFY(images[1].samples.empty() && images[2].samples.empty() && images[3].samples.empty());
    // Through the display's profile and through its own, the picture differs.
    QCOMPARE(images[4].samples.size(), images[0].samples.size());
    QVERIFY(images[4].samples != images[0].samples);
}

void TestVetrixImage::fittedPictureStopsWhenAsked()
{
    const QString input = m_dir.filePath(QStringLiteral("stopped.tif"));
    QVERIFY(writeTiff(input, sampleImage(3, fileBytes(bundled("sRGB-Profile.icc")), 40, 20)));
    // The stop flag is already set when the call starts, so no work is done.
    const std::atomic<bool> stop {true};
    std::vector<int> statuses;
    int status = -1;
    const std::vector<VnxRenderedImage> images
        = fit(input, {m_displayProfile, m_displayProfile}, QSize(20, 10), statuses, status, &stop);
    QCOMPARE(status, int(kVnxErrCancelled));
    // The call and every profile report cancellation.
    QCOMPARE(statuses, (std::vector<int> {kVnxErrCancelled, kVnxErrCancelled}));
    QVERIFY(images.front().samples.empty());
}

void TestVetrixImage::fittedPictureStandsAsItIsSeen_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("top left (as stored)") << int(ORIENTATION_TOPLEFT);
    QTest::newRow("top right (mirrored)") << int(ORIENTATION_TOPRIGHT);
    QTest::newRow("bottom right (upside down)") << int(ORIENTATION_BOTRIGHT);
    QTest::newRow("bottom left (flipped)") << int(ORIENTATION_BOTLEFT);
    QTest::newRow("left top (transposed)") << int(ORIENTATION_LEFTTOP);
    QTest::newRow("right top (a camera turned right)") << int(ORIENTATION_RIGHTTOP);
    QTest::newRow("right bottom (transverse)") << int(ORIENTATION_RIGHTBOT);
    QTest::newRow("left bottom (a camera turned left)") << int(ORIENTATION_LEFTBOT);
}

// A photo taken with the camera turned is shown upright, as other programs show it (Qt's own
// reader here), and fills the box as it stands.
void TestVetrixImage::fittedPictureStandsAsItIsSeen()
{
    QFETCH(int, orientation);
    const QString srgb = bundled("sRGB-Profile.icc");
    const QString input = m_dir.filePath(QStringLiteral("turned.tif"));
    Tiff source = sampleImage(3, fileBytes(srgb), 40, 20);
    source.orientation = orientation;
    QVERIFY(writeTiff(input, source));
    // Converting to 3 bytes per pixel matches the layout of the fitted samples.
    const QImage seen = QImage(input).convertToFormat(QImage::Format_RGB888);
    QVERIFY(!seen.isNull());

    std::vector<int> statuses;
    int status = -1;
    // At its own size, through the profile it has: pixel for pixel what is seen.
    const std::vector<VnxRenderedImage> whole = fit(input, {srgb}, QSize(), statuses, status);
    QCOMPARE(statuses.front(), int(kVnxNoErr));
    const VnxRenderedImage &shown = whole.front();
    QCOMPARE(QSize(shown.width, shown.height), seen.size());
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb expected = seen.pixel(x, y);
            // Three samples per pixel, with rows `shown.width` pixels long.
            const uint8_t *got = shown.samples.data() + (size_t(y) * shown.width + x) * 3;
            const int off = std::max({std::abs(got[0] - qRed(expected)),
                std::abs(got[1] - qGreen(expected)), std::abs(got[2] - qBlue(expected))});
            // Each pixel's worst channel may differ from Qt's by at most 2.
            QVERIFY2(off <= 2, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }

    // Fitted into a box of the shape it is seen in, it fills it.
    const QSize box = seen.size() / 2;
    const std::vector<VnxRenderedImage> fitted = fit(input, {srgb}, box, statuses, status);
    QCOMPARE(statuses.front(), int(kVnxNoErr));
    QCOMPARE(QSize(fitted.front().width, fitted.front().height), box);
}

// Runs under a QCoreApplication, which bundled() needs for applicationDirPath.
QTEST_GUILESS_MAIN(TestVetrixImage)
#include "tst_vetrix_image.moc"
