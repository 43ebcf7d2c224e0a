/*
 * Keeps the application's preferences in a persistent store opened by SettingsStore::open, with
 * one shared instance made on first request through getInstance. Construction writes defaults only
 * for keys the store lacks, so a value already stored is kept. Each getter reads its key with its
 * own fallback, and each setter writes straight to the store. The gamma key is read in two forms,
 * a number or a curve name. The last update check is kept as a text date that lastCheckUpdate
 * parses back field by field.
 */
#include "BroltSettings.h"

#include "DeviceProfileRecordKeys.h"
#include "SettingsStore.h"

#include <QDate>
#include <QStringList>

const QString BroltSettings::IGNORE_NO_DEVICE_KEY = QStringLiteral("IgnoreNoDevice");
const QString BroltSettings::IGNORE_NO_TESSOM2_DEVICE_KEY = QStringLiteral("IgnoreNoTESSOM2Device");
const QString BroltSettings::TESSOM2_DEMO_MODE_KEY = QStringLiteral("TESSOM2DemoMode");
const QString BroltSettings::SKIP_DATA_GENERATION_KEY = QStringLiteral("SkipDataGeneration");
const QString BroltSettings::ALLOW_CMYK_PRINTER_PROFILING_KEY
    = QStringLiteral("AllowCmykPrinterProfiling");
const QString BroltSettings::ALLOW_PROJECTOR_PROFILING_KEY
    = QStringLiteral("AllowProjectorProfiling");
const QString BroltSettings::PERFORM_DDC_CHECKING_KEY = QStringLiteral("PerformDDCChecking");
const QString BroltSettings::TINTORO_PHOTO_SETTINGS_KEY = QStringLiteral("TintoroPhoto");
const QString BroltSettings::MAX_DELTA_E_PROJECTOR_KEY = QStringLiteral("DeltaEProjectorAlignment");
const QString BroltSettings::MIN_PROJECTOR_WHITE_LIGHTNESS_KEY
    = QStringLiteral("MinProjectorWhitePointLigthness");
const QString BroltSettings::MAX_DELTA_E_BETWEEN_PATCHES_KEY
    = QStringLiteral("DeltaEBetweenPatches");
const QString BroltSettings::MAX_DELTA_E_VERIFICATION_PRINT_KEY
    = QStringLiteral("DeltaEVerificationPrint");
const QString BroltSettings::MAX_DELTA_E_VERIFICATION_DISPLAY_KEY
    = QStringLiteral("DeltaEVerificationDisplay");
const QString BroltSettings::SERVER_HOST = QStringLiteral("ServerHost");
const QString BroltSettings::MAX_DELTA_E_DISPLAY_KEY = QStringLiteral("DeltaEDisplay");
const QString BroltSettings::USE_BROLT_DEVICE_KEY = QStringLiteral("UseBroltDevice");
const QString BroltSettings::PRINTER_PROFILE_VERSION_TWO_KEY
    = QStringLiteral("BuildVersion2PrinterProfile");
const QString BroltSettings::DISPLAY_PROFILE_VERSION_TWO_KEY
    = QStringLiteral("BuildVersion2DisplayProfile");
const QString BroltSettings::DISPLAY_ENABLE_TARGET_LUMINOSITY_KEY
    = QStringLiteral("EnableTargetLuminosity");
const QString BroltSettings::GAMMA_KEY = QStringLiteral("Gamma");
const QString BroltSettings::DEFAULT_DELTA_ONDRA_PUCK_OFF_SCREEN
    = QStringLiteral("DeltaForTestPuckOnScreen");
const QString BroltSettings::SETTINGS_KEY_UPDATE_URL = QStringLiteral("updateURL");
const QString BroltSettings::DEFAULT_UPDATE_URL;
const QString BroltSettings::SETTINGS_KEY_CALIBRATION_MATRIX_URL
    = QStringLiteral("CalibrationMatrixURL");
const QString BroltSettings::DEFAULT_CALIBRATION_MATRIX_URL;
const QString BroltSettings::SETTINGS_KEY_CALIBRATION_MATRIX_DOWNLOADED
    = QStringLiteral("CalibrationMatrixDownloaded");
const QString BroltSettings::SETTINGS_SETTLE_TIME = QStringLiteral("settleTime");
const QString BroltSettings::SETTINGS_CONTRAST_RATIO = QStringLiteral("contrastRatioForProjector");
const QString BroltSettings::SETTINGS_CHECK_UPDATES_AT_STARTUP
    = QStringLiteral("checkUpdatesAtStartup");
