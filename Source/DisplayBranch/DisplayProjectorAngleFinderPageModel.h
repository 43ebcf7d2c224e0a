/*
 * Declares the projector aiming page model, a QObject that the wizard drives through
 * IWizardPageModel and whose signals the view follows to paint bands and show messages. The
 * service pointers it calls through may be null and are checked before each call; branchData is
 * held by reference and must outlive the model.
 */
#pragma once

#include "IWizardPageModel.h"
#include "PatchInfo.h"

#include <CommonTypes.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>

#include <memory>

class DisplayBranchData;
class IBroltDriver;
class IBroltSettings;
class IColorTransform;
class IMeasurementLogger;
class IPatchesMeasurementModel;
class IProfileTargetGeneration;
class IUtilities;
class MeasuringPageFaults;
class ModelConfiguration;

// The projector aiming page: full white, then the same white with a black band along each
// edge in turn; a band that changes the reading much shows the instrument looks towards it.
class DisplayProjectorAngleFinderPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // Centered has three meanings: no band on screen, no pass under way, and, from
    // findProjectorPosition, an aim within the limit. The other values give the order in which the
    // bands are measured.
    enum Position { Centered = 0, High = 1, Right = 2, Low = 3, Left = 4 };
    // Q_ENUM lets Position travel in signal arguments and print by name in debug output.
    Q_ENUM(Position)

    DisplayProjectorAngleFinderPageModel(DisplayBranchData &branchData, IBroltDriver *driver,
        IBroltSettings *settings, IColorTransform *colorTransform,
        IMeasurementLogger *measurementLogger, IProfileTargetGeneration *targetGeneration,
        IUtilities *utilities, ModelConfiguration *configuration,
        IPatchesMeasurementModel *patchesModel, QObject *parent = nullptr);
    ~DisplayProjectorAngleFinderPageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    void startChartMeasurement();
    int getMonitorIndex() const;
    // The band whose reading differs most from white, when that exceeds the allowed delta E.
    Position findProjectorPosition();

    // What cut the last pass short (MeasuringPageFaults' fault); 0 when nothing did.
    int fault() const;

signals:
    void sgWhitePatchFailed();
    void sgRelocateDevice(DisplayProjectorAngleFinderPageModel::Position position);
    void sgShowNextBarState(DisplayProjectorAngleFinderPageModel::Position position);
    void sgDisplayColor(QColor color);
    void sgMeasurementsDone(bool success);
    void sgPageCompleted(PageAction pageAction);
    void sgRecalculatePageNumbers();
    void sgInitializeDeviceAndStep(QString deviceName, QString stepNumberText);
    void sgHidePage();

public slots:
    void onFault(int fault);
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;
    void onDisplayColor(QColor color);
    void onMeasurementError();
    void onMeasurementsSuccessful(QList<PatchInfo> measured);
    void onSingleMeasurement(PatchMeasurementData reading);
    void onDeviceState();

private:
    void registerListeners();
    void unregisterPageShownListeners();
    void resetPass();
    void convertToLab(PatchMeasurementData &reading);
    MeasurementDevice device() const;

    DisplayBranchData &branchData;
    IBroltDriver *driver;
    IBroltSettings *settings;
    IColorTransform *colorTransform;
    IMeasurementLogger *measurementLogger;
    IProfileTargetGeneration *targetGeneration;
    IUtilities *utilities;
    // The configuration passed to the constructor is owned here and deleted with the model.
    std::unique_ptr<ModelConfiguration> configuration;
    IPatchesMeasurementModel *patchesModel;
    // Holds one reading per band, keyed by the band shown while it was taken; it is cleared at
    // each reset.
    QMap<Position, PatchMeasurementData> readings;
    // The band whose reading is awaited next.
    Position currentPosition = Centered;
    QList<PatchInfo> patches;
    PatchMeasurementData whiteReference;
    QList<QMetaObject::Connection> connections;
    // A child of the model, created with this as parent, so Qt deletes it with the model.
    MeasuringPageFaults *faults;
};
