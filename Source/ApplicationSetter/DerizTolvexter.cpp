/*
 * Makes a printer profile the compositing profile of Painter 9, Painter X and Draw X4 by editing
 * their settings files under the user's Deriz data folder. updateDerizINIFiles finds that folder
 * and calls the three checkers. Each checker finds its application's files and passes them to one
 * of the two updaters. Edits go through IniLineEditor, so lines that are not changed are written
 * back as they were. Every failure is logged with this file and line through logError.
 */
#include "DerizTolvexter.h"

#include "IniLineEditor.h"
#include "Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {
// These paths are appended to the Deriz folder path, which ends in "/". The Draw X4 paths start
// with "/" because they are appended to the suite folder, which does not.
const QString kPainter9Ini = QStringLiteral("Painter 9/KodakOP.ini");
const QString kPainterXFolder = QStringLiteral("Painter X");
const QString kKodakOPIni = QStringLiteral("KodakOP.ini");
const QString kDrawX4Folder = QStringLiteral("DerizDRAW Graphics Suite X4");
const QString kDrawX4Workspace = QStringLiteral("/User Workspace/DerizDRAW");
const QString kDrawX4ColorIni = QStringLiteral("/User Config/Color.ini");
const QString kDerizDrawIni = QStringLiteral("DerizDraw.ini");
const QString kKodakOPGroup = QStringLiteral("Kodak OP");
const QString kCurrentStyle = QStringLiteral("CurrentStyle");
// A settings file with keys outside any section keeps them in QSettings' "General" group.
const QString kGeneralGroup = QStringLiteral("General");

} // namespace

DerizTolvexter::DerizTolvexter(Logger *logger)
    : QObject(nullptr)
    , _logger(logger)
{ }

// Without a logger, failures are silent.
void DerizTolvexter::logError(int line, const QString &message) const
{
    if (_logger)
        _logger->error(
            QString::fromUtf8(__FILE__) + QLatin1Char(':') + QString::number(line), message);
}

QString DerizTolvexter::getDerizFolderPath() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty or relative data location gives no Deriz folder rather than a path under the
    // current directory.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QString();
    return folder + QStringLiteral("/Deriz/");
}

bool DerizTolvexter::updateDerizINIFiles(const QString &profileFileName, const QString &profilePath)
{
    const QString deriz = getDerizFolderPath();
    if (deriz.isEmpty() || !QFileInfo::exists(deriz)) {
        logError(
            __LINE__, QStringLiteral("Failed to find Deriz folder => Deriz is not installed."));
        return false;
    }
    // Every application is tried, whatever the one before it did.
    const bool painter9 = checkAndUpdatePainter9(deriz, profileFileName);
    const bool painterX = checkAndUpdatePainter10(deriz, profileFileName);
    const bool drawX4 = checkAndUpdateDrawX4(deriz, profilePath);
    // Some applications may be missing. For example, if Painter 9 fails and Draw X4 updates one
    // workspace, the result is true.
    return painter9 || painterX || drawX4;
}

bool DerizTolvexter::checkAndUpdatePainter9(
    const QString &derizFolder, const QString &profileFileName)
{
    const QString ini = derizFolder + kPainter9Ini;
    if (QFileInfo::exists(ini))
        return updateKodakOPIniFile(ini, profileFileName);
    logError(__LINE__,
        QStringLiteral("Failed to find Deriz Painter 9 folder => Painter 9 is not installed."));
    return false;
}

bool DerizTolvexter::checkAndUpdatePainter10(
    const QString &derizFolder, const QString &profileFileName)
{
    const QString painterX = derizFolder + kPainterXFolder;
    if (!QFileInfo::exists(painterX)) {
        logError(__LINE__,
            QStringLiteral("Failed to find Deriz Painter X folder => Painter X is not installed."));
        return false;
    }
    // "." and ".." are entries too: a KodakOP.ini in Painter X itself or in the Deriz folder
    // is the user's file as well.
    bool updated = false;
    const QStringList entries
        = QDir(painterX).entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &entry : entries) {
        // cleanPath folds the "." entry into Painter X itself and the ".." entry into the Deriz
        // folder. For example, ".../Deriz/Painter X/../KodakOP.ini" becomes
        // ".../Deriz/KodakOP.ini".
        const QString ini = painterX + QDir::separator() + entry + QDir::separator() + kKodakOPIni;
        // Subfolders without the file are skipped quietly. A failed update is logged by
        // updateKodakOPIniFile, and the others are still tried.
        if (QFileInfo(ini).isFile() && updateKodakOPIniFile(QDir::cleanPath(ini), profileFileName))
            updated = true;
    }
    return updated;
}

