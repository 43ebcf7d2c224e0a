/*
 * Display helpers behind IDisplayUtility: colour conversion between XYZ and RGB using measured
 * primaries, white-point names, reading and writing video-card LUTs, installing the measuring
 * profile and checking the result, and rendering images through the colour library. Screen indices
 * are mapped to the colour library's display IDs through the top-left corner of each Qt screen.
 * Installing and LUT writes go through DisplayProfileUtil, so they share its logging and its
 * record of original state. Image failures are sorted into ImageFault values by reading the TIFF
 * header as well as the library's status.
 */
#include "DisplayUtility.h"

#include "DisplayProfileUtil.h"
#include "GammaTable.h"
#include "IDisplayList.h"
#include "Logger.h"
#include "MeasuringProfile.h"
#include "ProfilesDirectory.h"
#include "QtUnicodeUtil.h"
#include "SystemServices.h"
#include "TiffHeader.h"
#include "VetrixQString.h"
#include "VnxDisplayProfile.h"
#include "VnxImageTransform.h"
#include "VnxUniString.h"
#include "VnxVideoLut.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

const QString DisplayUtility::WHITE_POINT_D50 = QStringLiteral("D50");
const QString DisplayUtility::WHITE_POINT_D55 = QStringLiteral("D55");
const QString DisplayUtility::WHITE_POINT_D65 = QStringLiteral("D65");
const QString DisplayUtility::WHITE_POINT_D75 = QStringLiteral("D75");

namespace {

// Each of the three curves gets 256 entries of the 768.
constexpr int kChannelSize = DisplayProfileUtil::LUT_SIZE / 3;
// What getCMDisplayIDType answers when no listed display holds the screen's corner.
constexpr int kNoDisplayAtPoint = kVnxErrNotFound;
// One 8-bit step of a 16-bit curve.
constexpr int kIdentityTolerance = 257;

Logger *displayLog()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}

// The primaries' XYZ as the rows of a matrix; false when the list holds fewer than three.
bool primariesMatrix(const QList<PatchInfo> &primaries, double matrix[3][3])
{
    // Extra entries beyond the third are ignored. Rows are red, green, blue in list order.
    if (primaries.size() < 3)
        return false;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            matrix[row][column] = primaries.at(row).measurement.xyz[column];
    }
    return true;
}

// The library gives one status for a file it cannot open, one that is no TIFF and a TIFF it
// cannot read, and names only the first thing it stumbled on: the picture itself tells the user
// which, and what it is.
IDisplayUtility::ImageFault imageFault(const QString &image, const QString &profile, int status)
{
    const TiffHeader header(image);
    // Header problems are checked before the colour model and the colour model before the
    // library's status, so the most basic cause found is the one reported.
    switch (header.state()) {
    case TiffHeader::Unopened:
    case TiffHeader::Damaged:
        return IDisplayUtility::ImageUnreadable;
    case TiffHeader::NotTiff:
        return IDisplayUtility::ImageNotTiff;
    case TiffHeader::Read:
        break;
    }
    if (header.isGrayscale())
        return IDisplayUtility::ImageGrayscale;
    if (header.isCmyk())
        return IDisplayUtility::ImageCmyk;
    if (header.isOtherColor())
        return IDisplayUtility::ImageOtherColor;
    if (status == kVnxErr16BitImage)
        return IDisplayUtility::ImageSixteenBit;
    if (status == kVnxErrNoEmbeddedProfile)
        return IDisplayUtility::ImageWithoutProfile;
    // Unless the file it could not read was the display profile.
    if (status == kVnxErrFile && QFile(profile).open(QIODevice::ReadOnly))
        return IDisplayUtility::ImageUnreadable;
    return IDisplayUtility::ImageUnusable;
}

void logTransformFailure(int status)
{
    switch (status) {
    case kVnxErrNoEmbeddedProfile:
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("The image selected does not have an embedded profile."));
        break;
    case kVnxErr16BitImage:
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("The image selected is 16-bit which is currently not supported."));
        break;
    default:
        displayLog()->error(
            LOG_SOURCE_LOCATION, QStringLiteral("Failed to transform image (%1)").arg(status));
        break;
    }
}

