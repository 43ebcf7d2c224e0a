#pragma once

#include "../Common/InstrumentConversation.h"
#include "../Common/TestHome.h"
#include "../VarnexDevice/SimulatedWorldFixture.h"
#include "EngineTestSupport.h"

#include <BaseWizardPageModel.h>
#include <BroltSettings.h>
#include <ColorTransform.h>
#include <DeviceProfileRecordManager.h>
#include <DeviceProfileRecordWriter.h>
#include <DisplayBranchData.h>
#include <DisplaySimulation.h>
#include <IDeviceDialModel.h>
#include <InstrumentWorld.h>
#include <KeloD3Driver.h>
#include <KeloD3PatchesMeasurementModel.h>
#include <KeloD3SDKWrapper.h>
#include <Logger.h>
#include <MeasurementLogger.h>
#include <MonitorInfo.h>
#include <PanelModel.h>
#include <PathHandler.h>
#include <ScreenPatchesPainter.h>
#include <Utilities.h>
#include <World.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

// One display run against the simulated world: the branch with the instrument's display
// chosen and the easy preset, the colorimeter's driver, the shared measurer and painter, and
// the parent page model every view gets. The measurer's settle time is recorded, not slept.
struct MeasuringRig
{
    explicit MeasuringRig(Utilities &utilities)
        : branch(BroltSettings::getInstance(), &utilities)
        , records(new DeviceProfileRecordWriter)
        , parentModel(branch)
        , painter(Logger::getInstance(DISPLAY_LOGGER))
    {
        PathHandler::setPath("IMAGES", QCoreApplication::applicationDirPath() + "/share/Images");
        monitor.monitorDisplayName = QStringLiteral("ColorView 24");
        monitor.monitorIndex = 0;
        monitor.monitorMatrixCalibration = QStringLiteral("Generic Type 9");
        branch.monitorsInfo.append(&monitor);
        branch.setMonitorIndex(0);
        branch.deviceName = monitor.monitorDisplayName;
        branch.getDisplayPresetList();
        branch.setDisplayPreset(DisplayBranchData::PRESET_KEYNAME_DEFAULT);
        wrapper = new KeloD3SDKWrapper(BroltSettings::getInstance(), utilities, &branch);
        driver = std::make_unique<KeloD3Driver>(wrapper);
        driver->initializeDriver(DeviceKeloD3);
        measurer = std::make_unique<KeloD3PatchesMeasurementModel>(branch, &records, driver.get(),
            &transform, MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), &utilities);
        measurer->setSleeper([this](unsigned long ms) { waits.append(int(ms)); });
    }

    MonitorInfo monitor;
    DisplayBranchData branch;
    DeviceProfileRecordManager records;
    ColorTransform transform;
    BaseWizardPageModel parentModel;
    ScreenPatchesPainter painter;
    KeloD3SDKWrapper *wrapper; // the driver's
    std::unique_ptr<KeloD3Driver> driver;
    std::unique_ptr<KeloD3PatchesMeasurementModel> measurer;
    QList<int> waits;
};

// The XYZ the test world's panel gives a colour, worked out without the instrument.
struct TruePanel
{
    explicit TruePanel(const SimulatedWorldFixture &world)
    {
        World w;
        World::load(world.worldPath(), w, nullptr);
        PanelModel::fromJson(w.displays().at(0).panel, panel, nullptr);
    }
    QVector<double> xyz(const QColor &c) const
    {
        const auto t = DisplaySimulation(panel, {}, {}, RoomLight())
                           .radiance(c.red(), c.green(), c.blue())
                           .tristimulus();
        return {t.X, t.Y, t.Z};
    }
    PanelModel panel;
};

// Answers every modal message box as a user would, noting its title and text.
class MessageBoxCloser : public QObject
{
public:
    MessageBoxCloser()
    {
        connect(&_timer, &QTimer::timeout, this, [this] {
            auto box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes.append({box->windowTitle(), box->text()});
            staysOnTop.append(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            if (whileOpen)
                whileOpen();
            if (QAbstractButton *button = box->buttons().value(0))
                button->click();
            else
                box->done(0);
        });
        _timer.start(5);
    }

    QList<QPair<QString, QString>> boxes;
    QList<bool> staysOnTop;
    // Runs while a box is open, before it is answered.
    std::function<void()> whileOpen;

private:
    QTimer _timer;
};

// Lets the instrument answer everything queued and the pages take in what it said.
inline void settleInstrument()
{
    for (int i = 0; i < 8; ++i) {
        InstrumentConversation::pump();
        QCoreApplication::processEvents();
    }
}

// The dial model the ambient and flare pages are built with; they never ask it.
class FakeDialModel : public IDeviceDialModel
{
public:
    QList<DeviceDialPosition> getCalibrationAllowedExitPositions() override
    {
        return {DialEmissive};
    }
    DeviceDialPosition getAmbientAllowedExitPosition() override { return DialAmbient; }
};
