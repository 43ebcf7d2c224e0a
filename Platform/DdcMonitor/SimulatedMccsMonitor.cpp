/*
 * Emulates a DDC/CI monitor on one simulated display's I2C bus. The constructor reads the
 * display's "ddc" description once: known codes, maxima, presets, world faults and the
 * capabilities string. After that, sendRequest is the only entry point. A write transaction to
 * 0x6E goes to receive, which checks the frame and either stores a control or stages a reply in
 * m_reply; a following read transaction goes to answer, which hands over and clears that reply.
 * The E-EDID at 0xA0 works the same way, with a written offset and then a read from it. Controls,
 * delays, holds and state faults go through the WorldState on every request.
 */
#include "SimulatedMccsMonitor.h"

#include <QJsonArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

const QString SimulatedMccsMonitor::kSection = QStringLiteral("ddc");

namespace {

// How often a request on a held monitor looks whether it was let go.
const int kHeldPollMs = 20;

const QLatin1String kWritesNotOffered("writesNotOffered");

const uint8_t kMonitorAddress = 0x6E;
const uint8_t kEdidAddress = 0xA0;
const int kFragmentSize = 32;

const QList<int> kKnownCodes
    = {0x08, 0x0B, 0x10, 0x12, 0x13, 0x14, 0x16, 0x18, 0x1A, 0x54, 0x6C, 0x6E, 0x70, 0x72, 0x73};

// MCCS colour-preset values with a colour temperature.
const QMap<int, int> kPresetKelvin = {{0x03, 4000}, {0x04, 5000}, {0x05, 6500}, {0x06, 7500},
    {0x07, 8200}, {0x08, 9300}, {0x09, 10000}, {0x0A, 11500}};
const int kUserPreset1 = 0x0B;

// Accepts JSON numbers, or text in any base that toInt with base 0 takes, so "0x10", "16" and 16
// all give 16. Anything else gives -1, which callers treat as no code.
int codeFrom(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toInt(-1);
    bool ok = false;
    const int code = v.toString().toInt(&ok, 0);
    return ok ? code : -1;
}

// Gives the state file's key spelling: 0x0b formats as "0x0b", toUpper makes it "0X0B", and the
// replace turns it into "0x0B". Reads and writes must use this same spelling, or one code's values
// end up under two keys.
QString codeKey(int code)
{
    return QStringLiteral("0x%1")
        .arg(code, 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1Char('X'), QLatin1Char('x'));
}

// The checksum is the XOR of 0x50 and every byte already in the reply, appended as the last byte.
QByteArray withReplyChecksum(QByteArray reply)
{
    uint8_t sum = 0x50;
    for (char c : reply)
        sum ^= static_cast<uint8_t>(c);
    reply.append(static_cast<char>(sum));
    return reply;
}

QByteArray nullMessage()
{
    return withReplyChecksum(QByteArray("\x6E\x80", 2));
}

// These codes keep their values in the shared "controls" section as percentages under these names;
// every other code gives null.
const char *settingOf(int code)
{
    switch (code) {
    case 0x10:
        return "brightness";
    case 0x12:
        return "contrast";
    case 0x13:
        return "backlight";
    default:
        return nullptr;
    }
}

// A whole number within [lowest, highest]; a file may hold anything.
bool wholeIn(const QJsonValue &v, double lowest, double highest)
{
    // Non-numbers become NaN, which fails every comparison. isDouble() also rejects numeric text,
    // and a value such as 2.5 fails the floor test.
    const double d = v.toDouble(std::nan(""));
    return v.isDouble() && d >= lowest && d <= highest && d == std::floor(d);
}

// Counts are worn down and maxima stepped past: only values that stay within range are taken.
bool faultUsable(const QJsonObject &f)
{
    // When present, count must be 1..1e6 and after 0..1e6. A fault whose count has worn down to 0
    // therefore stops applying, both at load and in takeFault.
    const double most = 1e6;
    return (!f.contains(QStringLiteral("count"))
               || wholeIn(f.value(QStringLiteral("count")), 1, most))
        && (!f.contains(QStringLiteral("after"))
            || wholeIn(f.value(QStringLiteral("after")), 0, most));
}

int gainChannel(int code)
{
    // Maps the three gain codes to indices 0, 1 and 2 of the "gains" array, and every other code
    // to -1.
    return code == 0x16 ? 0 : code == 0x18 ? 1 : code == 0x1A ? 2 : -1;
}

} // namespace

