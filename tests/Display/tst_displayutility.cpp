/*
 * Drives DisplayUtility against a simulated world of two displays. Before every test, init()
 * writes a start profile and video LUT for each display and installs them. initTestCase() builds
 * the fixtures once: three display profiles (one with a rising vcgt, one whose green curve dips
 * once, one with no vcgt) and several files named .tif for good, profile-less, 16-bit, truncated,
 * non-TIFF, greyscale, empty and folder cases. Most tests compare each display's profile and LUT
 * after a call with that start state, which shows which display a call touched. Failures that only
 * reach the display log are checked by counting matching log lines before and after the call.
 */
#include "DisplayTestWorld.h"
#include "DisplayUtility.h"
#include "FileUtility.h"
#include "Logger.h"
#include "NoDataExtraction.h"
#include "ProfilesDirectory.h"
#include "TestProfiles.h"

#include "GammaTable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <tiffio.h>

#include <vector>

namespace {

// Returns an empty array when the file can't be opened, so a missing log or profile reads the same
// as an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines of this run's display log that contain `text`.
int displayLogLines(const QString &text)
{
    // The log sits in the logger folder under the DISPLAY_LOGGER name. A missing log counts as 0,
    // so tests compare counts before and after a call rather than absolute totals.
    const QString log = FileUtility::getInstance()->getLoggerPath() + DISPLAY_LOGGER;
    int count = 0;
    // When the log ends in a newline, the split leaves an empty last piece, which cannot match a
    // non-empty `text`.
    for (const QByteArray &line : readAll(log).split('\n')) {
        if (QString::fromUtf8(line).contains(text))
            ++count;
    }
    return count;
}

// An RGB strip TIFF of `bits` per sample with the given embedded profile (none when empty).
bool writeTiff(const QString &path, int width, int height, int bits, const QByteArray &profile)
{
    // Returns false if libtiff can't create the file. Every byte of pixel data is 0x80, so the
    // fixtures differ only in their header fields.
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Without a profile no ICC tag is written at all; bare.tif relies on this.
    if (!profile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    // Row bytes are width × 3 samples × bytes per sample, e.g. 6 × 3 × 1 = 18 for an 8-bit fixture
    // and 36 for 16-bit. This assumes `bits` is a multiple of 8.
    std::vector<uint8_t> row(size_t(width) * 3 * size_t(bits / 8), 0x80);
    bool ok = true;
    // Stops at the first scanline that fails. TIFFClose still runs, so the handle is released on
    // either path.
    for (int y = 0; ok && y < height; ++y)
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    TIFFClose(tiff);
    return ok;
}

// A patch with only its measured XYZ filled in; every other PatchInfo member is left as
// default-constructed.
PatchInfo primary(double x, double y, double z)
{
    PatchInfo patch;
    patch.measurement.xyz[0] = x;
    patch.measurement.xyz[1] = y;
    patch.measurement.xyz[2] = z;
    return patch;
}

// Measured primaries of a wide-gamut display, in cd/m2.
QList<PatchInfo> measuredPrimaries()
{
    // Ordered red, green, blue: the tests expect entry p to be weighted by channel p. The three
    // XYZ columns are independent, so the conversion back to RGB can be inverted.
    return {primary(41.2, 21.3, 1.9), primary(35.8, 71.5, 11.9), primary(18.0, 7.2, 95.0)};
}

} // namespace

// Registers WhitePoint with Qt's meta-type system so that addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(WhitePoint)

// The display utility over the simulated world's two displays.
class TestDisplayUtility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void whitePointNames_data();
    void whitePointNames();
    void rgbAndXyzThroughPrimaries_data();
    void rgbAndXyzThroughPrimaries();
    void unusablePrimariesGiveNoColour_data();
    void unusablePrimariesGiveNoColour();

    void installReportsThroughText_data();
    void installReportsThroughText();
    void resetLutInstallsLinearProfile();
    void lutsReadAndSet();
    void shortLutIsNotSet();
    void currentProfilePath_data();
    void currentProfilePath();
    void extractedLutIsCheckedNotApplied_data();
    void extractedLutIsCheckedNotApplied();
    void transformImage_data();
    void transformImage();
    void displayIdOfScreen();
    void keepsOriginalProfileName();

private:
    // Path of a fixture inside the world's folder. initTestCase writes through it and the tests
    // read through it.
    QString file(const QString &name) const { return m_world.filePath(name); }
    // Every DisplayUtility in these tests is built on this same extraction object, with nullptr as
    // the second argument.
    IProfileDataExtraction &noExtraction() { return m_extraction; }

