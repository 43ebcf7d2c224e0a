// The framework's C functions over the objects of VnxObjects.h and the device centre.
#include "VarnexDevice.h"

#include "DeviceCenter.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The kind is checked through vnxCast before const is dropped, so a null handle or one of another
// kind gives nullptr and the centre functions below do nothing with it.
template<typename T> T *mutableCast(VnxTypeRef handle)
{
    return const_cast<T *>(vnxCast<T>(handle));
}

// The element at `index` of a vector of holders, or nullptr outside it.
template<typename T> auto elementAt(const QVector<VnxHolder<T>> &elements, long index) -> const T *
{
    // The range test runs on the long before it is narrowed to int, so a negative or too-large
    // index yields nullptr. The element is borrowed: its reference stays with the vector.
    return index >= 0 && index < elements.size() ? elements.at(int(index)).get() : nullptr;
}

// A null handle or one that is not a string becomes a null QString, which is what the centre then
// receives as a name.
QString toQString(VnxStringRef string)
{
    auto s = vnxCast<VnxOpaqueString>(string);
    return s ? s->toString() : QString();
}

// Constant strings are made once per text and never freed.
const VnxOpaqueString *constant(const char *text)
{
    // The mutex guards the shared table across concurrent callers.
    static QMutex mutex;
    // Never destroyed, so the strings stay reachable until the process ends.
    static auto *strings = new QHash<QByteArray, const VnxOpaqueString *>;
    QMutexLocker lock(&mutex);
    // Keyed by the bytes of the text, so two calls with equal text return the same pointer.
    const QByteArray key(text);
    auto it = strings->constFind(key);
    if (it != strings->constEnd())
        return it.value();
    // Created immortal: retain and release skip the count, so VnxRelease on a constant never frees
    // it.
    auto s = new VnxOpaqueString(key, true);
    strings->insert(key, s);
    return s;
}

} // namespace

extern "C" {

// Built through constant, so each of these is the same immortal object that
// VnxConstStringCreateWithCString returns for the same text.
const VnxStringRef kVnxDeviceKeloDisplay3AttributeScreenMeasureMode = constant("ScreenMeasureMode");
const VnxStringRef kVnxDeviceKeloDisplay3ScreenMeasureModeLCD = constant("LCD");
const VnxStringRef kVnxDeviceKeloDisplay3ScreenMeasureModeCRT = constant("CRT");
const VnxStringRef kVnxDeviceKeloDisplay3ScreenMeasureModeBurst = constant("Burst");

// Returns its argument so a call can wrap a borrowed handle in place; null passes through
// unchanged.
VnxTypeRef VnxRetain(VnxTypeRef object)
{
    if (object)
        static_cast<const VnxObject *>(object)->retain();
    return object;
}

void VnxRelease(VnxTypeRef object)
{
    if (object)
        static_cast<const VnxObject *>(object)->release();
}

// Only strings and receipts compare by content: strings by their UTF-8 bytes, receipts by send
// number. Other kinds are equal only when they are the same object, and a null on either side,
// even on both, gives false.
bool VnxEqual(VnxTypeRef a, VnxTypeRef b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    if (auto sa = vnxCast<VnxOpaqueString>(a)) {
        auto sb = vnxCast<VnxOpaqueString>(b);
        return sb && sa->utf8 == sb->utf8;
    }
    if (auto ra = vnxCast<VnxOpaqueReceipt>(a)) {
        auto rb = vnxCast<VnxOpaqueReceipt>(b);
        return rb && ra->sendId == rb->sendId;
    }
    return false;
}

// Unlike the call below, the result is shared and immortal, so releasing it does nothing.
VnxStringRef VnxConstStringCreateWithCString(const char *text)
{
    return text ? constant(text) : nullptr;
}

VnxStringRef VnxStringCreateWithCString(const char *text)
{
    return text ? new VnxOpaqueString(QByteArray(text)) : nullptr;
}

const char *VnxStringGetCString(VnxStringRef string)
{
    auto s = vnxCast<VnxOpaqueString>(string);
    return s ? s->utf8.constData() : nullptr;
}

// For example " 2.5 " gives 2.5, while "2.5 cd" or "" gives 0, so a result of 0 cannot tell an
// unreadable text from a real zero.
double VnxStringGetDoubleValue(VnxStringRef string)
{
    auto s = vnxCast<VnxOpaqueString>(string);
    if (!s)
        return 0.0;
    bool ok = false;
    const double v = s->utf8.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

long VnxArrayGetCount(VnxArrayRef array)
{
    auto a = vnxCast<VnxOpaqueArray>(array);
    return a ? long(a->values.size()) : 0;
}

// A null handle, a handle of another kind or an index outside the array all give nullptr; the
// value stays owned by the array.
VnxTypeRef VnxArrayGetValueAtIndex(VnxArrayRef array, long index)
{
    auto a = vnxCast<VnxOpaqueArray>(array);
    return a ? elementAt(a->values, index) : nullptr;
}

VnxTypeRef VnxDictionaryGetObjectForKey(VnxDictionaryRef dictionary, VnxTypeRef key)
{
    auto d = vnxCast<VnxOpaqueDictionary>(dictionary);
    // Keys match through VnxEqual, so a different string handle with the same text finds the
    // entry.
    return d ? d->find(key) : nullptr;
}

VnxDeviceCenterRef VnxDeviceCenterGetDistributedCenter(void)
{
    // This is the centre from VnxOpaqueDeviceCenter::instance(), the same one VnxDeviceSendCommand
    // sends through.
    return &VnxOpaqueDeviceCenter::instance();
}

void VnxDeviceCenterRegisterSourceName(VnxDeviceCenterRef center, VnxStringRef sourceName)
{
    if (auto c = mutableCast<VnxOpaqueDeviceCenter>(center))
        c->registerSourceName(toQString(sourceName));
}

void VnxDeviceCenterRegisterDeviceObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceObserverCallback callback)
{
    if (auto c = mutableCast<VnxOpaqueDeviceCenter>(center))
        c->addDeviceObserver(context, toQString(deviceName), callback);
}

void VnxDeviceCenterUnregisterDeviceObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceObserverCallback callback)
{
    if (auto c = mutableCast<VnxOpaqueDeviceCenter>(center))
        c->removeDeviceObserver(context, toQString(deviceName), callback);
}

