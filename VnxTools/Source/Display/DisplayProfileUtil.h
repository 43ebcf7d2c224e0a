#pragma once

#include <QObject>
#include <QString>
#include <QVector>

// Puts profiles on displays and reads and sets the displays' video-card LUTs (768 entries: red,
// green and blue curves of 256 values each). Displays are addressed by their index in the
// display list. A QObject only so that its messages are translated in their own context.
class DisplayProfileUtil : public QObject
{
    Q_OBJECT
public:
    static constexpr int LUT_SIZE = 768;

    // Profiles made by the maker's general profiling application carry this dictionary pair;
    // only their LUT is applied by applyLutsFromProfile.
    static const QString CREATOR_APP_KEY;
    static const QString KELO_PROFILER_CREATOR;

    // Installs the profile through the install shim, which makes it the display's default, and
    // loads the profile's 'vcgt' (a linear table without one) into the display's LUT. False,
    // with a translated text, when any step fails; a profile whose 'vcgt' cannot be read
    // changes nothing. A failure is logged with its text; one of the install tool says how the
    // tool ended.
    static bool installAndActivateProfile(
        QString profilePath, int displayIndex, QString &errorText);
    // Installs the bundled linear profile, which resets the display's LUT.
    static bool setLinearLUTs(int displayIndex);
    // Empty when the display's LUT cannot be read.
    static QVector<unsigned short> getCurrentLUTs(int displayIndex);
    // A table of other than 768 entries is never applied.
    static bool setLUTs(int displayIndex, QVector<unsigned short> table);
    // The profile's 'vcgt' as 768 values; false (table unchanged) when the file is missing or
    // its LUT is absent or of another size.
    static bool extractVideoLuts(const QString &profilePath, QVector<unsigned short> &table);
    // As extractVideoLuts, asking the library for the size first.
    static bool extractDisplayLuts(const QString &profilePath, QVector<unsigned short> &table);
    // Sets the display's LUT from a profile of the maker's profiling application; true without
    // change for any other profile, false when the file cannot be opened as a profile.
    static bool applyLutsFromProfile(const QString &profilePath, int displayIndex);

private:
    DisplayProfileUtil() = default;
    static bool installAndActivate(
        const QString &profilePath, int displayIndex, QString &errorText);
};
