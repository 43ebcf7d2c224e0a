/*
 * Wraps the Vnx device framework in command queues, one for each kind; a kind is a
 * MeasurementDevice value. In each queue, at most the head command is sent and waits for its
 * receipt. One single-shot response timer, tied to the kind sent last, re-sends an unanswered head
 * and drops it after _maximumResends re-sends. A response with a matching receipt pops the head,
 * and after every response the next command is sent. Framework callbacks enter through static
 * functions that check their context against the set of live wrappers. An event-pump timer runs
 * the framework loop, faster while commands are queued. Measure answers become
 * sgMeasurementSetReceived or sgMeasurementError.
 */
#include "BroltSDKWrapperBase.h"

#include "Logger.h"
#include "VnxMeasurementSetWrapper.h"

#include <QSet>
#include <QTimer>

// Name used when registering the device and response observers.
const QString BroltSDKWrapperBase::DEVICE_NAME = QStringLiteral("kelod3");
// Registered as this program's source name in initializeDriver.
const QString BroltSDKWrapperBase::DRIVER_APP_NAME = QStringLiteral("TintoroDisplay");
// Compared by name in dropMeasurements, onCommandAbandoned and the response handler, which treat
// Measure specially.
const QString BroltSDKWrapperBase::COMMAND_MEASURE = QStringLiteral("Measure");

namespace {

// The wrappers alive now: a callback whose context is not among them is
// dropped.
QSet<const void *> &liveWrappers()
{
    // A function-local static, built on first use and keyed by each wrapper's this pointer.
    static QSet<const void *> wrappers;
    return wrappers;
}

// Kinds 0 to 19 start with a null receipt, meaning nothing is on its way.
const int kKindCount = 20;
// The one instrument kind with a matrix of its own for the Marsk panels.
const int kDeviceKeloDisplayMarsk = 3;

} // namespace

BroltSDKWrapperBase::BroltSDKWrapperBase(QObject *parent)
    : QObject(parent)
    , _responseTimer(new QTimer(this))
    , _eventPump(new QTimer(this))
{
    for (int kind = 0; kind < kKindCount; ++kind)
        _receipts.insert(kind, nullptr);
    // Each send restarts the timer, so it measures time since the latest send.
    _responseTimer->setSingleShot(true);
    _responseTimer->setInterval(RESPONSE_TIMEOUT_MS);
    connect(_responseTimer, &QTimer::timeout, this, &BroltSDKWrapperBase::onDeviceResponseTimeout);
    connect(_eventPump, &QTimer::timeout, this, &BroltSDKWrapperBase::pumpFramework);
    // Registration comes last, so callbacks reach only a fully built wrapper.
    liveWrappers().insert(this);
}

BroltSDKWrapperBase::~BroltSDKWrapperBase()
{
    // Removal comes first, so framework callbacks during teardown are dropped; clearing then
    // releases every queued command and receipt.
    liveWrappers().remove(this);
    endDriver();
    const QList<int> kinds = _queues.keys();
    for (int kind : kinds)
        clearQueue(MeasurementDevice(kind));
}

VnxStringRef BroltSDKWrapperBase::constant(const QString &text)
{
    // The text goes to the framework as UTF-8.
    return VnxConstStringCreateWithCString(text.toUtf8().constData());
}

QString BroltSDKWrapperBase::textOf(VnxTypeRef string)
{
    const char *c = VnxStringGetCString(static_cast<VnxStringRef>(string));
    // A null C string gives a null QString, which compares unequal to every command name.
    return c ? QString::fromUtf8(c) : QString();
}

// Order matters: _initialized lets getDevice answer, and the pump starts only once observers are
// registered.
void BroltSDKWrapperBase::initializeDriver()
{
    _center = VnxDeviceCenterGetDistributedCenter();
    VnxDeviceCenterRegisterSourceName(_center, constant(DRIVER_APP_NAME));
    registerObservers();
    _initialized = true;
    updateEventPump();
}

void BroltSDKWrapperBase::registerObservers()
{
    // Repeated calls register nothing twice.
    if (!_center || _observersRegistered)
        return;
    VnxDeviceCenterRegisterDeviceObserver(_center, this, constant(DEVICE_NAME), &deviceCallback);
    VnxDeviceCenterRegisterCommandResponseObserver(
        _center, this, constant(DEVICE_NAME), &responseCallback, _receiveInBackground);
    _observersRegistered = true;
}

