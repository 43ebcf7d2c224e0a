#pragma once

#include "CVesaMonitorBase.h"
#include "CVessondXMLParser.h"

// The reader of a monitor definition file: the repeated elements (VCP, VCPEx, DDCCommandOffset,
// DDCMapping, ColorPreset, Chromaticity), each read after the cursor, which moves past it.
class CMDFParser : public CVessondXMLParser
{
public:
    struct VCPInfoStruct
    {
        int32_t code = 0;
        char stringName[32] = {};
        int32_t Min = 0;
        int32_t Max = 255;
    };
    struct VCPExInfoStruct
    {
        int32_t code = 0;
        char stringName[32] = {};
        int32_t Min = 0;
        int32_t Max = 255;
        int32_t VCPExControlType = 0;
    };

    int GetVCPCommand(const char *&cursor, VCPInfoStruct &out) const;
    int GetVCPExCommand(const char *&cursor, VCPExInfoStruct &out) const;
    int GetDDCCommandOffset(const char *&cursor, int32_t &command, int32_t &offset) const;
    int GetDDCMapping(const char *&cursor, int32_t &oldCode, int32_t &newCode) const;
    int GetColorPresetInfo(const char *&cursor, CVesaMonitorBase::MAX_GAIN_BIAS_DATA &out) const;
    // 2 when red, green, blue and white were all seen.
    int GetChromaticityValues(const char *&cursor);

    // red x, y, green x, y, blue x, y, white x, y
    float m_chromaticities[8] = {};
};
