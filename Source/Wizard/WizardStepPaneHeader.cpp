/*
 * Builds the page header from its generated form, hides the device-name label, and sets the branch
 * title or a device name.
 */
#include "WizardStepPaneHeader.h"

#include "ui_WizardStepPaneHeader.h"

WizardStepPaneHeader::WizardStepPaneHeader(QWidget *parent)
    : QWidget(parent)
    , _ui(new Ui_WizardStepPaneHeader)
{
    _ui->setupUi(this);
    _ui->lblDeviceName->hide();
}

WizardStepPaneHeader::~WizardStepPaneHeader() = default;

void WizardStepPaneHeader::setBranchName(const QString &branchName)
{
    _ui->lblBranchName->setText(branchName);
}

void WizardStepPaneHeader::setDeviceName(const QString &deviceName)
{
    QString shown = deviceName;
    // Underscores become spaces, so "My_Display_1" is shown as "My Display 1".
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    _ui->lblDeviceName->setText(shown);
}
