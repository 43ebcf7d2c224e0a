/*
 * Exercises the plain data holders used while measuring: PatchMeasurementData readings, PatchInfo
 * patches and the wizard branch records. A reading uses -1 in a number to mean "not measured". The
 * availability tests compare against that marker rather than checking for a real number, so NaN
 * counts as set. A colour built through the Vnx C calls is handed to setMeasuredColor to show
 * which array each colour space fills. Patches and branch records are checked for what copying,
 * equality and reset keep or clear.
 */
#include "BaseWizardBranchData.h"
#include "DeviceProfileTypes.h"
#include "PatchInfo.h"
#include "PrinterBranchData.h"
#include "TestHome.h"
#include "VnxColor.h"

#include <QtTest>

#include <cmath>

class MeasurementsTest : public QObject
{
    Q_OBJECT

private slots:
    void newReadingHasNothing()
    {
        // A default reading holds no Lab, XYZ, Yxy, lux or spectrum.
        const PatchMeasurementData reading;
        QVERIFY(!reading.isLabDataAvailable());
        QVERIFY(!reading.isXYZDataAvailable());
        QVERIFY(!reading.isYxyValueAvailable());
        QVERIFY(!reading.isLuxValueAvailable());
        QVERIFY(!reading.isSpectralDataAvailable());
    }

    void eachTestLooksAtItsOneValue_data()
    {
        QTest::addColumn<int>("field"); // index into L a b X Y Z Y x y lux
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("available"); // letters of the tests that answer true

        const double nan = std::nan("");
        QTest::newRow("L set") << 0 << 50.0 << QStringLiteral("L");
        // Lab availability looks at L alone, so setting only a leaves it unavailable.
        QTest::newRow("a set only") << 1 << 5.0 << QString();
        QTest::newRow("X set") << 3 << 1.0 << QStringLiteral("X");
        // XYZ availability looks at X only, so a Y of XYZ on its own is not enough.
        QTest::newRow("Y of XYZ only") << 4 << 1.0 << QString();
        // Yxy availability is decided by x at index 7, not by the luminance Y at index 6.
        QTest::newRow("Y of Yxy only") << 6 << 120.0 << QString();
        QTest::newRow("x of Yxy") << 7 << 0.31 << QStringLiteral("Y");
        // A lux of zero is a reading; only the unset marker counts as absent.
        QTest::newRow("lux") << 9 << 0.0 << QStringLiteral("U");
        // NaN differs from the -1 marker, so an L of NaN still makes Lab available.
        QTest::newRow("not a number counts") << 0 << nan << QStringLiteral("L");
    }

    void eachTestLooksAtItsOneValue()
    {
        QFETCH(int, field);
        QFETCH(double, value);
        QFETCH(QString, available);

        PatchMeasurementData reading;
        // The pointers follow the order of the field column, so one index reaches any of the ten
        // numbers; only the chosen number moves from its default.
        double *const fields[]
            = {&reading.lab[0], &reading.lab[1], &reading.lab[2], &reading.xyz[0], &reading.xyz[1],
                &reading.xyz[2], &reading.yxy[0], &reading.yxy[1], &reading.yxy[2], &reading.lux};
        *fields[field] = value;
        QCOMPARE(reading.isLabDataAvailable(), available.contains(QLatin1Char('L')));
        QCOMPARE(reading.isXYZDataAvailable(), available.contains(QLatin1Char('X')));
        QCOMPARE(reading.isYxyValueAvailable(), available.contains(QLatin1Char('Y')));
        QCOMPARE(reading.isLuxValueAvailable(), available.contains(QLatin1Char('U')));
    }

    void resetKeepsTheSpectrum()
    {
        PatchMeasurementData reading;
        // reset clears the numbers but leaves spectral as it was, and the reset reading still
        // equals a default one because equality ignores the spectrum.
        reading.spectral = {0.1, 0.2};
        reading.lab[0] = 50.0;
        reading.lux = 300.0;
        reading.reset();
        QVERIFY(reading.isSpectralDataAvailable());
        QVERIFY(!reading.isLabDataAvailable());
        QVERIFY(!reading.isLuxValueAvailable());
        QVERIFY(reading == PatchMeasurementData());
    }

    void equalityComparesTheNumbersOnly()
    {
        PatchMeasurementData first;
        PatchMeasurementData second;
        // A different spectrum on its own does not make two readings unequal.
        first.spectral = {1.0};
        QVERIFY(first == second);

        second.yxy[2] = 0.33;
        QVERIFY(first != second);
        first.yxy[2] = 0.33;
        QVERIFY(first == second);
        first.lux = 10.0;
        QVERIFY(first != second);

        first = second;
        // NaN never equals itself, so readings that hold NaN in the same place compare unequal.
        first.lab[0] = second.lab[0] = std::nan("");
        QVERIFY(first != second);
    }

