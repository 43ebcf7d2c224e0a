#pragma once

// The device framework: the one way to the colorimeter.
//
// Ownership follows one rule: what a Create or Copy function returns belongs to the caller, who
// releases it with VnxRelease; what a Get function returns belongs to the object it came from
// and stays valid while that object lives and does not change. VnxRetain keeps a borrowed
// handle beyond that. Constant strings live as long as the process.
//
// Callbacks are queued and delivered only inside VnxDeviceCenterRunLoopOnce, on the thread that
// calls it, which must be the GUI thread: readings of the display look at its screen. Every
// command sent is answered by exactly one response, except a command that was on its way when
// the instrument was unplugged, which is lost as it would be on the wire.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const void *VnxTypeRef;
typedef const struct VnxOpaqueString *VnxStringRef;
typedef const struct VnxOpaqueArray *VnxArrayRef;
typedef const struct VnxOpaqueDictionary *VnxDictionaryRef;
typedef const struct VnxOpaqueData *VnxDataRef;
typedef const struct VnxOpaqueReceipt *VnxReceiptRef;
typedef const struct VnxOpaqueDeviceCenter *VnxDeviceCenterRef;
typedef const struct VnxOpaqueDevice *VnxDeviceRef;
typedef const struct VnxOpaqueDeviceCommand *VnxDeviceCommandRef;
typedef const struct VnxOpaqueDeviceCommandResponse *VnxDeviceCommandResponseRef;
typedef const struct VnxOpaqueMeasurementSet *VnxMeasurementSetRef;
typedef const struct VnxOpaqueMeasurement *VnxMeasurementRef;

// What changed, as told to device observers.
enum {
    kVnxDeviceFlagConnectionChanged = 1u << 0, // plugged in or unplugged
    kVnxDeviceFlagEnabledChanged = 1u << 1,
    kVnxDeviceFlagModeChanged = 1u << 2, // the dial was turned
    kVnxDeviceFlagCalibrationChanged = 1u << 3,
};

// Response codes; 0 is success.
enum {
    kVnxErrorNone = 0,
    kVnxErrorUnknownCommand = 1,
    kVnxErrorBadArgument = 2,
    kVnxErrorNotConnected = 3,
    kVnxErrorNotEnabled = 4,
    kVnxErrorWrongPosition = 6, // the dial is not where the command needs it
    kVnxErrorNotCalibrated = 7,
    kVnxErrorReadingFailed = 8,
};

typedef void (*VnxDeviceObserverCallback)(void *context, VnxDeviceRef device, uint32_t flags);
typedef void (*VnxDeviceCommandResponseCallback)(
    void *context, VnxDeviceCommandResponseRef response);

// Reference counting and equality (strings by text, receipts by identity of the send).
VnxTypeRef VnxRetain(VnxTypeRef object);
void VnxRelease(VnxTypeRef object);
bool VnxEqual(VnxTypeRef a, VnxTypeRef b);

// Strings (UTF-8).
VnxStringRef VnxConstStringCreateWithCString(const char *text);
VnxStringRef VnxStringCreateWithCString(const char *text);
const char *VnxStringGetCString(VnxStringRef string);
// The text read as a decimal number; 0 when it is none.
double VnxStringGetDoubleValue(VnxStringRef string);

// Arrays and dictionaries (read-only).
long VnxArrayGetCount(VnxArrayRef array);
VnxTypeRef VnxArrayGetValueAtIndex(VnxArrayRef array, long index);
VnxTypeRef VnxDictionaryGetObjectForKey(VnxDictionaryRef dictionary, VnxTypeRef key);

// The device centre.
VnxDeviceCenterRef VnxDeviceCenterGetDistributedCenter(void);
void VnxDeviceCenterRegisterSourceName(VnxDeviceCenterRef center, VnxStringRef sourceName);
void VnxDeviceCenterRegisterDeviceObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceObserverCallback callback);
void VnxDeviceCenterUnregisterDeviceObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceObserverCallback callback);
void VnxDeviceCenterRegisterCommandResponseObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceCommandResponseCallback callback, bool receiveInBackground);
void VnxDeviceCenterUnregisterCommandResponseObserver(VnxDeviceCenterRef center, void *context,
    VnxStringRef deviceName, VnxDeviceCommandResponseCallback callback);
