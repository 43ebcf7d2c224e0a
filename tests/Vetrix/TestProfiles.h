#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

// Display profiles written with LittleCMS for the tests, with the parts the library reads.
namespace TestProfiles {

struct Contents
{
    double luminance = 160.0; // 'lumi' Y; <= 0 leaves the tag out
    QList<QPair<QString, QString>> meta; // 'meta' entries; empty leaves the tag out
    QVector<quint16> vcgt; // 768 values; empty leaves the tag out
    QByteArray rawVcgt; // written as the raw 'vcgt' instead, when set
    QByteArray rawDesc; // written as the raw 'desc', when set
    QByteArray cxf; // embedded record; empty leaves the tag out
    QByteArray creator = QByteArrayLiteral("VNTD");
    double version = 4.3;
};

// sRGB primaries, D65 white, gamma 2.2; false when it cannot be written.
bool writeDisplayProfile(const QString &path, const Contents &contents);

// A 'vcgt' table whose channels differ (red a ramp, green a gamma curve, blue inverted).
QVector<quint16> sampleTable();

} // namespace TestProfiles