void VnxDeviceCenterRegisterCommandResponseObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceCommandResponseCallback callback, bool receiveInBackground)
{
    if (auto c = mutableCast<VnxOpaqueDeviceCenter>(center))
        c->addResponseObserver(context, toQString(deviceName), callback, receiveInBackground);
}

void VnxDeviceCenterUnregisterCommandResponseObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceCommandResponseCallback callback)
{
    if (auto c = mutableCast<VnxOpaqueDeviceCenter>(center))
        c->removeResponseObserver(context, toQString(deviceName), callback);
}

void VnxDeviceCenterRunLoopOnce(VnxDeviceCenterRef center)
{
    if (auto c = mutableCast<VnxOpaqueDeviceCenter>(center))
        c->runLoopOnce();
}

VnxDeviceRef VnxDeviceCenterGetDeviceByName(VnxDeviceCenterRef center, VnxStringRef name)
{
    auto c = mutableCast<VnxOpaqueDeviceCenter>(center);
    return c ? c->device(toQString(name)) : nullptr;
}

bool VnxDeviceGetAvailable(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    // A null or wrong-kind handle reads as false here and in the two flags below.
    return d && d->available;
}

bool VnxDeviceGetEnabled(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    return d && d->enabled;
}

bool VnxDeviceGetConnected(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    return d && d->connected;
}

int VnxDeviceGetCalibrationStatus(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    return d ? d->calibrationStatus : 0;
}

VnxStringRef VnxDeviceGetName(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    // The name, mode, modes and serial are borrowed from the device's holders; no reference is
    // added.
    return d ? d->name.get() : nullptr;
}

VnxStringRef VnxDeviceGetMode(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    return d ? d->mode.get() : nullptr;
}

VnxArrayRef VnxDeviceGetModes(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    return d ? d->modes.get() : nullptr;
}

VnxStringRef VnxDeviceGetSerialNumber(VnxDeviceRef device)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    return d ? d->serial.get() : nullptr;
}

VnxStringRef VnxDeviceGetAttribute(VnxDeviceRef device, VnxStringRef name)
{
    auto d = vnxCast<VnxOpaqueDevice>(device);
    // Gives nullptr both when the attribute is missing and when its value is not a string.
    return d ? vnxCast<VnxOpaqueString>(d->attributes.find(name)) : nullptr;
}

VnxDeviceCommandRef VnxDeviceCommandCreate(VnxStringRef name)
{
    auto n = vnxCast<VnxOpaqueString>(name);
    // The name's text goes into a new string of the command's own; the caller owns the new
    // command.
    return n ? new VnxOpaqueDeviceCommand(n->toString()) : nullptr;
}