    DisplayTestWorld m_world;
    NoDataExtraction m_extraction;
    // Start LUT per display, set by init(). Tests compare against it to prove that a call left a
    // display alone.
    QVector<quint16> m_startLut[2];
    // Start profile path per display inside the world's ICC folder, rewritten by init() before
    // each test.
    QString m_startProfile[2];
};

void TestDisplayUtility::initTestCase()
{
    // Tests use displays 0 and 1, and index 2 as a display that doesn't exist.
    QVERIFY(m_world.isValid());
    QCOMPARE(m_world.displayCount(), 2);

    TestProfiles::Contents dark;
    // installReportsThroughText expects exactly this LUT on display 1 after dark.icc is installed.
    dark.vcgt = DisplayTestWorld::scaledLut(0.5, 0.6, 0.7);
    QVERIFY(TestProfiles::writeDisplayProfile(file(QStringLiteral("dark.icc")), dark));
    TestProfiles::Contents dip = dark;
    // Index 256 + 100 is entry 100 of the second 256-entry block (green). Setting it one below
    // entry 99 makes the curve fall once, so the extraction test expects one "Will not be applied"
    // log line.
    dip.vcgt[256 + 100] = dip.vcgt[256 + 99] - 1;
    QVERIFY(TestProfiles::writeDisplayProfile(file(QStringLiteral("dip.icc")), dip));
    // Default Contents carry no vcgt, so extracting from nolut.icc yields an empty table.
    QVERIFY(TestProfiles::writeDisplayProfile(
        file(QStringLiteral("nolut.icc")), TestProfiles::Contents()));

    // The program's sRGB profile serves as the profile embedded in photo.tif and deep.tif.
    const QByteArray srgb = readAll(ProfilesDirectory::getInstance()->rgbProfilePath);
    QVERIFY(!srgb.isEmpty());
    QVERIFY(writeTiff(file(QStringLiteral("photo.tif")), 6, 4, 8, srgb));
    QVERIFY(writeTiff(file(QStringLiteral("bare.tif")), 6, 4, 8, QByteArray()));
    QVERIFY(writeTiff(file(QStringLiteral("deep.tif")), 6, 4, 16, srgb));
    // A folder, not a file, under a .tif name; transformImage must class it ImageUnreadable.
    QVERIFY(QDir().mkpath(file(QStringLiteral("folder.tif"))));
    // A header that points past the end of the file.
    QFile cut(file(QStringLiteral("cut.tif")));
    // Keeps only the first 8 bytes of a valid TIFF: the byte order, the magic number and the first
    // IFD offset, which now points beyond the file's end.
    QVERIFY(cut.open(QIODevice::WriteOnly)
        && cut.write(readAll(file(QStringLiteral("photo.tif"))).left(8)) == 8);
    cut.close();
    QFile notes(file(QStringLiteral("notes.tif")));
    // Plain text under a .tif name, which must be classed ImageNotTiff rather than unreadable.
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("holiday pictures\n") > 0);
    notes.close();
    // A single-channel image saved through Qt's TIFF writer, which must be classed ImageGrayscale.
    QImage grey(QSize(6, 4), QImage::Format_Grayscale8);
    grey.fill(128);
    QVERIFY(grey.save(file(QStringLiteral("grey.tif")), "TIFF"));
    QFile empty(file(QStringLiteral("empty.tif")));
    // Opening for writing creates a zero-length file; the QFile closes it when it goes out of
    // scope.
    QVERIFY(empty.open(QIODevice::WriteOnly));
}

void TestDisplayUtility::init()
{
    // Rewrites and reinstalls both start profiles before every test, so no test's profile or LUT
    // changes reach the next one.
    for (int display = 0; display < 2; ++display) {
        m_startProfile[display]
            = QDir(m_world.iccFolder()).filePath(QStringLiteral("start-%1.icc").arg(display));
        TestProfiles::Contents start;
        // The green scale is 0.9 for display 0 and 0.8 for display 1. The two start LUTs therefore
        // differ, and a change sent to the wrong display shows up.
        start.vcgt = DisplayTestWorld::scaledLut(0.8, 0.9 - 0.1 * display, 0.9);
        m_startLut[display] = start.vcgt;
        QVERIFY(TestProfiles::writeDisplayProfile(m_startProfile[display], start));
        QVERIFY(m_world.setState(display, m_startProfile[display], m_startLut[display]));
    }
}

