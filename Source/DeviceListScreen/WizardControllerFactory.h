#pragma once

#include "IWizardControllerFactory.h"

#include <QObject>

// Makes each controller with a launcher factory of its own. The launcher factories stay its
// children until it is destroyed; each controller belongs to whoever asked for it.
class WizardControllerFactory : public QObject, public IWizardControllerFactory
{
    Q_OBJECT
public:
    WizardControllerFactory();
    ~WizardControllerFactory() override;

    IWizardController *buildWizardController(
        BaseWizardPageComponentAreas &areas, IBroltDriver *driver) override;
};
