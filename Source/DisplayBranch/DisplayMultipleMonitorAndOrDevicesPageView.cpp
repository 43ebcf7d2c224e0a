/*
 * Builds the display choice page from its Designer form, fills a grid of DisplayMonitorNameWidget
 * entries when the model sends its display list, and passes the user's choices back to the model.
 * The entries sit in an exclusive button group; a click goes through onDeviceClicked, which checks
 * only that entry's radio and hands its display ID to the model. The match check box and combo box
 * reach the model's onMatchDisplay, and the model answers with match values that fill the labels
 * in the frame. Next is refused with a warning while the chosen display is on no screen.
 */
#include "DisplayMultipleMonitorAndOrDevicesPageView.h"

#include "DisplayMonitorNameWidget.h"
#include "DisplayMultipleMonitorAndOrDevicesPageModel.h"
#include "LookResources.h"
#include "MonitorInfo.h"
#include "OutsideText.h"
#include "Utilities.h"
#include "ui_DisplayMultipleMonitorAndOrDevicesPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// The page has the fixed height of the window, while its texts take the height the desktop's
// fonts give them: the gaps between the parts of `column` keep their designed height when there
// is room and give it up before any text is squeezed, and its spacers only take what is left over.
void letGapsYieldToText(QBoxLayout *column)
{
    // The designed spacing is read before it is zeroed, and becomes the height of each gap put in
    // below.
    const int gap = column->spacing();
    column->setSpacing(0);
    bool afterPart = false;
    for (int index = 0; index < column->count(); ++index) {
        QLayoutItem *item = column->itemAt(index);
        if (QSpacerItem *spacer = item->spacerItem()) {
            // Spacers shrink to no preferred height but keep their vertical policy, so one that
            // expands still grows.
            spacer->changeSize(0, 0, QSizePolicy::Minimum, spacer->sizePolicy().verticalPolicy());
            continue;
        }
        // A gap goes before every part but the first, even past spacers; example: label, spacer,
        // box becomes label, spacer, gap, box.
        if (afterPart) {
            column->insertSpacerItem(
                index, new QSpacerItem(0, gap, QSizePolicy::Minimum, QSizePolicy::Maximum));
            // Steps over the new gap so the part it pushed down is still the next item looked at.
            ++index;
        }
        afterPart = true;
    }
    // The layout is invalidated so the changed items are laid out afresh.
    column->invalidate();
}

} // namespace

