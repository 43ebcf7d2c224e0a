/*
 * Test doubles for the DDC library's platform layer. ScriptedPlatform offers one display, and
 * every bus opened on it shares the platform's lists, so written frames and scripted replies
 * persist across openings. RecordingPlatform wraps another platform and decodes each Set VCP
 * Feature frame sent through its buses into a (code, value) pair with its display id. It calls
 * onSet after the write has been forwarded.
 */
#pragma once

#include <IDdcPlatform.h>
#include <VirtualClock.h>

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>

// A bus that records every frame the library puts on it (the address byte first) and answers
// each read with the next scripted reply; a platform with one display on it.
class ScriptedBus : public II2cBus
{
public:
    struct Shared
    {
        // Each entry is the sendAddress byte followed by the sent bytes, in send order.
        QList<QByteArray> written;
        // Consumed from the front, one per simple reply; once it is empty, the reply buffer is
        // left untouched.
        QList<QByteArray> replies;
    };

    explicit ScriptedBus(Shared &shared)
        : m_shared(shared)
    { }

    int sendRequest(I2CRequest &request) override
    {
        if (request.sendTransactionType == kI2CSimpleTransactionType) {
            QByteArray frame(1, static_cast<char>(request.sendAddress));
            frame.append(reinterpret_cast<const char *>(request.sendBuffer),
                static_cast<int>(request.sendBytes));
            m_shared.written.append(frame);
        }
        if (request.replyTransactionType == kI2CSimpleTransactionType
            && !m_shared.replies.isEmpty()) {
            const QByteArray reply = m_shared.replies.takeFirst();
            // A reply longer than replyBytes is cut to fit; a shorter one fills only its own
            // length.
            std::copy_n(reinterpret_cast<const uint8_t *>(reply.constData()),
                std::min<uint32_t>(static_cast<uint32_t>(reply.size()), request.replyBytes),
                request.replyBuffer);
        }
        // Reports success whatever was scripted.
        return 0;
    }

    // A monitor's reply with DDC/CI's checksum appended.
    static QByteArray reply(QByteArray bytes)
    {
        // DDC/CI reply checksum: 0x50 XORed with every reply byte, the checksum byte itself
        // excluded.
        uint8_t sum = 0x50;
        for (char c : bytes)
            sum ^= static_cast<uint8_t>(c);
        bytes.append(static_cast<char>(sum));
        return bytes;
    }
    static QByteArray getReply(int code, int maximum, int current, int resultCode = 0)
    {
        // Maximum and current go high byte first, so maximum 100 and current 80 give 00 64 00 50;
        // resultCode is passed through as given.
        const char bytes[] = {0x6E, static_cast<char>(0x88), 0x02, static_cast<char>(resultCode),
            static_cast<char>(code), 0x00, static_cast<char>(maximum >> 8),
            static_cast<char>(maximum & 0xFF), static_cast<char>(current >> 8),
            static_cast<char>(current & 0xFF)};
        return reply(QByteArray(bytes, sizeof bytes));
    }

private:
    Shared &m_shared;
};

class ScriptedPlatform : public IDdcPlatform
{
public:
    std::vector<DdcDisplay> activeDisplays() override { return {DdcDisplay()}; }
    std::unique_ptr<II2cBus> openBus(uint32_t) override
    {
        // Every bus shares the platform's lists, so frames written before a reopen stay visible.
        return std::make_unique<ScriptedBus>(shared);
    }
    std::unique_ptr<IUsbControlDevice> openUsbDevice(uint16_t, uint16_t, int) override
    {
        return nullptr;
    }
    IDdcClock &clock() override { return virtualClock; }

    ScriptedBus::Shared shared;
    VirtualClock virtualClock;
};

// Passes every request on to another platform's buses and keeps the Set VCP Feature writes
// (code, value) that went out to a monitor, in order, with the display each went to.
class RecordingPlatform : public IDdcPlatform
{
public:
    explicit RecordingPlatform(IDdcPlatform &inner)
        : m_inner(inner)
    { }
    std::vector<DdcDisplay> activeDisplays() override { return m_inner.activeDisplays(); }
    std::unique_ptr<II2cBus> openBus(uint32_t displayId) override
    {
        std::unique_ptr<II2cBus> bus = m_inner.openBus(displayId);
        // A display the inner platform has no bus for stays without one here too.
        return bus ? std::make_unique<Bus>(std::move(bus), *this, displayId) : nullptr;
    }
    std::unique_ptr<IUsbControlDevice> openUsbDevice(
        uint16_t vendorId, uint16_t productId, int index) override
    {
        return m_inner.openUsbDevice(vendorId, productId, index);
    }
    IDdcClock &clock() override { return m_inner.clock(); }

    QList<QPair<int, int>> sets;
    QList<uint32_t> setDisplays; // the display id of each of `sets`
    // Called after each write went out.
    std::function<void(int code, int value)> onSet;

private:
    class Bus : public II2cBus
    {
    public:
        Bus(std::unique_ptr<II2cBus> inner, RecordingPlatform &platform, uint32_t displayId)
            : m_inner(std::move(inner))
            , m_platform(platform)
            , m_displayId(displayId)
        { }
        int sendRequest(I2CRequest &request) override
        {
            // 6E | 51 84 03 code high low checksum
            const uint8_t *b = request.sendBuffer;
            // Matches only a 7-byte simple write to 0x6E whose second and third bytes are 84 and
            // 03; reads and other commands pass through unrecorded.
            const bool set = request.sendTransactionType == kI2CSimpleTransactionType
                && request.sendAddress == 0x6E && request.sendBytes == 7 && b[1] == 0x84
                && b[2] == 0x03;
            // Forwarded first, so onSet sees the monitor after the write; the frame is recorded
            // whatever the inner bus returned.
            const int result = m_inner->sendRequest(request);
            if (set) {
                const int code = b[3];
                // Big-endian over bytes 4 and 5: 9C 40 gives 40000, so values above 32767 arrive
                // whole.
                const int value = (b[4] << 8) | b[5];
                m_platform.sets.append(qMakePair(code, value));
                // Appended together with sets, so index i of both lists describes the same write.
                m_platform.setDisplays.append(m_displayId);
                if (m_platform.onSet)
                    m_platform.onSet(code, value);
            }
            return result;
        }

    private:
        std::unique_ptr<II2cBus> m_inner;
        RecordingPlatform &m_platform;
        uint32_t m_displayId;
    };

    IDdcPlatform &m_inner;
};