// A picture as the library renders it, in a picture of Qt's own; null when it holds none.
QImage toImage(const VnxRenderedImage &rendered)
{
    // Only 3- or 4-channel pictures of positive size convert; anything else gives a null image.
    if (rendered.width <= 0 || rendered.height <= 0
        || (rendered.channels != 3 && rendered.channels != 4))
        return QImage();
    QImage picture(rendered.width, rendered.height,
        rendered.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (picture.isNull())
        return QImage();
    // Copied row by row because QImage pads each scan line to four bytes. For example, an RGB888
    // picture 3 pixels wide has 9 sample bytes per row but a 12-byte scan line, so a single copy
    // would skew every row after the first.
    const size_t rowBytes = size_t(rendered.width) * size_t(rendered.channels);
    for (int y = 0; y < rendered.height; ++y)
        std::copy_n(rendered.samples.data() + size_t(y) * rowBytes, rowBytes, picture.scanLine(y));
    return picture;
}

bool channelsRise(const QVector<unsigned short> &table)
{
    // Each 256-entry channel must not fall. The first entry of a channel is never compared with
    // the last of the one before, so green may start below where red ends.
    for (int start = 0; start < table.size(); start += kChannelSize) {
        for (int i = start + 1; i < start + kChannelSize && i < table.size(); ++i) {
            if (table.at(i) < table.at(i - 1))
                return false;
        }
    }
    return true;
}

// The top-left corner of the available area of the screen with that index; (0, 0) for an
// index that names no screen. The screen's own corner, not the main window's stacked position,
// which for screens side by side may lie on no display at all.
// The path of the display's default profile as the colour library gives it; empty for none.
QString defaultProfilePath(int displayIndex)
{
    int status = kVnxErrParam;
    VnxUniString *path = VnxDisplayProfileGetPathWithMonitorIndex(displayIndex, &status);
    // Any status other than success yields an empty path, including the generic-profile status
    // that getCurrentProfilePath accepts.
    const QString text
        = status == kVnxNoErr ? QtUnicodeUtil::fromUnicodeStringRef(path) : QString();
    VnxUniStringRelease(path);
    return text;
}

// Whether every entry of the curves lies within one 8-bit step of the identity: a video card
// may keep its ramp at another size or depth, and read back rounds.
bool nearIdentity(const QVector<unsigned short> &table)
{
    const GammaTable identity = GammaTables::identity();
    if (table.size() != identity.size())
        return false;
    for (int i = 0; i < table.size(); ++i) {
        // Compared entry by entry against GammaTables::identity(). An entry 300 away from its
        // identity value fails, while one 200 away passes.
        if (qAbs(int(table.at(i)) - int(identity.at(i))) > kIdentityTolerance)
            return false;
    }
    return true;
}

// Why the display is not in its measuring state after the measuring profile was installed:
// empty when its default is the measuring profile and its curves are linear.
QString measuringStateMissing(int displayIndex)
{
    // Checks run in order: default profile first, then readability of the curves, then their
    // linearity. Only the first problem found is reported.
    const QString current = defaultProfilePath(displayIndex);
    if (!MeasuringProfile::isMeasuringProfileFile(current))
        return QCoreApplication::translate("DisplayUtility",
            "The measuring profile did not become the default profile of display index %1; its "
            "default is %2.")
            .arg(QString::number(displayIndex),
                current.isEmpty() ? QCoreApplication::translate("DisplayUtility", "none")
                                  : current);
    const QVector<unsigned short> curves = DisplayProfileUtil::getCurrentLUTs(displayIndex);
    if (curves.isEmpty())
        return QCoreApplication::translate(
            "DisplayUtility", "The video card curves of display index %1 cannot be read back.")
            .arg(displayIndex);
    if (!nearIdentity(curves))
        return QCoreApplication::translate("DisplayUtility",
            "The video card of display index %1 did not take the linear curves of the measuring "
            "profile.")
            .arg(displayIndex);
    return QString();
}

QPoint screenTopLeft(int screenIndex)
{
    // Without a QGuiApplication there are no screens, so the result is (0, 0).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QPoint();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screenIndex < 0 || screenIndex >= screens.size())
        return QPoint();
    return screens.at(screenIndex)->availableGeometry().topLeft();
}

} // namespace

DisplayUtility::DisplayUtility(
    IProfileDataExtraction &dataExtraction, IWindowPositionModel *windowPosition)
    : _dataExtraction(dataExtraction)
    , _windowPositionModel(windowPosition)
{ }

DisplayUtility::~DisplayUtility() = default;

dvo::rgbColor DisplayUtility::calcRGBfromXYZ(dvo::XYZColor color, QList<PatchInfo> primaries)
{
    dvo::rgbColor rgb;
    double matrix[3][3];
    double inverse[3][3];
    // The primaries' rows give XYZ = rgb × M, so rgb = XYZ × M⁻¹, which is computed below as
    // rgb[i] = Σ color[j]·inverse[j][i]. A nonzero InvertMatrix3D result is treated as a singular
    // matrix, and a default rgbColor is returned.
    if (!primariesMatrix(primaries, matrix) || InvertMatrix3D(matrix, inverse) != 0) {
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("The measured primaries give no conversion from XYZ to RGB."));
        return rgb;
    }
    for (int i = 0; i < 3; ++i) {
        rgb[i] = 0.0;
        for (int j = 0; j < 3; ++j)
            rgb[i] += inverse[j][i] * color[j];
    }
    return rgb;
}

