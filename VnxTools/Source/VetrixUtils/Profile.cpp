/*
 * Wraps one opened ICC profile: a library reference, a lazily read meta-data dictionary, a CxfIO
 * parser for the embedded CxF record, and display parameters for subclasses. open() must come
 * first. It resets the cached state and replaces the parser, so the dictionary and CxF reads start
 * over for the new file. releaseProfileReference() is shared by open() and the destructor, and it
 * frees the reference and the parser.
 */
#include "Profile.h"

#include "CxfIO.h"
#include "Logger.h"
#include "QtUnicodeUtil.h"
#include "VetrixQString.h"
#include "VnxNameValueMap.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

Profile::Profile(Logger *logger)
    : _cxfIO(new CxfIO(logger))
    , _logger(logger)
{ }

Profile::~Profile()
{
    releaseProfileReference();
}

void Profile::logError(const char *file, int line, const QString &message) const
{
    if (_logger)
        _logger->error(QString::fromUtf8(file) + QLatin1Char(':') + QString::number(line), message);
}

bool Profile::open(const QString &path)
{
    // The path is stored even when the library cannot open the file, so getProfileName() and
    // readCxfStream() still see it.
    _profilePath = path;
    // Frees the previous reference and parser first. _profileParams is only set to null here,
    // never released.
    releaseProfileReference();
    _cxfIO = new CxfIO(_logger);
    // A new file: what an earlier open read no longer applies.
    _metaDataRead = false;
    _cxfRead = false;
    _dictionary.clear();
    VetrixQString libraryPath(path);
    int status = kVnxNoErr;
    _profileRef = VnxProfileFromPathCreate(libraryPath, &status);
    return _profileRef && status == kVnxNoErr;
}

void Profile::releaseProfileReference()
{
    VnxProfileRelease(_profileRef);
    _profileRef = nullptr;
    delete _cxfIO;
    _cxfIO = nullptr;
    // Only forgotten: per DisplayProfile, the caller of createProfileParamsRef() owns the
    // parameters.
    _profileParams = nullptr;
}

void Profile::getAttachedMetadata()
{
    // _metaDataRead is set only after a full read. A missing map, a failed call or a map with no
    // names leaves it false, so the next call tries again.
    if (_metaDataRead)
        return;
    if (!_profileRef) {
        logError(__FILE__, __LINE__,
            QStringLiteral("Profile reference is NULL. Profile needs to be open'd first. "
                           "Profilename: %1")
                .arg(_profilePath));
        return;
    }
    int status = kVnxNoErr;
    VnxNameValueMap *map = VnxProfileGetMetaDataMap(_profileRef, &status);
    if (status != kVnxNoErr || !map) {
        VnxNameValueMapRelease(map);
        return;
    }
    int count = 0;
    VnxUniString **names = VnxNameValueMapGetNames(map, &count, &status);
    if (status != kVnxNoErr || !names || count == 0) {
        VnxUniStringArrayRelease(names, count);
        VnxNameValueMapRelease(map);
        return;
    }
    for (int i = 0; i < count; ++i) {
        int valueStatus = kVnxNoErr;
        VnxUniString *value = VnxNameValueMapGetValue(map, names[i], &valueStatus);
        // A value that cannot be read is skipped while the others are kept. A name seen twice
        // keeps its last value.
        if (valueStatus == kVnxNoErr && value)
            _dictionary.insert(QtUnicodeUtil::fromUnicodeStringRef(names[i]),
                QtUnicodeUtil::fromUnicodeStringRef(value));
        VnxUniStringRelease(value);
    }
    VnxUniStringArrayRelease(names, count);
    VnxNameValueMapRelease(map);
    _metaDataRead = true;
}

bool Profile::contains(const QString &key, const QString &value)
{
    // The key is looked up with case, as QMap compares, while the value is compared without case.
    // For example, key "Type" with value "display" matches a stored "DISPLAY".
    getAttachedMetadata();
    const auto it = _dictionary.constFind(key);
    if (it == _dictionary.constEnd())
        return false;
    return it.value().compare(value, Qt::CaseInsensitive) == 0;
}

QMap<QString, QString> Profile::dictionaryTag()
{
    // Returned by value, so the caller cannot change the object's dictionary through it.
    return _dictionary;
}

void Profile::appendToDictTag(const QMap<QString, QString> &entries)
{
    // insert replaces the value of a key already present.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        _dictionary.insert(it.key(), it.value());
}

bool Profile::getColorSpace(VnxColorSpace &space)
{
    if (!_profileRef) {
        logError(__FILE__, __LINE__,
            QStringLiteral("Profile needs to be open before reading colorspace %1.")
                .arg(_profilePath));
        return false;
    }
    int status = kVnxNoErr;
    const VnxColorSpace read = VnxProfileGetColorSpace(_profileRef, &status);
    if (status != kVnxNoErr) {
        logError(__FILE__, __LINE__,
            QStringLiteral("VnxProfileGetColorSpace() failed. Error = %1.").arg(status));
        return false;
    }
    // `space` is written only on success and keeps its old value on every failure.
    space = read;
    return true;
}

bool Profile::readCxfStream()
{
    if (_cxfRead)
        return true;
    // Checks the path, not _profileRef: the CxF buffer is read straight from the file, so this
    // works even when open() could not make a reference.
    if (_profilePath.isEmpty()) {
        logError(
            __FILE__, __LINE__, QStringLiteral("Profile reference is NULL: %1").arg(_profilePath));
        return false;
    }
    VetrixQString libraryPath(_profilePath);
    int status = kVnxNoErr;
    VnxUniString *buffer = VnxProfileGetCxfDataBuffer(libraryPath, &status);
    if (!buffer || status != kVnxNoErr) {
        VnxUniStringRelease(buffer);
        logError(__FILE__, __LINE__,
            QStringLiteral("Failed to read Cxf from profile : %1").arg(_profilePath));
        return false;
    }
    const QString text = QtUnicodeUtil::fromUnicodeStringRef(buffer);
    VnxUniStringRelease(buffer);
    // The parser may have been deleted by releaseProfileReference(), so it is made again here when
    // missing.
    if (!_cxfIO)
        _cxfIO = new CxfIO(_logger);
    if (!_cxfIO->readStream(text)) {
        logError(__FILE__, __LINE__,
            QStringLiteral("Could not parse cxf stream from profile : %1").arg(_profilePath));
        return false;
    }
    _cxfRead = true;
    return true;
}

VnxProfileParams *Profile::getProfileParamsRef()
{
    return _profileParams;
}

VnxProfile *Profile::getProfileRef()
{
    return _profileRef;
}

QString Profile::getProfileName()
{
    return _profilePath;
}

bool Profile::hasLumisk()
{
    return false;
}

bool Profile::getAmbient(double &)
{
    return false;
}
