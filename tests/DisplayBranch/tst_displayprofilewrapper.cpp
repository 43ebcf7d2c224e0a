#include "AtomicFile.h"
#include "CxfIO.h"
#include "DisplayProfileWrapper.h"
#include "EngineTestSupport.h"
#include "Logger.h"
#include "SimulatedPanel.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdlib>

namespace {
// A record that refuses chosen steps, for the failures a working library does not give.
class RefusingRecord : public CxfIO
{
public:
    RefusingRecord()
        : CxfIO(Logger::getInstance(DISPLAY_LOGGER))
    { }

    // A refused group never reaches CxfIO, so the record gets nothing of that group and the
    // hand-over fails.
    bool addColors(
        VnxColor **colors, int count, const QString &group, VnxProfileParams *params) override
    {
        return group != refusedGroup && CxfIO::addColors(colors, count, group, params);
    }
    bool saveCustomAttributes(VnxNameValueMap *map) override
    {
        return !refuseAttributes && CxfIO::saveCustomAttributes(map);
    }
    QString getCxfStream() override { return emptyText ? QString() : CxfIO::getCxfStream(); }

    // The group name whose addColors call is refused.
    QString refusedGroup;
    // When set, saveCustomAttributes fails without calling CxfIO.
    bool refuseAttributes = false;
    // When set, the record hands back an empty text in place of its stream.
    bool emptyText = false;
};

// Stand-ins for single library calls.
VnxColor **refusedChart(VnxDisplayProfileObject *, int *count, int *status)
{
    *count = 0;
    *status = kVnxErrParam;
    return nullptr;
}

// Makes one colour from three values, or four for CMYK, where the trailing 0.0 becomes the fourth
// coordinate.
VnxColor *colour(double a, double b, double c, VnxColorSpace space = kVnxColorSpaceRGB)
{
    const double values[] = {a, b, c, 0.0};
    return VnxColorCreate(values, space == kVnxColorSpaceCMYK ? 4 : 3, space, nullptr, nullptr);
}

// Four colours: red, a CMYK colour, 127.99 grey and blue.
VnxColor **mixedChart(VnxDisplayProfileObject *, int *count, int *status)
{
    // The wrapper keeps three of these four colours. Starting from one patch already in the list,
    // targetsBecomePatches ends with 4 patches: the old one, red, grey and blue, with the CMYK
    // colour skipped.
    auto **chart = static_cast<VnxColor **>(std::malloc(4 * sizeof(VnxColor *)));
    chart[0] = colour(255, 0, 0);
    chart[1] = colour(10, 20, 30, kVnxColorSpaceCMYK);
    // 127.99 comes out as grey 127, because patch colours drop the fraction.
    chart[2] = colour(127.99, 127.99, 127.99);
    // 254.9 becomes blue 254, and the test below also marks this colour unreadable by its first
    // and third coordinates.
    chart[3] = colour(0, 0, 254.9);
    *count = 4;
    *status = kVnxNoErr;
    return chart;
}

VnxColor **emptyChart(VnxDisplayProfileObject *, int *count, int *status)
{
    *count = 0;
    *status = kVnxNoErr;
    // A valid, empty array with no error counts as a round without targets.
    return static_cast<VnxColor **>(std::malloc(sizeof(VnxColor *)));
}

VnxColor **nullChart(VnxDisplayProfileObject *, int *count, int *status)
{
    *count = 0;
    *status = kVnxNoErr;
    // A null chart with no error is a failure, and the wrapper logs nothing for it.
    return nullptr;
}

// Blue's coordinates cannot be read.
void unreadableBlue(const VnxColor *color, double *coords, int *status)
{
    // The real call runs first, and only a colour read without error, blue above 250 and red below
    // 1, is then marked unreadable.
    VnxColorGetCoordinates(color, coords, status);
    if (*status == kVnxNoErr && coords[2] > 250.0 && coords[0] < 1.0)
        *status = kVnxErrColorSpace;
}

// No RGB colour can be made.
VnxColor *noRgb(
    const double *coords, int count, VnxColorSpace space, const void *options, int *status)
{
    // Only RGB colours fail, so the targets cannot be made while XYZ readings still can.
    if (space == kVnxColorSpaceRGB) {
        *status = kVnxErrMemory;
        return nullptr;
    }
    return VnxColorCreate(coords, count, space, options, status);
}

int refusePairs(VnxDisplayProfileObject *, VnxColor *const *, VnxColor *const *, int)
{
    // The object refuses every pair list, whatever is passed.
    return kVnxErrColorSpace;
}

// One case for each row of everyFailureIsReported; its number also names the row's profile file.
enum Case {
    NullObjectTargets,
    NullObjectPairs,
    EmptyPairs,
    NullObjectFlare,
    EmptyFlare,
    NullObjectLuminance,
    NullObjectBuild,
    NullObjectSave,
    NullParamsModify,
    NullParamsCreate,
    CreateRefused,
    TargetsRefused,
    FourCoordinates,
    CoordinatesUnreadable,
    TargetColourNotMade,
    ReadingWithoutXyz,
    MeasurementColourNotMade,
    NullRecord,
    PairsRefused,
    TargetsNotAdded,
    MeasurementsNotAdded,
    FlareColourNotMade,
    FlareRefused,
    BuildFails,
    AttributesNotAdded,
    EmptyRecordText,
    SaveFails,
};
} // namespace

