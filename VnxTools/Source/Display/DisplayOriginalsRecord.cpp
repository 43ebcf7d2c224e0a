#include "DisplayOriginalsRecord.h"

#include "AtomicFile.h"
#include "ColourPresets.h"
#include "ControlsLeaveScreenDark.h"
#include "DisplayDescription.h"
#include "RegularFile.h"
#include "UserIccFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr int kVersion = 3;
// Records of the version before keep no values the program left on a monitor.
constexpr int kEarlierVersion = 2;
// More than a record takes with every kept profile's bytes in base64.
constexpr qint64 kLargestRecord = 2 * DisplayOriginalsRecord::kLargestKeptBytes;
// One per control code: another build may keep more controls than this one, never a code twice.
constexpr int kLargestControls = 256;
// Objects and values a record of kLargestEntryCount displays can hold at most (an entry has
// four objects, one per monitor control, and two sets of curves), counted before parsing so
// that a record of a million entries is refused at once.
constexpr int kLargestObjectCount
    = (8 + kLargestControls) * DisplayOriginalsRecord::kLargestEntryCount;
constexpr int kLargestValueCount
    = DisplayOriginalsRecord::kLargestEntryCount * (GammaTables::kEntries + 128);
constexpr int kLargestOwnBytes = 8;
constexpr int kLargestName = 256;
constexpr int kLargestPath = 4096;
// Controls the DDC library reads before its adjustment and writes back after.
constexpr int kSavedControls[] = {0x10, 0x12, 0x13, 0x14, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70};
constexpr int kColourPreset = 0x14;
// The parts of an entry any build of this record's versions writes; another is another build's.
const char *const kEntryParts[]
    = {"output", "edid", "edidKnown", "name", "failures", "controlFailures", "unanswered",
        "original", "left", "leaving", "writingOwnFile", "ownBytes", "controls"};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// A file's path may hold anything but NUL: what the program writes, it reads back.
bool isPathText(const QString &text)
{
    return text.size() <= kLargestPath && !text.contains(QChar(0));
}

bool isPlainText(const QString &text, int largest)
{
    if (text.size() > largest)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// A name from the record as a line may show it: no control character of its own.
QString plainName(const QString &text)
{
    QString name = text.left(kLargestName);
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return name;
}

bool wholeNumber(const QJsonValue &value, int lowest, int highest, int &number)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!(d >= lowest && d <= highest) || std::floor(d) != d)
        return false;
    number = int(d);
    return true;
}

// Reads the profile path of an entry: empty, or an absolute path. The path is only ever read
// and named as a display's default, never written: where it lies is the user's choice.
bool readPath(const QJsonObject &object, QString &path, QString &why)
{
    const QJsonValue value = object.value(key("profile"));
    if (!value.isString()) {
        why = QStringLiteral("no profile path");
        return false;
    }
    path = value.toString();
    if (path.isEmpty())
        return true;
    if (!isPathText(path) || !QDir::isAbsolutePath(path)) {
        why = QStringLiteral("profile path that is not an absolute path");
        return false;
    }
    return true;
}

bool isProfileKey(const QByteArray &key)
{
    const QString path = QString::fromUtf8(key.mid(5));
    return key == "none" || DisplayOriginalsRecord::isDigest(key)
        || (key.startsWith("path:") && QDir::isAbsolutePath(path) && isPathText(path));
}

bool readDigest(const QJsonObject &object, const char *name, bool mayBeEmpty, QByteArray &digest)
{
    const QJsonValue value = object.value(key(name));
    if (!value.isString())
        return false;
    digest = value.toString().toLatin1();
    return (mayBeEmpty && digest.isEmpty()) || DisplayOriginalsRecord::isDigest(digest);
}

// A count that another build or program may take further than this one: a whole number is
// read as at most `largest`, anything else as none. The entry it belongs to is never lost for it.
int countOf(const QJsonValue &value, int largest)
{
    int count = 0;
    if (!wholeNumber(value, 0, std::numeric_limits<int>::max(), count))
        return 0;
    return std::min(count, largest);
}