const QString BroltSettings::SETTINGS_LAST_CHECK_UPDATE = QStringLiteral("lastCheckUpdate");

const QString BroltSettings::GAMMA_18 = QStringLiteral("Gamma_18");
const QString BroltSettings::GAMMA_20 = QStringLiteral("Gamma_20");
const QString BroltSettings::GAMMA_22 = QStringLiteral("Gamma_22");
const QString BroltSettings::GAMMA_SRGB = QStringLiteral("Gamma_sRGB");

// Filled by setLastCheckUpdate and read back by lastCheckUpdate, which splits on spaces and takes
// each field after its '='. Changing the separators means changing getIntValue as well.
const QString BroltSettings::dateTimeFormat = QStringLiteral("year=%1 month=%2 day=%3");

namespace {
// Set by getInstance and cleared by the destructor of that same object, so a later getInstance
// call makes a new one.
BroltSettings *s_instance = nullptr;
}

BroltSettings::BroltSettings(QObject *parent)
    : QObject(parent)
    , _settings(SettingsStore::open())
{
    initSettings();
}

BroltSettings::~BroltSettings()
{
    // Only the shared instance clears the pointer; other BroltSettings objects built directly
    // leave it intact.
    if (s_instance == this)
        s_instance = nullptr;
}

BroltSettings *BroltSettings::getInstance()
{
    // Created on first use with no parent, so no QObject tree deletes it.
    if (!s_instance)
        s_instance = new BroltSettings;
    return s_instance;
}

void BroltSettings::initSettings()
{
    // Writing only missing keys keeps user-edited values across start-ups; a stored 0 or false
    // still counts as present and is not replaced.
    const auto writeIfAbsent = [this](const QString &key, const QVariant &value) {
        if (!_settings->contains(key))
            _settings->setValue(key, value);
    };
    writeIfAbsent(MAX_DELTA_E_BETWEEN_PATCHES_KEY, 111);
    writeIfAbsent(MAX_DELTA_E_VERIFICATION_PRINT_KEY, 3);
    writeIfAbsent(MAX_DELTA_E_VERIFICATION_DISPLAY_KEY, 1);
    writeIfAbsent(MAX_DELTA_E_DISPLAY_KEY, 2);
    writeIfAbsent(MAX_DELTA_E_PROJECTOR_KEY, 3);
    writeIfAbsent(MIN_PROJECTOR_WHITE_LIGHTNESS_KEY, 60);
    // Gamma goes through configureDefaultGamma instead of writeIfAbsent, so it is written as the
    // curve name GAMMA_22.
    if (!_settings->contains(GAMMA_KEY))
        configureDefaultGamma();
    writeIfAbsent(DeviceProfileRecordKeys::WELCOME_SCREEN_SHOW_KEY, true);
    writeIfAbsent(PERFORM_DDC_CHECKING_KEY, true);
    writeIfAbsent(PRINTER_PROFILE_VERSION_TWO_KEY, false);
    writeIfAbsent(DISPLAY_ENABLE_TARGET_LUMINOSITY_KEY, false);
    writeIfAbsent(DISPLAY_PROFILE_VERSION_TWO_KEY, false);
    writeIfAbsent(SETTINGS_SETTLE_TIME, DEFAULT_SETTLE_TIME);
    writeIfAbsent(SETTINGS_CONTRAST_RATIO, 40.0);
    writeIfAbsent(SETTINGS_CHECK_UPDATES_AT_STARTUP, true);
}

bool BroltSettings::getValue(const QString &key, bool defaultValue)
{
    return _settings->value(key, defaultValue).toBool();
}

void BroltSettings::setValue(const QString &key, bool value)
{
    // Booleans written here are stored as 1 or 0, and getValue's toBool reads either form back;
    // for example, 1 gives true.
    _settings->setValue(key, value ? 1 : 0);
}

bool BroltSettings::isNoDeviceIgnored()
{
    return _settings->value(IGNORE_NO_DEVICE_KEY, false).toBool();
}

bool BroltSettings::isNoTESSOM2Connected()
{
    return _settings->value(IGNORE_NO_TESSOM2_DEVICE_KEY, false).toBool();
}

bool BroltSettings::isTESSOM2DemoMode()
{
    return _settings->value(TESSOM2_DEMO_MODE_KEY, false).toBool();
}

bool BroltSettings::isDataGenerationSkipped()
{
    return _settings->value(SKIP_DATA_GENERATION_KEY, false).toBool();
}