bool DerizTolvexter::checkAndUpdateDrawX4(const QString &derizFolder, const QString &profilePath)
{
    const QString suite = derizFolder + kDrawX4Folder;
    // Color.ini is shared by all workspaces. Each workspace's DerizDraw.ini names the section to
    // edit, so Color.ini may be rewritten once per workspace.
    const QString colorIni = suite + kDrawX4ColorIni;
    if (!QFileInfo::exists(suite)) {
        logError(__LINE__,
            QStringLiteral("Failed to find Deriz Draw X4 folder => Draw X4 is not installed."));
        return false;
    }
    bool updated = false;
    const QString workspace = suite + kDrawX4Workspace;
    // A missing workspace folder gives an empty list, so the result is false with nothing logged.
    const QStringList entries = QDir(workspace).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString &entry : entries) {
        const QString drawIni
            = workspace + QLatin1Char('/') + entry + QLatin1Char('/') + kDerizDrawIni;
        if (QFileInfo(drawIni).isFile() && updateDerizDrawIniFile(drawIni, colorIni, profilePath))
            updated = true;
    }
    return updated;
}

bool DerizTolvexter::updateKodakOPIniFile(const QString &iniPath, const QString &profileFileName)
{
    IniLineEditor ini;
    // The file is read as UTF-8 unless a byte order mark says otherwise.
    if (!ini.read(iniPath, IniLineEditor::Encoding::Utf8)) {
        logError(__LINE__, QStringLiteral("Failed to read %1.").arg(iniPath));
        return false;
    }
    // An empty result covers both a missing key and an empty value.
    const QString style = ini.value(kKodakOPGroup, kCurrentStyle);
    if (style.isEmpty()) {
        logError(__LINE__, QStringLiteral("Deriz Painter 9 Kodak OP/CurrentStyle is empty."));
        return false;
    }

    // The style's group is the one holding the first key, in key order, whose value is the
    // style's name.
    struct Entry
    {
        QString group;
        QString key;
        QString value;
    };
    QList<Entry> entries;
    // Lines before the first section belong to "General". This matches the name that fullKey
    // leaves off.
    QString group = kGeneralGroup;
    for (const QString &line : ini.lines()) {
        const QString section = IniLineEditor::sectionName(line);
        // sectionName is null for any line that is not a section header.
        if (!section.isNull()) {
            group = section;
            continue;
        }
        const QString key = IniLineEditor::keyOf(line);
        // Comments and lines without "=" give no key and are skipped.
        if (!key.isEmpty())
            entries.append({group, key, IniLineEditor::valueOf(line)});
    }
    auto fullKey = [](const Entry &entry) {
        return entry.group == kGeneralGroup ? entry.key
                                            : entry.group + QLatin1Char('/') + entry.key;
    };
    // The sort is stable, so duplicate keys keep their file order. QString comparison is by code
    // unit, so "Z" sorts before "a". For example, with style "Pro", "A/Name=Pro" is chosen over
    // "Styles/B=Pro" and the group is "A".
    std::stable_sort(entries.begin(), entries.end(),
        [&](const Entry &a, const Entry &b) { return fullKey(a) < fullKey(b); });
    const QString currentStyleKey = kKodakOPGroup + QLatin1Char('/') + kCurrentStyle;
    const auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const Entry &entry) {
        // The CurrentStyle entry itself always holds the style's name, so it is excluded from the
        // match.
        return entry.value == style && fullKey(entry) != currentStyleKey;
    });
    if (match == entries.cend()) {
        logError(
            __LINE__, QStringLiteral("Deriz Painter 9 Kodak OP/CurrentStyle key value not found."));
        return false;
    }

    const QString styleGroup = match->group;
    ini.setValue(styleGroup, QStringLiteral("CompPrinterProf"), profileFileName);
    ini.setValue(styleGroup, QStringLiteral("RGBRenderIntent"), QStringLiteral("2"));
    QString arrows = ini.value(styleGroup, QStringLiteral("ArrowStates"));
    // Only the fourth character is set. For example, "FFFF" becomes "FFFT", and shorter values are
    // left unchanged.
    if (arrows.size() > 3) {
        arrows[3] = QLatin1Char('T');
        ini.setValue(styleGroup, QStringLiteral("ArrowStates"), arrows);
    }
    // Line ends become "\n". The encoding and byte order mark stay as read.
    if (!ini.write(iniPath, QStringLiteral("\n"))) {
        logError(__LINE__, QStringLiteral("Failed to write %1.").arg(iniPath));
        return false;
    }
    return true;
}

