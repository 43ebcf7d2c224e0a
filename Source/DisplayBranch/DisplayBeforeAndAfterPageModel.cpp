#include "DisplayBeforeAndAfterPageModel.h"

#include "DisplayBranchData.h"
#include "DisplayProfileUtil.h"
#include "IDisplayProfileManager.h"
#include "IDisplayUtility.h"
#include "Logger.h"
#include "SystemPaths.h"

#include <QFileInfo>
#include <QTemporaryDir>

DisplayBeforeAndAfterPageModel::DisplayBeforeAndAfterPageModel(DisplayBranchData &branchData,
    IDisplayUtility *displayUtility, IDisplayProfileManager *profileManager, IUtilities *utilities)
    : _branchData(branchData)
    , _displayUtility(displayUtility)
    , _profileManager(profileManager)
    , _utilities(utilities)
{ }

DisplayBeforeAndAfterPageModel::~DisplayBeforeAndAfterPageModel() = default;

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

QString DisplayBeforeAndAfterPageModel::transformOutput(const QString &source)
{
    if (!_transformFolder || !_transformFolder->isValid())
        _transformFolder = std::make_unique<QTemporaryDir>();
    if (!_transformFolder->isValid())
        return QString();
    return _transformFolder->filePath(
        QStringLiteral("tranformed_image.") + QFileInfo(source).suffix());
}

QString DisplayBeforeAndAfterPageModel::originalProfile() const
{
    // The save page keeps the original under a name of its own when the new profile took its
    // file; the profile manager holds that name.
    if (_profileManager && _profileManager->isOriginalProfileStored())
        return _profileManager->getOriginalProfileName();
    return _displayUtility ? _displayUtility->getOriginalProfileName() : QString();
}

bool DisplayBeforeAndAfterPageModel::transformImage(const QString &path)
{
    _imageFault = IDisplayUtility::ImageUnusable;
    if (path.isEmpty() || !_displayUtility)
        return false;
    const QString output = transformOutput(path);
    if (output.isEmpty())
        return false;
    const QString newProfile = _branchData.profilePath;
    // The original profile's failure falls back to the new one: only the new one's says why.
    IDisplayUtility::ImageFault fault = IDisplayUtility::ImageFine;
    const QPixmap after = _displayUtility->transformImage(path, output, newProfile, &fault);
    QPixmap before;
    if (_profileManager && _profileManager->isOriginalProfileStored())
        before = _displayUtility->transformImage(
            path, output, _profileManager->getOriginalProfileName());
    if (before.isNull())
        before = _displayUtility->transformImage(path, output, newProfile, &fault);
    _imageFault = fault;
    if (after.isNull() || before.isNull())
        return false;
    afterPixmap = after;
    beforePixmap = before;
    return true;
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
