#include "DisplayOriginals.h"

#include "DisplayProfileUtil.h"
#include "FileUtility.h"
#include "GammaTable.h"
#include "IBacklight.h"
#include "IDisplayList.h"
#include "IGammaTables.h"
#include "IProfileStore.h"
#include "Logger.h"
#include "ProfilesDirectory.h"
#include "SystemServices.h"
#include "UserIccFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>

namespace {

Logger *displayLog()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}

// The listed display at that index; the ID is its place in the list.
bool describe(int displayIndex, DisplayDescription &display)
{
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    if (displayIndex < 0 || displayIndex >= displays.size())
        return false;
    display = displays.at(displayIndex);
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString linearProfileFileName()
{
    return QFileInfo(ProfilesDirectory::getInstance()->linearDisplayProfilePath).fileName();
}

QStringList iccFolderFiles()
{
    const QString folder = UserIccFolder::path();
    return folder.isEmpty() ? QStringList() : QDir(folder).entryList(QDir::Files);
}

} // namespace

DisplayOriginals::DisplayOriginals(const QString &recordPath)
    : _recordPath(recordPath)
{
    load();
}

QString DisplayOriginals::defaultRecordPath()
{
    const QString data = FileUtility::getInstance()->getApplicationDataPath();
    return data.isEmpty() ? QString() : data + QStringLiteral("Display Originals.json");
}

bool DisplayOriginals::readState(int displayId, Original &original) const
{
    DisplayDescription display;
    if (!describe(displayId, display))
        return false;
    SystemServices &system = SystemServices::instance();
    original.outputName = display.outputName;
    original.profilePath = system.profileStore().defaultProfile(display.id);
    if (!original.profilePath.isEmpty())
        original.profileBytes = fileBytes(original.profilePath);
    GammaTable table;
    if (!system.gammaTables().gammaTable(display.id, table))
        return false;
    original.lut = table;
    if (system.backlight().hasBacklight(display.id))
        system.backlight().brightness(display.id, original.backlight);
    return true;
}

bool DisplayOriginals::keep(int displayIndex)
{
    QMutexLocker lock(&_mutex);
    if (_originals.contains(displayIndex))
        return true;
    Original original;
    if (!readState(displayIndex, original)) {
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Cannot read the state of display %1 to keep it.").arg(displayIndex));
        return false;
    }
    if (!_iccListed) {
        _iccFilesBefore = iccFolderFiles();
        _iccListed = true;
    }
    _originals.insert(displayIndex, original);
    save();
    return true;
}

bool DisplayOriginals::isKept(int displayIndex) const
{
    QMutexLocker lock(&_mutex);
    return _originals.contains(displayIndex);
}

QString DisplayOriginals::originalProfile(int displayIndex) const
{
    QMutexLocker lock(&_mutex);
    return _originals.value(displayIndex).profilePath;
}

void DisplayOriginals::adoptCurrent(int displayIndex)
{
    QMutexLocker lock(&_mutex);
    // The saved profile was measured with the controls the monitor has now.
    if (_controls.remove(displayIndex))
        save();
    auto it = _originals.find(displayIndex);
    if (it == _originals.end())
        return;
    Original current;
    if (!readState(displayIndex, current))
        return;
    *it = current;
    save();
}

void DisplayOriginals::keepMonitorControls(
    int displayIndex, const QString &outputName, const MonitorControls &controls)
{
    if (controls.isEmpty())
        return;
    QMutexLocker lock(&_mutex);
    if (_controls.contains(displayIndex))
        return;
    _controls.insert(displayIndex, KeptControls {outputName, controls});
    save();
}

bool DisplayOriginals::controlsKept(int displayIndex) const
{
    QMutexLocker lock(&_mutex);
    return _controls.contains(displayIndex);
}

void DisplayOriginals::setControlsWriter(ControlsWriter writer)
{
    QMutexLocker lock(&_mutex);
    _controlsWriter = std::move(writer);
}