// Case is registered as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Case)

class DisplayProfileWrapperTest : public QObject
{
    Q_OBJECT

private:
    // Loaded once in initTestCase; it answers the patches with readings.
    SimulatedPanel m_panel;
    QTemporaryDir m_dir;
    VnxProfileParams *m_params = nullptr;
    // Made fresh in init and released in cleanup, so each test starts at the object's first round.
    VnxDisplayProfileObject *m_object = nullptr;

    // One measured round handed to the object and `record`.
    bool measureRound(CxfIO *record)
    {
        QList<PatchInfo> patches;
        if (!DisplayProfileWrapper::getNextDisplayTarget(m_object, patches) || patches.isEmpty())
            return false;
        m_panel.measure(patches);
        return DisplayProfileWrapper::setDisplayMeasurements(m_object, record, m_params, patches);
    }

    // The target call's result is not checked, so the rows that use this start from whatever
    // targets the first round gives.
    QList<PatchInfo> firstRound()
    {
        QList<PatchInfo> patches;
        DisplayProfileWrapper::getNextDisplayTarget(m_object, patches);
        m_panel.measure(patches);
        return patches;
    }

    // An empty list means nothing was ever added to the record.
    static QStringList groupsOf(CxfIO &record)
    {
        QStringList groups;
        record.getObjectTypes(groups);
        return groups;
    }

    // Only the status is used: the CxF text read from the profile file is released unread, and a
    // missing embedded record shows up as a status other than kVnxNoErr.
    static bool hasEmbeddedRecord(const QString &path)
    {
        VnxUniString *libraryPath = VnxUniStringCreate(path.toUtf8().constData());
        int status = kVnxNoErr;
        VnxUniString *text = VnxProfileGetCxfDataBuffer(libraryPath, &status);
        VnxUniStringRelease(text);
        VnxUniStringRelease(libraryPath);
        return status == kVnxNoErr;
    }

private slots:
    void initTestCase() { QVERIFY(m_panel.load()); }

    void init()
    {
        m_params = VnxProfileDisplayParamsCreate(nullptr);
        m_object = DisplayProfileWrapper::createDisplayProfileObject(m_params);
        QVERIFY(m_object);
    }

    void cleanup()
    {
        DisplayProfileWrapper::libraryCalls() = DisplayProfileWrapper::LibraryCalls();
        DisplayProfileWrapper::releaseDisplayProfileObject(m_object);
        VnxProfileDisplayParamsRelease(m_params);
        m_object = nullptr;
        m_params = nullptr;
    }

    void targetsBecomePatches()
    {
        DisplayProfileWrapper::libraryCalls().nextTarget = &mixedChart;
        // The list starts with one patch and is not cleared by the call: the new targets are
        // appended after it.
        QList<PatchInfo> patches {PatchInfo(QColor(1, 2, 3))};
        LogTail log;
        QVERIFY(DisplayProfileWrapper::getNextDisplayTarget(m_object, patches));
        QCOMPARE(patches.size(), 4);
        QCOMPARE(patches.at(1).color, QColor(255, 0, 0, 255));
        QCOMPARE(patches.at(2).color, QColor(127, 127, 127, 255));
        QCOMPARE(patches.at(3).color, QColor(0, 0, 254, 255));
        // Targets come back without a reading until the panel measures them.
        QVERIFY(!patches.at(3).measurement.isXYZDataAvailable());
        // The CMYK colour is skipped with this log line, and the call still succeeds.
        QVERIFY(log.has(QStringLiteral("Error VnxColorGetNumberOfCoordinates. Error Code: 0")));

        patches.clear();
        DisplayProfileWrapper::libraryCalls().nextTarget = &emptyChart;
        // The empty chart succeeds and appends nothing.
        QVERIFY(DisplayProfileWrapper::getNextDisplayTarget(m_object, patches));
        QVERIFY(patches.isEmpty());
        // A fresh tail lets the null chart show that it fails without any log line.
        LogTail quiet;
        DisplayProfileWrapper::libraryCalls().nextTarget = &nullChart;
        QVERIFY(!DisplayProfileWrapper::getNextDisplayTarget(m_object, patches));
        QCOMPARE(quiet.text(), QString());
    }

