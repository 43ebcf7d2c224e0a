/*
 * Builds a standard wizard page from the areas the branch hands it. The page fills the branch
 * widget, its header and footer go into their own areas, and a title block of four widgets goes
 * into the page list. Showing or hiding the page shows or hides the step pane and switches the
 * title's highlight through showEvent and hideEvent. Footer clicks become the page's signals: Back
 * and Home may first pass through the leave-wizard question, and Help opens the shared help
 * window.
 */
#include "WizardViewWidget.h"

#include "HomeWarningView.h"
#include "SharedHelpWindow.h"
#include "Utilities.h"
#include "WizardStepPaneFooter.h"
#include "WizardStepPaneHeader.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Creates a spacing-free, margin-free vertical layout only when the area has none; an existing
// layout is kept with its own settings and returned.
QLayout *ensureLayout(QWidget *area)
{
    if (!area->layout()) {
        auto *layout = new QVBoxLayout(area);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return area->layout();
}

// A null area is skipped, and the widget keeps whatever parent it already had.
void addToArea(QWidget *area, QWidget *widget)
{
    if (area)
        ensureLayout(area)->addWidget(widget);
}
} // namespace

QString WizardViewWidget::SETUP_PAGE_NAME()
{
    // Translated once, at the first call; a later change of language does not reach this text.
    static const QString name = tr("Set Up");
    return name;
}

QString WizardViewWidget::CALIBRATION_RESULT_PAGE_NAME()
{
    static const QString name = tr("Finish Profiling");
    return name;
}

WizardViewWidget::WizardViewWidget(const BaseWizardPageComponentAreas &areas)
    : BaseViewWidget(areas)
{
    // The page is parented to the branch widget before the step pane is built, so addToArea below
    // only adds it to that widget's layout.
    setParent(_areas.branchWidget);
    setStepPane(
        new WizardStepPaneHeader(_areas.headerArea), new WizardStepPaneFooter(_areas.footerArea));
    setPrevButtonEnabled(true);
    setNextButtonEnabled(true);

    // Next goes straight out as the base signal; Back, Help and Home go through slots here because
    // each needs extra handling first.
    connect(_footer, &WizardStepPaneFooter::sgNextPageClicked, this,
        &WizardViewWidget::sgBVNextPageClicked);
    connect(_footer, &WizardStepPaneFooter::sgPreviousPageClicked, this,
        &WizardViewWidget::onPreviousButtonClicked);
    connect(_footer, &WizardStepPaneFooter::sgHelpButtonClicked, this,
        &WizardViewWidget::onHelpButtonClicked);
    connect(_footer, &WizardStepPaneFooter::sgHomeButtonClicked, this,
        &WizardViewWidget::onHomeButtonClicked);

    addToArea(_areas.branchWidget, this);
    addToArea(_areas.headerArea, _header);
    addToArea(_areas.footerArea, _footer);

    // The title block is parented to the page list, outside this page, which is why the destructor
    // deletes it by hand.
    _titleLabel = new QLabel(_areas.pageListArea);
    _titleLabel->setWordWrap(true);
    // Room beside the text for the plate of the page shown; the same for every page, so the
    // list does not move when the plate does.
    _titleLabel->setIndent(3);
    // In the style's font before the panel's layout first asks it for its height: a title of two
    // lines measured in another font loses part of its second line.
    _titleLabel->ensurePolished();
    _marker = new QWidget(_areas.pageListArea);
    _marker->setFixedSize(10, 7);
    _beforeContainer = new QWidget(_areas.pageListArea);
    _afterContainer = new QWidget(_areas.pageListArea);
    // Without a page list the title parts stay unplaced and are never laid out.
    if (_areas.pageListArea)
        createPageTitle(_areas.pageListArea);

    // Parented to this page, so it is deleted with it.
    _homeWarningView = new HomeWarningView(_utilities->getAppFlavor(), this);
    _helpPageName = QStringLiteral("hs10.htm");

    // A widget that was never shown gets no hideEvent from hide(), so the pane is hidden here
    // directly.
    if (!isVisible())
        setStepPaneShown(false);
    // Explicitly hidden, or the area's layout would show every page of a new tree at once.
    hide();
}

// The QPointers read null for any part already deleted elsewhere, and deleting null does nothing,
// so each part is deleted at most once.
WizardViewWidget::~WizardViewWidget()
{
    // Without this the page list would keep the titles of every tree ever built.
    delete _afterContainer.data();
    delete _marker.data();
    delete _titleLabel.data();
    delete _beforeContainer.data();
}

// The footer is disabled as well as hidden, so its buttons cannot act while the page is off
// screen.
void WizardViewWidget::setStepPaneShown(bool shown)
{
    if (_footer) {
        _footer->setVisible(shown);
        _footer->setEnabled(shown);
    }
    if (_header)
        _header->setVisible(shown);
    setPageTitleHighlighted(shown);
}

