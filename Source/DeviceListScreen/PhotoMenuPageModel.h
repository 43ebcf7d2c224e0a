/*
 * Declares the menu page model: a QObject for its slots and signals, and an IWizardPageModel for
 * the wizard's page calls. It holds the display branch data by reference and owns a printer branch
 * data object of its own.
 */
#pragma once

#include "CommonTypes.h"
#include "IWizardPageModel.h"

#include <QObject>

#include <memory>

class DisplayBranchData;
class IProfileDataExtraction;
class IUtilities;
class PrinterBranchData;

// The menu page: display or projector; prepares the run's branch data for the choice.
class PhotoMenuPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // Demonstration files in the resource folder, read when no instrument is needed.
    static const QString FIRST_TARGET_FILE;
    // Read together with the target file above: its i-th reading becomes the i-th patch's measured
    // colour.
    static const QString FIRST_MEASUREMENTS_FILE;
    static const QString SECOND_TARGET_FILE;
    static const QString SECOND_MEASUREMENTS_FILE;

    PhotoMenuPageModel(DisplayBranchData &displayData, IProfileDataExtraction *dataExtraction,
        IUtilities *utilities);
    ~PhotoMenuPageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

public slots:
    void onPrinterBranch();
    void onDisplayBranch();
    void onDisplayProjectorBranch();
    void onDisplayAndPrinterBranch();
    void onVelmora();
    void onFernwickCllicked();

signals:
    // Emitted with the application flavour and the chosen monitor type, only when utilities were
    // given.
    void sgDeviceTypeSelected(SolutionEnum solution, MonitorType monitorType);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);

private:
    void startDisplayRun(MonitorType monitorType);
    void loadDemoPatches();

    // Created in the constructor and only ever reset and excluded; the display branch is the run's
    // only included one.
    std::unique_ptr<PrinterBranchData> _printerData;
    DisplayBranchData &_displayData;
    // May be null; demo loading then does nothing.
    IProfileDataExtraction *_dataExtraction;
    // May be null; the device type signal is then not emitted.
    IUtilities *_utilities;
};
