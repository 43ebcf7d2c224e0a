#pragma once

// Marker of a page's presenter: the page's launcher owns it and deletes it through this interface.
class IWizardPagePresenter
{
public:
    virtual ~IWizardPagePresenter() = default;
};
