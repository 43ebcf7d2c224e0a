/*
 * Reads and checks the world JSON file into a World. load opens and parses the file, and
 * parseWorld walks the "displays" and "usb" lists. Each display goes through parseDisplay, which
 * hands its fields to parseEdid, parseGeometry and parseBool. Every parser writes its message into
 * one shared fault string, and each caller prefixes it with the element's index. load then
 * prefixes the file path, logs a warning and replaces the caller's World only when no fault was
 * set. Static helpers choose the world and state locations from environment variables and map
 * display kinds to and from their names.
 */
#include "World.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

namespace {

// An EDID is one 128-byte base block, optionally followed by a single extension block; no other
// length is accepted.
constexpr int kEdidBlockSize = 128;

const QByteArray &edidHeader()
{
    // Built once on first use; every EDID base block must start with these eight bytes.
    static const QByteArray header = QByteArray::fromHex("00FFFFFFFFFFFF00");
    return header;
}

bool isWholeNumber(const QJsonValue &value, double min, double max)
{
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    // Only JSON numbers with no fraction inside [min, max] pass: 3.0 passes, while 3.5 and "3"
    // fail. This keeps the later toInt() calls exact.
    return std::floor(v) == v && v >= min && v <= max;
}

bool parseEdid(const QJsonValue &value, QByteArray &edid, QString &fault)
{
    if (!value.isString()) {
        fault = QStringLiteral("\"edid\" must be hex text");
        return false;
    }
    QString text = value.toString();
    // Whitespace is stripped first, so the hex may be wrapped across lines or grouped with spaces.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    // Demands an even count of hex digits. Empty text also matches here and is then rejected by
    // the size check.
    static const QRegularExpression hexOnly(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hexOnly.match(text).hasMatch()) {
        fault = QStringLiteral("\"edid\" is not hex text of whole bytes");
        return false;
    }
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.size() != kEdidBlockSize && bytes.size() != 2 * kEdidBlockSize) {
        fault = QStringLiteral("EDID has %1 bytes, not 128 or 256").arg(bytes.size());
        return false;
    }
    if (!bytes.startsWith(edidHeader())) {
        fault = QStringLiteral("EDID does not start with the header 00 FF FF FF FF FF FF 00");
        return false;
    }
    // Each 128-byte block must sum to 0 modulo 256; quint8 wraps, so a block summing to 0x300
    // passes and one summing to 0x301 fails.
    for (int block = 0; block * kEdidBlockSize < bytes.size(); ++block) {
        quint8 sum = 0;
        for (int i = 0; i < kEdidBlockSize; ++i)
            sum += quint8(bytes.at(block * kEdidBlockSize + i));
        if (sum != 0) {
            fault = QStringLiteral("EDID block %1 has a bad checksum").arg(block);
            return false;
        }
    }
    // Assigned only after every check, so a failed parse leaves edid untouched.
    edid = bytes;
    return true;
}

bool parseGeometry(const QJsonValue &value, QRect &geometry, QString &fault)
{
    const QJsonArray a = value.toArray();
    // toArray() on a non-array gives an empty array, so the isArray test and the size of 4
    // together catch any other shape.
    bool ok = value.isArray() && a.size() == 4;
    for (int i = 0; ok && i < 4; ++i)
        ok = isWholeNumber(a.at(i), -1e6, 1e6);
    if (ok)
        geometry = QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
    // A zero or negative size fails, e.g. [0, 0, 0, 100].
    if (!ok || geometry.width() <= 0 || geometry.height() <= 0) {
        fault = QStringLiteral("\"geometry\" must be [x, y, width, height] with a positive size");
        return false;
    }
    return true;
}

bool parseBool(const QJsonObject &o, const QString &name, bool &out, QString &fault)
{
    const QJsonValue v = o.value(name);
    // A missing or null key reads as false. Any other non-boolean, such as 1 or "true", is an
    // error.
    if (v.isUndefined() || v.isNull()) {
        out = false;
        return true;
    }
    if (!v.isBool()) {
        fault = QStringLiteral("\"%1\" must be true or false").arg(name);
        return false;
    }
    out = v.toBool();
    return true;
}

