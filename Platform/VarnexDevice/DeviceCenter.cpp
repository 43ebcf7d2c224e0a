/*
 * Runs a simulated instrument behind a device-framework interface. One lazily loaded
 * SimulatedKeloDisplay3 stands for the single device, and its state is mirrored into m_device.
 * send queues each command with a ready time, built from a settable millisecond clock and
 * per-command durations. runLoopOnce executes the due commands, turns the answers into response
 * objects and collects device-change flags. It then delivers both to the registered observers
 * outside the lock. The lists, counters and device state are guarded by m_mutex; ensureLoaded,
 * refreshDevice and makeResponse take no lock and are called with it held.
 */
#include "DeviceCenter.h"

#include <World.h>

#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

qint64 monotonicMs()
{
    // The timer starts on the first call, so the clock reads about 0 then and counts milliseconds
    // from there.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

const VnxOpaqueString *text(const QString &s)
{
    return VnxOpaqueString::create(s);
}

QString number(double v)
{
    // Ten significant digits in %g style: 123456.789012 becomes 123456.789.
    return QString::number(v, 'g', 10);
}

} // namespace

VnxOpaqueDeviceCenter &VnxOpaqueDeviceCenter::instance()
{
    // A function-local static, built on the first call and shared by every caller.
    static VnxOpaqueDeviceCenter center;
    return center;
}

VnxOpaqueDeviceCenter::VnxOpaqueDeviceCenter()
    : VnxObject(kKind, true)
    , m_clock(&monotonicMs)
{
    // Name and modes are fixed here. Mode and serial start empty until a load and a refresh fill
    // them.
    m_device.name = VnxHolder<VnxOpaqueString>::adopt(text(SimulatedKeloDisplay3::kDeviceName));
    m_device.modes = VnxHolder<VnxOpaqueArray>::adopt(
        VnxOpaqueArray::fromStrings(SimulatedKeloDisplay3::modes()));
    m_device.mode = VnxHolder<VnxOpaqueString>::adopt(text(QString()));
    m_device.serial = VnxHolder<VnxOpaqueString>::adopt(text(QString()));
}

void VnxOpaqueDeviceCenter::registerSourceName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_sourceName = name;
}

QString VnxOpaqueDeviceCenter::sourceName() const
{
    QMutexLocker lock(&m_mutex);
    return m_sourceName;
}

void VnxOpaqueDeviceCenter::addDeviceObserver(
    void *context, const QString &deviceName, VnxDeviceObserverCallback callback)
{
    // A null callback is ignored. Adding the same triple twice gives two entries, each with its
    // own id, so each is called.
    if (!callback)
        return;
    QMutexLocker lock(&m_mutex);
    m_observers.append({m_nextObserverId++, context, deviceName, callback, nullptr});
}

void VnxOpaqueDeviceCenter::removeDeviceObserver(
    void *context, const QString &deviceName, VnxDeviceObserverCallback callback)
{
    QMutexLocker lock(&m_mutex);
    // Removes every entry matching context, name and device callback, duplicates included.
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                          [&](const Observer &o) {
                              return o.context == context && o.deviceName == deviceName
                                  && o.deviceCallback == callback;
                          }),
        m_observers.end());
}

void VnxOpaqueDeviceCenter::addResponseObserver(void *context, const QString &deviceName,
    VnxDeviceCommandResponseCallback callback, bool receiveInBackground)
{
    // Every program counts as in the foreground here, so the background flag changes nothing.
    Q_UNUSED(receiveInBackground)
    if (!callback)
        return;
    QMutexLocker lock(&m_mutex);
    m_observers.append({m_nextObserverId++, context, deviceName, nullptr, callback});
}

void VnxOpaqueDeviceCenter::removeResponseObserver(
    void *context, const QString &deviceName, VnxDeviceCommandResponseCallback callback)
{
    QMutexLocker lock(&m_mutex);
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                          [&](const Observer &o) {
                              return o.context == context && o.deviceName == deviceName
                                  && o.responseCallback == callback;
                          }),
        m_observers.end());
}

