#include "DisplayBeforeAndAfterPageModel.h"

#include "DisplayBranchData.h"
#include "DisplayProfileUtil.h"
#include "IDisplayProfileManager.h"
#include "IDisplayUtility.h"
#include "Logger.h"
#include "SystemPaths.h"

#include <QRunnable>

DisplayBeforeAndAfterPageModel::DisplayBeforeAndAfterPageModel(DisplayBranchData &branchData,
    IDisplayUtility *displayUtility, IDisplayProfileManager *profileManager, IUtilities *utilities)
    : _branchData(branchData)
    , _displayUtility(displayUtility)
    , _profileManager(profileManager)
    , _utilities(utilities)
{
    _work.setMaxThreadCount(1);
}

DisplayBeforeAndAfterPageModel::~DisplayBeforeAndAfterPageModel()
{
    // No thread outlives the page, and nothing made comes to it once it is gone.
    cancelTransform();
    _work.waitForDone();
}

QString DisplayBeforeAndAfterPageModel::comparisonImagesFolder()
{
    return SystemPaths::resourceFolder() + QStringLiteral("/Comparison Images/");
}

MonitorType DisplayBeforeAndAfterPageModel::monitorType() const
{
    return _branchData.monitorType;
}

bool DisplayBeforeAndAfterPageModel::shouldShowPage(PageAction)
{
    return true;
}

void DisplayBeforeAndAfterPageModel::onPageShown(PageAction) { }

QString DisplayBeforeAndAfterPageModel::originalProfile() const
{
    // The save page keeps the original under a name of its own when the new profile took its
    // file; the profile manager holds that name.
    if (_profileManager && _profileManager->isOriginalProfileStored())
        return _profileManager->getOriginalProfileName();
    return _displayUtility ? _displayUtility->getOriginalProfileName() : QString();
}

bool DisplayBeforeAndAfterPageModel::transformImage(const QString &path, const QSize &fit)
{
    _imageFault = IDisplayUtility::ImageUnusable;
    if (path.isEmpty() || !_displayUtility)
        return false;
    cancelTransform();
    const quint64 ticket = ++_ticket;
    _stop = std::make_shared<std::atomic<bool>>(false);
    // After through the new profile; Before through the original kept for this run, or, when
    // there is none or it cannot be used, through the new one too.
    QStringList profiles {_branchData.profilePath};
    if (_profileManager && _profileManager->isOriginalProfileStored())
        profiles << _profileManager->getOriginalProfileName();
    IDisplayUtility *utility = _displayUtility;
    const std::shared_ptr<std::atomic<bool>> stop = _stop;
    _work.start(QRunnable::create([this, utility, stop, ticket, path, profiles, fit] {
        if (stop->load())
            return;
        QVector<IDisplayUtility::ImageFault> faults;
        const QVector<QImage> pictures
            = utility->transformImageToFit(path, profiles, fit, &faults, stop.get());
        if (stop->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, ticket, pictures, faults] { onTransformDone(ticket, pictures, faults); },
            Qt::QueuedConnection);
    }));
    return true;
}

void DisplayBeforeAndAfterPageModel::cancelTransform()
{
    if (_stop)
        _stop->store(true);
    _stop.reset();
    ++_ticket;
}

void DisplayBeforeAndAfterPageModel::onTransformDone(quint64 ticket,
    const QVector<QImage> &pictures, const QVector<IDisplayUtility::ImageFault> &faults)
{
    if (ticket != _ticket)
        return;
    _stop.reset();
    const QImage after = pictures.value(0);
    // The original profile's failure falls back to the new one: only the new one's says why.
    _imageFault = faults.value(0, IDisplayUtility::ImageUnusable);
    if (after.isNull()) {
        if (_imageFault == IDisplayUtility::ImageFine)
            _imageFault = IDisplayUtility::ImageUnusable;
        emit sgImageTransformed(false);
        return;
    }
    const QImage before = pictures.value(1);
    afterPixmap = QPixmap::fromImage(after);
    beforePixmap = before.isNull() ? afterPixmap : QPixmap::fromImage(before);
    emit sgImageTransformed(true);
}

void DisplayBeforeAndAfterPageModel::onBeforeClicked()
{
    QString errorText;
    const int display = _branchData.monitorIndex();
    if (!_displayUtility
        || !_displayUtility->installProfileAndSetDisplayLuts(
            originalProfile(), display, true, errorText)) {
        // The picture is still shown; the display shows it through linear curves, or as it
        // is when even those are refused (logged there).
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The original profile is not on display %1 for Before: %2")
                    .arg(QString::number(display), errorText));
        DisplayProfileUtil::setLinearLUTs(display);
    }
    emit sgXFormedImage(beforePixmap);
}

void DisplayBeforeAndAfterPageModel::onAfterClicked()
{
    // Leaving the run puts the saved profile back in any case.
    if (_profileManager
        && !_profileManager->InstallActivateMonitorProfile(
            _branchData.profilePath, _branchData.monitorIndex()))
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The new profile is not on display %1 for After: %2")
                    .arg(QString::number(_branchData.monitorIndex()),
                        _profileManager->installFailure()));
    emit sgXFormedImage(afterPixmap);
}

void DisplayBeforeAndAfterPageModel::onNextPageClicked()
{
    onAfterClicked();
    emit sgPageCompleted(PageActionNext);
}

void DisplayBeforeAndAfterPageModel::onPreviousPageClicked()
{
    onAfterClicked();
    emit sgPageCompleted(PageActionPrevious);
}
