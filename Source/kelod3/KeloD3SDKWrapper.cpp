/*
 * Sends the colorimeter's commands through the base wrapper: LED patterns, a request for the
 * instrument's calibration matrices, and the attribute writes that select one. Before a reading,
 * measure compares the instrument's active matrix key with the one stored for the active monitor
 * in the branch data, and writes the monitor's key and a measurement mode only when they differ;
 * the base reading is requested after that. Replies come back through
 * onControlResponseCallbackImpl, which turns a matrix-list reply into sgFoundCalibrationMatrices
 * and a failed attribute write into a cleared queue plus sgMeasurementError.
 */
#include "KeloD3SDKWrapper.h"

#include <DisplayBranchData.h>
#include <Logger.h>
#include <MonitorInfo.h>

const QString KeloD3SDKWrapper::COMMAND_GET_CAL_MATRICES = QStringLiteral("GetCalibrations");
const QString KeloD3SDKWrapper::COMMAND_SET_ATTRIBUTE = QStringLiteral("SetAttribute");
const QString KeloD3SDKWrapper::COMMAND_SET_LED = QStringLiteral("SetLed");
const QString KeloD3SDKWrapper::CALIBRATION_INTERNAL_KEY
    = QStringLiteral("Calibration_InternalKey");
const QString KeloD3SDKWrapper::ATTRIBUTE_LED_CONFIG = QStringLiteral("LEDConfig");
const QString KeloD3SDKWrapper::ATTRIBUTE_LED_ON_TIME = QStringLiteral("LEDOnTime");
const QString KeloD3SDKWrapper::ATTRIBUTE_LED_OFF_TIME = QStringLiteral("LEDOffTime");
const QString KeloD3SDKWrapper::ATTRIBUTE_LED_REPETITION = QStringLiteral("LEDRepetition");
const QString KeloD3SDKWrapper::LED_CONFIG_OFF = QStringLiteral("OFF");
const QString KeloD3SDKWrapper::LED_CONFIG_PULSE = QStringLiteral("PULSE");
const QString KeloD3SDKWrapper::LED_CONFIG_FLASH = QStringLiteral("FLASH");
const QString KeloD3SDKWrapper::LED_REPETITION_FOREVER = QStringLiteral("128");
const QString KeloD3SDKWrapper::ATTRIBUTE_AIO_MODE_SUPPORTED = QStringLiteral("AIOModeSupported");

KeloD3SDKWrapper::KeloD3SDKWrapper(
    IBroltSettings *settings, IUtilities &utilities, DisplayBranchData *branchData, QObject *parent)
    : BroltSDKWrapper(settings, utilities, parent)
    , _branchData(branchData)
{
    // Registering the type by name lets sgFoundCalibrationMatrices carry a CalibrationMatrixList
    // over queued connections between threads.
    qRegisterMetaType<CalibrationMatrixList>("CalibrationMatrixList");
}

void KeloD3SDKWrapper::setLED(
    const QString &config, const QString &onTime, const QString &offTime, const QString &repetition)
{
    // All four attributes travel in one SetLed command as text, so timings such as "1.4" are
    // passed on unparsed; each value is keyed by its attribute name, so the dictionary's order
    // does not matter.
    sendCommand(DeviceKeloD3,
        createCommand(COMMAND_SET_LED,
            {{ATTRIBUTE_LED_CONFIG, config}, {ATTRIBUTE_LED_ON_TIME, onTime},
                {ATTRIBUTE_LED_REPETITION, repetition}, {ATTRIBUTE_LED_OFF_TIME, offTime}}));
}