dvo::XYZColor DisplayUtility::calcXYZfromRGB(dvo::rgbColor color, QList<PatchInfo> primaries)
{
    dvo::XYZColor xyz;
    double matrix[3][3];
    if (!primariesMatrix(primaries, matrix)) {
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Fewer than three measured primaries; no conversion to XYZ."));
        return xyz;
    }
    // A row vector times the matrix: rgb (1, 0, 0) gives exactly the first primary's XYZ.
    for (int i = 0; i < 3; ++i)
        xyz[i] = color[0] * matrix[0][i] + color[1] * matrix[1][i] + color[2] * matrix[2][i];
    return xyz;
}

QString DisplayUtility::convertWhitePointToQString(WhitePoint whitePoint)
{
    switch (whitePoint) {
    case WhitePointNative:
        return QCoreApplication::translate("DisplayUtility", "Native");
    case WhitePointD50:
        return WHITE_POINT_D50;
    case WhitePointD55:
        return WHITE_POINT_D55;
    case WhitePointD75:
        return WHITE_POINT_D75;
    case WhitePointD65:
    // Any value not listed falls back to D65.
    default:
        return WHITE_POINT_D65;
    }
}

void DisplayUtility::convertWhitePointToChar(const WhitePoint &whitePoint, std::string &name)
{
    switch (whitePoint) {
    case WhitePointNative:
        // Unlike convertWhitePointToQString, Native is not translated here. An unlisted value
        // leaves name as it was.
        name = "Native";
        break;
    case WhitePointD50:
    case WhitePointD55:
    case WhitePointD65:
    case WhitePointD75:
        name = convertWhitePointToQString(whitePoint).toStdString();
        break;
    default:
        break;
    }
}

bool DisplayUtility::resetLUT(int displayIndex, QString *errorText)
{
    return resetLUTS(displayIndex, errorText);
}

bool DisplayUtility::resetLUTS(int displayIndex, QString *errorText)
{
    QString why;
    const QString linear = MeasuringProfile::bundledPath();
    // Three outcomes share why: profile missing, install failed (the installer's text), or
    // installed but the read-back state is wrong. Only an empty why means success.
    if (linear.isEmpty() || !QFileInfo(linear).isFile()) {
        why = QCoreApplication::translate("DisplayUtility", "The measuring profile %1 is missing.")
                  .arg(linear);
    } else if (DisplayProfileUtil::installAndActivateProfile(linear, displayIndex, why)) {
        // Taken is not the same as there: what the display has now is read back.
        why = measuringStateMissing(displayIndex);
    }
    if (!why.isEmpty())
        displayLog()->error(LOG_SOURCE_LOCATION, why);
    if (errorText)
        *errorText = why;
    return why.isEmpty();
}

QVector<unsigned short> DisplayUtility::getLutForScreenID(int displayIndex)
{
    QVector<unsigned short> table;
    DvoGammaTable *gamma = DvoNewGammaTable(displayIndex);
    if (!gamma)
        return table;
    // A nonzero result from these calls counts as failure and leaves the table empty. The gamma
    // table is disposed on every path once created.
    if (DvoGetGammaTable(gamma, displayIndex) == 0) {
        const int count = DvoGetGammaCount(gamma);
        if (count > 0) {
            // The count is per channel, so the table holds three curves of count entries each.
            table.resize(3 * count);
            if (DvoGetLuts(gamma, table.data()) != 0)
                table.clear();
        }
    }
    DvoDisposeGammaTable(gamma);
    return table;
}

QVector<unsigned short> DisplayUtility::getCurrentLUTs(int displayIndex)
{
    return DisplayProfileUtil::getCurrentLUTs(displayIndex);
}

void DisplayUtility::setLutForScreenID(const QVector<unsigned short> &table, int displayIndex)
{
    // Rejected tables, such as ones shorter than 768 entries, are only logged; the caller gets no
    // result.
    if (!DisplayProfileUtil::setLUTs(displayIndex, table)) {
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Unable to set a LUT of %1 entries for DisplayIndex [%2]")
                .arg(table.size())
                .arg(displayIndex));
    }
}

bool DisplayUtility::installProfileAndSetDisplayLuts(
    QString profilePath, int displayIndex, bool, QString &errorText)
{
    errorText.clear();
    // An empty path is refused here, before the installer is reached.
    if (profilePath.isEmpty()) {
        errorText = QStringLiteral("Empty profile name. Unable to install and activate");
    } else if (!DisplayProfileUtil::installAndActivateProfile(
                   profilePath, displayIndex, errorText)) {
        errorText += QStringLiteral("Failed to install and active profile: %1").arg(profilePath);
    }
    return errorText.isEmpty();
}

