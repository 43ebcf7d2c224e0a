/*
 * Stamps the creator signature into a serialised profile and, for version 4, computes the MD5
 * profile ID over the whole byte array, with the flags and intent fields zeroed in a copy only.
 */
#include "IccHeader.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

constexpr int kHeaderFlags = 44;
constexpr int kHeaderIntent = 64;
constexpr int kHeaderCreator = 80;
constexpr int kHeaderId = 84;

} // namespace

void IccHeader::finish(QByteArray &bytes, const QByteArray &creator, int version)
{
    QByteArray signature = creator.left(4);
    // A two-byte creator such as "AB" becomes "AB  ", an empty one four spaces, and "ABCDE" is cut
    // to "ABCD".
    signature.append(QByteArray(4 - signature.size(), ' '));
    std::copy(signature.cbegin(), signature.cend(), bytes.begin() + kHeaderCreator);

    // Zeroing comes first, so version 2 keeps a blank ID and the version 4 hash sees zeros there.
    std::fill(bytes.begin() + kHeaderId, bytes.begin() + kHeaderId + 16, '\0');
    if (version < 4)
        return;
    // The ID is taken with the flags and the rendering intent zeroed, as readers check it.
    QByteArray hashed = bytes;
    std::fill(hashed.begin() + kHeaderFlags, hashed.begin() + kHeaderFlags + 4, '\0');
    std::fill(hashed.begin() + kHeaderIntent, hashed.begin() + kHeaderIntent + 4, '\0');
    const QByteArray id = QCryptographicHash::hash(hashed, QCryptographicHash::Md5);
    std::copy(id.cbegin(), id.cend(), bytes.begin() + kHeaderId);
}
