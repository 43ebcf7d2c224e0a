/*
 * Tests the before-and-after comparison page of a display calibration wizard against a simulated
 * display, and what the program puts back on the display when it quits. Helpers write small TIFF,
 * PNG or text files of many kinds, and larger photos of coloured fields, through libtiff or
 * QImage. Other helpers measure how far two images differ, and GatedUtility holds picture-making
 * on worker threads until a test lets it through. ComparisonPage builds the model, view and test
 * window so a test can show the page, wait until its picture is settled and read back the shown
 * pixmap. BeforeAfterTest clears the settings and the ICC folder before each test and builds a new
 * profile with saveNewProfile. It then checks the display's default profile and LUT, the list of
 * pictures, the warning boxes, the thread behaviour and the quit handler.
 */
#include "../Common/HangGuard.h"
#include "../Wizard/WizardTestWindow.h"
#include "DisplayBeforeAndAfterPageModel.h"
#include "DisplayBeforeAndAfterPageView.h"
#include "DisplayProfileUtil.h"
#include "DisplayRunRig.h"
#include "DisplaySavePageModel.h"
#include "EngineProfile.h"
#include "QuitDisplayHandler.h"
#include "WizardStepPaneFooter.h"

#include <QAbstractItemView>
#include <QColorSpace>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/syscall.h>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace {
// The mean difference of two pictures per channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both images become RGB32 so each pixel reads as one QRgb, and b is scaled to a's size so
    // pictures of different sizes still compare pixel by pixel.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(x.size());
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row) {
        // Reading a scan line as an array of QRgb works because Format_RGB32 stores one 32-bit
        // word per pixel.
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col]))
                + qAbs(qBlue(p[col]) - qBlue(q[col]));
    }
    // The sum covers three channels of every pixel, so it is divided by three times the pixel
    // count. For example, a 6 x 4 pair where every pixel differs by 10 in red only gives 240 / 72,
    // about 3.33.
    return sum / (3.0 * x.width() * x.height());
}

// The refusal when the chosen file is not a TIFF. The PNG row appends two newlines and the reason,
// while the unreadable-profile row expects only the first sentence of this text.
const QString kRefusal = QStringLiteral(
    "The selected image file may have an embedded profile that cannot be read. Please select a "
    "TIFF file.");
// How the box opens where it has a reason and the file may well be a TIFF.
const QString kCannotBeShown = QStringLiteral("The selected image file cannot be shown.\n\n");

// What a user may pick as a picture of their own, whatever its name says.
enum PictureKind {
    // TiffWithProfile, SixteenBitTiff and TiffWithoutProfile are written by Qt, the fixture kinds
    // are copied, and the rest are written through writeTiff. The data rows carry these values as
    // int and cast them back.
    TiffWithProfile,
    SixteenBitTiff,
    TiffWithoutProfile,
    PngFile,
    TextFile,
    NameOfAFileGone,
    TiledTiff,
    GrayscaleTiff,
    CmykTiff,
    PaletteTiff,
    TiffWithUnreadableProfile,
    TiffCutInsideItsProfile,
    TiffWithPhotometricTwice
};

// At 6 x 4 pixels a picture stays smaller than the page's area, so the accepted rows of
// refusedPictureSaysWhy expect the after picture at exactly this size.
constexpr QSize kPictureSize(6, 4);

// A TIFF of 8-bit samples as other programs write one, also tiled, CMYK or with a palette,
// which Qt does not write; `profile` embedded unless empty.
bool writeTiff(const QString &path, PictureKind kind, const QByteArray &profile)
{
    // TIFFOpen with "w" creates or truncates the file, and encodeName gives the local 8-bit form
    // of the path. A null handle returns false before anything is written.
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    // Only grayscale, CMYK and palette change the colour model. Every other kind, tiled and
    // unreadable-profile included, stays RGB.
    const uint16_t photometric = kind == GrayscaleTiff ? PHOTOMETRIC_MINISBLACK
        : kind == CmykTiff                             ? PHOTOMETRIC_SEPARATED
        : kind == PaletteTiff                          ? PHOTOMETRIC_PALETTE
                                                       : PHOTOMETRIC_RGB;
    // Samples per pixel follow the colour model: 4 for CMYK, 3 for RGB, and 1 for grayscale and
    // palette. For example, GrayscaleTiff takes PHOTOMETRIC_MINISBLACK and so 1 sample.
    const int samples = kind == CmykTiff ? 4 : photometric == PHOTOMETRIC_RGB ? 3 : 1;
    // These tags must be set before the first write, because libtiff derives the tile and scan
    // line sizes from them.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPictureSize.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPictureSize.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The ink set marks the four separated samples as cyan, magenta, yellow and black.
    if (kind == CmykTiff)
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    // TIFF colour maps hold 16-bit values, so i * 257 spreads 0..255 over 0..65535 (255 * 257 =
    // 65535). The same ramp for red, green and blue gives a gray palette. It is built for every
    // kind but set only for PaletteTiff.
    std::vector<uint16_t> palette(256);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = uint16_t(i * 257);
    if (kind == PaletteTiff)
        TIFFSetField(tiff, TIFFTAG_COLORMAP, palette.data(), palette.data(), palette.data());
    // The ICC tag takes a byte count and a pointer. An empty profile leaves the tag out, so the
    // file has no embedded profile.
    if (!profile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    bool ok = true;
    // One 16 x 16 tile at the origin covers the whole 6 x 4 picture. Its buffer is TIFFTileSize
    // bytes (16 * 16 * 3 = 768 for RGB), each sample set to 150.
    if (kind == TiledTiff) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)), 150);
        ok = TIFFWriteTile(tiff, tile.data(), 0, 0, 0, 0) >= 0;
    } else {
        // One row holds width times samples bytes, for example 6 * 3 = 18 for RGB, each sample set
        // to 150.
        std::vector<uint8_t> row(size_t(kPictureSize.width() * samples), 150);
        // The loop stops at the first scan line libtiff fails to write, and the result then stays
        // false.
        for (int y = 0; ok && y < kPictureSize.height(); ++y)
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    // The handle is closed even after a failed write, and the result reports only the write calls.
    TIFFClose(tiff);
    return ok;
}