bool readBacklight(const QJsonValue &value, double lowest, double &backlight)
{
    if (!value.isDouble())
        return false;
    backlight = value.toDouble();
    return backlight == -1.0 || (backlight >= lowest && backlight <= 1.0);
}

bool readOriginal(const QJsonObject &object, DisplayOriginalsRecord::Entry &entry, QString &why)
{
    if (!readPath(object, entry.profilePath, why))
        return false;
    const auto decoded
        = QByteArray::fromBase64Encoding(object.value(key("profileBytes")).toString().toLatin1(),
            QByteArray::AbortOnBase64DecodingErrors);
    if (!object.value(key("profileBytes")).isString() || !decoded
        || decoded.decoded.size() > DisplayOriginalsRecord::kLargestKeptProfile) {
        why = QStringLiteral("profile bytes unreadable");
        return false;
    }
    entry.profileBytes = decoded.decoded;
    // A path without a digest: the file could not be read when it was kept.
    if (!readDigest(object, "profileDigest", true, entry.profileDigest)
        || (entry.profilePath.isEmpty() && !entry.profileDigest.isEmpty())) {
        why = QStringLiteral("profile digest unreadable");
        return false;
    }
    if (!entry.profileBytes.isEmpty()
        && (entry.profilePath.isEmpty()
            || !DisplayOriginalsRecord::isDisplayProfile(entry.profileBytes)
            || DisplayOriginalsRecord::digest(entry.profileBytes) != entry.profileDigest)) {
        why = QStringLiteral("profile bytes are no display profile of that digest");
        return false;
    }
    const QJsonArray lut = object.value(key("lut")).toArray();
    if (lut.size() != GammaTables::kEntries) {
        why = QStringLiteral("curves of %1 entries").arg(lut.size());
        return false;
    }
    entry.lut.resize(GammaTables::kEntries);
    for (int i = 0; i < lut.size(); ++i) {
        int v = 0;
        if (!wholeNumber(lut.at(i), 0, 65535, v)) {
            why = QStringLiteral("curve value out of range");
            return false;
        }
        entry.lut[i] = quint16(v);
    }
    if (!DisplayOriginalsRecord::isRamp(entry.lut)) {
        why = QStringLiteral("curves that do not rise from dark to light");
        return false;
    }
    // A backlight of 0 is a black screen, never a state to go back to.
    if (!readBacklight(object.value(key("backlight")), 1e-3, entry.backlight)) {
        why = QStringLiteral("backlight out of range");
        return false;
    }
    entry.hasState = true;
    return true;
}

bool readShows(const QJsonObject &object, DisplayOriginalsRecord::Shows &shows, QString &why)
{
    if (!readPath(object, shows.profilePath, why))
        return false;
    if (!readDigest(object, "profileDigest", true, shows.profileDigest)
        || !readDigest(object, "lutDigest", false, shows.lutDigest)
        || !readBacklight(object.value(key("backlight")), 0.0, shows.backlight)) {
        why = QStringLiteral("what the program left is unreadable");
        return false;
    }
    return true;
}

// A control as this version writes it ({"code", "original", "left", "leaving"}) or as the
// version before did ([code, value], nothing known of what the program left).
bool readControl(const QJsonValue &value, DisplayOriginalsRecord::Control &control)
{
    int code = 0;
    int original = 0;
    if (value.isArray()) {
        const QJsonArray codeValue = value.toArray();
        if (codeValue.size() != 2 || !wholeNumber(codeValue.at(0), 0, 255, code)
            || !wholeNumber(codeValue.at(1), 0, 65535, original))
            return false;
    } else {
        const QJsonObject object = value.toObject();
        if (!value.isObject() || !wholeNumber(object.value(key("code")), 0, 255, code)
            || !wholeNumber(object.value(key("original")), 0, 65535, original))
            return false;
        const std::pair<const char *, int *> known[]
            = {{"left", &control.left}, {"leaving", &control.leaving}};
        for (const auto &value : known) {
            const QJsonValue v = object.value(key(value.first));
            if (!v.isUndefined() && !wholeNumber(v, 0, 65535, *value.second))
                return false;
        }
        control.refusals
            = countOf(object.value(key("refusals")), DisplayOriginalsRecord::kLargestRefusals);
        control.givenUp = object.value(key("givenUp")).toBool(false);
        control.profiled = control.givenUp && object.value(key("profiled")).toBool(false);
        control.overProfile = control.profiled && object.value(key("overProfile")).toBool(false);
    }
    control.code = code;
    control.original = quint16(original);
    return true;
}