    void libraryColoursAreStoredBySpace_data()
    {
        QTest::addColumn<int>("space");
        QTest::addColumn<QList<double>>("coords");

        QTest::newRow("XYZ") << int(kVnxColorSpaceXYZ) << QList<double> {95.0, 100.0, 108.0};
        QTest::newRow("Lab") << int(kVnxColorSpaceLab) << QList<double> {50.0, -3.0, 4.0};
        QTest::newRow("Yxy") << int(kVnxColorSpaceYxy) << QList<double> {120.0, 0.3127, 0.329};
        // 36 bands of distinct values, so a shifted or shortened copy would fail the comparison.
        QList<double> spectrum;
        for (int band = 0; band < 36; ++band)
            spectrum << 0.001 * (band + 1);
        QTest::newRow("spectral") << int(kVnxColorSpaceSpectral) << spectrum;
        // An RGB colour has no place in a reading: every number stays unset, the spectrum stays as
        // it was, and setMeasuredColor still answers true.
        QTest::newRow("RGB stores nothing") << int(kVnxColorSpaceRGB) << QList<double> {10, 20, 30};
    }

    void libraryColoursAreStoredBySpace()
    {
        QFETCH(int, space);
        QFETCH(QList<double>, coords);

        int status = -1;
        VnxColor *color
            = VnxColorCreate(coords.toVector().constData(), coords.size(), space, nullptr, &status);
        QCOMPARE(status, int(kVnxNoErr));

        PatchMeasurementData reading;
        // A placeholder spectrum shows whether setMeasuredColor replaces it; only a spectral
        // colour does.
        reading.spectral = {9.0};
        QVERIFY(reading.setMeasuredColor(color));
        // The colour is released at once, and the checks below read only the reading's own arrays
        // and list.
        VnxColorRelease(color);

        const auto triple = [](const double *values) {
            return QList<double> {values[0], values[1], values[2]};
        };
        const QList<double> absent {-1.0, -1.0, -1.0};
        QCOMPARE(triple(reading.xyz), space == kVnxColorSpaceXYZ ? coords : absent);
        QCOMPARE(triple(reading.lab), space == kVnxColorSpaceLab ? coords : absent);
        QCOMPARE(triple(reading.yxy), space == kVnxColorSpaceYxy ? coords : absent);
        QCOMPARE(reading.spectral, space == kVnxColorSpaceSpectral ? coords : QList<double> {9.0});
        // lux is never set from a colour, whatever its space.
        QCOMPARE(reading.lux, -1.0);
    }

    void unreadableColourChangesNothing()
    {
        PatchMeasurementData reading;
        // A null colour is refused and leaves the reading at its defaults.
        QVERIFY(!reading.setMeasuredColor(nullptr));
        QVERIFY(reading == PatchMeasurementData());
    }

    void patchTakesTheColoursOfAReading()
    {
        // PatchInfo::setMeasuredColor takes Lab, XYZ, Yxy and the spectrum from the reading, but
        // keeps the patch's own lux, colour and marker.
        PatchInfo patch(QColor(10, 20, 30));
        patch.measurement.lux = 5.0;
        patch.marker = 3;
        PatchMeasurementData reading;
        reading.lab[0] = 50.0;
        reading.xyz[1] = 100.0;
        reading.yxy[1] = 0.31;
        reading.spectral = {0.5, 0.6};
        reading.lux = 120.0;
        patch.setMeasuredColor(reading);

        QCOMPARE(patch.measurement.lab[0], 50.0);
        QCOMPARE(patch.measurement.xyz[1], 100.0);
        QCOMPARE(patch.measurement.yxy[1], 0.31);
        QCOMPARE(patch.measurement.spectral, (QList<double> {0.5, 0.6}));
        QCOMPARE(patch.measurement.lux, 5.0);
        QCOMPARE(patch.color, QColor(10, 20, 30));
        QCOMPARE(patch.marker, 3);
        // A default patch has an invalid colour and marker 0.
        QVERIFY(!PatchInfo().color.isValid());
        QCOMPARE(PatchInfo().marker, 0);
    }

    void patchesAreEqualOnlyToThemselves()
    {
        // Equality is identity: a copy with the same colour compares unequal, while a patch equals
        // itself.
        const PatchInfo patch {QColor(Qt::red)};
        const PatchInfo copy = patch;
        QVERIFY(patch == patch);
        QVERIFY(!(patch != patch));
        QVERIFY(patch != copy);
        QVERIFY(!(patch == copy));
    }

    void patchesTravelThroughQueuedSignals()
    {
        PatchInfo patch {QColor(Qt::green)}; // registers the types
        QVERIFY(QMetaType::type("PatchInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QList<PatchInfo>") != QMetaType::UnknownType);

        patch.measurement.xyz[0] = 42.0;
        // Wrapping the list in a QVariant and reading it back needs the registered types, and the
        // number set here must survive the round trip.
        const QVariant carried = QVariant::fromValue(QList<PatchInfo> {patch});
        QCOMPARE(carried.value<QList<PatchInfo>>().first().measurement.xyz[0], 42.0);
    }