bool BroltSettings::isCmykPrinterProfilingAllowed()
{
    return _settings->value(ALLOW_CMYK_PRINTER_PROFILING_KEY, false).toBool();
}

int BroltSettings::getMaxDeltaEBetweenPatches()
{
    return _settings->value(MAX_DELTA_E_BETWEEN_PATCHES_KEY, 111).toInt();
}

int BroltSettings::getMaxDeltaEVerificationPrint()
{
    return _settings->value(MAX_DELTA_E_VERIFICATION_PRINT_KEY, 3).toInt();
}

int BroltSettings::getMaxDeltaEVerificationDisplay()
{
    return _settings->value(MAX_DELTA_E_VERIFICATION_DISPLAY_KEY, 1).toInt();
}

int BroltSettings::getDisplayDelta()
{
    return _settings->value(MAX_DELTA_E_DISPLAY_KEY, 2).toInt();
}

int BroltSettings::getProjectorAlignmentMaxDeltaE()
{
    return _settings->value(MAX_DELTA_E_PROJECTOR_KEY, 3).toInt();
}

int BroltSettings::getProjectorWhitePointLightness()
{
    return _settings->value(MIN_PROJECTOR_WHITE_LIGHTNESS_KEY, 60).toInt();
}

QString BroltSettings::getHostValue()
{
    return _settings->value(SERVER_HOST, QString()).toString();
}

bool BroltSettings::isUsingBroltDevice()
{
    return _settings->value(USE_BROLT_DEVICE_KEY, true).toBool();
}

bool BroltSettings::isProjectorProfilingAllowed()
{
    return _settings->value(ALLOW_PROJECTOR_PROFILING_KEY, false).toBool();
}

bool BroltSettings::isPhotoEnabled()
{
    return _settings->value(TINTORO_PHOTO_SETTINGS_KEY, false).toBool();
}

bool BroltSettings::isVersion2PrinterProfile()
{
    return _settings->value(PRINTER_PROFILE_VERSION_TWO_KEY, false).toBool();
}

void BroltSettings::setVersion2PrinterProfile(bool value)
{
    _settings->setValue(PRINTER_PROFILE_VERSION_TWO_KEY, value);
}

bool BroltSettings::isVersion2DisplayProfile()
{
    return _settings->value(DISPLAY_PROFILE_VERSION_TWO_KEY, false).toBool();
}

void BroltSettings::setVersion2DisplayProfile(bool value)
{
    _settings->setValue(DISPLAY_PROFILE_VERSION_TWO_KEY, value);
}

void BroltSettings::setGamma(eGamma gamma)
{
    switch (gamma) {
    case Gamma18:
        _settings->setValue(GAMMA_KEY, GAMMA_18);
        break;
    case Gamma20:
        _settings->setValue(GAMMA_KEY, GAMMA_20);
        break;
    case Gamma22:
        _settings->setValue(GAMMA_KEY, GAMMA_22);
        break;
    case GammaSRGB:
        _settings->setValue(GAMMA_KEY, GAMMA_SRGB);
        break;
    // Any other enum value leaves the stored gamma unchanged.
    default:
        break;
    }
}

eGamma BroltSettings::getGamma()
{
    // Older stores kept the gamma as a number.
    const double number = _settings->value(GAMMA_KEY, 0).toDouble();
    // A numeric store value of 1.8 or 2.2 maps directly. A curve name such as Gamma_18 converts to
    // 0.0 and falls through to the text comparison.
    if (number == 1.8)
        return Gamma18;
    if (number == 2.2)
        return Gamma22;

    // An absent key reads as GAMMA_22. Any text that matches none of the names ends in Gamma22,
    // including a number other than 1.8 or 2.2, such as 2.0.
    const QString text = _settings->value(GAMMA_KEY, GAMMA_22).toString();
    if (text == GAMMA_18)
        return Gamma18;
    if (text == GAMMA_20)
        return Gamma20;
    if (text == GAMMA_SRGB)
        return GammaSRGB;
    return Gamma22;
}

double BroltSettings::getDeltaForPuckOffScreen()
{
    return _settings->value(DEFAULT_DELTA_ONDRA_PUCK_OFF_SCREEN, 5.0).toDouble();
}

void BroltSettings::setTargetLuminosity(bool value)
{
    _settings->setValue(DISPLAY_ENABLE_TARGET_LUMINOSITY_KEY, value);
}

bool BroltSettings::isTargetLuminosityEnabled()
{
    return _settings->value(DISPLAY_ENABLE_TARGET_LUMINOSITY_KEY, false).toBool();
}

