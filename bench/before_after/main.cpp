// Benchmark: the before-and-after page's picture path with camera photos. For a 6000 x 4000 and
// an 8000 x 8000 8-bit RGB TIFF with an sRGB profile, written here with every pixel a colour of
// its own (a smooth picture would let LittleCMS answer most pixels from its last one), it times
// a choice of the picture until the page shows it, and the longest time the GUI thread keeps an
// event waiting meanwhile. Beside the page as it is, the path the page took before it made its
// pictures away from the GUI thread: both pictures made full size and loaded as pixmaps there,
// the label scaling them down.
//
//   before_after [runs]     (QT_QPA_PLATFORM=offscreen unless another platform is named)
#include "DisplayBeforeAndAfterPageModel.h"
#include "DisplayBeforeAndAfterPageView.h"
#include "DisplayRunRig.h"
#include "EngineProfile.h"
#include "WizardTestWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <tiffio.h>
#include <vector>

namespace {

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A photo as a camera gives it: light and colour changing across the frame, and grain, so that
// no pixel is the one before it.
bool writePhoto(const QString &path, int width, int height, const QByteArray &profile)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    std::vector<uint8_t> row(size_t(width) * 3);
    uint32_t grain = 2463534242u;
    bool ok = true;
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int base[3] = {
                x * 200 / width + 20, y * 200 / height + 20, (x + y) * 200 / (width + height) + 20};
            for (int c = 0; c < 3; ++c) {
                grain ^= grain << 13;
                grain ^= grain >> 17;
                grain ^= grain << 5;
                row[size_t(x) * 3 + size_t(c)]
                    = uint8_t(qBound(0, base[c] + int(grain % 33) - 16, 255));
            }
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

// The longest time a posted event waits for the GUI thread: what a click would wait.
class BusyProbe
{
public:
    explicit BusyProbe(QObject *guiObject)
        : _receiver(guiObject)
    { }

