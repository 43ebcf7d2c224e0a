#include "VnxImageTransform.h"

#include "IccProfileFile.h"
#include "StatusOut.h"
#include "VnxUniStringObject.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <tiffio.h>
#include <unistd.h>

#include <memory>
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

// Reads the rows of a strip picture, interleaving separate planes.
bool readRows(TIFF *tiff, Picture &picture, uint16_t planar)
{
    const size_t rowBytes = size_t(picture.width) * size_t(picture.channels);
    if (TIFFScanlineSize(tiff) < tmsize_t(planar == PLANARCONFIG_CONTIG ? rowBytes : picture.width))
        return false;
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)));
    for (uint32_t y = 0; y < picture.height; ++y) {
        uint8_t *row = picture.samples.data() + y * rowBytes;
        if (planar == PLANARCONFIG_CONTIG) {
            if (TIFFReadScanline(tiff, line.data(), y, 0) < 0)
                return false;
            std::copy(line.begin(), line.begin() + long(rowBytes), row);
            continue;
        }
        for (int c = 0; c < picture.channels; ++c) {
            if (TIFFReadScanline(tiff, line.data(), y, uint16_t(c)) < 0)
                return false;
            for (uint32_t x = 0; x < picture.width; ++x)
                row[x * uint32_t(picture.channels) + uint32_t(c)] = line[x];
        }
    }
    return true;
}

// Reads the tiles of a tiled picture into its rows, cutting the tiles that reach past its edges.
bool readTiles(TIFF *tiff, Picture &picture, uint16_t planar)
{
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    const size_t channels = size_t(picture.channels);
    const size_t step = planar == PLANARCONFIG_CONTIG ? channels : 1;
    const int planes = planar == PLANARCONFIG_CONTIG ? 1 : picture.channels;
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
    for (uint32_t top = 0; top < picture.height; top += tileLength) {
        const uint32_t rows = std::min(tileLength, picture.height - top);
        for (uint32_t left = 0; left < picture.width; left += tileWidth) {
            const uint32_t columns = std::min(tileWidth, picture.width - left);
            for (int plane = 0; plane < planes; ++plane) {
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, uint16_t(plane)) < 0)
                    return false;
                for (uint32_t r = 0; r < rows; ++r) {
                    const uint8_t *from = tile.data() + size_t(r) * tileWidth * step;
                    uint8_t *to = picture.samples.data()
                        + ((size_t(top) + r) * picture.width + left) * channels;
                    if (planar == PLANARCONFIG_CONTIG) {
                        std::copy(from, from + columns * channels, to);
                        continue;
                    }
                    for (uint32_t x = 0; x < columns; ++x)
                        to[x * channels + size_t(plane)] = from[x];
                }
            }
        }
    }
    return true;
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

// libtiff reports through handlers that print; the status codes say enough.
void quiet(const char *, const char *, va_list) { }

int readPicture(const QString &path, Picture &picture)
{
    TIFFSetErrorHandler(quiet);
    TIFFSetWarningHandler(quiet);
    TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff)
        return kVnxErrFile;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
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
    picture.samples.resize(size_t(picture.width) * picture.height * samples);
    const bool read = TIFFIsTiled(tiff.get()) ? readTiles(tiff.get(), picture, planar)
                                              : readRows(tiff.get(), picture, planar);
    return read ? kVnxNoErr : kVnxErrFile;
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
    cmsHPROFILE displayRaw = nullptr;
    int result = IccProfileFile::read(profilePathText, profileBytes);
    if (result == kVnxNoErr)
        result = IccProfileFile::open(profileBytes, displayRaw);
    ProfileHandle display(displayRaw);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return;
    }
    if (cmsGetColorSpace(display.get()) != cmsSigRgbData) {
        setStatus(status, kVnxErrColorSpace);
        return;
    }
    Picture picture;
    result = readPicture(image, picture);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return;
    }
    const bool alpha = picture.channels == 4;
    cmsHTRANSFORM transform
        = cmsCreateTransform(picture.profile.get(), alpha ? TYPE_RGBA_8 : TYPE_RGB_8, display.get(),
            alpha ? TYPE_RGBA_8 : TYPE_RGB_8, INTENT_PERCEPTUAL, alpha ? cmsFLAGS_COPY_ALPHA : 0);
    if (!transform) {
        setStatus(status, kVnxErrProfile);
        return;
    }
    const size_t pixels = size_t(picture.width) * picture.height;
    cmsDoTransform(
        transform, picture.samples.data(), picture.samples.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(transform);
    setStatus(status, writePicture(output, picture, profileBytes));
}
