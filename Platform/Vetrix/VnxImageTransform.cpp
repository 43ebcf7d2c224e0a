#include "VnxImageTransform.h"

#include "IccProfileFile.h"
#include "StatusOut.h"
#include "VnxUniStringObject.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr quint64 kMaxPixels = 64ull * 1024 * 1024;
// Tiles of up to 1024 x 1024 RGBA pixels pass whatever the picture's size; larger ones only in
// a picture at least as large.
constexpr quint64 kMaxSmallTileBytes = 4ull * 1024 * 1024;

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct ProfileCloser
{
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 3; // 3, or 4 with an alpha channel
    uint16_t orientation = ORIENTATION_TOPLEFT;
    std::vector<uint8_t> samples; // interleaved, rows in file order
    ProfileHandle profile;
};

// Each row of the picture, its samples interleaved, in file order.
using RowSink = std::function<void(uint32_t y, const uint8_t *row)>;

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Reads the rows of a strip picture, interleaving separate planes.
int readRows(TIFF *tiff, const Picture &picture, uint16_t planar, const std::atomic<bool> *stop,
    const RowSink &sink)
{
    const size_t rowBytes = size_t(picture.width) * size_t(picture.channels);
    if (TIFFScanlineSize(tiff) < tmsize_t(planar == PLANARCONFIG_CONTIG ? rowBytes : picture.width))
        return kVnxErrFile;
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)));
    std::vector<uint8_t> row(planar == PLANARCONFIG_CONTIG ? 0 : rowBytes);
    for (uint32_t y = 0; y < picture.height; ++y) {
        if (stopped(stop))
            return kVnxErrCancelled;
        if (planar == PLANARCONFIG_CONTIG) {
            if (TIFFReadScanline(tiff, line.data(), y, 0) < 0)
                return kVnxErrFile;
            sink(y, line.data());
            continue;
        }
        for (int c = 0; c < picture.channels; ++c) {
            if (TIFFReadScanline(tiff, line.data(), y, uint16_t(c)) < 0)
                return kVnxErrFile;
            for (uint32_t x = 0; x < picture.width; ++x)
                row[x * uint32_t(picture.channels) + uint32_t(c)] = line[x];
        }
        sink(y, row.data());
    }
    return kVnxNoErr;
}

// Reads the tiles of a tiled picture a row of tiles at a time, cutting the tiles that reach past
// its edges.
int readTiles(TIFF *tiff, const Picture &picture, uint16_t planar, const std::atomic<bool> *stop,
    const RowSink &sink)
{
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    const size_t channels = size_t(picture.channels);
    const size_t step = planar == PLANARCONFIG_CONTIG ? channels : 1;
    const int planes = planar == PLANARCONFIG_CONTIG ? 1 : picture.channels;
    const size_t rowBytes = size_t(picture.width) * channels;
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
    std::vector<uint8_t> band(size_t(std::min(tileLength, picture.height)) * rowBytes);
    for (uint32_t top = 0; top < picture.height; top += tileLength) {
        const uint32_t rows = std::min(tileLength, picture.height - top);
        for (uint32_t left = 0; left < picture.width; left += tileWidth) {
            const uint32_t columns = std::min(tileWidth, picture.width - left);
            for (int plane = 0; plane < planes; ++plane) {
                if (stopped(stop))
                    return kVnxErrCancelled;
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, uint16_t(plane)) < 0)
                    return kVnxErrFile;
                for (uint32_t r = 0; r < rows; ++r) {
                    const uint8_t *from = tile.data() + size_t(r) * tileWidth * step;
                    uint8_t *to = band.data() + size_t(r) * rowBytes + size_t(left) * channels;
                    if (planar == PLANARCONFIG_CONTIG) {
                        std::copy(from, from + columns * channels, to);
                        continue;
                    }
                    for (uint32_t x = 0; x < columns; ++x)
                        to[x * channels + size_t(plane)] = from[x];
                }
            }
        }
        for (uint32_t r = 0; r < rows; ++r)
            sink(top + r, band.data() + size_t(r) * rowBytes);
    }
    return kVnxNoErr;
}

