#pragma once

#include <QString>

// A named text log handed to the pages, the profile wrappers and the matrix reader.
class IMeasurementLogger
{
public:
    virtual ~IMeasurementLogger() = default;

    // The text and a line end, flushed.
    virtual void write(const QString &text) = 0;
    // The text only; it reaches the file with the next flush.
    virtual void writeWithNoLineEnding(const QString &text) = 0;
    // Same line as error().
    virtual void message(const QString &source, const QString &text) = 0;
    // A time-stamped line of the text and the full source path, flushed.
    virtual void error(const QString &source, const QString &text) = 0;
};
