/*
 * Reloads a display profile from the CXF record embedded in it and rebuilds it for a new ambient
 * value through the colour library. loadFromProfile must come first: it parses the record into
 * _cxf, creates _params from it, makes the display object and feeds it the flare readings and the
 * target/measurement pairs. updateProfileWithAmbient then sets the lux, rebuilds, saves into a
 * temporary folder and copies the result into the user's profile folder. release frees all library
 * handles together, on a reload and on destruction. Most failures leave a library code in
 * _lastError and log the line where they happened.
 */
#include "DisplayProfileObject.h"

#include "AppModel.h"
#include "AtomicFile.h"
#include "CxfIO.h"
#include "DisplayProfileWrapper.h"
#include "IProfileStore.h"
#include "Logger.h"
#include "ProfileFolders.h"
#include "QtUnicodeUtil.h"
#include "RegularFile.h"
#include "SystemServices.h"
#include "UserIccFolder.h"
#include "VnxColor.h"
#include "VnxDisplayProfileObject.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {
const QString kNullMessage = QStringLiteral("updateProfileWithAmbient Displayobject or profile "
                                            "params is NULL!!!!");

// The colours of a collection, handed back with VnxReleaseChart.
struct Chart
{
    VnxColor **colors = nullptr;
    unsigned long count = 0;
    // Chart is a local, so its colours are handed back on every return path of the function that
    // holds it, early failures included.
    ~Chart() { VnxReleaseChart(colors, int(count)); }
};
} // namespace

DisplayProfileObject::DisplayProfileObject(Logger *logger)
    : _logger(logger)
{ }

DisplayProfileObject::~DisplayProfileObject()
{
    release();
}

void DisplayProfileObject::release()
{
    // Each pointer is set to null after its release, so a later release or reload does not hand
    // the same handle back twice.
    DisplayProfileWrapper::releaseDisplayProfileObject(_displayObject);
    _displayObject = nullptr;
    VnxNameValueMapRelease(_dictTagMap);
    _dictTagMap = nullptr;
    VnxProfileDisplayParamsRelease(_params);
    _params = nullptr;
    _cxf.reset();
    _hasFlareData = false;
}

void DisplayProfileObject::logError(int line, const QString &message) const
{
    if (_logger)
        _logger->error(
            QString::fromUtf8(__FILE__) + QLatin1Char(':') + QString::number(line), message);
}

void DisplayProfileObject::logInfo(const QString &message) const
{
    if (_logger)
        _logger->message(message);
}

bool DisplayProfileObject::loadFromProfile(const QString &path)
{
    // Everything from a previous load goes first, so a failed load never leaves the old profile's
    // handles mixed with the new one's.
    release();
    _lastError = kVnxNoErr;
    VnxUniString *libraryPath = QtUnicodeUtil::createUnicodeStringRef(path);
    int status = kVnxNoErr;
    // The record is read out of the profile file. Its status is checked only after the text has
    // been converted and both strings released.
    VnxUniString *text = VnxProfileGetCxfDataBuffer(libraryPath, &status);
    VnxUniStringRelease(libraryPath);
    const QString record = QtUnicodeUtil::fromUnicodeStringRef(text);
    VnxUniStringRelease(text);

    _cxf = std::make_unique<CxfIO>(_logger);
    if (status != kVnxNoErr || !_cxf->readStream(record)) {
        // The library's status wins when it reported one; otherwise CxfIO refused the text, which
        // counts as a parse error.
        _lastError = status != kVnxNoErr ? status : int(kVnxErrParse);
        logError(
            __LINE__, QStringLiteral("Could not parse cxf stream from profile : %1").arg(path));
        return false;
    }
    _params = VnxProfileDisplayParamsCreate(&status);
    // The parameters come from the record. A null handle, or a refusal by CxfIO with no library
    // status, counts as a parse error.
    if (status != kVnxNoErr || !_params || !_cxf->getDisplayProfileParameters(_params)) {
        _lastError = status != kVnxNoErr ? status : int(kVnxErrParse);
        return false;
    }
    _displayObject = DisplayProfileWrapper::createDisplayProfileObject(_params);
    if (!_displayObject) {
        _lastError = kVnxErrProfile;
        logError(__LINE__, QStringLiteral("Fail to create display profile object"));
        return false;
    }
    // Flare comes first because addFlareMeasurements reads the ambient value from _params; the
    // pairs follow. The first step that fails ends the load.
    return addFlareMeasurements(AppModel::getFlareMeasurementsID()) && setAllPatches();
}