void VnxDeviceCommandSetArgument(VnxDeviceCommandRef command, VnxStringRef key, VnxTypeRef value)
{
    auto c = mutableCast<VnxOpaqueDeviceCommand>(command);
    auto k = vnxCast<VnxOpaqueString>(key);
    // A null value or a non-string key leaves the arguments unchanged. Otherwise set takes its own
    // reference to the value, so the caller keeps theirs, and a key already present has its value
    // replaced in place.
    if (c && k && value)
        c->arguments.set(k, static_cast<const VnxObject *>(value));
}

VnxReceiptRef VnxDeviceSendCommand(VnxDeviceRef device, VnxDeviceCommandRef command)
{
    // Both handles are checked by kind only, so a wrong handle reaches send as nullptr.
    return VnxOpaqueDeviceCenter::instance().send(
        vnxCast<VnxOpaqueDevice>(device), vnxCast<VnxOpaqueDeviceCommand>(command));
}

VnxStringRef VnxDeviceCommandGetCommandName(VnxDeviceCommandRef command)
{
    auto c = vnxCast<VnxOpaqueDeviceCommand>(command);
    return c ? c->name.get() : nullptr;
}

VnxTypeRef VnxDeviceCommandGetArgument(VnxDeviceCommandRef command, VnxStringRef key)
{
    auto c = vnxCast<VnxOpaqueDeviceCommand>(command);
    return c ? c->arguments.find(key) : nullptr;
}

VnxReceiptRef VnxDeviceCommandGetReceipt(VnxDeviceCommandRef command)
{
    auto c = vnxCast<VnxOpaqueDeviceCommand>(command);
    // Null while the command's receipt holder is empty; the receipt stays owned by the command.
    return c ? c->receipt.get() : nullptr;
}

VnxDeviceCommandRef VnxDeviceCommandResponseCopyCommand(VnxDeviceCommandResponseRef response)
{
    auto r = vnxCast<VnxOpaqueDeviceCommandResponse>(response);
    // Copying the holder adds a reference and take hands that reference out, so the caller owns
    // one and must release it; an empty command holder gives nullptr.
    return r ? VnxHolder<VnxOpaqueDeviceCommand>(r->command).take() : nullptr;
}

int VnxDeviceCommandResponseGetCode(VnxDeviceCommandResponseRef response)
{
    auto r = vnxCast<VnxOpaqueDeviceCommandResponse>(response);
    // A handle that is not a response gives kVnxErrorBadArgument rather than success.
    return r ? r->code : kVnxErrorBadArgument;
}

VnxMeasurementSetRef VnxDeviceCommandResponseCopyMeasurementSet(
    VnxDeviceCommandResponseRef response)
{
    auto r = vnxCast<VnxOpaqueDeviceCommandResponse>(response);
    // The same copy-and-take as for the command: the caller gets a reference of its own.
    return r ? VnxHolder<VnxOpaqueMeasurementSet>(r->measurementSet).take() : nullptr;
}

VnxDataRef VnxDeviceCommandResponseGetData(VnxDeviceCommandResponseRef response)
{
    auto r = vnxCast<VnxOpaqueDeviceCommandResponse>(response);
    return r ? r->data.get() : nullptr;
}

long VnxMeasurementSetGetCount(VnxMeasurementSetRef set)
{
    auto s = vnxCast<VnxOpaqueMeasurementSet>(set);
    return s ? long(s->measurements.size()) : 0;
}

VnxMeasurementRef VnxMeasurementSetGetMeasurementAtIndex(VnxMeasurementSetRef set, long index)
{
    auto s = vnxCast<VnxOpaqueMeasurementSet>(set);
    return s ? elementAt(s->measurements, index) : nullptr;
}

VnxArrayRef VnxMeasurementCopyColorValuesForColorSpace(
    VnxMeasurementRef measurement, VnxStringRef colorSpace)
{
    auto m = vnxCast<VnxOpaqueMeasurement>(measurement);
    const QString space = toQString(colorSpace);
    if (!m)
        return nullptr;
    // The first entry whose colour-space name equals the text wins. Names compare
    // case-sensitively, so "Lux" and "LUX" are separate entries.
    for (const auto &entry : m->values) {
        if (entry.first == space)
            return VnxOpaqueArray::fromStrings(entry.second);
    }
    return nullptr;
}

VnxArrayRef VnxCoderCopyDecodedObjectFromData(VnxDataRef data)
{
    auto d = vnxCast<VnxOpaqueData>(data);
    // The caller owns the decoded array; data that is not a JSON array gives nullptr.
    return d ? decodeArrayOfDictionaries(d->bytes) : nullptr;
}

} // extern "C"
