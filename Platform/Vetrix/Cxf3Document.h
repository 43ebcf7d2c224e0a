#pragma once

#include "VnxColorObject.h"
#include "VnxNameValueMapObject.h"
#include "VnxProfileParamsObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The content of a CxF3 stream and its XML form.
struct Cxf3Document
{
    struct Entry
    {
        QString group;
        _VnxColor color;
    };

    QVector<Entry> colors;
    bool hasParams = false;
    _VnxProfileParams params; // its customAttributes stay empty; the document keeps its own
    _VnxNameValueMap attributes;
    QStringList versions; // format, writer, record
    QString creationDate; // ISO 8601, UTC; empty when unknown

    Cxf3Document();

    // `text` without the characters XML 1.0 cannot hold: control characters other than tab,
    // line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF.
    static QString xmlText(const QString &text);
    // Sets each entry of `from` in `to` with its name and value passed through xmlText; an
    // entry whose name has nothing left is left out.
    static void setXmlEntries(const _VnxNameValueMap &from, _VnxNameValueMap &to);

    QByteArray toXml() const;
    // Parses `xml` into `out`; a status code (kVnxNoErr, kVnxErrParse or kVnxErrLimit).
    static int fromXml(const QByteArray &xml, Cxf3Document &out);
};
