/*
 * Reads the repeated elements of a monitor definition file. Each reader takes the next element of
 * its tag after the cursor with GetTagContents, then parses that element's text with a second
 * CVessondXMLParser; most readers set its cursor back to null before each field. Results are 2 for
 * success and -3 when the element or a required field is absent. Optional fields keep a default or
 * whatever the caller left in them.
 */
#include "CMDFParser.h"

#include <cstring>

namespace {

// Copies at most 31 characters and always ends with a zero, so a 40-character stringName keeps
// only its first 31 characters.
void copyName(const std::string &text, char (&out)[32])
{
    std::strncpy(out, text.c_str(), sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

} // namespace

namespace {

// The fields a VCP and a VCPEx element share: name and code, which must be there, and the
// range, 0..255 unless given. -3 when the element or a required field is missing.
template<typename Info>
int readVcpFields(
    const CMDFParser &parser, const char *&cursor, const char *tag, Info &out, std::string &element)
{
    // A -3 after this point can leave out.stringName or out.code already written.
    if (parser.GetTagContents(cursor, tag, element) != 2)
        return -3;
    const CVessondXMLParser inner(element);
    std::string name;
    const char *at = nullptr;
    if (inner.GetStringValue(at, "stringName", name) != 2)
        return -3;
    copyName(name, out.stringName);
    at = nullptr;
    if (inner.GetIntegerValue(at, "code", out.code) != 2)
        return -3;
    // The defaults go in before the optional reads, whose results are ignored: an element giving
    // only Max 100 yields the range 0..100, and one giving neither keeps 0..255.
    out.Min = 0;
    out.Max = 255;
    at = nullptr;
    inner.GetIntegerValue(at, "Min", out.Min);
    at = nullptr;
    inner.GetIntegerValue(at, "Max", out.Max);
    return 2;
}

} // namespace

int CMDFParser::GetVCPCommand(const char *&cursor, VCPInfoStruct &out) const
{
    std::string element;
    return readVcpFields(*this, cursor, "VCP", out, element);
}

int CMDFParser::GetVCPExCommand(const char *&cursor, VCPExInfoStruct &out) const
{
    std::string element;
    // Set before the shared read so that a failed element leaves the type at 0 rather than an
    // earlier value.
    out.VCPExControlType = 0;
    const int result = readVcpFields(*this, cursor, "VCPEx", out, element);
    if (result != 2)
        return result;
    // The element text that readVcpFields filled is parsed again here for the one extra, optional
    // field.
    const CVessondXMLParser inner(element);
    const char *at = nullptr;
    inner.GetIntegerValue(at, "VCPExControlType", out.VCPExControlType);
    return result;
}

int CMDFParser::GetDDCCommandOffset(const char *&cursor, int32_t &command, int32_t &offset) const
{
    std::string element;
    if (GetTagContents(cursor, "DDCCommandOffset", element) != 2)
        return -3;
    const CVessondXMLParser inner(element);
    const char *at = nullptr;
    if (inner.GetIntegerValue(at, "cmd", command) != 2)
        return -3;
    at = nullptr;
    // Both cmd and offset are required; either one missing gives -3, and cmd may already have been
    // written by then.
    return inner.GetIntegerValue(at, "offset", offset) == 2 ? 2 : -3;
}

int CMDFParser::GetDDCMapping(const char *&cursor, int32_t &oldCode, int32_t &newCode) const
{
    std::string element;
    if (GetTagContents(cursor, "DDCMapping", element) != 2)
        return -3;
    const CVessondXMLParser inner(element);
    const char *at = nullptr;
    if (inner.GetIntegerValue(at, "old", oldCode) != 2)
        return -3;
    at = nullptr;
    return inner.GetIntegerValue(at, "new", newCode) == 2 ? 2 : -3;
}

int CMDFParser::GetColorPresetInfo(
    const char *&cursor, CVesaMonitorBase::MAX_GAIN_BIAS_DATA &out) const
{
    std::string element;
    if (GetTagContents(cursor, "ColorPreset", element) != 2)
        return -3;
    const CVessondXMLParser inner(element);
    const char *at = nullptr;
    // Only code is required; none of the sixteen limits gets a default here, so each one absent
    // from the element keeps the value the caller left in out.
    if (inner.GetIntegerValue(at, "code", out.code) != 2)
        return -3;
    struct Field
    {
        const char *name;
        int16_t *value;
    };
    const Field fields[] = {{"MaxGainRed", &out.MaxGainRed}, {"MaxBiasRed", &out.MaxBiasRed},
        {"LimitGainRed", &out.LimitGainRed}, {"LimitBiasRed", &out.LimitBiasRed},
        {"MaxGainGreen", &out.MaxGainGreen}, {"MaxBiasGreen", &out.MaxBiasGreen},
        {"LimitGainGreen", &out.LimitGainGreen}, {"LimitBiasGreen", &out.LimitBiasGreen},
        {"MaxGainBlue", &out.MaxGainBlue}, {"MaxBiasBlue", &out.MaxBiasBlue},
        {"LimitGainBlue", &out.LimitGainBlue}, {"LimitBiasBlue", &out.LimitBiasBlue},
        {"MaxGainAll", &out.MaxGainAll}, {"MaxBiasAll", &out.MaxBiasAll},
        {"LimitGainAll", &out.LimitGainAll}, {"LimitBiasAll", &out.LimitBiasAll}};
    for (const Field &f : fields) {
        at = nullptr;
        inner.GetIntegerValue(at, f.name, *f.value);
    }
    return 2;
}

int CMDFParser::GetChromaticityValues(const char *&cursor)
{
    bool seen[4] = {};
    static const char *const colours[4] = {"Red", "Green", "Blue", "White"};
    std::string element;
    // Reads every following Chromaticity element until one is missing or lacks Color, x or y; that
    // element ends the loop, and later ones are not read.
    while (GetTagContents(cursor, "Chromaticity", element) == 2) {
        const CVessondXMLParser inner(element, m_source);
        const char *at = nullptr;
        std::string colour;
        float x = 0.0f;
        float y = 0.0f;
        if (inner.GetStringValue(at, "Color", colour) != 2 || inner.GetFloatValue(at, "x", x) != 2
            || inner.GetFloatValue(at, "y", y) != 2)
            break;
        // An unknown colour name is skipped, and a repeated one overwrites, so the last Red
        // element wins. Red x and y land at 0 and 1, White at 6 and 7.
        for (int i = 0; i < 4; ++i) {
            if (colour == colours[i]) {
                m_chromaticities[2 * i] = x;
                m_chromaticities[2 * i + 1] = y;
                seen[i] = true;
            }
        }
    }
    // Values are stored even when the result is -3, for example when White never appears.
    return seen[0] && seen[1] && seen[2] && seen[3] ? 2 : -3;
}
