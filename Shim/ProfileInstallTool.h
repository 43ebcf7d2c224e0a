#pragma once

#include <QByteArray>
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
    // Larger files are not taken for profiles.
    static constexpr qint64 kMaxProfileBytes = 64 * 1024 * 1024;

    ProfileInstallTool(const IDisplayList &displays, IProfileStore &store);

    // `arguments` without the program name: the profile path and the display index.
    int run(const QStringList &arguments) const;

    // The profile path and display index from the arguments, when there are exactly two, the
    // index reads as one and the file is an RGB display profile. Needs no display list, so a
    // wrong call fails before anything else is opened.
    static bool readArguments(
        const QStringList &arguments, QString &profilePath, int &displayIndex);
    // A display index is one or more decimal digits and nothing else, within int's range.
    static bool parseDisplayIndex(const QString &text, int &index);
    // True for a readable ICC profile of the display class with RGB device values.
    static bool isRgbDisplayProfile(const QString &path);
    static bool isRgbDisplayProfile(const QByteArray &bytes);

private:
    const IDisplayList &m_displays;
    IProfileStore &m_store;
};
