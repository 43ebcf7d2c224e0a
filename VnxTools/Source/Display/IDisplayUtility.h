#pragma once

#include "CommonTypes.h"
#include "DvoColor.h"
#include "PatchInfo.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <string>

// A display's colour state as the display pages see it: profile installation, video LUTs
// (768 entries: red, green and blue curves of 256 values), the display's current profile,
// conversions with the measured primaries and the before-and-after picture. It also keeps the
// name of the display's profile from before the calibration for the pages that put it back.
class IDisplayUtility
{
public:
    virtual ~IDisplayUtility() = default;

    // `primaries` starts with the measured red, green and blue; only their XYZ is read.
    virtual dvo::rgbColor calcRGBfromXYZ(dvo::XYZColor color, QList<PatchInfo> primaries) = 0;
    virtual dvo::XYZColor calcXYZfromRGB(dvo::rgbColor color, QList<PatchInfo> primaries) = 0;
    // Leaves `name` as it was for a white point without a name.
    virtual void convertWhitePointToChar(const WhitePoint &whitePoint, std::string &name) = 0;
    // Installs the linear profile, which resets the display's LUT; true only when the display
    // is read back with the measuring profile as its default and linear curves loaded.
    // Otherwise `errorText`, when given, says what failed; the display is left as it is.
    virtual bool resetLUT(int displayIndex, QString *errorText = nullptr) = 0;
    virtual QVector<unsigned short> getLutForScreenID(int displayIndex) = 0;
    virtual QVector<unsigned short> getCurrentLUTs(int displayIndex) = 0;
    virtual void setLutForScreenID(const QVector<unsigned short> &table, int displayIndex) = 0;
    // True exactly when the profile was installed and activated; otherwise `errorText` says why.
    virtual bool installProfileAndSetDisplayLuts(
        QString profilePath, int displayIndex, bool setLuts, QString &errorText)
        = 0;
    // Empty when the display's profile cannot be named.
    virtual QString getCurrentProfilePath(int displayIndex) = 0;
    // The profile's LUT, or an empty table when it has none of 768 entries.
    virtual QVector<unsigned short> extractAndSetLUT(const QString &profilePath, int displayIndex)
        = 0;
    // Why a picture could not be rendered.
    enum ImageFault {
        ImageFine,
        ImageSixteenBit,
        ImageWithoutProfile,
        ImageNotTiff,
        // It cannot be opened, or it is a damaged TIFF.
        ImageUnreadable,
        ImageGrayscale,
        ImageCmyk,
        // Neither RGB, grayscale nor CMYK: a palette, YCbCr or Lab picture.
        ImageOtherColor,
        // Anything else: its bit depth or size, its embedded profile, the display profile.
        ImageUnusable
    };
    // The image rendered through the profile into `output`; a null pixmap on failure, with
    // `fault`, when given, saying why.
    virtual QPixmap transformImage(
        QString image, QString output, QString profile, ImageFault *fault = nullptr)
        = 0;
    // The image fitted into `fit` (device pixels; never enlarged, and an empty size keeps the
    // image's own) and rendered through each profile as transformImage renders it: one picture
    // per profile, null where it cannot be made, with `faults`, when given, saying why. Nothing
    // is written or kept, so any thread may call it. Once `stop` is set the work ends early with
    // null pictures and nothing logged.
    virtual QVector<QImage> transformImageToFit(const QString &image, const QStringList &profiles,
        const QSize &fit, QVector<ImageFault> *faults = nullptr,
        const std::atomic<bool> *stop = nullptr)
        = 0;

    void saveOriginalProfileName(const QString &name) { _originalProfileName = name; }
    const QString &getOriginalProfileName() const { return _originalProfileName; }

    // 0 and the display's ID in `displayId`, or non-zero with `displayId` untouched.
    virtual int getCMDisplayIDType(unsigned int *displayId, int displayIndex) = 0;

private:
    QString _originalProfileName;
};
