#pragma once

// Shows the DDC library's next patch on the monitor being adjusted.
class ICalTargetDisplayBrolt
{
public:
    virtual ~ICalTargetDisplayBrolt() = default;
    virtual bool DisplayPatchColor(bool blackBackground) = 0;
};
