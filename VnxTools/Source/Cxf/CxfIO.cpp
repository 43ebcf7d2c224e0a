/*
 * Wraps one CxF3 stream of the colour library, opened by the constructor and closed by the
 * destructor. The add methods build the document, getCxfStream and write serialise it, readFile
 * and readStream parse text into it, and the get and find methods query what was parsed. Failures
 * are logged through logError with this file's name and the reporting line. read() repeats the
 * last parse from the stored file path or the stored text.
 */
#include "CxfIO.h"

#include "Logger.h"
#include "QtUnicodeUtil.h"
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxNameValueMap.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QFile>
#include <QTextStream>

#include <string>

namespace {
QString fromWide(const VnxUniString *string)
{
    const wchar_t *wide = VnxUniStringToWide(string);
    return wide ? QString::fromWCharArray(wide) : QString();
}

VnxUniString *wideString(const QString &text)
{
    return VnxUniStringCreateFromWide(text.toStdWString().c_str());
}
} // namespace

// When opening fails the partly opened stream is closed with no status wanted and the pointer is
// cleared, so the methods that test it fail with a log entry.
CxfIO::CxfIO(Logger *logger)
    : _logger(logger)
{
    int status = kVnxNoErr;
    _stream = VnxCxf3OpenStream(&status);
    if (status != kVnxNoErr) {
        VnxCxf3CloseStream(_stream, nullptr);
        _stream = nullptr;
    }
}

// The status of closing is not looked at: a destructor has nowhere to report it.
CxfIO::~CxfIO()
{
    if (_stream) {
        int status = kVnxNoErr;
        VnxCxf3CloseStream(_stream, &status);
    }
}

// Prefixes the message with this source file and the caller's line, as "CxfIO.cpp:282"; with no
// logger nothing is recorded.
void CxfIO::logError(int line, const QString &message) const
{
    if (_logger)
        _logger->error(
            QString::fromUtf8(__FILE__) + QLatin1Char(':') + QString::number(line), message);
}

bool CxfIO::addColors(
    VnxColor **colors, int count, const QString &groupName, VnxProfileParams *params)
{
    if (!_stream) {
        logError(__LINE__, QStringLiteral("CxF3 file must be opened first. Error: %1").arg(0));
        return false;
    }
    // The group name exists only for the call and is released right after it, before the status is
    // looked at.
    VnxUniString *name = QtUnicodeUtil::createUnicodeStringRef(groupName);
    VnxUniString *errorText = nullptr;
    int status = kVnxNoErr;
    VnxCxf3AddColors(_stream, name, colors, count, params, &errorText, &status);
    VnxUniStringRelease(name);
    if (status != kVnxNoErr)
        logError(__LINE__,
            QStringLiteral("CxfIO::addColors: VnxCxf3AddColors() failed. Error Code: %1\n    "
                           "Error Msg: %2")
                .arg(status)
                .arg(QtUnicodeUtil::fromUnicodeStringRef(errorText)));
    // The library's error text is released after it has been formatted, whether the call failed or
    // not.
    VnxUniStringRelease(errorText);
    return status == kVnxNoErr;
}

// Unlike addColors, a failure of the library call here returns false without a log entry.
bool CxfIO::addProfileParameters(VnxProfileParams *params)
{
    if (!_stream) {
        logError(__LINE__, QStringLiteral("CxF3 file must be opened first."));
        return false;
    }
    int status = kVnxNoErr;
    VnxCxf3AddProfileParams(_stream, params, &status);
    return status == kVnxNoErr;
}

bool CxfIO::saveCustomAttributes(VnxNameValueMap *map)
{
    if (!_stream) {
        logError(__LINE__, QStringLiteral("CxF3 file must be opened first. Error: %1").arg(0));
        return false;
    }
    int status = kVnxNoErr;
    VnxCxf3AddCustomAttributes(_stream, map, &status);
    return status == kVnxNoErr;
}

// On failure the library's text, if any, goes into the log and an empty string comes back, which
// write() treats as a failure.
QString CxfIO::getCxfStream()
{
    const char *text = nullptr;
    int length = 0;
    int status = kVnxNoErr;
    VnxCxf3WriteStream(_stream, &text, &length, &status);
    if (status != kVnxNoErr) {
        logError(__LINE__,
            QStringLiteral("CxF3 write failed. error code: %1\n error message: %2")
                .arg(status)
                .arg(QString::fromUtf8(text)));
        return QString();
    }
    // The document is UTF-8: names typed by the user must come back as typed.
    return QString::fromUtf8(text);
}