    void start()
    {
        _state = std::make_shared<State>();
        _thread = std::thread([state = _state, receiver = _receiver] {
            while (state->running) {
                const double sent = nowMs();
                state->outstandingSince = sent;
                QMetaObject::invokeMethod(
                    receiver,
                    [state, sent] {
                        state->longest = std::max(state->longest.load(), nowMs() - sent);
                        state->outstandingSince = 0.0;
                    },
                    Qt::QueuedConnection);
                while (state->running && state->outstandingSince.load() != 0.0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    // Called on the GUI thread: an event still waiting counts until now.
    double stop()
    {
        _state->running = false;
        _thread.join();
        const double waiting = _state->outstandingSince.load();
        if (waiting != 0.0)
            _state->longest = std::max(_state->longest.load(), nowMs() - waiting);
        return _state->longest;
    }

private:
    struct State
    {
        std::atomic<bool> running {true};
        std::atomic<double> outstandingSince {0.0};
        std::atomic<double> longest {0.0};
    };
    QObject *_receiver;
    std::shared_ptr<State> _state;
    std::thread _thread;
};

struct Figures
{
    double shownMs = -1.0;
    double busyMs = -1.0;
};

// Runs `choose` from the event loop, which ends it once the page shows the picture.
Figures measure(const std::function<void(QEventLoop &)> &choose)
{
    QObject receiver;
    BusyProbe probe(&receiver);
    QEventLoop loop;
    double start = 0.0;
    probe.start();
    QTimer::singleShot(0, &receiver, [&] {
        start = nowMs();
        choose(loop);
    });
    // A hang guard only.
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    Figures figures;
    figures.shownMs = nowMs() - start;
    figures.busyMs = probe.stop();
    return figures;
}

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Bench
{
    DisplayTestWorld world;
    std::unique_ptr<DisplayRunRig> run;

    // The save page's result: the new profile built, installed and remembered.
    bool saveNewProfile()
    {
        run->branch.profilePath = run->icc(QStringLiteral("Office.icc"));
        DisplaySimulation display;
        if (!world.setState(run->kDisplay, run->originalPath, GammaTables::identity())
            || !world.simulation(run->kDisplay, display)
            || !EngineProfile::build(display, run->branch.profilePath)
            || !run->manager.InstallActivateMonitorProfile(run->branch.profilePath, run->kDisplay))
            return false;
        run->manager.storeNewProfileByName(run->branch.profilePath);
        return true;
    }

    // The page before: both pictures full size through the colour library's file output,
    // loaded as pixmaps, the new profile installed, the label scaling the picture to its size.
    Figures presentPath(const QString &photo, const QSize &area)
    {
        QWidget page;
        page.resize(area);
        QLabel label(&page);
        label.setScaledContents(true);
        QTemporaryDir output;
        const QString transformed = output.filePath(QStringLiteral("tranformed_image.tif"));
        return measure([&](QEventLoop &loop) {
            const QString newProfile = run->branch.profilePath;
            const QPixmap after = run->utility.transformImage(photo, transformed, newProfile);
            QPixmap before = run->utility.transformImage(
                photo, transformed, run->manager.getOriginalProfileName());
            if (before.isNull())
                before = run->utility.transformImage(photo, transformed, newProfile);
            run->manager.InstallActivateMonitorProfile(newProfile, run->kDisplay);
            label.setPixmap(after);
            const double scale = qMin(
                double(area.width()) / after.width(), double(area.height()) / after.height());
            label.resize(int(after.width() * scale), int(after.height() * scale));
            label.grab();
            loop.quit();
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1;
    qRegisterMetaType<PageAction>();

    Bench bench;
    bench.run = std::make_unique<DisplayRunRig>(bench.world);
    if (!bench.world.isValid() || !bench.run->startRun() || !bench.saveNewProfile()) {
        std::fprintf(stderr, "before_after: the simulated run could not be set up\n");
        return 1;
    }
    QTemporaryDir photos;
    QFile srgb(QCoreApplication::applicationDirPath()
        + QStringLiteral("/share/Profiles/sRGB-Profile.icc"));
    if (!photos.isValid() || !srgb.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "before_after: no folder for the photos, or no sRGB profile\n");
        return 1;
    }
    const QByteArray srgbBytes = srgb.readAll();

    WizardTestWindow window;
    BaseWizardPageModel base(bench.run->branch);
    DisplayBeforeAndAfterPageModel model(
        bench.run->branch, &bench.run->utility, &bench.run->manager, Utilities::getInstance());
    DisplayBeforeAndAfterPageView view(&base, &model, window.areas);
    window.show();
    view.showPage(PageActionNext);
    waitUntil([&] { return !model.isTransforming(); });
    auto *list = view.findChild<QComboBox *>(QStringLiteral("cmbSelectImage"));
    auto *label = view.findChild<QLabel *>(QStringLiteral("lblBeforeAndAfterPicture"));
    const QSize area = view.findChild<QWidget *>(QStringLiteral("imageWidget"))->size();

    std::printf("The picture chosen until the page shows it, and the longest wait of the GUI "
                "thread meanwhile (image area %dx%d, %d run(s) each)\n",
        area.width(), area.height(), runs);
    std::printf("%-26s %-8s %12s %22s\n", "picture", "path", "shown (ms)", "GUI busy at most (ms)");
    const QSize sizes[] = {QSize(6000, 4000), QSize(8000, 8000)};
    for (const QSize &size : sizes) {
        const QString photo = photos.filePath(
            QStringLiteral("photo-%1x%2.tif").arg(size.width()).arg(size.height()));
        if (!writePhoto(photo, size.width(), size.height(), srgbBytes)) {
            std::fprintf(stderr, "before_after: %s cannot be written\n", qPrintable(photo));
            return 1;
        }
        const QString name = QStringLiteral("%1x%2 photo").arg(size.width()).arg(size.height());
        for (int run = 0; run < runs; ++run) {
            view.setFileChooser([&](QWidget *, const QString &, const QString &, const QString &) {
                return photo;
            });
            const Figures page = measure([&](QEventLoop &loop) {
                QObject::connect(&model, &DisplayBeforeAndAfterPageModel::sgImageTransformed, &loop,
                    [&loop, label] {
                        label->grab();
                        loop.quit();
                    });
                list->setCurrentIndex(list->count() - 1);
            });
            std::printf("%-26s %-8s %12.0f %22.0f   (%dx%d shown)\n", qPrintable(name), "page",
                page.shownMs, page.busyMs, model.afterPicture().width(),
                model.afterPicture().height());
            std::fflush(stdout);
        }
        for (int run = 0; run < runs; ++run) {
            const Figures present = bench.presentPath(photo, area);
            std::printf("%-26s %-8s %12.0f %22.0f\n", qPrintable(name), "before", present.shownMs,
                present.busyMs);
            std::fflush(stdout);
        }
        QFile::remove(photo);
    }
    return 0;
}