int originalOf(const QVector<DisplayOriginalsRecord::Control> &controls, int code)
{
    for (const auto &control : controls) {
        if (control.code == code)
            return control.original;
    }
    return -1;
}

// The monitor's controls of an entry, to be written back: false, with the reason, when one does
// not read, which refuses them all. A control of a code this build does not keep (another
// build's) is never written: it is left out, in `notKept`, to be told.
bool readControls(const QJsonValue &value, QVector<DisplayOriginalsRecord::Control> &controls,
    QVector<DisplayOriginalsRecord::Control> &notKept, QString &why)
{
    if (value.isUndefined())
        return true;
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() > kLargestControls) {
        why = QStringLiteral("monitor controls unreadable");
        return false;
    }
    for (const QJsonValue &item : array) {
        DisplayOriginalsRecord::Control control;
        if (!readControl(item, control)) {
            why = QStringLiteral("monitor control out of range");
            return false;
        }
        if (originalOf(controls, control.code) >= 0 || originalOf(notKept, control.code) >= 0) {
            why = QStringLiteral("monitor control 0x%1 twice")
                      .arg(control.code, 2, 16, QLatin1Char('0'));
            return false;
        }
        (DisplayOriginalsRecord::isSavedControl(control.code) ? controls : notKept) << control;
    }
    return true;
}

// The display an entry is about; false, with the reason, when it cannot be named.
bool readIdentity(const QJsonValue &value, DisplayOriginalsRecord::Entry &entry, QString &why)
{
    const QJsonObject object = value.toObject();
    entry.identity.output = object.value(key("output")).toString();
    if (!value.isObject() || entry.identity.output.isEmpty()
        || entry.identity.output.size() > kLargestName
        || entry.identity.output.contains(QChar(0))) {
        why = QStringLiteral("no output name");
        return false;
    }
    entry.name = object.value(key("name")).toString();
    if (!isPlainText(entry.name, kLargestName))
        entry.name.clear();
    const QJsonValue edidKnown = object.value(key("edidKnown"));
    entry.identity.edidKnown = edidKnown.isUndefined() || edidKnown.toBool(false);
    if (!readDigest(object, "edid", true, entry.identity.edidDigest)) {
        why = QStringLiteral("E-EDID digest unreadable");
        return false;
    }
    return true;
}

