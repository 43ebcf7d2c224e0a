/*
 * A Profile that also carries display parameters. createProfileParamsRef() fills them from the
 * embedded CxF record, and getAmbient() and hasLumisk() read them back. Both readers need
 * createProfileParamsRef() to have run, because they fail while _profileParams is null.
 */
#include "DisplayProfile.h"

#include "AppModel.h"
#include "CxfIO.h"
#include "Logger.h"
#include "VnxProfileParams.h"

DisplayProfile::DisplayProfile()
    : DisplayProfile(Logger::getInstance(AppModel::getDisplayLoggerName()))
{ }

DisplayProfile::DisplayProfile(Logger *logger)
    : Profile(logger)
{ }

DisplayProfile::~DisplayProfile() = default;

bool DisplayProfile::createProfileParamsRef(int &status)
{
    // The new parameters are stored in _profileParams before the CxF step, so they keep their
    // defaults when no record can be read.
    _profileParams = VnxProfileDisplayParamsCreate(&status);
    // An earlier readCxfStream() is reused. When no record can be read, the function still returns
    // true with the defaults.
    if (_cxfRead || readCxfStream())
        return _cxfIO->getDisplayProfileParameters(_profileParams);
    return true;
}

bool DisplayProfile::getAmbient(double &lux)
{
    // -1 is what the caller sees on every failure path, because a negative lux is itself treated
    // as failure below.
    lux = -1.0;
    if (!_profileParams) {
        logError(__FILE__, __LINE__,
            QStringLiteral("updateProfileWithAmbient Displayobject or profile params is NULL!!!!"));
        return false;
    }
    int status = kVnxNoErr;
    lux = VnxProfileDisplayParamsGetAmbient(_profileParams, &status);
    if (lux < 0.0 || status != kVnxNoErr) {
        logError(
            __FILE__, __LINE__, QStringLiteral("Could not get ambient Lux from current profile"));
        return false;
    }
    return true;
}

bool DisplayProfile::hasLumisk()
{
    if (!_profileParams) {
        logError(__FILE__, __LINE__,
            QStringLiteral("updateProfileWithAmbient Displayobject or profile params is NULL!!!!"));
        return false;
    }
    double lux = -1.0;
    // The ambient value must be readable and non-negative before the CIECAM02 flag is asked for;
    // the lux value itself is not used.
    if (!getAmbient(lux))
        return false;
    int status = kVnxNoErr;
    const int useCam = VnxProfileDisplayParamsGetUseCIECAM02(_profileParams, &status);
    if (status != kVnxNoErr) {
        logError(__FILE__, __LINE__, QStringLiteral("Could not get CIECAM02 from current profile"));
        return false;
    }
    return useCam != 0;
}
