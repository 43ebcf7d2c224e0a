/*
 * Widget for the advanced options page. It builds the form, passes the two checkboxes and the Back
 * and Next buttons to the model, and sets the checkboxes from the model's sgSetPrintOptimization
 * and sgSetFlare. showPage makes the widget visible before asking the model to prepare the page,
 * so those signals reach a form that is already shown. On every show and resize, fitToRoom
 * tightens margins and spacing one step at a time until the form's height fits the widget.
 */
#include "DisplayCalibrationAdvancedSettingsPageView.h"

#include "DisplayCalibrationAdvancedSettingsPageModel.h"
#include "Utilities.h"
#include "ui_DisplayCalibrationAdvancedSettingsPage.h"

#include <QApplication>

DisplayCalibrationAdvancedSettingsPageView::DisplayCalibrationAdvancedSettingsPageView(
    DisplayCalibrationAdvancedSettingsPageModel *model, const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , _model(model)
    , _ui(new Ui_DisplayCalibrationAdvancedSettingsPage)
{
    // setupPage fills _ui, which every later slot reads, so it must run first.
    setupPage();
    using View = DisplayCalibrationAdvancedSettingsPageView;
    using Model = DisplayCalibrationAdvancedSettingsPageModel;
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this, &View::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this, &View::onNextPageClicked);
    connect(_model, &Model::sgSetPrintOptimization, this, &View::onSetPrintOptimization);
    connect(_model, &Model::sgSetFlare, this, &View::onSetFlare);
    // Starts hidden; showPage makes it visible.
    hide();
}

DisplayCalibrationAdvancedSettingsPageView::~DisplayCalibrationAdvancedSettingsPageView() = default;

void DisplayCalibrationAdvancedSettingsPageView::setupPage()
{
    // setupUi creates the widgets that the connects below and the other setup calls use, so it has
    // to come first.
    _ui->setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(_ui->cbAmbientLight, &QCheckBox::stateChanged, this,
        &DisplayCalibrationAdvancedSettingsPageView::on_cbAmbientLight_stateChanged);
    connect(_ui->cbCorvelle, &QCheckBox::stateChanged, this,
        &DisplayCalibrationAdvancedSettingsPageView::on_cbCorvelle_stateChanged);
    setBranchTitleTextForApplicationType(Utilities::appFlavor(), LCD);
    BaseViewWidget::setDevicePixmap(QStringLiteral("LCD_Monitor"));
    // The page title reuses the form's title label text, so both show the same words.
    setPageTitleText(_ui->lblAdvancedOptionsTitle->text());
    setHelpPageName(QStringLiteral("Advanced_Options.htm"));
    _ui->ambientVideoWidget->setVideoName(QStringLiteral("2B"));
    _ui->flareVideoWidget->setVideoName(QStringLiteral("2C"));
}

void DisplayCalibrationAdvancedSettingsPageView::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, so the new size is in place before the fit is
    // measured.
    WizardViewWidget::resizeEvent(event);
    fitToRoom();
}

void DisplayCalibrationAdvancedSettingsPageView::showEvent(QShowEvent *event)
{
    // Fitted before the base show handling, so the widget is laid out with the chosen room when it
    // first appears.
    fitToRoom();
    WizardViewWidget::showEvent(event);
}

void DisplayCalibrationAdvancedSettingsPageView::fitToRoom()
{
    // The page is laid out with generous space for the usual desktop fonts. In its fixed size,
    // larger fonts take that space, as little of it as the texts need: first above the title
    // and between the two options, then at the sides, so that the texts wrap into fewer lines.
    struct Room
    {
        int side, top, between;
    };
    // Tried in order, from most room to least; the first row that fits wins. Example: if the form
    // is too tall with {50, 40, 30} but fits with {50, 20, 15}, the loop stops at the second row.
    // If no row fits, the last and tightest stays.
    static constexpr Room rooms[]
        = {{50, 40, 30}, {50, 20, 15}, {40, 20, 15}, {30, 15, 12}, {20, 10, 10}};
    // Before the widget has a height every row would fail and leave the tightest room, so the fit
    // waits for a real size.
    if (height() <= 0)
        return;
    // The bottom margin keeps its value from the form; only the left, right and top margins
    // change.
    QMargins margins = _ui->vboxLayout1->contentsMargins();
    for (const Room &room : rooms) {
        margins.setLeft(room.side);
        margins.setRight(room.side);
        margins.setTop(room.top);
        _ui->vboxLayout1->setContentsMargins(margins);
        _ui->verticalLayout_5->setSpacing(room.between);
        // totalHeightForWidth gives the height the layout needs at this width, counting labels
        // that wrap.
        if (layout()->totalHeightForWidth(width()) <= height())
            return;
    }
}

void DisplayCalibrationAdvancedSettingsPageView::showPage(PageAction pageAction)
{
    // Each call removes one application override cursor, if one is set. One call comes before the
    // model's work and one after it.
    QApplication::restoreOverrideCursor();
    setVisible(true);
    setPageName(_ui->lblAdvancedOptionsTitle->text());
    // The model may emit sgSetFlare and sgSetPrintOptimization from here, which set the checkboxes
    // through the connections made in the constructor.
    _model->onPageShown(pageAction);
    QApplication::restoreOverrideCursor();
}

void DisplayCalibrationAdvancedSettingsPageView::hidePage()
{
    hide();
}

void DisplayCalibrationAdvancedSettingsPageView::onPreviousPageClicked()
{
    // Hidden before the model reports completion, so the page is already gone when the next page
    // is shown.
    hide();
    _model->onPreviousPageClicked();
}

void DisplayCalibrationAdvancedSettingsPageView::onNextPageClicked()
{
    hide();
    _model->onNextPageClicked();
}

void DisplayCalibrationAdvancedSettingsPageView::on_cbAmbientLight_stateChanged(int)
{
    // The int state is ignored; isChecked is true only for a fully checked box.
    _model->onAmbientChanged(_ui->cbAmbientLight->isChecked());
}

void DisplayCalibrationAdvancedSettingsPageView::on_cbCorvelle_stateChanged(int)
{
    _model->onFlareChanged(_ui->cbCorvelle->isChecked());
}

void DisplayCalibrationAdvancedSettingsPageView::onSetPrintOptimization(bool usePrintOptimize)
{
    // setChecked emits stateChanged only when the state differs, and that change reaches the model
    // again through on_cbAmbientLight_stateChanged.
    _ui->cbAmbientLight->setChecked(usePrintOptimize);
}

void DisplayCalibrationAdvancedSettingsPageView::onSetFlare(bool flameOn)
{
    _ui->cbCorvelle->setChecked(flameOn);
}

void DisplayCalibrationAdvancedSettingsPageView::setDeviceName(const QString &deviceName)
{
    setBranchDeviceName(deviceName);
}

void DisplayCalibrationAdvancedSettingsPageView::setStepNumberText(const QString &stepNumberText)
{
    setPageStepNumberText(stepNumberText);
}

void DisplayCalibrationAdvancedSettingsPageView::setBranchName(QString name)
{
    setBranchTitleText(name);
}

void DisplayCalibrationAdvancedSettingsPageView::setDevicePixmap(QString name)
{
    BaseViewWidget::setDevicePixmap(name);
}

void DisplayCalibrationAdvancedSettingsPageView::pageShowSetup() { }

void DisplayCalibrationAdvancedSettingsPageView::pageHideTeardown() { }