    // Two rounds are kept pair for pair in the object and in the record.
    void roundsReachObjectAndRecordPairForPair()
    {
        CxfIO record(Logger::getInstance(DISPLAY_LOGGER));
        QList<PatchInfo> first = firstRound();
        // The record takes each round's targets in RGB under "Targets" and its readings in XYZ
        // under "Measurements". The second round appends to both, so index i of each array belongs
        // to the same pair.
        QVERIFY(DisplayProfileWrapper::setDisplayMeasurements(m_object, &record, m_params, first));
        QList<PatchInfo> second;
        QVERIFY(DisplayProfileWrapper::getNextDisplayTarget(m_object, second));
        QVERIFY(!second.isEmpty());
        m_panel.measure(second);
        QVERIFY(DisplayProfileWrapper::setDisplayMeasurements(m_object, &record, m_params, second));

        VnxColor **targets = nullptr;
        VnxColor **readings = nullptr;
        unsigned long targetCount = 0;
        unsigned long readingCount = 0;
        QVERIFY(record.getColorObjects(
            QStringLiteral("Targets"), kVnxColorSpaceRGB, &targets, &targetCount, false));
        QVERIFY(record.getColorObjects(
            QStringLiteral("Measurements"), kVnxColorSpaceXYZ, &readings, &readingCount, false));
        // The record holds the pairs of both rounds, first then second.
        QCOMPARE(int(targetCount), first.size() + second.size());
        QCOMPARE(readingCount, targetCount);
        const QList<PatchInfo> all = first + second;
        for (int i = 0; i < all.size(); ++i) {
            double rgb[3];
            double xyz[3];
            VnxColorGetCoordinates(targets[i], rgb, nullptr);
            VnxColorGetCoordinates(readings[i], xyz, nullptr);
            QCOMPARE(int(rgb[0]), all.at(i).color.red());
            QCOMPARE(int(rgb[2]), all.at(i).color.blue());
            QCOMPARE(xyz[1], all.at(i).measurement.xyz[1]);
        }
        VnxReleaseChart(targets, int(targetCount));
        VnxReleaseChart(readings, int(readingCount));
        // Two rounds of pairs are enough for the object to build.
        QVERIFY(DisplayProfileWrapper::buildDisplayProfile(m_object));
    }

