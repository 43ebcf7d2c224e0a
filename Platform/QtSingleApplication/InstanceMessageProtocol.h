#pragma once

#include <QByteArray>
#include <QString>
#include <QTextCodec>
#include <QtEndian>

// What one instance sends another over the local socket: a 4-byte big-endian length, then the
// text as UTF-8. The receiver answers with one acknowledgement byte once the whole text arrived.
namespace InstanceMessageProtocol {

constexpr int HeaderSize = 4;
// Messages are command lines and file names; anything larger comes from a misbehaving peer.
constexpr quint32 MaxMessageBytes = 1u << 20;
constexpr char Acknowledgement = '\x06';

inline QByteArray header(quint32 payloadSize)
{
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    qToBigEndian(payloadSize, bytes.data());
    return bytes;
}

inline quint32 payloadSize(const QByteArray &headerBytes)
{
    return qFromBigEndian<quint32>(headerBytes.constData());
}

// False when the text is too large to send.
inline bool encode(const QString &message, QByteArray &frame)
{
    const QByteArray payload = message.toUtf8();
    if (quint32(payload.size()) > MaxMessageBytes)
        return false;
    frame = header(quint32(payload.size())) + payload;
    return true;
}

// False for anything that is not well-formed UTF-8; such a payload is never half-decoded.
inline bool decode(const QByteArray &payload, QString &message)
{
    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    // A leading byte-order mark is part of the text, not a header to strip.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = utf8->toUnicode(payload.constData(), payload.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
    message = text;
    return true;
}

} // namespace InstanceMessageProtocol
