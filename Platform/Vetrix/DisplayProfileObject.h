#pragma once

#include "DisplayProfileEngine.h"
#include "DisplayProfileSettings.h"
#include "VnxProfileParamsObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

// The object behind a VnxDisplayProfileObject handle.
struct _VnxDisplayProfileObject
{
    explicit _VnxDisplayProfileObject(const DisplayProfileSettings &settings)
        : engine(settings)
    { }

    DisplayProfileEngine engine;
    // Where a build takes its time from when the record saved with the profile has none.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // Why the last save could not write its file; empty after any other outcome.
    QString saveError;
};

namespace DisplayProfileObject {
// The engine's settings for display parameters; false (and `settings` untouched) for null,
// printer or out-of-range parameters. Description and creation time are left as they are:
// they come from the build's clock, the saved file's name and the saved record.
bool settingsFrom(const _VnxProfileParams *params, DisplayProfileSettings &settings);
// The 'mmod' tag data for the four values of VnxGet_mmod_TagInfo.
QByteArray mmodTag(const unsigned int values[4]);
// The creation date of a CxF3 record (cc:FileInformation/cc:CreationDate, ISO 8601, UTC when
// it names no zone), in UTC to the second; invalid when the text has none.
QDateTime recordCreationDate(const QByteArray &cxf3Text);
} // namespace DisplayProfileObject
