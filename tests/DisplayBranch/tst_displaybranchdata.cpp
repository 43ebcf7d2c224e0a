/*
 * Tests DisplayBranchData, the state of one display profiling run: its monitors and active index,
 * the preset list offered for the monitor type, the chosen preset with its white point and
 * luminance, and the profile parameters, display profile object and CxF record built from them.
 * Parameters are read back through the Vnx C functions into a Params struct or a QMap, so each
 * built value can be compared with table columns. A preset can be chosen only after the list has
 * been fetched, and parameters are built only with a monitor index set. A later call to
 * getProfileParamsRef reflects choices changed since the last one. init resets the version-2,
 * target-luminosity and gamma settings on the shared BroltSettings singleton, because some tests
 * change them.
 */
#include "BroltSettings.h"
#include "CxfIO.h"
#include "DisplayBranchData.h"
#include "DisplayPreset.h"
#include "DisplayProfileWrapper.h"
#include "EngineTestSupport.h"
#include "MonitorInfo.h"
#include "VnxColor.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfileParams.h"

#include <QtTest>

namespace {
// Converts a copy and releases it, so the map passed in stays with its caller to release.
QMap<QString, QString> toQMap(const VnxNameValueMap *map)
{
    QMap<QString, QString> entries;
    QString error;
    VnxNameValueMap *copy = VnxNameValueMapCopy(map, nullptr);
    VnxNameValueMapUtil::convertVnxNameValueMapToQMap(copy, entries, error);
    VnxNameValueMapRelease(copy);
    return entries;
}

QMap<QString, QString> attributesOf(const VnxProfileParams *params)
{
    // The custom-attribute map obtained here is released after conversion, while the parameters
    // still own their own data.
    VnxNameValueMap *map = VnxProfileDisplayParamsGetCustomAttributes(params, nullptr);
    const QMap<QString, QString> entries = toQMap(map);
    VnxNameValueMapRelease(map);
    return entries;
}

// What a preset's parameters say, in a form a table can hold.
struct Params
{
    // Fields mirror the table columns of presetBuildsItsParameters, one Vnx getter each.
    int version;
    int luminanceType;
    double targetLuminosity;
    bool hitTarget;
    int whiteType;
    int illuminant;
    // x chromaticity of the white; compared only when the white type is 3.
    double whiteX;
    double whiteY;
    bool cam02;
    // -1 in the table for presets that set no contrast ratio.
    double contrast;
    int displayType;
};

Params read(const VnxProfileParams *params)
{
    Params p {};
    p.version = VnxProfileDisplayParamsGetProfileVersion(params, nullptr);
    p.luminanceType = VnxProfileDisplayParamsGetLuminanceType(params, nullptr);
    p.targetLuminosity = VnxProfileDisplayParamsGetTargetLuminosity(params, nullptr);
    p.hitTarget = VnxProfileDisplayParamsGetHitTargetLuminosity(params, nullptr);
    p.whiteType = VnxProfileDisplayParamsGetWhitePointType(params, nullptr);
    p.illuminant = VnxProfileDisplayParamsGetWhitePointCIEIlluminant(params, nullptr);
    // Yxy order is Y, x, y; only x and y are kept, and the zeros stay if the getter writes
    // nothing.
    double yxy[3] = {0, 0, 0};
    VnxProfileDisplayParamsGetWhiteYxy(params, yxy, nullptr);
    p.whiteX = yxy[1];
    p.whiteY = yxy[2];
    p.cam02 = VnxProfileDisplayParamsGetUseCIECAM02(params, nullptr) != 0;
    p.contrast = VnxProfileDisplayParamsGetContrastRatio(params, nullptr);
    p.displayType = VnxProfileDisplayParamsGetDisplayType(params, nullptr);
    return p;
}
} // namespace

