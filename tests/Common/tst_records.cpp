/*
 * Exercises the device profile record and the code that stores it: the record's start values and
 * constructor argument order, the text forms of display types, white points and printer types, the
 * status calculator's age limits, and the writer's round trip through the user-scoped settings
 * store. Before every case `init` empties both the main store and the family store. The round-trip
 * test writes through a `DeviceProfileRecordWriter`, lets it go out of scope, and reads the raw
 * text with a separate `QSettings` through `rawValue`. It then reads the value back through a new
 * writer. The remaining tests plant raw values with `writeRaw` and check how the writer parses
 * them, how groups are entered, and which keys end up in the family store.
 */
#include "DeviceProfileRecord.h"
#include "DeviceProfileRecordKeys.h"
#include "DeviceProfileRecordWriter.h"
#include "DeviceProfileStatusCalculator.h"
#include "SettingsStore.h"
#include "TestHome.h"

#include <QtTest>

Q_DECLARE_METATYPE(DeviceProfileStatus)

namespace {
// Opens its own `QSettings` on the same scope, organisation and application as `writeRaw`. What it
// returns is what the store holds, not what some writer instance may still keep open; paths use
// '/' between groups, as `QSettings` does.
QVariant rawValue(const QString &path)
{
    QSettings store(
        QSettings::UserScope, QStringLiteral("Varnex"), QStringLiteral("TintoroDisplay"));
    return store.value(path);
}

// How a record field is kept in the store.
enum StoredForm {
    Text,
    DateTime,
    Flag,
    // Written with `setBoolValue`, which the round-trip data expects to store as "true". A `Flag`,
    // written with `setValue(bool)`, is expected to store as "1" or "0".
    Boolean,
    Int,
    Double,
    // Passed to the writer as the `QVariant` itself, with no conversion to a concrete type first.
    Variant,
    // This form and the two after it are converted to a name by `DeviceProfileRecordKeys` before
    // writing and parsed back from that name after reading.
    DisplayTypeText,
    WhitePointText,
    PrinterTypeText
};

// Writes straight into the store without going through the writer, so tests can plant values
// (including malformed ones) that the writer must then parse.
void writeRaw(const QString &path, const QVariant &value)
{
    QSettings store(
        QSettings::UserScope, QStringLiteral("Varnex"), QStringLiteral("TintoroDisplay"));
    store.setValue(path, value);
}
} // namespace