// The display's profile, curves and backlight: what it had, what the program left and was
// leaving on it, and the files it wrote.
bool readState(const QJsonObject &object, DisplayOriginalsRecord::Entry &entry, QString &why)
{
    const QJsonValue original = object.value(key("original"));
    if (!original.isObject()) {
        why = QStringLiteral("the original is unreadable");
        return false;
    }
    if (!readOriginal(original.toObject(), entry, why)
        || !readShows(object.value(key("left")).toObject(), entry.left, why))
        return false;
    const QJsonValue leaving = object.value(key("leaving"));
    const QJsonObject change = leaving.toObject();
    const QJsonValue profile = change.value(key("profile"));
    const QJsonValue lutDigest = change.value(key("lutDigest"));
    const QJsonValue backlight = change.value(key("backlight"));
    entry.leavingProfile = profile.toString().toUtf8();
    if (!(leaving.isUndefined() || leaving.isObject())
        || !(profile.isUndefined() || isProfileKey(entry.leavingProfile))
        || !(lutDigest.isUndefined() || readDigest(change, "lutDigest", false, entry.leavingLut))
        || !(backlight.isUndefined() || readBacklight(backlight, 0.0, entry.leavingBacklight))) {
        why = QStringLiteral("the change under way is unreadable");
        return false;
    }
    entry.writingOwnFile = object.value(key("writingOwnFile")).toBool(false);
    const QJsonArray own = object.value(key("ownBytes")).toArray();
    if (own.size() > kLargestOwnBytes) {
        why = QStringLiteral("too many own files");
        return false;
    }
    for (const QJsonValue &digest : own) {
        const QByteArray hex = digest.toString().toLatin1();
        if (!DisplayOriginalsRecord::isDigest(hex)) {
            why = QStringLiteral("own file digest unreadable");
            return false;
        }
        entry.ownBytes << hex;
    }
    return true;
}

// What a refused profile part kept, as far as it reads, for the user: the profile's path and
// the backlight.
void nameState(const QJsonValue &value, DisplayOriginalsRecord::Entry &entry)
{
    entry.hasState = !value.isUndefined();
    const QJsonObject original = value.toObject();
    const QString path = original.value(key("profile")).toString();
    if (isPathText(path) && QDir::isAbsolutePath(path)
        && isPlainText(QFileInfo(path).fileName(), kLargestName))
        entry.profilePath = path;
    const double backlight = original.value(key("backlight")).toDouble(-1.0);
    entry.backlight = backlight >= 0.0 && backlight <= 1.0 ? backlight : -1.0;
}

// What refused monitor controls kept, as far as it reads, for the user: each control by its
// code, with its value where that reads.
void nameControls(const QJsonValue &value, DisplayOriginalsRecord::RefusedEntry &refused)
{
    if (value.isUndefined())
        return;
    const QJsonArray array = value.toArray();
    refused.controlsUnread = !value.isArray() || array.size() > kLargestControls;
    for (int i = 0; i < std::min(int(array.size()), kLargestControls); ++i) {
        const QJsonValue item = array.at(i);
        const QJsonObject object = item.toObject();
        const QJsonValue codeValue
            = item.isArray() ? item.toArray().at(0) : object.value(key("code"));
        const QJsonValue originalValue
            = item.isArray() ? item.toArray().at(1) : object.value(key("original"));
        int code = 0;
        int original = 0;
        if (!wholeNumber(codeValue, 0, 255, code)) {
            refused.controlsUnread = true;
        } else if (originalOf(refused.entry.controls, code) < 0
            && !refused.valuesUnread.contains(code)) {
            if (wholeNumber(originalValue, 0, 65535, original)) {
                DisplayOriginalsRecord::Control control;
                control.code = code;
                control.original = quint16(original);
                refused.entry.controls << control;
            } else {
                refused.valuesUnread << code;
            }
        }
    }
}

// An entry as it reads, part by part.
struct EntryRead
{
    DisplayOriginalsRecord::Entry entry; // the parts taken
    DisplayOriginalsRecord::RefusedEntry refused; // the parts refused, as far as they read
    // Controls left out as they would leave the screen dark, and of codes this build does not
    // keep.
    QVector<DisplayOriginalsRecord::Control> dark;
    QVector<DisplayOriginalsRecord::Control> notKept;
    QStringList partsNotKept; // parts another build keeps, by their names
    QStringList stateNotes; // why its profile part was left out
    QStringList controlNotes; // why monitor controls were refused

    bool hasRefusedParts() const
    {
        return refused.entry.hasState || !refused.entry.controls.isEmpty()
            || !refused.valuesUnread.isEmpty() || refused.controlsUnread;
    }
};

