#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

// The simulated world's description: its displays and USB devices, read from one JSON file.
// The sections that describe the physics (a display's "panel" and "controls", the "room" and
// the "instrument") are kept as they stand in the file for the code that models them.
//
//   { "displays": [ { "key": "lcd", "name": "ColorView 24", "kind": "LCD",
//                     "edid": "00FFFFFFFFFFFF00...", "geometry": [0, 0, 1920, 1200],
//                     "screen": 0, "primary": true, "mirrorOf": null, "ddc": true,
//                     "backlight": false, "panel": {...}, "controls": {...} } ],
//     "usb": [ { "vendorId": "0x7A1D", "productId": "0x0D03", "manufacturer": "...",
//                "product": "...", "serial": "..." } ],
//     "room": {...}, "instrument": {...} }
//
// "kind" is one of "LCD", "laptop", "projector", "apple"; "edid" is hex text of 128 or 256
// bytes; "screen" is the number of the screen the display is painted through: its X screen,
// which worldx makes for it (DisplayScreens); without a "primary" display the first one is
// primary; USB ids are numbers or hex text.
class World
{
public:
    enum class DisplayKind { LCD, Laptop, Projector, Apple };

    struct Display
    {
        QString key; // unique and stable; the state folder files things under it
        QString name;
        DisplayKind kind = DisplayKind::LCD;
        QByteArray edid; // 128 or 256 bytes, checked
        QRect geometry;
        int screen = 0; // the number of the screen the display is painted through
        bool primary = false;
        QString mirrorOf; // key of the display it mirrors, or empty
        bool ddc = false;
        bool backlight = false;
        QJsonObject panel;
        QJsonObject controls;
    };

    struct UsbDevice
    {
        quint16 vendorId = 0;
        quint16 productId = 0;
        QString manufacturer;
        QString product;
        QString serial;
    };

    // Reads and checks the world at `path`. On failure `world` is left as it was and `error`
    // names the file and the fault.
    static bool load(const QString &path, World &world, QString *error);
    // TINTORO_SIM_WORLD, else the default world in the share folder beside the program.
    static QString worldFilePath();
    // TINTORO_SIM_STATE, else "tintoro-sim" in the user's runtime folder.
    static QString stateFolderPath();

    static QString kindName(DisplayKind kind);
    static bool kindFromName(const QString &name, DisplayKind &kind);

    QString filePath() const { return m_filePath; }
    const QList<Display> &displays() const { return m_displays; }
    // The display with `key`, or nullptr.
    const Display *display(const QString &key) const;
    const QList<UsbDevice> &usbDevices() const { return m_usbDevices; }
    QJsonObject room() const { return m_room; }
    QJsonObject instrument() const { return m_instrument; }

private:
    QString m_filePath;
    QList<Display> m_displays;
    QList<UsbDevice> m_usbDevices;
    QJsonObject m_room;
    QJsonObject m_instrument;
};
