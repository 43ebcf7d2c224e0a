/*
 * Runs a DDC/CI calibration of one monitor. DoCalibration saves the controls a run may change and
 * switches to the first user colour preset. It then checks that the sensor is on the patch,
 * searches the luminance control for the target white, may pick a colour-temperature preset and
 * correct the target, and searches again. Every measurement goes through showAndRead, and a stop
 * or failed reading latches m_aborted, after which readings are zero. finish turns an aborted run
 * into DDC_RESULT_OTHER and restores the saved controls.
 */
#include "CDDC_CalMethods.h"

#include "CCalTargetDisplayBase.h"
#include "CDisplayDDCDescriptor.h"
#include "CVesaMonitorBase.h"
#include "ColourPresets.h"
#include "DataFileLocations.h"
#include "DdcDecimals.h"
#include "DdcMath.h"
#include "IDdcPlatform.h"
#include "QvLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Restored in this order: the preset first, as it brings its own gains.
const int kSavedControls[] = {0x14, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70, 0x10, 0x12};
const int kBacklight = 0x13;

} // namespace

void CDDC_CalMethods::WaitMillisec(unsigned long milliseconds)
{
    ddcSettleMilliseconds(milliseconds);
}

dYxy CDDC_CalMethods::showAndRead(int red, int green, int blue)
{
    dYxy reading {0.0, 0.0, 0.0};
    // A stop request latches m_aborted, so the rest of the run measures nothing.
    if (ddcStopRequested())
        m_aborted = true;
    // Zero readings make PuckOnScreen return 0, and finish still reports such a run as
    // DDC_RESULT_OTHER.
    if (m_aborted || !m_targetDisplay || !m_calibrator)
        return reading;
    m_targetDisplay->m_sPatchRed = static_cast<short>(red);
    m_targetDisplay->m_sPatchGreen = static_cast<short>(green);
    m_targetDisplay->m_sPatchBlue = static_cast<short>(blue);
    m_targetDisplay->DisplayPatchColor(false);
    if (!m_calibrator->MeasureYxy(&reading, 1)) {
        // No reading (the user stopped the measurement): the run ends.
        m_aborted = true;
        reading = dYxy {0.0, 0.0, 0.0};
    }
    return reading;
}

void CDDC_CalMethods::setControl(int code, int value, int maximum)
{
    // Clamps into 0..maximum, and a negative maximum counts as 0. For example, 120 with maximum
    // 100 writes 100, and -5 writes 0.
    m_monitor->SetControlVal(
        code, static_cast<uint16_t>(std::clamp(value, 0, std::max(0, maximum))));
}

std::map<int, CDDC_CalMethods::MonitorSetting> CDDC_CalMethods::ReadMonitorSettings(
    CVesaMonitorBase *monitor, bool withBacklight)
{
    std::map<int, MonitorSetting> settings;
    auto read = [&](int code) {
        uint16_t current = 0;
        uint16_t maximum = 0;
        // Every code gets an entry whatever the outcome; the reading kind tells
        // saveMonitorSettings which values are real.
        const CVesaMonitorBase::ControlReading reading
            = monitor->ReadControl(code, &current, &maximum);
        settings[code] = MonitorSetting {reading, current};
    };
    for (int code : kSavedControls)
        read(code);
    if (withBacklight)
        read(kBacklight);
    return settings;
}