bool DisplayOriginals::restoreOne(int displayId, const Original &original)
{
    DisplayDescription display;
    if (!describe(displayId, display) || display.outputName != original.outputName) {
        displayLog()->message(
            QStringLiteral("Display %1 is gone; its original state is dropped.").arg(displayId));
        return true;
    }
    bool ok = true;
    SystemServices &system = SystemServices::instance();
    if (original.profilePath.isEmpty()) {
        ok = system.profileStore().setDefaultProfile(displayId, QString()) && ok;
    } else {
        // A profile saved over the original's file gives the original's bytes back.
        if (!original.profileBytes.isEmpty()
            && fileBytes(original.profilePath) != original.profileBytes) {
            QSaveFile file(original.profilePath);
            if (!file.open(QIODevice::WriteOnly) || file.write(original.profileBytes) < 0
                || !file.commit()) {
                displayLog()->error(LOG_SOURCE_LOCATION,
                    QStringLiteral("Cannot write back %1").arg(original.profilePath));
                ok = false;
            }
        }
        QString errorText;
        if (!DisplayProfileUtil::installAndActivateProfile(
                original.profilePath, displayId, errorText)) {
            displayLog()->error(LOG_SOURCE_LOCATION, errorText);
            ok = false;
        }
    }
    // The curves that were loaded, whatever the profile's own.
    const GammaTable &table = original.lut;
    if (table.size() != GammaTables::kEntries
        || !system.gammaTables().setGammaTable(displayId, table))
        ok = false;
    if (original.backlight >= 0.0 && system.backlight().hasBacklight(displayId)
        && !system.backlight().setBrightness(displayId, original.backlight))
        ok = false;
    return ok;
}

bool DisplayOriginals::restore(int displayIndex)
{
    QMutexLocker lock(&_mutex);
    const auto it = _originals.constFind(displayIndex);
    return it == _originals.constEnd() || restoreOne(displayIndex, *it);
}

bool DisplayOriginals::restoreAll()
{
    QMutexLocker lock(&_mutex);
    bool ok = true;
    for (auto it = _originals.constBegin(); it != _originals.constEnd(); ++it)
        ok = restoreOne(it.key(), *it) && ok;
    if (!_originals.isEmpty())
        removeOurFiles();
    // The writer waits for an adjustment still running, which keeps controls through us.
    const QMap<int, KeptControls> controls = _controls;
    const ControlsWriter writer = _controlsWriter;
    lock.unlock();
    QList<int> written;
    for (auto it = controls.constBegin(); it != controls.constEnd(); ++it) {
        DisplayDescription display;
        if (!describe(it.key(), display) || display.outputName != it->outputName) {
            written << it.key(); // the monitor is gone
        } else if (writer && writer(it.key(), it->controls)) {
            written << it.key();
        } else {
            displayLog()->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Cannot put back the controls of display %1.").arg(it.key()));
            ok = false;
        }
    }
    lock.relock();
    for (int id : qAsConst(written)) {
        if (_controls.value(id).controls == controls.value(id).controls)
            _controls.remove(id);
    }
    if (!ok) {
        // Tried once more at the next restore (or start), rather than lost.
        displayLog()->error(
            LOG_SOURCE_LOCATION, QStringLiteral("Some display could not be put back as it was."));
        save();
        return false;
    }
    _originals.clear();
    _iccFilesBefore.clear();
    _iccListed = false;
    if (!_controls.isEmpty())
        save(); // kept by an adjustment while we were writing
    else if (!_recordPath.isEmpty())
        QFile::remove(_recordPath);
    return true;
}