// Every strip's or tile's bytes must lie within the file and, uncompressed, hold it whole: a
// header that declares a large picture over a few bytes is refused before anything is allocated.
// A tile is read whole, so one may not be larger than the picture unless it is small.
bool blocksFitFile(TIFF *tiff, quint64 fileSize, const Picture &picture, uint16_t planar)
{
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t blocks = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (blocks == 0)
        return false;
    quint64 total = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const quint64 offset = TIFFGetStrileOffset(tiff, b);
        const quint64 bytes = TIFFGetStrileByteCount(tiff, b);
        if (bytes == 0 || offset > fileSize || bytes > fileSize - offset)
            return false;
        total += bytes;
    }
    const quint64 planes = planar == PLANARCONFIG_CONTIG ? 1 : quint64(picture.channels);
    quint64 needed = 0;
    if (tiled) {
        uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
        const tmsize_t tile = TIFFTileSize(tiff);
        const quint64 pictureBytes
            = quint64(picture.width) * picture.height * quint64(picture.channels);
        const quint64 tileSamples = quint64(tileWidth) * tileLength * quint64(picture.channels);
        if (tile <= 0 || quint64(tile) < tileSamples / planes
            || quint64(tile) > std::max(kMaxSmallTileBytes, pictureBytes))
            return false;
        needed = quint64(tile) * blocks;
    } else {
        const tmsize_t line = TIFFScanlineSize(tiff);
        if (line <= 0)
            return false;
        needed = quint64(line) * picture.height * planes;
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression != COMPRESSION_NONE || total >= needed;
}

// libtiff reports through handlers that print; the status codes say enough. Set once: pictures
// may be read on more than one thread.
void quiet(const char *, const char *, va_list) { }

void quietTiff()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(quiet);
        TIFFSetWarningHandler(quiet);
    });
}

// Opens the picture and checks everything read before its samples; the handle in `tiff`.
int openPicture(const QString &path, TiffHandle &tiff, Picture &picture, uint16_t &planar)
{
    quietTiff();
    tiff.reset(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff)
        return kVnxErrFile;
    uint16_t bits = 0, samples = 0, photometric = 0;
    planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &picture.orientation);
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        return kVnxErrFile;
    if (bits == 16)
        return kVnxErr16BitImage;
    if (bits != 8 || photometric != PHOTOMETRIC_RGB || samples < 3 || samples > 4)
        return kVnxErrColorSpace;
    uint32_t iccSize = 0;
    void *iccData = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccSize, &iccData) || iccSize == 0)
        return kVnxErrNoEmbeddedProfile;
    picture.profile.reset(cmsOpenProfileFromMem(iccData, iccSize));
    if (!picture.profile)
        return kVnxErrProfile;
    if (cmsGetColorSpace(picture.profile.get()) != cmsSigRgbData)
        return kVnxErrColorSpace;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &picture.width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &picture.height);
    if (picture.width == 0 || picture.height == 0)
        return kVnxErrFile;
    if (quint64(picture.width) * picture.height > kMaxPixels)
        return kVnxErrLimit;
    picture.channels = samples;
    if (!blocksFitFile(tiff.get(), quint64(QFileInfo(path).size()), picture, planar))
        return kVnxErrFile;
    return kVnxNoErr;
}

// Hands every row of an opened picture to `sink`, in file order.
int readSamples(TIFF *tiff, const Picture &picture, uint16_t planar, const std::atomic<bool> *stop,
    const RowSink &sink)
{
    return TIFFIsTiled(tiff) ? readTiles(tiff, picture, planar, stop, sink)
                             : readRows(tiff, picture, planar, stop, sink);
}

int readPicture(const QString &path, Picture &picture)
{
    TiffHandle tiff;
    uint16_t planar = PLANARCONFIG_CONTIG;
    const int opened = openPicture(path, tiff, picture, planar);
    if (opened != kVnxNoErr)
        return opened;
    const size_t rowBytes = size_t(picture.width) * size_t(picture.channels);
    picture.samples.resize(rowBytes * picture.height);
    return readSamples(tiff.get(), picture, planar, nullptr, [&](uint32_t y, const uint8_t *row) {
        std::copy(row, row + rowBytes, picture.samples.data() + y * rowBytes);
    });
}

