/*
 * Builds the wizard's footer bar: Next, Previous, Home and Help buttons with enabled and disabled
 * icons, a logo, and a stretched background image. Each button click is forwarded as a signal of
 * the footer, and setters let the owner enable, retitle or hide buttons.
 */
#include "WizardStepPaneFooter.h"

#include "CommonTypes.h"
#include "LookResources.h"
#include "Utilities.h"
#include "ui_WizardStepPaneFooter.h"

#include <QIcon>
#include <QPixmap>
#include <QResizeEvent>

namespace {
QIcon twoStateIcon(const QString &enabledName, const QString &disabledName)
{
    // The Normal pixmap is used for enabled buttons, and QIcon switches to the Disabled one when a
    // button is disabled.
    QPixmap enabled;
    QPixmap disabled;
    LookResources::loadImagePixmapFromFile(enabled, enabledName);
    LookResources::loadImagePixmapFromFile(disabled, disabledName);
    QIcon icon;
    icon.addPixmap(enabled, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}
} // namespace

WizardStepPaneFooter::WizardStepPaneFooter(QWidget *parent)
    : QWidget(parent)
    , _ui(new Ui_WizardStepPaneFooter)
{
    _ui->setupUi(this);

    // One 40 by 40 size is shared by all four buttons.
    const QSize iconSize(40, 40);
    const struct
    {
        QPushButton *button;
        const char *enabled;
        const char *disabled;
    } icons[] = {
        {_ui->btnNext, "IconNextEnabled", "IconNextDisabled"},
        {_ui->btnPrevious, "IconBackEnabled", "IconBackDisabled"},
        {_ui->btnHome, "IconHomeEnabled", "IconHomeDisabled"},
        {_ui->btnHelp, "IconHelpEnabled", "IconHelpDisabled"},
    };
    for (const auto &entry : icons) {
        entry.button->setIconSize(iconSize);
        entry.button->setIcon(
            twoStateIcon(QString::fromLatin1(entry.enabled), QString::fromLatin1(entry.disabled)));
    }
    // Next is the default button, so it is the one pressed by Enter in a dialog.
    _ui->btnNext->setDefault(true);
    // Only this application flavour gives the Help button a visible text.
    if (Utilities::appFlavor() == SolutionTintoroDisplay)
        _ui->btnHelp->setText(tr("Help"));

    QPixmap logo;
    LookResources::loadImagePixmapFromFile(logo, QStringLiteral("FooterLogo"));
    _ui->lblLogo->setPixmap(logo);

    // A child label rather than a style sheet; it is placed at the origin and sized to the footer.
    _background = new QLabel(this);
    QPixmap background;
    LookResources::loadImagePixmapFromFile(background, QStringLiteral("FooterBackground"));
    _background->setPixmap(background);
    _background->setScaledContents(true);
    _background->move(0, 0);
    _background->resize(size());
    // Lowered below the designer widgets so the buttons stay on top of the background.
    _background->lower();

    // Signal to signal, so owners connect to the footer and never to the generated buttons.
    connect(_ui->btnPrevious, &QPushButton::clicked, this,
        &WizardStepPaneFooter::sgPreviousPageClicked);
    connect(_ui->btnNext, &QPushButton::clicked, this, &WizardStepPaneFooter::sgNextPageClicked);
    connect(_ui->btnHelp, &QPushButton::clicked, this, &WizardStepPaneFooter::sgHelpButtonClicked);
    connect(_ui->btnHome, &QPushButton::clicked, this, &WizardStepPaneFooter::sgHomeButtonClicked);
}

WizardStepPaneFooter::~WizardStepPaneFooter() = default;

void WizardStepPaneFooter::setIsNextButtonEnabled(bool enabled)
{
    _ui->btnNext->setEnabled(enabled);
}

void WizardStepPaneFooter::setIsPreviousButtonEnabled(bool enabled)
{
    _ui->btnPrevious->setEnabled(enabled);
}

void WizardStepPaneFooter::setNextButtonText(const QString &text)
{
    _ui->btnNext->setText(text);
}

void WizardStepPaneFooter::setNextButtonDefault(bool isDefault)
{
    _ui->btnNext->setDefault(isDefault);
}

void WizardStepPaneFooter::setIsHomeButtonVisible(bool visible)
{
    _ui->btnHome->setVisible(visible);
}

void WizardStepPaneFooter::setStepNumberText(const QString &) { }

void WizardStepPaneFooter::resizeEvent(QResizeEvent *event)
{
    // The background follows the footer's new size, or it would keep the size it had at
    // construction.
    _background->resize(event->size());
    QWidget::resizeEvent(event);
}