void BroltSDKWrapperBase::unregisterObservers()
{
    if (!_center || !_observersRegistered)
        return;
    VnxDeviceCenterUnregisterDeviceObserver(_center, this, constant(DEVICE_NAME), &deviceCallback);
    VnxDeviceCenterUnregisterCommandResponseObserver(
        _center, this, constant(DEVICE_NAME), &responseCallback);
    _observersRegistered = false;
}

// An unchanged value does nothing; a changed one takes effect by unregistering and registering
// again.
void BroltSDKWrapperBase::doReceiveInBackground(bool receive)
{
    if (receive == _receiveInBackground)
        return;
    _receiveInBackground = receive;
    if (_observersRegistered) {
        unregisterObservers();
        registerObservers();
    }
}

bool BroltSDKWrapperBase::getReceiveInBackground()
{
    return _receiveInBackground;
}

// Only two kinds resolve to a device, and nothing resolves before initialization. Every query for
// another kind therefore gives false, 0 or an empty result, and its commands stay queued.
VnxDeviceRef BroltSDKWrapperBase::getDevice(MeasurementDevice device) const
{
    if (!_initialized)
        return nullptr;
    switch (device) {
    case DeviceKeloD3:
        return VnxDeviceCenterGetDeviceByName(_center, constant(QStringLiteral("kelod3")));
    case DeviceKeloPro:
        return VnxDeviceCenterGetDeviceByName(_center, constant(QStringLiteral("Kelo Pro")));
    default:
        return nullptr;
    }
}

bool BroltSDKWrapperBase::isAvailable(MeasurementDevice device)
{
    VnxDeviceRef d = getDevice(device);
    return d && VnxDeviceGetAvailable(d);
}

bool BroltSDKWrapperBase::isEnabled(MeasurementDevice device)
{
    VnxDeviceRef d = getDevice(device);
    return d && VnxDeviceGetEnabled(d);
}

bool BroltSDKWrapperBase::isConnected(MeasurementDevice device)
{
    VnxDeviceRef d = getDevice(device);
    return d && VnxDeviceGetConnected(d);
}

// The result does not depend on the send or on the instrument's answer; the same holds for the
// other command methods that return true.
bool BroltSDKWrapperBase::enable(MeasurementDevice device)
{
    sendCommand(device, createCommand(QStringLiteral("Enable")));
    return true;
}

bool BroltSDKWrapperBase::disableDevice(MeasurementDevice device)
{
    sendCommand(device, createCommand(QStringLiteral("Disable")));
    return true;
}

bool BroltSDKWrapperBase::measure(MeasurementDevice device)
{
    sendCommand(device, createCommand(COMMAND_MEASURE));
    return true;
}

// Walking backwards keeps takeAt from shifting indexes not yet visited. For [SetMode, Measure,
// Measure], indexes 2 and 1 go and SetMode stays on its way. For [Measure, Calibrate], index 0
// goes, so the receipt is dropped and Calibrate is sent at once.
void BroltSDKWrapperBase::dropMeasurements(MeasurementDevice device)
{
    QList<VnxDeviceCommandRef> &queue = _queues[device];
    bool droppedFirst = false;
    for (int i = queue.size() - 1; i >= 0; --i) {
        if (textOf(VnxDeviceCommandGetCommandName(queue.at(i))) != COMMAND_MEASURE)
            continue;
        VnxRelease(queue.takeAt(i));
        droppedFirst = droppedFirst || i == 0;
    }
    if (droppedFirst) {
        // Without its receipt a late answer matches nothing; the commands behind it go on.
        releaseReceipt(device);
        _resends[device] = 0;
        if (_timerDevice == device)
            _responseTimer->stop();
        processNextCommand(device);
    }
    updateEventPump();
}

bool BroltSDKWrapperBase::calibrate(MeasurementDevice device)
{
    sendCommand(device, createCommand(QStringLiteral("Calibrate")));
    return true;
}

// 0 when the kind has no device, which BroltMeasureThread treats as unusable.
int BroltSDKWrapperBase::getCalibrationStatus(MeasurementDevice device)
{
    VnxDeviceRef d = getDevice(device);
    return d ? VnxDeviceGetCalibrationStatus(d) : 0;
}

bool BroltSDKWrapperBase::setCurrentMode(QString mode, MeasurementDevice device)
{
    sendCommand(device, createCommand(QStringLiteral("SetMode"), {{QStringLiteral("Mode"), mode}}));
    return true;
}

// Empty when the kind has no device.
QString BroltSDKWrapperBase::getCurrentMode(MeasurementDevice device)
{
    VnxDeviceRef d = getDevice(device);
    return d ? textOf(VnxDeviceGetMode(d)) : QStringLiteral("");
}

