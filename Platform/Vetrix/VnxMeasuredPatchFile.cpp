/*
 * Reads the patch table of a measured-patch text file and returns the values of one colour space's
 * fields as a chart array. VnxColorMeasuredPatchesCreateFromFile picks the space's field names
 * from kSpaces, loads at most 16 MiB of the file, and hands the bytes to PatchTable. PatchTable
 * walks them line by line through a small state machine (header, format, after format, data, done)
 * and keeps only the wanted columns of each data row. The collected values, a fixed number per
 * patch, then go to ChartArray::make.
 */
#include "VnxMeasuredPatchFile.h"

#include "ChartArray.h"
#include "StatusOut.h"
#include "VnxUniStringObject.h"

#include <QByteArray>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Checked twice before any parsing: against the size the file reports, and against the bytes
// actually read.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Counted over all data rows, kept or not; the row after the 100000th gives kVnxErrLimit.
constexpr int kMaxPatches = 100000;

struct SpaceFields
{
    VnxColorSpace space;
    const char *names[4];
    int count;
    // With NAN bounds only finiteness is checked; otherwise a value outside [low, high] is a parse
    // error, e.g. RGB_R 256 or CMYK_K -1.
    double low, high; // device range; NAN for measurements
};

// Looked up by space in the create function, and a space missing here gives kVnxErrParam. The
// order of the names sets the order of each patch's values.
const SpaceFields kSpaces[] = {
    {kVnxColorSpaceXYZ, {"XYZ_X", "XYZ_Y", "XYZ_Z"}, 3, NAN, NAN},
    {kVnxColorSpaceLab, {"LAB_L", "LAB_A", "LAB_B"}, 3, NAN, NAN},
    {kVnxColorSpaceRGB, {"RGB_R", "RGB_G", "RGB_B"}, 3, 0.0, 255.0},
    {kVnxColorSpaceCMYK, {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}, 4, 0.0, 100.0},
};

// A newline is not a blank, because lines are split on it before they are split into tokens.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Calls `take` with each blank-separated token of the line [begin, end); a double-quoted token
// may hold blanks. False for an open quote, or as soon as `take` returns false.
template<typename Take> bool forEachToken(const char *begin, const char *end, Take take)
{
    const char *p = begin;
    while (p < end) {
        while (p < end && isBlank(*p))
            ++p;
        if (p >= end)
            break;
        const char *start = p;
        const char *stop = nullptr;
        if (*p == '"') {
            start = ++p;
            stop = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
            if (!stop)
                return false;
            p = stop + 1;
        } else {
            while (p < end && !isBlank(*p))
                ++p;
            stop = p;
        }
        // Tokens are views over the caller's bytes made with fromRawData, so a caller that keeps
        // one must copy it.
        if (!take(QByteArray::fromRawData(start, int(stop - start))))
            return false;
    }
    return true;
}

// Rejects negative counts, which keeps -1 free as the "not declared" mark; "NUMBER_OF_SETS -2" is
// a parse error.
bool toCount(const QByteArray &token, int &value)
{
    bool ok = false;
    value = token.toInt(&ok);
    return ok && value >= 0;
}

// The table read in one pass over the bytes: only the values of the asked space's fields are
// kept, so the time and memory follow the file's size and the numbers taken from it.
class PatchTable
{
public:
    // The table keeps a reference to `space`, so it must outlive the table; the create function
    // passes an entry of kSpaces.
    explicit PatchTable(const SpaceFields &space)
        : m_space(space)
    {
        // -1 marks a field of the space that the format has not named yet.
        std::fill(std::begin(m_columns), std::end(m_columns), -1);
    }

    // A status code.
    int read(const QByteArray &bytes)
    {
        const char *p = bytes.constData();
        const char *const end = p + bytes.size();
        while (p < end) {
            const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            // A last line without a trailing newline ends at the end of the buffer.
            if (!lineEnd)
                lineEnd = end;
            const int result = line(p, lineEnd);
            if (result != kVnxNoErr)
                return result;
            p = lineEnd + 1;
        }
        // Checked only after all lines: the data block must be closed with END_DATA and hold at
        // least one row, and declared counts must match, e.g. NUMBER_OF_SETS 2 with three rows is
        // a parse error.
        if (m_where != Where::Done || m_rows == 0)
            return kVnxErrParse;
        if ((m_declaredFields >= 0 && m_declaredFields != m_fieldCount)
            || (m_declaredSets >= 0 && m_declaredSets != m_rows))
            return kVnxErrParse;
        // Missing space fields are reported last, so a malformed file gives kVnxErrParse even when
        // it also lacks them.
        return hasColumns() ? kVnxNoErr : kVnxErrNotFound;
    }

    const std::vector<double> &values() const { return m_values; }

private:
    enum class Where { Header, Format, AfterFormat, Data, Done };

    // Only the first m_space.count entries of m_columns are looked at.
    bool hasColumns() const
    {
        return std::all_of(m_columns, m_columns + m_space.count, [](int c) { return c >= 0; });
    }

