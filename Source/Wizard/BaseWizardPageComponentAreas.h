#pragma once

class QLabel;
class QStackedWidget;
class QWidget;

// The main window's areas into which every page view places its parts; copied by value.
class BaseWizardPageComponentAreas
{
public:
    BaseWizardPageComponentAreas() = default;
    BaseWizardPageComponentAreas(const BaseWizardPageComponentAreas &other) = default;
    BaseWizardPageComponentAreas &operator=(const BaseWizardPageComponentAreas &other) = default;
    virtual ~BaseWizardPageComponentAreas() = default;

    // The second page-list entry, the help window and the full-screen window take no part.
    bool operator==(const BaseWizardPageComponentAreas &other) const;
    bool operator!=(const BaseWizardPageComponentAreas &other) const { return !(*this == other); }

    QWidget *footerArea = nullptr;
    QWidget *headerArea = nullptr;
    QWidget *pageListArea = nullptr;
    QWidget *pageListArea2 = nullptr;
    QLabel *headerDevicePicture = nullptr;
    QWidget *branchWidget = nullptr;
    QWidget *launcherView = nullptr;
    QWidget *helpWindow = nullptr;
    QStackedWidget *pageStack = nullptr;
    QWidget *fullScreenWindow = nullptr;
};