bool CDDC_CalMethods::WriteMonitorSettings(
    CVesaMonitorBase *monitor, const std::map<int, uint16_t> &settings, bool stoppable)
{
    std::size_t known = 0;
    bool allTook = true;
    // Returns false only for a stop. A code missing from settings is skipped, and a refused write
    // is logged while the rest go on.
    auto write = [&](int code) {
        const auto it = settings.find(code);
        if (it == settings.end())
            return true;
        ++known;
        if (stoppable && ddcStopRequested()) {
            QvLogErrorFPrintf(QvDiagnosticsFile(),
                "WriteMonitorSettings: stopped before %s (0x%02X)\n",
                DM_ReturnStringNameFromControl(code), code);
            return false;
        }
        if (!monitor->SetControlVal(code, it->second)) {
            QvLogErrorFPrintf(QvDiagnosticsFile(),
                "WriteMonitorSettings: %s (0x%02X) did not take %u\n",
                DM_ReturnStringNameFromControl(code), code, unsigned(it->second));
            allTook = false;
        }
        return true;
    };
    for (int code : kSavedControls) {
        if (!write(code))
            return false;
    }
    if (!write(kBacklight))
        return false;
    // Counts entries whose code is neither in kSavedControls nor the backlight. For example, four
    // entries of which three were written give 1 unwritten and a false result.
    if (known != settings.size()) {
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "WriteMonitorSettings: %d controls that are never written back\n",
            static_cast<int>(settings.size() - known));
        allTook = false;
    }
    return allTook;
}

void CDDC_CalMethods::saveMonitorSettings()
{
    m_savedSettings.clear();
    const auto settings
        = ReadMonitorSettings(m_monitor, m_descriptor && m_descriptor->luminanceVcp == kBacklight);
    for (const auto &setting : settings) {
        // Only controls that were actually read are kept, so a restore never writes the zero that
        // a failed read leaves behind.
        if (setting.second.reading == CVesaMonitorBase::ControlReading::Read)
            m_savedSettings[setting.first] = setting.second.value;
    }
}

void CDDC_CalMethods::restoreMonitorSettings()
{
    WriteMonitorSettings(m_monitor, m_savedSettings);
}

int CDDC_CalMethods::finish(int status)
{
    // A write the program refused ends the run even after its last reading.
    if (ddcRunRefused())
        m_aborted = true;
    if (m_aborted)
        status = DDC_RESULT_OTHER;
    // Luminance results such as DDC_RESULT_LUMINANCE_UNREACHABLE or DDC_RESULT_TOO_BRIGHT leave
    // the monitor as the run set it; only these three cases restore the saved controls.
    if (status == DDC_RESULT_SENSOR_OFF_SCREEN || status == DDC_RESULT_NOT_SUPPORTED || m_aborted)
        restoreMonitorSettings();
    return status;
}

int CDDC_CalMethods::PuckOnScreen()
{
    const dYxy white = showAndRead(255, 255, 255);
    const dYxy grey = showAndRead(31, 31, 31);
    // The sensor counts as on the patch when grey 31 reads below half of white. For example, white
    // 120 with grey 8 gives 1, and grey 70 gives 0.
    return grey.Y < 0.5 * white.Y ? 1 : 0;
}

int CDDC_CalMethods::SetAbsoluteLuminance()
{
    if (!m_descriptor || m_descriptor->luminanceControlType == -1)
        return DDC_RESULT_NO_LUMINANCE_CONTROL;
    const int control = m_descriptor->luminanceVcp;
    uint16_t current = 0;
    uint16_t maximum = 0;
    m_monitor->GetControlVal(control, &current, &maximum);
    // A zero maximum, whether from a failed or an absent read, leaves nothing to search.
    if (maximum == 0)
        return DDC_RESULT_NO_LUMINANCE_CONTROL;
    WaitMillisec(200);
    // Starts at full luminance: if white is below the target even there, no setting can reach it.
    setControl(control, maximum, maximum);
    WaitMillisec(200);
    double Y = showAndRead(255, 255, 255).Y;
    if (m_aborted)
        return DDC_RESULT_OTHER;
    if (Y < m_luminanceTarget)
        return DDC_RESULT_LUMINANCE_UNREACHABLE;

    char path[kDdcPathSize];
    FILE *log = std::fopen(getTintoroFilePath(path, sizeof path, "SetAbsLum.txt"), "w");
    // Binary search on the control. The step halves each round starting from maximum, and the
    // value goes down while white is too bright and up while it is too dark, until white lies
    // within 1.5 % of the target.
    int value = maximum;
    int step = maximum;
    int rounds = 3;
    const float target = static_cast<float>(m_luminanceTarget);
    for (;;) {
        // For example, maximum 100 gives steps of 50, 25, 12, 6, 3, then 1 from there on.
        step = std::max(1, step / 2);
        const float y = static_cast<float>(Y);
        if (y > target) {
            if (y < 1.015f * target)
                break;
            value -= step;
        } else {
            if (y > 0.985f * target)
                break;
            value += step;
        }
        value = std::clamp(value, 0, static_cast<int>(maximum));
        setControl(control, value, maximum);
        WaitMillisec(step > 10 ? 200 : 5000);
        Y = showAndRead(255, 255, 255).Y;
        if (m_aborted)
            break;
        if (log)
            DdcFPrintf(log, "%d\t%f\n", value, Y);
        // Three readings at step 1 end the search even when white is still outside the 1.5 % band.
        if (step == 1 && --rounds == 0)
            break;
    }
    if (log)
        std::fclose(log);
    if (m_aborted)
        return DDC_RESULT_OTHER;
    // Only white more than 5 % too bright fails. Ending below the 1.5 % band is logged as a
    // warning and still succeeds.
    if (Y > 1.05 * m_luminanceTarget)
        return DDC_RESULT_TOO_BRIGHT;
    if (Y < 0.985 * m_luminanceTarget)
        QvLogWarnFPrintf(QvDiagnosticsFile(),
            "SetAbsoluteLuminance: white stays at %.2f cd/m2, %.1f %% below the target %.2f\n", Y,
            100.0 * (1.0 - Y / m_luminanceTarget), m_luminanceTarget);
    return DDC_RESULT_OK;
}