DisplayMultipleMonitorAndOrDevicesPageView::DisplayMultipleMonitorAndOrDevicesPageView(
    BaseWizardPageModel *baseModel, DisplayMultipleMonitorAndOrDevicesPageModel *model,
    QtWrapper *qtWrapper, const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , _ui(new Ui_DisplayMultipleMonitorAndOrDevicesPage)
    , _baseModel(baseModel)
    , _qtWrapper(qtWrapper)
    , _model(model)
{
    // Kept hidden until showPage.
    hide();
    initPage();
    registerListeners();
}

DisplayMultipleMonitorAndOrDevicesPageView::~DisplayMultipleMonitorAndOrDevicesPageView() = default;

void DisplayMultipleMonitorAndOrDevicesPageView::initPage()
{
    _ui->setupUi(this);
    // A short caption: wrapped, an early narrow layout pass leaves it asking for lines it never
    // needs, and the match values below lose the height they do need.
    _ui->lblChooseTarget->setWordWrap(false);
    // The matched display's values take the whole width under the caption and the box: beside
    // the caption's column the longest caption and its value do not fit.
    _ui->gridLayout->removeItem(_ui->horizontalLayout_2);
    _ui->gridLayout->addLayout(_ui->horizontalLayout_2, 1, 0, 1, 2);
    // Both columns of the form get the same treatment.
    letGapsYieldToText(_ui->vboxLayout1);
    letGapsYieldToText(_ui->verticalLayout);
    setBranchTitleTextForApplicationType(Utilities::appFlavor(), LCD);
    setPageTitleText(_ui->lblPageTitle->text());
    LookResources::loadImagePixmapFromFile(_laptopLarge, QStringLiteral("LaptopLarge"));
    LookResources::loadImagePixmapFromFile(_lcdMonitorLarge, QStringLiteral("LCD_MonitorLarge"));

    // The grid belongs to deviceListPanel once set as its layout.
    _entryGrid = new QGridLayout;
    _entryGrid->setSpacing(10);
    _entryGrid->setContentsMargins(40, 0, 0, 20);
    _ui->deviceListPanel->setLayout(_entryGrid);
    // The group has no parent and is held by the scoped pointer; the entries' radios are checked
    // by hand in onDeviceClicked as well.
    _entryGroup.reset(new QButtonGroup);
    _entryGroup->setExclusive(true);

    // Shown only by onMonitorNames, and only for two or more displays.
    _ui->multipleDisplaysWidget->hide();
    setHelpInfoFileName();
}

void DisplayMultipleMonitorAndOrDevicesPageView::registerListeners()
{
    using Model = DisplayMultipleMonitorAndOrDevicesPageModel;
    using View = DisplayMultipleMonitorAndOrDevicesPageView;
    // The model's list reaches the view only through this connection.
    connect(_model, &Model::sgMonitorInfo, this, &View::onMonitorNames);
    connect(_model, &Model::sgSetDeviceTypePixmap, this, &View::onSetMonitorTypeSelection);
    connect(_model, &Model::sgMatchableDisplays, this, &View::onMatchableDispays);
    connect(_model, &Model::sgMatchInfoWhitePoint, this, &View::onMatchInfoWhitePoint);
    connect(_model, &Model::sgMatchInfoTargetLuminance, this, &View::onMatchInfoTargetLuminance);
    connect(_model, &Model::sgMatchInfoMeasuredAmbient, this, &View::onMatchInfoMeasuredAmbient);
    connect(_model, &Model::sgMatchInfoCorvelle, this, &View::onMatchInfoCorvelle);
    connect(
        _model, &Model::sgMatchInfoAmbientMonitoring, this, &View::onMatchInfoAmbientMonitoring);
    connect(_ui->chkMatchDisplay, &QCheckBox::toggled, this,
        QOverload<bool>::of(&View::onDisplayMatchSelection));
    // textActivated fires only on a user's choice, not when the code sets the combo's index.
    connect(_ui->cboTargetDisplay, &QComboBox::textActivated, this,
        QOverload<const QString &>::of(&View::onDisplayMatchSelection));
    // The check box's handler calls the model directly; only the combo's choice goes through this
    // signal.
    connect(this, &View::sgDisplayMatchSelection, _model, &Model::onMatchDisplay);
    // sgNextPageClicked is passed on before onNextPageClicked runs, and whether or not that then
    // refuses.
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this, &View::sgNextPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this, &View::onNextPageClicked);
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this, &View::onPreviousPageClicked);
}

void DisplayMultipleMonitorAndOrDevicesPageView::showPage(PageAction pageAction)
{
    // Next is enabled again on every showing.
    setNextButtonEnabled(true);
    setPageName(WizardViewWidget::SETUP_PAGE_NAME());
    if (_model->isProjectorWorkflow()) {
        setDevicePixmap(QStringLiteral("Projector"));
        setHelpPageName(QStringLiteral("Projector_ChooseDisplay.htm"));
        _ui->lblMultipleDisplays->setText(
            tr("We've detected multiple monitors or projectors connected to your computer. "
               "Choose the projector you wish to profile now."));
        _ui->lblPageTitle->setText(tr("Choose Projector"));
    } else {
        setDevicePixmap(QStringLiteral("LCD_Monitor"));
        _ui->lblMultipleDisplays->setText(
            tr("We've detected multiple displays connected to your computer. Choose the "
               "display you wish to profile now."));
        _ui->lblPageTitle->setText(tr("Choose Display"));
    }
    setPageTitleText(_ui->lblPageTitle->text());
    setVisible(true);
    // Called last: on the first showing the model sends its list, and the entries read
    // isProjectorWorkflow while they are built.
    _model->onPageShown(pageAction);
}

void DisplayMultipleMonitorAndOrDevicesPageView::pageShowSetup()
{
    // The target choice stays hidden unless matching is checked.
    _ui->chooseDisplayMatchWidget->setVisible(_ui->chkMatchDisplay->isChecked());
}

void DisplayMultipleMonitorAndOrDevicesPageView::pageHideTeardown() { }