// The parts of an entry whose display is named: its profile, curves and backlight, and its
// monitor's controls, each taken or refused on its own. A value out of range refuses the part
// it is in: whatever the part would write back, it must read whole.
void readParts(const QJsonValue &value, EntryRead &read)
{
    const QJsonObject object = value.toObject();
    DisplayOriginalsRecord::Entry &entry = read.entry;
    read.refused.entry.identity = entry.identity;
    read.refused.entry.name = entry.name;
    QString why;
    if (!object.value(key("original")).isUndefined()) {
        DisplayOriginalsRecord::Entry state = entry;
        if (readState(object, state, why)) {
            entry = state;
        } else {
            nameState(object.value(key("original")), read.refused.entry);
            read.stateNotes << why;
        }
    }
    const QJsonValue controls = object.value(key("controls"));
    if (!readControls(controls, entry.controls, read.notKept, why)) {
        entry.controls.clear();
        read.notKept.clear();
        nameControls(controls, read.refused);
        read.controlNotes << why;
    }
    for (auto part = object.constBegin(); part != object.constEnd(); ++part) {
        if (std::none_of(std::begin(kEntryParts), std::end(kEntryParts),
                [&part](const char *known) { return part.key() == QLatin1String(known); }))
            read.partsNotKept << plainName(part.key());
    }
    // The profile and curves still go back.
    if (DisplayOriginalsRecord::leaveTheScreenDark(entry.controls)) {
        read.controlNotes << QStringLiteral("monitor controls that leave the screen dark");
        read.dark = entry.controls;
        entry.controls.clear();
    }
    // "controlFailures" of the version before counted failed reads too: it is not taken.
    entry.failures
        = countOf(object.value(key("failures")), DisplayOriginalsRecord::kLargestFailures);
    entry.unansweredStarts = countOf(
        object.value(key("unanswered")), DisplayOriginalsRecord::kLargestUnansweredStarts);
}

// What can be read of an entry refused whole, for the user.
DisplayOriginalsRecord::RefusedEntry refusedWhole(const QJsonValue &value)
{
    DisplayOriginalsRecord::RefusedEntry refused;
    DisplayOriginalsRecord::Entry &entry = refused.entry;
    const QJsonObject object = value.toObject();
    const QString output = object.value(key("output")).toString();
    if (isPlainText(output, kLargestName))
        entry.identity.output = output;
    entry.name = object.value(key("name")).toString();
    if (!isPlainText(entry.name, kLargestName))
        entry.name.clear();
    const QJsonValue original = object.value(key("original"));
    if (!original.isUndefined())
        nameState(original, entry);
    nameControls(object.value(key("controls")), refused);
    return refused;
}

QJsonObject showsObject(const DisplayOriginalsRecord::Shows &shows)
{
    return QJsonObject {{key("profile"), shows.profilePath},
        {key("profileDigest"), QString::fromLatin1(shows.profileDigest)},
        {key("lutDigest"), QString::fromLatin1(shows.lutDigest)},
        {key("backlight"), shows.backlight}};
}