bool parseDisplay(const QJsonValue &value, World::Display &display, QString &fault)
{
    if (!value.isObject()) {
        fault = QStringLiteral("is not an object");
        return false;
    }
    const QJsonObject o = value.toObject();
    // toString() gives empty text for a missing or non-string value, so both cases are reported as
    // "no key".
    display.key = o.value(QStringLiteral("key")).toString();
    if (display.key.isEmpty()) {
        fault = QStringLiteral("has no \"key\"");
        return false;
    }
    display.name = o.value(QStringLiteral("name")).toString();
    if (display.name.isEmpty()) {
        fault = QStringLiteral("has no \"name\"");
        return false;
    }
    const QString kind = o.value(QStringLiteral("kind")).toString();
    // Names match case-sensitively through kindName, so "lcd" is refused while "LCD" is accepted.
    if (!World::kindFromName(kind, display.kind)) {
        fault = QStringLiteral("has the unknown kind \"%1\" (LCD, laptop, projector or apple)")
                    .arg(kind);
        return false;
    }
    if (!parseEdid(o.value(QStringLiteral("edid")), display.edid, fault)
        || !parseGeometry(o.value(QStringLiteral("geometry")), display.geometry, fault))
        return false;

    const QJsonValue screen = o.value(QStringLiteral("screen"));
    // An absent "screen" means 0, but null, a fraction or a value above 1024 fails.
    if (screen.isUndefined()) {
        display.screen = 0;
    } else if (isWholeNumber(screen, 0, 1024)) {
        display.screen = screen.toInt();
    } else {
        fault = QStringLiteral("\"screen\" must be a screen index of 0 or more");
        return false;
    }

    const QJsonValue mirror = o.value(QStringLiteral("mirrorOf"));
    if (!mirror.isUndefined() && !mirror.isNull() && !mirror.isString()) {
        fault = QStringLiteral("\"mirrorOf\" must be a display key or null");
        return false;
    }
    // Absent and null both leave mirrorOf empty. Whether the key names another display is checked
    // in parseWorld, once all keys are known.
    display.mirrorOf = mirror.toString();

    if (!parseBool(o, QStringLiteral("primary"), display.primary, fault)
        || !parseBool(o, QStringLiteral("ddc"), display.ddc, fault)
        || !parseBool(o, QStringLiteral("backlight"), display.backlight, fault))
        return false;
    // Kept as written for the physics code; a value that is not an object becomes an empty object.
    display.panel = o.value(QStringLiteral("panel")).toObject();
    display.controls = o.value(QStringLiteral("controls")).toObject();
    return true;
}

// USB ids are written as numbers or as hex text ("0x0765").
bool parseUsbId(const QJsonValue &value, quint16 &id)
{
    // Numbers are tried first. Text is always read as hex, with or without "0x", so "10" gives 16.
    // A value that is neither gives empty text, which toUInt rejects.
    if (isWholeNumber(value, 0, 0xFFFF)) {
        id = quint16(value.toInt());
        return true;
    }
    QString text = value.toString();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const uint parsed = text.toUInt(&ok, 16);
    if (!ok || parsed > 0xFFFF)
        return false;
    id = quint16(parsed);
    return true;
}

bool parseUsbDevice(const QJsonValue &value, World::UsbDevice &device, QString &fault)
{
    const QJsonObject o = value.toObject();
    // The isObject test is needed because toObject() on a non-object gives an empty object, whose
    // missing ids would otherwise produce the same message anyway.
    if (!value.isObject() || !parseUsbId(o.value(QStringLiteral("vendorId")), device.vendorId)
        || !parseUsbId(o.value(QStringLiteral("productId")), device.productId)) {
        fault = QStringLiteral("needs a \"vendorId\" and a \"productId\" of 0 to 0xFFFF");
        return false;
    }
    device.manufacturer = o.value(QStringLiteral("manufacturer")).toString();
    device.product = o.value(QStringLiteral("product")).toString();
    device.serial = o.value(QStringLiteral("serial")).toString();
    return true;
}