QString DisplayUtility::getCurrentProfilePath(int displayIndex)
{
    int status = kVnxErrParam;
    VnxUniString *path = VnxDisplayProfileGetPathWithMonitorIndex(displayIndex, &status);
    const QString text = QtUnicodeUtil::fromUnicodeStringRef(path);
    VnxUniStringRelease(path);
    // A display without a profile of its own is shown with the generic one, whose path counts.
    if (path && (status == kVnxNoErr || status == kVnxErrGenericProfile))
        return text;
    displayLog()->error(LOG_SOURCE_LOCATION,
        QStringLiteral("Unable to get default profile for DisplayIndex [%1] with error code [%2]")
            .arg(displayIndex)
            .arg(status));
    return QString();
}

bool DisplayUtility::extractVideoLuts(const QString &profilePath, QVector<unsigned short> &table)
{
    // The library tells a missing file apart itself.
    return DisplayProfileUtil::extractVideoLuts(profilePath, table);
}

QVector<unsigned short> DisplayUtility::extractAndSetLUT(
    const QString &profilePath, int displayIndex)
{
    return extractAndSetLUTS(profilePath, displayIndex);
}

QVector<unsigned short> DisplayUtility::extractAndSetLUTS(const QString &profilePath, int)
{
    QVector<unsigned short> table;
    // A file that is missing, or whose 'vcgt' is absent or not 768 entries long, gives an empty
    // table.
    if (!extractVideoLuts(profilePath, table))
        return QVector<unsigned short>();
    if (!channelsRise(table))
        displayLog()->error(
            LOG_SOURCE_LOCATION, QStringLiteral("Error generating the Luts. Will not be applied."));
    return table;
}

QPixmap DisplayUtility::transformImage(
    QString image, QString output, QString profile, ImageFault *fault)
{
    VetrixQString imagePath(image);
    VetrixQString outputPath(output);
    VetrixQString profilePath(profile);
    int status = kVnxErrParam;
    VnxImageTransform(imagePath, profilePath, outputPath, &status);
    // The fault is set before the early return, so a caller sees why even when no pixmap comes
    // back. A transform that succeeds but leaves no readable output still reports ImageUnusable.
    if (fault)
        *fault = status == kVnxNoErr ? ImageFine : imageFault(image, profile, status);
    if (status != kVnxNoErr) {
        logTransformFailure(status);
        return QPixmap();
    }
    QPixmap picture(output);
    if (picture.isNull() && fault)
        *fault = ImageUnusable;
    return picture;
}

QVector<QImage> DisplayUtility::transformImageToFit(const QString &image,
    const QStringList &profiles, const QSize &fit, QVector<ImageFault> *faults,
    const std::atomic<bool> *stop)
{
    const int count = profiles.size();
    VetrixQString imagePath(image);
    // paths points into profilePaths' elements. These stay in place because profilePaths is never
    // resized after this.
    std::vector<VetrixQString> profilePaths(profiles.cbegin(), profiles.cend());
    std::vector<const VnxUniString *> paths;
    for (VetrixQString &path : profilePaths)
        paths.push_back(path);
    std::vector<VnxRenderedImage> rendered(static_cast<size_t>(count));
    std::vector<int> statuses(size_t(count), kVnxErrParam);
    int status = kVnxErrParam;
    VnxImageTransformToFit(imagePath, paths.data(), count, fit.width(), fit.height(), stop,
        rendered.data(), statuses.data(), &status);
    QVector<QImage> pictures(count);
    // Every fault starts as unusable, so an overall library failure leaves each picture null and
    // each fault ImageUnusable.
    if (faults)
        faults->fill(ImageUnusable, count);
    if (status != kVnxNoErr)
        return pictures;
    for (int i = 0; i < count; ++i) {
        const int given = statuses[size_t(i)];
        if (given != kVnxNoErr) {
            if (faults)
                (*faults)[i] = imageFault(image, profiles.at(i), given);
            logTransformFailure(given);
            continue;
        }
        pictures[i] = toImage(rendered[size_t(i)]);
        if (faults)
            (*faults)[i] = pictures.at(i).isNull() ? ImageUnusable : ImageFine;
    }
    return pictures;
}

int DisplayUtility::getCMDisplayIDType(unsigned int *displayId, int displayIndex)
{
    return getCMDisplayIDTypeS(displayId, displayIndex);
}

int DisplayUtility::getCMDisplayIDTypeS(unsigned int *displayId, int displayIndex)
{
    // An index that names no screen gives (0, 0), which then matches whichever display contains
    // the origin.
    const QPoint corner = screenTopLeft(displayIndex);
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    // The first listed display containing the corner wins. The ID is written only on a match, and
    // only when a pointer is given.
    for (const DisplayDescription &display : displays) {
        if (display.geometry.contains(corner)) {
            if (displayId)
                *displayId = static_cast<unsigned int>(display.id);
            return kVnxNoErr;
        }
    }
    return kNoDisplayAtPoint;
}
