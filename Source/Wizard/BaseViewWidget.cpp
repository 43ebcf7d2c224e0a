/*
 * Keeps a page view's header and footer in step with what the page and the wizard controller ask
 * of them. The Back button's state combines two separately stored wishes, so the page and the
 * controller can set theirs in any order. When the display solution is chosen, the static solution
 * and monitor type override the title and picture a page passes in, and showEvent applies them
 * again each time the page appears. The header and footer are reached only while they still exist,
 * since both are held through QPointer.
 */
#include "BaseViewWidget.h"

#include "LookResources.h"
#include "Utilities.h"
#include "WizardStepPaneFooter.h"
#include "WizardStepPaneHeader.h"

#include <QLabel>

// Shared by every view; until the menu page writes them, no display solution applies and titles
// and pictures come from each page's own arguments.
SolutionEnum BaseViewWidget::theSolutionType = SolutionNone;
MonitorType BaseViewWidget::theMonitorType = LCD;

// The signal is looked up first because a string-based connect to a signal the object lacks fails
// only at run time, with a warning.
BaseViewWidget::BaseViewWidget(const BaseWizardPageComponentAreas &areas)
    : QWidget(nullptr)
    , _areas(areas)
    , _utilities(Utilities::getInstance())
{
    // The main window's own type is not known here; it declares sgCloseMainWindow().
    if (_areas.launcherView
        && _areas.launcherView->metaObject()->indexOfSignal("sgCloseMainWindow()") >= 0)
        connect(
            _areas.launcherView, SIGNAL(sgCloseMainWindow()), this, SIGNAL(sgBVCloseMainWindow()));
}

BaseViewWidget::~BaseViewWidget()
{
    // Deleting through the QPointers does nothing when an area has already destroyed a pane,
    // because data() is then null.
    dropStepPane();
}

// Only stores the pane: button states and titles set earlier are not applied to it again.
void BaseViewWidget::setStepPane(WizardStepPaneHeader *header, WizardStepPaneFooter *footer)
{
    _header = header;
    _footer = footer;
}

void BaseViewWidget::dropStepPane()
{
    delete _footer.data();
    delete _header.data();
}

void BaseViewWidget::updatePreviousButton()
{
    // Back stays disabled on the first visible page whatever the page wants.
    if (_footer)
        _footer->setIsPreviousButtonEnabled(_prevButtonWanted && _notFirstPage);
}

void BaseViewWidget::setFirstPage(bool firstPage)
{
    // Example: setFirstPage(true) with _prevButtonWanted true gives true && false, so Back is
    // disabled.
    _notFirstPage = !firstPage;
    updatePreviousButton();
}

void BaseViewWidget::setPrevButtonEnabled(bool enabled)
{
    _prevButtonWanted = enabled;
    updatePreviousButton();
}

void BaseViewWidget::setFirstBranchPage(bool firstBranchPage)
{
    // Only stored and read back by isFirstBranchPage; no button changes.
    _firstBranchPage = firstBranchPage;
}

void BaseViewWidget::setLastPage(bool lastPage)
{
    // The last page labels Next as Finish.
    setPageNextButtonText(lastPage ? tr("Finish") : tr("Next"));
}

void BaseViewWidget::setPageNextButtonText(const QString &text)
{
    if (_footer)
        _footer->setNextButtonText(text);
}

void BaseViewWidget::setNextButtonEnabled(bool enabled)
{
    if (_footer)
        _footer->setIsNextButtonEnabled(enabled);
}

void BaseViewWidget::setBranchDeviceName(const QString &name)
{
    if (_header)
        _header->setDeviceName(name);
}

// Empty hooks for subclasses: pageShowSetup runs before QWidget::showEvent, and pageHideTeardown
// runs after QWidget::hideEvent.
void BaseViewWidget::setPageStepNumberText(const QString &) { }

void BaseViewWidget::pageShowSetup() { }

void BaseViewWidget::pageHideTeardown() { }

namespace {
// Only PROJECTOR gets the projector title; every other type, LCD included, gets the display title.
QString titleForMonitor(MonitorType monitor)
{
    return monitor == PROJECTOR ? BaseViewWidget::tr("Profile My Projector")
                                : BaseViewWidget::tr("Profile My Display");
}
} // namespace

void BaseViewWidget::setBranchTitleText(const QString &text)
{
    if (!_header)
        return;
    // With the display solution, the text passed in is ignored.
    _header->setBranchName(
        theSolutionType == SolutionTintoroDisplay ? titleForMonitor(theMonitorType) : text);
}

void BaseViewWidget::setBranchTitleTextForApplicationType(
    SolutionEnum solution, MonitorType monitor)
{
    if (!_header)
        return;
    // The arguments count only when the static type is not the display solution; then, for
    // example, (SolutionNone, PROJECTOR) still gives "Profile My Display", because the monitor is
    // used only when the solution argument is the display one.
    if (theSolutionType == SolutionTintoroDisplay)
        _header->setBranchName(titleForMonitor(theMonitorType));
    else
        _header->setBranchName(titleForMonitor(solution == SolutionTintoroDisplay ? monitor : LCD));
}

void BaseViewWidget::setDevicePixmap(QString name)
{
    // With the display solution the name is ignored; for a monitor type other than PROJECTOR or
    // LCD nothing is loaded, so the previous pixmap is shown again.
    if (theSolutionType == SolutionTintoroDisplay) {
        if (theMonitorType == PROJECTOR)
            LookResources::loadImagePixmapFromFile(_devicePixmap, QStringLiteral("Projector"));
        else if (theMonitorType == LCD)
            LookResources::loadImagePixmapFromFile(_devicePixmap, QStringLiteral("LCD_Monitor"));
    } else {
        LookResources::loadImagePixmapFromFile(_devicePixmap, name);
    }
    showDevicePixmap();
}

void BaseViewWidget::showDevicePixmap()
{
    if (_areas.headerDevicePicture)
        _areas.headerDevicePicture->setPixmap(_devicePixmap);
}

void BaseViewWidget::showEvent(QShowEvent *event)
{
    if (theSolutionType == SolutionTintoroDisplay) {
        setBranchTitleTextForApplicationType(theSolutionType, theMonitorType);
        // The picture is reloaded only if one was loaded before, so a page that never had a
        // picture stays without one.
        if (!_devicePixmap.isNull())
            setDevicePixmap(QString());
    }
    pageShowSetup();
    QWidget::showEvent(event);
}

void BaseViewWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    pageHideTeardown();
}
