#pragma once

#include <QString>
#include <QStringList>

class IDisplayList;
class IProfileStore;

// The install tool's work: makes an RGB display profile file the default profile of one display.
// It prints nothing; the exit code is the whole answer.
class ProfileInstallTool
{
public:
    enum ExitCode { ExitSuccess = 0, ExitFailure = 1 };

    ProfileInstallTool(const IDisplayList &displays, IProfileStore &store);

    // `arguments` without the program name: the profile path and the display index.
    int run(const QStringList &arguments) const;

    // A display index is one or more decimal digits and nothing else, within int's range.
    static bool parseDisplayIndex(const QString &text, int &index);
    // True for a readable ICC profile of the display class with RGB device values.
    static bool isRgbDisplayProfile(const QString &path);

private:
    const IDisplayList &m_displays;
    IProfileStore &m_store;
};