SimulatedMccsMonitor::SimulatedMccsMonitor(
    const World::Display &display, const QString &stateFolder)
    : m_display(display)
    , m_state(stateFolder)
    , m_description(display.controls.value(QStringLiteral("ddc")).toObject())
{
    // Without "codes" the monitor knows kKnownCodes. With it, only the listed entries in 0..255
    // are known, so an empty array makes every code unsupported. Sorting fixes the order of the
    // vcp() list in the built capabilities string.
    m_codes = kKnownCodes;
    if (m_description.contains(QStringLiteral("codes"))) {
        m_codes.clear();
        for (const QJsonValue &v : m_description.value(QStringLiteral("codes")).toArray()) {
            const int code = codeFrom(v);
            if (code >= 0 && code < 256)
                m_codes.append(code);
        }
    }
    std::sort(m_codes.begin(), m_codes.end());
    // Built-in maxima for four codes. The description may override any code with an integer from 1
    // to 0xFFFF, and codes in neither place use 100 through maximumOf.
    m_maxima = {{0x08, 1}, {0x14, 0x0D}, {0x54, 3}, {0x73, 10}};
    const QJsonObject maxima = m_description.value(QStringLiteral("maximum")).toObject();
    for (auto it = maxima.begin(); it != maxima.end(); ++it) {
        const int code = codeFrom(QJsonValue(it.key()));
        // VCP values are 16-bit.
        if (code >= 0 && wholeIn(it.value(), 1, 0xFFFF))
            m_maxima.insert(code, it.value().toInt());
    }
    // Only presets the world has are offered. For example, a world preset named "6500K" maps VCP
    // value 0x05 to that name.
    const QJsonObject presets = display.controls.value(QStringLiteral("presets")).toObject();
    for (auto it = kPresetKelvin.begin(); it != kPresetKelvin.end(); ++it) {
        const QString name = QStringLiteral("%1K").arg(it.value());
        if (presets.contains(name))
            m_presetNames.insert(it.key(), name);
    }
    // An absent "userPreset" reads as true, so user preset 1 is offered by default.
    m_userPreset = m_description.value(QStringLiteral("userPreset")).toBool(true);
    // World faults are copied and worn down in memory only, so their counts start afresh in each
    // new monitor object; state faults persist in the file.
    for (const QJsonValue &f : m_description.value(QStringLiteral("faults")).toArray()) {
        if (faultUsable(f.toObject()))
            m_worldFaults.append(f.toObject());
    }
    // A given capabilities string is used as it stands, whether or not it matches the codes or
    // presets.
    m_capabilities = m_description.contains(QStringLiteral("capabilities"))
        ? m_description.value(QStringLiteral("capabilities")).toString().toLatin1()
        : buildCapabilities();
}

QByteArray SimulatedMccsMonitor::buildCapabilities() const
{
    QByteArray vcp;
    for (int code : m_codes) {
        if (!vcp.isEmpty())
            vcp += ' ';
        // Example: codes 0x10 and 0x14, with only a 6500K preset and userPreset true, give "10
        // 14(05 0B)" inside vcp().
        vcp += QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
        if (code == 0x14) {
            QByteArrayList values;
            for (int value : m_presetNames.keys())
                values += QByteArray::number(value, 16).rightJustified(2, '0').toUpper();
            if (m_userPreset)
                values += "0B";
            vcp += '(' + values.join(' ') + ')';
        }
    }
    QByteArray text = "(prot(monitor)";
    const QString type
        = m_description.value(QStringLiteral("type")).toString(QStringLiteral("lcd"));
    // An explicit empty "type" leaves type() out altogether.
    if (!type.isEmpty())
        text += "type(" + type.toLatin1() + ")";
    // model() holds the display name with every space removed.
    text += "model(" + m_display.name.toLatin1().replace(' ', "") + ")";
    text += "cmds(01 02 03 07 0C E3 F3)";
    text += "vcp(" + vcp + ")";
    text += "mccs_ver("
        + m_description.value(QStringLiteral("mccsVersion"))
              .toString(QStringLiteral("2.1"))
              .toLatin1()
        + "))";
    return text;
}

QJsonObject SimulatedMccsMonitor::ownDdcState() const
{
    QJsonObject ddc;
    m_state.readSection(kSection, ddc);
    // Rereads the whole "ddc" section on each call; a display key missing from it yields an empty
    // object.
    return ddc.value(m_display.key).toObject();
}

