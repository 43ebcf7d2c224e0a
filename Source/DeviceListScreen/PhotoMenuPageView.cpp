/*
 * Builds the wizard's opening menu page and wires it to its model. The page loads the emblem and
 * background images into the form, creates the branch buttons in code, places each one where a
 * placeholder button sits in the form, and then hides those placeholders. Button clicks go
 * straight to the model's branch slots. The model's device-type signal comes back here and sets
 * the solution and monitor type that BaseViewWidget keeps as shared static state. The constructor
 * needs its order: registerListeners connects buttons that only initPage creates.
 */
#include "PhotoMenuPageView.h"

#include "ControlResourceHelper.h"
#include "PhotoMenuLargeButtonWidget.h"
#include "PhotoMenuPageModel.h"
#include "PhotoMenuSmallButtonWidget.h"
#include "ui_PhotoMenuPage.h"

PhotoMenuPageView::PhotoMenuPageView(
    PhotoMenuPageModel *model, const BaseWizardPageComponentAreas &areas)
    : CustomViewWidget(areas)
    , _ui(new Ui_PhotoMenuPage)
    , _model(model)
{
    // The page starts hidden; showPage makes it visible when the wizard reaches it.
    hide();
    initPage();
    registerListeners();
}

PhotoMenuPageView::~PhotoMenuPageView() = default;

void PhotoMenuPageView::initPage()
{
    // setupUi must run first, because every later step reads the form's labels and placeholder
    // buttons.
    _ui->setupUi(this);
    // One pixmap object is reused for both images. QLabel keeps its own copy, so loading the
    // second image leaves the emblem as it was.
    QPixmap picture;
    ControlResourceHelper::loadImagePixmapFromFile(picture, QStringLiteral("TintoroBlue"));
    _ui->lblEmblem->setPixmap(picture);
    ControlResourceHelper::loadImagePixmapFromFile(picture, QStringLiteral("black"));
    _ui->lblBlackBackground->setPixmap(picture);

    _displayButton
        = new PhotoMenuLargeButtonWidget(QStringLiteral("Display"), tr("Profile My Display"),
            tr("Create a display profile to accurately view colors on your display."), this);
    _printerButton
        = new PhotoMenuLargeButtonWidget(QStringLiteral("Printer"), tr("Profile My Printer"),
            tr("Create a printer profile to accurately reproduce colors on your printer."), this);
    _displayPrinterButton = new PhotoMenuLargeButtonWidget(QStringLiteral("DisplayPrinter"),
        tr("Match My Printer to My Display"),
        tr("Create both a display and printer profile to achieve screen to print color "
           "matching."),
        this);
    _projectorButton
        = new PhotoMenuLargeButtonWidget(QStringLiteral("Projector"), tr("Profile My Projector"),
            tr("Create a display profile to accurately view colors on your projector."), this);
    _velmoraButton = new PhotoMenuSmallButtonWidget(tr("Photo Velmora"), this);
    _fernwickButton = new PhotoMenuSmallButtonWidget(tr("Fernwick"), this);
    // Object names let findChild and style-sheet selectors pick out the code-made buttons.
    _displayButton->setObjectName(QStringLiteral("displayButton"));
    _printerButton->setObjectName(QStringLiteral("printerButton"));
    _displayPrinterButton->setObjectName(QStringLiteral("displayPrinterButton"));
    _projectorButton->setObjectName(QStringLiteral("projectorButton"));
    _velmoraButton->setObjectName(QStringLiteral("velmoraButton"));
    _fernwickButton->setObjectName(QStringLiteral("fernwickButton"));

    // The form's placeholders only supply positions; the real buttons are the ones made in code.
    _displayButton->move(_ui->m_DisplayButton->pos());
    _printerButton->move(_ui->m_PrinterButton->pos());
    _displayPrinterButton->move(_ui->m_DisplayPrinterButton->pos());
    _projectorButton->move(_ui->m_PrinterButton->pos());
    _projectorButton->hide();
    _velmoraButton->move(_ui->m_Velmora->pos());
    _fernwickButton->move(_ui->m_Fernwick->pos());

    // The display edition offers display and projector only.
    _projectorButton->move(_ui->m_DisplayButton->pos());
    _displayButton->move(_ui->m_DisplayPrinterButton->pos());
    _projectorButton->show();
    // These are disabled as well as hidden. registerListeners still connects them, but the user
    // cannot click them.
    for (FancyButtonWidget *unused :
        {_velmoraButton, _fernwickButton, _displayPrinterButton, _printerButton}) {
        unused->setEnabled(false);
        unused->hide();
    }
    // With the placeholders hidden, only the code-made buttons show.
    for (QPushButton *marker : {_ui->m_DisplayPrinterButton, _ui->m_DisplayButton,
             _ui->m_PrinterButton, _ui->m_Fernwick, _ui->m_Velmora})
        marker->hide();
}

void PhotoMenuPageView::registerListeners()
{
    connect(_displayButton, &QPushButton::clicked, _model, &PhotoMenuPageModel::onDisplayBranch);
    connect(_printerButton, &QPushButton::clicked, _model, &PhotoMenuPageModel::onPrinterBranch);
    connect(_displayPrinterButton, &QPushButton::clicked, _model,
        &PhotoMenuPageModel::onDisplayAndPrinterBranch);
    connect(_projectorButton, &QPushButton::clicked, _model,
        &PhotoMenuPageModel::onDisplayProjectorBranch);
    connect(_velmoraButton, &QPushButton::clicked, _model, &PhotoMenuPageModel::onVelmora);
    connect(
        _fernwickButton, &QPushButton::clicked, _model, &PhotoMenuPageModel::onFernwickCllicked);
    // The model's choice comes back here and is stored in shared static state.
    connect(_model, &PhotoMenuPageModel::sgDeviceTypeSelected, this,
        &PhotoMenuPageView::onDeviceTypeSelected);
    // Only these three buttons hide the page; a projector click leaves it visible. Qt calls slots
    // in the order they were connected, so the model's branch slot runs before the hide.
    for (FancyButtonWidget *button : {_displayButton, _printerButton, _displayPrinterButton})
        connect(button, &QPushButton::clicked, this, &QWidget::hide);
}

// The page needs no extra work when shown or hidden.
void PhotoMenuPageView::pageShowSetup() { }

void PhotoMenuPageView::pageHideTeardown() { }

void PhotoMenuPageView::showPage(PageAction pageAction)
{
    // The page becomes visible before the model is told which action brought it up.
    setVisible(true);
    _model->onPageShown(pageAction);
}

void PhotoMenuPageView::onPreviousPageClicked()
{
    // The page hides itself before the model moves the wizard on.
    hide();
    _model->onPreviousPageClicked();
}

void PhotoMenuPageView::onNextPageClicked()
{
    hide();
    _model->onNextPageClicked();
}

void PhotoMenuPageView::onDeviceTypeSelected(SolutionEnum solution, MonitorType monitorType)
{
    // These statics are shared by every BaseViewWidget, and the most recent selection overwrites
    // earlier ones.
    BaseViewWidget::theSolutionType = solution;
    BaseViewWidget::theMonitorType = monitorType;
}