void VnxOpaqueDeviceCenter::ensureLoaded()
{
    // m_loaded is set before loading, so a failed load is not retried until reload() clears the
    // flag. Callers then see no device.
    if (m_loaded)
        return;
    m_loaded = true;
    auto instrument = std::make_unique<SimulatedKeloDisplay3>();
    QString error;
    // On failure the instrument is dropped and the device is marked unavailable, while its earlier
    // mirrored state stays.
    if (!instrument->load(World::worldFilePath(), World::stateFolderPath(), &error)) {
        qWarning("Device framework: no instrument: %s", qPrintable(error));
        m_instrument.reset();
        m_device.available = false;
        return;
    }
    m_instrument = std::move(instrument);
    m_device.available = true;
    m_device.serial = VnxHolder<VnxOpaqueString>::adopt(text(m_instrument->world().serial()));
    // The first refresh compares against the defaults, so the flags it queues are dropped just
    // below.
    refreshDevice();
    // What the instrument was like before anyone looked is no news.
    m_deliveries.clear();
}

void VnxOpaqueDeviceCenter::refreshDevice()
{
    if (!m_instrument)
        return;
    InstrumentWorld::Status status;
    // A failed status read leaves m_device as it was and queues nothing.
    if (!m_instrument->world().status(status))
        return;
    // Each kind of change sets its own flag, and all of them go into one delivery. For example,
    // unplugging while the dial moves to another mode gives ConnectionChanged | ModeChanged
    // together.
    quint32 flags = 0;
    if (status.connected != m_device.connected)
        flags |= kVnxDeviceFlagConnectionChanged;
    if (status.enabled != m_device.enabled)
        flags |= kVnxDeviceFlagEnabledChanged;
    const QString mode = SimulatedKeloDisplay3::modeForDial(status.dial);
    if (mode != m_device.mode->toString())
        flags |= kVnxDeviceFlagModeChanged;
    if (status.calibrationStatus != m_device.calibrationStatus)
        flags |= kVnxDeviceFlagCalibrationChanged;

    m_device.connected = status.connected;
    m_device.enabled = status.enabled;
    m_device.calibrationStatus = status.calibrationStatus;
    // The mode string is replaced only when it changed, just as the attributes below are.
    if (flags & kVnxDeviceFlagModeChanged)
        m_device.mode = VnxHolder<VnxOpaqueString>::adopt(text(mode));
    QMap<QString, QString> attributes = status.attributes;
    // AIOModeSupported is always set from the world. ScreenMeasureMode defaults to LCD only when
    // the status lacks it.
    attributes.insert(QStringLiteral("AIOModeSupported"),
        m_instrument->world().aioModeSupported() ? QStringLiteral("true")
                                                 : QStringLiteral("false"));
    if (!attributes.contains(QStringLiteral("ScreenMeasureMode")))
        attributes.insert(QStringLiteral("ScreenMeasureMode"), QStringLiteral("LCD"));
    // This loop only sets keys, so a key missing from a later status keeps its last value in
    // m_device.attributes.
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const VnxHolder<VnxOpaqueString> key = VnxHolder<VnxOpaqueString>::adopt(text(it.key()));
        auto current = vnxCast<VnxOpaqueString>(m_device.attributes.find(key.get()));
        // Keep unchanged values, so handles callers got from them stay valid.
        if (!current || current->toString() != it.value())
            m_device.attributes.set(
                key.get(), VnxHolder<VnxOpaqueString>::adopt(text(it.value())).get());
    }

    if ((flags & kVnxDeviceFlagConnectionChanged) && !status.connected)
        m_pending.clear(); // what was on its way when the instrument went away is lost
    // Flag deliveries carry no response, which is how runLoopOnce tells them apart from command
    // answers.
    if (flags)
        m_deliveries.append({flags, {}});
}

