#pragma once

#include <IDdcPlatform.h>
#include <World.h>
#include <WorldState.h>

#include <QByteArray>
#include <QJsonObject>
#include <QMap>

// The MCCS monitor on a simulated display's I2C bus. It answers DDC/CI byte for byte: requests
// 6E 51 80|n data chk with the XOR checksum over 0x6E and every byte; replies 6E 80|n data chk
// checksummed with 0x50; Get VCP Feature, Set VCP Feature (no reply) and the capabilities
// string in fragments of up to 32 bytes, then an empty one; the E-EDID at address 0xA0.
//
// The controls the world keeps (brightness 0x10, contrast 0x12, backlight 0x13, colour preset
// 0x14, gains 0x16/0x18/0x1A) are read from and written to the state folder's "controls"
// section, so the panel model, the simulated colorimeter and every other program see a change
// at once. Other controls keep their values in the state section "ddc". A write stores exactly
// the value written; a control or a value the monitor does not have is left alone.
//
// The monitor is described by the display's "controls" / "ddc" object (every key optional):
//   "mccsVersion"   text put into mccs_ver(), "2.1" when absent
//   "type"          text put into type(), "lcd" when absent; "" leaves type() out
//   "codes"         the VCP codes the monitor knows (numbers or hex text); the rest answer
//                   "unsupported"
//   "maximum"       {code: maximum}; 100 when absent
//   "userPreset"    false: no user colour preset 1 (0x0B) in the colour-preset list
//   "capabilities"  the whole capabilities string, in place of the one built from the above
//   "faults"        faults the monitor always has (as in the state, below)
// Faults come from the world file or the state section "ddc": {display key: {"faults": [{"kind":
// k, "count": n, "code": c}]}}; each answer the fault touches uses up one count (without "count"
// it never wears off); "code" limits it to one VCP code. Kinds: "nak" (the monitor does not
// acknowledge the next request), "null" (a null message 6E 80 BE in place of a Get reply),
// "badChecksum" (a reply with a wrong checksum), "aboveMax" (a Get reply whose current value
// exceeds its maximum), "unstable" (Get replies whose current value drifts up by one each read),
// "badFragment" (a capabilities fragment with a wrong checksum), "ignoreSet" (a write that is
// acknowledged but not stored).
// A slow monitor: the state section "ddc" {display key: {"delayMs": n}} (0 to 10000) makes each
// request on its bus take n more milliseconds of real time, whatever clock the library sleeps on.
// A held monitor: {"held": true} in the same place makes each request that comes wait, in real
// time, until it is false or gone; a request already under way is finished. Meanwhile
// "waiting" there counts the requests held.
// A Set VCP Feature for a code the monitor does not know is counted there, per code, in
// "writesNotOffered" ({"0x08": 6}): a real monitor may do anything with it.
class SimulatedMccsMonitor : public II2cBus
{
public:
    SimulatedMccsMonitor(const World::Display &display, const QString &stateFolder);

    int sendRequest(I2CRequest &request) override;

    // The capabilities string the monitor gives out.
    QByteArray capabilities() const { return m_capabilities; }

    // The writes that reached display `key`'s monitor for codes it does not know: code -> count.
    static QMap<int, int> writesNotOffered(const QString &stateFolder, const QString &key);

    static const QString kSection; // "ddc"

private:
    struct Control
    {
        int maximum = 100;
        int current = 0;
    };

    void receive(const uint8_t *bytes, uint32_t count);
    void answer(uint8_t *buffer, uint32_t room);
    void prepareGetReply(int code);
    void prepareCapabilitiesReply(int offset);
    bool knows(int code) const { return m_codes.contains(code); }
    int maximumOf(int code) const { return m_maxima.value(code, 100); }
    bool readControl(int code, Control &control);
    void countWriteNotOffered(int code);
    void writeControl(int code, int value);
    // Uses up one count of the first fault of `kind` that applies to `code`.
    bool takeFault(const QString &kind, int code = -1);
    QJsonObject worldSettings() const;
    // This monitor's part of the state section "ddc".
    QJsonObject ownDdcState() const;
    bool held() const;
    // Counts a request held, or one let go.
    void noteWaiting(int change);
    int delayMs() const;
    QByteArray buildCapabilities() const;

    World::Display m_display;
    WorldState m_state;
    QJsonObject m_description;
    QMap<int, int> m_maxima;
    QList<int> m_codes;
    QMap<int, QString> m_presetNames; // VCP 0x14 value -> the world's preset
    bool m_userPreset = true;
    QByteArray m_capabilities;
    QByteArray m_reply;
    int m_edidOffset = -1;
    QList<QJsonObject> m_worldFaults;
    QMap<int, int> m_drift; // how far each unstable control has drifted
};
