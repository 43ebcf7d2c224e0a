#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class SimulatedDdcPlatform;
class VirtualClock;

// A simulated world of its own for one test: the default world with the "lcd" display's DDC
// monitor described as the test wants, a fresh state folder and a virtual clock.
class DdcTestWorld
{
public:
    // `lcdControls` is merged into the "lcd" display's "controls"; `edit` may change the whole
    // world document before it is written.
    explicit DdcTestWorld(
        const QJsonObject &lcdControls = {}, const std::function<void(QJsonObject &)> &edit = {});
    ~DdcTestWorld();

    bool isValid() const;
    QString worldPath() const;
    QString stateFolder() const;
    SimulatedDdcPlatform &platform() { return *m_platform; }
    VirtualClock &clock() { return *m_clock; }

    // The state folder's monitor settings of display `key` ("brightness", "gains", ...).
    QJsonObject controlSettings(const QString &key = QStringLiteral("lcd")) const;
    // Injects faults into the monitor of `key`, as another program would.
    void injectFaults(const QJsonArray &faults, const QString &key = QStringLiteral("lcd"));

    static QJsonObject defaultWorld();
    // An E-EDID 1.`revision` like the world's LCD (with its extension block), with its own name,
    // serial number text and week of manufacture (-1: the LCD's).
    static QString edidHex(
        const QByteArray &name, const QByteArray &serial, int revision = 3, int week = -1);
    // Gives the world's LCD an E-EDID 1.3 ("ColorView 24", serial "LMX24A0107411") in place of
    // the default world's 1.4 block.
    static void useEdid13(QJsonObject &world);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<VirtualClock> m_clock;
    std::unique_ptr<SimulatedDdcPlatform> m_platform;
};
