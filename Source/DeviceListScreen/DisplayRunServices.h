#pragma once

#include <QObject>

#include <memory>

class ColorTransform;
class DeviceProfileStatusCalculator;
class DisplayDialModel;
class QuitDisplayHandler;
class ScreenPatchesPainter;
class DisplayProfileManager;
class DisplayUtility;
class KeloD3PatchesMeasurementModel;
class PreCalBrightnessModel;
class PreCalConstrastModel;
class QtWrapper;
class WindowPositionModel;

// The services one page tree works with, renewed for every branch start. A tree that is being
// replaced keeps its generation alive: the launcher factory hands it to the old tree's root,
// which ends it only after its own pages are gone.
class DisplayRunServices : public QObject
{
    Q_OBJECT
public:
    DisplayRunServices();
    ~DisplayRunServices() override;

    std::unique_ptr<ColorTransform> colorTransform;
    std::unique_ptr<QtWrapper> qtWrapper;
    std::unique_ptr<WindowPositionModel> windowPosition;
    std::unique_ptr<DisplayDialModel> dialModel;
    std::unique_ptr<DisplayUtility> displayUtility;
    std::unique_ptr<DisplayProfileManager> profileManager;
    std::unique_ptr<KeloD3PatchesMeasurementModel> patchMeasurement;
    std::unique_ptr<ScreenPatchesPainter> patchPainter;
    std::unique_ptr<PreCalConstrastModel> contrastModel;
    std::unique_ptr<PreCalBrightnessModel> brightnessModel;
    std::unique_ptr<DeviceProfileStatusCalculator> statusCalculator;
    // Connected to the application's about-to-quit; a retired generation is disconnected.
    std::unique_ptr<QuitDisplayHandler> quitHandler;
};