int SimulatedMccsMonitor::delayMs() const
{
    const QJsonValue delay = ownDdcState().value(QStringLiteral("delayMs"));
    // Out-of-range or non-integer delays count as 0 ms.
    return wholeIn(delay, 0, 10000) ? delay.toInt() : 0;
}

bool SimulatedMccsMonitor::held() const
{
    return ownDdcState().value(QStringLiteral("held")).toBool();
}

void SimulatedMccsMonitor::noteWaiting(int change)
{
    // Read-modify-write of this display's "waiting" count, clamped at 0 so it never goes negative.
    m_state.updateSection(kSection, [&](QJsonObject &ddc) {
        QJsonObject mine = ddc.value(m_display.key).toObject();
        const int waiting = mine.value(QStringLiteral("waiting")).toInt() + change;
        mine.insert(QStringLiteral("waiting"), std::max(0, waiting));
        ddc.insert(m_display.key, mine);
    });
}

int SimulatedMccsMonitor::sendRequest(I2CRequest &request)
{
    // The hold is checked once, before any work, so a request already past this point finishes
    // even if "held" becomes true meanwhile. Each held request adds one to "waiting" for the whole
    // of its wait.
    if (held()) {
        noteWaiting(1);
        do
            std::this_thread::sleep_for(std::chrono::milliseconds(kHeldPollMs));
        while (held());
        noteWaiting(-1);
    }
    // A real sleep, separate from whatever IDdcClock the platform gives the library.
    if (const int delay = delayMs())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // Errors are reported as negative errno values in request.result; the function itself returns
    // 0 on every path.
    request.result = 0;
    if (request.sendTransactionType == kI2CSimpleTransactionType) {
        // A "nak" fault returns before either half runs, so nothing is stored or staged.
        if (takeFault(QStringLiteral("nak"))) {
            request.result = -EIO;
            return 0;
        }
        // A write to 0x6E is a DDC/CI frame, and a write to 0xA0 sets the EDID offset from its
        // first byte. Any other address gives -ENXIO, which also skips the read half.
        if (request.sendAddress == kMonitorAddress)
            receive(request.sendBuffer, request.sendBytes);
        else if (request.sendAddress == kEdidAddress && request.sendBytes >= 1)
            m_edidOffset = request.sendBuffer[0];
        else
            request.result = -ENXIO;
    }
    // The read half runs only when the write half succeeded or there was no write half.
    if (request.result == 0 && request.replyTransactionType == kI2CSimpleTransactionType) {
        if (request.replyAddress == kMonitorAddress) {
            answer(request.replyBuffer, request.replyBytes);
        } else if (request.replyAddress == kEdidAddress && m_edidOffset >= 0) {
            // The read starts at the last written offset. An offset past the data, or a short
            // E-EDID, copies fewer bytes and leaves the rest of the buffer as it was. With no
            // offset written on this object, the read fails with -ENXIO.
            const QByteArray edid = m_display.edid.mid(m_edidOffset);
            std::copy_n(edid.constData(), std::min<int>(edid.size(), request.replyBytes),
                request.replyBuffer);
        } else {
            request.result = -ENXIO;
        }
    }
    return 0;
}

void SimulatedMccsMonitor::receive(const uint8_t *bytes, uint32_t count)
{
    // Clearing first means a frame dropped below leaves nothing staged, so the next read gets a
    // null message.
    m_reply.clear();
    // The frame is 0x51, then 0x80|n, then n payload bytes, then a checksum, so count must be
    // exactly n + 3. Example: a Get for 0x10 is 51 82 01 10 and a checksum, with n = 2 and count
    // 5.
    if (count < 3 || bytes[0] != 0x51)
        return;
    const uint32_t n = bytes[1] & 0x7F;
    if ((bytes[1] & 0x80) == 0 || count != n + 3)
        return;
    // The checksum starts from the destination address 0x6E, which is not in the buffer. A
    // mismatch stages a null message instead of silence.
    uint8_t sum = kMonitorAddress;
    for (uint32_t i = 0; i + 1 < count; ++i)
        sum ^= bytes[i];
    if (sum != bytes[count - 1]) {
        m_reply = nullMessage();
        return;
    }
    const uint8_t *payload = bytes + 2;
    // Dispatches on opcode with an exact payload length: 0x01 is Get (code), 0x03 is Set (code,
    // high, low) and 0xF3 is capabilities (offset high, low).
    if (payload[0] == 0x01 && n == 2) {
        prepareGetReply(payload[1]);
    } else if (payload[0] == 0x03 && n == 4) {
        const int code = payload[1];
        // Unknown codes are counted and still passed on to writeControl, which ignores them. An
        // ignoreSet fault is used up even by such a write.
        if (!knows(code))
            countWriteNotOffered(code);
        if (!takeFault(QStringLiteral("ignoreSet"), code))
            writeControl(code, (payload[2] << 8) | payload[3]);
    } else if (payload[0] == 0xF3 && n == 3) {
        prepareCapabilitiesReply((payload[1] << 8) | payload[2]);
    } else {
        m_reply = nullMessage();
    }
}