    void branchDataIdentityAndReset()
    {
        // A new branch is included, has -1 for its step, reminder and supported device, and has a
        // null branch name.
        BaseWizardBranchData branch;
        QCOMPARE(branch.isIncluded, true);
        QCOMPARE(branch.currentStep, -1);
        QCOMPARE(branch.reminder, -1);
        QCOMPARE(branch.supportedDevice, -1);
        QVERIFY(branch.branchName.isNull());
        QVERIFY(branch.deviceName.isEmpty());

        branch.branchName = QStringLiteral("Profile My Display");
        branch.supportedDevice = 7;
        branch.isFirstBranch = true;
        branch.isIncluded = false;
        branch.isBranchActive = true;
        branch.deviceName = QStringLiteral("Left");
        branch.profileName = QStringLiteral("Left.icc");
        branch.profilePath = QStringLiteral("/icc/Left.icc");
        branch.profileNote = QStringLiteral("note");
        branch.profileDate = QDateTime(QDate(2011, 3, 7), QTime(14, 5));
        branch.currentStep = 3;
        branch.stepCount = 9;
        branch.reminder = 14;

        // Branch records also compare by identity, so a copy is unequal to its source.
        const BaseWizardBranchData copy(branch);
        QVERIFY(copy != branch);
        QVERIFY(branch == branch);

        // reset keeps the name, supported device, first-branch and included flags and the profile
        // date, and clears the rest to empty strings, false and -1.
        branch.reset();
        QCOMPARE(branch.branchName, QStringLiteral("Profile My Display"));
        QCOMPARE(branch.supportedDevice, 7);
        QCOMPARE(branch.isFirstBranch, true);
        QCOMPARE(branch.isIncluded, false);
        QCOMPARE(branch.profileDate, copy.profileDate);
        QCOMPARE(branch.isBranchActive, false);
        QVERIFY(branch.deviceName.isEmpty());
        QVERIFY(branch.profileName.isEmpty());
        QVERIFY(branch.profilePath.isEmpty());
        QVERIFY(branch.profileNote.isEmpty());
        QCOMPARE(branch.currentStep, -1);
        QCOMPARE(branch.stepCount, -1);
        QCOMPARE(branch.reminder, -1);

        // The copy is separate, so resetting the source leaves the copy's values as they were.
        QCOMPARE(copy.deviceName, QStringLiteral("Left"));
        QCOMPARE(copy.profilePath, QStringLiteral("/icc/Left.icc"));
        QCOMPARE(copy.reminder, 14);
    }

    void printerBranchResetKeepsSpotColours()
    {
        // A printer branch starts with its own branch name, ten patches per column, optimisation
        // on and printer type 0.
        PrinterBranchData printer;
        QCOMPARE(printer.branchName, QStringLiteral("Profile My Printer"));
        QCOMPARE(printer.patchesPerColumn, 10);
        QCOMPARE(printer.performOptimization, true);
        QCOMPARE(printer.printerType, 0);

        printer.isIncluded = false;
        printer.printerType = PrinterTypeCMYK;
        printer.paperType = QStringLiteral("Matte");
        printer.patchesPerColumn = 12;
        printer.chartPatches << PatchInfo(QColor(Qt::red));
        printer.secondChartPatches << PatchInfo(QColor(Qt::green));
        printer.optimizationPatches << PatchInfo(QColor(Qt::blue));
        printer.spotColours << PatchInfo(QColor(Qt::yellow));
        printer.validationResult = printer.firstChartPrinted = printer.secondChartPrinted = true;
        printer.performOptimization = false;
        printer.spotMode = printer.lastFlag = true;
        printer.deviceName = QStringLiteral("Inkjet");

        const PrinterBranchData copy(printer);
        // reset empties the three chart lists and returns the printer settings to their starting
        // values, but keeps the spot colours; isIncluded stays as it was set, false here.
        printer.reset();
        QCOMPARE(printer.spotColours.size(), 1);
        QVERIFY(printer.chartPatches.isEmpty());
        QVERIFY(printer.secondChartPatches.isEmpty());
        QVERIFY(printer.optimizationPatches.isEmpty());
        QCOMPARE(printer.printerType, 0);
        QVERIFY(printer.paperType.isEmpty());
        QCOMPARE(printer.patchesPerColumn, 10);
        QCOMPARE(printer.validationResult || printer.firstChartPrinted || printer.secondChartPrinted
                || printer.spotMode || printer.lastFlag,
            false);
        QCOMPARE(printer.performOptimization, true);
        QVERIFY(printer.deviceName.isEmpty());
        QCOMPARE(printer.isIncluded, false);

        QCOMPARE(copy.chartPatches.size(), 1);
        QCOMPARE(copy.paperType, QStringLiteral("Matte"));
        QCOMPARE(copy.deviceName, QStringLiteral("Inkjet"));
    }
};

TINTORO_TEST_MAIN(MeasurementsTest)
#include "tst_measurements.moc"