void TestDisplayUtility::whitePointNames_data()
{
    QTest::addColumn<WhitePoint>("whitePoint");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars"); // "unchanged": the string keeps its value

    QTest::newRow("native") << WhitePointNative << "Native"
                            << "Native";
    QTest::newRow("D50") << WhitePointD50 << "D50"
                         << "D50";
    QTest::newRow("D55") << WhitePointD55 << "D55"
                         << "D55";
    QTest::newRow("D65") << WhitePointD65 << "D65"
                         << "D65";
    QTest::newRow("D75") << WhitePointD75 << "D75"
                         << "D75";
    // White points without a name give "D65" as text but leave the std::string as it was.
    QTest::newRow("none") << WhitePointNone << "D65"
                          << "unchanged";
    QTest::newRow("Yxy") << WhitePointYxy << "D65"
                         << "unchanged";
    QTest::newRow("XYZ") << WhitePointXYZ << "D65"
                         << "unchanged";
}

void TestDisplayUtility::whitePointNames()
{
    QFETCH(WhitePoint, whitePoint);
    QFETCH(QString, text);
    QFETCH(QString, chars);

    // The QString form is static; the std::string form needs an instance.
    QCOMPARE(DisplayUtility::convertWhitePointToQString(whitePoint), text);
    DisplayUtility utility(noExtraction(), nullptr);
    std::string name = "unchanged";
    utility.convertWhitePointToChar(whitePoint, name);
    QCOMPARE(QString::fromStdString(name), chars);
}

void TestDisplayUtility::rgbAndXyzThroughPrimaries_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    QTest::newRow("red") << 1.0 << 0.0 << 0.0;
    QTest::newRow("green") << 0.0 << 1.0 << 0.0;
    QTest::newRow("blue") << 0.0 << 0.0 << 1.0;
    QTest::newRow("white") << 1.0 << 1.0 << 1.0;
    QTest::newRow("mixed") << 0.25 << 0.5 << 0.75;
    // A channel below 0 and one above 1 check that neither direction clamps to 0..1.
    QTest::newRow("out of gamut") << -0.1 << 1.2 << 0.3;
}

void TestDisplayUtility::rgbAndXyzThroughPrimaries()
{
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    DisplayUtility utility(noExtraction(), nullptr);
    const QList<PatchInfo> primaries = measuredPrimaries();

    const dvo::XYZColor xyz = utility.calcXYZfromRGB(dvo::rgbColor(r, g, b), primaries);
    const double weights[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        // The expected XYZ is the weighted sum of the primaries, e.g. for "mixed", X = 0.25 × 41.2
        // + 0.5 × 35.8 + 0.75 × 18.0 = 10.3 + 17.9 + 13.5 = 41.7.
        double expected = 0.0;
        for (int p = 0; p < 3; ++p)
            expected += weights[p] * primaries.at(p).measurement.xyz[i];
        QVERIFY(qAbs(xyz[i] - expected) < 1e-9);
    }

    // Back again, unclamped.
    const dvo::rgbColor rgb = utility.calcRGBfromXYZ(xyz, primaries);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(rgb[i] - weights[i]) < 1e-9, qPrintable(QString::number(rgb[i])));
}

void TestDisplayUtility::unusablePrimariesGiveNoColour_data()
{
    QTest::addColumn<QList<PatchInfo>>("primaries");
    QList<PatchInfo> dependent = measuredPrimaries();
    // 77.0 = 41.2 + 35.8, 92.8 = 21.3 + 71.5 and 13.8 = 1.9 + 11.9, so the third column equals the
    // sum of the first two and the determinant is zero.
    dependent[2] = primary(77.0, 92.8, 13.8); // red plus green: no inverse
    QTest::newRow("dependent primaries") << dependent;
    // Red and green only: there is no 3 × 3 matrix to invert.
    QTest::newRow("two primaries") << measuredPrimaries().mid(0, 2);
    QTest::newRow("none") << QList<PatchInfo>();
}