void WizardViewWidget::createPageTitle(QWidget *widget)
{
    if (!widget)
        return;
    QLayout *layout = ensureLayout(widget);
    // Added top to bottom in this order: before container, title, marker, after container; a part
    // already deleted is skipped.
    for (QWidget *part : {_beforeContainer.data(), static_cast<QWidget *>(_titleLabel.data()),
             _marker.data(), _afterContainer.data()}) {
        if (!part)
            continue;
        part->setParent(widget);
        layout->addWidget(part);
    }
    setPageTitleVisible(true);
}

void WizardViewWidget::setPageTitleVisible(bool visible)
{
    for (QWidget *part : {_beforeContainer.data(), static_cast<QWidget *>(_titleLabel.data()),
             _marker.data(), _afterContainer.data()}) {
        if (part)
            part->setVisible(visible);
    }
}

QWidget *WizardViewWidget::beforeContainer()
{
    return _beforeContainer;
}

QWidget *WizardViewWidget::afterContainer()
{
    return _afterContainer;
}

void WizardViewWidget::setPageTitleText(const QString &text)
{
    if (_titleLabel)
        _titleLabel->setText(text);
}

// Highlighted: window-text colour on a filled light plate. Not highlighted: light text with no
// fill, so the panel shows through.
void WizardViewWidget::setPageTitleHighlighted(bool highlighted)
{
    if (!_titleLabel)
        return;
    const QPalette application = QApplication::palette();
    const QColor colour = highlighted ? application.color(QPalette::WindowText)
                                      : application.color(QPalette::Light);
    QPalette palette = _titleLabel->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, colour);
    // The page shown stands on a light plate: dark text reads there, not on the dark panel.
    palette.setColor(QPalette::All, QPalette::Window, application.color(QPalette::Light));
    _titleLabel->setPalette(palette);
    _titleLabel->setAutoFillBackground(highlighted);
}

void WizardViewWidget::setPageName(const QString &) { }

void WizardViewWidget::setHelpPageName(const QString &name)
{
    _helpPageName = name;
}

void WizardViewWidget::setDefaultButton(QPushButton *button)
{
    // Looked up by object name in the footer's form; null when there is no footer or no such
    // button.
    QPushButton *next
        = _footer ? _footer->findChild<QPushButton *>(QStringLiteral("btnNext")) : nullptr;
    // Traced: the first call with button B clears Next's default flag and marks B; a later call
    // with null clears B and marks Next again. A deleted B reads as null, so Next is the one
    // cleared.
    QPushButton *previous = _defaultButton ? _defaultButton.data() : next;
    if (previous)
        previous->setDefault(false);
    QPushButton *marked = button ? button : next;
    if (marked)
        marked->setDefault(true);
    _defaultButton = button;
}

void WizardViewWidget::setVisible(bool visible)
{
    if (visible) {
        // Before the base shows the page, the stack returns to its first page and any full-screen
        // window is hidden and restored to its normal state.
        if (_areas.pageStack)
            _areas.pageStack->setCurrentIndex(0);
        if (_areas.fullScreenWindow) {
            _areas.fullScreenWindow->hide();
            _areas.fullScreenWindow->setWindowState(Qt::WindowNoState);
        }
    }
    BaseViewWidget::setVisible(visible);
}

void WizardViewWidget::showEvent(QShowEvent *event)
{
    setStepPaneShown(true);
    BaseViewWidget::showEvent(event);
}

void WizardViewWidget::hideEvent(QHideEvent *event)
{
    setStepPaneShown(false);
    BaseViewWidget::hideEvent(event);
}

void WizardViewWidget::onHelpButtonClicked()
{
    QTextBrowser *help = SharedHelpWindow::helpWidget();
    if (!help)
        return;
    // The help page name is set as a URL for the shared browser; with no shared browser the click
    // does nothing.
    help->setSource(QUrl(_helpPageName));
    help->show();
    help->raise();
}

void WizardViewWidget::onHomeButtonClicked()
{
    // Connected at the first click only; connecting on each click would emit sgBVHomeClicked once
    // per earlier click.
    if (!_homeWarningConnected) {
        connect(_homeWarningView, &HomeWarningView::sgBVHomeClicked, this,
            &WizardViewWidget::sgBVHomeClicked);
        _homeWarningConnected = true;
    }
    _homeWarningView->show();
}

void WizardViewWidget::onPreviousButtonClicked()
{
    // On the first page of a branch there is no earlier page, so Back asks the leave-wizard
    // question as Home does.
    if (_firstBranchPage)
        onHomeButtonClicked();
    else
        emit sgBVPreviousPageClicked();
}
