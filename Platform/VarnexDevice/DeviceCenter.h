#pragma once

#include "SimulatedKeloDisplay3.h"
#include "VnxObjects.h"

#include <QList>
#include <QMutex>

#include <functional>
#include <memory>

// One instrument as the framework shows it: a snapshot of its state, refreshed by the centre.
struct VnxOpaqueDevice : VnxObject
{
    static constexpr Kind kKind = Kind::Device;
    // Devices live as long as the process; handles to them never dangle.
    VnxOpaqueDevice()
        : VnxObject(kKind, true)
    { }

    VnxHolder<VnxOpaqueString> name;
    VnxHolder<VnxOpaqueString> mode;
    VnxHolder<VnxOpaqueString> serial;
    VnxHolder<VnxOpaqueArray> modes;
    bool available = false;
    bool enabled = false;
    bool connected = false;
    int calibrationStatus = 0;
    VnxOpaqueDictionary attributes;
};

// The device centre: queues commands, lets the instrument carry them out when their time has
// come, and delivers device changes and responses inside runLoopOnce only.
struct VnxOpaqueDeviceCenter : VnxObject
{
    static constexpr Kind kKind = Kind::DeviceCenter;
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    static VnxOpaqueDeviceCenter &instance();

    void registerSourceName(const QString &name);
    QString sourceName() const;
    void addDeviceObserver(
        void *context, const QString &deviceName, VnxDeviceObserverCallback callback);
    void removeDeviceObserver(
        void *context, const QString &deviceName, VnxDeviceObserverCallback callback);
    void addResponseObserver(void *context, const QString &deviceName,
        VnxDeviceCommandResponseCallback callback, bool receiveInBackground);
    void removeResponseObserver(
        void *context, const QString &deviceName, VnxDeviceCommandResponseCallback callback);

    // The device of that name, or nullptr when the world has no such instrument.
    const VnxOpaqueDevice *device(const QString &name);
    const VnxOpaqueReceipt *send(
        const VnxOpaqueDevice *device, const VnxOpaqueDeviceCommand *command);
    void runLoopOnce();

    // For tests: the time source, and starting over with the world and state named by the
    // environment now (pending commands and undelivered callbacks are dropped).
    void setClock(const Clock &clock);
    void reload();

private:
    VnxOpaqueDeviceCenter();

    struct Observer
    {
        quint64 id;
        void *context;
        QString deviceName;
        VnxDeviceObserverCallback deviceCallback;
        VnxDeviceCommandResponseCallback responseCallback;
    };
    struct Pending
    {
        VnxHolder<VnxOpaqueDeviceCommand> sent;
        qint64 readyAt;
    };
    struct Delivery
    {
        quint32 flags = 0; // a device change when the response is null
        VnxHolder<VnxOpaqueDeviceCommandResponse> response;
    };

    void ensureLoaded();
    void refreshDevice();
    const VnxOpaqueDeviceCommandResponse *makeResponse(
        const Pending &pending, const SimulatedKeloDisplay3::Answer &answer);
    bool isRegistered(quint64 id, Observer &out) const;

    mutable QMutex m_mutex;
    Clock m_clock;
    bool m_loaded = false;
    std::unique_ptr<SimulatedKeloDisplay3> m_instrument;
    VnxOpaqueDevice m_device;
    QString m_sourceName;
    QList<Observer> m_observers;
    quint64 m_nextObserverId = 1;
    QList<Pending> m_pending;
    qint64 m_busyUntil = 0;
    QList<Delivery> m_deliveries;
    quint64 m_nextSendId = 1;
};