// Makes a picture of that kind at `path`, a few pixels large; false when it cannot.
bool makePicture(const QString &path, PictureKind kind)
{
    // RGBX64 makes Qt's TIFF writer store 16 bits per channel; every other kind holds 8-bit RGB.
    QImage picture(
        kPictureSize, kind == SixteenBitTiff ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    picture.fill(QColor(200, 120, 40));
    // The sRGB colour space makes Qt embed its ICC profile, and TiledTiff reads that profile back
    // through iccProfile. Only TiffWithoutProfile is left without one.
    if (kind != TiffWithoutProfile)
        picture.setColorSpace(QColorSpace::SRgb);
    switch (kind) {
    case TiffWithProfile:
    case SixteenBitTiff:
    case TiffWithoutProfile:
        // These three kinds are written by Qt's TIFF plugin, so they differ only in depth and in
        // whether a profile is embedded.
        return picture.save(path, "TIFF");
    case PngFile:
        // PNG content that the data rows save under a .tif name.
        return picture.save(path, "PNG");
    case TextFile: {
        QFile text(path);
        // True only when the file opens and at least one byte is written.
        return text.open(QIODevice::WriteOnly) && text.write("holiday pictures\n") > 0;
    }
    case NameOfAFileGone:
        // Creates a symbolic link at `path` to `path` plus ".moved", which is never created, so
        // the name exists but leads nowhere.
        return QFile::link(path + QStringLiteral(".moved"), path);
    case TiledTiff:
        // The tiled picture gets the same sRGB profile as the readable RGB kinds, so only its
        // tiling differs from them.
        return writeTiff(path, kind, picture.colorSpace().iccProfile());
    case GrayscaleTiff:
    case CmykTiff:
    case PaletteTiff:
        // These three kinds carry no profile, so their rows expect the colour-model reason in the
        // box.
        return writeTiff(path, kind, QByteArray());
    case TiffWithUnreadableProfile:
        // A 600-byte tag of the letter x: a profile is present, but its bytes are not an ICC
        // profile.
        return writeTiff(path, kind, QByteArray(600, 'x'));
    case TiffCutInsideItsProfile:
        // An 8-bit RGB TIFF missing its last byte, which lies inside its profile.
        return QFile::copy(QStringLiteral(FIXTURES "/tiff-cut-inside-profile.tif"), path);
    case TiffWithPhotometricTwice:
        // Damaged: RGB, then grayscale of 1537 values.
        return QFile::copy(QStringLiteral(FIXTURES "/tiff-photometric-twice.tif"), path);
    }
    // Reached only for a value outside the cases above.
    return false;
}

// A photo of 4 x 3 fields of a colour each (and an alpha of each, with 4 samples a pixel), so
// that a field's middle keeps its colour however the picture is made smaller.
constexpr int kFieldColumns = 4;
// Twelve fields in all, numbered row by row from the top left, four to a row.
constexpr int kFieldRows = 3;
// Writes an 8-bit RGB photo (RGBA when samples is 4) with an sRGB profile always embedded, in
// square tiles of `tile` pixels or in scan lines when `tile` is 0.
bool writeFields(const QString &path, const QSize &size, int samples, int tile = 0)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    // The profile is always embedded, so the page accepts every photo this writes.
    const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The alpha value lives outside the if, so its address stays valid for the call. The tag has a
    // count of 1 and marks the fourth sample as unassociated alpha.
    const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
    if (samples == 4)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    // The field comes from the pixel's row band and column band. For example, at (500, 700) in
    // 1800 x 1200: row 700 * 3 / 1200 = 1, column 500 * 4 / 1800 = 1, so field 5. Its red is (40 +
    // 335) % 256 = 119, green 220, blue 65, and its alpha 255 because the field is odd.
    const auto sample = [&](int x, int y, int c) {
        const int field
            = (y * kFieldRows / size.height()) * kFieldColumns + x * kFieldColumns / size.width();
        return uint8_t(c == 3 ? (field % 2 ? 255 : 128) : (40 + field * 67 + c * 101) % 256);
    };
    bool ok = true;
    // Tiles cover the picture in steps of `tile`. Edge tiles reach past it, and qMin fills that
    // overhang by repeating the last column and row.
    if (tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        // One tile's bytes, tile * tile * samples, for example 64 * 64 * 3 = 12288, reused for
        // every tile.
        std::vector<uint8_t> block(size_t(TIFFTileSize(tiff)));
        // For 700 x 1900 in 64-pixel tiles, left runs 0..640 (11 columns) and top runs 0..1856 (30
        // rows).
        for (int top = 0; ok && top < size.height(); top += tile) {
            for (int left = 0; ok && left < size.width(); left += tile) {
                for (int y = 0; y < tile; ++y)
                    for (int x = 0; x < tile; ++x)
                        for (int c = 0; c < samples; ++c)
                            block[size_t((y * tile + x) * samples + c)]
                                = sample(qMin(left + x, size.width() - 1),
                                    qMin(top + y, size.height() - 1), c);
                // A tile is addressed by its top-left pixel, with depth and sample 0 for
                // contiguous samples.
                ok = TIFFWriteTile(tiff, block.data(), uint32_t(left), uint32_t(top), 0, 0) >= 0;
            }
        }
    } else {
        // One scan line of width * samples bytes, refilled for each row.
        std::vector<uint8_t> row(size_t(size.width() * samples));
        for (int y = 0; ok && y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                for (int c = 0; c < samples; ++c)
                    row[size_t(x * samples + c)] = sample(x, y, c);
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
        }
    }
    // Closing writes the directory. The result reports only the tile or scan line writes.
    TIFFClose(tiff);
    return ok;
}

// Where a field's middle lies in a picture of that size.
QPoint fieldMiddle(int field, const QSize &size)
{
    // The middle of column field % 4 and row field / 4, by integer division: x = (2c + 1) * w / 8
    // and y = (2r + 1) * h / 6. For field 5 in 1800 x 1200 that is (675, 600), which the sample
    // lambda of writeFields also places in field 5.
    return QPoint((2 * (field % kFieldColumns) + 1) * size.width() / (2 * kFieldColumns),
        (2 * (field / kFieldColumns) + 1) * size.height() / (2 * kFieldRows));
}

// The largest difference of two colours in any channel, alpha among them.
int colourDistance(QRgb a, QRgb b)
{
    // For example, (10, 20, 30, 255) against (12, 17, 30, 255) gives 3, the largest single-channel
    // gap.
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
        qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
}

// The display utility with a gate before each picture it makes away from the GUI thread: while
// `held`, a picture waits until the test lets one through, or the page stops its work.
class GatedUtility : public DisplayUtility
{
public:
    using DisplayUtility::DisplayUtility;
    // Records the calling thread and counts the start, then waits at the gate, then does the base
    // work and counts the end. A worker polls the gate every 10 ms, so a stop request ends its
    // wait soon. Each permit released lets one waiting picture through.
    QVector<QImage> transformImageToFit(const QString &image, const QStringList &profiles,
        const QSize &fit, QVector<ImageFault> *faults, const std::atomic<bool> *stop) override
    {
        // The kernel thread id, which threadLives looks up under /proc/self/task.
        worker = long(syscall(SYS_gettid));
        // Counted before the wait, so a test can wait for `started` to grow and know that a worker
        // has reached the gate.
        ++started;
        // Work on the GUI thread is not held: the test itself would wait behind it.
        const bool away = QThread::currentThread() != QCoreApplication::instance()->thread();
        // The wait ends when `held` is false, a permit is taken, or the stop flag is set. The base
        // call then gets the same stop flag.
        while (away && held && !gate.tryAcquire(1, 10)) {
            if (stop && stop->load())
                break;
        }
        const QVector<QImage> made
            = DisplayUtility::transformImageToFit(image, profiles, fit, faults, stop);
        // Counted after the base work returns, so finished equal to started means no call is
        // inside this method.
        ++finished;
        return made;
    }