QJsonObject entryObject(const DisplayOriginalsRecord::Entry &entry)
{
    QJsonObject object {{key("output"), entry.identity.output},
        {key("edid"), QString::fromLatin1(entry.identity.edidDigest)},
        {key("edidKnown"), entry.identity.edidKnown}, {key("name"), entry.name},
        {key("failures"), entry.failures}};
    if (entry.unansweredStarts > 0)
        object.insert(key("unanswered"), entry.unansweredStarts);
    if (entry.hasState) {
        QJsonArray lut;
        for (quint16 v : entry.lut)
            lut.append(int(v));
        object.insert(key("original"),
            QJsonObject {{key("profile"), entry.profilePath},
                {key("profileBytes"), QString::fromLatin1(entry.profileBytes.toBase64())},
                {key("profileDigest"), QString::fromLatin1(entry.profileDigest)}, {key("lut"), lut},
                {key("backlight"), entry.backlight}});
        object.insert(key("left"), showsObject(entry.left));
        QJsonArray own;
        for (const QByteArray &digest : entry.ownBytes)
            own.append(QString::fromLatin1(digest));
        object.insert(key("ownBytes"), own);
        QJsonObject leaving;
        if (!entry.leavingProfile.isEmpty())
            leaving.insert(key("profile"), QString::fromUtf8(entry.leavingProfile));
        if (!entry.leavingLut.isEmpty())
            leaving.insert(key("lutDigest"), QString::fromLatin1(entry.leavingLut));
        if (entry.leavingBacklight >= 0.0)
            leaving.insert(key("backlight"), entry.leavingBacklight);
        if (!leaving.isEmpty())
            object.insert(key("leaving"), leaving);
        if (entry.writingOwnFile)
            object.insert(key("writingOwnFile"), true);
    }
    if (!entry.controls.isEmpty()) {
        QJsonArray controls;
        for (const auto &control : entry.controls) {
            QJsonObject item {{key("code"), control.code}, {key("original"), control.original}};
            if (control.left >= 0)
                item.insert(key("left"), control.left);
            if (control.leaving >= 0)
                item.insert(key("leaving"), control.leaving);
            if (control.refusals > 0)
                item.insert(key("refusals"), control.refusals);
            if (control.givenUp)
                item.insert(key("givenUp"), true);
            if (control.profiled)
                item.insert(key("profiled"), true);
            if (control.overProfile)
                item.insert(key("overProfile"), true);
            controls.append(item);
        }
        object.insert(key("controls"), controls);
    }
    return object;
}

} // namespace

DisplayOriginalsRecord::Identity DisplayOriginalsRecord::Identity::of(
    const DisplayDescription &display)
{
    Identity identity;
    identity.output = display.outputName;
    if (!display.edid.isEmpty())
        identity.edidDigest = DisplayOriginalsRecord::digest(display.edid);
    return identity;
}

bool DisplayOriginalsRecord::Identity::matches(const DisplayDescription &display) const
{
    if (display.outputName != output)
        return false;
    return !edidKnown || of(display).edidDigest == edidDigest;
}

QByteArray DisplayOriginalsRecord::Shows::profileKeyOf(
    const QString &path, const QByteArray &digest)
{
    if (path.isEmpty())
        return QByteArrayLiteral("none");
    return digest.isEmpty() ? QByteArrayLiteral("path:") + path.toUtf8() : digest;
}

QByteArray DisplayOriginalsRecord::Shows::profileKey() const
{
    return profileKeyOf(profilePath, profileDigest);
}

bool DisplayOriginalsRecord::showsProgramState(const Entry &entry, const Shows &now)
{
    const QByteArray profile = now.profileKey();
    const bool profileOurs = profile == entry.left.profileKey()
        || (!entry.leavingProfile.isEmpty() && profile == entry.leavingProfile);
    const bool curvesOurs = now.lutDigest == entry.left.lutDigest
        || (!entry.leavingLut.isEmpty() && now.lutDigest == entry.leavingLut);
    return profileOurs && curvesOurs;
}

bool DisplayOriginalsRecord::showsProgramBacklight(const Entry &entry, const Shows &now)
{
    constexpr double kTolerance = 1e-3;
    return std::abs(now.backlight - entry.left.backlight) <= kTolerance
        || (entry.leavingBacklight >= 0.0
            && std::abs(now.backlight - entry.leavingBacklight) <= kTolerance);
}

bool DisplayOriginalsRecord::isRamp(const GammaTable &lut)
{
    if (lut.size() != GammaTables::kEntries)
        return false;
    for (int channel = 0; channel < 3; ++channel) {
        const quint16 *values = lut.constData() + channel * GammaTables::kEntriesPerChannel;
        for (int i = 1; i < GammaTables::kEntriesPerChannel; ++i) {
            if (values[i] < values[i - 1])
                return false;
        }
        if (values[GammaTables::kEntriesPerChannel - 1] <= values[0])
            return false;
    }
    return true;
}