// Takes in what the instruments did since the last call and delivers the callbacks.
void VnxDeviceCenterRunLoopOnce(VnxDeviceCenterRef center);
VnxDeviceRef VnxDeviceCenterGetDeviceByName(VnxDeviceCenterRef center, VnxStringRef name);

// Devices.
bool VnxDeviceGetAvailable(VnxDeviceRef device);
bool VnxDeviceGetEnabled(VnxDeviceRef device);
bool VnxDeviceGetConnected(VnxDeviceRef device);
// 1 when the instrument is calibrated and can measure, 0 when it cannot.
int VnxDeviceGetCalibrationStatus(VnxDeviceRef device);
VnxStringRef VnxDeviceGetName(VnxDeviceRef device);
// The mode the dial selects; empty when the dial is at a position without a measuring mode.
VnxStringRef VnxDeviceGetMode(VnxDeviceRef device);
VnxArrayRef VnxDeviceGetModes(VnxDeviceRef device);
VnxStringRef VnxDeviceGetSerialNumber(VnxDeviceRef device);
VnxStringRef VnxDeviceGetAttribute(VnxDeviceRef device, VnxStringRef name);

// Commands.
VnxDeviceCommandRef VnxDeviceCommandCreate(VnxStringRef name);
void VnxDeviceCommandSetArgument(VnxDeviceCommandRef command, VnxStringRef key, VnxTypeRef value);
// Sends the command and returns the receipt of this send (owned by the command). The answer's
// command is the command as sent: its arguments, the argument "Device" and this receipt.
VnxReceiptRef VnxDeviceSendCommand(VnxDeviceRef device, VnxDeviceCommandRef command);
VnxStringRef VnxDeviceCommandGetCommandName(VnxDeviceCommandRef command);
VnxTypeRef VnxDeviceCommandGetArgument(VnxDeviceCommandRef command, VnxStringRef key);
VnxReceiptRef VnxDeviceCommandGetReceipt(VnxDeviceCommandRef command);

// Responses.
VnxDeviceCommandRef VnxDeviceCommandResponseCopyCommand(VnxDeviceCommandResponseRef response);
int VnxDeviceCommandResponseGetCode(VnxDeviceCommandResponseRef response);
VnxMeasurementSetRef VnxDeviceCommandResponseCopyMeasurementSet(
    VnxDeviceCommandResponseRef response);
VnxDataRef VnxDeviceCommandResponseGetData(VnxDeviceCommandResponseRef response);

// Measurements, with their values as decimal text per colour space:
//   display readings: "XYZ" (cd/m2), "Yxy", "Lab" (against a D50 white of 100 cd/m2) and
//     "Spectral" (36 radiances in W/(sr m2 nm), 380 to 730 nm in 10 nm steps);
//   ambient readings: "XYZ" (Y in lux), "Yxy", "Spectral" (irradiances in W/(m2 nm)), and
//     "Lux" and "LUX" (the same illuminance).
// The values of one reading agree: 683 lm/W times the band width times the CIE 1931 observer
// turns the spectral values into the XYZ values.
long VnxMeasurementSetGetCount(VnxMeasurementSetRef set);
VnxMeasurementRef VnxMeasurementSetGetMeasurementAtIndex(VnxMeasurementSetRef set, long index);
VnxArrayRef VnxMeasurementCopyColorValuesForColorSpace(
    VnxMeasurementRef measurement, VnxStringRef colorSpace);

// The coder: response data decoded into an array of dictionaries of strings.
VnxArrayRef VnxCoderCopyDecodedObjectFromData(VnxDataRef data);

// Kelo Display 3 attributes.
extern const VnxStringRef kVnxDeviceKeloDisplay3AttributeScreenMeasureMode;
extern const VnxStringRef kVnxDeviceKeloDisplay3ScreenMeasureModeLCD;
extern const VnxStringRef kVnxDeviceKeloDisplay3ScreenMeasureModeCRT;
extern const VnxStringRef kVnxDeviceKeloDisplay3ScreenMeasureModeBurst;

#ifdef __cplusplus
}
#endif