// The mean of the source pixels each pixel of a smaller picture covers, gathered row by row as
// the source is read. With an alpha channel, colours count by their alpha, so that what cannot
// be seen does not tint what can.
class Reduction
{
public:
    Reduction(uint32_t width, uint32_t height, uint32_t toWidth, uint32_t toHeight, int channels)
        : _height(height)
        , _toWidth(toWidth)
        , _toHeight(toHeight)
        , _channels(size_t(channels))
        , _columnOf(width)
        , _columnCount(toWidth, 0)
        , _sums(size_t(toWidth) * size_t(channels), 0)
        , _samples(size_t(toWidth) * toHeight * size_t(channels))
    {
        for (uint32_t x = 0; x < width; ++x) {
            _columnOf[x] = uint32_t(quint64(x) * toWidth / width);
            ++_columnCount[_columnOf[x]];
        }
    }

    void add(uint32_t y, const uint8_t *row)
    {
        const uint32_t target = uint32_t(quint64(y) * _toHeight / _height);
        if (target != _row)
            flush();
        _row = target;
        ++_rowsGathered;
        const size_t width = _columnOf.size();
        if (_channels == 3) {
            for (size_t x = 0; x < width; ++x, row += 3) {
                quint64 *sum = &_sums[_columnOf[x] * 3];
                sum[0] += row[0];
                sum[1] += row[1];
                sum[2] += row[2];
            }
            return;
        }
        for (size_t x = 0; x < width; ++x, row += 4) {
            quint64 *sum = &_sums[_columnOf[x] * 4];
            const quint64 alpha = row[3];
            sum[0] += row[0] * alpha;
            sum[1] += row[1] * alpha;
            sum[2] += row[2] * alpha;
            sum[3] += alpha;
        }
    }

    // The smaller picture, once every source row is in.
    std::vector<uint8_t> &samples()
    {
        flush();
        return _samples;
    }

private:
    void flush()
    {
        if (_rowsGathered == 0)
            return;
        uint8_t *out = _samples.data() + size_t(_row) * _toWidth * _channels;
        for (size_t x = 0; x < _toWidth; ++x) {
            quint64 *sum = &_sums[x * _channels];
            const quint64 pixels = quint64(_columnCount[x]) * _rowsGathered;
            if (_channels == 3) {
                for (size_t c = 0; c < 3; ++c)
                    out[x * 3 + c] = uint8_t((sum[c] + pixels / 2) / pixels);
            } else {
                const quint64 alpha = sum[3];
                for (size_t c = 0; c < 3; ++c)
                    out[x * 4 + c] = alpha ? uint8_t((sum[c] + alpha / 2) / alpha) : 0;
                out[x * 4 + 3] = uint8_t((alpha + pixels / 2) / pixels);
            }
            std::fill(sum, sum + _channels, 0);
        }
        _rowsGathered = 0;
    }

    uint32_t _height;
    uint32_t _toWidth;
    uint32_t _toHeight;
    size_t _channels;
    std::vector<uint32_t> _columnOf;
    std::vector<uint32_t> _columnCount;
    std::vector<quint64> _sums;
    std::vector<uint8_t> _samples;
    uint32_t _row = 0;
    quint64 _rowsGathered = 0;
};

// The size of a picture fitted into the box, never enlarged; a box of no size keeps it.
void fittedSize(uint32_t width, uint32_t height, int boxWidth, int boxHeight, uint32_t &toWidth,
    uint32_t &toHeight)
{
    toWidth = width;
    toHeight = height;
    if (boxWidth <= 0 || boxHeight <= 0
        || (width <= uint32_t(boxWidth) && height <= uint32_t(boxHeight)))
        return;
    const double scale = std::min(double(boxWidth) / width, double(boxHeight) / height);
    toWidth = uint32_t(std::clamp<double>(std::round(width * scale), 1.0, boxWidth));
    toHeight = uint32_t(std::clamp<double>(std::round(height * scale), 1.0, boxHeight));
}

// Whether a picture of that TIFF orientation is stored on its side: its rows are shown as columns.
bool storedOnItsSide(uint16_t orientation)
{
    return orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
}