QByteArray DisplayOriginalsRecord::lutDigest(const GammaTable &lut)
{
    QByteArray bytes;
    bytes.reserve(lut.size() * 2);
    for (quint16 v : lut) {
        bytes.append(char(v & 0xff));
        bytes.append(char(v >> 8));
    }
    return DisplayOriginalsRecord::digest(bytes);
}

QVector<int> DisplayOriginalsRecord::savedControlCodes()
{
    return QVector<int>(std::begin(kSavedControls), std::end(kSavedControls));
}

// Like a backlight of 0, a monitor without light is never a state to go back to: a contrast of
// 0 leaves the screen black whatever its brightness (a brightness of 0 with it all the more),
// and so do three gains of 0.
bool DisplayOriginalsRecord::leaveTheScreenDark(const QVector<Control> &controls)
{
    // The same rule as the DDC library's own record of a monitor.
    return ControlsLeaveScreenDark([&controls](int code) { return originalOf(controls, code); });
}

bool DisplayOriginalsRecord::isSavedControl(int code)
{
    for (int saved : kSavedControls) {
        if (saved == code)
            return true;
    }
    return false;
}

QString DisplayOriginalsRecord::controlName(int code)
{
    static const std::pair<int, const char *> names[]
        = {{0x10, "brightness"}, {0x12, "contrast"}, {0x13, "backlight"}, {0x14, "colour preset"},
            {0x16, "red gain"}, {0x18, "green gain"}, {0x1A, "blue gain"},
            {0x6C, "red black level"}, {0x6E, "green black level"}, {0x70, "blue black level"}};
    for (const auto &name : names) {
        if (name.first == code)
            return QString::fromLatin1(name.second);
    }
    return QStringLiteral("control 0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

QString DisplayOriginalsRecord::controlValue(int code, int value)
{
    QString shown = QString::number(value);
    if (code == kColourPreset) {
        // Named as the DDC library knows the presets; any other by its number.
        for (const ColourPresetKelvin &preset : kColourPresetKelvin) {
            if (preset.value == value)
                shown = QStringLiteral("%1 K").arg(preset.kelvin);
        }
        if (value == kUserColourPreset1)
            shown = QStringLiteral("user 1");
    }
    return QStringLiteral("%1 %2").arg(controlName(code), shown);
}

bool DisplayOriginalsRecord::isDigest(const QByteArray &hex)
{
    if (hex.size() != 64)
        return false;
    for (char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

QByteArray DisplayOriginalsRecord::digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool DisplayOriginalsRecord::isDisplayProfile(const QByteArray &bytes)
{
    constexpr int kDeviceClassOffset = 12;
    return UserIccFolder::isIccProfile(bytes) && bytes.mid(kDeviceClassOffset, 4) == "mntr";
}

DisplayOriginalsRecord::Outcome DisplayOriginalsRecord::read(
    const QString &path, Contents &contents, QStringList &refused, QString &problem)
{
    contents = Contents();
    refused.clear();
    problem.clear();
    if (path.isEmpty())
        return Outcome::NoRecord;
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT)
        return Outcome::NoRecord;
    QByteArray bytes;
    QString why;
    if (!RegularFile::read(path, kLargestRecord, bytes, &why)) {
        problem = why;
        return Outcome::Damaged;
    }
    if (bytes.count('{') > kLargestObjectCount || bytes.count(',') > kLargestValueCount) {
        problem = QStringLiteral("more entries than a record can have");
        return Outcome::Damaged;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset);
        return Outcome::Damaged;
    }
    const QJsonObject root = document.object();
    const int version = root.value(key("version")).toInt(-1);
    if (version != kVersion && version != kEarlierVersion) {
        problem = QStringLiteral("not a record of this version");
        return Outcome::Damaged;
    }
    const QJsonArray displays = root.value(key("displays")).toArray();
    if (displays.size() > kLargestEntryCount) {
        problem = QStringLiteral("%1 displays").arg(displays.size());
        return Outcome::Damaged;
    }
    contents.linearProfileOurs = root.value(key("linearProfileOurs")).toBool(false);
    // A record without the key (of an earlier build) says nothing of how its run ended.
    const QJsonValue ended = root.value(key("ended"));
    contents.runEndKnown = ended.isBool();
    contents.runEnded = ended.toBool(false);
    for (int i = 0; i < displays.size(); ++i) {
        EntryRead read;
        if (!readIdentity(displays.at(i), read.entry, why)) {
            contents.refusedEntries << refusedWhole(displays.at(i));
            refused << QStringLiteral("entry %1 (%2): %3")
                           .arg(i)
                           .arg(read.entry.identity.output.left(kLargestName), why);
            continue;
        }
        readParts(displays.at(i), read);
        const Entry &entry = read.entry;
        const QString output = entry.identity.output;
        const bool taken = entry.hasState || !entry.controls.isEmpty();
        // Two monitors on one output each have their own entry; one monitor twice is no record
        // the writer makes.
        bool twice = false;
        for (const Entry &other : qAsConst(contents.entries))
            twice = twice || other.identity == entry.identity;
        if (taken && twice) {
            refused << QStringLiteral("entry %1 (%2): the display twice").arg(i).arg(output);
            continue;
        }
        for (const QString &note : qAsConst(read.stateNotes))
            refused << QStringLiteral("the profile of entry %1 (%2): %3").arg(i).arg(output, note);
        for (const QString &note : qAsConst(read.controlNotes))
            refused << QStringLiteral("the controls of entry %1 (%2): %3").arg(i).arg(output, note);
        // Another build's, left out: the rest of the entry is taken all the same.
        for (const auto &control : qAsConst(read.notKept))
            contents.leftOut << QStringLiteral("monitor control 0x%1 (%2) of entry %3 (%4) is "
                                               "none the program keeps; left out")
                                    .arg(control.code, 2, 16, QLatin1Char('0'))
                                    .arg(control.original)
                                    .arg(i)
                                    .arg(output);
        for (const QString &part : qAsConst(read.partsNotKept))
            contents.leftOut << QStringLiteral("the part \"%1\" of entry %2 (%3) is none the "
                                               "program keeps; left out")
                                    .arg(part)
                                    .arg(i)
                                    .arg(output);
        if (!taken && read.stateNotes.isEmpty() && read.controlNotes.isEmpty()
            && read.notKept.isEmpty() && read.partsNotKept.isEmpty())
            refused << QStringLiteral("entry %1 (%2): nothing kept").arg(i).arg(output);
        if (read.hasRefusedParts())
            contents.refusedEntries << read.refused;
        // Never written back, only told.
        const auto toldOnly = [&entry](const QVector<Control> &controls) {
            Entry told = entry;
            told.controls = controls;
            return told;
        };
        if (!read.dark.isEmpty())
            contents.darkControls << toldOnly(read.dark);
        if (!read.notKept.isEmpty())
            contents.controlsNotKept << toldOnly(read.notKept);
        if (!read.partsNotKept.isEmpty())
            contents.partsNotKept << qMakePair(toldOnly({}), read.partsNotKept);
        if (taken)
            contents.entries << entry;
    }
    return Outcome::Read;
}

bool DisplayOriginalsRecord::write(const QString &path, const Contents &contents, QString *why)
{
    QJsonArray displays;
    for (const Entry &entry : contents.entries)
        displays.append(entryObject(entry));
    QJsonObject root {{key("version"), kVersion}, {key("displays"), displays},
        {key("linearProfileOurs"), contents.linearProfileOurs}, {key("ended"), contents.runEnded}};
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The program's private file, never written through a link planted in its place.
    return AtomicFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Compact),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner, why);
}

QString DisplayOriginalsRecord::moveAside(const QString &path)
{
    QString aside = path + QStringLiteral(".damaged");
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(aside).constData(), &status) == 0)
        aside = path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // rename(2) moves a link itself, where QFile would look through it.
    return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0
        ? aside
        : QString();
}
