/*
 * Implements the simulated patch display and instrument. Each patch advances the clock by 200 ms,
 * and each reading advances it by 250 ms. A reading computes light from the world's panel model
 * together with the state folder's current monitor settings and gamma table, so whatever the
 * library wrote to the simulated monitor shows up in the next reading.
 */
#include "SimulatedCalibrationCallbacks.h"

#include <DisplaySimulation.h>
#include <MonitorControls.h>
#include <PanelModel.h>
#include <RoomLight.h>
#include <VirtualClock.h>
#include <WorldState.h>

bool SimulatedPatchDisplay::DisplayPatchColor(bool)
{
    ++patches;
    if (m_clock)
        m_clock->sleepMicroseconds(200000);
    return true;
}

SimulatedInstrument::SimulatedInstrument(const SimulatedPatchDisplay &display, const World &world,
    const QString &stateFolder, const QString &patchesOn, const QString &instrumentOn,
    IDdcClock *clock)
    : instrumentOn(instrumentOn)
    , patchesOn(patchesOn)
    , m_display(display)
    , m_world(world)
    , m_stateFolder(stateFolder)
    , m_clock(clock)
{ }

dYxy SimulatedInstrument::light(const QString &key, int red, int green, int blue) const
{
    const World::Display *display = m_world.display(key);
    PanelModel panel;
    MonitorControls controls;
    // A missing display, or a panel or controls that do not parse, reads as black with Y 0.
    if (!display || !PanelModel::fromJson(display->panel, panel, nullptr)
        || !MonitorControls::fromJson(display->controls, controls, nullptr))
        return dYxy {0.0, 0.0, 0.0};
    WorldState state(m_stateFolder);
    QJsonObject settings;
    // Settings saved in the state override the world's controls, for this display only.
    if (state.readSection(QStringLiteral("controls"), settings))
        controls.applySettings(settings.value(key).toObject());
    QVector<quint16> lut;
    state.gammaTable(key, lut);
    const DisplaySimulation simulation(panel, controls.panelControls(), lut, RoomLight());
    const ColorMath::Yxy yxy
        = ColorMath::toYxy(simulation.radiance(red, green, blue).tristimulus());
    return dYxy {yxy.Y, yxy.x, yxy.y};
}

int SimulatedInstrument::MeasureYxy(dYxy *reading, short)
{
    // The refusal check comes before counting. With abortAfter 5, calls at readings 0 to 4 give
    // readings, and every later call returns 0 with readings left at 5; only the first refusal's
    // time is kept.
    if (abortAfter >= 0 && readings >= abortAfter) {
        const auto *clock = dynamic_cast<VirtualClock *>(m_clock);
        if (clock && refusedAtMicroseconds < 0)
            refusedAtMicroseconds = static_cast<long long>(clock->nowMicroseconds());
        return 0;
    }
    // Once instrumentOn differs from patchesOn, each later reading takes that display's mid grey
    // instead of the patch.
    if (leaveAfter >= 0 && readings >= leaveAfter)
        instrumentOn = QStringLiteral("laptop");
    ++readings;
    if (m_clock)
        m_clock->sleepMicroseconds(250000);
    // Off the patches' display the instrument sees that display's steady mid grey.
    *reading = instrumentOn == patchesOn ? light(instrumentOn, m_display.m_sPatchRed,
                   m_display.m_sPatchGreen, m_display.m_sPatchBlue)
                                         : light(instrumentOn, 128, 128, 128);
    if (afterReading)
        afterReading(readings);
    return 1;
}
