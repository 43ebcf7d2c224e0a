#include "VnxMeasuredPatchFile.h"

#include "ChartArray.h"
#include "StatusOut.h"
#include "VnxUniStringObject.h"

#include <QFile>
#include <QStringList>
#include <QVector>

#include <cmath>

namespace {

constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxPatches = 100000;

struct SpaceFields
{
    VnxColorSpace space;
    const char *names[4];
    int count;
    double low, high; // device range; NAN for measurements
};

const SpaceFields kSpaces[] = {
    {kVnxColorSpaceXYZ, {"XYZ_X", "XYZ_Y", "XYZ_Z"}, 3, NAN, NAN},
    {kVnxColorSpaceLab, {"LAB_L", "LAB_A", "LAB_B"}, 3, NAN, NAN},
    {kVnxColorSpaceRGB, {"RGB_R", "RGB_G", "RGB_B"}, 3, 0.0, 255.0},
    {kVnxColorSpaceCMYK, {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, 4, 0.0, 100.0},
};

// Blank-separated tokens; a double-quoted token may hold blanks. False for an open quote.
bool tokenize(const QString &line, QStringList &tokens)
{
    tokens.clear();
    int i = 0;
    const int n = line.size();
    while (i < n) {
        while (i < n && line.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        if (line.at(i) == QLatin1Char('"')) {
            const int end = line.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            tokens.append(line.mid(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const int start = i;
            while (i < n && !line.at(i).isSpace())
                ++i;
            tokens.append(line.mid(start, i - start));
        }
    }
    return true;
}

bool toCount(const QStringList &tokens, int &value)
{
    bool ok = false;
    value = tokens.size() == 2 ? tokens.at(1).toInt(&ok) : -1;
    return ok && value >= 0;
}

struct Parsed
{
    QStringList fields;
    QVector<QStringList> rows;
    int declaredFields = -1;
    int declaredSets = -1;
};

// The file's format and data rows; a status code.
int parse(const QString &text, Parsed &out)
{
    enum class Where { Header, Format, AfterFormat, Data, Done } where = Where::Header;
    QStringList tokens;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (const QStringRef &raw : lines) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!tokenize(line, tokens))
            return kVnxErrParse;
        const QString &word = tokens.first();
        switch (where) {
        case Where::Header:
        case Where::AfterFormat:
            if (word == QLatin1String("NUMBER_OF_FIELDS")) {
                if (!toCount(tokens, out.declaredFields))
                    return kVnxErrParse;
            } else if (word == QLatin1String("NUMBER_OF_SETS")) {
                if (!toCount(tokens, out.declaredSets))
                    return kVnxErrParse;
            } else if (word == QLatin1String("BEGIN_DATA_FORMAT")) {
                if (where != Where::Header)
                    return kVnxErrParse;
                where = Where::Format;
            } else if (word == QLatin1String("BEGIN_DATA")) {
                if (where != Where::AfterFormat)
                    return kVnxErrParse;
                where = Where::Data;
            } else if (word.startsWith(QLatin1String("END_"))) {
                return kVnxErrParse;
            }
            break;
        case Where::Format:
            if (word == QLatin1String("END_DATA_FORMAT")) {
                if (tokens.size() != 1 || out.fields.isEmpty())
                    return kVnxErrParse;
                where = Where::AfterFormat;
            } else {
                for (const QString &field : qAsConst(tokens)) {
                    if (out.fields.contains(field))
                        return kVnxErrParse;
                    out.fields.append(field);
                }
            }
            break;
        case Where::Data:
            if (word == QLatin1String("END_DATA")) {
                where = Where::Done;
            } else {
                if (tokens.size() != out.fields.size())
                    return kVnxErrParse;
                if (out.rows.size() >= kMaxPatches)
                    return kVnxErrLimit;
                out.rows.append(tokens);
            }
            break;
        case Where::Done:
            if (word == QLatin1String("BEGIN_DATA") || word == QLatin1String("BEGIN_DATA_FORMAT"))
                return kVnxErrParse; // one table per file
            break;
        }
    }
    if (where != Where::Done || out.rows.isEmpty())
        return kVnxErrParse;
    if ((out.declaredFields >= 0 && out.declaredFields != out.fields.size())
        || (out.declaredSets >= 0 && out.declaredSets != out.rows.size()))
        return kVnxErrParse;
    return kVnxNoErr;
}

int readColors(const Parsed &parsed, const SpaceFields &space, QVector<double> &values)
{
    int columns[4];
    for (int c = 0; c < space.count; ++c) {
        columns[c] = parsed.fields.indexOf(QLatin1String(space.names[c]));
        if (columns[c] < 0)
            return kVnxErrNotFound;
    }
    values.reserve(parsed.rows.size() * space.count);
    for (const QStringList &row : parsed.rows) {
        for (int c = 0; c < space.count; ++c) {
            bool ok = false;
            const double v = row.at(columns[c]).toDouble(&ok);
            if (!ok || !std::isfinite(v))
                return kVnxErrParse;
            if (!std::isnan(space.low) && (v < space.low || v > space.high))
                return kVnxErrParse;
            values.append(v);
        }
    }
    return kVnxNoErr;
}

} // namespace

VnxColor **VnxColorMeasuredPatchesCreateFromFile(
    const VnxUniString *path, VnxColorSpace space, int *count, int *status)
{
    if (count)
        *count = 0;
    const SpaceFields *fields = nullptr;
    for (const SpaceFields &candidate : kSpaces)
        if (candidate.space == space)
            fields = &candidate;
    if (!path || !count || !fields) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    QFile file(VnxUniStringObject::text(path));
    if (!file.open(QIODevice::ReadOnly)) {
        setStatus(status, kVnxErrFile);
        return nullptr;
    }
    if (file.size() > kMaxFileBytes) {
        setStatus(status, kVnxErrLimit);
        return nullptr;
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        setStatus(status, kVnxErrLimit);
        return nullptr;
    }
    Parsed parsed;
    QVector<double> values;
    int result = parse(QString::fromUtf8(bytes), parsed);
    if (result == kVnxNoErr)
        result = readColors(parsed, *fields, values);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    return ChartArray::make(
        std::vector<double>(values.cbegin(), values.cend()), fields->count, space, count, status);
}