int CDDC_CalMethods::SetWhitePointNearestPreset()
{
    const double kelvin = Pxy2Kelvin(m_xTarget, m_yTarget);
    char path[kDdcPathSize];
    FILE *log = std::fopen(
        getTintoroFilePath(path, sizeof path, "WhitePoint Convergence using bypass.txt"), "wt");
    const int count = std::clamp<int>(m_descriptor->presetCount, 0, 25);
    if (log) {
        DdcFPrintf(log, "Color Temp settings found = %3d\n", count);
        for (int i = 0; i < count; ++i)
            DdcFPrintf(log, " index [%3d], ColorTemp [%ld], enumeration [%d]\n", i,
                static_cast<long>(m_descriptor->presets[i].kelvin), m_descriptor->presets[i].value);
    }
    int best = -1;
    double bestDistance = 1e12;
    for (int i = 0; i < count; ++i) {
        const double distance = std::fabs(m_descriptor->presets[i].kelvin - kelvin);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // Without a colour-temperature preset the monitor stays on its user preset.
    if (log)
        DdcFPrintf(log, "commanded color temp[%lf], matching ColorTemp [%lf]\n", kelvin,
            best >= 0 ? m_descriptor->presets[best].kelvin : 0.0);
    if (best >= 0)
        m_monitor->SetControlVal(0x14, static_cast<uint16_t>(m_descriptor->presets[best].value));

    const dYxy red = showAndRead(255, 0, 0);
    const dYxy green = showAndRead(0, 255, 0);
    const dYxy blue = showAndRead(0, 0, 255);
    const dYxy white = showAndRead(255, 255, 255);
    if (log)
        DdcFPrintf(
            log, "Native Measured White Point=, %8.4f, %8.4f, %8.4f\n", white.Y, white.x, white.y);
    // The measured XYZ of full red, green and blue form the columns of m, so m times RGB gains
    // predicts the XYZ of the mix.
    double columns[3][3];
    Yxy2XYZ(&red, columns[0]);
    Yxy2XYZ(&green, columns[1]);
    Yxy2XYZ(&blue, columns[2]);
    double m[9];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m[row * 3 + col] = columns[col][row];
    }
    double inverse[9];
    std::memcpy(inverse, m, sizeof m);
    // An aborted run has zero readings, so inversion is skipped and ratio stays 1.
    const bool invertible = !m_aborted && Invert(inverse, 3);
    if (log) {
        DdcFPrintf(log, "XYZ2RGB matrix\n");
        for (int row = 0; row < 3; ++row)
            DdcFPrintf(log, "%8.4f %8.4f %8.4f\n", inverse[row * 3], inverse[row * 3 + 1],
                inverse[row * 3 + 2]);
    }
    const dYxy desired {m_luminanceTarget, m_xTarget, m_yTarget};
    double desiredXyz[3];
    Yxy2XYZ(&desired, desiredXyz);
    if (log)
        DdcFPrintf(log, "desired Y[%8.4f], x[%8.4f], y[%8.4f]\n", desired.Y, desired.x, desired.y);
    double ratio = 1.0;
    if (invertible) {
        double gains[3];
        MatMult(inverse, 3, 3, desiredXyz, 3, 1, gains);
        if (log)
            DdcFPrintf(log, "RGB gains =, %8.4f, %8.4f, %8.4f\n", gains[0], gains[1], gains[2]);
        const double r = std::max(gains[0], 0.0);
        // The divisor is the red gain when it exceeds blue, and otherwise the larger of blue and
        // green. For example, gains 0.9, 1.2 and 0.8 are all divided by 0.9.
        const double divisor = r > gains[2] ? r : std::max(gains[2], gains[1]);
        if (divisor > 0.0) {
            for (double &g : gains)
                g /= divisor;
            double predicted[3];
            MatMult(m, 3, 3, gains, 3, 1, predicted);
            if (predicted[1] > 0.0)
                ratio = white.Y / predicted[1];
        }
    }
    m_luminanceTarget *= ratio;
    if (log) {
        DdcFPrintf(log, "dRatio[%8.4f]   new Luminance[%8.4f] ", ratio, m_luminanceTarget);
        std::fclose(log);
    }
    // Runs the luminance search again against the corrected target.
    SetAbsoluteLuminance();
    return DDC_RESULT_OK;
}