bool DisplayProfileObject::addFlareMeasurements(const QString &groupName)
{
    if (!_params || !_cxf) {
        logError(__LINE__, QStringLiteral("convertFlareVnxColorRef bad params"));
        return false;
    }
    _hasFlareData = false;
    Chart flare;
    _cxf->getColorObjects(groupName, kVnxColorSpaceXYZ, &flare.colors, &flare.count, true);
    // A profile without a flare group is no error: the load goes on and hasFlare stays false.
    if (flare.count == 0) {
        logInfo(QStringLiteral("Profile does not contain flare measurements"));
        return true;
    }
    double ambient = 0.0;
    // The flare readings are given to the library together with the ambient the profile was made
    // under. A missing or negative ambient fails the load.
    if (!getAmbient(ambient))
        return false;
    const int code = VnxDiplayProfileObjectAddFlareMeasurements(
        _displayObject, flare.colors, int(flare.count), ambient);
    if (code != kVnxNoErr) {
        _lastError = code;
        logError(__LINE__,
            QStringLiteral("VnxDiplayProfileObjectAddFlareMeasurements returned error code: %1")
                .arg(code));
        return false;
    }
    _hasFlareData = true;
    return true;
}

bool DisplayProfileObject::setAllPatches()
{
    // The four groups are set in order, and the first failure stops the rest. A group with no
    // targets is skipped, because setPatches returns true for it.
    return setPatches(QStringLiteral("Target"), QStringLiteral("Measurement"))
        && setPatches(QStringLiteral("OptTarget"), QStringLiteral("OptMeasurement"))
        && setPatches(QStringLiteral("SpotColorTarget"), QStringLiteral("SpotColorMeasurement"))
        && setPatches(
            QStringLiteral("ImageExtractedTarget"), QStringLiteral("ImageExtractedMeasurement"));
}

bool PavkoDisplayProfileObject::setAllPatches()
{
    return setPatches(QStringLiteral("Targets"), QStringLiteral("Measurements"));
}

bool DisplayProfileObject::setPatches(const QString &targetGroup, const QString &measurementGroup)
{
    if (!_cxf) {
        logError(__LINE__, QStringLiteral("convertFlareVnxColorRef CXFIO is NULL!!!!"));
        return false;
    }
    Chart targets;
    _cxf->getColorObjects(targetGroup, kVnxColorSpaceRGB, &targets.colors, &targets.count, true);
    // Missing targets only skip the group. Targets without measurements, or with a different count
    // of measurements, fail it.
    if (targets.count == 0) {
        logInfo(QStringLiteral("Not found targets of the specified type : %1").arg(targetGroup));
        return true;
    }
    Chart measurements;
    _cxf->getColorObjects(
        measurementGroup, kVnxColorSpaceXYZ, &measurements.colors, &measurements.count, true);
    if (measurements.count == 0) {
        _lastError = kVnxErrNotFound;
        logError(__LINE__,
            QStringLiteral("could not find measurements of the specified type : %1")
                .arg(measurementGroup));
        return false;
    }
    // For example, 24 targets against 23 measurements give kVnxErrParam, and nothing is passed to
    // the library.
    if (targets.count != measurements.count) {
        _lastError = kVnxErrParam;
        logError(__LINE__,
            QStringLiteral("The number of target colors (%1) is not the same as the measurements "
                           "(%2)")
                .arg(targets.count)
                .arg(measurements.count));
        return false;
    }
    const int code = VnxDiplayProfileObjectSetPatches(
        _displayObject, targets.colors, measurements.colors, int(targets.count));
    if (code != kVnxNoErr) {
        _lastError = code;
        logError(__LINE__,
            QStringLiteral("VnxDiplayProfileObjectSetPatches returned error code: : %1").arg(code));
        return false;
    }
    return true;
}

