/*
 * Tests the settings object against the store it keeps on disk. Constructing it seeds a fresh
 * store with a fixed set of start keys under fixed organisation and application names, whatever
 * names the running program has set, and leaves values already stored alone. The typed getters
 * fall back to defaults for absent or out-of-range values. Flags, gamma and the last-update-check
 * date are written and read in set ways, and getInstance hands out one shared object. Each case
 * starts from a store emptied by init. The checks read the store back through a separate
 * QSettings, so they see what was written rather than what the object under test reports.
 */
#include "BroltSettings.h"
#include "SettingsStore.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QtTest>

// Lets eGamma serve as a QTest column type, which the gamma data rows need for QFETCH and
// QCOMPARE.
Q_DECLARE_METATYPE(eGamma)

namespace {
// The store as another process would read it from disk.
QVariantMap storeOnDisk()
{
    // The organisation and application names are fixed here, not taken from QCoreApplication, so a
    // case that renames the application still inspects the calibration program's store.
    QSettings store(
        QSettings::UserScope, QStringLiteral("Varnex"), QStringLiteral("TintoroDisplay"));
    QVariantMap values;
    // allKeys also returns keys inside groups, as "group/key", so a nested key the constructor
    // wrote would show up as an unexpected key.
    for (const QString &key : store.allKeys())
        values.insert(key, store.value(key));
    return values;
}

// Goes through SettingsStore rather than the settings object, so a case can plant raw values,
// including types and ranges the object's own setters would not write.
void writeStore(const QString &key, const QVariant &value)
{
    SettingsStore::open()->setValue(key, value);
}
} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and before every data row, so each case sees
    // only what its own construction or writes put in the store.
    void init() { SettingsStore::open()->clear(); }

    // Values are compared as strings because what is read back from the file need not have the
    // type that was written; the key comparison fails on any missing or extra key.
    void freshStoreHoldsExactlyTheStartKeys()
    {
        // The tray program names itself differently; the store must stay the calibration
        // program's one.
        QCoreApplication::setOrganizationName(QStringLiteral("varnex.example"));
        QCoreApplication::setApplicationName(QStringLiteral("SomeTray"));
        {
            // The object is destroyed at the closing brace, so the file check below runs after its
            // lifetime ends.
            BroltSettings settings;
        }
        // The path is built from the fixed names, not from the names set just above; the case
        // fails if the constructor followed the application's names.
        const QString file = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
            + QStringLiteral("/Varnex/TintoroDisplay.conf");
        QVERIFY2(QFile::exists(file), qPrintable(file));

        const QVariantMap expected {{QStringLiteral("DeltaEBetweenPatches"), QStringLiteral("111")},
            {QStringLiteral("DeltaEVerificationPrint"), QStringLiteral("3")},
            {QStringLiteral("DeltaEVerificationDisplay"), QStringLiteral("1")},
            {QStringLiteral("DeltaEDisplay"), QStringLiteral("2")},
            {QStringLiteral("DeltaEProjectorAlignment"), QStringLiteral("3")},
            {QStringLiteral("MinProjectorWhitePointLigthness"), QStringLiteral("60")},
            {QStringLiteral("Gamma"), QStringLiteral("Gamma_22")},
            {QStringLiteral("ShowWelcomeScreenOnStartUp"), QStringLiteral("true")},
            {QStringLiteral("PerformDDCChecking"), QStringLiteral("true")},
            {QStringLiteral("BuildVersion2PrinterProfile"), QStringLiteral("false")},
            {QStringLiteral("EnableTargetLuminosity"), QStringLiteral("false")},
            {QStringLiteral("BuildVersion2DisplayProfile"), QStringLiteral("false")},
            {QStringLiteral("settleTime"), QStringLiteral("100")},
            {QStringLiteral("contrastRatioForProjector"), QStringLiteral("40")},
            {QStringLiteral("checkUpdatesAtStartup"), QStringLiteral("true")}};
        const QVariantMap actual = storeOnDisk();
        // QVariantMap::keys() is sorted, so insertion order does not matter, but one key too many
        // or too few fails.
        QCOMPARE(actual.keys(), expected.keys());
        for (const QString &key : expected.keys())
            QCOMPARE(actual.value(key).toString(), expected.value(key).toString());
    }

    // Every row plants a value that differs from its start default, including text where a number
    // is expected, so any overwrite at start-up would change the stored string.
    void startUpKeepsStoredValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");

        QTest::newRow("threshold") << QStringLiteral("DeltaEDisplay") << QVariant(5);
        QTest::newRow("gamma of another kind")
            << QStringLiteral("Gamma") << QVariant(QStringLiteral("Gamma_20"));
        QTest::newRow("value of the wrong type")
            << QStringLiteral("settleTime") << QVariant(QStringLiteral("slow"));
        QTest::newRow("switched-off flag")
            << QStringLiteral("checkUpdatesAtStartup") << QVariant(false);
    }

    void startUpKeepsStoredValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        // The value is written before the object exists; construction must then leave it exactly
        // as planted.
        writeStore(key, stored);
        BroltSettings settings;
        QCOMPARE(storeOnDisk().value(key).toString(), stored.toString());
    }

    void gettersReadDefaultsAndStoredValues_data()
    {
        QTest::addColumn<QString>("key");
        // An invalid QVariant in this column means the key is removed, so the getter's built-in
        // default is exercised.
        QTest::addColumn<QVariant>("stored"); // invalid: the key is removed
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("getter");

        // The order of this enum must match the order of the answers array in
        // gettersReadDefaultsAndStoredValues; adding a getter means extending both.
        enum { DeltaDisplay, Settle, Lightness, Contrast, Puck, Host, UsingBrolt, NoDevice };
        QTest::newRow("absent threshold")
            << QStringLiteral("DeltaEDisplay") << QVariant() << QVariant(2) << int(DeltaDisplay);
        QTest::newRow("stored threshold")
            << QStringLiteral("DeltaEDisplay") << QVariant(7) << QVariant(7) << int(DeltaDisplay);
        // Text that is not a number reads as 0, not as the default 2: the getter does not fall
        // back on a failed conversion.
        QTest::newRow("non-numeric threshold")
            << QStringLiteral("DeltaEDisplay") << QVariant(QStringLiteral("many")) << QVariant(0)
            << int(DeltaDisplay);
        QTest::newRow("absent settle time")
            << QStringLiteral("settleTime") << QVariant() << QVariant(100) << int(Settle);
        QTest::newRow("stored settle time")
            << QStringLiteral("settleTime") << QVariant(250) << QVariant(250) << int(Settle);
        QTest::newRow("no settle time")
            << QStringLiteral("settleTime") << QVariant(0) << QVariant(0) << int(Settle);
        QTest::newRow("longest settle time")
            << QStringLiteral("settleTime") << QVariant(60000) << QVariant(60000) << int(Settle);
        // The patch measurer's sleep takes the value unsigned: out of range means the default.
        QTest::newRow("negative settle time")
            << QStringLiteral("settleTime") << QVariant(-1) << QVariant(100) << int(Settle);
        // 60000 is accepted and 60001 is not, so the accepted settle times run from 0 to 60000
        // inclusive.
        QTest::newRow("settle time of more than a minute")
            << QStringLiteral("settleTime") << QVariant(60001) << QVariant(100) << int(Settle);
        // A number too large for an int also gives the default 100 rather than a truncated value.
        QTest::newRow("settle time past the int range")
            << QStringLiteral("settleTime") << QVariant(QStringLiteral("4294967297"))
            << QVariant(100) << int(Settle);
        QTest::newRow("absent lightness") << QStringLiteral("MinProjectorWhitePointLigthness")
                                          << QVariant() << QVariant(60) << int(Lightness);
        QTest::newRow("absent contrast ratio") << QStringLiteral("contrastRatioForProjector")
                                               << QVariant() << QVariant(40.0) << int(Contrast);
        QTest::newRow("absent puck tolerance") << QStringLiteral("DeltaForTestPuckOnScreen")
                                               << QVariant() << QVariant(5.0) << int(Puck);
        QTest::newRow("stored puck tolerance") << QStringLiteral("DeltaForTestPuckOnScreen")
                                               << QVariant(2.5) << QVariant(2.5) << int(Puck);
        QTest::newRow("absent host")
            << QStringLiteral("ServerHost") << QVariant() << QVariant(QString()) << int(Host);
        QTest::newRow("stored host")
            << QStringLiteral("ServerHost") << QVariant(QStringLiteral("updates.example"))
            << QVariant(QStringLiteral("updates.example")) << int(Host);
        QTest::newRow("absent instrument family")
            << QStringLiteral("UseBroltDevice") << QVariant() << QVariant(true) << int(UsingBrolt);
        QTest::newRow("absent no-device switch")
            << QStringLiteral("IgnoreNoDevice") << QVariant() << QVariant(false) << int(NoDevice);
        // A stored integer 1 counts as true, matching how setValue writes flags as "1" and "0".
        QTest::newRow("no-device switch as number")
            << QStringLiteral("IgnoreNoDevice") << QVariant(1) << QVariant(true) << int(NoDevice);
    }

    void gettersReadDefaultsAndStoredValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        QFETCH(int, getter);

        // The store is changed after construction, so the getter must read the store at call time.
        // Any start key the constructor seeded would otherwise hide the "absent" rows.
        BroltSettings settings;
        if (stored.isValid())
            writeStore(key, stored);
        else
            SettingsStore::open()->remove(key);

        // All eight getters are called on every row and wrapped in QVariant so that results of
        // different types fit one array; only the one chosen by getter is compared.
        const QVariant answers[] = {settings.getDisplayDelta(), settings.getSettleTime(),
            settings.getProjectorWhitePointLightness(), settings.getContrastRatio(),
            settings.getDeltaForPuckOffScreen(), settings.getHostValue(),
            settings.isUsingBroltDevice(), settings.isNoDeviceIgnored()};
        QCOMPARE(answers[getter], expected);
    }

    void negativeSettleTimeInTheFileGivesTheDefault()
    {
        // A settings file written by hand, read as the program finds it on disk.
        const QString file = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
            + QStringLiteral("/Varnex/TintoroDisplay.conf");
        // QFile::copy does not overwrite an existing file, so any store left by an earlier case is
        // removed first.
        QFile::remove(file);
        // FIXTURES is a string-literal macro that is concatenated with the file name at compile
        // time.
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/settings-settle-time-negative.conf"), file));
        BroltSettings settings;
        // The file holds -1 for settleTime; the getter answers the default 100 because the value
        // is out of range.
        QCOMPARE(settings.getSettleTime(), 100);
        // Start-up leaves the user's value where it is.
        QCOMPARE(
            storeOnDisk().value(QStringLiteral("settleTime")).toString(), QStringLiteral("-1"));
    }

    // Booleans reach the file as "1" and "0". getValue with a bool default reads them back, and
    // for an absent key it returns whichever default it is given.
    void flagsAreStoredAsIntegers()
    {
        BroltSettings settings;
        settings.setValue(QStringLiteral("SomeFlag"), true);
        QCOMPARE(storeOnDisk().value(QStringLiteral("SomeFlag")).toString(), QStringLiteral("1"));
        QVERIFY(settings.getValue(QStringLiteral("SomeFlag"), false));
        settings.setValue(QStringLiteral("SomeFlag"), false);
        QCOMPARE(storeOnDisk().value(QStringLiteral("SomeFlag")).toString(), QStringLiteral("0"));
        QVERIFY(!settings.getValue(QStringLiteral("SomeFlag"), true));
        QVERIFY(settings.getValue(QStringLiteral("AbsentFlag"), true));
        QVERIFY(!settings.getValue(QStringLiteral("AbsentFlag"), false));
    }

    // Per row: the raw stored value, what getGamma reads, what configureDefaultGamma returns, and
    // the text left in the store afterwards. For example, "Gamma_20" reads as Gamma20, is
    // configured as Gamma22 and is rewritten to "Gamma_22".
    void gammaIsReadFromTextsAndNumbers_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<eGamma>("read");
        QTest::addColumn<eGamma>("configured");
        QTest::addColumn<QString>("storedAfterConfigure");

        QTest::newRow("number 1.8") << QVariant(1.8) << Gamma18 << Gamma18 << QStringLiteral("1.8");
        QTest::newRow("number 2.2") << QVariant(2.2) << Gamma22 << Gamma22 << QStringLiteral("2.2");
        // QVariant(2.0).toString() gives "2", so this row shows that a numeric value is left as it
        // was written, while being read as Gamma22.
        QTest::newRow("number 2.0") << QVariant(2.0) << Gamma22 << Gamma22 << QStringLiteral("2");
        QTest::newRow("text 1.8") << QVariant(QStringLiteral("Gamma_18")) << Gamma18 << Gamma18
                                  << QStringLiteral("Gamma_18");
        QTest::newRow("text 2.0") << QVariant(QStringLiteral("Gamma_20")) << Gamma20 << Gamma22
                                  << QStringLiteral("Gamma_22");
        QTest::newRow("text 2.2") << QVariant(QStringLiteral("Gamma_22")) << Gamma22 << Gamma22
                                  << QStringLiteral("Gamma_22");
        QTest::newRow("text sRGB") << QVariant(QStringLiteral("Gamma_sRGB")) << GammaSRGB << Gamma22
                                   << QStringLiteral("Gamma_22");
        // An unrecognised text reads and configures as Gamma22 but stays in the store unchanged.
        QTest::newRow("unknown text") << QVariant(QStringLiteral("Gamma_99")) << Gamma22 << Gamma22
                                      << QStringLiteral("Gamma_99");
    }

    void gammaIsReadFromTextsAndNumbers()
    {
        QFETCH(QVariant, stored);
        QFETCH(eGamma, read);
        QFETCH(eGamma, configured);
        QFETCH(QString, storedAfterConfigure);

        BroltSettings settings;
        writeStore(QStringLiteral("Gamma"), stored);
        QCOMPARE(settings.getGamma(), read);
        QCOMPARE(settings.configureDefaultGamma(), configured);
        QCOMPARE(storeOnDisk().value(QStringLiteral("Gamma")).toString(), storedAfterConfigure);
    }

    void setGammaWritesOnlyKnownValues_data()
    {
        QTest::addColumn<int>("gamma");
        QTest::addColumn<QString>("stored");

        QTest::newRow("1.8") << int(Gamma18) << QStringLiteral("Gamma_18");
        QTest::newRow("2.0") << int(Gamma20) << QStringLiteral("Gamma_20");
        QTest::newRow("2.2") << int(Gamma22) << QStringLiteral("Gamma_22");
        QTest::newRow("sRGB") << int(GammaSRGB) << QStringLiteral("Gamma_sRGB");
        // For values outside the named ones, the "Gamma_18" left by the first setGamma call must
        // survive, showing that nothing was written.
        QTest::newRow("none") << 0 << QStringLiteral("Gamma_18");
        QTest::newRow("out of range") << 5 << QStringLiteral("Gamma_18");
    }

    void setGammaWritesOnlyKnownValues()
    {
        QFETCH(int, gamma);
        QFETCH(QString, stored);

        BroltSettings settings;
        // Sets a known baseline first, so the rows for unknown values can show that setGamma wrote
        // nothing.
        settings.setGamma(Gamma18);
        settings.setGamma(eGamma(gamma));
        QCOMPARE(storeOnDisk().value(QStringLiteral("Gamma")).toString(), stored);
    }

    // Expected format: three blank-separated "word=number" fields in year, month, day order. Field
    // names are ignored, text after a second '=' is ignored, exactly one blank separates fields,
    // and the numbers must form a real calendar date.
    void lastCheckDateIsParsed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");

        QTest::newRow("written form")
            << QStringLiteral("year=2011 month=3 day=7") << true << QDate(2011, 3, 7);
        QTest::newRow("other words")
            << QStringLiteral("a=2011 b=2 c=3") << true << QDate(2011, 2, 3);
        QTest::newRow("text after a second =")
            << QStringLiteral("year=2011=x month=3 day=7") << true << QDate(2011, 3, 7);
        QTest::newRow("no such day")
            << QStringLiteral("year=2011 month=2 day=30") << false << QDate();
        QTest::newRow("two blanks")
            << QStringLiteral("year=2011  month=3 day=7") << false << QDate();
        QTest::newRow("bare numbers") << QStringLiteral("2011 3 7") << false << QDate();
        QTest::newRow("not a number")
            << QStringLiteral("year=2011 month=March day=7") << false << QDate();
        QTest::newRow("empty") << QString() << false << QDate();
    }

    void lastCheckDateIsParsed()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ok);
        QFETCH(QDate, date);

        BroltSettings settings;
        writeStore(QStringLiteral("lastCheckUpdate"), stored);
        // The starting value has a non-midnight time, so the case can show that success replaces
        // only the date and keeps the time, and failure leaves the argument untouched.
        const QDateTime before(QDate(2000, 1, 1), QTime(13, 14, 15));
        QDateTime dateTime = before;
        QCOMPARE(settings.lastCheckUpdate(dateTime), ok);
        if (ok)
            QCOMPARE(dateTime, QDateTime(date, before.time()));
        else
            QCOMPARE(dateTime, before);
    }

    // The current date is taken before and after the write, so a call that straddles midnight
    // still matches one of them.
    void lastCheckDateRoundTrips()
    {
        BroltSettings settings;
        const QDate before = QDate::currentDate();
        settings.setLastCheckUpdate();
        const QDate after = QDate::currentDate();

        const QString text = storeOnDisk().value(QStringLiteral("lastCheckUpdate")).toString();
        // Rebuilds the stored format from the date, with unpadded month and day numbers.
        const auto format = [](const QDate &d) {
            return QStringLiteral("year=%1 month=%2 day=%3")
                .arg(d.year())
                .arg(d.month())
                .arg(d.day());
        };
        QVERIFY2(text == format(before) || text == format(after), qPrintable(text));
        QDateTime read;
        QVERIFY(settings.lastCheckUpdate(read));
        QVERIFY(read.date() == before || read.date() == after);
    }

    void instanceIsShared()
    {
        BroltSettings *first = BroltSettings::getInstance();
        // Two calls return the same pointer; the case then deletes that shared object itself.
        QCOMPARE(BroltSettings::getInstance(), first);
        delete first;
    }
};

TINTORO_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
