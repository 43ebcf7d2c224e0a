#pragma once

// The control map: every MCCS control code with its name and its row, the index of the control
// in a monitor's table of controls.

typedef int DMC_CONTROL; // equal to the control's MCCS VCP code
typedef int DMC_CONTROL_INDEX; // row in the control map, 0..146

enum : int {
    kDmcNamedControlCount = 144,
    kDmcControlCount = 147,
};

extern const char *const cCtrlNotStandard;

// The name of the first row holding `code`, else cCtrlNotStandard.
const char *DM_ReturnStringNameFromControl(DMC_CONTROL code);
// The first row holding `code`, -1 when none.
DMC_CONTROL_INDEX DMC_GetIndexForControl(DMC_CONTROL code);
DMC_CONTROL GetVCPToControlMapValue(DMC_CONTROL_INDEX row);
const char *GetVCPToControlNameValue(DMC_CONTROL_INDEX row);
