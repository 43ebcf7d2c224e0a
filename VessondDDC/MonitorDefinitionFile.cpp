// The monitor's definition file and alias list: what a monitor model supports and how its
// DDC/CI commands differ from the standard, and names mapped onto other names.

#include "CDigitalController.h"
#include "CMDFParser.h"
#include "CVesaMonitorBase.h"
#include "DataFileLocations.h"
#include "QvLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Names and aliases read from the alias file are each cut to at most 255 characters.
const std::size_t kAliasLength = 255;

// One entry of the alias file; false at its end. A last line without a line break is not read.
bool nextAliasEntry(FILE *file, std::string &name, std::string &alias)
{
    // Characters are gathered until a CR or LF. An EOF or 0xFF byte ends the whole read and drops
    // the partial line.
    std::string line;
    int c;
    for (;;) {
        c = std::fgetc(file);
        if (c == EOF || c == 0xFF)
            return false;
        // With CRLF endings, the LF after a CR gives an empty line on the next call, which
        // LoadMonitorAliasList skips because its name is empty.
        if (c == '\r' || c == '\n')
            break;
        line += static_cast<char>(c);
    }
    // Splits at the first '='; with none, find gives npos, so the whole line is the name and the
    // alias is empty. For example "ABC = XYZ" gives name "ABC" (trailing blanks removed) and alias
    // "XYZ".
    const std::size_t equals = line.find('=');
    name = line.substr(0, equals);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    alias.clear();
    if (equals != std::string::npos) {
        std::size_t from = equals + 1;
        // Only one blank after '=' is skipped, so "ABC=  XYZ" gives the alias " XYZ".
        if (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
            ++from;
        alias = line.substr(from);
    }
    name.resize(std::min(name.size(), kAliasLength));
    alias.resize(std::min(alias.size(), kAliasLength));
    return true;
}

} // namespace

// Calling this twice appends every entry again; ClearMonitorAliasList empties the list between
// loads. It returns 0 when the file can't be opened, but the built-in pair has been added by then.
int CVesaMonitorBase::LoadMonitorAliasList()
{
    // Added before the file's entries, and LookupMonitorAlias returns the first match, so a file
    // entry for this same name never takes effect.
    m_aliasList.emplace_back("NSZ2107U", "DP2060U");
    char folder[kDdcPathSize];
    GetMonitorProfilePath(folder, sizeof folder);
    const std::string path = std::string(folder) + "Aliases.txt";
    // Opened in binary so the CR bytes reach nextAliasEntry unchanged.
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::string name;
    std::string alias;
    while (nextAliasEntry(file, name, alias)) {
        if (!name.empty())
            m_aliasList.emplace_back(name, alias);
    }
    std::fclose(file);
    return 1;
}

int CVesaMonitorBase::ClearMonitorAliasList()
{
    m_aliasList.clear();
    return 1;
}

// A linear, case-sensitive exact match; the first entry wins. The pointer refers into the list and
// is valid only until the list changes or is cleared.
const char *CVesaMonitorBase::LookupMonitorAlias(const char *name) const
{
    for (const auto &pair : m_aliasList) {
        if (pair.first == name)
            return pair.second.c_str();
    }
    return nullptr;
}

// Overwrites the caller's buffer in place with the alias, cut to kNameSize-1 characters. Returns
// nullptr, leaving the buffer as it was, when there is no alias or the pointer is null.
char *CVesaMonitorBase::ReturnAliasedName(char **name)
{
    const char *alias = name && *name ? LookupMonitorAlias(*name) : nullptr;
    if (!alias)
        return nullptr;
    // Every caller's buffer holds a monitor name.
    const std::size_t length = std::min(std::strlen(alias), std::size_t(kNameSize - 1));
    std::memmove(*name, alias, length);
    (*name)[length] = '\0';
    return *name;
}

// For example, cleaned name part N with manufacturerId 0x1234 and productCode 0x00AB gives
// "N_123400AB.xml". snprintf cuts the result to size, and the call still returns 1.
int CVesaMonitorBase::BuildMDFFileNameFromEDID(char *out, int size)
{
    if (!out)
        return 0;
    char name[kNameSize];
    GetNameFromEDID(name);
    // An alias may name anything: it must not lead out of the definitions folder.
    std::snprintf(out, static_cast<std::size_t>(size), "%s_%04X%04X.xml",
        CleanFileNamePart(name).c_str(), m_parsedEDID.manufacturerId, m_parsedEDID.productCode);
    return 1;
}

