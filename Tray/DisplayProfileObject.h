#pragma once

#include "VnxTypes.h"

#include <QMap>
#include <QString>

#include <memory>

class CxfIO;
class Logger;
struct _VnxDisplayProfileObject;

// A display profile made again from the record embedded in it: the parameters, the measured
// pairs and the flare readings of the record go into a new display profile object, which is
// built with a new ambient value and saved over the profile.
class DisplayProfileObject
{
public:
    explicit DisplayProfileObject(Logger *logger);
    virtual ~DisplayProfileObject();

    DisplayProfileObject(const DisplayProfileObject &) = delete;
    DisplayProfileObject &operator=(const DisplayProfileObject &) = delete;

    virtual bool loadFromProfile(const QString &path);
    // Builds with `lux` and writes the new profile into the user's profile folder, only once it
    // is whole: over `path` where that is a file of its own there, otherwise under a free name
    // beside the others (`path` then stays as it is). `rebuiltPath` receives the file written.
    virtual bool updateProfileWithAmbient(
        const QString &path, int lux, QString *rebuiltPath = nullptr);
    virtual bool setDictTagMap(const QMap<QString, QString> &entries);
    virtual bool getUseCIECAM02();
    virtual bool hasFlare();
    virtual bool setAllPatches();
    virtual bool setPatches(const QString &targetGroup, const QString &measurementGroup);

    // The colour library's code for the last load or update that failed; kVnxNoErr otherwise.
    int lastError() const { return _lastError; }

    bool getAmbient(double &lux);
    bool setAmbient(int lux);
    bool addFlareMeasurements(const QString &groupName);

protected:
    void release();
    void logError(int line, const QString &message) const;
    void logInfo(const QString &message) const;

    _VnxDisplayProfileObject *_displayObject = nullptr;
    VnxProfileParams *_params = nullptr;
    VnxNameValueMap *_dictTagMap = nullptr;
    bool _hasFlareData = false;
    int _lastError = kVnxNoErr;
    std::unique_ptr<CxfIO> _cxf;
    Logger *_logger;
};

// The calibration program's own profiles keep their pairs under "Targets"/"Measurements".
class PavkoDisplayProfileObject : public DisplayProfileObject
{
public:
    using DisplayProfileObject::DisplayProfileObject;
    bool setAllPatches() override;
};