void SimulatedMccsMonitor::answer(uint8_t *buffer, uint32_t room)
{
    // Only one read gets the staged reply; a second read without a new request gets a null
    // message. A buffer shorter than the reply receives only its first room bytes.
    const QByteArray reply = m_reply.isEmpty() ? nullMessage() : m_reply;
    m_reply.clear();
    std::copy_n(reinterpret_cast<const uint8_t *>(reply.constData()),
        std::min<uint32_t>(static_cast<uint32_t>(reply.size()), room), buffer);
}

void SimulatedMccsMonitor::prepareGetReply(int code)
{
    // The null fault is looked up first and replaces the whole reply. aboveMax and unstable are
    // looked up, and so worn down, only for supported codes.
    if (takeFault(QStringLiteral("null"), code)) {
        m_reply = nullMessage();
        return;
    }
    Control control;
    const bool supported = readControl(code, control);
    // An unsupported code replies with result byte 01 and zero for both maximum and current.
    int current = supported ? control.current : 0;
    const int maximum = supported ? control.maximum : 0;
    if (supported && takeFault(QStringLiteral("aboveMax"), code))
        current = maximum + 1;
    // Drift grows by one on each consecutive unstable read: the first adds 1, the second adds 2 to
    // the stored value. Any read without the fault resets it to 0.
    if (supported && takeFault(QStringLiteral("unstable"), code))
        current += ++m_drift[code];
    else
        m_drift[code] = 0;
    QByteArray reply;
    reply.append(static_cast<char>(kMonitorAddress));
    // 0x88 is 0x80 | 8: eight data bytes follow (02, result, code, a 00 byte, then maximum and
    // current, high byte first).
    reply.append(static_cast<char>(0x88));
    reply.append(static_cast<char>(0x02));
    reply.append(static_cast<char>(supported ? 0x00 : 0x01));
    reply.append(static_cast<char>(code));
    reply.append(static_cast<char>(0x00));
    reply.append(static_cast<char>(maximum >> 8));
    reply.append(static_cast<char>(maximum & 0xFF));
    reply.append(static_cast<char>(current >> 8));
    reply.append(static_cast<char>(current & 0xFF));
    m_reply = withReplyChecksum(reply);
    // XOR with the nonzero 0x5A always changes the last byte, so the checksum is always wrong.
    if (takeFault(QStringLiteral("badChecksum"), code))
        m_reply[m_reply.size() - 1] = static_cast<char>(m_reply.back() ^ 0x5A);
}

void SimulatedMccsMonitor::prepareCapabilitiesReply(int offset)
{
    // An offset at or past the end gives size 0: just E3 and the offset, which marks the end.
    // Example: a 70-byte string read at offsets 0, 32 and 64 gives 32, 32 and 6 bytes, then offset
    // 70 gives the empty fragment.
    const int available = std::max(0, static_cast<int>(m_capabilities.size()) - offset);
    const int size = std::min(kFragmentSize, available);
    QByteArray reply;
    reply.append(static_cast<char>(kMonitorAddress));
    // The length counts E3 and the two offset bytes as well as the fragment.
    reply.append(static_cast<char>(0x80 | (3 + size)));
    reply.append(static_cast<char>(0xE3));
    reply.append(static_cast<char>(offset >> 8));
    reply.append(static_cast<char>(offset & 0xFF));
    reply.append(m_capabilities.mid(offset, size));
    m_reply = withReplyChecksum(reply);
    // These are looked up without a code, so only faults without "code" apply here. Because ||
    // short-circuits, a badFragment that acts uses no badChecksum count.
    if (takeFault(QStringLiteral("badFragment")) || takeFault(QStringLiteral("badChecksum")))
        m_reply[m_reply.size() - 1] = static_cast<char>(m_reply.back() ^ 0x5A);
}