    // False at first, so pictures made before a test sets it pass without waiting.
    std::atomic<bool> held {false};
    // Starts without permits. Tests release one permit per picture they let through.
    QSemaphore gate;
    std::atomic<int> started {0};
    std::atomic<int> finished {0};
    // The thread that made the last picture.
    std::atomic<long> worker {0};
};

// Whether the thread of this process with that id still runs.
bool threadLives(long id)
{
    // Linux procfs lists each live thread of the process by its id under /proc/self/task.
    return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(id));
}

// The before-and-after page as the launcher factory builds it.
struct ComparisonPage
{
    // `utility`: the run's own unless given.
    explicit ComparisonPage(DisplayRunRig &run, IDisplayUtility *utility = nullptr)
        : base(run.branch)
        , model(
              run.branch, utility ? utility : &run.utility, &run.manager, Utilities::getInstance())
        , view(&base, &model, window.areas)
    {
        // The window is shown so the view has real sizes and visibility, which area(), busy() and
        // the isVisible checks rely on.
        window.show();
    }
    QComboBox *list() const
    {
        // Widgets are found by object name, and a missing name gives a null pointer.
        return view.findChild<QComboBox *>(QStringLiteral("cmbSelectImage"));
    }
    QPushButton *button(const char *name) const
    {
        return view.findChild<QPushButton *>(QLatin1String(name));
    }
    // The picture asked for last is made, or refused.
    bool settle() const
    {
        // Processes events until the model stops transforming. It returns false after
        // kHangGuardMs, so a QVERIFY fails instead of the test hanging.
        return QTest::qWaitFor([this] { return !model.isTransforming(); }, kHangGuardMs);
    }
    // The label's pixmap, read by value. An empty pixmap gives a null image.
    QImage shown() const { return picture()->pixmap(Qt::ReturnByValue).toImage(); }
    QLabel *picture() const
    {
        return view.findChild<QLabel *>(QStringLiteral("lblBeforeAndAfterPicture"));
    }
    QLabel *busy() const { return view.findChild<QLabel *>(QStringLiteral("lblBusy")); }
    // The widget whose size the page fits pictures into. The size tests compare shown pictures
    // against it.
    QSize area() const { return view.findChild<QWidget *>(QStringLiteral("imageWidget"))->size(); }
    QPushButton *next() const
    {
        // Next belongs to the footer, so it is searched there and not among the view's children.
        return view.footer()->findChild<QPushButton *>(QStringLiteral("btnNext"));
    }
    // The picture of the user's own at `path`, chosen through "Custom image...".
    void chooseOwn(const QString &path)
    {
        // The chooser returns `path` without opening a dialog. The last entry of the list is
        // "Custom image...", and selecting it calls the chooser.
        view.setFileChooser(
            [path](QWidget *, const QString &, const QString &, const QString &) { return path; });
        list()->setCurrentIndex(list()->count() - 1);
    }

    // Members are built in this order and destroyed in reverse. The window exists before the view
    // takes its areas, and the view goes first, before the model and base it points to.
    WizardTestWindow window;
    BaseWizardPageModel base;
    DisplayBeforeAndAfterPageModel model;
    DisplayBeforeAndAfterPageView view;
};
} // namespace

// Before and after on the simulated display, and what the program puts back when it quits.
class BeforeAfterTest : public QObject
{
    Q_OBJECT

    DisplayTestWorld m_world;
    // The LUT taken from the last new profile, which verifyDisplay expects on the display in After
    // mode.
    QVector<quint16> m_newLut;

    // The save page's result: the new profile built, installed and remembered.
    void saveNewProfile(DisplayRunRig &run, const QString &name)
    {
        // A profile of the display as the calibration builds it, measured through a linear LUT.
        run.branch.profilePath = run.icc(name);
        // The display is put on its original profile with an identity LUT first, so the profile is
        // measured through a linear LUT.
        DisplaySimulation display;
        // A failing QVERIFY here returns only from this helper, and the calling test then goes on
        // to its own checks.
        QVERIFY(m_world.setState(run.kDisplay, run.originalPath, GammaTables::identity()));
        QVERIFY(m_world.simulation(run.kDisplay, display));
        QVERIFY(EngineProfile::build(display, run.branch.profilePath));
        QVector<unsigned short> lut;
        QVERIFY(DisplayProfileUtil::extractVideoLuts(run.branch.profilePath, lut));
        // Kept for verifyDisplay, which checks that the display's LUT equals it after the new
        // profile is applied.
        m_newLut = lut;
        // Installed and remembered as new, which is what the comparison page and the quit handler
        // read.
        QVERIFY(run.manager.InstallActivateMonitorProfile(run.branch.profilePath, run.kDisplay));
        run.manager.storeNewProfileByName(run.branch.profilePath);
    }

    // Checks both the default profile path and the LUT, because Before and After differ in each.
    void verifyDisplay(int display, const QString &profile, const QVector<quint16> &lut)
    {
        QCOMPARE(m_world.defaultProfile(display), profile);
        QCOMPARE(m_world.lut(display), lut);
    }

private slots:
    // PageAction is registered so it can travel through signals and QSignalSpy. The comparison
    // folder must hold Portrait.tif, which later tests copy.
    void initTestCase()
    {
        QVERIFY(m_world.isValid());
        qRegisterMetaType<PageAction>();
        QVERIFY(QFileInfo::exists(
            DisplayBeforeAndAfterPageModel::comparisonImagesFolder() + "Portrait.tif"));
    }
    // Runs before each test and each data row, so no CustomImage setting and no ICC file carries
    // over between tests.
    void init()
    {
        SettingsStore::open()->clear();
        QDir(m_world.iccFolder()).removeRecursively();
        QDir().mkpath(m_world.iccFolder());
    }

    void beforeAndAfterSwitchTheDisplay()
    {
        // After saveNewProfile the display is reset to its original profile and an identity LUT,
        // so the new profile found on it later comes from showing the page.
        DisplayRunRig run(m_world, 1);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        m_world.setState(run.kDisplay, run.originalPath, GammaTables::identity());
        // The transformed picture goes nowhere another user could read or replace it.
        const QFileInfo shared(QDir::temp().filePath(QStringLiteral("tranformed_image.tif")));
        // One second earlier, to allow for the coarse resolution of modification times. A file
        // older than this was not written by this page.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        ComparisonPage page(run);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        // Passes when the shared temporary file is absent, or older than the start of this test.
        QVERIFY(!shared.exists() || QFileInfo(shared.filePath()).lastModified() < start);

        // The pictures of the folder, then the load entry; the first picture through the new
        // profile, which is on the display.
        QComboBox *list = page.list();
        // Four entries: the comparison pictures, ending with the load entry at index 3.
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->itemText(0), QStringLiteral("Market.tif"));
        QCOMPARE(list->itemText(1), QStringLiteral("Portrait.tif"));
        QCOMPARE(list->itemText(3), QStringLiteral("Custom image..."));
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(page.button("btnAfter")->isChecked());
        // Previous is disabled on this page.
        QVERIFY(!page.view.footer()
                     ->findChild<QPushButton *>(QStringLiteral("btnPrevious"))
                     ->isEnabled());
        verifyDisplay(run.kDisplay, run.branch.profilePath, m_newLut);
        const QImage after = page.shown();
        // After mode shows exactly the model's after picture.
        QCOMPARE(after, page.model.afterPicture().toImage());