class DisplayBranchDataTest : public QObject
{
    Q_OBJECT

private:
    // Sets index 0, which parameter building needs; withoutAUsableDisplayThereAreNoParameters sets
    // 7 instead to see it fail.
    std::unique_ptr<DisplayBranchData> newBranch(MonitorType type = LCD)
    {
        auto branch = std::make_unique<DisplayBranchData>(BroltSettings::getInstance(), nullptr);
        branch->monitorType = type;
        branch->setMonitorIndex(0);
        return branch;
    }

private slots:
    void init()
    {
        BroltSettings *settings = BroltSettings::getInstance();
        settings->setVersion2DisplayProfile(false);
        settings->setTargetLuminosity(false);
        settings->setGamma(Gamma22);
    }

    void newBranchHasNoPresetAndNoMonitor()
    {
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        // No monitors and index -1, so there is no active monitor info.
        QCOMPARE(branch.monitorIndex(), -1);
        QVERIFY(!branch.getActiveMonitorInfo());
        QCOMPARE(branch.monitorType, LCD);
        QCOMPARE(branch.reminder, 7);
        QCOMPARE(branch.branchName, QStringLiteral("Profile My Display"));
        QVERIFY(!branch.currentPreset());
        QVERIFY(!branch.getProfileParamsRef());
        QVERIFY(!branch.getDisplayProfileObject());

        // Captures log output from here on.
        LogTail log;
        QCOMPARE(branch.doPreCal(), false);
        QCOMPARE(branch.displayPresetName(), QString());
        branch.setTargetLuminance(90.0);
        QCOMPARE(branch.targetLuminance(), 0.0);
        // Four calls made without a preset, doPreCal, displayPresetName, setTargetLuminance and
        // targetLuminance, each log the message once, and the target stays 0.
        QCOMPARE(log.text().count(QStringLiteral("No preset.")), 4);
    }

    void activeMonitorIsTheIndexedEntry()
    {
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        MonitorInfo first;
        MonitorInfo second;
        branch.monitorsInfo = {&first, &second};
        branch.setMonitorIndex(1);
        QCOMPARE(branch.getActiveMonitorInfo(), &second);
        // Index 2 is past the two entries and -1 is before them; both give null.
        branch.setMonitorIndex(2);
        QVERIFY(!branch.getActiveMonitorInfo());
        branch.setMonitorIndex(-1);
        QVERIFY(!branch.getActiveMonitorInfo());
    }

