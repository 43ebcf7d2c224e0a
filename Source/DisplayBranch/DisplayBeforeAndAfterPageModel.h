#pragma once

#include "CommonTypes.h"
#include "IDisplayUtility.h"
#include "IWizardPageModel.h"

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

class DisplayBranchData;
class IDisplayProfileManager;
class IUtilities;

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
    // Starts making both pictures of the file, fitted into `fit` (device pixels; an empty size
    // keeps the picture's own), away from the GUI thread; sgImageTransformed tells how it went.
    // A later call wins: the work of an earlier one is dropped. False at once for an empty path,
    // with the pictures kept and any work under way left to go on.
    bool transformImage(const QString &path, const QSize &fit = QSize());
    // Drops the work under way: nothing comes of it.
    void cancelTransform();
    bool isTransforming() const { return bool(_stop); }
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
    // The pictures asked for last are made and replace the old ones, or cannot be made and the
    // old ones stay.
    void sgImageTransformed(bool made);

public slots:
    void onPageShown(PageAction pageAction) override;
    void onPageShown() { onPageShown(PageActionNext); }
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

private:
    void onTransformDone(quint64 ticket, const QVector<QImage> &pictures,
        const QVector<IDisplayUtility::ImageFault> &faults);

    DisplayBranchData &_branchData;
    IDisplayUtility *_displayUtility;
    IDisplayProfileManager *_profileManager;
    IUtilities *_utilities;
    QPixmap beforePixmap;
    QPixmap afterPixmap;
    IDisplayUtility::ImageFault _imageFault = IDisplayUtility::ImageFine;
    // Which request is the latest; a result of another is dropped.
    quint64 _ticket = 0;
    // The stop of the picture being made; none while no picture is.
    std::shared_ptr<std::atomic<bool>> _stop;
    // One picture at a time: a later one waits for the earlier to see its stop.
    QThreadPool _work;
};
