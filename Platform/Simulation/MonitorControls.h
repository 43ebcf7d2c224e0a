#pragma once

#include "PanelControls.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <array>

// A monitor's own controls and how they act on its panel.
//
// Read from a display's "controls" section (every key optional):
//   "brightness", "contrast"  settings 0..100
//   "backlight"               setting 0..100 of the monitor's own backlight control (scales
//                             the backlight; 100 when the monitor has none)
//   "gains"                   [red, green, blue] settings 0..100
//   "presets"                 {"name": [red, green, blue], ...}: gain settings a preset selects
//   "preset"                  the selected preset ("" for the user gains)
//   "brightnessActsOn"        "backlight" (LCD: brightness dims the backlight) or "offset"
//                             (brightness lifts the signal)
//   "backlightRange"          [at 0, at 100]: backlight share the brightness range spans
//   "offsetRange"             [at 0, at 100]: signal lift the brightness range spans
//   "contrastNominal"         the contrast setting that leaves the signal unchanged
class MonitorControls
{
public:
    static bool fromJson(const QJsonObject &controls, MonitorControls &out, QString *error);

    // Takes over the settings present in `settings` ("brightness", "contrast", "backlight",
    // "gains", "preset"); values out of range or of the wrong type are ignored.
    void applySettings(const QJsonObject &settings);

    double brightness() const { return m_brightness; }
    double contrast() const { return m_contrast; }
    double backlight() const { return m_backlight; }
    QString preset() const { return m_preset; }
    // The gains in force: the preset's when one is selected, else the user gains.
    std::array<double, 3> effectiveGains() const;

    // The panel's controls for these settings and the backlight level 0..1 of the display.
    PanelControls panelControls(double backlightLevel = 1.0) const;

private:
    double m_brightness = 100.0;
    double m_contrast = 50.0;
    double m_backlight = 100.0;
    std::array<double, 3> m_gains {{100.0, 100.0, 100.0}};
    QMap<QString, std::array<double, 3>> m_presets;
    QString m_preset;
    bool m_brightnessOnBacklight = true;
    double m_backlightRange[2] = {1.0, 1.0};
    double m_offsetRange[2] = {0.0, 0.0};
    double m_contrastNominal = 50.0;
};