    void everyFailureIsReported_data()
    {
        QTest::addColumn<Case>("which");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("Bad Parameters.");
        QTest::newRow("targets, null object") << NullObjectTargets << bad;
        QTest::newRow("pairs, null object") << NullObjectPairs << bad;
        QTest::newRow("pairs, empty list") << EmptyPairs << bad;
        QTest::newRow("flare, null object") << NullObjectFlare << bad;
        QTest::newRow("flare, empty list") << EmptyFlare << bad;
        QTest::newRow("luminance, null object") << NullObjectLuminance << bad;
        QTest::newRow("build, null object") << NullObjectBuild << bad;
        QTest::newRow("save, null object") << NullObjectSave << bad;
        QTest::newRow("parameters, null") << NullParamsModify << bad;
        QTest::newRow("create, null parameters")
            << NullParamsCreate
            << QStringLiteral("Cannot init display profile object with NULL params reference.");
        QTest::newRow("create, refused")
            << CreateRefused
            << QStringLiteral("Failed to init display profile object. Error Code: 1");
        QTest::newRow("targets, refused")
            << TargetsRefused << QStringLiteral("Failed to get display target. Error Code: 1");
        QTest::newRow("targets, four coordinates")
            << FourCoordinates
            << QStringLiteral("Error VnxColorGetNumberOfCoordinates. Error Code: 0");
        QTest::newRow("targets, coordinates unreadable")
            << CoordinatesUnreadable
            << QStringLiteral("Error VnxColorGetCoordinates. Error Code: 3");
        QTest::newRow("pairs, target colour")
            << TargetColourNotMade
            << QStringLiteral("Something went wrong when creating a color ref for target index: 0");
        QTest::newRow("pairs, reading without XYZ")
            << ReadingWithoutXyz << QStringLiteral("No XYZ data available in measurement patches");
        QTest::newRow("pairs, measurement colour")
            << MeasurementColourNotMade
            << QStringLiteral(
                   "Something went wrong when creating a color ref for measurement index: 2");
        QTest::newRow("pairs, null record")
            << NullRecord << QStringLiteral("Failed to add colors to cxf stream. NULL handle.");
        QTest::newRow("pairs, refused")
            << PairsRefused
            << QStringLiteral("VnxDiplayProfileObjectSetPatches returned error code: 3");
        QTest::newRow("pairs, targets not recorded")
            << TargetsNotAdded << QStringLiteral("Failed to add targets to cxf stream.");
        QTest::newRow("pairs, measurements not recorded")
            << MeasurementsNotAdded << QStringLiteral("Failed to add measurements to cxf stream.");
        QTest::newRow("flare, colour")
            << FlareColourNotMade
            << QStringLiteral("Something went wrong when creating a color ref for flare index: 1");
        // An empty message means the row must log nothing at all.
        QTest::newRow("flare, refused") << FlareRefused << QString();
        QTest::newRow("build") << BuildFails
                               << QStringLiteral(
                                      "VnxDiplayProfileObjectBuildProfile returned Error Code: 20");
        QTest::newRow("save, attributes not recorded")
            << AttributesNotAdded
            << QStringLiteral("Failed to add Custom attributes. No cxf is being written.");
        QTest::newRow("save, empty record text")
            << EmptyRecordText
            << QStringLiteral("Failed to add Custom attributes. No cxf is being written.");
        QTest::newRow("save, not written")
            << SaveFails
            << QStringLiteral("VnxDisplayProfileObjectSaveProfile returned Error Code: 6");
    }

