/*
 * Names display profile files and finds their folder: the profile store's user folder, else the
 * fixed shared folder, always ending in "/" and created when missing. A proposed name joins the
 * display's name to the run's choices and a timestamp, then shortens the display's name so that
 * the whole name, plus the mark a kept original gets, fits the folder's byte limit. A typed name
 * loses its control and invalid characters and keeps a ".icc" or ".icm" ending.
 */
#include "ProfileFileUtility.h"

#include "CommonTypes.h"
#include "DisplayBranchData.h"
#include "IProfileStore.h"
#include "SystemServices.h"
#include "Utilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <unistd.h>

const QString ProfileFileUtility::PROFILE_EXTENSION = QStringLiteral(".icc");
const QString ProfileFileUtility::DEFAULT_NAME_TIME_FORMAT = QStringLiteral("yyyyMMddhhmm");
const QString ProfileFileUtility::FALLBACK_PROFILE_FOLDER = QStringLiteral("/usr/share/color/icc/");
const QString ProfileFileUtility::KEPT_ORIGINAL_MARK = QStringLiteral(" (original)");

QString ProfileFileUtility::getProfileBasePath()
{
    return getProfilePath_AppleFramework();
}

QString ProfileFileUtility::getProfilePath_AppleFramework()
{
    // The store is asked on every call, and the folder is created on every call too, so each path
    // built from it points into an existing folder.
    QString folder = SystemServices::instance().profileStore().userProfileFolder();
    if (folder.isEmpty())
        folder = FALLBACK_PROFILE_FOLDER;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    createDirIfDoesNotExist(folder);
    return folder;
}

QString ProfileFileUtility::getProfileFileExtension()
{
    return PROFILE_EXTENSION;
}

QString ProfileFileUtility::whitePointName(int whitePoint)
{
    switch (whitePoint) {
    case WhitePointNative:
        return QCoreApplication::translate("DisplayUtility", "Native");
    case WhitePointD50:
        return QStringLiteral("D50");
    case WhitePointD55:
        return QStringLiteral("D55");
    case WhitePointD75:
        return QStringLiteral("D75");
    default:
        return QStringLiteral("D65");
    }
}

QString ProfileFileUtility::profileFileName(const DisplayBranchData &branchData)
{
    QString rest = QStringLiteral("_");
    if (branchData.advancedCalibration()) {
        rest += whitePointName(branchData.whitePoint());
    } else {
        rest += branchData.displayPresetShortName();
        if (branchData.displayPresetName() == DisplayBranchData::PRESET_KEYNAME_DEFAULT)
            rest += QLatin1Char('_') + whitePointName(branchData.whitePoint());
    }
    // Advanced calibration gives "_D65_<time>"; the default preset gives "_<short
    // name>_D65_<time>"; any other preset gives "_<short name>_<time>".
    rest += QLatin1Char('_') + QDateTime::currentDateTime().toString(DEFAULT_NAME_TIME_FORMAT);
    return fittedFileName(branchData.deviceName, rest + PROFILE_EXTENSION);
}

int ProfileFileUtility::longestFileNameBytes()
{
    const long longest
        = ::pathconf(QFile::encodeName(getProfileBasePath()).constData(), _PC_NAME_MAX);
    // pathconf gives -1 when the limit is unknown or the call fails. Any answer of 0 or less, or
    // of 255 or more, becomes 255, so a file system reporting 1024 still gets 255.
    return longest > 0 && longest < LONGEST_NAME_BYTES ? int(longest) : LONGEST_NAME_BYTES;
}

QString ProfileFileUtility::fittedFileName(
    const QString &displayName, const QString &rest, bool roomForMark)
{
    // Example: with a 255-byte limit, the 11-byte mark and a 21-byte rest ("_D65_", 12 digits,
    // ".icc") leave 223 bytes for the display's name.
    const int room = longestFileNameBytes() - (roomForMark ? KEPT_ORIGINAL_MARK.toUtf8().size() : 0)
        - rest.toUtf8().size();
    if (displayName.toUtf8().size() <= room)
        return displayName + rest;
    // Cut between graphemes: never inside a UTF-8 sequence or a surrogate pair, and an accent
    // stays with its letter.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, displayName);
    int kept = 0;
    int bytes = 0;
    // Bytes are summed one grapheme at a time, and the name is cut after the last grapheme that
    // still fits. When the rest alone leaves no room, kept stays 0 and only the rest is returned.
    for (int end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        bytes += displayName.midRef(kept, end - kept).toUtf8().size();
        if (bytes > room)
            break;
        kept = end;
    }
    return displayName.left(kept) + rest;
}

QString ProfileFileUtility::removeInvalidCharactersAndChkExtension(const QString &name)
{
    // The ending is matched without regard to case and kept in lower case, so "Mine.ICM" becomes
    // "Mine.icm". Any other ending gets ".icc" added.
    const QString ending = name.right(4).toLower();
    QString base = name;
    QString extension = PROFILE_EXTENSION;
    if (ending == QLatin1String(".icc") || ending == QLatin1String(".icm")) {
        base.chop(4);
        extension = ending;
    }
    // Control characters have no place in a file name (a line break would split log lines
    // and lists of names).
    QString visible;
    for (const QChar c : qAsConst(base)) {
        if (c.category() != QChar::Other_Control)
            visible += c;
    }
    return Utilities::getInstance()->removeInvalidCharactersAndTrim(visible) + extension;
}

bool ProfileFileUtility::createDirIfDoesNotExist(const QString &path)
{
    // mkpath creates every missing parent and also returns true when the folder already exists. A
    // relative path is taken from "/".
    return QDir(QStringLiteral("/")).mkpath(path);
}

QString ProfileFileUtility::profileFilePath(const QString &fileName)
{
    return getProfilePath_AppleFramework() + QFileInfo(fileName).fileName();
}

bool ProfileFileUtility::doesProfileExist(const QString &fileName)
{
    return QFileInfo::exists(profileFilePath(fileName));
}