void DisplayOriginals::removeOurFiles()
{
    // The linear profile we install to measure is ours; the user's folder did not have it.
    const QString linear = linearProfileFileName();
    if (linear.isEmpty() || _iccFilesBefore.contains(linear))
        return;
    const QString folder = UserIccFolder::path();
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(linear);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    SystemServices &system = SystemServices::instance();
    for (const DisplayDescription &display : system.displayList().displays()) {
        if (QFileInfo(system.profileStore().defaultProfile(display.id)).absoluteFilePath()
            == absolute)
            return;
    }
    QFile::remove(path);
}

void DisplayOriginals::load()
{
    if (_recordPath.isEmpty())
        return;
    QFile file(_recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray displays = root.value(QStringLiteral("displays")).toArray();
    for (const QJsonValue &value : displays) {
        const QJsonObject entry = value.toObject();
        Original original;
        original.outputName = entry.value(QStringLiteral("output")).toString();
        original.profilePath = entry.value(QStringLiteral("profile")).toString();
        original.profileBytes = QByteArray::fromBase64(
            entry.value(QStringLiteral("profileBytes")).toString().toLatin1());
        for (const QJsonValue &v : entry.value(QStringLiteral("lut")).toArray())
            original.lut.append(static_cast<unsigned short>(v.toInt()));
        original.backlight = entry.value(QStringLiteral("backlight")).toDouble(-1.0);
        const int id = entry.value(QStringLiteral("id")).toInt(-1);
        if (id >= 0 && original.lut.size() == GammaTables::kEntries)
            _originals.insert(id, original);
    }
    for (const QJsonValue &v : root.value(QStringLiteral("iccFilesBefore")).toArray())
        _iccFilesBefore << v.toString();
    for (const QJsonValue &value : root.value(QStringLiteral("monitorControls")).toArray()) {
        const QJsonObject entry = value.toObject();
        KeptControls kept;
        kept.outputName = entry.value(QStringLiteral("output")).toString();
        for (const QJsonValue &pair : entry.value(QStringLiteral("controls")).toArray()) {
            const QJsonArray codeValue = pair.toArray();
            if (codeValue.size() == 2)
                kept.controls.append(qMakePair(codeValue.at(0).toInt(), codeValue.at(1).toInt()));
        }
        const int id = entry.value(QStringLiteral("id")).toInt(-1);
        if (id >= 0 && !kept.controls.isEmpty())
            _controls.insert(id, kept);
    }
    _iccListed = !_originals.isEmpty();
}

void DisplayOriginals::save() const
{
    if (_recordPath.isEmpty())
        return;
    QJsonArray displays;
    for (auto it = _originals.constBegin(); it != _originals.constEnd(); ++it) {
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), it.key());
        entry.insert(QStringLiteral("output"), it->outputName);
        entry.insert(QStringLiteral("profile"), it->profilePath);
        entry.insert(
            QStringLiteral("profileBytes"), QString::fromLatin1(it->profileBytes.toBase64()));
        QJsonArray lut;
        for (unsigned short v : it->lut)
            lut.append(int(v));
        entry.insert(QStringLiteral("lut"), lut);
        entry.insert(QStringLiteral("backlight"), it->backlight);
        displays.append(entry);
    }
    QJsonArray monitorControls;
    for (auto it = _controls.constBegin(); it != _controls.constEnd(); ++it) {
        QJsonArray controls;
        for (const auto &control : it->controls)
            controls.append(QJsonArray {control.first, control.second});
        monitorControls.append(QJsonObject {{QStringLiteral("id"), it.key()},
            {QStringLiteral("output"), it->outputName}, {QStringLiteral("controls"), controls}});
    }
    QJsonObject root;
    root.insert(QStringLiteral("displays"), displays);
    root.insert(QStringLiteral("monitorControls"), monitorControls);
    root.insert(QStringLiteral("iccFilesBefore"), QJsonArray::fromStringList(_iccFilesBefore));
    QDir().mkpath(QFileInfo(_recordPath).absolutePath());
    QSaveFile file(_recordPath);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Cannot write %1; a crash would lose the "
                           "displays' originals.")
                .arg(_recordPath));
}
