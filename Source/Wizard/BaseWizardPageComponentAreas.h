#pragma once

class MeasuringRunBoxes;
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

    // The second page-list entry, the help window, the full-screen window and the run's boxes
    // take no part.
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
    // Where the boxes the program opens on its own wait while a run measures; none: they open
    // at once.
    MeasuringRunBoxes *runBoxes = nullptr;
};
