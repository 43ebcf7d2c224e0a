#pragma once

#include "CommonTypes.h"
#include "IDisplayUtility.h"
#include "IWizardPageModel.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>

class DisplayBranchData;
class IDisplayProfileManager;
class IUtilities;
class QTemporaryDir;

// Before and after: a picture rendered through the display's original profile and through the
// new one, each shown while that profile is installed on the display, so that the whole screen
// changes with the picture.
class DisplayBeforeAndAfterPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // None is owned.
    DisplayBeforeAndAfterPageModel(DisplayBranchData &branchData, IDisplayUtility *displayUtility,
        IDisplayProfileManager *profileManager, IUtilities *utilities);
    ~DisplayBeforeAndAfterPageModel() override;

    bool shouldShowPage(PageAction pageAction) override;
    // Makes both pictures of the file; false, with the old pictures kept, when either fails.
    bool transformImage(const QString &path);
    // Why the last picture could not be made; ImageFine after one that was.
    IDisplayUtility::ImageFault imageFault() const { return _imageFault; }
    void onBeforeClicked();
    void onAfterClicked();

    MonitorType monitorType() const;
    const QPixmap &beforePicture() const { return beforePixmap; }
    const QPixmap &afterPicture() const { return afterPixmap; }
    // The pictures the page offers: the TIFF files of the resources' "Comparison Images".
    static QString comparisonImagesFolder();
    // The profile that Before shows: the display's own from before the run.
    QString originalProfile() const;

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(const QString &deviceName, const QString &stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    void sgXFormedImage(const QPixmap &picture);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPageShown() { onPageShown(PageActionNext); }
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

private:
    // A file of the program's own temporary folder, which no other user can read or replace.
    QString transformOutput(const QString &source);

    DisplayBranchData &_branchData;
    IDisplayUtility *_displayUtility;
    IDisplayProfileManager *_profileManager;
    IUtilities *_utilities;
    QPixmap beforePixmap;
    QPixmap afterPixmap;
    IDisplayUtility::ImageFault _imageFault = IDisplayUtility::ImageFine;
    std::unique_ptr<QTemporaryDir> _transformFolder;
};