QStringList BroltSDKWrapperBase::getModes(MeasurementDevice device)
{
    QStringList modes;
    VnxDeviceRef d = getDevice(device);
    if (!d)
        return modes;
    VnxArrayRef list = VnxDeviceGetModes(d);
    for (long i = 0; i < VnxArrayGetCount(list); ++i)
        modes.append(textOf(VnxArrayGetValueAtIndex(list, i)));
    return modes;
}

// Only kind value 3 is accepted. Its two commands are queued in this order and go out one after
// the other.
bool BroltSDKWrapperBase::setMarskMatrix(MeasurementDevice device)
{
    if (int(device) != kDeviceKeloDisplayMarsk)
        return false;
    sendCommand(device,
        createCommand(
            QStringLiteral("SetScreenType"), {{QStringLiteral("value"), QStringLiteral("CRT")}}));
    sendCommand(device,
        createCommand(QStringLiteral("SetDisplayMeasureType"),
            {{QStringLiteral("value"), QStringLiteral("tmpDisplayMeasureLCD020")}}));
    return true;
}

QString BroltSDKWrapperBase::getSerialNumber(MeasurementDevice device)
{
    VnxDeviceRef d = getDevice(device);
    return d ? textOf(VnxDeviceGetSerialNumber(d)) : QString();
}

// Arguments are set in list order. The queue releases the returned command when it is popped,
// dropped or cleared.
VnxDeviceCommandRef BroltSDKWrapperBase::createCommand(
    const QString &name, const QList<QPair<QString, QString>> &arguments)
{
    VnxDeviceCommandRef command = VnxDeviceCommandCreate(constant(name));
    for (const auto &argument : arguments) {
        VnxStringRef value = VnxStringCreateWithCString(argument.second.toUtf8().constData());
        VnxDeviceCommandSetArgument(command, constant(argument.first), value);
        VnxRelease(value);
    }
    return command;
}

// A null command is ignored; otherwise the command is queued and sent at once if nothing else is
// on its way for this kind.
void BroltSDKWrapperBase::sendCommand(MeasurementDevice device, VnxDeviceCommandRef command)
{
    if (!command)
        return;
    _queues[device].append(command);
    processNextCommand(device);
    updateEventPump();
}

// If the device is missing, the command stays queued and no timer starts; it is sent only when a
// later call gets here again.
void BroltSDKWrapperBase::processNextCommand(MeasurementDevice device)
{
    QList<VnxDeviceCommandRef> &queue = _queues[device];
    if (queue.isEmpty())
        return;
    VnxDeviceRef d = getDevice(device);
    if (!d) {
        logError(LOG_SOURCE_LOCATION, QStringLiteral("Failed to get device"));
        return;
    }
    if (_receipts.value(device))
        return; // one command per kind on its way
    VnxReceiptRef receipt = VnxDeviceSendCommand(d, queue.first());
    // A retained receipt is what a response must match. A refused send leaves it null, but the
    // timer still starts so the time-out can count it.
    _receipts[device] = receipt ? static_cast<VnxReceiptRef>(VnxRetain(receipt)) : nullptr;
    // The single timer follows the most recent send, whatever the kind.
    _timerDevice = device;
    _responseTimer->start();
    updateEventPump();
}

void BroltSDKWrapperBase::releaseReceipt(MeasurementDevice device)
{
    if (VnxReceiptRef receipt = _receipts.value(device))
        VnxRelease(receipt);
    _receipts[device] = nullptr;
}

// The count grows on each time-out. If _maximumResends is 2, the first two time-outs send the head
// again and the third drops it and sends the next command.
void BroltSDKWrapperBase::onDeviceResponseTimeout()
{
    const MeasurementDevice device = _timerDevice;
    QList<VnxDeviceCommandRef> &queue = _queues[device];
    // A send the framework refused (no receipt) counts as unanswered too; otherwise it would
    // be tried again every time-out without end.
    if (_receipts.value(device) || !queue.isEmpty()) {
        releaseReceipt(device);
        const int resends = ++_resends[device];
        // With a receipt but an empty queue, the count grows but nothing is dropped.
        if (resends > _maximumResends && !queue.isEmpty()) {
            VnxDeviceCommandRef command = queue.takeFirst();
            const QString name = textOf(VnxDeviceCommandGetCommandName(command));
            VnxRelease(command);
            _resends[device] = 0;
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Device did not answer %1 after %2 re-sends; giving up")
                    .arg(name)
                    .arg(_maximumResends));
            onCommandAbandoned(device, name);
        } else {
            logError(
                LOG_SOURCE_LOCATION, QStringLiteral("Device response timeout, resending command"));
        }
    }
    processNextCommand(device);
    updateEventPump();
}