    void everyFailureIsReported()
    {
        QFETCH(Case, which);
        QFETCH(QString, message);
        RefusingRecord record;
        QList<PatchInfo> patches;
        // Two black readings, so FlareColourNotMade can spoil the second one at index 1.
        QList<PatchMeasurementData> flare {m_panel.read(Qt::black), m_panel.read(Qt::black)};
        const QString path = m_dir.filePath(QStringLiteral("%1.icc").arg(int(which)));
        bool result = true;
        bool savedWithoutRecord = false;

        // Only the save rows need a built object.
        auto buildObject = [&]() {
            RefusingRecord scratch;
            QVERIFY(measureRound(&scratch));
            QVERIFY(measureRound(&scratch));
            QVERIFY(DisplayProfileWrapper::buildDisplayProfile(m_object));
        };

        LogTail log;
        switch (which) {
        case NullObjectTargets:
            result = DisplayProfileWrapper::getNextDisplayTarget(nullptr, patches);
            break;
        case NullObjectPairs:
            patches = firstRound();
            result = DisplayProfileWrapper::setDisplayMeasurements(
                nullptr, &record, m_params, patches);
            break;
        case EmptyPairs:
            result = DisplayProfileWrapper::setDisplayMeasurements(
                m_object, &record, m_params, patches);
            break;
        case NullObjectFlare:
            result = DisplayProfileWrapper::setFlareMeasurements(
                nullptr, &record, m_params, flare, 50);
            break;
        case EmptyFlare:
            result
                = DisplayProfileWrapper::setFlareMeasurements(m_object, &record, m_params, {}, 50);
            break;
        case NullObjectLuminance: {
            double luminance = 0.0;
            result = DisplayProfileWrapper::getTargetLuminance(nullptr, 100.0, &luminance);
            break;
        }
        case NullObjectBuild:
            result = DisplayProfileWrapper::buildDisplayProfile(nullptr);
            break;
        case NullObjectSave:
            result = DisplayProfileWrapper::saveDisplayProfile(nullptr, &record, m_params, path);
            break;
        case NullParamsModify:
            result = DisplayProfileWrapper::setDisplayParameters(m_object, nullptr);
            break;
        case NullParamsCreate:
            result = DisplayProfileWrapper::createDisplayProfileObject(nullptr) != nullptr;
            break;
        case CreateRefused: {
            // Printer params are refused by the display object's creation.
            VnxProfileParams *printer = VnxProfilePrinterParamsCreate(nullptr);
            result = DisplayProfileWrapper::createDisplayProfileObject(printer) != nullptr;
            VnxProfilePrinterParamsRelease(printer);
            break;
        }
        case TargetsRefused:
            DisplayProfileWrapper::libraryCalls().nextTarget = &refusedChart;
            result = DisplayProfileWrapper::getNextDisplayTarget(m_object, patches);
            break;
        case FourCoordinates:
        case CoordinatesUnreadable:
            // A colour left out does not fail the round.
            DisplayProfileWrapper::libraryCalls().nextTarget = &mixedChart;
            DisplayProfileWrapper::libraryCalls().coordinates = &unreadableBlue;
            // The call succeeds, so the result is inverted. The CMYK colour and the blue marked
            // unreadable are left out, and red and grey remain.
            result = !DisplayProfileWrapper::getNextDisplayTarget(m_object, patches);
            QCOMPARE(patches.size(), 2);
            break;
        case TargetColourNotMade:
            patches = firstRound();
            DisplayProfileWrapper::libraryCalls().colorCreate = &noRgb;
            result = DisplayProfileWrapper::setDisplayMeasurements(
                m_object, &record, m_params, patches);
            break;
        case ReadingWithoutXyz:
            patches = firstRound();
            // Index 3 loses its reading, so no XYZ is available for it.
            patches[3].measurement = PatchMeasurementData();
            result = DisplayProfileWrapper::setDisplayMeasurements(
                m_object, &record, m_params, patches);
            break;
        case MeasurementColourNotMade:
            patches = firstRound();
            // A NaN Y keeps the measurement colour at index 2 from being made, which the log
            // reports by that index.
            patches[2].measurement.xyz[1] = std::nan("");
            result = DisplayProfileWrapper::setDisplayMeasurements(
                m_object, &record, m_params, patches);
            break;
        case NullRecord:
            patches = firstRound();
            result = DisplayProfileWrapper::setDisplayMeasurements(
                m_object, nullptr, m_params, patches);
            break;
        case PairsRefused:
            patches = firstRound();
            DisplayProfileWrapper::libraryCalls().setPatches = &refusePairs;
            result = DisplayProfileWrapper::setDisplayMeasurements(
                m_object, &record, m_params, patches);
            break;
        case TargetsNotAdded:
        case MeasurementsNotAdded:
            patches = firstRound();
            // Only the named group is refused; the other goes on to CxfIO.
            record.refusedGroup = which == TargetsNotAdded ? QStringLiteral("Targets")
                                                           : QStringLiteral("Measurements");
            result = DisplayProfileWrapper::setDisplayMeasurements(
                m_object, &record, m_params, patches);
            break;
        case FlareColourNotMade:
            // A NaN X spoils the second flare reading, which the log reports as index 1.
            flare[1].xyz[0] = std::nan("");
            result = DisplayProfileWrapper::setFlareMeasurements(
                m_object, &record, m_params, flare, 50);
            break;
        case FlareRefused:
            // The -5 in place of 50 makes the call fail, and nothing is logged for it.
            result = DisplayProfileWrapper::setFlareMeasurements(
                m_object, &record, m_params, flare, -5);
            break;
        case BuildFails:
            // The fresh object has had no measurements, so building fails.
            result = DisplayProfileWrapper::buildDisplayProfile(m_object);
            break;
        case AttributesNotAdded:
        case EmptyRecordText:
            buildObject();
            record.refuseAttributes = which == AttributesNotAdded;
            record.emptyText = which == EmptyRecordText;
            // The profile is written, only without its record.
            result = !DisplayProfileWrapper::saveDisplayProfile(m_object, &record, m_params, path);
            savedWithoutRecord = true;
            break;
        case SaveFails:
            buildObject();
            // The folder does not exist inside the temporary directory, so the save fails.
            result = DisplayProfileWrapper::saveDisplayProfile(
                m_object, &record, m_params, m_dir.filePath(QStringLiteral("missing/x.icc")));
            break;
        }

        // Every row must end false; the rows whose call is expected to succeed invert the result
        // themselves.
        QVERIFY(!result);
        const QString logged = log.text();
        if (message.isEmpty())
            QCOMPARE(logged, QString());
        else
            QVERIFY2(logged.contains(message), qPrintable(logged));
        if (savedWithoutRecord) {
            QVERIFY(QFile::exists(path));
            QVERIFY(!hasEmbeddedRecord(path));
        }
        // Nothing of a refused hand-over reaches the record.
        if (which != MeasurementsNotAdded)
            QCOMPARE(groupsOf(record), QStringList());
    }