void KeloD3SDKWrapper::setLEDOff()
{
    setLED(LED_CONFIG_OFF, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
}

void KeloD3SDKWrapper::setLEDIdle()
{
    // A pulse with on "1.4" and off "7.5", repeated with LED_REPETITION_FOREVER.
    setLED(LED_CONFIG_PULSE, QStringLiteral("1.4"), QStringLiteral("7.5"), LED_REPETITION_FOREVER);
}

void KeloD3SDKWrapper::setLEDWrongPosition()
{
    // The same endless repetition as idle, but flashing with "0.1" on and off.
    setLED(LED_CONFIG_FLASH, QStringLiteral("0.1"), QStringLiteral("0.1"), LED_REPETITION_FOREVER);
}

void KeloD3SDKWrapper::setLEDMeasurementDone()
{
    // The only pattern here with a finite count above one: on and off both "1", repeated "2"
    // times.
    setLED(LED_CONFIG_FLASH, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"));
}

void KeloD3SDKWrapper::setLEDMeasurement()
{
    setLED(LED_CONFIG_FLASH, QStringLiteral("0.08"), QStringLiteral("0"), QStringLiteral("1"));
}

// Gives the same single short flash as setLEDMeasurement.
void KeloD3SDKWrapper::flashLED()
{
    setLEDMeasurement();
}

// Reads the key straight from a device attribute instead of sending a command, so the answer is
// immediate; on false, `internalKey` is left as the caller passed it.
bool KeloD3SDKWrapper::getActiveCalibrationMatrix(QString &internalKey)
{
    VnxDeviceRef device = getDevice(DeviceKeloD3);
    if (!device)
        return false;
    VnxStringRef key = VnxDeviceGetAttribute(device, constant(CALIBRATION_INTERNAL_KEY));
    if (!key)
        return false;
    internalKey = textOf(key);
    return true;
}

bool KeloD3SDKWrapper::getCalibrationMatrices()
{
    // Only sends the request, so true means nothing more than that. The list arrives later as
    // sgFoundCalibrationMatrices, or as a logged error code.
    sendCommand(DeviceKeloD3, createCommand(COMMAND_GET_CAL_MATRICES));
    return true;
}

bool KeloD3SDKWrapper::setKeloD3Matrix(const QString &internalKey)
{
    // Two SetAttribute commands go out one after the other: first the matrix key, then the measure
    // mode. A rejection of either shows up later in onControlResponseCallbackImpl, so this method
    // itself returns true.
    sendCommand(DeviceKeloD3,
        createCommand(COMMAND_SET_ATTRIBUTE,
            {{QStringLiteral("key"), CALIBRATION_INTERNAL_KEY},
                {QStringLiteral("value"), internalKey}}));
    QString mode;
    VnxDeviceRef device = getDevice(DeviceKeloD3);
    VnxStringRef aio
        = device ? VnxDeviceGetAttribute(device, constant(ATTRIBUTE_AIO_MODE_SUPPORTED)) : nullptr;
    // The mode is "AIO" only when the device exists and reports AIOModeSupported as exactly
    // "true". Otherwise, including when no device is found, the mode comes from the enum value of
    // the key.
    if (aio && textOf(aio) == QLatin1String("true"))
        mode = QStringLiteral("AIO");
    else
        mode
            = CalibrationMatrix::deviceMeasurementMode(CalibrationMatrix::toEnumValue(internalKey));
    sendCommand(DeviceKeloD3,
        createCommand(COMMAND_SET_ATTRIBUTE,
            {{QStringLiteral("key"), textOf(kVnxDeviceKeloDisplay3AttributeScreenMeasureMode)},
                {QStringLiteral("value"), mode}}));
    return true;
}

bool KeloD3SDKWrapper::measure(MeasurementDevice device)
{
    if (!getDevice(device)) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("measure(): Failed to get device - %1").arg(int(device)));
        return false;
    }
    // Without branch data there is no monitor whose matrix could be matched, so the base reading
    // is taken unchanged.
    if (!_branchData)
        return BroltSDKWrapper::measure(device);
    QString active;
    if (!getActiveCalibrationMatrix(active)) {
        logError(LOG_SOURCE_LOCATION, QStringLiteral("    Failed to getActiveCalibrationMatrix()"));
        emit sgMeasurementError(ERROR_NO_ACTIVE_MATRIX_OR_MONITOR);
        return false;
    }
    // A null monitor is logged with the index and the monitor count, for example "MonitorIndex: 3
    // of 2".
    MonitorInfo *monitor = _branchData->getActiveMonitorInfo();
    if (!monitor) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to get active monitor before sending measure command "
                           "(MonitorIndex: %1 of %2)")
                .arg(_branchData->monitorIndex())
                .arg(_branchData->monitorsInfo.size()));
        emit sgMeasurementError(ERROR_NO_ACTIVE_MATRIX_OR_MONITOR);
        return false;
    }
    // The comparison ignores case, so a key that differs only in case counts as already active and
    // nothing is written. The base setKeloD3Matrix returns true, so this error path is reached
    // only through an override that returns false.
    if (active.compare(monitor->monitorMatrixCalibration, Qt::CaseInsensitive) != 0
        && !setKeloD3Matrix(monitor->monitorMatrixCalibration)) {
        logError(LOG_SOURCE_LOCATION, QStringLiteral("Failed to setKeloD3Matrix()"));
        emit sgMeasurementError(ERROR_SET_MATRIX);
        return false;
    }
    // The reading is requested after any attribute writes, so a rejected write that clears the
    // queue also drops this reading.
    return BroltSDKWrapper::measure(device);
}