const VnxOpaqueDevice *VnxOpaqueDeviceCenter::device(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    ensureLoaded();
    // Any other name, or a failed load, gives null. The pointer returned is the center's own
    // member, which send compares against.
    return m_instrument && name == SimulatedKeloDisplay3::kDeviceName ? &m_device : nullptr;
}

const VnxOpaqueReceipt *VnxOpaqueDeviceCenter::send(
    const VnxOpaqueDevice *device, const VnxOpaqueDeviceCommand *command)
{
    QMutexLocker lock(&m_mutex);
    ensureLoaded();
    // Only the pointer that device() returns is accepted, and only while an instrument is loaded.
    if (!m_instrument || device != &m_device || !command)
        return nullptr;
    // Each send gets the next receipt number, counting up for the center's lifetime.
    auto receipt = VnxHolder<VnxOpaqueReceipt>::adopt(new VnxOpaqueReceipt(m_nextSendId++));
    auto deviceName = VnxHolder<VnxOpaqueString>::retain(m_device.name.get());
    // The caller's command learns this send's receipt; the answer carries a copy of the command
    // as sent, so a later re-send cannot change what an old answer says.
    auto caller = const_cast<VnxOpaqueDeviceCommand *>(command);
    // The Device argument is added to the caller's command before its entries are copied, so the
    // queued copy carries it too.
    caller->arguments.set(
        VnxHolder<VnxOpaqueString>::adopt(text(QStringLiteral("Device"))).get(), deviceName.get());
    caller->receipt = receipt;
    auto sent = VnxHolder<VnxOpaqueDeviceCommand>::adopt(
        new VnxOpaqueDeviceCommand(command->name->toString()));
    auto copy = const_cast<VnxOpaqueDeviceCommand *>(sent.get());
    copy->arguments.entries = command->arguments.entries;
    copy->receipt = receipt;

    // Commands run one after another, each starting at the later of now and the moment the
    // instrument is free. At now 1000, busy until 1200, a 300 ms command gets readyAt 1500, and
    // m_busyUntil becomes 1500.
    const qint64 now = m_clock();
    const qint64 readyAt
        = std::max(now, m_busyUntil) + m_instrument->duration(copy->name->toString());
    m_busyUntil = readyAt;
    // runLoopOnce takes entries only from the front, and only while the first one is due.
    m_pending.append({sent, readyAt});
    return receipt.get();
}

const VnxOpaqueDeviceCommandResponse *VnxOpaqueDeviceCenter::makeResponse(
    const Pending &pending, const SimulatedKeloDisplay3::Answer &answer)
{
    auto response = new VnxOpaqueDeviceCommandResponse;
    response->command = pending.sent;
    // Code and data are always copied. A measurement is built only for a successful answer that
    // has a reading.
    response->code = answer.code;
    if (!answer.data.isEmpty())
        response->data = VnxHolder<VnxOpaqueData>::adopt(new VnxOpaqueData(answer.data));
    if (answer.code == kVnxErrorNone && answer.hasReading) {
        const InstrumentReading &r = answer.reading;
        auto measurement = VnxHolder<VnxOpaqueMeasurement>::adopt(new VnxOpaqueMeasurement);
        auto m = const_cast<VnxOpaqueMeasurement *>(measurement.get());
        // XYZ, Yxy and Spectral always appear, and Lab only when present. Lux appears under two
        // spellings when it is non-negative; a negative lux adds neither.
        m->values.append(
            {QStringLiteral("XYZ"), {number(r.xyz.X), number(r.xyz.Y), number(r.xyz.Z)}});
        m->values.append(
            {QStringLiteral("Yxy"), {number(r.yxy.Y), number(r.yxy.x), number(r.yxy.y)}});
        if (r.hasLab)
            m->values.append(
                {QStringLiteral("Lab"), {number(r.lab.L), number(r.lab.a), number(r.lab.b)}});
        QStringList spectral;
        for (double v : r.spectral.values())
            spectral.append(number(v));
        m->values.append({QStringLiteral("Spectral"), spectral});
        if (r.lux >= 0.0) {
            m->values.append({QStringLiteral("Lux"), {number(r.lux)}});
            m->values.append({QStringLiteral("LUX"), {number(r.lux)}});
        }
        auto set = new VnxOpaqueMeasurementSet;
        set->measurements.append(measurement);
        response->measurementSet = VnxHolder<VnxOpaqueMeasurementSet>::adopt(set);
    }
    return response;
}

