#include "DisplayProfileUtil.h"

#include "AppModel.h"
#include "DisplayOriginals.h"
#include "DisplayProfile.h"
#include "GammaTable.h"
#include "Logger.h"
#include "ProfilesDirectory.h"
#include "VetrixInterpose.h"
#include "VetrixQString.h"
#include "VnxProfile.h"
#include "VnxUniString.h"
#include "VnxVideoLut.h"

#include <QFileInfo>

#include <new>

const QString DisplayProfileUtil::CREATOR_APP_KEY = QStringLiteral("CreatorApp");
const QString DisplayProfileUtil::KELO_PROFILER_CREATOR = QStringLiteral("KeloProfiler");

namespace {

Logger *editionLog()
{
    return Logger::getInstance(AppModel::getDisplayLoggerName());
}

// The table that activating the profile loads: its 'vcgt', or a linear table when it has none.
// False for a 'vcgt' that cannot be used, so that nothing is installed with a wrong LUT.
bool activationLut(const VnxUniString *path, QVector<unsigned short> &table)
{
    QVector<unsigned short> values(DisplayProfileUtil::LUT_SIZE);
    int count = 0;
    int status = kVnxErrParam;
    VnxProfileExtractLutData(path, values.data(), &count, &status);
    if (status == kVnxErrNotFound) {
        table = GammaTables::identity();
        return true;
    }
    if (status != kVnxNoErr || count != DisplayProfileUtil::LUT_SIZE)
        return false;
    table = values;
    return true;
}

} // namespace

bool DisplayProfileUtil::installAndActivateProfile(
    QString profilePath, int displayIndex, QString &errorText)
{
    const bool installed = installAndActivate(profilePath, displayIndex, errorText);
    // Whoever called, and whether or not it logs too, the log has every failure and its reason.
    if (!installed)
        editionLog()->error(LOG_SOURCE_LOCATION, errorText);
    return installed;
}

bool DisplayProfileUtil::installAndActivate(
    const QString &profilePath, int displayIndex, QString &errorText)
{
    errorText.clear();
    // Nothing installed is not an installation.
    if (profilePath.isEmpty()) {
        errorText = tr("Error trying to install profile. No profile file was named.");
        return false;
    }
    if (!QFileInfo(profilePath).isFile()) {
        errorText = tr("Error trying to install profile %1. File does not exist.").arg(profilePath);
        return false;
    }
    VetrixQString pathText(profilePath);
    VnxUniString *path = pathText;
    if (!path) {
        errorText = tr("Failed to create string ref for : %1.").arg(profilePath);
        return false;
    }
    QVector<unsigned short> lut;
    if (!activationLut(path, lut)) {
        errorText
            = tr("Error trying to install profile %1. The file is not a profile or its video LUT "
                 "cannot be used.")
                  .arg(profilePath);
        return false;
    }

    // Two steps, the default profile then the curves: the record knows both before either.
    QString recordFailure;
    if (!DisplayOriginals::noteProgramChanging(displayIndex, profilePath, lut, &recordFailure)) {
        errorText = tr("The record of your displays' settings could not be written: %1. Profile "
                       "%2 was not installed on display index: %3.")
                        .arg(recordFailure, profilePath, QString::number(displayIndex));
        return false;
    }
    int error = VetrixInterposeInstallError;
    VetrixInterposeInstallActivateDisplayProfile(path, displayIndex, &error);
    if (error != VetrixInterposeNoError) {
        // Read at once: the account is of this thread's last call.
        const QString toolFailure = QString::fromUtf8(VetrixInterposeLastFailure());
        DisplayOriginals::noteProgramChange(displayIndex);
        // One arg() call, so that a "%" in the path is not taken for a place holder.
        errorText = tr("Failed to install profile: %1 on display index: %2. Error Code: %3")
                        .arg(profilePath, QString::number(displayIndex), QString::number(error));
        if (!toolFailure.isEmpty())
            errorText += QStringLiteral(". ") + toolFailure;
        return false;
    }

    // Making a profile the default does not load its curves here: that is the activation's
    // second half.
    int status = kVnxErrParam;
    VnxSetLUTs(displayIndex, lut.constData(), lut.size(), &status);
    DisplayOriginals::noteProgramChange(displayIndex);
    if (status != kVnxNoErr) {
        errorText = tr("Failed to load the video LUT of profile: %1 on display index: %2. Error "
                       "Code: %3")
                        .arg(profilePath, QString::number(displayIndex), QString::number(status));
        return false;
    }
    return true;
}

bool DisplayProfileUtil::setLinearLUTs(int displayIndex)
{
    QString errorText;
    // A failure is in the log already.
    return installAndActivateProfile(
        ProfilesDirectory::getInstance()->linearDisplayProfilePath, displayIndex, errorText);
}

QVector<unsigned short> DisplayProfileUtil::getCurrentLUTs(int displayIndex)
{
    int count = 0;
    int status = kVnxErrParam;
    const unsigned short *table = VnxGetCurrentLUTs(displayIndex, &count, &status);
    if (status != kVnxNoErr || !table || count < 0)
        return QVector<unsigned short>();
    return QVector<unsigned short>(table, table + count);
}

bool DisplayProfileUtil::setLUTs(int displayIndex, QVector<unsigned short> table)
{
    if (table.size() < LUT_SIZE)
        return false;
    int status = kVnxErrParam;
    if (!DisplayOriginals::noteProgramChanging(displayIndex, QString(), table))
        return false;
    VnxSetLUTs(displayIndex, table.constData(), table.size(), &status);
    DisplayOriginals::noteProgramChange(displayIndex);
    return status == kVnxNoErr;
}

bool DisplayProfileUtil::extractVideoLuts(
    const QString &profilePath, QVector<unsigned short> &table)
{
    if (!QFileInfo::exists(profilePath))
        return false;
    VetrixQString path(profilePath);
    QVector<unsigned short> values(LUT_SIZE);
    int count = 0;
    int status = kVnxErrParam;
    VnxProfileExtractLutData(path, values.data(), &count, &status);
    if (status != kVnxNoErr || count != LUT_SIZE)
        return false;
    table = values;
    return true;
}

bool DisplayProfileUtil::extractDisplayLuts(
    const QString &profilePath, QVector<unsigned short> &table)
{
    if (!QFileInfo::exists(profilePath))
        return false;
    VetrixQString path(profilePath);
    int count = 0;
    int status = kVnxErrParam;
    VnxProfileExtractDisplayLutData(path, nullptr, &count, &status);
    if (status != kVnxNoErr || count != LUT_SIZE)
        return false;

    QVector<unsigned short> values;
    try {
        values.resize(count);
    } catch (const std::bad_alloc &failure) {
        editionLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("DisplayProfileUtil::extractDisplayLuts(): new rgbLutArray failed (%1).")
                .arg(QString::fromLatin1(failure.what())));
        return false;
    }
    VnxProfileExtractDisplayLutData(path, values.data(), &count, &status);
    if (status != kVnxNoErr || count != LUT_SIZE)
        return false;
    table = values;
    return true;
}

bool DisplayProfileUtil::applyLutsFromProfile(const QString &profilePath, int displayIndex)
{
    DisplayProfile profile(editionLog());
    // A file that is not a profile has had nothing applied: that is no success.
    if (!profile.open(profilePath))
        return false;
    if (!profile.contains(CREATOR_APP_KEY, KELO_PROFILER_CREATOR))
        return true;
    QVector<unsigned short> table;
    if (!extractVideoLuts(profilePath, table))
        return false;
    return setLUTs(displayIndex, table);
}