// Returns an empty list when the reply data does not decode. Otherwise, each dictionary entry
// whose "Type" is a positive integer becomes one matrix.
CalibrationMatrixList KeloD3SDKWrapper::decodeCalibrations(
    VnxDeviceCommandResponseRef response) const
{
    CalibrationMatrixList list;
    VnxArrayRef entries
        = VnxCoderCopyDecodedObjectFromData(VnxDeviceCommandResponseGetData(response));
    if (!entries)
        return list;
    // A missing key leaves the field as the empty string it was given.
    auto read = [](VnxDictionaryRef entry, const char *key, QString &out) {
        if (VnxTypeRef value
            = VnxDictionaryGetObjectForKey(entry, VnxConstStringCreateWithCString(key)))
            out = textOf(value);
    };
    for (long i = 0; i < VnxArrayGetCount(entries); ++i) {
        auto entry = static_cast<VnxDictionaryRef>(VnxArrayGetValueAtIndex(entries, i));
        if (!entry)
            continue;
        CalibrationMatrix matrix {QString(), QString(), QString(), QString(), QString()};
        read(entry, "Type", matrix.type);
        bool isNumber = false;
        // A non-numeric Type also yields 0 from toInt, so "abc", "0" and "-3" are all skipped and
        // "5" is kept.
        if (matrix.type.toInt(&isNumber) <= 0 || !isNumber)
            continue;
        read(entry, "TypeString", matrix.typeString);
        read(entry, "DisplayName", matrix.displayName);
        read(entry, "CalibrationSource", matrix.calibrationSource);
        QString key;
        // The internal key name is set only when the entry has one; otherwise the matrix keeps its
        // empty field.
        if (VnxDictionaryGetObjectForKey(entry, VnxConstStringCreateWithCString("InternalKey"))) {
            read(entry, "InternalKey", key);
            matrix.setInternalKeyName(key);
        }
        list.addMatrix(matrix);
    }
    // The decoded array is released after the loop. The list keeps only the QString copies made by
    // textOf.
    VnxRelease(entries);
    return list;
}

bool KeloD3SDKWrapper::onControlResponseCallbackImpl(
    VnxDeviceCommandResponseRef response, const QString &deviceName)
{
    // A reply that the base handler rejects is not looked at further. A code of 0 means success.
    if (!BroltSDKWrapper::onControlResponseCallbackImpl(response, deviceName))
        return false;
    const int code = VnxDeviceCommandResponseGetCode(response);
    if (isCommandOfType(response, COMMAND_GET_CAL_MATRICES)) {
        if (code != 0) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Failure to get calibration matrices error code : [%1]").arg(code));
            return false;
        }
        emit sgFoundCalibrationMatrices(decodeCalibrations(response));
        return true;
    }
    if (isCommandOfType(response, COMMAND_SET_ATTRIBUTE)) {
        // A successful attribute write needs no further action.
        if (code == 0)
            return true;
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failure to set matrix into device. Error code : [%1]").arg(code));
        // The reading behind it would be taken through the wrong matrix.
        clearQueue(convertToMeasurementDevice(deviceName));
        emit sgMeasurementError(code);
        return false;
    }
    // Replies to every other command are left to the base handling and count as handled here.
    return true;
}

void KeloD3SDKWrapper::onCommandAbandoned(MeasurementDevice device, const QString &commandName)
{
    // A SetAttribute command that got no reply is treated like a rejected one: the queue is
    // dropped, and the error code is ERROR_NO_RESPONSE instead of the device's code.
    if (commandName == COMMAND_SET_ATTRIBUTE) {
        clearQueue(device);
        emit sgMeasurementError(ERROR_NO_RESPONSE);
        return;
    }
    BroltSDKWrapper::onCommandAbandoned(device, commandName);
}
