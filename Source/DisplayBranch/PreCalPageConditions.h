#pragma once

class DisplayBranchData;
class IBroltSettings;

// When the pages that adjust the monitor by hand apply at all: an instrument is used, a
// display (not a projector or an already matched display kind) is being profiled, no patch
// series or profile has come before, the monitor was not adjusted over DDC, and the preset
// asks for a pre-calibration towards a target luminance.
bool preCalPagesApply(DisplayBranchData &branchData, IBroltSettings *settings);