    void presetListDependsOnTheMonitorType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("display") << int(
            LCD) << QStringList {"DEFAULT", "ADVANCED", "REC709", "NTSC", "PAL_SECAM"};
        // A projector is offered only the first two presets.
        QTest::newRow("projector") << int(PROJECTOR) << QStringList {"DEFAULT", "ADVANCED"};
    }

    void presetListDependsOnTheMonitorType()
    {
        QFETCH(int, type);
        QFETCH(QStringList, keys);
        auto branch = newBranch(MonitorType(type));
        QStringList listed;
        for (DisplayPreset *preset : branch->getDisplayPresetList())
            listed << preset->keyName;
        QCOMPARE(listed, keys);
        // A second call gives the same size, so fetching the list again adds no duplicates.
        QCOMPARE(branch->getDisplayPresetList().size(), keys.size());
    }

    void presetIsChosenByKeyWithoutCase()
    {
        auto branch = newBranch();
        // The list must be fetched before a preset can be chosen by key.
        branch->getDisplayPresetList();
        // The lower-case key still finds REC709.
        branch->setDisplayPreset(QStringLiteral("rec709"));
        QCOMPARE(branch->displayPresetName(), QStringLiteral("REC709"));
        QCOMPARE(branch->displayPresetShortName(), QStringLiteral("Rec709"));
        // An unknown key leaves the previous preset chosen.
        branch->setDisplayPreset(QStringLiteral("NOPE"));
        QCOMPARE(branch->displayPresetName(), QStringLiteral("REC709"));
        branch->setManualLuminance(false);
        // Turning manual luminance off makes the branch take luminance from the ambient reading.
        QCOMPARE(branch->ambientLuminanceMode(), FromAmbient);
        QCOMPARE(branch->manualLuminance(), false);
    }

    // Every preset and choice the settings pages offer, and the parameters they build.
    void presetBuildsItsParameters_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("whitePoint"); // -1: as the preset comes
        QTest::addColumn<double>("luminance"); // 0: as the preset comes; -1: native
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("luminanceType");
        QTest::addColumn<double>("targetLuminosity");
        QTest::addColumn<int>("whiteType");
        QTest::addColumn<int>("illuminant");
        QTest::addColumn<double>("whiteX");
        QTest::addColumn<double>("whiteY");
        QTest::addColumn<bool>("cam02");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<int>("displayType");

        QTest::newRow("Easy") << int(LCD) << "DEFAULT" << -1 << 0.0 << 4 << 0 << 120.0 << 0
                              << int(kVnxIlluminantD65) << 0.0 << 0.0 << true << -1.0 << 1;
        QTest::newRow("Easy projector")
            << int(PROJECTOR) << "DEFAULT" << -1 << 0.0 << 4 << 2 << 120.0 << 1
            << int(kVnxIlluminantD65) << 0.0 << 0.0 << false << -1.0 << 0;
        // Its white point stays unchosen; the parameters are built all the same.
        QTest::newRow("Advanced projector")
            << int(PROJECTOR) << "ADVANCED" << -1 << 0.0 << 4 << 2 << 120.0 << 0
            << int(kVnxIlluminantD65) << 0.0 << 0.0 << false << -1.0 << 0;
        // These presets expect version 2 and white type 3, whose x and y are checked. The others
        // expect 0.0 for x and y, which is never compared.
        QTest::newRow("Rec709") << int(LCD) << "REC709" << -1 << 0.0 << 2 << 0 << 120.0 << 3
                                << int(kVnxIlluminantD65) << 0.313 << 0.329 << false << -1.0 << 1;
        QTest::newRow("NTSC") << int(LCD) << "NTSC" << -1 << 0.0 << 2 << 0 << 80.0 << 3
                              << int(kVnxIlluminantD65) << 0.31 << 0.316 << false << 266.667 << 1;
        QTest::newRow("PAL") << int(LCD) << "PAL_SECAM" << -1 << 0.0 << 2 << 0 << 80.0 << 3
                             << int(kVnxIlluminantD65) << 0.3128 << 0.3291 << false << 266.667 << 1;

        struct White
        {
            WhitePoint whitePoint;
            const char *name;
            int type;
            int illuminant;
        };
        // Native gives white type 1 while keeping the D65 illuminant; each standard illuminant
        // gives type 0 with itself.
        const White whites[] = {{WhitePointNative, "Native", 1, kVnxIlluminantD65},
            {WhitePointD50, "D50", 0, kVnxIlluminantD50},
            {WhitePointD55, "D55", 0, kVnxIlluminantD55},
            {WhitePointD65, "D65", 0, kVnxIlluminantD65},
            {WhitePointD75, "D75", 0, kVnxIlluminantD75}};
        // A level of -1 means native luminance, expected as luminance type 2 with the target left
        // at 120; any other level expects type 0 with that target. For example, 90 expects type 0
        // and target 90. Five whites times eight levels add 40 rows.
        const double levels[] = {80, 90, 100, 110, 120, 130, 140, -1};
        for (const White &white : whites) {
            for (double level : levels) {
                const bool native = level < 0;
                QTest::addRow("Advanced %s %s", white.name,
                    native ? "native" : qPrintable(QString::number(level)))
                    << int(LCD) << "ADVANCED" << int(white.whitePoint) << level << 4
                    << (native ? 2 : 0) << (native ? 120.0 : level) << white.type
                    << white.illuminant << 0.0 << 0.0 << false << -1.0 << 1;
            }
        }
    }

    void presetBuildsItsParameters()
    {
        QFETCH(int, monitorType);
        QFETCH(QString, key);
        QFETCH(int, whitePoint);
        QFETCH(double, luminance);

        auto branch = newBranch(MonitorType(monitorType));
        // The ambient reading is expected in the dictionary as the string 215.5.
        branch->ambientLux = 215.5;
        branch->getDisplayPresetList();
        branch->setDisplayPreset(key);
        // -1 keeps the preset's own white point.
        if (whitePoint >= 0)
            branch->setWhitePoint(WhitePoint(whitePoint));
        // A negative level selects native luminance, a positive one sets the target, and 0 leaves
        // the preset as it comes.
        if (luminance < 0) {
            branch->setNativeLuminance(true);
        } else if (luminance > 0) {
            branch->setNativeLuminance(false);
            branch->setTargetLuminance(luminance);
        }

        VnxProfileParams *params = branch->getProfileParamsRef();
        QVERIFY(params);
        const Params p = read(params);
        QTEST(p.version, "version");
        QTEST(p.luminanceType, "luminanceType");
        QTEST(p.targetLuminosity, "targetLuminosity");
        // init turns target luminosity off, so no row hits the target.
        QCOMPARE(p.hitTarget, false);
        QTEST(p.whiteType, "whiteType");
        QTEST(p.illuminant, "illuminant");
        QFETCH(double, whiteX);
        QFETCH(double, whiteY);
        // Only a fixed white (type 3) carries x and y worth comparing.
        if (p.whiteType == 3) {
            QCOMPARE(p.whiteX, whiteX);
            QCOMPARE(p.whiteY, whiteY);
        }
        QTEST(p.cam02, "cam02");
        QTEST(p.contrast, "contrast");
        QTEST(p.displayType, "displayType");

        const QMap<QString, QString> dictionary
            = toQMap(VnxProfileDisplayParamsGetDictTagMap(params, nullptr));
        QCOMPARE(dictionary.value(QStringLiteral("CreatorApp")), QStringLiteral("TintoroDisplay"));
        QCOMPARE(dictionary.value(QStringLiteral("MeasuredAmbient")), QStringLiteral("215.5"));
        // The attributes written into the parameters are the branch's own attribute map.
        QCOMPARE(attributesOf(params), branch->getAttributeMap());

        // The display profile object takes what the preset built.
        QVERIFY(branch->getDisplayProfileObject());
    }

    void settingsChooseVersionToneAndTargetHitting_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("version2");
        QTest::addColumn<bool>("hitTarget");
        QTest::addColumn<int>("gamma");
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("builtGamma");
        QTest::addColumn<bool>("srgb");
        // The version-2 setting gives version 2 for the default preset; NTSC is built as version 2
        // even with the setting off.
        QTest::newRow("v2 wanted")
            << "DEFAULT" << true << false << int(Gamma22) << 2 << 2.2 << false;
        QTest::newRow("video keeps v2")
            << "NTSC" << false << false << int(Gamma22) << 2 << 2.2 << false;
        QTest::newRow("1.8") << "ADVANCED" << false << true << int(Gamma18) << 4 << 1.8 << false;
        // Gamma 2.0 is built as 2.2.
        QTest::newRow("2.0 is 2.2")
            << "ADVANCED" << false << true << int(Gamma20) << 4 << 2.2 << false;
        // With sRGB the sRGB flag is set, and the gamma value is not checked.
        QTest::newRow("sRGB") << "ADVANCED" << false << false << int(GammaSRGB) << 4 << 2.2 << true;
    }

    void settingsChooseVersionToneAndTargetHitting()
    {
        QFETCH(QString, key);
        QFETCH(bool, version2);
        QFETCH(bool, hitTarget);
        QFETCH(int, gamma);
        BroltSettings *settings = BroltSettings::getInstance();
        settings->setVersion2DisplayProfile(version2);
        settings->setTargetLuminosity(hitTarget);
        settings->setGamma(eGamma(gamma));

        auto branch = newBranch();
        branch->getDisplayPresetList();
        branch->setDisplayPreset(key);
        VnxProfileParams *params = branch->getProfileParamsRef();
        QVERIFY(params);
        QTEST(VnxProfileDisplayParamsGetProfileVersion(params, nullptr), "version");
        QCOMPARE(VnxProfileDisplayParamsGetHitTargetLuminosity(params, nullptr), hitTarget);
        QFETCH(bool, srgb);
        QCOMPARE(VnxProfileDisplayParamsGetUseSRGBGamma(params, nullptr), srgb);
        if (!srgb)
            QTEST(VnxProfileDisplayParamsGetGamma(params, nullptr), "builtGamma");
    }

    // A choice changed after the parameters were first built reaches the next build.
    void parametersFollowEveryLaterChange()
    {
        auto branch = newBranch();
        branch->getDisplayPresetList();
        branch->setDisplayPreset(QStringLiteral("ADVANCED"));
        // The first build happens before the changes below, so the second build must take them in.
        QVERIFY(branch->getProfileParamsRef());

        branch->setWhitePoint(WhitePointD50);
        branch->setFlareCorrection(true);
        branch->ambientLux = 80.0;
        branch->measuredLuminance = 160.0;
        // The second build carries D50, flare On, and luminance and ambient written without
        // decimals, as 160 and 80.
        VnxProfileParams *params = branch->getProfileParamsRef();
        QVERIFY(params);
        QCOMPARE(VnxProfileDisplayParamsGetWhitePointCIEIlluminant(params, nullptr),
            int(kVnxIlluminantD50));
        const QMap<QString, QString> attributes = attributesOf(params);
        QCOMPARE(attributes.value(QStringLiteral("FlareCompensation")), QStringLiteral("On"));
        QCOMPARE(attributes.value(QStringLiteral("MeasuredLuminance")), QStringLiteral("160"));
        QCOMPARE(toQMap(VnxProfileDisplayParamsGetDictTagMap(params, nullptr))
                     .value(QStringLiteral("MeasuredAmbient")),
            QStringLiteral("80"));
    }

    void withoutAUsableDisplayThereAreNoParameters()
    {
        auto branch = newBranch();
        // Index 7 has no monitor entry, so building parameters fails with a logged error, and the
        // profile object cannot be made from null parameters.
        branch->setMonitorIndex(7);
        branch->getDisplayPresetList();
        branch->setDisplayPreset(QStringLiteral("DEFAULT"));
        LogTail log;
        QVERIFY(!branch->getProfileParamsRef());
        QVERIFY(log.has(QStringLiteral("VnxGEt_mmod_TagInfo() failed, error = 8.")));
        QVERIFY(!branch->getDisplayProfileObject());
        QVERIFY(log.has(
            QStringLiteral("Cannot init display profile object with NULL params reference.")));
    }

    void whitePointValuesAreCompleted()
    {
        DisplayPreset preset(
            QStringLiteral("p"), QStringLiteral("p"), QStringLiteral("P"), nullptr);
        preset.setWhitePoint(WhitePointD65);
        PatchMeasurementData white;
        // D65 fills XYZ with X = 0.9504285 and Z = 1.0889004, compared at seven decimals through
        // qRound64 of the value times 1e7.
        QVERIFY(preset.whitePointValue(white));
        QCOMPARE(qRound64(white.xyz[0] * 1e7), qint64(9504285));
        QCOMPARE(qRound64(white.xyz[2] * 1e7), qint64(10889004));

        PatchMeasurementData yxy;
        yxy.yxy[0] = 1.0;
        yxy.yxy[1] = 0.313;
        yxy.yxy[2] = 0.329;
        // From Y 1, x 0.313 and y 0.329, X = x*Y/y = 0.9513678 and Z = (1-x-y)*Y/y = 0.358/0.329 =
        // 1.0881459.
        QVERIFY(preset.setWhitePointValue(yxy));
        QCOMPARE(qRound64(yxy.xyz[0] * 1e7), qint64(9513678));
        QCOMPARE(qRound64(yxy.xyz[2] * 1e7), qint64(10881459));

        LogTail log;
        PatchMeasurementData flat;
        flat.yxy[0] = 1.0;
        flat.yxy[1] = 0.3;
        flat.yxy[2] = 0.0005;
        // A y of 0.0005 is refused, and so is an all-zero XYZ; the three log lines checked below
        // are written across these calls.
        QVERIFY(!preset.setWhitePointValue(flat));
        PatchMeasurementData black;
        black.xyz[0] = black.xyz[1] = black.xyz[2] = 0.0;
        QVERIFY(!preset.setWhitePointValue(black));
        preset.setWhitePoint(WhitePointNative);
        // After switching to native, the value read back is still the last one accepted, with x
        // 0.313.
        QVERIFY(preset.whitePointValue(white));
        QCOMPARE(white.yxy[1], 0.313);
        QVERIFY(log.has(QStringLiteral("Cannot convert Yxy to XYZ when y == 0.")));
        QVERIFY(log.has(QStringLiteral("Cannot convert XYZ to Yxy when XYZ == (0, 0, 0).")));
        QVERIFY(log.has(QStringLiteral("No whitepoint value.")));
    }

    void attributesGoOutAndComeBack()
    {
        auto branch = newBranch();
        // A fresh branch reports flare Off and luminance 0, with no white point entry.
        QCOMPARE(branch->getAttributeMap(),
            (QMap<QString, QString> {{"FlareCompensation", "Off"}, {"MeasuredLuminance", "0"}}));

        branch->getDisplayPresetList();
        branch->setDisplayPreset(QStringLiteral("ADVANCED"));
        branch->setFlareCorrection(true);
        branch->measuredLuminance = 160.0;
        PatchMeasurementData white;
        white.yxy[0] = 1.0;
        white.yxy[1] = 0.3127;
        white.yxy[2] = 0.329;
        branch->setWhitePointValue(white);
        QCOMPARE(branch->getAttributeMap(),
            (QMap<QString, QString> {{"FlareCompensation", "On"}, {"MeasuredLuminance", "160"},
                {"MeasuredWhitePoint", "1;0.3127;0.329"}}));

        LogTail log;
        // The lower-case on does not turn flare on, 95.5 is read as a number, and the two-part
        // white is refused with a logged error while the previous white, x 0.3127, is kept.
        branch->updateFromAttributeMap({{"FlareCompensation", "on"}, {"MeasuredLuminance", "95.5"},
            {"MeasuredWhitePoint", "1;0.3"}});
        QCOMPARE(branch->doFlareCorrection(), false);
        QCOMPARE(branch->measuredLuminance, 95.5);
        QVERIFY(log.has(QStringLiteral("Error reading white point value.")));
        QVERIFY(branch->whitePointValue(white));
        QCOMPARE(white.yxy[1], 0.3127);

        // Three parts are accepted and replace the white.
        branch->updateFromAttributeMap({{"MeasuredWhitePoint", "1;0.32;0.33"}});
        QVERIFY(branch->whitePointValue(white));
        QCOMPARE(white.yxy[1], 0.32);
        QCOMPARE(white.yxy[2], 0.33);
    }

    void choicesComeFromAnotherProfilesParameters()
    {
        auto source = newBranch();
        source->ambientLux = 42.0;
        source->getDisplayPresetList();
        source->setDisplayPreset(QStringLiteral("NTSC"));
        source->setFlareCorrection(true);
        VnxProfileParams *params = source->getProfileParamsRef();
        QVERIFY(params);

        auto branch = newBranch();
        // Null parameters give the DEFAULT preset with a D65 white.
        branch->updateFromProfileRef(nullptr);
        QCOMPARE(branch->currentPreset()->keyName, QStringLiteral("DEFAULT"));
        QCOMPARE(branch->whitePoint(), WhitePointD65);

        // The NTSC parameters leave the preset as DEFAULT but bring a target of 80, ambient 42,
        // and a fixed Yxy white. With Y 1, X = x/y = 0.31/0.316.
        branch->updateFromProfileRef(params);
        QCOMPARE(branch->displayPresetName(), QStringLiteral("DEFAULT"));
        QCOMPARE(branch->targetLuminance(), 80.0);
        QCOMPARE(branch->isNativeLuminance(), false);
        QCOMPARE(branch->ambientLux, 42.0);
        QCOMPARE(branch->whitePoint(), WhitePointYxy);
        PatchMeasurementData white;
        QVERIFY(branch->whitePointValue(white));
        QCOMPARE(white.yxy[1], 0.31);
        // Both forms describe the white read, not the one the preset held before.
        QCOMPARE(white.xyz[0], 0.31 / 0.316);
        QCOMPARE(branch->printSimulation(), false);
        QCOMPARE(branch->doFlareCorrection(), true);

        // Parameters with an XYZ white, luminance type 2 and CIECAM02. They give an XYZ white
        // whose x is X/(X+Y+Z) = 0.95/3.04, native luminance, and print simulation on.
        VnxProfileParams *xyzWhite = VnxProfileDisplayParamsCreate(nullptr);
        VnxProfileDisplayParamsSetWhiteXYZ(xyzWhite, 0.95, 1.0, 1.09, nullptr);
        VnxProfileDisplayParamsSetLuminanceType(xyzWhite, 2, nullptr);
        VnxProfileDisplayParamsSetUseCIECAM02(xyzWhite, true, nullptr);
        branch->updateFromProfileRef(xyzWhite);
        VnxProfileDisplayParamsRelease(xyzWhite);
        QCOMPARE(branch->whitePoint(), WhitePointXYZ);
        QVERIFY(branch->whitePointValue(white));
        QCOMPARE(white.xyz[2], 1.09);
        QCOMPARE(white.yxy[1], 0.95 / 3.04);
        QCOMPARE(branch->isNativeLuminance(), true);
        QCOMPARE(branch->printSimulation(), true);
    }

    void resetGivesAFreshObjectAndRecord()
    {
        auto branch = newBranch();
        branch->getDisplayPresetList();
        branch->setDisplayPreset(QStringLiteral("DEFAULT"));
        VnxDisplayProfileObject *object = branch->getDisplayProfileObject();
        QVERIFY(object);
        // A second call returns the same object rather than building a new one.
        QCOMPARE(branch->getDisplayProfileObject(), object);
        QList<PatchInfo> first;
        QVERIFY(DisplayProfileWrapper::getNextDisplayTarget(object, first));
        QVERIFY(!first.isEmpty());
        CxfIO *record = branch->getCxfIORef();
        double rgb[3] = {255, 255, 255};
        VnxColor *color = VnxColorCreate(rgb, 3, kVnxColorSpaceRGB, nullptr, nullptr);
        // Adds one color group named Targets to the branch's CxF record.
        QVERIFY(record->addColors(&color, 1, QStringLiteral("Targets"), nullptr));
        VnxColorRelease(color);

        // A copy taken before the reset (as the record store takes one) stays usable.
        const DisplayBranchData copy = *branch;
        // Reset clears the preset and the monitor index and leaves an empty record.
        branch->reset();
        QVERIFY(!branch->currentPreset());
        QCOMPARE(branch->monitorIndex(), -1);
        QStringList groups;
        QVERIFY(branch->getCxfIORef()->getObjectTypes(groups));
        QVERIFY(groups.isEmpty());
        QStringList copyGroups;
        QVERIFY(const_cast<DisplayBranchData &>(copy).getCxfIORef()->getObjectTypes(copyGroups));
        QCOMPARE(copyGroups, QStringList {QStringLiteral("Targets")});

        // After choosing again, the rebuilt object starts with as many patches as the first one
        // did.
        branch->setMonitorIndex(0);
        branch->getDisplayPresetList();
        branch->setDisplayPreset(QStringLiteral("DEFAULT"));
        QList<PatchInfo> again;
        QVERIFY(
            DisplayProfileWrapper::getNextDisplayTarget(branch->getDisplayProfileObject(), again));
        QCOMPARE(again.size(), first.size());
    }

    void initDisplayProfileObjectStartsTheRoundsOver()
    {
        auto branch = newBranch();
        branch->getDisplayPresetList();
        branch->setDisplayPreset(QStringLiteral("DEFAULT"));
        QList<PatchInfo> first;
        QVERIFY(
            DisplayProfileWrapper::getNextDisplayTarget(branch->getDisplayProfileObject(), first));
        // Reinitializing starts the targets over, so the first target repeats with the same size
        // and first color.
        branch->initDisplayProfileObject();
        QList<PatchInfo> again;
        QVERIFY(
            DisplayProfileWrapper::getNextDisplayTarget(branch->getDisplayProfileObject(), again));
        QCOMPARE(again.size(), first.size());
        QCOMPARE(again.first().color, first.first().color);
    }
};

TINTORO_ENGINE_TEST_MAIN(DisplayBranchDataTest)
#include "tst_displaybranchdata.moc"