void DisplayMultipleMonitorAndOrDevicesPageView::onMonitorNames(QList<MonitorInfo *> monitorsInfo)
{
    const QList<QAbstractButton *> old = _entryGroup->buttons();
    for (QAbstractButton *entry : old) {
        // Old entries leave the group before they are deleted, so the group keeps no deleted
        // buttons.
        _entryGroup->removeButton(entry);
        delete entry;
    }

    // One display is chosen at once, with no entries and the panel hidden.
    if (monitorsInfo.size() == 1) {
        _selectedDisplayId = monitorsInfo.first()->monitorIndex;
        _model->onDisplaySelected(_selectedDisplayId);
        _ui->multipleDisplaysWidget->hide();
        return;
    }

    const QString primaryTag
        = _model->isProjectorWorkflow() ? tr("(Primary)") : tr("(Primary Display)");
    int row = 0;
    int column = 0;
    DisplayMonitorNameWidget *primary = nullptr;
    for (const MonitorInfo *monitor : qAsConst(monitorsInfo)) {
        auto *entry = new DisplayMonitorNameWidget(_ui->deviceListPanel);
        _entryGrid->addWidget(entry, row, column);
        _entryGroup->addButton(entry);
        // Entries fill down three rows, then a new column; five displays sit at (0,0), (1,0),
        // (2,0), (0,1) and (1,1).
        if (++row > 2) {
            row = 0;
            ++column;
        }
        // A long name gives way, never what is said of the display after it.
        QString kept;
        if (monitor->isPrimary)
            kept += QLatin1Char(' ') + primaryTag;
        // A serial number of "0" is treated as none.
        if (!monitor->partnerSerialNumber.isEmpty()
            && monitor->partnerSerialNumber != QLatin1String("0"))
            kept += QStringLiteral("\r\n") + tr("Serial Number") + QStringLiteral(": ")
                + monitor->partnerSerialNumber;
        entry->setMonitorName(OutsideText::blanked(monitor->monitorDisplayName), kept);
        // Names may repeat or be empty; the display's ID tells the entries apart.
        entry->setDisplayId(monitor->monitorIndex);
        // The entry's object name follows the display's ID.
        entry->setObjectName(QStringLiteral("display%1").arg(monitor->monitorIndex));
        // Only the first primary display is chosen.
        if (monitor->isPrimary && !primary)
            primary = entry;
    }
    // Without a primary display the first is chosen, so that Next never goes on unchosen.
    if (!primary && !_entryGroup->buttons().isEmpty())
        primary = static_cast<DisplayMonitorNameWidget *>(_entryGroup->buttons().first());
    // Goes through the click path, so the radios and the model's branch data are both set.
    if (primary)
        onDeviceClicked(primary);
    // onMonitorNames may run again; UniqueConnection keeps the group connected once.
    connect(_entryGroup.data(), QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked),
        this, &DisplayMultipleMonitorAndOrDevicesPageView::onDeviceClicked, Qt::UniqueConnection);
    _ui->multipleDisplaysWidget->show();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onDeviceClicked(QAbstractButton *monitor)
{
    auto *clicked = qobject_cast<DisplayMonitorNameWidget *>(monitor);
    // Buttons that are not entries are ignored.
    if (!clicked)
        return;
    const QList<QAbstractButton *> entries = _entryGroup->buttons();
    for (QAbstractButton *button : entries) {
        if (auto *entry = qobject_cast<DisplayMonitorNameWidget *>(button))
            entry->setCheckedRadio(entry == clicked);
    }
    _selectedDisplayId = clicked->displayId();
    _model->onDisplaySelected(_selectedDisplayId);
}

void DisplayMultipleMonitorAndOrDevicesPageView::onSetMonitorTypeSelection(
    MonitorType monitorTypeSelected)
{
    // The help page is reset first; only a projector sets it again below.
    setHelpInfoFileName();
    switch (monitorTypeSelected) {
    case PROJECTOR:
        setDevicePixmap(QStringLiteral("Projector"));
        setHelpPageName(QStringLiteral("Projector_ChooseDisplay.htm"));
        break;
    case LAPTOP:
    case LCD_TESSOM2:
        setDevicePixmap(QStringLiteral("Laptop"));
        break;
    default:
        setDevicePixmap(QStringLiteral("LCD_Monitor"));
        break;
    }
}