void TestDisplayUtility::unusablePrimariesGiveNoColour()
{
    QFETCH(QList<PatchInfo>, primaries);
    DisplayUtility utility(noExtraction(), nullptr);
    // Each rejected set of primaries must add exactly one log line containing "primaries".
    const int before = displayLogLines(QStringLiteral("primaries"));

    const dvo::rgbColor rgb = utility.calcRGBfromXYZ(dvo::XYZColor(20.0, 30.0, 40.0), primaries);
    // Unusable primaries must give black, not some partial result.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rgb[i], 0.0);
    QCOMPARE(displayLogLines(QStringLiteral("primaries")), before + 1);
}

void TestDisplayUtility::installReportsThroughText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("display");
    QTest::addColumn<QString>("text"); // empty: installed
    const QString dark = file(QStringLiteral("dark.icc"));
    const QString missing = file(QStringLiteral("none.icc"));

    QTest::newRow("installed") << dark << 1 << QString();
    QTest::newRow("empty path") << QString() << 1
                                << QStringLiteral(
                                       "Empty profile name. Unable to install and activate");
    // Each expected text is two messages joined with no separator: the install step's message,
    // then the overall failure message.
    QTest::newRow("missing file") << missing << 1
                                  << QStringLiteral(
                                         "Error trying to install profile %1. File does not exist."
                                         "Failed to install and active profile: %1")
                                         .arg(missing);
    // Display index 2 doesn't exist in the two-display world, while the profile file is valid.
    QTest::newRow("no such display")
        << dark << 2
        << QStringLiteral("Failed to install profile: %1 on display index: 2. Error Code: 76"
                          "Failed to install and active profile: %1")
               .arg(dark);
}

void TestDisplayUtility::installReportsThroughText()
{
    QFETCH(QString, path);
    QFETCH(int, display);
    QFETCH(QString, text);
    DisplayUtility utility(noExtraction(), nullptr);

    // Seeded with stale text, so a success must clear it to empty and a failure must replace it
    // rather than append to it.
    QString errorText = QStringLiteral("from an earlier call");
    QCOMPARE(
        utility.installProfileAndSetDisplayLuts(path, display, true, errorText), text.isEmpty());
    QCOMPARE(errorText, text);
    if (text.isEmpty()) {
        // After a successful install, display 1's default profile is the copy in the world's ICC
        // folder, not the fixture path, and its LUT is dark.icc's vcgt.
        QCOMPARE(m_world.defaultProfile(1),
            QDir(m_world.iccFolder()).filePath(QStringLiteral("dark.icc")));
        QCOMPARE(m_world.lut(1), DisplayTestWorld::scaledLut(0.5, 0.6, 0.7));
    } else {
        // Any failure leaves display 1 at its start state.
        QCOMPARE(m_world.defaultProfile(1), m_startProfile[1]);
        QCOMPARE(m_world.lut(1), m_startLut[1]);
    }
    // Display 0 is never the target, so every row checks that it keeps its start state.
    QCOMPARE(m_world.defaultProfile(0), m_startProfile[0]);
    QCOMPARE(m_world.lut(0), m_startLut[0]);
}

void TestDisplayUtility::resetLutInstallsLinearProfile()
{
    DisplayUtility utility(noExtraction(), nullptr);
    // Display 0 starts with a LUT scaled to 0.8/0.9/0.9; the identity table must make grey
    // brighter.
    const double before = m_world.greyLuminance(0);

    QVERIFY(utility.resetLUT(0));
    QCOMPARE(m_world.lut(0), GammaTables::identity());
    QVERIFY(m_world.greyLuminance(0) > before);
    QCOMPARE(m_world.lut(1), m_startLut[1]);
    // The static resetLUTS must return false for an index beyond both displays.
    QVERIFY(!DisplayUtility::resetLUTS(5));
}

void TestDisplayUtility::lutsReadAndSet()
{
    DisplayUtility utility(noExtraction(), nullptr);
    for (int display = 0; display < 2; ++display) {
        // Both readers must return the LUT that init() installed.
        QCOMPARE(utility.getLutForScreenID(display), m_startLut[display]);
        QCOMPARE(utility.getCurrentLUTs(display), m_startLut[display]);
    }
    const QVector<unsigned short> table = DisplayTestWorld::scaledLut(0.3, 0.4, 0.5);
    utility.setLutForScreenID(table, 1);
    QCOMPARE(utility.getLutForScreenID(1), table);
    QCOMPARE(m_world.lut(1), table);
    QCOMPARE(m_world.lut(0), m_startLut[0]);

    // For a display index that doesn't exist, both readers give an empty table.
    QCOMPARE(utility.getLutForScreenID(2), QVector<unsigned short>());
    QCOMPARE(utility.getCurrentLUTs(2), QVector<unsigned short>());
}