bool DerizTolvexter::updateDerizDrawIniFile(
    const QString &derizDrawIniPath, const QString &colorIniPath, const QString &profilePath)
{
    IniLineEditor drawIni;
    QString styleLine;
    // An unreadable file leaves styleLine null and is reported the same way as a missing group.
    if (drawIni.read(derizDrawIniPath, IniLineEditor::Encoding::Utf16LE)) {
        const QStringList &lines = drawIni.lines();
        // The style is the line right after the marker line, so a marker on the last line gives no
        // style.
        for (int i = 0; i + 1 < lines.size(); ++i) {
            if (lines.at(i).contains(QLatin1String("Color Management Settings"))) {
                styleLine = lines.at(i + 1);
                break;
            }
        }
    }
    if (styleLine.isNull()) {
        logError(__LINE__,
            QStringLiteral("Failed to find Deriz Draw X4 - Color Management Settings group."));
        return false;
    }
    if (!styleLine.contains(QLatin1Char('='))) {
        logError(__LINE__,
            QStringLiteral("Deriz Draw X4 colour management style has no name in %1.")
                .arg(derizDrawIniPath));
        return false;
    }
    // For example, a style line "Style=Default" gives the section name "CMStyleDefault".
    // Surrounding quotes are removed by valueOf.
    const QString sectionMarker = QStringLiteral("CMStyle") + IniLineEditor::valueOf(styleLine);

    // An unreadable or empty Color.ini is left as it is: rewriting it would lose the user's
    // other colour settings.
    IniLineEditor colorIni;
    if (!colorIni.read(colorIniPath, IniLineEditor::Encoding::Utf16LE)) {
        logError(__LINE__, QStringLiteral("Failed to read %1.").arg(colorIniPath));
        return false;
    }
    int begin = 0;
    int end = 0;
    if (!colorIni.sectionRange(sectionMarker, begin, end)) {
        logError(__LINE__,
            QStringLiteral("Failed to find the section %1 in %2.")
                .arg(sectionMarker, colorIniPath));
        return false;
    }
    const QString profileLine = QStringLiteral("CompPrnProfileFileName=") + profilePath;
    QStringList &lines = colorIni.lines();
    // Only keys that already exist in the section are replaced, and missing ones are not added.
    // The path is written unquoted, as the line's whole value.
    for (int i = begin; i < end; ++i) {
        const QString key = IniLineEditor::keyOf(lines.at(i));
        if (key == QLatin1String("CompPrnProfileFileName"))
            lines[i] = profileLine;
        else if (key == QLatin1String("RenderingIntent"))
            lines[i] = QStringLiteral("RenderingIntent=2");
        else if (key == QLatin1String("CompPrnCalibrated"))
            lines[i] = QStringLiteral("CompPrnCalibrated=1");
    }
    // Line ends become "\r\n". The encoding and byte order mark stay as read.
    if (!colorIni.write(colorIniPath, QStringLiteral("\r\n"))) {
        logError(__LINE__, QStringLiteral("Failed to write %1.").arg(colorIniPath));
        return false;
    }
    return true;
}