// The samples of a picture of `width` x `height` as it is to be seen: turned and mirrored as its
// TIFF orientation says, rows top first.
std::vector<uint8_t> upright(const std::vector<uint8_t> &samples, uint32_t width, uint32_t height,
    int channels, uint16_t orientation)
{
    if (orientation <= ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        return samples;
    const bool onItsSide = storedOnItsSide(orientation);
    const uint32_t shownWidth = onItsSide ? height : width;
    const uint32_t shownHeight = onItsSide ? width : height;
    std::vector<uint8_t> shown(samples.size());
    for (uint32_t row = 0; row < shownHeight; ++row) {
        for (uint32_t column = 0; column < shownWidth; ++column) {
            // Where the pixel seen at (column, row) is stored.
            uint32_t x = column, y = row;
            switch (orientation) {
            case ORIENTATION_TOPRIGHT:
                x = width - 1 - column;
                break;
            case ORIENTATION_BOTRIGHT:
                x = width - 1 - column;
                y = height - 1 - row;
                break;
            case ORIENTATION_BOTLEFT:
                y = height - 1 - row;
                break;
            case ORIENTATION_LEFTTOP:
                x = row;
                y = column;
                break;
            case ORIENTATION_RIGHTTOP:
                x = row;
                y = height - 1 - column;
                break;
            case ORIENTATION_RIGHTBOT:
                x = width - 1 - row;
                y = height - 1 - column;
                break;
            case ORIENTATION_LEFTBOT:
                x = width - 1 - row;
                y = column;
                break;
            default:
                break;
            }
            std::copy_n(samples.data() + (size_t(y) * width + x) * size_t(channels),
                size_t(channels),
                shown.data() + (size_t(row) * shownWidth + column) * size_t(channels));
        }
    }
    return shown;
}

// A display profile as the transform uses it: RGB, with its bytes for embedding.
int openDisplayProfile(const QString &path, QByteArray &bytes, ProfileHandle &display)
{
    cmsHPROFILE raw = nullptr;
    int result = IccProfileFile::read(path, bytes);
    if (result == kVnxNoErr)
        result = IccProfileFile::open(bytes, raw);
    display.reset(raw);
    if (result != kVnxNoErr)
        return result;
    return cmsGetColorSpace(display.get()) == cmsSigRgbData ? kVnxNoErr : kVnxErrColorSpace;
}

// Converts the samples in place from the picture's embedded profile to the display's.
int convert(const Picture &picture, void *display, std::vector<uint8_t> &samples)
{
    const bool alpha = picture.channels == 4;
    cmsHTRANSFORM transform
        = cmsCreateTransform(picture.profile.get(), alpha ? TYPE_RGBA_8 : TYPE_RGB_8, display,
            alpha ? TYPE_RGBA_8 : TYPE_RGB_8, INTENT_PERCEPTUAL, alpha ? cmsFLAGS_COPY_ALPHA : 0);
    if (!transform)
        return kVnxErrProfile;
    const size_t pixels = samples.size() / size_t(picture.channels);
    cmsDoTransform(transform, samples.data(), samples.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(transform);
    return kVnxNoErr;
}

int writePicture(const QString &path, const Picture &picture, const QByteArray &profile)
{
    // The save file writes beside the destination and renames over it on commit, so a failure
    // never leaves a half-written picture; a new picture gets a new file's permissions and a
    // replaced one keeps its own.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return kVnxErrWrite;
    // libtiff closes the descriptor it is given; the save file still needs its own.
    const int descriptor = dup(file.handle());
    if (descriptor < 0)
        return kVnxErrWrite;
    const int channels = picture.channels;
    {
        TiffHandle tiff(TIFFFdOpen(descriptor, QFile::encodeName(path).constData(), "w"));
        if (!tiff) {
            close(descriptor);
            return kVnxErrWrite;
        }
        TIFF *t = tiff.get();
        const uint16_t extraType = EXTRASAMPLE_UNASSALPHA;
        bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, picture.width)
            && TIFFSetField(t, TIFFTAG_IMAGELENGTH, picture.height)
            && TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8)
            && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels)
            && TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
            && TIFFSetField(t, TIFFTAG_ORIENTATION, picture.orientation)
            && TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
            && TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
            && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0))
            && TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
        if (ok && channels == 4)
            ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extraType);
        const size_t rowBytes = size_t(picture.width) * channels;
        for (uint32_t y = 0; ok && y < picture.height; ++y) {
            auto *row = const_cast<uint8_t *>(picture.samples.data() + y * rowBytes);
            ok = TIFFWriteScanline(t, row, y, 0) >= 0;
        }
        // The last strip and the directory are written here; closing would drop a failure.
        ok = ok && TIFFFlush(t) == 1;
        if (!ok)
            return kVnxErrWrite;
    }
    return file.commit() ? kVnxNoErr : kVnxErrWrite;
}

} // namespace

