#pragma once

#include "BroltSettings.h"
#include "DisplayBranchData.h"
#include "DisplayProfileWrapper.h"
#include "EngineTestSupport.h"
#include "IProfileStore.h"
#include "PatchInfo.h"
#include "ProfileCreateThread.h"
#include "ProfileFileUtility.h"
#include "SimulatedPanel.h"
#include "SystemServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

// One display of a test world.
struct WorldDisplay
{
    QString name;
    bool primary = false;
    bool mirrored = false;
};

// Writes a world whose displays are copies of the default world's first display with the given
// names, makes it the world of this process and starts the services over on it.
inline bool useWorld(const QList<WorldDisplay> &displays)
{
    QFile original(QStringLiteral(TINTORO_DEFAULT_WORLD));
    if (!original.open(QIODevice::ReadOnly))
        return false;
    QJsonObject world = QJsonDocument::fromJson(original.readAll()).object();
    const QJsonObject model = world.value(QStringLiteral("displays")).toArray().first().toObject();
    QJsonArray list;
    for (int i = 0; i < displays.size(); ++i) {
        QJsonObject display = model;
        display.insert(QStringLiteral("key"), QStringLiteral("display%1").arg(i));
        display.insert(QStringLiteral("name"), displays.at(i).name);
        display.insert(QStringLiteral("geometry"), QJsonArray {i * 1920, 0, 1920, 1200});
        display.insert(QStringLiteral("screen"), i);
        display.insert(QStringLiteral("primary"), displays.at(i).primary);
        display.insert(QStringLiteral("mirrorOf"),
            displays.at(i).mirrored && i > 0 ? QJsonValue(QStringLiteral("display0"))
                                             : QJsonValue());
        list.append(display);
    }
    world.insert(QStringLiteral("displays"), list);
    QJsonObject instrument = world.value(QStringLiteral("instrument")).toObject();
    instrument.insert(QStringLiteral("display"), QStringLiteral("display0"));
    world.insert(QStringLiteral("instrument"), instrument);
    const QString path = QString::fromLocal8Bit(qgetenv("TINTORO_SIM_WORLD"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(world).toJson()) < 0)
        return false;
    file.close();
    // A new world starts without the last one's default profiles and tables.
    QDir state(QString::fromLocal8Bit(qgetenv("TINTORO_SIM_STATE")));
    if (!state.removeRecursively() || !QDir().mkpath(state.path()))
        return false;
    SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
    return true;
}

// The settings a profile is built for, as the settings pages would leave them.
struct ProfileChoices
{
    QString deviceName = QStringLiteral("ColorView 24");
    QString presetKey = QStringLiteral("ADVANCED");
    WhitePoint whitePoint = WhitePointD65;
    double luminance = 120.0; // -1: native
    bool flare = false;
    bool printSimulation = true;
    double ambientLux = 0.0;
};

// A display profile built the way a calibration run builds and saves it: the simulated panel
// measured round by round, then built and saved on the profile-create thread. The path is
// empty when any step fails.
inline QString buildEngineProfile(const ProfileChoices &choices)
{
    SimulatedPanel panel;
    if (!panel.load())
        return QString();
    PatchInfo::registerMetaType();
    DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
    branch.setMonitorIndex(0);
    branch.deviceName = choices.deviceName;
    branch.getDisplayPresetList();
    branch.setDisplayPreset(choices.presetKey);
    branch.setWhitePoint(choices.whitePoint);
    branch.setNativeLuminance(choices.luminance < 0);
    if (choices.luminance > 0)
        branch.setTargetLuminance(choices.luminance);
    branch.setFlareCorrection(choices.flare);
    branch.setPrintSimulation(choices.printSimulation);
    branch.ambientLux = choices.ambientLux;
    branch.measuredLuminance = panel.read(Qt::white).xyz[1];
    for (int round = 0; round < 4; ++round) {
        QList<PatchInfo> patches;
        if (!DisplayProfileWrapper::getNextDisplayTarget(branch.getDisplayProfileObject(), patches))
            return QString();
        if (patches.isEmpty())
            break;
        panel.measure(patches);
        if (!DisplayProfileWrapper::setDisplayMeasurements(branch.getDisplayProfileObject(),
                branch.getCxfIORef(), branch.getProfileParamsRef(), patches))
            return QString();
    }
    if (choices.flare) {
        branch.flareMeasurements = {panel.read(Qt::black), panel.read(Qt::black)};
        DisplayProfileWrapper::setFlareMeasurements(branch.getDisplayProfileObject(),
            branch.getCxfIORef(), branch.getProfileParamsRef(), branch.flareMeasurements,
            branch.ambientLux);
    }
    branch.profileName = ProfileFileUtility::profileFileName(branch);
    branch.profilePath = ProfileFileUtility::profileFilePath(branch.profileName);
    branch.profileDate = QDateTime::currentDateTime();
    ProfileCreateThread thread(nullptr);
    QList<bool> results;
    QObject::connect(&thread, &ProfileCreateThread::sgProfileCreationComplete,
        [&results](bool ok) { results << ok; });
    thread.startCreateDisplayProfileThread(branch);
    // The build runs on its own thread; its answer is queued to this one.
    if (!QTest::qWaitFor([&results] { return !results.isEmpty(); }, 60000))
        return QString();
    thread.waitForThreadStop();
    return results.first() && QFile::exists(branch.profilePath) ? branch.profilePath : QString();
}

// Makes the profile the display's default, as an installed profile is.
inline bool setDefaultProfile(int displayId, const QString &path)
{
    return SystemServices::instance().profileStore().setDefaultProfile(displayId, path);
}

// A copy of the profile whose embedded CxF record is gone: its tag is renamed in the tag table,
// so the profile keeps its white and luminance but carries no settings. Empty on failure.
inline QString copyWithoutEmbeddedRecord(const QString &path, const QString &copyPath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // The tag table starts at byte 128 (a count, then 12 bytes a tag) and precedes the data.
    const int tag = bytes.indexOf("VCxF", 132);
    if (tag < 0)
        return QString();
    bytes.replace(tag, 4, "zzzz");
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(bytes) != bytes.size())
        return QString();
    return copyPath;
}