bool parseWorld(const QJsonObject &root, QList<World::Display> &displays,
    QList<World::UsbDevice> &usb, QString &fault)
{
    const QJsonArray list = root.value(QStringLiteral("displays")).toArray();
    // A missing or non-array "displays" also gives an empty list and is refused.
    if (list.isEmpty()) {
        fault = QStringLiteral("the world has no displays");
        return false;
    }
    QSet<QString> keys;
    int primaries = 0;
    for (int i = 0; i < list.size(); ++i) {
        World::Display display;
        if (!parseDisplay(list.at(i), display, fault)) {
            fault = QStringLiteral("display %1 %2").arg(i).arg(fault);
            return false;
        }
        // Keys must be unique, because display() and the state folder look displays up by key.
        if (keys.contains(display.key)) {
            fault = QStringLiteral("display %1 repeats the key \"%2\"").arg(i).arg(display.key);
            return false;
        }
        keys.insert(display.key);
        primaries += display.primary ? 1 : 0;
        displays.append(display);
    }
    if (primaries > 1) {
        fault = QStringLiteral("more than one display is primary");
        return false;
    }
    // With no display marked, the first becomes primary; the list is known to be non-empty here.
    if (primaries == 0)
        displays.first().primary = true;
    // Runs after the loop because a display may mirror one that is listed later; a display
    // mirroring itself is refused.
    for (const World::Display &display : qAsConst(displays)) {
        if (display.mirrorOf.isEmpty())
            continue;
        if (display.mirrorOf == display.key || !keys.contains(display.mirrorOf)) {
            fault = QStringLiteral("display \"%1\" mirrors \"%2\", which is no other display")
                        .arg(display.key, display.mirrorOf);
            return false;
        }
    }

    const QJsonValue usbValue = root.value(QStringLiteral("usb"));
    // "usb" is optional, but a present value that is not an array, including null, is an error.
    if (!usbValue.isUndefined() && !usbValue.isArray()) {
        fault = QStringLiteral("\"usb\" must be a list");
        return false;
    }
    const QJsonArray usbList = usbValue.toArray();
    for (int i = 0; i < usbList.size(); ++i) {
        World::UsbDevice device;
        if (!parseUsbDevice(usbList.at(i), device, fault)) {
            fault = QStringLiteral("USB device %1 %2").arg(i).arg(fault);
            return false;
        }
        usb.append(device);
    }
    return true;
}

} // namespace

bool World::load(const QString &path, World &world, QString *error)
{
    QString fault;
    // Parsing goes into a local World, so the caller's world is replaced only on success.
    World loaded;
    loaded.m_filePath = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // A missing file is reported separately from one that exists but cannot be opened.
        fault = path.isEmpty() || !file.exists() ? QStringLiteral("the file does not exist")
                                                 : file.errorString();
    } else {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            fault = QStringLiteral("malformed JSON at offset %1: %2")
                        .arg(parseError.offset)
                        .arg(parseError.errorString());
        } else if (!doc.isObject()) {
            fault = QStringLiteral("the world must be a JSON object");
        } else {
            const QJsonObject root = doc.object();
            // "room" and "instrument" are read only when the displays and USB devices parsed.
            if (parseWorld(root, loaded.m_displays, loaded.m_usbDevices, fault)) {
                loaded.m_room = root.value(QStringLiteral("room")).toObject();
                loaded.m_instrument = root.value(QStringLiteral("instrument")).toObject();
            }
        }
    }
    if (!fault.isEmpty()) {
        // Any fault gets the path prefixed, is logged with qWarning and is copied to error when
        // one is given.
        const QString message = QStringLiteral("World file %1: %2").arg(path, fault);
        qWarning("%s", qPrintable(message));
        if (error)
            *error = message;
        return false;
    }
    world = loaded;
    return true;
}

QString World::worldFilePath()
{
    // A non-empty environment value overrides the default location.
    const QString fromEnvironment = qEnvironmentVariable("TINTORO_SIM_WORLD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Beside the executable, also for a caller without an application object.
    return ProgramFolder::path() + QStringLiteral("/share/World/default-world.json");
}

QString World::stateFolderPath()
{
    const QString fromEnvironment = qEnvironmentVariable("TINTORO_SIM_STATE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // RuntimeLocation can be empty, so the temp folder serves as a fallback.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/tintoro-sim");
}

QString World::kindName(DisplayKind kind)
{
    switch (kind) {
    case DisplayKind::LCD:
        return QStringLiteral("LCD");
    case DisplayKind::Laptop:
        return QStringLiteral("laptop");
    case DisplayKind::Projector:
        return QStringLiteral("projector");
    case DisplayKind::Apple:
        return QStringLiteral("apple");
    }
    // A value outside the four enumerators maps to empty text, which kindFromName never matches.
    return QString();
}

bool World::kindFromName(const QString &name, DisplayKind &kind)
{
    // Tries each kind in turn; an empty or unknown name returns false and leaves kind unchanged.
    for (DisplayKind k :
        {DisplayKind::LCD, DisplayKind::Laptop, DisplayKind::Projector, DisplayKind::Apple}) {
        if (kindName(k) == name) {
            kind = k;
            return true;
        }
    }
    return false;
}

const World::Display *World::display(const QString &key) const
{
    // Returns a pointer into m_displays, valid as long as this World is not changed or reassigned.
    // Keys are unique after load, so the first match is the only one.
    for (const Display &d : m_displays) {
        if (d.key == key)
            return &d;
    }
    return nullptr;
}