bool DisplayProfileObject::setDictTagMap(const QMap<QString, QString> &entries)
{
    if (!_params || !_displayObject)
        return false;
    int status = kVnxNoErr;
    // The map is made once per load: as a copy of the profile's own dictionary when it has one,
    // otherwise empty. Later calls add to the same map, so entries from earlier calls stay.
    if (!_dictTagMap) {
        const VnxNameValueMap *current = VnxProfileDisplayParamsGetDictTagMap(_params, &status);
        _dictTagMap = status == kVnxNoErr && current ? VnxNameValueMapCopy(current, &status)
                                                     : VnxNameValueMapCreate(&status);
        if (!_dictTagMap)
            return false;
    }
    QMap<QString, QString> map;
    QString error;
    if (!VnxNameValueMapUtil::convertVnxNameValueMapToQMap(_dictTagMap, map, error)) {
        logError(__LINE__,
            QStringLiteral("Error in converting QMap to VnxNameValuesMap with error [%1]")
                .arg(error));
        return false;
    }
    // Entries replace values under the same key and add new keys; keys that are not named keep
    // their values.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        map.insert(it.key(), it.value());
    if (!VnxNameValueMapUtil::convertQMapToVnxNameValueMap(_dictTagMap, map, error)) {
        logError(__LINE__,
            QStringLiteral("Error in converting QMap to VnxNameValuesMap with error [%1]")
                .arg(error));
        return false;
    }
    status = kVnxNoErr;
    VnxProfileDisplayParamsSetDictTagMap(_params, _dictTagMap, &status);
    if (status != kVnxNoErr) {
        logError(__LINE__,
            QStringLiteral("VnxProfileDisplayParamsSetDictTagMap error setting map value"));
        return false;
    }
    return true;
}

bool DisplayProfileObject::getAmbient(double &lux)
{
    if (!_params) {
        logError(__LINE__, kNullMessage);
        return false;
    }
    int status = kVnxNoErr;
    // A negative ambient is treated as absent and gives kVnxErrParam when the library itself
    // reported no error.
    const double value = VnxProfileDisplayParamsGetAmbient(_params, &status);
    if (status != kVnxNoErr || value < 0) {
        _lastError = status != kVnxNoErr ? status : int(kVnxErrParam);
        logError(__LINE__, QStringLiteral("Could not get ambient Lux from current profile"));
        return false;
    }
    lux = value;
    return true;
}

bool DisplayProfileObject::setAmbient(int lux)
{
    int status = kVnxNoErr;
    VnxProfileDisplayParamsSetAmbient(_params, lux, &status);
    if (status != kVnxNoErr) {
        _lastError = status;
        logError(__LINE__,
            QStringLiteral("VnxProfileDisplayParamsSetAmbient error to set lux into profile "
                           "params!!!!"));
        return false;
    }
    return true;
}

bool DisplayProfileObject::getUseCIECAM02()
{
    double ambient = 0.0;
    if (!_params) {
        logError(__LINE__, kNullMessage);
        return false;
    }
    // A profile without a valid ambient reports false, and so does a library error on the CIECAM02
    // flag; that error leaves _lastError as it was.
    if (!getAmbient(ambient))
        return false;
    int status = kVnxNoErr;
    const int use = VnxProfileDisplayParamsGetUseCIECAM02(_params, &status);
    if (status != kVnxNoErr) {
        logError(__LINE__, QStringLiteral("Could not get CIECAM02 from current profile"));
        return false;
    }
    return use != 0;
}

bool DisplayProfileObject::hasFlare()
{
    return _hasFlareData;
}

