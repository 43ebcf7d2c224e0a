#pragma once

// The patch display as the DDC library sees it. The calibration program implements the class
// and hands one object to VessondDDCInit. The library writes the colour of the next patch into
// m_sPatchRed, m_sPatchGreen and m_sPatchBlue (0..255) and calls DisplayPatchColor(false); the
// call returns once the patch is on screen and settled. Both sides build the class from this one
// header, so its layout is the same on both.
class CCalTargetDisplayBase
{
public:
    virtual ~CCalTargetDisplayBase() = default;
    virtual bool DisplayPatchColor(bool blackBackground) = 0;
    virtual bool DisplayBlackBackground(bool show) = 0;
    virtual bool BuildTargetValues(double target) = 0;

    int m_reserved[4] = {0, 0, 0, 0}; // used by neither side
    short m_sPatchRed = 0;
    short m_sPatchGreen = 0;
    short m_sPatchBlue = 0;
};
