/*
 * The welcome dialog builds its form once, fills in the application name and prepares six message
 * texts; showPage then picks one of them from the model's profile status, sizes the window and
 * shows it. The four link buttons open help pages under the utilities' help URL, and the start-up
 * check box writes its state back through the model. The window is an application-modal tool
 * window that Close only hides, so one instance can be shown again and again.
 */
#include "WelcomeScreenView.h"

#include "ControlResourceHelper.h"
#include "IUtilities.h"
#include "LookResources.h"
#include "OutsideText.h"
#include "WelcomeScreenModel.h"
#include "ui_WelcomeScreen.h"

#include <QCoreApplication>
#include <QPixmap>

WelcomeScreenView::WelcomeScreenView(
    QWidget *parent, WelcomeScreenModel *model, IUtilities *utilities)
    : QWidget(parent, Qt::Tool)
    , _ui(new Ui_WelcomeScreen)
    , _model(model)
    , _utilities(utilities)
{
    // The form is complete when construction returns, so showPage can be called at any later time.
    initPage();
}

WelcomeScreenView::~WelcomeScreenView() = default;

void WelcomeScreenView::initPage()
{
    _ui->setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(_ui->lblGettingStarted, &QToolButton::clicked, this,
        &WelcomeScreenView::on_lblGettingStarted_clicked);
    connect(
        _ui->lblSharing, &QToolButton::clicked, this, &WelcomeScreenView::on_lblSharing_clicked);
    connect(
        _ui->lblVelmora, &QToolButton::clicked, this, &WelcomeScreenView::on_lblVelmora_clicked);
    connect(_ui->Basics, &QToolButton::clicked, this, &WelcomeScreenView::on_Basics_clicked);
    connect(_ui->chkShowOnStartup, &QCheckBox::stateChanged, this,
        &WelcomeScreenView::on_chkShowOnStartup_stateChanged);
    setWindowTitle(QString());
    const QString application = QCoreApplication::applicationName();
    // Both labels carry a %1 placeholder in the form, which arg fills with the application name.
    // Without a placeholder, Qt's arg leaves the text unchanged and logs a warning.
    _ui->lblPageTitle->setText(_ui->lblPageTitle->text().arg(application));
    _ui->lblGettingStarted->setText(_ui->lblGettingStarted->text().arg(application));

    // The texts pass through tr once, here, so they keep the language in effect at construction.
    // showPage only chooses among them.
    _firstTimeText = tr("It's your first time running this application and you are ready to "
                        "begin.  Tintoro recommends you select <b><i>Match My Printer to My "
                        "Display</i></b> to build your first printer and display profiles in one "
                        "easy step.");
    _displayProfiledText = tr("Your display is currently profiled.  If you want to build a new "
                              "printer profile or optimize an existing printer profile, select "
                              "<b><i>Profile My Printer</i></b>.");
    // The %1 and %2 placeholders are filled later by setMessageForExpiredProfiles, with names that
    // are already escaped.
    _oneDisplayText = tr("Your %1 display requires profiling.  Tintoro recommends you select "
                         "<b><i>Profile My Display</i></b> to reprofile this display.");
    _twoDisplaysText = tr("Your %1 and %2 displays require profiling.  Tintoro recommends you "
                          "select <b><i>Profile My Display</i></b> to reprofile these displays.");
    _allDisplaysText = tr("All your displays require profiling.  Tintoro recommends you select "
                          "<b><i>Profile My Display</i></b> to reprofile your displays.");
    _printersOnlyText = tr("You have already profiled your printer(s), but not your display.  "
                           "Tintoro recommends you select <b><i>Profile My Display</i><b> now.");
    // The first-time text stays until showPage replaces it.
    _ui->lblProfileStatusMessage->setText(_firstTimeText);

    _ui->lblWarningIcon->hide();
    // One pixmap is loaded twice. QLabel::setPixmap keeps its own copy, so reloading into it does
    // not change the image label.
    QPixmap picture;
    ControlResourceHelper::loadImagePixmapFromFile(picture, QStringLiteral("TintoroBlue"));
    _ui->lblImage->setPixmap(picture);
    ControlResourceHelper::loadImagePixmapFromFile(picture, QStringLiteral("warning"));
    _ui->lblWarningIcon->setPixmap(picture);

    // Pixel sizes keep these two fonts the same whatever point size the platform uses.
    QFont checkFont = _ui->chkShowOnStartup->font();
    checkFont.setPixelSize(11);
    _ui->chkShowOnStartup->setFont(checkFont);
    QFont titleFont = _ui->lblPageTitle->font();
    titleFont.setPixelSize(22);
    _ui->lblPageTitle->setFont(titleFont);

    // Hiding keeps the view and its texts, so the next showPage reuses them. As the default
    // button, Close also answers Enter.
    connect(_ui->btnClose, &QPushButton::clicked, this, &QWidget::hide);
    _ui->btnClose->setDefault(true);
    setWindowModality(Qt::ApplicationModal);
}