void DisplayMultipleMonitorAndOrDevicesPageView::onMatchableDispays(QStringList displayNames)
{
    _ui->cboTargetDisplay->clear();
    if (displayNames.isEmpty()) {
        // Unchecking a checked box fires toggled(false), which sends an empty name and switches
        // matching off in the model.
        _ui->chkMatchDisplay->setChecked(false);
        _ui->chkMatchDisplay->setEnabled(false);
        _ui->displayMatchWidget->hide();
        return;
    }
    _ui->displayMatchWidget->show();
    _ui->chkMatchDisplay->setEnabled(true);
    _ui->cboTargetDisplay->addItems(displayNames);
    // The first matchable display is current, ready for when the box is checked.
    _ui->cboTargetDisplay->setCurrentIndex(0);
}

QString DisplayMultipleMonitorAndOrDevicesPageView::selectedMonitorDisplayName() const
{
    // Searched by ID, since names may repeat.
    for (const MonitorInfo *monitor : _model->monitors()) {
        if (monitor->monitorIndex == _selectedDisplayId)
            return monitor->monitorDisplayName;
    }
    return QString();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onDisplayMatchSelection(bool displayMatch)
{
    _ui->chooseDisplayMatchWidget->setVisible(displayMatch);
    if (!displayMatch) {
        _model->onMatchDisplay(QString());
        return;
    }
    QComboBox *targets = _ui->cboTargetDisplay;
    // A display is not matched with itself: with targets A and B and A chosen, B is taken; with
    // one target the index stays 0 and the chosen display's own name is sent.
    if (targets->count() > 0 && targets->currentText() == selectedMonitorDisplayName())
        targets->setCurrentIndex((targets->currentIndex() + 1) % targets->count());
    _model->onMatchDisplay(targets->currentText());
}

void DisplayMultipleMonitorAndOrDevicesPageView::onDisplayMatchSelection(const QString &display)
{
    // A choice in the combo counts only while matching is checked.
    if (_ui->chkMatchDisplay->isChecked())
        emit sgDisplayMatchSelection(display);
    // The frame shows even when matching is not checked.
    _ui->frame->show();
}

void DisplayMultipleMonitorAndOrDevicesPageView::setHelpInfoFileName()
{
    setHelpPageName(_model->isProjectorWorkflow() ? QStringLiteral("Projector_ChooseDisplay.htm")
                                                  : QStringLiteral("Profile_Choose.htm"));
}

void DisplayMultipleMonitorAndOrDevicesPageView::onMatchInfoWhitePoint(QString whitePoint)
{
    _ui->whitePointValueLabel->setText(whitePoint);
    _ui->frame->show();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onMatchInfoMeasuredAmbient(double lux)
{
    // Example: 120.5 lux shows as "120.5 Lux", to six significant digits.
    _ui->luminanceValueLabel->setText(tr("%1 Lux").arg(lux, 0, 'g', 6));
    _ui->frame->show();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onMatchInfoTargetLuminance(double luminance)
{
    _ui->targetLuminanceValueLabel->setText(
        luminance < 0 ? tr("Native") : tr("%1 cd/m<sup>2</sup>").arg(luminance, 0, 'g', 6));
    _ui->frame->show();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onMatchInfoCorvelle(bool on)
{
    _ui->FlareValueLabel->setText(on ? tr("Enabled") : tr("Disabled"));
    _ui->frame->show();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onMatchInfoAmbientMonitoring(bool on)
{
    // Shows the ambient monitoring value that the model read from printSimulation.
    _ui->printSimulationValueLabel->setText(on ? tr("Enabled") : tr("Disabled"));
    _ui->frame->show();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onPreviousPageClicked()
{
    hide();
    _model->onPreviousPageClicked();
}

void DisplayMultipleMonitorAndOrDevicesPageView::onNextPageClicked()
{
    // Checked before hiding, so the page stays up behind the warning.
    if (!_model->isChosenDisplayOnScreen()) {
        // Refused before anything is measured: the patches would land on another display.
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Display Not Found"),
            tr("\"%1\" is not on any screen of this computer, so it cannot be measured. Turn "
               "the display on or connect it, then start again, or choose another display.")
                .arg(OutsideText::blanked(_model->chosenDisplayName())),
            QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("displayNotOnScreenMessage"));
        // Plain text, so the display name is shown as it is and never read as markup.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once; the box deletes itself when closed.
        box->open();
        return;
    }
    hide();
    // Hidden before the model completes the page.
    _model->onNextPageClicked();
}