class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row, so each case starts with
    // both stores empty. `familyStoreIsSeparate` relies on this when it checks that the main store
    // has no keys at all.
    void init()
    {
        SettingsStore::open()->clear();
        SettingsStore::openFamily()->clear();
    }

    // A default-built record must hold exactly these values; `printSimulation` starts true and
    // `presetKeyName` starts as "DEFAULT", while every other flag starts false.
    void emptyRecordHoldsTheStartValues()
    {
        const DeviceProfileRecord record;
        QCOMPARE(record.type, -1);
        QCOMPARE(record.name, QString());
        QCOMPARE(record.paperName, QString());
        QCOMPARE(record.profileFilename, QString());
        QVERIFY(record.profileCreatedDate.isNull());
        QCOMPARE(record.isProfileOptimized, false);
        QCOMPARE(record.displayType, 7);
        QCOMPARE(record.reminder, 7);
        QCOMPARE(record.enableDDC, false);
        QCOMPARE(record.advancedCalibration, false);
        QCOMPARE(record.luminanceMode, 1);
        QCOMPARE(record.preCal, false);
        QCOMPARE(record.whitePoint, 4);
        QCOMPARE(record.ambientLevel, 120.0);
        QCOMPARE(record.ambientLux, 0.0);
        QCOMPARE(record.isAmbientLevelNative, false);
        QCOMPARE(record.flareCorrection, false);
        QCOMPARE(record.printSimulation, true);
        QCOMPARE(record.ambientMonitoringMode, 0);
        QCOMPARE(record.ambientMonitoringPeriod, 1);
        QCOMPARE(record.calibrationMatrix, QString());
        QCOMPARE(record.presetKeyName, QStringLiteral("DEFAULT"));
    }

    // The calibration matrix string sits between `isAmbientLevelNative` and `flareCorrection` in
    // the constructor's argument list. Flags next to it get differing values (true, then false for
    // `printSimulation`, which defaults to true), so any shift in argument order shows up as a
    // wrong field.
    void constructorTakesTheMatrixBeforeTheFlags()
    {
        const QDateTime created(QDate(2011, 3, 7), QTime(14, 5, 9));
        // Arguments in order: type, name, paper, profile file, creation time, optimised flag,
        // display type, reminder, DDC, advanced calibration, luminance mode, preCal, white point,
        // ambient level, ambient lux, native flag, matrix, flare, print simulation, monitoring
        // mode, monitoring period, preset name.
        const DeviceProfileRecord record(DeviceTypeProjector, QStringLiteral("Beamer"),
            QStringLiteral("Matte"), QStringLiteral("b.icc"), created, true, PROJECTOR, 14, true,
            true, Manual, true, WhitePointD50, 80.5, 310.0, true, QStringLiteral("Generic Type 9"),
            true, false, AmbientMonitoringNotify, AmbientPeriodOneDay, QStringLiteral("ADVANCED"));
        QCOMPARE(record.type, int(DeviceTypeProjector));
        QCOMPARE(record.name, QStringLiteral("Beamer"));
        QCOMPARE(record.paperName, QStringLiteral("Matte"));
        QCOMPARE(record.profileFilename, QStringLiteral("b.icc"));
        QCOMPARE(record.profileCreatedDate, created);
        QCOMPARE(record.isProfileOptimized, true);
        QCOMPARE(record.displayType, int(PROJECTOR));
        QCOMPARE(record.reminder, 14);
        QCOMPARE(record.enableDDC, true);
        QCOMPARE(record.advancedCalibration, true);
        QCOMPARE(record.luminanceMode, int(Manual));
        QCOMPARE(record.preCal, true);
        QCOMPARE(record.whitePoint, int(WhitePointD50));
        QCOMPARE(record.ambientLevel, 80.5);
        QCOMPARE(record.ambientLux, 310.0);
        QCOMPARE(record.isAmbientLevelNative, true);
        QCOMPARE(record.calibrationMatrix, QStringLiteral("Generic Type 9"));
        QCOMPARE(record.flareCorrection, true);
        QCOMPARE(record.printSimulation, false);
        QCOMPARE(record.ambientMonitoringMode, int(AmbientMonitoringNotify));
        QCOMPARE(record.ambientMonitoringPeriod, int(AmbientPeriodOneDay));
        QCOMPARE(record.presetKeyName, QStringLiteral("ADVANCED"));

        // Default-construct and then assign, so that copy assignment (not the copy constructor) is
        // what carries the matrix and the creation time across.
        DeviceProfileRecord copy;
        copy = record;
        QCOMPARE(copy.calibrationMatrix, record.calibrationMatrix);
        QCOMPARE(copy.profileCreatedDate, created);
    }

    void displayTypesAreStoredAsNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("readBack");

        QTest::newRow("CRT") << int(CRT) << QStringLiteral("CRT") << int(CRT);
        QTest::newRow("LCD") << int(LCD) << QStringLiteral("LCD") << int(LCD);
        QTest::newRow("LCD_MARSK")
            << int(LCD_MARSK) << QStringLiteral("LCD_MARSK") << int(LCD_MARSK);
        QTest::newRow("LAPTOP") << int(LAPTOP) << QStringLiteral("LAPTOP") << int(LAPTOP);
        QTest::newRow("LCD_TESSOM2")
            << int(LCD_TESSOM2) << QStringLiteral("LCD_TESSOM2") << int(LCD_TESSOM2);
        QTest::newRow("LAPTOP_MARSK")
            << int(LAPTOP_MARSK) << QStringLiteral("LAPTOP_MARSK") << int(LAPTOP_MARSK);
        QTest::newRow("PROJECTOR")
            << int(PROJECTOR) << QStringLiteral("PROJECTOR") << int(PROJECTOR);
        // An unrecognised type is written as empty text, and empty text reads back as
        // `NOT_RECOGNISED`.
        QTest::newRow("not recognised") << int(NOT_RECOGNISED) << QString() << int(NOT_RECOGNISED);
        // Any value outside the named types, such as 42, also writes as empty text. So the round
        // trip is not an identity for it: 42 comes back as `NOT_RECOGNISED`.
        QTest::newRow("out of range") << 42 << QString() << int(NOT_RECOGNISED);
    }

    void displayTypesAreStoredAsNames()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, readBack);

        QCOMPARE(DeviceProfileRecordKeys::convertMonitorTypeToString(type), text);
        QCOMPARE(int(DeviceProfileRecordKeys::convertStringToMonitorType(text)), readBack);
    }

    void whitePointsReadBackAsWritten_data()
    {
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("readBack");

        // "None" and empty text map to each other in both directions.
        QTest::newRow("none") << int(WhitePointNone) << QString() << int(WhitePointNone);
        QTest::newRow("native") << int(WhitePointNative) << QStringLiteral("Native")
                                << int(WhitePointNative);
        QTest::newRow("D50") << int(WhitePointD50) << QStringLiteral("D50") << int(WhitePointD50);
        QTest::newRow("D55") << int(WhitePointD55) << QStringLiteral("D55") << int(WhitePointD55);
        QTest::newRow("D65") << int(WhitePointD65) << QStringLiteral("D65") << int(WhitePointD65);
        QTest::newRow("D75") << int(WhitePointD75) << QStringLiteral("D75") << int(WhitePointD75);
        // Stored by name but without coordinates: they read back as none.
        QTest::newRow("Yxy") << int(WhitePointYxy) << QStringLiteral("Yxy") << int(WhitePointNone);
        QTest::newRow("XYZ") << int(WhitePointXYZ) << QStringLiteral("XYZ") << int(WhitePointNone);
        // 8 is beyond the last named white point, so it writes as empty text and reads back as
        // none.
        QTest::newRow("out of range") << 8 << QString() << int(WhitePointNone);
    }

    void whitePointsReadBackAsWritten()
    {
        QFETCH(int, whitePoint);
        QFETCH(QString, text);
        QFETCH(int, readBack);

        QCOMPARE(DeviceProfileRecordKeys::convertWhitePointToString(whitePoint), text);
        QCOMPARE(int(DeviceProfileRecordKeys::convertStringToWhitePoint(text)), readBack);
    }

    void unknownStoredTextsReadAsDefaults_data()
    {
        QTest::addColumn<QString>("text");

        // Name matching is exact: "lcd" differs from "LCD" only in case and " D65" only by its
        // leading blank, yet both must fall back to the default value.
        QTest::newRow("lower case") << QStringLiteral("lcd");
        QTest::newRow("padded") << QStringLiteral(" D65");
        QTest::newRow("garbage") << QStringLiteral("\x01?");
    }

    void unknownStoredTextsReadAsDefaults()
    {
        QFETCH(QString, text);
        QCOMPARE(DeviceProfileRecordKeys::convertStringToMonitorType(text), NOT_RECOGNISED);
        QCOMPARE(DeviceProfileRecordKeys::convertStringToWhitePoint(text), WhitePointNone);
    }

    void printerTypesAreStoredAsTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");

        // The stored RGB text keeps a trailing blank, so a comparison against "RGB" with no blank
        // would fail.
        QTest::newRow("RGB keeps its blank") << int(PrinterTypeRGB) << QStringLiteral("RGB ");
        QTest::newRow("CMYK") << int(PrinterTypeCMYK) << QStringLiteral("CMYK");
        // Zero and 3 have no printer type name, so both write as empty text.
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("other") << 3 << QString();
    }

    void printerTypesAreStoredAsTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(DeviceProfileRecordKeys::convertPrinterTypeToString(type), text);
    }

    void profileAgeAtTheBoundaries_data()
    {
        QTest::addColumn<qint64>("ageSeconds"); // -1: no creation date
        QTest::addColumn<DeviceProfileStatus>("status");

        // 86400 seconds; every row below is expressed in whole days plus or minus seconds.
        const qint64 day = 24 * 3600;
        QTest::newRow("made now") << qint64(0) << ProfileStatusCurrent;
        // A negative age (creation time later than now) still counts as current.
        QTest::newRow("made in the future") << qint64(-day) << ProfileStatusCurrent;
        QTest::newRow("20 days 23 hours") << 20 * day + 23 * 3600 << ProfileStatusCurrent;
        QTest::newRow("21 days less a second") << 21 * day - 1 << ProfileStatusCurrent;
        // The limits are inclusive at their lower end: ages below 21 days are current, ages from
        // 21 days up to but not including 28 days are due, and 28 days or more are expired.
        QTest::newRow("exactly 21 days") << 21 * day << ProfileStatusDue;
        QTest::newRow("21 days and a second") << 21 * day + 1 << ProfileStatusDue;
        QTest::newRow("28 days less a second") << 28 * day - 1 << ProfileStatusDue;
        QTest::newRow("exactly 28 days") << 28 * day << ProfileStatusExpired;
        QTest::newRow("28 days and a second") << 28 * day + 1 << ProfileStatusExpired;
        // A null creation date is treated as expired, not as current.
        QTest::newRow("no date") << qint64(-1) << ProfileStatusExpired;
    }

    void profileAgeAtTheBoundaries()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(DeviceProfileStatus, status);

        // A fixed UTC clock is passed to the calculator as a lambda, so every age is exact to the
        // second and no row depends on the wall clock.
        const QDateTime now(QDate(2011, 3, 7), QTime(14, 5, 9), Qt::UTC);
        DeviceProfileStatusCalculator calculator([now] { return now; });
        // For example, an age of 21 * 86400 = 1814400 seconds puts the creation time exactly 21
        // days before the fixed clock, and the calculator must report due.
        const QDateTime created = ageSeconds == -1 ? QDateTime() : now.addSecs(-ageSeconds);
        QCOMPARE(calculator.getDeviceProfileStatus(created), status);
    }

    void recordFieldsRoundTripInTheirStoredForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("form");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<QVariant>("readBack"); // invalid: never read back

        using K = DeviceProfileRecordKeys;
        // Built with no time spec, so its expected stored text is ISO form with no zone suffix.
        const QDateTime created(QDate(2011, 3, 7), QTime(14, 5, 9));
        QTest::newRow("profileFilename")
            << K::PROFILE_FILENAME_KEY << int(Text) << QVariant(QStringLiteral("Left 2011.icc"))
            << QStringLiteral("Left 2011.icc") << QVariant(QStringLiteral("Left 2011.icc"));
        QTest::newRow("profileCreatedDate")
            << K::PROFILE_CREATION_DATE_KEY << int(DateTime) << QVariant(created)
            << QStringLiteral("2011-03-07T14:05:09") << QVariant(created);
        QTest::newRow("isProfileOptimized")
            << K::PROFILE_OPTIMIZED_KEY << int(Flag) << QVariant(true) << QStringLiteral("1")
            << QVariant(true);
        QTest::newRow("displayType")
            << K::DISPLAY_TYPE << int(DisplayTypeText) << QVariant(int(LAPTOP))
            << QStringLiteral("LAPTOP") << QVariant(int(LAPTOP));
        // A negative reminder must survive as the text "-1" and be read back as -1.
        QTest::newRow("reminder") << K::REMINDER_KEY << int(Int) << QVariant(-1)
                                  << QStringLiteral("-1") << QVariant(-1);
        QTest::newRow("enableDDC") << K::DISPLAY_ENABLE_DDC_KEY << int(Boolean) << QVariant(true)
                                   << QStringLiteral("true") << QVariant(true);
        QTest::newRow("advancedCalibration")
            << K::DISPLAY_CALIBRATION_SETTINGS_KEY << int(Flag) << QVariant(false)
            << QStringLiteral("0") << QVariant(false);
        QTest::newRow("luminanceMode")
            << K::DISPLAY_OPTIMIZE_LUMINANCE_KEY << int(Int) << QVariant(int(Manual))
            << QStringLiteral("0") << QVariant(int(Manual));
        QTest::newRow("preCal") << K::DISPLAY_PRECAL_KEY << int(Flag) << QVariant(true)
                                << QStringLiteral("1") << QVariant(true);
        QTest::newRow("whitePoint")
            << K::DISPLAY_WHITE_POINT_KEY << int(WhitePointText) << QVariant(int(WhitePointD50))
            << QStringLiteral("D50") << QVariant(int(WhitePointD50));
        // Yxy is written by name but reads back as none, the same behaviour as the conversion
        // tests above.
        QTest::newRow("whitePoint Yxy")
            << K::DISPLAY_WHITE_POINT_KEY << int(WhitePointText) << QVariant(int(WhitePointYxy))
            << QStringLiteral("Yxy") << QVariant(int(WhitePointNone));
        QTest::newRow("ambientLevel") << K::DISPLAY_AMBIENT_LEVEL_KEY << int(Double)
                                      << QVariant(80.5) << QStringLiteral("80.5") << QVariant(80.5);
        // The same ambient level key can hold either a number or the native word. This row writes
        // the native word as plain text and reads it back as a string.
        QTest::newRow("ambientLevel native")
            << K::DISPLAY_AMBIENT_LEVEL_KEY << int(Text) << QVariant(K::NATIVE)
            << QStringLiteral("Native") << QVariant(QStringLiteral("Native"));
        QTest::newRow("ambientLux") << K::DISPLAY_AMBIENT_LUX_KEY << int(Double) << QVariant(310.25)
                                    << QStringLiteral("310.25") << QVariant(310.25);
        QTest::newRow("flareCorrection") << K::DISPLAY_FLARE_CORRECT << int(Flag) << QVariant(true)
                                         << QStringLiteral("1") << QVariant(true);
        QTest::newRow("printSimulation")
            << K::DISPLAY_PRINT_SIMULATION << int(Flag) << QVariant(false) << QStringLiteral("0")
            << QVariant(false);
        QTest::newRow("ambientMonitoringMode")
            << K::AMBIENT_MONITORING_MODE << int(Int) << QVariant(int(AmbientMonitoringNotify))
            << QStringLiteral("2") << QVariant(int(AmbientMonitoringNotify));
        QTest::newRow("ambientMonitoringPeriod")
            << K::PERFORM_AMBIENT_LIGHT_PERIOD << int(Int) << QVariant(int(AmbientPeriodOneDay))
            << QStringLiteral("5") << QVariant(int(AmbientPeriodOneDay));
        // Stored as the variant itself; the expected raw text is just the string it holds.
        QTest::newRow("calibrationMatrix")
            << K::DISPLAY_KELOD3_CAL_MATRIX_KEY << int(Variant)
            << QVariant(QStringLiteral("Generic Type 9")) << QStringLiteral("Generic Type 9")
            << QVariant(QStringLiteral("Generic Type 9"));
        QTest::newRow("presetKeyName")
            << K::DISPLAY_PRESET_NAME_KEY << int(Text) << QVariant(QStringLiteral("ADVANCED"))
            << QStringLiteral("ADVANCED") << QVariant(QStringLiteral("ADVANCED"));
        // The invalid read-back value makes the test stop after checking the raw text, so the
        // trailing blank is only checked on disk.
        QTest::newRow("printer type")
            << K::PRINTER_TYPE << int(PrinterTypeText) << QVariant(int(PrinterTypeRGB))
            << QStringLiteral("RGB ") << QVariant();
    }

    void recordFieldsRoundTripInTheirStoredForms()
    {
        QFETCH(QString, key);
        QFETCH(int, form);
        QFETCH(QVariant, value);
        QFETCH(QString, storedText);
        QFETCH(QVariant, readBack);

        using K = DeviceProfileRecordKeys;
        // The value sits three groups deep, and the raw path checked later is these names joined
        // with '/' followed by the key.
        const QStringList groups {
            K::DEVICES_SECTION_KEY, K::DISPLAYS_SECTION_KEY, QStringLiteral("Left")};
        {
            // Scoped so the writer is destroyed before `rawValue` reads the store, so the check
            // sees what remains after the writer is gone.
            DeviceProfileRecordWriter writer;
            for (const QString &group : groups)
                writer.beginGroup(group);
            switch (StoredForm(form)) {
            case Text:
                writer.setValue(key, value.toString());
                break;
            case DateTime:
                writer.setValue(key, value.toDateTime());
                break;
            case Flag:
                writer.setValue(key, value.toBool());
                break;
            case Boolean:
                writer.setBoolValue(key, value.toBool());
                break;
            case Int:
                writer.setValue(key, value.toInt());
                break;
            case Double:
                writer.setValue(key, value.toDouble());
                break;
            case Variant:
                writer.setValue(key, value);
                break;
            case DisplayTypeText:
                writer.setValue(key, K::convertMonitorTypeToString(value.toInt()));
                break;
            case WhitePointText:
                writer.setValue(key, K::convertWhitePointToString(value.toInt()));
                break;
            case PrinterTypeText:
                writer.setValue(key, K::convertPrinterTypeToString(value.toInt()));
                break;
            }
            // One `endGroup` per `beginGroup`, leaving the writer at the root before it is
            // destroyed.
            for (int i = 0; i < groups.size(); ++i)
                writer.endGroup();
        }
        // Reading the raw value as a string is what shows each form's text: "1" or "0" for flags,
        // "true" for a `setBoolValue` write, a name for the converted forms.
        QCOMPARE(rawValue(groups.join(QLatin1Char('/')) + QLatin1Char('/') + key).toString(),
            storedText);
        if (!readBack.isValid())
            return;

        // A new writer reads what is on disk, as the other program would.
        DeviceProfileRecordWriter reader;
        for (const QString &group : groups)
            QVERIFY(reader.beginGroup(group));
        QVariant actual;
        switch (StoredForm(form)) {
        case DateTime:
            actual = reader.getDateTimeValue(key);
            break;
        case Flag:
        case Boolean:
            actual = reader.getBoolValue(key);
            break;
        case Int:
            actual = reader.getIntValue(key);
            break;
        case Double:
            actual = reader.getDoubleValue(key);
            break;
        case DisplayTypeText:
            actual = int(K::convertStringToMonitorType(reader.getStringValue(key)));
            break;
        case WhitePointText:
            actual = int(K::convertStringToWhitePoint(reader.getStringValue(key)));
            break;
        // Covers `Text` and `Variant`, both read back as strings.
        default:
            actual = reader.getStringValue(key);
            break;
        }
        QCOMPARE(actual, readBack);
    }

    void badStoredValuesReadAsDefaults_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: absent

        QTest::newRow("absent") << QVariant();
        QTest::newRow("words") << QVariant(QStringLiteral("seven days"));
        QTest::newRow("empty") << QVariant(QString());
    }

    // Applies to an absent key, non-numeric words and an empty string alike. Each must read as 0,
    // 0.0 and a null date, not fail.
    void badStoredValuesReadAsDefaults()
    {
        QFETCH(QVariant, stored);
        // The absent row writes nothing, so the key is missing from the store entirely.
        if (stored.isValid())
            writeRaw(QStringLiteral("Key"), stored);

        DeviceProfileRecordWriter writer;
        QCOMPARE(writer.getIntValue(QStringLiteral("Key")), 0);
        QCOMPARE(writer.getDoubleValue(QStringLiteral("Key")), 0.0);
        QVERIFY(writer.getDateTimeValue(QStringLiteral("Key")).isNull());
        // Strings come back unchanged; for an absent key the invalid variant's `toString()` is
        // empty, and the writer must return empty text too.
        QCOMPARE(writer.getStringValue(QStringLiteral("Key")), stored.toString());
    }

    // Flag texts are parsed case-insensitively: "1" and "true" are true, "0" and "FALSE" are
    // false, empty text is false, and any other text such as "yes" is true.
    void flagTextsReadAsBooleans_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("value");

        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("true") << QStringLiteral("true") << true;
        QTest::newRow("FALSE") << QStringLiteral("FALSE") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other text") << QStringLiteral("yes") << true;
    }

    void flagTextsReadAsBooleans()
    {
        QFETCH(QString, stored);
        QFETCH(bool, value);
        writeRaw(QStringLiteral("Flag"), stored);
        DeviceProfileRecordWriter writer;
        QCOMPARE(writer.getBoolValue(QStringLiteral("Flag")), value);
        // A key that was never written reads as false.
        QCOMPARE(writer.getBoolValue(QStringLiteral("AbsentFlag")), false);
    }

    // `beginGroup` reports whether the group already existed, but it enters the group either way,
    // so the later `setValue` calls still land inside it.
    void groupsAreEnteredWhetherOrNotTheyExist()
    {
        DeviceProfileRecordWriter writer;
        // An empty store counts as an empty list; after the writes below it no longer does.
        QVERIFY(writer.isListEmpty());
        QVERIFY(!writer.beginGroup(QStringLiteral("Devices")));
        QVERIFY(!writer.beginGroup(QStringLiteral("Displays")));
        QVERIFY(!writer.beginGroup(QStringLiteral("Left")));
        writer.setValue(QStringLiteral("Reminder"), 7);
        QVERIFY(writer.isKeyPresent(QStringLiteral("Reminder")));
        QVERIFY(!writer.isKeyPresent(QStringLiteral("PreCal")));
        writer.endGroup();
        // "left" is a different group from "Left", so its Reminder of 3 must not overwrite Left's
        // 7.
        QVERIFY(!writer.beginGroup(QStringLiteral("left"))); // names are case-sensitive
        writer.setValue(QStringLiteral("Reminder"), 3);
        writer.endGroup();
        QVERIFY(writer.beginGroup(QStringLiteral("Left")));
        writer.endGroup();
        // Both spellings are listed as separate child groups of Displays.
        QCOMPARE(writer.getChildGroups(),
            (QStringList {QStringLiteral("Left"), QStringLiteral("left")}));
        writer.endGroup();
        writer.endGroup();

        // Read from the root after leaving every group; this confirms that Left kept its own
        // value.
        QCOMPARE(rawValue(QStringLiteral("Devices/Displays/Left/Reminder")).toInt(), 7);
        QVERIFY(!writer.isListEmpty());

        writer.beginGroup(QStringLiteral("Devices"));
        writer.beginGroup(QStringLiteral("Displays"));
        // Removing a name from inside Displays drops that child group along with its keys, and
        // leaves the group spelled "Left" in place.
        writer.remove(QStringLiteral("left"));
        QCOMPARE(writer.getChildGroups(), QStringList {QStringLiteral("Left")});
        writer.endGroup();
        writer.endGroup();
    }

    // Both print profile keys are written inside "Devices", one with the third argument true and
    // one with it false. The test expects both in the family store, at its root with no group
    // prefix, and nothing at all in the main store.
    void familyStoreIsSeparate()
    {
        DeviceProfileRecordWriter writer;
        writer.beginGroup(QStringLiteral("Devices"));
        writer.setValue(QStringLiteral("PrintProfile"), QStringLiteral("Paper.icc"), true);
        writer.setValue(QStringLiteral("PrintProfileColorSpace"), QStringLiteral("CMYK"), false);
        writer.endGroup();

        const auto family = SettingsStore::openFamily();
        QCOMPARE(
            family->value(QStringLiteral("PrintProfile")).toString(), QStringLiteral("Paper.icc"));
        QCOMPARE(family->value(QStringLiteral("PrintProfileColorSpace")).toString(),
            QStringLiteral("CMYK"));
        QVERIFY(SettingsStore::open()->allKeys().isEmpty());
    }
};

TINTORO_TEST_MAIN(RecordsTest)
#include "tst_records.moc"