// Only an abandoned Measure is reported, so a caller waiting for a reading learns of it; other
// commands are only logged.
void BroltSDKWrapperBase::onCommandAbandoned(MeasurementDevice, const QString &commandName)
{
    if (commandName == COMMAND_MEASURE)
        emit sgMeasurementError(ERROR_NO_RESPONSE);
}

// Releases every queued command and any receipt, then resets the re-send count; the timer stops
// only if it belongs to this kind.
void BroltSDKWrapperBase::clearQueue(MeasurementDevice device)
{
    QList<VnxDeviceCommandRef> &queue = _queues[device];
    for (VnxDeviceCommandRef command : qAsConst(queue))
        VnxRelease(command);
    queue.clear();
    releaseReceipt(device);
    _resends[device] = 0;
    if (_timerDevice == device)
        _responseTimer->stop();
    updateEventPump();
}

// Names in queue order, head first; the head may be the command already sent.
QStringList BroltSDKWrapperBase::queuedCommands(MeasurementDevice device) const
{
    QStringList names;
    for (VnxDeviceCommandRef command : _queues.value(device))
        names.append(textOf(VnxDeviceCommandGetCommandName(command)));
    return names;
}

// The response's command is copied, so it is released here after its name is read.
bool BroltSDKWrapperBase::isCommandOfType(
    VnxDeviceCommandResponseRef response, const QString &name) const
{
    VnxDeviceCommandRef command = VnxDeviceCommandResponseCopyCommand(response);
    if (!command)
        return false;
    const bool same = textOf(VnxDeviceCommandGetCommandName(command)) == name;
    VnxRelease(command);
    return same;
}

// Matching is exact and case-sensitive; any other name gives DeviceNone, and its responses match
// no receipt.
MeasurementDevice BroltSDKWrapperBase::convertToMeasurementDevice(const QString &name)
{
    if (name == QLatin1String("kelod3"))
        return DeviceKeloD3;
    if (name == QLatin1String("Kelo Display"))
        return DeviceKeloDisplay;
    if (name == QLatin1String("Tintoro"))
        return DeviceBrolt;
    if (name == QLatin1String("Kelo Pro"))
        return DeviceKeloPro;
    return DeviceNone;
}

// Stops callbacks and the pump; queued commands stay until clearQueue or destruction.
void BroltSDKWrapperBase::endDriver()
{
    unregisterObservers();
    _eventPump->stop();
}

void BroltSDKWrapperBase::setResponseTimeout(int milliseconds)
{
    _responseTimer->setInterval(milliseconds);
}

int BroltSDKWrapperBase::responseTimeout() const
{
    return _responseTimer->interval();
}

// Negative values become 0, so the first time-out drops the command: the count of 1 already
// exceeds 0.
void BroltSDKWrapperBase::setMaximumResends(int resends)
{
    _maximumResends = qMax(0, resends);
}

// An interval of 0 or less turns the pump off in that state.
void BroltSDKWrapperBase::setEventPumpIntervals(int busyMilliseconds, int idleMilliseconds)
{
    _busyPumpInterval = busyMilliseconds;
    _idlePumpInterval = idleMilliseconds;
    updateEventPump();
}

bool BroltSDKWrapperBase::hasPendingCommands() const
{
    for (auto it = _queues.cbegin(); it != _queues.cend(); ++it) {
        if (!it.value().isEmpty())
            return true;
    }
    return false;
}

// The timer restarts only when its interval changes, since each restart would push the next tick
// further away.
void BroltSDKWrapperBase::updateEventPump()
{
    if (!_observersRegistered) {
        _eventPump->stop();
        return;
    }
    const int interval = hasPendingCommands() ? _busyPumpInterval : _idlePumpInterval;
    if (interval <= 0) {
        _eventPump->stop();
    } else if (!_eventPump->isActive() || _eventPump->interval() != interval) {
        _eventPump->start(interval);
    }
}

void BroltSDKWrapperBase::pumpFramework()
{
    if (_center)
        VnxDeviceCenterRunLoopOnce(_center);
}

// The third argument is not used; a context no longer in the live set is ignored.
void BroltSDKWrapperBase::deviceCallback(void *context, VnxDeviceRef device, uint32_t)
{
    if (!liveWrappers().contains(context))
        return;
    static_cast<BroltSDKWrapperBase *>(context)->onDeviceCallbackImpl(device);
}