QString BroltSettings::getUpdateURL()
{
    return _settings->value(SETTINGS_KEY_UPDATE_URL, DEFAULT_UPDATE_URL).toString();
}

eGamma BroltSettings::configureDefaultGamma()
{
    // An absent key reads as 2.2 but must still be written, so that the store names the curve.
    const eGamma gamma = getGamma();
    // Only a present Gamma18 or Gamma22 is kept. A stored Gamma20 or sRGB curve is replaced
    // whenever this runs: for example, Gamma_sRGB becomes Gamma_22, and Gamma22 is returned.
    if ((gamma == Gamma18 || gamma == Gamma22) && _settings->contains(GAMMA_KEY))
        return gamma;
    _settings->setValue(GAMMA_KEY, GAMMA_22);
    return Gamma22;
}

QString BroltSettings::getCalibrationMatrixURL()
{
    return _settings->value(SETTINGS_KEY_CALIBRATION_MATRIX_URL, DEFAULT_CALIBRATION_MATRIX_URL)
        .toString();
}

bool BroltSettings::isCalibrationMatrixDownloaded()
{
    return _settings->value(SETTINGS_KEY_CALIBRATION_MATRIX_DOWNLOADED, false).toBool();
}

void BroltSettings::setCalibrationMatrixDownloaded(bool value)
{
    _settings->setValue(SETTINGS_KEY_CALIBRATION_MATRIX_DOWNLOADED, value);
}

int BroltSettings::getSettleTime()
{
    // The patch measurer sleeps for this as an unsigned count: a negative value would never end.
    // Read wide, so that a number past the int range counts as out of range too.
    const qlonglong settleTime
        = _settings->value(SETTINGS_SETTLE_TIME, DEFAULT_SETTLE_TIME).toLongLong();
    // For example, 250 is returned as is, while 70000 or -5 give DEFAULT_SETTLE_TIME. Text that is
    // not a number converts to 0, which is in range and is returned as 0.
    return settleTime >= 0 && settleTime <= MAXIMUM_SETTLE_TIME ? int(settleTime)
                                                                : DEFAULT_SETTLE_TIME;
}

double BroltSettings::getContrastRatio()
{
    return _settings->value(SETTINGS_CONTRAST_RATIO, 40.0).toDouble();
}

bool BroltSettings::checkUpdatesAtStartup()
{
    return _settings->value(SETTINGS_CHECK_UPDATES_AT_STARTUP, true).toBool();
}

void BroltSettings::setCheckUpdatesAtStartup(bool value)
{
    _settings->setValue(SETTINGS_CHECK_UPDATES_AT_STARTUP, value);
}

bool BroltSettings::lastCheckUpdate(QDateTime &dateTime)
{
    const QString text = _settings->value(SETTINGS_LAST_CHECK_UPDATE, QString()).toString();
    if (text.isEmpty())
        return false;
    // Splits on single spaces and keeps empty parts, so a doubled space makes four parts and is
    // rejected.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return false;
    int year = 0;
    int month = 0;
    int day = 0;
    // Fields are taken by position, not by the names before '=', so the stored order must be year,
    // month, day.
    if (!getIntValue(parts.at(0), year) || !getIntValue(parts.at(1), month)
        || !getIntValue(parts.at(2), day))
        return false;
    // QDate rejects impossible dates, such as month=13 or day=31 in a 30-day month, so they count
    // as unreadable.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    // Only the date is replaced; the time of day already in dateTime is kept.
    dateTime.setDate(date);
    return true;
}

void BroltSettings::setLastCheckUpdate()
{
    const QDate today = QDate::currentDate();
    // Each arg call fills the lowest remaining placeholder, so the three calls fill %1, %2 and %3
    // in turn.
    _settings->setValue(SETTINGS_LAST_CHECK_UPDATE,
        dateTimeFormat.arg(today.year()).arg(today.month()).arg(today.day()));
}

bool BroltSettings::getIntValue(const QString &part, int &value)
{
    // The value is the text after the first '=' up to the next '=' or the end: "month=7" gives "7"
    // and "day=7=x" gives "7". A part with no '=' or a non-decimal value fails and leaves `value`
    // unchanged.
    const int start = part.indexOf(QLatin1Char('='));
    if (start < 0)
        return false;
    const int end = part.indexOf(QLatin1Char('='), start + 1);
    const QString number = part.mid(start + 1, end < 0 ? -1 : end - start - 1);
    bool ok = false;
    const int parsed = number.toInt(&ok, 10);
    if (!ok)
        return false;
    value = parsed;
    return true;
}