bool DisplayProfileObject::updateProfileWithAmbient(
    const QString &path, int lux, QString *rebuiltPath)
{
    _lastError = kVnxNoErr;
    // All three exist only after a successful loadFromProfile; without one, nothing is changed.
    if (!_displayObject || !_params || !_cxf) {
        _lastError = kVnxErrParam;
        logError(__LINE__, kNullMessage);
        return false;
    }
    if (!setAmbient(lux))
        return false;
    // The record takes the updated parameters before the rebuild, and its stream is what is saved
    // with the profile below.
    _cxf->addProfileParameters(_params);
    if (!DisplayProfileWrapper::setDisplayParameters(_displayObject, _params)) {
        _lastError = kVnxErrParam;
        logError(__LINE__,
            QStringLiteral("DisplayProfileWrapper::setDisplayParameters failed to set display "
                           "parameters into display vetrix object"));
        return false;
    }
    if (!DisplayProfileWrapper::buildDisplayProfile(_displayObject)) {
        _lastError = kVnxErrProfile;
        logError(__LINE__,
            QStringLiteral("DisplayProfileWrapper::buildDisplayProfile failed to build display "
                           "profile"));
        return false;
    }

    // The new profile goes into the user's profile folder only: over the old file where that is
    // a file of its own there, otherwise beside the others under a free name, so that a profile
    // kept elsewhere, or behind a link, stays as it is. It is saved first under the profile's own
    // name, which its description comes from, in a new folder of the rebuild's own: no file of
    // the user's can lie there.
    const QString folder = SystemServices::instance().profileStore().userProfileFolder();
    if (folder.isEmpty()) {
        _lastError = kVnxErrWrite;
        logError(__LINE__,
            QStringLiteral("There is no profile folder for the rebuilt profile of %1.").arg(path));
        return false;
    }
    const QFileInfo target(path);
    // Overwriting in place needs a regular file, not a link, inside the user folder. A profile in
    // any other folder gets a new file beside the user's profiles, and the original stays as it
    // is.
    const bool inPlace
        = AtomicFile::isRegularFile(path) && ProfileFolders::liesInFolder(path, folder);
    // QTemporaryDir removes itself and the saved file when the function returns, on failure as on
    // success.
    const QTemporaryDir saving;
    if (!saving.isValid()) {
        _lastError = kVnxErrWrite;
        logError(__LINE__,
            QStringLiteral("There is no temporary folder for the rebuilt profile of %1: %2.")
                .arg(path, saving.errorString()));
        return false;
    }
    // The file keeps the profile's own file name, because the saved profile's description is taken
    // from it.
    const QString temporary = saving.filePath(target.fileName());
    VnxUniString *record = QtUnicodeUtil::createUnicodeStringRef(_cxf->getCxfStream());
    VnxUniString *temporaryPath = QtUnicodeUtil::createUnicodeStringRef(temporary);
    const int code = VnxDisplayProfileObjectSaveProfile(_displayObject, record, temporaryPath);
    VnxUniStringRelease(temporaryPath);
    VnxUniStringRelease(record);
    if (code != kVnxNoErr) {
        _lastError = code;
        logError(__LINE__,
            QStringLiteral("VnxDisplayProfileObjectSaveProfile returned Error Code: %1").arg(code));
        return false;
    }
    // Written the way the program writes every file of its own: never through a link, never
    // over a file that is not its own.
    QByteArray bytes;
    QString why;
    QString written;
    // The saved file is read back with a size limit. A file that is too large or cannot be read
    // leaves `written` empty.
    if (RegularFile::read(temporary, UserIccFolder::kLargestProfile, bytes, &why)) {
        if (inPlace) {
            if (AtomicFile::write(path, bytes,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther,
                    &why))
                written = path;
        } else {
            // place chooses a free name in the folder and returns the path it wrote, or an empty
            // string on failure.
            written = UserIccFolder::place(folder, target.fileName(), bytes, &why);
        }
    }
    // One check covers the read, the in-place write and the placement: any of them failing leaves
    // `written` empty.
    if (written.isEmpty()) {
        _lastError = kVnxErrWrite;
        logError(__LINE__,
            inPlace
                ? QStringLiteral("Could not replace %1 by the rebuilt profile: %2.").arg(path, why)
                : QStringLiteral("Could not put the rebuilt profile of %1 into %2: %3.")
                      .arg(path, folder, why));
        return false;
    }
    if (rebuiltPath)
        *rebuiltPath = written;
    return true;
}