void BroltSDKWrapperBase::onDeviceCallbackImpl(VnxDeviceRef device)
{
    // Commands on their way to an instrument that went away are lost with it; a
    // later answer to them, or a re-send, would only confuse the next reading.
    const MeasurementDevice kind = convertToMeasurementDevice(textOf(VnxDeviceGetName(device)));
    // The queue is cleared only for a known kind whose device reports itself disconnected; the
    // state signal goes out in every case.
    if (kind != DeviceNone && !VnxDeviceGetConnected(device) && !_queues.value(kind).isEmpty()) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Device disconnected; dropping %1 queued commands")
                .arg(_queues.value(kind).size()));
        clearQueue(kind);
    }
    emit sgDeviceState();
}

// The Device argument of the answered command names the queue that moves on.
void BroltSDKWrapperBase::responseCallback(void *context, VnxDeviceCommandResponseRef response)
{
    if (!liveWrappers().contains(context))
        return;
    auto self = static_cast<BroltSDKWrapperBase *>(context);
    VnxDeviceCommandRef command = VnxDeviceCommandResponseCopyCommand(response);
    if (!command) {
        self->logError(
            LOG_SOURCE_LOCATION, QStringLiteral("Control Response Callback bad command ref"));
        return;
    }
    VnxTypeRef deviceName
        = VnxDeviceCommandGetArgument(command, constant(QStringLiteral("Device")));
    if (!deviceName) {
        self->logError(
            LOG_SOURCE_LOCATION, QStringLiteral("Control Response Callback bad device type"));
    } else {
        const QString name = textOf(deviceName);
        // The response is retained for the whole handler.
        VnxRetain(response);
        self->onControlResponseCallbackImpl(response, name);
        VnxRelease(response);
        // Whatever became of the answer, the queue goes on with the next command,
        // so a failed command does not hold back the ones behind it.
        if (liveWrappers().contains(context)) {
            self->processNextCommand(convertToMeasurementDevice(name));
            self->updateEventPump();
        }
    }
    VnxRelease(command);
}

// Returns true only for a matching answer that is not a failed Measure; mismatches, Measure error
// codes and missing sets give false.
bool BroltSDKWrapperBase::onControlResponseCallbackImpl(
    VnxDeviceCommandResponseRef response, const QString &deviceName)
{
    const MeasurementDevice device = convertToMeasurementDevice(deviceName);
    VnxDeviceCommandRef command = VnxDeviceCommandResponseCopyCommand(response);
    if (!command) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Control Response Callback impl. bad command in response"));
        return false;
    }
    VnxReceiptRef outstanding = _receipts.value(device);
    // Matching by receipt discards answers to sends that were abandoned or re-sent.
    const bool matches = outstanding && VnxEqual(VnxDeviceCommandGetReceipt(command), outstanding);
    const QString name = textOf(VnxDeviceCommandGetCommandName(command));
    VnxRelease(command);
    if (!matches)
        return false; // an answer to an abandoned send, or with nothing on its way

    releaseReceipt(device);
    QList<VnxDeviceCommandRef> &queue = _queues[device];
    if (!queue.isEmpty())
        VnxRelease(queue.takeFirst());
    _resends[device] = 0;
    // The timer stops whatever kind it was timing, since one timer serves every kind.
    _responseTimer->stop();

    if (name == COMMAND_MEASURE) {
        const int code = VnxDeviceCommandResponseGetCode(response);
        // A non-zero code goes out unchanged as the instrument's own error code.
        if (code != 0) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Got %1 error code from the Measure command.").arg(code));
            emit sgMeasurementError(code);
            return false;
        }
        VnxMeasurementSetRef set = VnxDeviceCommandResponseCopyMeasurementSet(response);
        if (!set) {
            // A success without a reading is no reading: the waiting caller must hear
            // of it.
            logError(
                LOG_SOURCE_LOCATION, QStringLiteral("Measure answered without a measurement set"));
            emit sgMeasurementError(ERROR_NO_READING);
            return false;
        }
        // The set is wrapped with new and passed on with its kind to the receivers of the signal.
        emit sgMeasurementSetReceived(new VnxMeasurementSetWrapper(set), device);
    }
    return true;
}

void BroltSDKWrapperBase::logError(const QString &source, const QString &message)
{
    Logger::getInstance(DISPLAY_LOGGER)->error(source, message);
}

void BroltSDKWrapperBase::logMessage(const QString &) { }
