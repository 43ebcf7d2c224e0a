#include "TiffHeader.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

namespace {

constexpr quint16 kTagPhotometric = 262;
constexpr quint16 kTagInkSet = 332;
constexpr quint16 kTagIccProfile = 34675;
constexpr int kPhotometricMinIsWhite = 0;
constexpr int kPhotometricMinIsBlack = 1;
constexpr int kPhotometricRgb = 2;
constexpr int kPhotometricSeparated = 5;
constexpr int kInkSetCmyk = 1;
// libtiff reads no BigTIFF directory of more entries; a classic one cannot hold more than 65535.
constexpr quint64 kMaxBigTiffEntries = 4096;

// The size of one value of a TIFF field type; 0 for a type this reader does not know.
quint64 typeSize(quint16 type)
{
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4: // LONG
    case 9: // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5: // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
    case 16: // LONG8
    case 17: // SLONG8
    case 18: // IFD8
        return 8;
    default:
        return 0;
    }
}

// Numbers in the file's byte order.
class Reader
{
public:
    Reader(bool littleEndian, bool big)
        : _little(littleEndian)
        , _big(big)
    { }
    quint16 u16(const char *at) const
    {
        return _little ? qFromLittleEndian<quint16>(at) : qFromBigEndian<quint16>(at);
    }
    quint32 u32(const char *at) const
    {
        return _little ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    }
    quint64 u64(const char *at) const
    {
        return _little ? qFromLittleEndian<quint64>(at) : qFromBigEndian<quint64>(at);
    }
    // An offset or a count: 32 bits in a classic TIFF, 64 in a BigTIFF.
    quint64 word(const char *at) const { return _big ? u64(at) : u32(at); }
    // The first value of a field held in its entry, for SHORT and LONG fields.
    int inlineValue(quint16 type, const char *value) const
    {
        if (type == 3)
            return u16(value);
        if (type == 4)
            return int(qMin<quint32>(u32(value), quint32(INT_MAX)));
        return -1;
    }

private:
    bool _little;
    bool _big;
};

} // namespace

TiffHeader::TiffHeader(const QString &path)
{
    _state = read(path);
    // What a damaged directory said before its fault is not known either.
    if (_state != Read) {
        _photometric = -1;
        _inkSet = kInkSetCmyk;
    }
}

bool TiffHeader::isGrayscale() const
{
    return _photometric == kPhotometricMinIsWhite || _photometric == kPhotometricMinIsBlack;
}

bool TiffHeader::isCmyk() const
{
    return _photometric == kPhotometricSeparated && _inkSet == kInkSetCmyk;
}

bool TiffHeader::isOtherColor() const
{
    return _photometric >= 0 && _photometric != kPhotometricRgb && !isGrayscale() && !isCmyk();
}

TiffHeader::State TiffHeader::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unopened;
    const quint64 size = quint64(file.size());
    const QByteArray head = file.read(16);
    if (file.error() != QFileDevice::NoError)
        return Unopened;
    const bool little = head.startsWith("II");
    if (head.size() < 4 || (!little && !head.startsWith("MM")))
        return NotTiff;
    const quint16 version = Reader(little, false).u16(head.constData() + 2);
    if (version != 42 && version != 43)
        return NotTiff;
    if (head.size() < 8)
        return Damaged;
    const bool big = version == 43;
    const Reader number(little, big);
    // A BigTIFF names the size of its offsets: 8.
    if (big
        && (head.size() < 16 || number.u16(head.constData() + 4) != 8
            || number.u16(head.constData() + 6) != 0))
        return Damaged;
    const quint64 directory
        = big ? number.u64(head.constData() + 8) : number.u32(head.constData() + 4);
    const quint64 countSize = big ? 8 : 2;
    const quint64 entrySize = big ? 20 : 12;
    if (directory > size || countSize > size - directory || !file.seek(qint64(directory)))
        return Damaged;
    const QByteArray countBytes = file.read(qint64(countSize));
    if (quint64(countBytes.size()) != countSize)
        return Damaged;
    const quint64 count
        = big ? number.u64(countBytes.constData()) : number.u16(countBytes.constData());
    if (count == 0 || (big && count > kMaxBigTiffEntries)
        || count > (size - directory - countSize) / entrySize)
        return Damaged;
    const QByteArray entries = file.read(qint64(count * entrySize));
    if (quint64(entries.size()) != count * entrySize)
        return Damaged;
    const quint64 inlineSize = big ? 8 : 4;
    QSet<quint16> tags;
    for (quint64 i = 0; i < count; ++i) {
        const char *entry = entries.constData() + i * entrySize;
        const quint16 tag = number.u16(entry);
        const quint16 type = number.u16(entry + 2);
        const quint64 values = number.word(entry + 4);
        const char *value = entry + (big ? 12 : 8);
        // Which of two entries a reader keeps is its own choice: the file says nothing sure.
        if (tags.contains(tag))
            return Damaged;
        tags.insert(tag);
        if (tag == kTagPhotometric || tag == kTagInkSet) {
            if (values != 1)
                return Damaged;
            (tag == kTagPhotometric ? _photometric : _inkSet) = number.inlineValue(type, value);
        }
        if (tag == kTagIccProfile && typeSize(type) > 0 && values > 0) {
            // libtiff drops a profile that reaches past the file's end and reads on: such a
            // picture is damaged, not one without a profile.
            if (values > size)
                return Damaged;
            const quint64 bytes = values * typeSize(type);
            const quint64 offset = number.word(value);
            if (bytes > inlineSize && (offset > size || bytes > size - offset))
                return Damaged;
        }
    }
    return Read;
}