void VnxImageTransform(const VnxUniString *imagePath, const VnxUniString *profilePath,
    const VnxUniString *outputPath, int *status)
{
    const QString image = VnxUniStringObject::text(imagePath);
    const QString profilePathText = VnxUniStringObject::text(profilePath);
    const QString output = VnxUniStringObject::text(outputPath);
    if (image.isEmpty() || profilePathText.isEmpty() || output.isEmpty()) {
        setStatus(status, kVnxErrParam);
        return;
    }
    // Read once: the bytes embedded in the picture are those of the profile applied.
    QByteArray profileBytes;
    ProfileHandle display;
    int result = openDisplayProfile(profilePathText, profileBytes, display);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return;
    }
    Picture picture;
    result = readPicture(image, picture);
    if (result == kVnxNoErr)
        result = convert(picture, display.get(), picture.samples);
    if (result == kVnxNoErr)
        result = writePicture(output, picture, profileBytes);
    setStatus(status, result);
}

void VnxImageTransformToFit(const VnxUniString *imagePath, const VnxUniString *const *profilePaths,
    int count, int fitWidth, int fitHeight, const std::atomic<bool> *stop, VnxRenderedImage *images,
    int *statuses, int *status)
{
    if (count < 0 || (count > 0 && (!profilePaths || !images || !statuses))) {
        setStatus(status, kVnxErrParam);
        return;
    }
    const QString image = VnxUniStringObject::text(imagePath);
    std::vector<ProfileHandle> displays(static_cast<size_t>(count));
    bool anyDisplay = false;
    for (int i = 0; i < count; ++i) {
        images[i] = VnxRenderedImage();
        const QString path = VnxUniStringObject::text(profilePaths[i]);
        QByteArray bytes;
        statuses[i] = image.isEmpty() || path.isEmpty()
            ? kVnxErrParam
            : openDisplayProfile(path, bytes, displays[size_t(i)]);
        anyDisplay = anyDisplay || statuses[i] == kVnxNoErr;
    }
    setStatus(status, kVnxNoErr);
    if (!anyDisplay)
        return;
    // What befalls the picture befalls it through every display profile that could be opened.
    const auto pictureStatus = [&](int result) {
        for (int i = 0; i < count; ++i) {
            if (statuses[i] == kVnxNoErr)
                statuses[i] = result;
        }
        if (result == kVnxErrCancelled)
            setStatus(status, result);
    };

    Picture picture;
    TiffHandle tiff;
    uint16_t planar = PLANARCONFIG_CONTIG;
    int result = openPicture(image, tiff, picture, planar);
    if (result != kVnxNoErr) {
        pictureStatus(result);
        return;
    }
    uint32_t width = 0, height = 0;
    // A picture stored on its side fills the box once turned.
    const bool onItsSide = storedOnItsSide(picture.orientation);
    fittedSize(picture.width, picture.height, onItsSide ? fitHeight : fitWidth,
        onItsSide ? fitWidth : fitHeight, width, height);
    Reduction reduction(picture.width, picture.height, width, height, picture.channels);
    result = readSamples(tiff.get(), picture, planar, stop,
        [&](uint32_t y, const uint8_t *row) { reduction.add(y, row); });
    tiff.reset();
    if (result == kVnxNoErr && stopped(stop))
        result = kVnxErrCancelled;
    if (result != kVnxNoErr) {
        pictureStatus(result);
        return;
    }
    const std::vector<uint8_t> reduced
        = upright(reduction.samples(), width, height, picture.channels, picture.orientation);
    for (int i = 0; i < count; ++i) {
        if (statuses[i] != kVnxNoErr)
            continue;
        VnxRenderedImage &rendered = images[i];
        rendered.samples = reduced;
        statuses[i] = convert(picture, displays[size_t(i)].get(), rendered.samples);
        if (statuses[i] != kVnxNoErr) {
            rendered = VnxRenderedImage();
            continue;
        }
        rendered.width = int(onItsSide ? height : width);
        rendered.height = int(onItsSide ? width : height);
        rendered.channels = picture.channels;
    }
}