// Before each key, the cursor `at` is set back to null so that search does not depend on the
// previous one. Within a while loop it is kept, so each call gives the next entry. Only a result
// of 2 is treated as a value found. m_bMDFValid is set only when the whole file has been
// processed, and both early returns leave it unchanged.
int CVesaMonitorBase::ProcessMonitorProfileFile()
{
    char fileName[kDdcPathSize];
    if (!BuildMDFFileNameFromEDID(fileName, sizeof fileName))
        return 0;
    char folder[kDdcPathSize];
    GetMonitorProfilePath(folder, sizeof folder);
    CMDFParser parser;
    if (!parser.LoadFromFile((std::string(folder) + fileName).c_str()))
        return 0;
    DisplaySystemDescriptorBlock &record = m_dsdb.block;
    PhotometryRecord &photometry = record.photometry;
    CDigitalController *controller = GetController();
    const char *at = nullptr;
    auto reset = [&] { at = nullptr; };

    // The values come in x,y pairs in the order red, green, blue, white.
    if (parser.GetChromaticityValues(at) == 2) {
        ChromaticityYxyz *colours[4]
            = {&photometry.red, &photometry.green, &photometry.blue, &photometry.white};
        for (int i = 0; i < 4; ++i) {
            colours[i]->x = parser.m_chromaticities[2 * i];
            colours[i]->y = parser.m_chromaticities[2 * i + 1];
        }
    }
    int16_t gains[3];
    bool allGains = true;
    const char *gainKeys[3] = {"MaxGainRed", "MaxGainGreen", "MaxGainBlue"};
    for (int i = 0; i < 3; ++i) {
        reset();
        // The parser call comes first in the && so all three keys are read even after one is
        // missing. The gains are used only when all three are found.
        allGains = parser.GetIntegerValue(at, gainKeys[i], gains[i]) == 2 && allGains;
    }
    // Gains the user has overridden are kept.
    if (allGains && !record.overriddenGains)
        std::copy(gains, gains + 3, photometry.maxGain);
    float value = 0.0f;
    reset();
    if (parser.GetFloatValue(at, "DefaultBlackPoint", value) == 2)
        SetDefaultBlackPoint(value);
    reset();
    if (parser.GetFloatValue(at, "DefaultWhitePoint", value) == 2)
        SetDefaultWhitePoint(value);
    int32_t number = 0;
    reset();
    if (parser.GetIntegerValue(at, "BiasesReversed", number) == 2)
        record.biasesReversed = number != 0;
    reset();
    parser.GetIntegerValue(at, "IncorrectVCPReporting", number);
    reset();
    if (parser.GetIntegerValue(at, "Technology", number) == 2)
        record.technology = number;

    reset();
    CMDFParser::VCPInfoStruct vcp;
    // Each VCP command in the file enables its row if the control map has one; codes with no row
    // are skipped. Rows not listed keep their enabled state.
    while (parser.GetVCPCommand(at, vcp) >= 0) {
        const DMC_CONTROL_INDEX row = DMC_GetIndexForControl(vcp.code);
        if (row >= 0)
            m_vcpControls->controls[row].enabled = 1;
    }
    m_vcpExCount = 0;
    reset();
    CMDFParser::VCPExInfoStruct vcpEx;
    while (parser.GetVCPExCommand(at, vcpEx) >= 0) {
        // At most 20 extended entries are kept, and any further ones are ignored.
        if (m_vcpExCount >= 20)
            break;
        VcpEx &entry = m_vcpEx[m_vcpExCount++];
        entry.code = static_cast<int16_t>(vcpEx.code);
        std::memcpy(entry.name, vcpEx.stringName, sizeof entry.name);
        entry.controlType = vcpEx.VCPExControlType;
    }
    int32_t first = 0;
    int32_t second = 0;
    reset();
    // Runs only with a controller, and passes each pair on in file order until a call stops
    // returning 2. Mappings below work the same way.
    while (controller && parser.GetDDCCommandOffset(at, first, second) == 2)
        controller->SetDMCOffset(first, static_cast<short>(second));
    reset();
    while (controller && parser.GetDDCMapping(at, first, second) == 2)
        controller->SetMappedControl(first, second);

    struct Flag
    {
        const char *key;
        int32_t *target;
    };
    const Flag flags[]
        = {{"SoftDDCSupport", &m_bSoftDDCSupported}, {"EnableDesaturation", &m_bEnableDesaturation},
            {"CanManuallyAdjustBrightness", &record.canManuallyAdjustBrightness},
            {"CanManuallyAdjustContrast", &record.canManuallyAdjustContrast},
            {"CanManuallyAdjustColorTemp", &record.canManuallyAdjustColorTemp},
            {"CanManuallyAdjustGains", &record.canManuallyAdjustGains}};
    // A key that is present sets its flag true only for exactly 1, so 2 gives false. A missing key
    // leaves the member as it was.
    for (const Flag &f : flags) {
        reset();
        if (parser.GetIntegerValue(at, f.key, number) == 2)
            *f.target = number == 1;
    }
    reset();
    parser.GetIntegerValue(at, "ForceDarkGreyPoint", m_sDarkGreyPoint);
    reset();
    parser.GetIntegerValue(at, "MDFDefinitionVersion", record.mdfDefinitionVersion);
    reset();
    parser.GetIntegerValue(at, "MDFFileVersion", record.mdfFileVersion);
    std::string text;
    reset();
    if (parser.GetStringValue(at, "MDFSource", text) == 2)
        std::snprintf(record.mdfSource, sizeof record.mdfSource, "%s", text.c_str());
    reset();
    if (parser.GetStringValue(at, "DisplayableName", text) == 2)
        std::snprintf(record.displayableName, sizeof record.displayableName, "%s", text.c_str());
    reset();
    if (parser.GetIntegerValue(at, "InternalLUTDepth", record.internalLutDepth) == 2 && controller)
        controller->SetInternalLUTDepth(record.internalLutDepth);
    reset();
    if (parser.GetIntegerValue(at, "InternalLUTChannels", record.internalLutChannels) == 2
        && controller)
        controller->SetInternalLUTChannels(record.internalLutChannels);
    reset();
    parser.GetIntegerValue(at, "PrologueType", m_prologueType);
    reset();
    parser.GetIntegerValue(at, "EpilogueType", m_epilogueType);

    m_colorPresetCount = 0;
    reset();
    // Up to 10 presets are read, stopping at the first lookup that fails. The preference below is
    // read only when at least one preset exists, and only its low 16 bits are used.
    while (m_colorPresetCount < 10
        && parser.GetColorPresetInfo(at, m_colorPresets[m_colorPresetCount]) == 2)
        ++m_colorPresetCount;
    reset();
    if (m_colorPresetCount > 0 && parser.GetIntegerValue(at, "ColorPresetPreference", number) == 2)
        SetPreferredMonitorPreset(static_cast<short>(number & 0xFFFF));

    if (m_colorPresetCount > 0 && GetPreferredMonitorPreset() != -1) {
        const MAX_GAIN_BIAS_DATA *presets = m_colorPresets;
        // Takes the largest value of one field over all presets. For example, MaxGainRed values
        // 200, 255 and 230 give 255.
        auto largest = [&](int16_t MAX_GAIN_BIAS_DATA::*field) {
            int16_t best = presets[0].*field;
            for (int i = 1; i < m_colorPresetCount; ++i)
                best = std::max(best, presets[i].*field);
            return best;
        };
        if (!record.overriddenGains) {
            photometry.maxGain[0] = largest(&MAX_GAIN_BIAS_DATA::MaxGainRed);
            photometry.maxGain[1] = largest(&MAX_GAIN_BIAS_DATA::MaxGainGreen);
            photometry.maxGain[2] = largest(&MAX_GAIN_BIAS_DATA::MaxGainBlue);
            photometry.gainLimit = largest(&MAX_GAIN_BIAS_DATA::LimitGainAll);
        }
        if (!record.overriddenBiases) {
            photometry.maxBias[0] = largest(&MAX_GAIN_BIAS_DATA::MaxBiasRed);
            photometry.maxBias[1] = largest(&MAX_GAIN_BIAS_DATA::MaxBiasGreen);
            photometry.maxBias[2] = largest(&MAX_GAIN_BIAS_DATA::MaxBiasBlue);
            photometry.biasLimit = largest(&MAX_GAIN_BIAS_DATA::LimitBiasAll);
        }
        reset();
        // Only the key's presence matters here; its value is overwritten by later reads. The limit
        // becomes the largest maximum the monitor reports for MCCS's red, green and blue video
        // gain codes, capped at INT16_MAX, or 0 if every read fails.
        if (parser.GetIntegerValue(at, "GainLimitPreset", number) == 2 && controller) {
            // The gains' range is read as the monitor stands: reading the definition file
            // changes no setting of the monitor.
            int16_t limit = 0;
            for (DMC_CONTROL code : {0x16, 0x18, 0x1A}) {
                uint16_t maximum = 0, current = 0;
                short status = 0;
                if (controller->GetVCPFeatureEx(m_monitorContext, code, &maximum, &current, &status)
                    == 0)
                    limit = static_cast<int16_t>(
                        std::max<int>(limit, std::min<int>(maximum, INT16_MAX)));
            }
            photometry.gainLimit = limit;
            reset();
            // Applies only inside this branch. Each maximum gain becomes gainLimit*number/100 with
            // integer division; for example, a limit of 255 and 80 percent gives 204.
            if (parser.GetIntegerValue(at, "ForceGainsMaxPercent", number) == 2 && number >= 1
                && number <= 100 && !record.overriddenGains) {
                for (int16_t &gain : photometry.maxGain)
                    gain = static_cast<int16_t>(photometry.gainLimit * number / 100);
            }
        }
        reset();
        // All three maximum biases get the same value, unless the user has overridden them.
        if (parser.GetIntegerValue(at, "ForceBiasMax", number) == 2 && !record.overriddenBiases) {
            for (int16_t &bias : photometry.maxBias)
                bias = static_cast<int16_t>(number);
        }
    }
    // Runs whether or not there are presets: a bias limit of 0 zeroes the maximum biases,
    // including any set by ForceBiasMax.
    if (photometry.biasLimit == 0)
        std::fill(photometry.maxBias, photometry.maxBias + 3, int16_t(0));
    m_bMDFValid = 1;
    return 1;
}
