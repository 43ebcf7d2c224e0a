#pragma once

#include "VnxTypes.h"

#include <QMap>
#include <QString>

class CxfIO;
class Logger;

// Reads an existing ICC profile through the colour library: its meta-data dictionary, its
// colour space and the CxF3 record embedded in it. One object serves one file.
class Profile
{
public:
    explicit Profile(Logger *logger);
    virtual ~Profile();

    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;

    virtual bool open(const QString &path);
    // The meta data holds `key` (matched with case) with `value` (matched without case).
    virtual bool contains(const QString &key, const QString &value);
    // Merges into the object's dictionary only; the file is not changed.
    virtual void appendToDictTag(const QMap<QString, QString> &entries);
    // The dictionary as read so far: call contains() or getAttachedMetadata() first.
    virtual QMap<QString, QString> dictionaryTag();
    virtual VnxProfileParams *getProfileParamsRef();
    virtual VnxProfile *getProfileRef();
    virtual bool getColorSpace(VnxColorSpace &space);
    virtual QString getProfileName();
    virtual bool hasLumisk();
    virtual bool getAmbient(double &lux);
    virtual void releaseProfileReference();
    virtual void getAttachedMetadata();
    virtual bool readCxfStream();

protected:
    void logError(const char *file, int line, const QString &message) const;

    VnxProfile *_profileRef = nullptr;
    VnxProfileParams *_profileParams = nullptr;
    QMap<QString, QString> _dictionary;
    CxfIO *_cxfIO = nullptr;
    Logger *_logger;
    bool _metaDataRead = false;
    bool _cxfRead = false;
    QString _profilePath;
};
