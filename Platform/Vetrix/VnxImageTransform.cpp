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

// Every strip's bytes must lie within the file and, uncompressed, hold its rows whole: a header
// that declares a large picture over a few bytes is refused before anything is allocated.
bool stripsFitFile(TIFF *tiff, quint64 fileSize, uint32_t height, uint16_t planar, int channels)
{
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    if (strips == 0)
        return false;
    quint64 total = 0;
    for (uint32_t s = 0; s < strips; ++s) {
        const quint64 offset = TIFFGetStrileOffset(tiff, s);
        const quint64 bytes = TIFFGetStrileByteCount(tiff, s);
        if (bytes == 0 || offset > fileSize || bytes > fileSize - offset)
            return false;
        total += bytes;
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE)
        return true;
    const quint64 planes = planar == PLANARCONFIG_CONTIG ? 1 : quint64(channels);
    const tmsize_t line = TIFFScanlineSize(tiff);
    return line > 0 && total >= quint64(line) * height * planes;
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
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric) || TIFFIsTiled(tiff.get()))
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
    if (!stripsFitFile(
            tiff.get(), quint64(QFileInfo(path).size()), picture.height, planar, samples))
        return kVnxErrFile;
    picture.samples.resize(size_t(picture.width) * picture.height * samples);
    return readRows(tiff.get(), picture, planar) ? kVnxNoErr : kVnxErrFile;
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