int CDDC_CalMethods::SetWhitePointRGBGains()
{
    SetWhitePointNearestPreset();
    return DDC_RESULT_OK;
}

int CDDC_CalMethods::DoCalibration()
{
    m_aborted = false;
    if (!m_descriptor || !m_monitor)
        return DDC_RESULT_OTHER;
    // Without the first user colour preset there is nothing to switch to, and nothing has been
    // written yet.
    if (!m_descriptor->userPreset1Present)
        return DDC_RESULT_NOT_SUPPORTED;
    // Saved before any write, so that finish can put back the state the run found.
    saveMonitorSettings();
    m_monitor->SetControlVal(0x14, kUserColourPreset1);
    if (m_descriptor->colourResetPresent)
        m_monitor->SetControlVal(0x08, 1);
    if (!PuckOnScreen())
        return finish(DDC_RESULT_SENSOR_OFF_SCREEN);
    if (m_descriptor->saturationCapable && m_descriptor->saturationVcp != -1
        && m_descriptor->saturationGate == 0)
        m_monitor->SetControlVal(m_descriptor->saturationVcp, m_descriptor->saturationValue);
    int status = SetAbsoluteLuminance();
    if (status != DDC_RESULT_OK)
        return finish(status);
    // Needs a positive target x and y and a monitor that allows an explicit white point. Method 1
    // picks a preset yet still reports DDC_RESULT_NOT_SUPPORTED, and methods 2 and 3 change
    // nothing.
    if (m_xTarget > 0 && m_yTarget > 0 && m_descriptor->explicitWhitePointCapable) {
        switch (m_descriptor->colourTemperatureMethod) {
        case 0:
            SetWhitePointRGBGains();
            break;
        case 1:
            SetWhitePointNearestPreset();
            return finish(DDC_RESULT_NOT_SUPPORTED);
        case 2:
        case 3:
            return finish(DDC_RESULT_NOT_SUPPORTED);
        default:
            break;
        }
    }
    if (m_aborted)
        return finish(DDC_RESULT_OTHER);
    if (!PuckOnScreen())
        return finish(DDC_RESULT_SENSOR_OFF_SCREEN);
    status = SetAbsoluteLuminance();
    if (status != DDC_RESULT_OK)
        return finish(status);
    return finish(PuckOnScreen() ? DDC_RESULT_OK : DDC_RESULT_SENSOR_OFF_SCREEN);
}
