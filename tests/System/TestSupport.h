#pragma once

#include "DisplayDescription.h"
#include "GammaTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cmath>

namespace TestSupport {

// A file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every name in `folder`, hidden ones included, so a left-over temporary file shows.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// `size` bytes that differ from their neighbours, so a part out of place shows.
inline QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) & 0xff);
    return data;
}

// A gamma table with one power curve per channel, the same in the test and in the probe.
inline GammaTable powerTable(double red, double green, double blue)
{
    GammaTable table(GammaTables::kEntries);
    const double exponents[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < GammaTables::kEntriesPerChannel; ++i)
            table[c * 256 + i] = quint16(std::lround(65535.0 * std::pow(i / 255.0, exponents[c])));
    }
    return table;
}

// The smallest file that passes for an ICC profile: a header and an empty tag table. `mark`
// goes into the profile ID so that two such files differ.
inline bool writeProfile(const QString &path, quint8 mark)
{
    QByteArray bytes(132, '\0');
    qToBigEndian<quint32>(quint32(bytes.size()), bytes.data());
    bytes.replace(36, 4, "acsp");
    bytes[84] = char(mark);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One display on one line, for comparing what two processes see.
inline QString describe(const DisplayDescription &d)
{
    return QStringLiteral("%1|%2|%3|%4,%5,%6,%7|%8|%9|%10")
        .arg(d.id)
        .arg(d.outputName, d.name)
        .arg(d.geometry.x())
        .arg(d.geometry.y())
        .arg(d.geometry.width())
        .arg(d.geometry.height())
        .arg(int(d.primary))
        .arg(int(d.mirrored))
        .arg(d.screenName);
}

} // namespace TestSupport