QJsonObject SimulatedMccsMonitor::worldSettings() const
{
    // The world's controls, overlaid key by key with this display's entries in the state's
    // "controls" section, so a written setting wins over the world file.
    QJsonObject settings = m_display.controls;
    QJsonObject all;
    if (m_state.readSection(QStringLiteral("controls"), all)) {
        const QJsonObject mine = all.value(m_display.key).toObject();
        for (auto it = mine.begin(); it != mine.end(); ++it)
            settings.insert(it.key(), it.value());
    }
    return settings;
}

bool SimulatedMccsMonitor::readControl(int code, Control &control)
{
    if (!knows(code))
        return false;
    control.maximum = maximumOf(code);
    const QJsonObject settings = worldSettings();
    if (const char *name = settingOf(code)) {
        // Settings are percentages of the maximum: contrast defaults to 50, brightness and
        // backlight to 100. Example: brightness 75 with maximum 255 reads lround(191.25) = 191.
        const double fallback = code == 0x12 ? 50.0 : 100.0;
        const double setting = settings.value(QLatin1String(name)).toDouble(fallback);
        control.current = static_cast<int>(std::lround(setting * control.maximum / 100.0));
        return true;
    }
    if (const int channel = gainChannel(code); channel >= 0) {
        const QJsonArray gains = settings.value(QStringLiteral("gains")).toArray();
        // A gains array of any length other than 3 is ignored, and each channel then reads as
        // 100%.
        const double setting = gains.size() == 3 ? gains[channel].toDouble(100.0) : 100.0;
        control.current = static_cast<int>(std::lround(setting * control.maximum / 100.0));
        return true;
    }
    if (code == 0x14) {
        const QString preset = settings.value(QStringLiteral("preset")).toString();
        // An empty preset name, or one that is not offered, reads as user preset 1 (0x0B).
        control.current = preset.isEmpty() ? kUserPreset1 : m_presetNames.key(preset, kUserPreset1);
        return true;
    }
    if (code == 0x08) {
        control.current = 0;
        return true;
    }
    QJsonObject ddc;
    m_state.readSection(kSection, ddc);
    const QJsonValue stored = ddc.value(m_display.key)
                                  .toObject()
                                  .value(QStringLiteral("vcp"))
                                  .toObject()
                                  .value(codeKey(code));
    // Other codes read their stored raw value from the "vcp" object in "ddc". With none stored,
    // the default is capped at the maximum: for 0x54, with maximum 3, it reads 0.
    const int fallback = code == 0x0B ? 65 : code == 0x73 ? 10 : code == 0x54 ? 0 : 50;
    control.current = stored.toInt(std::min(fallback, control.maximum));
    return true;
}

void SimulatedMccsMonitor::writeControl(int code, int value)
{
    // Unknown codes and values outside 0..maximum change nothing, and a Set has no reply either
    // way.
    if (!knows(code) || value < 0 || value > maximumOf(code))
        return;
    // Converts back to a percentage for the shared settings. Example: 191 of 255 stores about
    // 74.90, which reads back as 191.
    const double setting = value * 100.0 / maximumOf(code);
    const QString key = m_display.key;
    // Applies change to this display's object in the state's "controls" section, starting from an
    // empty object if there is none.
    auto changeSettings = [&](const std::function<void(QJsonObject &)> &change) {
        m_state.updateSection(QStringLiteral("controls"), [&](QJsonObject &all) {
            QJsonObject mine = all.value(key).toObject();
            change(mine);
            all.insert(key, mine);
        });
    };
    if (const char *name = settingOf(code)) {
        changeSettings([&](QJsonObject &mine) { mine.insert(QLatin1String(name), setting); });
        return;
    }
    if (const int channel = gainChannel(code); channel >= 0) {
        // Starts from the effective gains, world values included, so writing one channel keeps the
        // other two as they read. A malformed array resets all three to 100 first.
        QJsonArray gains = worldSettings().value(QStringLiteral("gains")).toArray();
        if (gains.size() != 3)
            gains = QJsonArray {100.0, 100.0, 100.0};
        gains[channel] = setting;
        changeSettings([&](QJsonObject &mine) { mine.insert(QStringLiteral("gains"), gains); });
        return;
    }
    if (code == 0x14) {
        // User preset 1 is stored as an empty name, which readControl reads back as 0x0B.
        if (value != kUserPreset1 && !m_presetNames.contains(value))
            return;
        const QString preset = value == kUserPreset1 ? QString() : m_presetNames.value(value);
        changeSettings([&](QJsonObject &mine) { mine.insert(QStringLiteral("preset"), preset); });
        return;
    }
    if (code == 0x08) {
        // Restore colour defaults: the gains and preset the monitor came with.
        if (value != 0)
            changeSettings([&](QJsonObject &mine) {
                mine.remove(QStringLiteral("gains"));
                mine.remove(QStringLiteral("preset"));
            });
        return;
    }
    // The remaining codes store the raw written value under codeKey in the "vcp" object of "ddc".
    m_state.updateSection(kSection, [&](QJsonObject &ddc) {
        QJsonObject mine = ddc.value(key).toObject();
        QJsonObject vcp = mine.value(QStringLiteral("vcp")).toObject();
        vcp.insert(codeKey(code), value);
        mine.insert(QStringLiteral("vcp"), vcp);
        ddc.insert(key, mine);
    });
}

