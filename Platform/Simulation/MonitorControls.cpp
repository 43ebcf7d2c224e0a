/*
 * Reads a monitor's controls from JSON, updates its settings later and maps them onto
 * PanelControls. fromJson fills a fresh object and copies it to out only when every check passed,
 * so out is untouched on failure; applySettings changes the object in place and skips bad values
 * silently. panelControls turns brightness into a backlight share or a signal offset, scales the
 * backlight by the setting and the display's level, divides contrast by its nominal and takes the
 * gains from the selected preset or the user gains.
 */
#include "MonitorControls.h"

#include <QJsonArray>

namespace {

bool readSetting(const QJsonValue &v, double &out)
{
    // Non-numbers and values outside 0..100 are refused; out is written only on success.
    if (!v.isDouble() || v.toDouble() < 0.0 || v.toDouble() > 100.0)
        return false;
    out = v.toDouble();
    return true;
}

bool readGains(const QJsonValue &v, std::array<double, 3> &out)
{
    const QJsonArray a = v.toArray();
    std::array<double, 3> g;
    // The gains go to g first and are copied only when all three are valid, so a bad array leaves
    // out as it was.
    if (a.size() != 3)
        return false;
    for (int c = 0; c < 3; ++c) {
        if (!readSetting(a[c], g[c]))
            return false;
    }
    out = g;
    return true;
}

bool readRange(const QJsonValue &v, double (&out)[2], double low, double high)
{
    const QJsonArray a = v.toArray();
    // Both bounds are inclusive; the order of the two values is not checked, so [1, 0] runs the
    // range downwards.
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        return false;
    for (int i = 0; i < 2; ++i) {
        if (a[i].toDouble() < low || a[i].toDouble() > high)
            return false;
    }
    out[0] = a[0].toDouble();
    out[1] = a[1].toDouble();
    return true;
}

} // namespace

bool MonitorControls::fromJson(const QJsonObject &controls, MonitorControls &out, QString *error)
{
    MonitorControls m;
    QString fault;
    // Every check runs, but only the first failure's text is kept, prefixed with "controls: ".
    auto check = [&](bool ok, const char *text) {
        if (!ok && fault.isEmpty())
            fault = QStringLiteral("controls: ") + QLatin1String(text);
    };
    auto has = [&](const char *key) { return controls.contains(QLatin1String(key)); };

    if (has("brightness"))
        check(readSetting(controls.value(QStringLiteral("brightness")), m.m_brightness),
            "\"brightness\" must be 0..100");
    if (has("contrast"))
        check(readSetting(controls.value(QStringLiteral("contrast")), m.m_contrast),
            "\"contrast\" must be 0..100");
    if (has("backlight"))
        check(readSetting(controls.value(QStringLiteral("backlight")), m.m_backlight),
            "\"backlight\" must be 0..100");
    if (has("gains"))
        check(readGains(controls.value(QStringLiteral("gains")), m.m_gains),
            "\"gains\" must be three settings 0..100");
    // A missing "presets" reads as an empty object; an invalid preset is still inserted, but the
    // parse then fails as a whole.
    const QJsonObject presets = controls.value(QStringLiteral("presets")).toObject();
    for (auto it = presets.begin(); it != presets.end(); ++it) {
        std::array<double, 3> g;
        check(readGains(it.value(), g), "each preset must be three gain settings 0..100");
        m.m_presets.insert(it.key(), g);
    }
    m.m_preset = controls.value(QStringLiteral("preset")).toString();
    // Checked after the presets are read, so the name must be one of the same object's presets.
    check(m.m_preset.isEmpty() || m.m_presets.contains(m.m_preset), "\"preset\" names no preset");
    const QString actsOn
        = controls.value(QStringLiteral("brightnessActsOn")).toString(QStringLiteral("backlight"));
    check(actsOn == QLatin1String("backlight") || actsOn == QLatin1String("offset"),
        "\"brightnessActsOn\" must be \"backlight\" or \"offset\"");
    m.m_brightnessOnBacklight = actsOn == QLatin1String("backlight");
    if (has("backlightRange"))
        check(readRange(
                  controls.value(QStringLiteral("backlightRange")), m.m_backlightRange, 0.0, 1.0),
            "\"backlightRange\" must be two shares 0..1");
    if (has("offsetRange"))
        check(readRange(controls.value(QStringLiteral("offsetRange")), m.m_offsetRange, -0.5, 0.5),
            "\"offsetRange\" must be two lifts -0.5..0.5");
    if (has("contrastNominal")) {
        double nominal = 0.0;
        // The contrast setting is divided by it: below 1 the signal would be multiplied
        // out of all proportion.
        check(readSetting(controls.value(QStringLiteral("contrastNominal")), nominal)
                && nominal >= 1.0,
            "\"contrastNominal\" must be 1..100");
        // An invalid value leaves the nominal at its default of 50; the parse fails anyway.
        m.m_contrastNominal = nominal >= 1.0 ? nominal : m.m_contrastNominal;
    }
    if (!fault.isEmpty()) {
        if (error)
            *error = fault;
        return false;
    }
    out = m;
    return true;
}

void MonitorControls::applySettings(const QJsonObject &settings)
{
    readSetting(settings.value(QStringLiteral("brightness")), m_brightness);
    readSetting(settings.value(QStringLiteral("contrast")), m_contrast);
    readSetting(settings.value(QStringLiteral("backlight")), m_backlight);
    readGains(settings.value(QStringLiteral("gains")), m_gains);
    const QJsonValue preset = settings.value(QStringLiteral("preset"));
    // Only a string is taken: an unknown name is ignored and the empty string selects the user
    // gains.
    if (preset.isString() && (preset.toString().isEmpty() || m_presets.contains(preset.toString())))
        m_preset = preset.toString();
}

std::array<double, 3> MonitorControls::effectiveGains() const
{
    // The name always has an entry, as fromJson and applySettings accept only names found in
    // m_presets.
    return m_preset.isEmpty() ? m_gains : m_presets.value(m_preset);
}

PanelControls MonitorControls::panelControls(double backlightLevel) const
{
    PanelControls p;
    const double t = m_brightness / 100.0;
    if (m_brightnessOnBacklight)
        p.backlight = m_backlightRange[0] + t * (m_backlightRange[1] - m_backlightRange[0]);
    else
        p.offset = m_offsetRange[0] + t * (m_offsetRange[1] - m_offsetRange[0]);
    // Applied on both paths: a share of 0.6, level 0.5 and setting 80 give 0.24.
    p.backlight *= backlightLevel * m_backlight / 100.0;
    // A contrast setting equal to the nominal gives 1, leaving the signal unchanged.
    p.contrast = m_contrast / m_contrastNominal;
    const std::array<double, 3> gains = effectiveGains();
    for (int c = 0; c < 3; ++c)
        p.gain[c] = gains[c] / 100.0;
    return p;
}
