#pragma once

#include <QScopedPointer>
#include <QWidget>

class Ui_WizardStepPaneHeader;

// The header of a standard page: the branch title, and a device name label kept hidden.
class WizardStepPaneHeader : public QWidget
{
    Q_OBJECT
public:
    explicit WizardStepPaneHeader(QWidget *parent = nullptr);
    ~WizardStepPaneHeader() override;

    void setBranchName(const QString &branchName);
    void setDeviceName(const QString &deviceName);

private:
    QScopedPointer<Ui_WizardStepPaneHeader> _ui;
};
