#pragma once

#include <QMetaType>

// What the user asked for when a page completes; the numbers travel between pages, launchers and
// the controller.
enum PageAction {
    PageActionPrevious = 0,
    PageActionNext = 1,
    PageActionHome = 2,
    PageActionComplete = 3,
    PageActionStart = 4
};

// Which branch ran; the display edition only ever runs the display branch.
enum WizardBranch {
    WizardBranchDisplay = 1,
    WizardBranchPrinter = 3,
    WizardBranchDisplayAndPrinter = 6
};

Q_DECLARE_METATYPE(PageAction)
Q_DECLARE_METATYPE(WizardBranch)