void TestDisplayUtility::shortLutIsNotSet()
{
    DisplayUtility utility(noExtraction(), nullptr);
    QVector<unsigned short> table = DisplayTestWorld::scaledLut(0.3, 0.4, 0.5);
    // Drops one entry, leaving 767 of the 768. The setter must refuse the table and log that count
    // once.
    table.removeLast();
    const int before = displayLogLines(QStringLiteral("Unable to set a LUT of 767 entries"));

    utility.setLutForScreenID(table, 1);
    QCOMPARE(m_world.lut(1), m_startLut[1]);
    QCOMPARE(displayLogLines(QStringLiteral("Unable to set a LUT of 767 entries")), before + 1);
}

void TestDisplayUtility::currentProfilePath_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("ownProfile");
    QTest::addColumn<QString>("path"); // for a display without a profile of its own
    QTest::newRow("own profile") << 1 << true << QString();
    QTest::newRow("generic profile")
        << 1 << false << ProfilesDirectory::getInstance()->rgbProfilePath;
    QTest::newRow("no such display") << 2 << false << QString();
}

void TestDisplayUtility::currentProfilePath()
{
    QFETCH(int, display);
    QFETCH(bool, ownProfile);
    QFETCH(QString, path);
    // For the generic row, display 1 loses its own profile before the utility is made; the
    // expected path is then the sRGB profile.
    if (!ownProfile)
        QVERIFY(m_world.setState(1, QString(), m_startLut[1]));
    const QString logLine
        = QStringLiteral("Unable to get default profile for DisplayIndex [%1]").arg(display);
    const int before = displayLogLines(logLine);
    DisplayUtility utility(noExtraction(), nullptr);

    const QString current = utility.getCurrentProfilePath(display);
    QCOMPARE(current, ownProfile ? m_startProfile[display] : path);
    // The log line is expected exactly when the returned path is empty. Of these rows, that is
    // only "no such display".
    QCOMPARE(displayLogLines(logLine), before + (current.isEmpty() ? 1 : 0));
}

void TestDisplayUtility::extractedLutIsCheckedNotApplied_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("extracted");
    QTest::addColumn<bool>("rising");
    QTest::newRow("rising curves") << "dark.icc" << true << true;
    QTest::newRow("green dips once") << "dip.icc" << true << false;
    // Rows that extract nothing set `rising` to true: no curve gets checked, so no "Will not be
    // applied" line is expected.
    QTest::newRow("no vcgt") << "nolut.icc" << false << true;
    QTest::newRow("missing file") << "none.icc" << false << true;
}

void TestDisplayUtility::extractedLutIsCheckedNotApplied()
{
    QFETCH(QString, name);
    QFETCH(bool, extracted);
    QFETCH(bool, rising);
    const QString logLine = QStringLiteral("Error generating the Luts. Will not be applied.");
    const int before = displayLogLines(logLine);
    DisplayUtility utility(noExtraction(), nullptr);

    // The extracted table is returned even when the curve check fails. The closing checks show
    // that display 1 keeps its start LUT and profile in every row.
    const QVector<unsigned short> table = utility.extractAndSetLUT(file(name), 1);
    QCOMPARE(table.size(), extracted ? 768 : 0);
    if (extracted) {
        QVector<unsigned short> expected;
        // The static extractor gives the reference table for the same file.
        QVERIFY(DisplayUtility::extractVideoLuts(file(name), expected));
        QCOMPARE(table, expected);
    }
    QCOMPARE(displayLogLines(logLine), before + (rising ? 0 : 1));
    QCOMPARE(m_world.lut(1), m_startLut[1]);
    QCOMPARE(m_world.defaultProfile(1), m_startProfile[1]);
}