        // Before: the original profile on the display and the picture through it.
        QTest::mouseClick(page.button("btnBefore"), Qt::LeftButton);
        QVERIFY(page.button("btnBefore")->isChecked());
        QVERIFY(!page.button("btnAfter")->isChecked());
        verifyDisplay(run.kDisplay, run.originalPath, run.originalLut);
        const QImage before = page.shown();
        // More than 1 per channel on average, so the before and after pictures are clearly not the
        // same.
        QVERIFY(meanDifference(before, after) > 1.0);

        // Another picture keeps the mode: still Before.
        list->setCurrentIndex(1);
        QVERIFY(page.settle());
        verifyDisplay(run.kDisplay, run.originalPath, run.originalLut);
        QCOMPARE(page.shown(), page.model.beforePicture().toImage());
        // The view's remembered index follows the list.
        QCOMPARE(page.view.lastImageIndex(), 1);

        QTest::mouseClick(page.button("btnAfter"), Qt::LeftButton);
        verifyDisplay(run.kDisplay, run.branch.profilePath, m_newLut);

        // Leaving by Next after Before leaves the new profile installed.
        QTest::mouseClick(page.button("btnBefore"), Qt::LeftButton);
        // The spy is made before the click so it counts the page's completion.
        QSignalSpy completed(&page.model, &DisplayBeforeAndAfterPageModel::sgPageCompleted);
        QTest::mouseClick(page.view.footer()->findChild<QPushButton *>(QStringLiteral("btnNext")),
            Qt::LeftButton);
        QCOMPARE(completed.size(), 1);
        // Leaving from Before mode puts the new profile and its LUT back on the display.
        verifyDisplay(run.kDisplay, run.branch.profilePath, m_newLut);
    }

    // The new profile took the file of the display's own: Before shows the kept original and
    // leaves the new file as it is.
    void beforeShowsTheKeptOriginal()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        // The kept copy lives at the path the save page derives from the original. Its folder is
        // made first.
        const QString kept = DisplaySavePageModel::keptProfilePath(run.originalPath);
        QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
        // Removed first because QFile::copy fails when the destination exists.
        QFile::remove(kept);
        QVERIFY(QFile::copy(run.originalPath, kept));
        run.manager.storeOriginalProfileByName(kept);
        run.utility.saveOriginalProfileName(kept);
        saveNewProfile(run, QStringLiteral("Before.icc"));
        // The new profile's bytes are captured to check that Before leaves that file unchanged.
        const QByteArray newBytes = DisplayRunRig::bytes(run.branch.profilePath);

        ComparisonPage page(run);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        QTest::mouseClick(page.button("btnBefore"), Qt::LeftButton);
        QCOMPARE(m_world.lut(run.kDisplay), run.originalLut);
        QVERIFY(m_world.defaultProfile(run.kDisplay) != run.branch.profilePath);
        // Compared by bytes: the default profile is another file, holding the original's contents.
        QCOMPARE(DisplayRunRig::bytes(m_world.defaultProfile(run.kDisplay)), run.originalBytes);
        QCOMPARE(DisplayRunRig::bytes(run.branch.profilePath), newBytes);
        QTest::mouseClick(page.button("btnAfter"), Qt::LeftButton);
        verifyDisplay(run.kDisplay, run.branch.profilePath, m_newLut);
    }

    void withoutOriginalBeforeIsLinear()
    {
        DisplayRunRig run(m_world);
        // False, as in the originalKept column of quitPutsAProfileBack: no original is kept.
        QVERIFY(run.startRun(false));
        saveNewProfile(run, QStringLiteral("Office.icc"));
        ComparisonPage page(run);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        QTest::mouseClick(page.button("btnBefore"), Qt::LeftButton);
        // With no original, Before loads an identity LUT.
        QCOMPARE(m_world.lut(run.kDisplay), GammaTables::identity());
        // Before shows the same picture as After, since no original profile exists to make
        // another.
        QCOMPARE(page.shown(), page.model.afterPicture().toImage());
    }

    void customPictures()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        // An upper-case extension, which the page must still accept as a TIFF.
        const QString mine = m_world.filePath(QStringLiteral("Mine.TIFF"));
        QFile::remove(mine);
        QVERIFY(QFile::copy(
            DisplayBeforeAndAfterPageModel::comparisonImagesFolder() + "Portrait.tif", mine));
        const QString untagged = m_world.filePath(QStringLiteral("Untagged.tif"));
        // Saved with no colour space, so Qt embeds no profile and the page refuses the file.
        QVERIFY(QImage(QSize(40, 30), QImage::Format_RGB32).save(untagged, "TIFF"));

        ComparisonPage page(run);
        QString answer;
        QStringList folders;
        // Records the folder each dialog opens in and returns `answer`. An empty answer stands for
        // Cancel.
        page.view.setFileChooser(
            [&](QWidget *, const QString &, const QString &folder, const QString &) {
                folders << folder;
                return answer;
            });
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        QComboBox *list = page.list();
        // Portrait is chosen first, so a cancelled or refused choice has a picture other than the
        // default to return to.
        list->setCurrentIndex(1);
        QVERIFY(page.settle());

        // Cancelled: back to the picture shown before.
        answer.clear();
        list->setCurrentIndex(list->count() - 1);
        QVERIFY(page.settle());
        QCOMPARE(list->currentIndex(), 1);
        // With nothing remembered, the dialog opens in the home folder.
        QCOMPARE(folders.last(), QDir::homePath());

        // A picture whose profile cannot be read: the warning, nothing remembered.
        answer = untagged;
        // The boxes are answered OK, so a warning does not block the test.
        ModalBoxes boxes;
        boxes.answer({QStringLiteral("OK")});
        list->setCurrentIndex(list->count() - 1);
        QVERIFY(page.settle());
        // Waits until the warning has been shown and answered.
        QTRY_VERIFY_WITH_TIMEOUT(boxes.allAnswered(), kHangGuardMs);
        QCOMPARE(boxes.texts,
            QStringList {
                kCannotBeShown + QStringLiteral("The image has no embedded color profile.")});
        QCOMPARE(list->currentIndex(), 1);
        // A refused picture is not remembered.
        QVERIFY(!SettingsStore::open()->contains(QStringLiteral("CustomImage")));

        // A picture of the user's own joins the list, is remembered and becomes current.
        answer = mine;
        list->setCurrentIndex(list->count() - 1);
        QVERIFY(page.settle());
        QCOMPARE(SettingsStore::open()->value(QStringLiteral("CustomImage")).toString(), mine);
        // Adding the picture grows the list from 4 to 6 entries.
        QCOMPARE(list->count(), 6);
        QCOMPARE(list->currentText(), QStringLiteral("Mine.TIFF"));
        QCOMPARE(page.view.lastImageIndex(), list->currentIndex());

        // Loading it again only selects it; the dialog opens in its folder.
        list->setCurrentIndex(0);
        QVERIFY(page.settle());
        list->setCurrentIndex(list->count() - 1);
        QVERIFY(page.settle());
        // Once a picture is remembered, the dialog opens in that picture's folder.
        QCOMPARE(folders.last(), QFileInfo(mine).path());
        QCOMPARE(list->currentText(), QStringLiteral("Mine.TIFF"));
        // Choosing the same file again adds no entry.
        QCOMPARE(list->count(), 6);

        // A remembered picture that is gone is forgotten.
        QVERIFY(QFile::remove(mine));
        // Showing the page again rebuilds the list. The missing file is dropped and its setting
        // cleared, so the count returns to 4.
        page.view.showPage(PageActionPrevious);
        QVERIFY(page.settle());
        QCOMPARE(list->count(), 4);
        QVERIFY(!SettingsStore::open()->contains(QStringLiteral("CustomImage")));
    }

    // The real file dialog, as "Custom image..." opens it: the folder's TIFF files whatever the
    // letter case of their names, and no other file; the one chosen becomes the custom picture.
    void fileDialogListsTiffFilesInAnyCase()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        QDir folder(m_world.filePath(QStringLiteral("Holiday")));
        QVERIFY(folder.removeRecursively() && QDir().mkpath(folder.path()));
        // Four names that differ only in the case of their extension. The dialog must list all of
        // them.
        const QStringList tiffs {"a.tif", "B.TIFF", "c.Tiff", "d.tiff"};
        for (const QString &name : tiffs)
            QVERIFY(makePicture(folder.filePath(name), TiffWithProfile));
        // The PNG, the text file and the .bak file must not be listed, even though one of them is
        // a TIFF inside.
        QVERIFY(makePicture(folder.filePath(QStringLiteral("e.png")), PngFile));
        QVERIFY(makePicture(folder.filePath(QStringLiteral("notes.txt")), TextFile));
        QVERIFY(makePicture(folder.filePath(QStringLiteral("f.tif.bak")), TiffWithProfile));

        ComparisonPage page(run);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        QComboBox *list = page.list();

        // As a user does: types the folder, waits for its files, types the one to open.
        QStringList listed;
        bool loaded = false;
        QElapsedTimer guard;
        guard.start();
        // Timers use `driver` as context, so any still pending are dropped when it goes at the end
        // of the test.
        QObject driver; // ends the drive with the test
        // Declared before `again` so `again` can refer to it. `again` copies `drive` when called,
        // so `drive` must be assigned before the first call.
        std::function<void()> drive;
        const auto again = [&] { QTimer::singleShot(10, &driver, drive); };
        drive = [&] {
            // The dialog runs modally inside setCurrentIndex, so this polling runs from the
            // dialog's own event loop.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *name
                = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            // The dialog shows its files as a list or in columns.
            QAbstractItemView *view = nullptr;
            // Whichever of the two views is visible is the one in use. A later visible view
            // replaces an earlier one.
            for (const QString &shown : {QStringLiteral("listView"), QStringLiteral("treeView")}) {
                auto *files = dialog ? dialog->findChild<QAbstractItemView *>(shown) : nullptr;
                view = files && files->isVisible() ? files : view;
            }
            // After kHangGuardMs the dialog is rejected, so setCurrentIndex returns and the
            // comparisons fail instead of hanging.
            if (guard.elapsed() > kHangGuardMs) {
                if (dialog)
                    dialog->reject();
                return;
            }
            // The poll repeats until the dialog with this name, its file-name edit and a visible
            // view all exist.
            if (!dialog || dialog->objectName() != QLatin1String("imageFileDialog") || !name
                || !view) {
                again();
                return;
            }
            // Navigation happens once. directoryLoaded sets `loaded` when the folder's contents
            // arrive, and the connection dies with the dialog. Typing a folder into the name edit
            // and pressing Return moves the dialog there.
            if (listed.isEmpty() && !loaded
                && dialog->directory().absolutePath() != folder.absolutePath()) {
                connect(qobject_cast<QFileSystemModel *>(view->model()),
                    &QFileSystemModel::directoryLoaded, dialog,
                    [&](const QString &path) { loaded = loaded || QDir(path) == folder; });
                name->setText(folder.absolutePath());
                QTest::keyClick(name, Qt::Key_Return);
            }
            if (!loaded) {
                again();
                return;
            }
            // The rows under the view's root are the entries the dialog shows through its name
            // filter.
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            // Typing a name and pressing Return accepts that file and closes the dialog.
            name->setText(QStringLiteral("B.TIFF"));
            QTest::keyClick(name, Qt::Key_Return);
        };
        again();
        list->setCurrentIndex(list->count() - 1);
        QVERIFY(page.settle());

        // Sorted without regard to case, so the order is a, B, c, d as in `tiffs`.
        listed.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, tiffs);
        QCOMPARE(list->currentText(), QStringLiteral("B.TIFF"));
        QCOMPARE(SettingsStore::open()->value(QStringLiteral("CustomImage")).toString(),
            folder.filePath(QStringLiteral("B.TIFF")));
        QCOMPARE(page.shown(), page.model.afterPicture().toImage());
    }

    // A picture of the user's own that cannot be shown: the box says so and why, and the page
    // stays on the picture it showed.
    void refusedPictureSaysWhy_data()
    {
        // The kind is stored as int and cast back to PictureKind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box"); // empty: the picture is shown
        // Rows with an empty box expect the picture to be accepted.
        QTest::newRow("8-bit TIFF with a profile")
            << int(TiffWithProfile) << "Mine.tif" << QString();
        QTest::newRow("8-bit TIFF with a profile, in tiles")
            << int(TiledTiff) << "Tiled.tif" << QString();
        QTest::newRow("16-bit TIFF") << int(SixteenBitTiff) << "Deep.tif"
                                     << kCannotBeShown
                + "The image has 16 bits per color channel; only images of 8 bits per channel "
                  "can be shown.";
        QTest::newRow("no embedded profile")
            << int(TiffWithoutProfile) << "Bare.TIF"
            << kCannotBeShown + "The image has no embedded color profile.";
        QTest::newRow("grayscale TIFF") << int(GrayscaleTiff) << "Gray.tif"
                                        << kCannotBeShown
                + "The image is grayscale; this page shows only 8-bit RGB TIFF images with an "
                  "embedded color profile.";
        QTest::newRow("CMYK TIFF") << int(CmykTiff) << "Press.tif"
                                   << kCannotBeShown
                + "The image is CMYK; this page shows only 8-bit RGB TIFF images with an "
                  "embedded color profile.";
        QTest::newRow("palette TIFF") << int(PaletteTiff) << "Indexed.tif"
                                      << kCannotBeShown
                + "The image is not an RGB image; this page shows only 8-bit RGB TIFF images "
                  "with an embedded color profile.";
        // The only row whose box text has no kCannotBeShown prefix and ends after the first
        // sentence.
        QTest::newRow("embedded profile unreadable")
            << int(TiffWithUnreadableProfile) << "Scrambled.tif"
            << "The selected image file may have an embedded profile that cannot be read.";
        QTest::newRow("cut inside its embedded profile")
            << int(TiffCutInsideItsProfile) << "Cut.tif"
            << kCannotBeShown + "The file cannot be opened or read.";
        QTest::newRow("two photometric entries")
            << int(TiffWithPhotometricTwice) << "Twice.tif"
            << kCannotBeShown + "The file cannot be opened or read.";
        // A PNG under a TIFF name gets kRefusal and the reason, separated by a blank line.
        QTest::newRow("PNG named .tif")
            << int(PngFile) << "Photo.tif" << kRefusal + "\n\nThe file is not a TIFF image.";
        // The dangling symbolic link from makePicture.
        QTest::newRow("name of a file gone") << int(
            NameOfAFileGone) << "Gone.tif" << kCannotBeShown + "The file cannot be opened or read.";
    }
    void refusedPictureSaysWhy()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, box);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        QDir folder(m_world.filePath(QStringLiteral("Mine")));
        QVERIFY(folder.removeRecursively() && QDir().mkpath(folder.path()));
        const QString picture = folder.filePath(name);
        // The picture is written fresh into a folder that was emptied first.
        QVERIFY(makePicture(picture, PictureKind(kind)));

        ComparisonPage page(run);
        // Every choice through "Custom image..." returns this test's picture.
        page.view.setFileChooser(
            [&](QWidget *, const QString &, const QString &, const QString &) { return picture; });
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        QComboBox *list = page.list();
        // Kept to check that a refusal leaves the shown picture unchanged.
        const QImage shownBefore = page.shown();

        ModalBoxes boxes;
        boxes.answer({QStringLiteral("OK")});
        list->setCurrentIndex(list->count() - 1);
        QVERIFY(page.settle());
        if (box.isEmpty()) {
            QCOMPARE(boxes.texts, QStringList());
            // The 6 x 4 picture is not enlarged, so the after picture keeps kPictureSize.
            QCOMPARE(page.model.afterPicture().size(), kPictureSize);
            QCOMPARE(page.shown(), page.model.afterPicture().toImage());
            QCOMPARE(list->currentText(), name);
            QCOMPARE(
                SettingsStore::open()->value(QStringLiteral("CustomImage")).toString(), picture);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(boxes.allAnswered(), kHangGuardMs);
        QCOMPARE(boxes.titles, QStringList {QStringLiteral("Warning")});
        QCOMPARE(boxes.texts, QStringList {box});
        // After a refusal the list returns to index 0, the picture shown before.
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(page.shown(), shownBefore);
        QVERIFY(!SettingsStore::open()->contains(QStringLiteral("CustomImage")));
    }

    // A photo is made at the size the page shows it, each field in the colour the display's
    // original and new profile give it, as the picture whole would show it.
    void pictureIsMadeAtTheSizeShown_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("tile"); // 0: strips
        // 1800 x 1200 is wider than it is tall, in scan lines.
        QTest::newRow("landscape photo") << QSize(1800, 1200) << 3 << 0;
        // 700 and 1900 are not multiples of 64, so the edge tiles carry padding.
        QTest::newRow("portrait photo in tiles") << QSize(700, 1900) << 3 << 64;
        // Four samples, so alpha is compared too.
        QTest::newRow("photo with alpha") << QSize(1600, 1000) << 4 << 0;
        // Smaller than the area, so the picture keeps its own size.
        QTest::newRow("picture smaller than the page") << QSize(120, 80) << 3 << 0;
    }
    void pictureIsMadeAtTheSizeShown()
    {
        QFETCH(QSize, size);
        QFETCH(int, samples);
        QFETCH(int, tile);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        const QString photo = m_world.filePath(QStringLiteral("Fields.tif"));
        QVERIFY(writeFields(photo, size, samples, tile));
        // The whole picture through each profile, as the page made it before.
        const QString output = m_world.filePath(QStringLiteral("whole.tif"));
        // Each whole-picture result is turned into an image before the next call reuses the same
        // output file.
        const QImage afterWhole
            = run.utility.transformImage(photo, output, run.branch.profilePath).toImage();
        const QImage beforeWhole
            = run.utility.transformImage(photo, output, run.originalPath).toImage();
        // The reference is the full-size picture, not yet scaled to the area.
        QCOMPARE(afterWhole.size(), size);

        ComparisonPage page(run);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        page.chooseOwn(photo);
        QVERIFY(page.settle());
        QCOMPARE(page.list()->currentText(), QStringLiteral("Fields.tif"));

        const QSize area = page.area();
        const QImage after = page.shown();
        // A picture that fits is kept as it is, and a larger one is scaled down.
        if (size.width() <= area.width() && size.height() <= area.height()) {
            // Never made larger than it is; the label enlarges it as it always did.
            QCOMPARE(after.size(), size);
        } else {
            // It fills the area one way, keeps its proportions, and the label shows it 1:1.
            QVERIFY(after.width() <= area.width() && after.height() <= area.height());
            // At least one side reaches the area, so the picture fills it one way.
            QVERIFY(after.width() == area.width() || after.height() == area.height());
            // The cross product stays within one pixel's rounding. For 1800 x 1200 shown at 600 x
            // 399: 600 * 1200 - 399 * 1800 = 1800, which equals the 1800 allowed.
            QVERIFY(qAbs(after.width() * size.height() - after.height() * size.width())
                <= qMax(size.width(), size.height()));
            // The label is as large as the image, so it shows the picture 1:1.
            QCOMPARE(page.picture()->size(), after.size());
        }

        QTest::mouseClick(page.button("btnBefore"), Qt::LeftButton);
        const QImage before = page.shown();
        QCOMPARE(before.size(), after.size());
        bool profilesDiffer = false;
        // Each field's middle in the shown picture must match its middle in the whole picture
        // within 2 per channel, alpha included through ARGB32.
        for (int field = 0; field < kFieldColumns * kFieldRows; ++field) {
            const QPoint whole = fieldMiddle(field, size);
            const QPoint shown = fieldMiddle(field, after.size());
            const QRgb expectedAfter
                = afterWhole.convertToFormat(QImage::Format_ARGB32).pixel(whole);
            const QRgb expectedBefore
                = beforeWhole.convertToFormat(QImage::Format_ARGB32).pixel(whole);
            const QString where = QStringLiteral("field %1").arg(field);
            QVERIFY2(colourDistance(
                         after.convertToFormat(QImage::Format_ARGB32).pixel(shown), expectedAfter)
                    <= 2,
                qPrintable(where));
            QVERIFY2(colourDistance(
                         before.convertToFormat(QImage::Format_ARGB32).pixel(shown), expectedBefore)
                    <= 2,
                qPrintable(where));
            // At least one field must differ by more than 4 between the profiles, or the before
            // and after checks would prove nothing.
            profilesDiffer = profilesDiffer || colourDistance(expectedAfter, expectedBefore) > 4;
        }
        QVERIFY(profilesDiffer);
    }

    // While a photo is made the page says so and the window answers: an event posted after the
    // choice is handled first, and Before can be clicked.
    void windowAnswersWhileAPictureIsMade()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        const QString photo = m_world.filePath(QStringLiteral("Large.tif"));
        QVERIFY(writeFields(photo, QSize(2400, 1600), 3));
        // The gated utility replaces the run's own, so the test controls when work on a worker
        // thread ends.
        GatedUtility utility(run.extraction, nullptr);
        ComparisonPage page(run, &utility);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        // No work is pending after settling, so the busy label is hidden.
        QVERIFY(!page.busy()->isVisible());
        const QImage shownBefore = page.shown();

        QStringList happened;
        QObject::connect(&page.model, &DisplayBeforeAndAfterPageModel::sgImageTransformed,
            &page.model, [&] { happened << QStringLiteral("picture"); });
        // Set before the choice, so the worker waits at the gate.
        utility.held = true;
        page.chooseOwn(photo);
        // Posted after the choice. It is handled before the picture, which proves the GUI thread
        // was not busy making it.
        QTimer::singleShot(0, &page.view, [&] { happened << QStringLiteral("event"); });
        QVERIFY(page.busy()->isVisible());
        QCOMPARE(page.busy()->text(), QStringLiteral("Preparing the picture..."));
        QCOMPARE(page.view.cursor().shape(), Qt::BusyCursor);
        // The list shows what the page shows until the photo is made.
        QCOMPARE(page.list()->currentIndex(), 0);
        QVERIFY(QTest::qWaitFor([&] { return !happened.isEmpty(); }, kHangGuardMs));
        // Only the event has happened, because the picture is still held at the gate.
        QCOMPARE(happened, QStringList {QStringLiteral("event")});
        // Before works during the wait: the display switches and the current picture's before
        // version is shown.
        QTest::mouseClick(page.button("btnBefore"), Qt::LeftButton);
        verifyDisplay(run.kDisplay, run.originalPath, run.originalLut);
        QCOMPARE(page.shown(), page.model.beforePicture().toImage());
        QVERIFY(page.shown() != shownBefore);

        // One permit lets the held picture through.
        utility.gate.release();
        QVERIFY(page.settle());
        QCOMPARE(happened, (QStringList {QStringLiteral("event"), QStringLiteral("picture")}));
        QVERIFY(!page.busy()->isVisible());
        // The busy cursor is removed, and the view no longer sets a cursor of its own.
        QVERIFY(!page.view.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(page.list()->currentText(), QStringLiteral("Large.tif"));
        // Shown in the mode chosen meanwhile.
        QCOMPARE(page.shown(), page.model.beforePicture().toImage());
        QVERIFY(page.shown().width() <= page.area().width());
        QCOMPARE(SettingsStore::open()->value(QStringLiteral("CustomImage")).toString(), photo);
    }

    // A choice made while another picture is made wins.
    void laterChoiceWins_data()
    {
        QTest::addColumn<QString>("first"); // a file of the comparison folder, or "own"
        QTest::addColumn<QString>("second");
        QTest::newRow("Portrait, then Market") << "Portrait.tif"
                                               << "Market.tif";
        QTest::newRow("a photo of my own, then Portrait") << "own"
                                                          << "Portrait.tif";
        QTest::newRow("Portrait, then a photo of my own") << "Portrait.tif"
                                                          << "own";
    }
    void laterChoiceWins()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        const QString own = m_world.filePath(QStringLiteral("Wide.tif"));
        // 3000 x 600 is far wider than the comparison pictures, so the mean difference tells them
        // apart.
        QVERIFY(writeFields(own, QSize(3000, 600), 3));
        const auto path = [&](const QString &which) {
            return which == QLatin1String("own")
                ? own
                : DisplayBeforeAndAfterPageModel::comparisonImagesFolder() + which;
        };
        // The whole picture through the new profile, at the size shown.
        const QString output = m_world.filePath(QStringLiteral("whole.tif"));
        // The whole picture through the new profile, smoothly scaled to the shown size, then
        // compared with what the page shows.
        const auto differenceTo = [&](const QString &which, const QImage &shown) {
            const QImage whole
                = run.utility.transformImage(path(which), output, run.branch.profilePath).toImage();
            return meanDifference(
                shown, whole.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        };
        GatedUtility utility(run.extraction, nullptr);
        ComparisonPage page(run, &utility);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        QComboBox *list = page.list();
        // The first picture is shown by default.
        QCOMPARE(list->currentText(), QStringLiteral("Market.tif"));
        const auto choose = [&](const QString &which) {
            if (which == QLatin1String("own"))
                page.chooseOwn(own);
            else
                list->setCurrentIndex(list->findText(which));
        };

        // Taken before the first choice so the wait below sees that choice's work start.
        const int started = utility.started;
        QSignalSpy made(&page.model, &DisplayBeforeAndAfterPageModel::sgImageTransformed);
        utility.held = true;
        choose(first);
        // The first picture's work is held at the gate before the second choice is made.
        QVERIFY(QTest::qWaitFor([&] { return utility.started > started; }, kHangGuardMs));
        choose(second);
        // Two permits, enough for both choices' work. Only one sgImageTransformed is expected,
        // with true as its first argument.
        utility.gate.release(2);
        QVERIFY(page.settle());
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().first().toBool(), true);
        QCOMPARE(list->currentText(),
            second == QLatin1String("own") ? QStringLiteral("Wide.tif") : second);
        QCOMPARE(page.view.lastImageIndex(), list->currentIndex());
        const QImage shown = page.shown();
        QCOMPARE(shown, page.model.afterPicture().toImage());
        // The shown picture is less than half as far from the second choice as from the first.
        QVERIFY(differenceTo(second, shown) < differenceTo(first, shown) / 2);
        // Only a photo of the user's own is remembered, and only when it wins.
        QCOMPARE(SettingsStore::open()->contains(QStringLiteral("CustomImage")),
            second == QLatin1String("own"));
    }

    // Leaving the page while a photo is made: nothing comes of it, and no thread is left.
    void leavingWhileAPictureIsMade_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Next") << "next";
        QTest::newRow("another page shown over it") << "hidden";
        QTest::newRow("the page closed") << "closed";
    }
    void leavingWhileAPictureIsMade()
    {
        QFETCH(QString, how);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        const QString photo = m_world.filePath(QStringLiteral("Large.tif"));
        QVERIFY(writeFields(photo, QSize(2400, 1600), 3));
        GatedUtility utility(run.extraction, nullptr);
        // Held through a pointer so the "closed" row can destroy the page while a picture is held.
        auto page = std::make_unique<ComparisonPage>(run, &utility);
        page->view.showPage(PageActionNext);
        QVERIFY(page->settle());
        const QImage shownBefore = page->shown();
        QSignalSpy made(&page->model, &DisplayBeforeAndAfterPageModel::sgImageTransformed);
        ModalBoxes boxes;
        // Any box is answered OK so it cannot block. Later the test checks that none was shown.
        boxes.answer({QStringLiteral("OK")});

        utility.held = true;
        const int started = utility.started;
        page->chooseOwn(photo);
        QVERIFY(QTest::qWaitFor([&] { return utility.started > started; }, kHangGuardMs));
        // No permit is given here: a held worker leaves the gate only through the stop flag, so
        // destroying the page must stop its work.
        if (how == QLatin1String("closed")) {
            // The page goes while its picture is held: it waits for nothing.
            page.reset();
            // Its work ended before it went, and the thread that did it ends.
            QCOMPARE(utility.finished.load(), utility.started.load());
            QVERIFY(QTest::qWaitFor([&] { return !threadLives(utility.worker); }, kHangGuardMs));
            QVERIFY(!SettingsStore::open()->contains(QStringLiteral("CustomImage")));
            return;
        }
        if (how == QLatin1String("next"))
            QTest::mouseClick(page->next(), Qt::LeftButton);
        else
            page->window.areas.pageStack->setCurrentIndex(1);
        QVERIFY(!page->view.isVisible());
        // Leaving stops the page's transforming before the held work has ended.
        QVERIFY(!page->model.isTransforming());
        utility.gate.release();
        QVERIFY(QTest::qWaitFor([&] { return utility.finished == utility.started; }, kHangGuardMs));
        // Delivers any queued result before the spy and the boxes are checked.
        QCoreApplication::processEvents();
        QCOMPARE(made.size(), 0);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(page->shown(), shownBefore);
        QVERIFY(!SettingsStore::open()->contains(QStringLiteral("CustomImage")));
        // Leaving keeps the new profile on the display.
        verifyDisplay(run.kDisplay, run.branch.profilePath, m_newLut);
        page.reset();
        // The worker thread ends once the page is gone.
        QVERIFY(QTest::qWaitFor([&] { return !threadLives(utility.worker); }, kHangGuardMs));
    }

    // The image area grows after a photo is made: it is made again to fill it.
    void grownAreaMakesThePictureAgain()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        const QString photo = m_world.filePath(QStringLiteral("Large.tif"));
        // Larger than the area, so the picture is scaled down to fit it.
        QVERIFY(writeFields(photo, QSize(3000, 2000), 3));
        ComparisonPage page(run);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        page.chooseOwn(photo);
        QVERIFY(page.settle());
        const QSize small = page.shown().size();
        // The scaled picture touches the area in one direction.
        QVERIFY(small.width() == page.area().width() || small.height() == page.area().height());

        // Doubling the window grows the image area.
        page.window.resize(page.window.size() * 2);
        // Waits until the layout has given the area a clearly larger width.
        QVERIFY(QTest::qWaitFor(
            [&] { return page.area().width() > small.width() * 3 / 2; }, kHangGuardMs));
        // The picture is made again for the new area.
        QVERIFY(page.settle());
        const QSize large = page.shown().size();
        QVERIFY(large.width() > small.width() && large.height() > small.height());
        QVERIFY(large.width() == page.area().width() || large.height() == page.area().height());
        // The label matches the new picture, so it still shows 1:1.
        QCOMPARE(page.picture()->size(), large);
        QCOMPARE(page.list()->currentText(), QStringLiteral("Large.tif"));
    }

    void closingFromThisPageLeavesTheNewProfile()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        saveNewProfile(run, QStringLiteral("Office.icc"));
        ComparisonPage page(run);
        page.view.showPage(PageActionNext);
        QVERIFY(page.settle());
        // Before is selected first, so closing must switch the display back.
        QTest::mouseClick(page.button("btnBefore"), Qt::LeftButton);
        // Emitted directly, as the main window does when it closes.
        emit page.window.sgCloseMainWindow();
        verifyDisplay(run.kDisplay, run.branch.profilePath, m_newLut);
    }

    void quitPutsAProfileBack_data()
    {
        QTest::addColumn<bool>("originalKept");
        QTest::addColumn<bool>("newStored");
        QTest::addColumn<QString>("expected"); // "new", "original" or "untouched"
        // Neither an original nor a new profile exists, so the display keeps whatever is on it.
        QTest::newRow("nothing kept yet") << false << false << "untouched";
        QTest::newRow("original kept, no new profile") << true << false << "original";
        QTest::newRow("new profile installed") << true << true << "new";
        QTest::newRow("new profile without original") << false << true << "new";
    }
    // The rows cover kept original and stored new profile in all four combinations, and name which
    // state quit must leave.
    void quitPutsAProfileBack()
    {
        QFETCH(bool, originalKept);
        QFETCH(bool, newStored);
        QFETCH(QString, expected);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun(originalKept));
        if (newStored)
            saveNewProfile(run, QStringLiteral("Office.icc"));
        // Something else on the display by the time the program quits.
        const QVector<quint16> other = DisplayTestWorld::scaledLut(0.9, 0.5, 0.9);
        // A LUT unlike both the original and the new one, so the "untouched" case can be told
        // apart from the others.
        QVERIFY(m_world.setState(run.kDisplay, run.originalPath, other));

        // The measuring pages kept the screen saver away with a timer of the utilities.
        Utilities *utilities = Utilities::getInstance();
        // Counted first so the check after quitting compares against the same baseline.
        const int timers = utilities->findChildren<QTimer *>().size();
        utilities->deactivateScreenSaver();
        // Deactivating the screen saver adds one timer as a child of the utilities.
        QCOMPARE(utilities->findChildren<QTimer *>().size(), timers + 1);
        QuitDisplayHandler handler(&run.branch, &run.manager, &run.utility);
        handler.aboutToQuit();
        // Quitting removes that timer again.
        QCOMPARE(utilities->findChildren<QTimer *>().size(), timers);

        // A stored new profile wins, a kept original comes next, and otherwise the display keeps
        // the profile and LUT set above.
        if (expected == QLatin1String("new"))
            verifyDisplay(run.kDisplay, run.icc(QStringLiteral("Office.icc")), m_newLut);
        else if (expected == QLatin1String("original"))
            verifyDisplay(run.kDisplay, run.originalPath, run.originalLut);
        else
            verifyDisplay(run.kDisplay, run.originalPath, other);
    }
};

// Generates main, which runs each private slot in turn, calling init before each test and each
// data row.
QTEST_MAIN(BeforeAfterTest)
#include "tst_beforeafter.moc"