    // With a null record the pairs still reach the object: it goes on to its second round.
    void pairsWithoutRecordStillReachTheObject()
    {
        QList<PatchInfo> first = firstRound();
        // The null record makes the call return false, but the object still takes the pairs: the
        // next round has to differ from the first in size or in its first colour.
        QVERIFY(!DisplayProfileWrapper::setDisplayMeasurements(m_object, nullptr, m_params, first));
        QList<PatchInfo> second;
        QVERIFY(DisplayProfileWrapper::getNextDisplayTarget(m_object, second));
        QVERIFY(!second.isEmpty());
        QVERIFY(second.size() != first.size() || second.first().color != first.first().color);
    }

    void savedProfileCarriesTheRecord()
    {
        CxfIO record(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(measureRound(&record));
        QVERIFY(measureRound(&record));
        // A single black reading with 30.0 adds the FlareMeasurements group after the two rounds.
        QVERIFY(DisplayProfileWrapper::setFlareMeasurements(
            m_object, &record, m_params, {m_panel.read(Qt::black)}, 30.0));
        QVERIFY(DisplayProfileWrapper::buildDisplayProfile(m_object));
        // The non-ASCII name checks that the path reaches the library intact, both when saving and
        // through the UTF-8 path in hasEmbeddedRecord.
        const QString path = m_dir.filePath(QStringLiteral("Studio ü.icc"));
        QVERIFY(DisplayProfileWrapper::saveDisplayProfile(m_object, &record, m_params, path));
        QVERIFY(hasEmbeddedRecord(path));
        // The groups appear in the order they were first added.
        QCOMPARE(groupsOf(record), (QStringList {"Targets", "Measurements", "FlareMeasurements"}));
    }

    // Only a file that could not be written comes back with a reason: the file writer's.
    void unwrittenFileComesWithTheWritersReason_data()
    {
        QTest::addColumn<QString>("name"); // in a fresh folder; empty: no path at all
        QTest::addColumn<bool>("built");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("fileError");
        QTest::newRow("written") << "x.icc" << true << true << false;
        QTest::newRow("folder missing") << "missing/x.icc" << true << false << true;
        QTest::newRow("a link at the name") << "link.icc" << true << false << true;
        QTest::newRow("not built") << "x.icc" << false << false << false;
        QTest::newRow("no path") << QString() << true << false << false;
    }
    void unwrittenFileComesWithTheWritersReason()
    {
        QFETCH(QString, name);
        QFETCH(bool, built);
        QFETCH(bool, written);
        QFETCH(bool, fileError);
        // Every row gets a fresh folder with other.icc holding "theirs" and link.icc linked to it.
        QTemporaryDir dir;
        QFile other(dir.filePath(QStringLiteral("other.icc")));
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("theirs") == 6);
        other.close();
        QVERIFY(QFile::link(other.fileName(), dir.filePath(QStringLiteral("link.icc"))));
        CxfIO record(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(measureRound(&record));
        QVERIFY(measureRound(&record));
        if (built)
            QVERIFY(DisplayProfileWrapper::buildDisplayProfile(m_object));
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);
        QString expected;
        // The expected reason is whatever AtomicFile itself reports for the same path. Rows
        // without a file error keep an empty expectation.
        if (fileError)
            QVERIFY(!AtomicFile::write(path, QByteArray("x"), QFileDevice::ReadOwner, &expected));

        // The reason starts out non-empty, so each row checks that the save overwrites it, with an
        // empty text when no file error occurred.
        QString reason = QStringLiteral("left from before");
        QCOMPARE(
            DisplayProfileWrapper::saveDisplayProfile(m_object, &record, m_params, path, &reason),
            written);
        QCOMPARE(reason, expected);
        QCOMPARE(reason.isEmpty(), !fileError);
        QVERIFY(other.open(QIODevice::ReadOnly));
        // The linked file keeps its content, so a save at the link's name never writes through to
        // the file it points to.
        QCOMPARE(other.readAll(), QByteArray("theirs"));
    }
};

// Runs the test class inside the engine's test main.
TINTORO_ENGINE_TEST_MAIN(DisplayProfileWrapperTest)
#include "tst_displayprofilewrapper.moc"