void TestDisplayUtility::transformImage_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("logLine"); // empty: transformed
    QTest::addColumn<int>("fault");
    QTest::newRow("sRGB picture") << "photo.tif"
                                  << "dark.icc" << QString() << int(IDisplayUtility::ImageFine);
    QTest::newRow("no embedded profile") << "bare.tif"
                                         << "dark.icc"
                                         << "The image selected does not have an embedded profile."
                                         << int(IDisplayUtility::ImageWithoutProfile);
    QTest::newRow("16-bit picture")
        << "deep.tif"
        << "dark.icc"
        << "The image selected is 16-bit which is currently not supported."
        << int(IDisplayUtility::ImageSixteenBit);
    QTest::newRow("missing picture")
        << "none.tif"
        << "dark.icc"
        << "Failed to transform image (5)" << int(IDisplayUtility::ImageUnreadable);
    QTest::newRow("folder named .tif")
        << "folder.tif"
        << "dark.icc"
        << "Failed to transform image (5)" << int(IDisplayUtility::ImageUnreadable);
    QTest::newRow("TIFF cut short")
        << "cut.tif"
        << "dark.icc"
        << "Failed to transform image (5)" << int(IDisplayUtility::ImageUnreadable);
    // Text and empty files share the log line of unreadable ones, yet must be classed
    // ImageNotTiff.
    QTest::newRow("text named .tif")
        << "notes.tif"
        << "dark.icc"
        << "Failed to transform image (5)" << int(IDisplayUtility::ImageNotTiff);
    QTest::newRow("empty file named .tif")
        << "empty.tif"
        << "dark.icc"
        << "Failed to transform image (5)" << int(IDisplayUtility::ImageNotTiff);
    QTest::newRow("greyscale picture")
        << "grey.tif"
        << "dark.icc"
        << "Failed to transform image (3)" << int(IDisplayUtility::ImageGrayscale);
    // Not the picture's fault: nothing may blame it.
    QTest::newRow("display profile missing")
        << "photo.tif"
        << "none.icc"
        << "Failed to transform image (5)" << int(IDisplayUtility::ImageUnusable);
}

void TestDisplayUtility::transformImage()
{
    QFETCH(QString, image);
    QFETCH(QString, profile);
    QFETCH(QString, logLine);
    QFETCH(int, fault);
    // The output name carries the row's data tag, so each row writes its own file and a failed row
    // can be checked for leaving no file behind.
    const QString output = file(QStringLiteral("out-") + QTest::currentDataTag() + ".tif");
    // The fine row has no log line to count, so its count is never read.
    const int before = logLine.isEmpty() ? 0 : displayLogLines(logLine);
    DisplayUtility utility(noExtraction(), nullptr);

    // Preset to ImageUnusable, which every row except the last must have overwritten.
    IDisplayUtility::ImageFault given = IDisplayUtility::ImageUnusable;
    const QPixmap picture = utility.transformImage(file(image), output, file(profile), &given);
    QCOMPARE(int(given), fault);
    if (logLine.isEmpty()) {
        QVERIFY(!picture.isNull());
        // 6 × 4 matches the size of every TIFF written in initTestCase.
        QCOMPARE(picture.size(), QSize(6, 4));
    } else {
        QVERIFY(picture.isNull());
        // A failed transform must not leave an output file behind.
        QVERIFY(!QFile::exists(output));
        QCOMPARE(displayLogLines(logLine), before + 1);
    }
}

void TestDisplayUtility::displayIdOfScreen()
{
    DisplayUtility utility(noExtraction(), nullptr);
    unsigned int id = 99;
    // Success is 0, and the display for screen 0 is written as ID 0 over the preset 99.
    QCOMPARE(utility.getCMDisplayIDType(&id, 0), 0);
    QCOMPARE(id, 0u);

    // No display holds the screen's corner: a failure, and no ID.
    QVERIFY(m_world.moveDisplaysOffScreens(QPoint(5000, 5000)));
    id = 99;
    const int code = utility.getCMDisplayIDType(&id, 0);
    // The world is restored before any check, so a failing QVERIFY can't leave the displays moved
    // for later tests.
    m_world.restoreWorld();
    QVERIFY(code != 0);
    // On failure the ID keeps its preset value.
    QCOMPARE(id, 99u);
    QCOMPARE(utility.getCMDisplayIDType(&id, 0), 0);
}

void TestDisplayUtility::keepsOriginalProfileName()
{
    DisplayUtility utility(noExtraction(), nullptr);
    // A new utility has no saved name.
    QCOMPARE(utility.getOriginalProfileName(), QString());
    utility.saveOriginalProfileName(m_startProfile[1]);
    // Reading through the IDisplayUtility reference checks that the interface's getter reaches the
    // saved name.
    IDisplayUtility &asInterface = utility;
    QCOMPARE(asInterface.getOriginalProfileName(), m_startProfile[1]);
}

// A full application, since transformImage returns a QPixmap, which needs a GUI application.
QTEST_MAIN(TestDisplayUtility)
#include "tst_displayutility.moc"