    int line(const char *begin, const char *end)
    {
        while (begin < end && isBlank(*begin))
            ++begin;
        // Blank lines and comments are skipped in every state, the data block included.
        if (begin == end || *begin == '#')
            return kVnxNoErr;
        if (m_where == Where::Data)
            return dataLine(begin, end);
        QByteArray first;
        int tokens = 0;
        QByteArray second;
        bool duplicate = false;
        // In the format block every token, the first one too, is a field name unless the line
        // starts with END_DATA_FORMAT; a repeated name stops the walk, which surfaces as
        // kVnxErrParse through `closed`.
        const bool closed = forEachToken(begin, end, [&](const QByteArray &token) {
            if (tokens == 0)
                first = QByteArray(token.constData(), token.size());
            else if (tokens == 1)
                second = QByteArray(token.constData(), token.size());
            if (m_where == Where::Format && !isEndOfFormat(first)) {
                duplicate = !addField(token);
                if (duplicate)
                    return false;
            }
            ++tokens;
            return true;
        });
        if (!closed)
            return kVnxErrParse;
        switch (m_where) {
        case Where::Header:
        case Where::AfterFormat:
            // Other keywords are skipped in the header and after the format; these two counts must
            // have exactly one value.
            if (first == "NUMBER_OF_FIELDS") {
                if (tokens != 2 || !toCount(second, m_declaredFields))
                    return kVnxErrParse;
            } else if (first == "NUMBER_OF_SETS") {
                if (tokens != 2 || !toCount(second, m_declaredSets))
                    return kVnxErrParse;
            } else if (first == "BEGIN_DATA_FORMAT") {
                // The format must come before the data, and each block only once.
                if (m_where != Where::Header)
                    return kVnxErrParse;
                m_where = Where::Format;
            } else if (first == "BEGIN_DATA") {
                if (m_where != Where::AfterFormat)
                    return kVnxErrParse;
                m_where = Where::Data;
            } else if (first.startsWith("END_")) {
                return kVnxErrParse;
            }
            return kVnxNoErr;
        case Where::Format:
            if (isEndOfFormat(first)) {
                // END_DATA_FORMAT must stand alone and follow at least one field.
                if (tokens != 1 || m_fieldCount == 0)
                    return kVnxErrParse;
                m_where = Where::AfterFormat;
            }
            return kVnxNoErr;
        case Where::Done:
            // One table per file.
            return first == "BEGIN_DATA" || first == "BEGIN_DATA_FORMAT" ? kVnxErrParse : kVnxNoErr;
        case Where::Data:
            break;
        }
        return kVnxNoErr;
    }

    static bool isEndOfFormat(const QByteArray &word) { return word == "END_DATA_FORMAT"; }

    // False for a field named twice.
    bool addField(const QByteArray &token)
    {
        // A deep copy, so the set does not hold views into the file buffer.
        const QByteArray name(token.constData(), token.size());
        if (m_fieldNames.contains(name))
            return false;
        m_fieldNames.insert(name);
        // The field's position within a data row is recorded for each space name it matches.
        for (int c = 0; c < m_space.count; ++c) {
            if (name == m_space.names[c])
                m_columns[c] = m_fieldCount;
        }
        ++m_fieldCount;
        return true;
    }

    int dataLine(const char *begin, const char *end)
    {
        // END_DATA must be the whole first word; a row whose first value only starts with END_DATA
        // is read as data.
        const char *wordEnd = std::find_if(begin, end, isBlank);
        if (wordEnd - begin == 8 && std::equal(begin, wordEnd, "END_DATA")) {
            m_where = Where::Done;
            return kVnxNoErr;
        }
        if (m_rows >= kMaxPatches)
            return kVnxErrLimit;
        // Without all of the space's columns, rows are still checked for their value count but
        // nothing is kept, and read then returns kVnxErrNotFound.
        const bool keep = hasColumns();
        double row[4] = {0.0, 0.0, 0.0, 0.0};
        int column = 0;
        bool badValue = false;
        const bool closed = forEachToken(begin, end, [&](const QByteArray &token) {
            // A value beyond the declared fields ends the walk, so too many values is a parse
            // error; too few are caught by the column check below.
            if (column >= m_fieldCount)
                return false;
            for (int c = 0; keep && c < m_space.count; ++c) {
                if (m_columns[c] != column)
                    continue;
                bool ok = false;
                const double v = token.toDouble(&ok);
                // Only the kept columns are converted and range-checked; skipped fields may hold
                // any text, quoted or not.
                badValue = !ok || !std::isfinite(v)
                    || (!std::isnan(m_space.low) && (v < m_space.low || v > m_space.high));
                // Values land in the space's name order, whatever the file's column order: format
                // "RGB_B SAMPLE_ID RGB_R RGB_G" with row "0 7 255 10" gives {255, 10, 0}.
                row[c] = v;
            }
            ++column;
            return !badValue;
        });
        if (!closed || badValue || column != m_fieldCount)
            return kVnxErrParse;
        if (keep)
            m_values.insert(m_values.end(), row, row + m_space.count);
        ++m_rows;
        return kVnxNoErr;
    }

    const SpaceFields &m_space;
    Where m_where = Where::Header;
    QSet<QByteArray> m_fieldNames;
    int m_fieldCount = 0;
    // Column of each space field within a data row, indexed like m_space.names.
    int m_columns[4];
    int m_declaredFields = -1;
    int m_declaredSets = -1;
    int m_rows = 0;
    // Flat values, m_space.count per kept row, in file order.
    std::vector<double> m_values;
};

} // namespace

VnxColor **VnxColorMeasuredPatchesCreateFromFile(
    const VnxUniString *path, VnxColorSpace space, int *count, int *status)
{
    // Zeroed first so that every failure leaves a count of 0.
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
    // Reads one byte past the limit, so a file holding more than its reported size is still
    // caught.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        setStatus(status, kVnxErrLimit);
        return nullptr;
    }
    PatchTable table(*fields);
    const int result = table.read(bytes);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    // ChartArray::make gets the values in groups of fields->count and sets *count and status
    // itself.
    return ChartArray::make(table.values(), fields->count, space, count, status);
}