void SimulatedMccsMonitor::countWriteNotOffered(int code)
{
    m_state.updateSection(kSection, [&](QJsonObject &ddc) {
        QJsonObject mine = ddc.value(m_display.key).toObject();
        QJsonObject counts = mine.value(kWritesNotOffered).toObject();
        counts.insert(codeKey(code), counts.value(codeKey(code)).toInt() + 1);
        mine.insert(kWritesNotOffered, counts);
        ddc.insert(m_display.key, mine);
    });
}

QMap<int, int> SimulatedMccsMonitor::writesNotOffered(
    const QString &stateFolder, const QString &key)
{
    QJsonObject ddc;
    // Static, so the counts can be read without a monitor object. Keys are parsed back with
    // codeFrom, so a key that fails to parse becomes -1.
    WorldState(stateFolder).readSection(kSection, ddc);
    const QJsonObject counts = ddc.value(key).toObject().value(kWritesNotOffered).toObject();
    QMap<int, int> writes;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        writes.insert(codeFrom(QJsonValue(it.key())), it.value().toInt());
    return writes;
}

bool SimulatedMccsMonitor::takeFault(const QString &kind, int code)
{
    // A fault applies when its kind matches, it is still usable, and it either has no "code" or
    // names this one.
    auto applies = [&](const QJsonObject &f) {
        if (f.value(QStringLiteral("kind")).toString() != kind || !faultUsable(f))
            return false;
        const int faultCode = codeFrom(f.value(QStringLiteral("code")));
        return !f.contains(QStringLiteral("code")) || faultCode == code;
    };
    // Returns whether the fault acts now, and wears it down.
    auto consume = [](QJsonObject &f, bool &remove) {
        remove = false;
        const int after = f.value(QStringLiteral("after")).toInt(0);
        if (after > 0) {
            f.insert(QStringLiteral("after"), after - 1);
            return false;
        }
        if (f.contains(QStringLiteral("count"))) {
            const int count = f.value(QStringLiteral("count")).toInt(0) - 1;
            f.insert(QStringLiteral("count"), count);
            remove = count <= 0;
        }
        return true;
    };

    // State faults take precedence. If any applies, only the state list is touched and world
    // faults keep their counts.
    QJsonObject ddc;
    m_state.readSection(kSection, ddc);
    const QJsonArray stateFaults
        = ddc.value(m_display.key).toObject().value(QStringLiteral("faults")).toArray();
    // A read-only scan comes first, so the state section is rewritten only when some state fault
    // matches.
    bool any = false;
    for (const QJsonValue &v : stateFaults)
        any = any || applies(v.toObject());
    if (any) {
        bool acts = false;
        m_state.updateSection(kSection, [&](QJsonObject &all) {
            QJsonObject mine = all.value(m_display.key).toObject();
            QJsonArray faults = mine.value(QStringLiteral("faults")).toArray();
            for (int i = 0; i < faults.size(); ++i) {
                QJsonObject f = faults[i].toObject();
                if (!applies(f))
                    continue;
                bool remove = false;
                // Only the first applying fault is used per call.
                acts = consume(f, remove);
                if (remove)
                    faults.removeAt(i);
                else
                    faults[i] = f;
                break;
            }
            mine.insert(QStringLiteral("faults"), faults);
            all.insert(m_display.key, mine);
        });
        return acts;
    }
    for (int i = 0; i < m_worldFaults.size(); ++i) {
        if (!applies(m_worldFaults[i]))
            continue;
        bool remove = false;
        const bool acts = consume(m_worldFaults[i], remove);
        if (remove)
            m_worldFaults.removeAt(i);
        return acts;
    }
    return false;
}