// Serialises before opening the file, so a failed serialisation leaves an existing file untouched:
// truncation happens only when the file is opened.
bool CxfIO::write(const QString &path)
{
    if (!_stream) {
        logError(__LINE__,
            QStringLiteral("CxF3 file must be opened first.\nfile: %1\nerror: %2")
                .arg(path)
                .arg(0));
        return false;
    }
    const QString text = getCxfStream();
    if (text.isEmpty()) {
        logError(__LINE__, QStringLiteral("Could not get cxf stream"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        logError(__LINE__, QStringLiteral("CxF3 file open failed.\nfile: %1").arg(path));
        return false;
    }
    QTextStream out(&file);
    // UTF-8 on output matches the UTF-8 decoding in getCxfStream, so the bytes written are those
    // the library produced.
    out.setCodec("UTF-8");
    out << text;
    out.flush();
    // A full disk shows only when the buffered text reaches the file.
    const bool written
        = out.status() == QTextStream::Ok && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        logError(__LINE__,
            QStringLiteral("CxF3 write failed. error code: %1\n error message: %2")
                .arg(file.error())
                .arg(file.errorString()));
        return false;
    }
    // Closed only on success; on the failure paths the QFile destructor closes it.
    file.close();
    return true;
}

bool CxfIO::write()
{
    return write(_filePath);
}

// Text mode turns platform line endings into newlines; the bytes are otherwise as stored.
bool CxfIO::read(const QString &path, QByteArray &bytes)
{
    if (!_stream) {
        logError(__LINE__, QStringLiteral("CxF3 file must be opened first.\nfile: %1").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        logError(__LINE__, QStringLiteral("CxF3 file open failed.\nfile: %1").arg(path));
        return false;
    }
    bytes = file.readAll();
    return true;
}

// Cuts the bytes at the first NUL, so the parser and the stored text see only what precedes it: a
// file of "abc", a zero byte and "xyz" is parsed as "abc". The stored text is set before parsing,
// so it holds the file's text even when parsing fails.
bool CxfIO::readFile(const QString &path)
{
    QByteArray bytes;
    if (!read(path, bytes))
        return false;
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    _streamText = QString::fromUtf8(bytes);
    int status = kVnxNoErr;
    VnxCxf3ReadStream(_stream, bytes.constData(), &status);
    if (status != kVnxNoErr) {
        logError(__LINE__,
            QStringLiteral("CxF3 parse failed.\nfile: %1\nerror: %2").arg(path).arg(status));
        return false;
    }
    return true;
}

// Here the stored text changes only after a successful parse, so a failed parse keeps the previous
// text for read().
bool CxfIO::readStream(const QString &text)
{
    if (!_stream) {
        logError(__LINE__, QStringLiteral("CxF3 file must be opened first."));
        return false;
    }
    int status = kVnxNoErr;
    VnxCxf3ReadStream(_stream, text.toUtf8().constData(), &status);
    if (status != kVnxNoErr) {
        logError(__LINE__, QStringLiteral("CxF3 parse failed. Error: %1").arg(status));
        return false;
    }
    _streamText = text;
    return true;
}

// A stored file path wins over stored text; with neither, false without a log entry.
bool CxfIO::read()
{
    if (!_filePath.isEmpty())
        return readFile(_filePath);
    if (!_streamText.isEmpty())
        return readStream(_streamText);
    return false;
}

// The library fills `params` through the reference; a success that leaves it null still fails. The
// custom attributes are then read into a fresh map and attached to the parameters, and the map is
// released once attached.
bool CxfIO::getDisplayProfileParameters(VnxProfileParams *&params)
{
    int status = kVnxNoErr;
    VnxCxf3GetDisplayProfileParams(_stream, params, &status);
    if (status != kVnxNoErr || !params) {
        logError(__LINE__, QStringLiteral("Error reading parameters.\n    Error: %1").arg(status));
        return false;
    }
    VnxNameValueMap *attributes = VnxNameValueMapCreate(&status);
    VnxCxf3GetCustomAttributes(_stream, attributes, &status);
    if (status != kVnxNoErr) {
        logError(__LINE__,
            QStringLiteral("Error reading custom attributes.\n    Error: %1").arg(status));
        VnxNameValueMapRelease(attributes);
        return false;
    }
    VnxProfileDisplayParamsSetCustomAttributes(params, attributes, &status);
    VnxNameValueMapRelease(attributes);
    return status == kVnxNoErr;
}

// The map is handed to the library as given; the reference parameter does not replace it here.
bool CxfIO::getCustomAttributes(VnxNameValueMap *&map)
{
    int status = kVnxNoErr;
    VnxCxf3GetCustomAttributes(_stream, map, &status);
    if (status != kVnxNoErr) {
        logError(__LINE__, QStringLiteral("Error reading parameters.\n    Error: %1").arg(status));
        return false;
    }
    return true;
}

// With `quiet`, a failed lookup returns true and leaves `colors` and `count` as the library left
// them, so the caller must start the count at zero to tell a missing group. Only the first
// colour's space is compared with the expected one.
bool CxfIO::getColorObjects(const QString &groupName, VnxColorSpace expectedSpace,
    VnxColor ***colors, unsigned long *count, bool quiet)
{
    VnxUniString *name = wideString(groupName);
    int status = kVnxNoErr;
    VnxCxf3GetColors(_stream, name, colors, count, &status);
    VnxUniStringRelease(name);
    if (status != kVnxNoErr) {
        if (quiet)
            return true;
        logError(__LINE__,
            QStringLiteral("Error reading colors.\n    ObjectType: %1\n         Error: %2")
                .arg(groupName)
                .arg(status));
        return false;
    }
    // A group without colours has no space to check: it cannot be what the caller expects.
    VnxColorSpace space = -1;
    if (*count > 0 && *colors)
        space = VnxColorGetColorSpace((*colors)[0], &status);
    if (status != kVnxNoErr || space != expectedSpace) {
        logError(__LINE__,
            QStringLiteral(
                "Error getting color space '%1'.\n    ObjectType: %2\n         Error: %3")
                .arg(expectedSpace)
                .arg(groupName)
                .arg(status));
        return false;
    }
    return true;
}

// Names are appended to the caller's list, which is not cleared first.
bool CxfIO::getObjectTypes(QStringList &names)
{
    int count = 0;
    int status = kVnxNoErr;
    VnxUniString **groups = VnxCxf3GetVetrixColorGroupNames(_stream, &count, &status);
    if (status != kVnxNoErr) {
        logError(
            __LINE__, QStringLiteral("CxF3 error getting object types. Error: %1").arg(status));
        return false;
    }
    for (int i = 0; i < count; ++i)
        names.append(fromWide(groups[i]));
    return true;
}

// Each group whose spaces include any of the wanted ones is added once, at the first match; groups
// whose spaces cannot be read are skipped without a log entry. The result is judged on the whole
// list, so a list that already held names returns true even when nothing matched.
bool CxfIO::findColors(QList<VnxColorSpace> &spaces, QStringList &names)
{
    QStringList groups;
    if (!getObjectTypes(groups))
        return false;
    for (const QString &group : qAsConst(groups)) {
        VnxUniString *name = wideString(group);
        unsigned long count = 0;
        int status = kVnxNoErr;
        const VnxColorSpace *groupSpaces
            = VnxCxf3GetColorSpacesForGroupID(_stream, name, &count, &status);
        VnxUniStringRelease(name);
        if (status != kVnxNoErr)
            continue;
        for (VnxColorSpace wanted : qAsConst(spaces)) {
            if (isColorSpacePresent(groupSpaces, count, wanted)) {
                names.append(group);
                break;
            }
        }
    }
    if (names.isEmpty()) {
        logError(__LINE__, QStringLiteral("CxF3: No colors found.\n"));
        return false;
    }
    return true;
}

// Reads only the three version strings from the text, without parsing it into a stream; on failure
// the outputs keep their previous values, and all three library strings are released either way.
bool CxfIO::getVersionInfoFromCxf(
    const QString &text, QString &format, QString &writer, QString &record)
{
    VnxUniString *strings[3] = {nullptr, nullptr, nullptr};
    int status = kVnxNoErr;
    VnxCxf3GetFileVersionOnly(
        text.toUtf8().constData(), &strings[0], &strings[1], &strings[2], &status);
    if (status == kVnxNoErr) {
        format = fromWide(strings[0]);
        writer = fromWide(strings[1]);
        record = fromWide(strings[2]);
    }
    for (VnxUniString *string : strings)
        VnxUniStringRelease(string);
    return status == kVnxNoErr;
}

// The file's text is handed back in `text`, so the caller can parse it with readStream without
// reading the file again.
bool CxfIO::getVersionInfo(
    const QString &path, QString &format, QString &writer, QString &record, QString &text)
{
    if (!openFile(path, text))
        return false;
    return getVersionInfoFromCxf(text, format, writer, record);
}

// Fails only when the file cannot be opened, without logging: a static method has no logger.
bool CxfIO::openFile(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

// A null `values` is read only when `count` is positive; a count of zero or below gives an empty
// list.
QList<double> CxfIO::convertArrayToQList(const double *values, int count)
{
    QList<double> list;
    for (int i = 0; i < count; ++i)
        list.append(values[i]);
    return list;
}

bool CxfIO::isColorSpacePresent(
    const VnxColorSpace *spaces, unsigned long count, VnxColorSpace space)
{
    for (unsigned long i = 0; i < count; ++i) {
        if (spaces[i] == space)
            return true;
    }
    return false;
}

// The number of values each colour carries in the given device space, from three for RGB up to
// eight; -1 for any other space.
int CxfIO::getNumberCoordinatesFromTargetColorSpace(VnxColorSpace space)
{
    switch (space) {
    case kVnxColorSpaceRGB:
        return 3;
    case kVnxColorSpaceCMYK:
        return 4;
    case kVnxColorSpaceDevice5:
        return 5;
    case kVnxColorSpaceDevice6:
        return 6;
    case kVnxColorSpaceDevice7:
        return 7;
    case kVnxColorSpaceDevice8:
        return 8;
    default:
        return -1;
    }
}