// Checked again for every callback, so an observer that an earlier callback removed in the same
// pass is skipped.
bool VnxOpaqueDeviceCenter::isRegistered(quint64 id, Observer &out) const
{
    QMutexLocker lock(&m_mutex);
    for (const Observer &o : m_observers) {
        if (o.id == id) {
            out = o;
            return true;
        }
    }
    return false;
}

void VnxOpaqueDeviceCenter::runLoopOnce()
{
    // Filled under the lock and used after it is released, so callbacks can re-enter the center.
    QList<Delivery> deliveries;
    QList<Observer> observers;
    {
        QMutexLocker lock(&m_mutex);
        ensureLoaded();
        refreshDevice();
        const qint64 now = m_clock();
        // Due commands run oldest first; one whose ready time lies ahead waits for a later pass.
        // The refresh after each command queues any device change it caused, in order with the
        // responses.
        while (m_instrument && !m_pending.isEmpty() && m_pending.first().readyAt <= now) {
            const Pending pending = m_pending.takeFirst();
            QHash<QString, QString> arguments;
            // Only string-valued arguments reach the instrument; entries of any other type are
            // dropped.
            for (const auto &entry : pending.sent->arguments.entries) {
                if (auto value = vnxCast<VnxOpaqueString>(entry.second.get()))
                    arguments.insert(entry.first->toString(), value->toString());
            }
            const SimulatedKeloDisplay3::Answer answer
                = m_instrument->execute(pending.sent->name->toString(), arguments);
            refreshDevice();
            // A command the instrument does not answer produces no delivery.
            if (answer.answered)
                m_deliveries.append({0,
                    VnxHolder<VnxOpaqueDeviceCommandResponse>::adopt(
                        makeResponse(pending, answer))});
        }
        deliveries.swap(m_deliveries);
        observers = m_observers;
    }
    // Callbacks run without the lock: they send commands and may unregister themselves.
    const QString deviceName = m_device.name->toString();
    for (const Delivery &d : deliveries) {
        for (const Observer &candidate : observers) {
            Observer o;
            // Only observers of this device's name are called. Each flag delivery goes to device
            // callbacks and each response to response callbacks, in registration order.
            if (candidate.deviceName != deviceName || !isRegistered(candidate.id, o))
                continue;
            if (!d.response && o.deviceCallback)
                o.deviceCallback(o.context, &m_device, d.flags);
            else if (d.response && o.responseCallback)
                o.responseCallback(o.context, d.response.get());
        }
    }
}

void VnxOpaqueDeviceCenter::setClock(const Clock &clock)
{
    QMutexLocker lock(&m_mutex);
    // A null clock restores the monotonic one. m_busyUntil is reset so that later ready times are
    // counted from the new clock only.
    m_clock = clock ? clock : Clock(&monotonicMs);
    m_busyUntil = 0;
}

void VnxOpaqueDeviceCenter::reload()
{
    QMutexLocker lock(&m_mutex);
    // Drops the instrument and all queued work, and the next ensureLoaded loads again. Name,
    // modes, serial and observers are kept.
    m_loaded = false;
    m_instrument.reset();
    m_pending.clear();
    m_deliveries.clear();
    m_busyUntil = 0;
    m_device.available = false;
    m_device.connected = false;
    m_device.enabled = false;
    m_device.calibrationStatus = 0;
    m_device.mode = VnxHolder<VnxOpaqueString>::adopt(text(QString()));
    m_device.attributes.entries.clear();
}
