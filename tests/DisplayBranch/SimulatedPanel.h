/*
 * The first display of the world file is loaded once, and readings are computed from it
 * afterwards; read and measure assume load returned true. The simulation is built from the panel
 * model plus, when present and parsable, the monitor controls' panel settings, with no video LUT.
 * Each reading fills both XYZ and Yxy.
 */
#pragma once

#include "PatchInfo.h"

#include <DisplaySimulation.h>
#include <World.h>

#include <QList>

// The first display of the simulated world as the colorimeter sees it, computed from its panel
// model and monitor controls without a video LUT.
class SimulatedPanel
{
public:
    bool load()
    {
        World world;
        if (!World::load(World::worldFilePath(), world, nullptr) || world.displays().isEmpty())
            return false;
        const World::Display &display = world.displays().first();
        PanelModel panel;
        if (!PanelModel::fromJson(display.panel, panel, nullptr))
            return false;
        PanelControls controls;
        MonitorControls monitor;
        // Missing or unparsable controls do not fail the load; the panel is simulated with default
        // PanelControls instead.
        if (!display.controls.isEmpty()
            && MonitorControls::fromJson(display.controls, monitor, nullptr))
            controls = monitor.panelControls();
        _display = DisplaySimulation(panel, controls, {}, RoomLight());
        return true;
    }

    PatchMeasurementData read(const QColor &color) const
    {
        const ColorMath::Xyz xyz
            = _display.radiance(color.red(), color.green(), color.blue()).tristimulus();
        const ColorMath::Yxy yxy = ColorMath::toYxy(xyz);
        PatchMeasurementData reading;
        reading.xyz[0] = xyz.X;
        reading.xyz[1] = xyz.Y;
        reading.xyz[2] = xyz.Z;
        // ColorMath::Yxy's fields are placed luminance first, then the x and y chromaticity.
        reading.yxy[0] = yxy.Y;
        reading.yxy[1] = yxy.x;
        reading.yxy[2] = yxy.y;
        return reading;
    }

    void measure(QList<PatchInfo> &patches) const
    {
        for (PatchInfo &patch : patches)
            patch.setMeasuredColor(read(patch.color));
    }

private:
    DisplaySimulation _display;
};
