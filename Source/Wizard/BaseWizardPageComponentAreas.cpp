/*
 * Compares two area sets by pointer identity over seven fields; the widgets pointed to are never
 * compared.
 */
#include "BaseWizardPageComponentAreas.h"

bool BaseWizardPageComponentAreas::operator==(const BaseWizardPageComponentAreas &other) const
{
    return footerArea == other.footerArea && headerArea == other.headerArea
        && pageListArea == other.pageListArea && headerDevicePicture == other.headerDevicePicture
        && branchWidget == other.branchWidget && launcherView == other.launcherView
        && pageStack == other.pageStack;
}
