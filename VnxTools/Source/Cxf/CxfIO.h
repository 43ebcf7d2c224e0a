#pragma once

#include "VnxTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class Logger;

// One CxF3 colour-exchange document of the colour library: the record of a display run
// (targets, readings, flare readings, profile parameters, custom attributes) or one read back
// from a profile or a file. Failures come back as false or an empty text and are logged.
class CxfIO
{
public:
    // A stream that cannot be opened leaves the record usable: every operation then fails.
    explicit CxfIO(Logger *logger);
    virtual ~CxfIO();

    CxfIO(const CxfIO &) = delete;
    CxfIO &operator=(const CxfIO &) = delete;

    virtual bool read(const QString &path, QByteArray &bytes);
    virtual bool read();
    virtual bool readFile(const QString &path);
    virtual bool readStream(const QString &text);
    virtual bool write(const QString &path);
    virtual bool write();
    // Appends the colours to the group; repeated calls with one name keep adding in order.
    virtual bool addColors(
        VnxColor **colors, int count, const QString &groupName, VnxProfileParams *params);

    virtual bool addProfileParameters(VnxProfileParams *params);
    virtual bool saveCustomAttributes(VnxNameValueMap *map);
    // The document's text; empty on failure.
    virtual QString getCxfStream();

    bool getDisplayProfileParameters(VnxProfileParams *&params);
    bool getCustomAttributes(VnxNameValueMap *&map);
    // The caller owns the colours handed out (VnxReleaseChart). With `quiet`, a missing group is
    // no error: the count tells.
    bool getColorObjects(const QString &groupName, VnxColorSpace expectedSpace, VnxColor ***colors,
        unsigned long *count, bool quiet);
    bool getObjectTypes(QStringList &names);
    bool findColors(QList<VnxColorSpace> &spaces, QStringList &names);

    static bool getVersionInfoFromCxf(
        const QString &text, QString &format, QString &writer, QString &record);
    static bool getVersionInfo(
        const QString &path, QString &format, QString &writer, QString &record, QString &text);
    static bool openFile(const QString &path, QString &text);
    static QList<double> convertArrayToQList(const double *values, int count);
    static bool isColorSpacePresent(
        const VnxColorSpace *spaces, unsigned long count, VnxColorSpace space);
    static int getNumberCoordinatesFromTargetColorSpace(VnxColorSpace space);

    QString filePath() const { return _filePath; }
    QString streamText() const { return _streamText; }

private:
    void logError(int line, const QString &message) const;

    VnxCxf3Stream *_stream = nullptr;
    Logger *_logger;
    QString _filePath;
    QString _streamText;
};