void WelcomeScreenView::showPage()
{
    // The model always answers false, so the box opens unchecked. If the box was checked,
    // setChecked emits stateChanged, which writes false back through the model.
    _ui->chkShowOnStartup->setChecked(_model->shouldShowPage());
    const int status = _model->checkProfileStatus();
    // Status 2 or 3 means display profiles exist, with or without printer profiles. Status 1 means
    // printers only, and anything else means nothing recorded.
    if (status == 2 || status == 3) {
        const QStringList expired = _model->getDisplayWithExpiredProfilesNames();
        // No expired names means every profiled display is current. For example, two expired names
        // give the two-display text.
        if (expired.isEmpty())
            _ui->lblProfileStatusMessage->setText(_displayProfiledText);
        else
            setMessageForExpiredProfiles(expired);
    } else if (status == 1) {
        _ui->lblProfileStatusMessage->setText(_printersOnlyText);
    } else {
        _ui->lblProfileStatusMessage->setText(_firstTimeText);
    }
    // Fixed at the form's 650 by 420 pixels at the usual desktop fonts; with larger fonts, as
    // large as the message and the links need.
    setFixedSize(LookResources::contentsSize(this, FORM_SIZE.width()).expandedTo(FORM_SIZE));
    show();
}

// The names arrive by value, so escaping them changes only this copy.
void WelcomeScreenView::setMessageForExpiredProfiles(QStringList names)
{
    // The message is rich text: a display's name goes in as the characters it is.
    for (QString &name : names)
        name = OutsideText::blanked(name).toHtmlEscaped();
    // With three or more names the general text is used, and it names no display. For example, 3
    // names give _allDisplaysText.
    if (names.size() == 2)
        _ui->lblProfileStatusMessage->setText(_twoDisplaysText.arg(names.at(0), names.at(1)));
    else if (names.size() == 1)
        _ui->lblProfileStatusMessage->setText(_oneDisplayText.arg(names.at(0)));
    else
        _ui->lblProfileStatusMessage->setText(_allDisplaysText);
}

// The key is appended to the help URL as written, so each key begins with '&'. Without utilities,
// the links do nothing.
void WelcomeScreenView::openHelpPage(const QString &pageKey)
{
    if (_utilities)
        ControlResourceHelper::launchBrowser(_utilities->getHelpUrl() + pageKey);
}

void WelcomeScreenView::on_lblGettingStarted_clicked()
{
    openHelpPage(QStringLiteral("&page=GS_index"));
}

void WelcomeScreenView::on_lblSharing_clicked()
{
    openHelpPage(QStringLiteral("&page=FW_index"));
}

void WelcomeScreenView::on_lblVelmora_clicked()
{
    openHelpPage(QStringLiteral("&page=VM_index"));
}

void WelcomeScreenView::on_Basics_clicked()
{
    openHelpPage(QStringLiteral("&page=BM_index"));
}

void WelcomeScreenView::on_chkShowOnStartup_stateChanged(int state)
{
    // Only a fully checked box counts. Unchecked and partially checked both store false.
    _model->setShowWelcomeScreen(state == Qt::Checked);
}
