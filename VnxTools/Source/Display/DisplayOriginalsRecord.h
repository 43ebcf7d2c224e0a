#pragma once

#include "GammaTable.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

struct DisplayDescription;

// The file in which the displays' originals wait for the next start: what each display had
// before the program touched it, and what the program left on it since. Read as outside
// input, an entry part by part: its profile (with curves and backlight) and its monitor's
// controls are each taken or refused on their own, a control this build does not keep is left
// out; an entry whose display cannot be named is refused whole, a record that cannot be read at
// all is moved aside.
class DisplayOriginalsRecord
{
public:
    // A display as the next start finds it again: by its output and its E-EDID, not by its
    // place in the display list.
    struct Identity
    {
        QString output;
        QByteArray edidDigest; // SHA-256 hex; empty: the display gives no E-EDID
        bool edidKnown = true; // false: kept where the display list could not be asked

        static Identity of(const DisplayDescription &display);
        bool matches(const DisplayDescription &display) const;
        bool operator==(const Identity &other) const
        {
            return output == other.output && edidKnown == other.edidKnown
                && edidDigest == other.edidDigest;
        }
    };

    // What a display shows: its default profile with a digest of the file's bytes, a digest of
    // its curves, its backlight (below 0: none).
    struct Shows
    {
        QString profilePath;
        QByteArray profileDigest;
        QByteArray lutDigest;
        double backlight = -1.0;

        // The profile as far as putting it back cares: its bytes' digest, "none" without a
        // profile, or its path when the file could not be read.
        QByteArray profileKey() const;
        static QByteArray profileKeyOf(const QString &path, const QByteArray &digest);
    };

    // One monitor control kept: its value before the program changed it, the value the
    // program left on it as the monitor read it back, and a value the program was writing when
    // it stopped (a crash between the write and its read-back). Below 0: not known.
    struct Control
    {
        int code = 0;
        quint16 original = 0;
        int left = -1;
        int leaving = -1;
        // Runs of the program in which the monitor did not take the original (it read back
        // another value); a failed read is no refusal.
        int refusals = 0;
        // No longer written back: kept until the next start tells the user its value.
        bool givenUp = false;
        // Given up as a profile was saved while it waited to go back: that profile fits the
        // monitor without it.
        bool profiled = false;
        // ...and then the monitor took `original` all the same, from a write already on its way:
        // the profile no longer describes it.
        bool overProfile = false;

        bool operator==(const Control &other) const
        {
            return code == other.code && original == other.original && left == other.left
                && leaving == other.leaving && refusals == other.refusals
                && givenUp == other.givenUp && profiled == other.profiled
                && overProfile == other.overProfile;
        }
        // Whether the monitor showing `value` shows what the program left there.
        bool isProgramValue(int value) const
        {
            return (left < 0 && leaving < 0) || value == left || value == leaving;
        }
        // Whether the program last left the original on the monitor, nothing of its own on the
        // way: the monitor has it, unless the user set another value since.
        bool leftAsOriginal() const
        {
            return left == original && (leaving < 0 || leaving == original);
        }
    };

    struct Entry
    {
        Identity identity;
        QString name; // the display's name, for the user
        bool hasState = false; // false: only the monitor's controls are kept
        QString profilePath; // empty: the display had no default profile
        QByteArray profileBytes; // empty when too large to keep
        QByteArray profileDigest;
        GammaTable lut;
        double backlight = -1.0; // below 0: the display has no backlight control
        Shows left; // what the program put on the display last
        // A change of the program's under way: the profile (as Shows::profileKey), curves and
        // backlight it is about to leave; empty or below 0 where that stays. A crash between
        // its steps leaves a mix of `left` and these.
        QByteArray leavingProfile;
        QByteArray leavingLut;
        double leavingBacklight = -1.0;
        // The program is about to write its own profile over profilePath (saved under the
        // original's name); its digest is not known yet.
        bool writingOwnFile = false;
        QList<QByteArray> ownBytes; // digests of bytes the program wrote over profilePath
        QVector<Control> controls; // the monitor's own
        int failures = 0; // tries that the present display refused
        // Starts in a row at which the monitor, connected, answered for none of its controls.
        int unansweredStarts = 0;
    };

    // An entry refused, whole or in part: its display's output and name; where its profile was
    // refused (`hasState`), that profile's path and backlight as far as they read; the monitor
    // controls refused, with their values where those read.
    struct RefusedEntry
    {
        Entry entry;
        QVector<int> valuesUnread; // controls refused whose values do not read
        bool controlsUnread = false; // it kept controls that do not even read as a code
    };

    struct Contents
    {
        QList<Entry> entries;
        bool linearProfileOurs = false; // the program installed the linear profile
        // The run that wrote the record last ended normally: what it left waits for a display
        // or a monitor, not for a crash to be mended.
        bool runEnded = false;
        // Whether the record says how that run ended at all (older ones do not).
        bool runEndKnown = false;
        // Entries whose monitor controls were refused as they would leave the screen dark: the
        // display and the controls refused, not to be written back, only told.
        QList<Entry> darkControls;
        // Entries refused whole or in part, as far as they read, only told.
        QList<RefusedEntry> refusedEntries;
        // Entries with monitor controls this build does not keep: the display and those
        // controls, never written back, only told.
        QList<Entry> controlsNotKept;
        // Entries with parts this build does not know (another build's): the display and the
        // parts' names, never put back, only told.
        QList<QPair<Entry, QStringList>> partsNotKept;
        // What was left out of entries, the rest of them taken: for the log.
        QStringList leftOut;
    };

    enum class Outcome { NoRecord, Read, Damaged };

    // Entries and parts refused are left out and named in `refused`; a record that cannot be
    // read at all is Damaged, with the reason in `problem`.
    static Outcome read(
        const QString &path, Contents &contents, QStringList &refused, QString &problem);
    // False, with the reason in `why`, when the record did not reach the disk.
    static bool write(const QString &path, const Contents &contents, QString *why = nullptr);
    // Renames the record beside itself; the new path, empty when it could not be moved.
    static QString moveAside(const QString &path);

    // The checks an entry read back must pass.
    static constexpr int kLargestEntryCount = 16;
    // A larger original's bytes are not kept (its file is still put back when unchanged);
    // all kept bytes together stay below kLargestKeptBytes.
    static constexpr int kLargestKeptProfile = 2 * 1024 * 1024;
    static constexpr int kLargestKeptBytes = 4 * 1024 * 1024;
    // Counts above these (another build's) are read as these.
    static constexpr int kLargestFailures = 1;
    // A control the monitor refused at this many runs is given up at the next refusal.
    static constexpr int kLargestRefusals = 1;
    // A monitor that answered at none of this many starts in a row is given up at the next.
    static constexpr int kLargestUnansweredStarts = 4;
    static bool isRamp(const GammaTable &lut);
    static bool isSavedControl(int code);
    // The controls the DDC library reads before its adjustment and writes back after.
    static QVector<int> savedControlCodes();
    // Whether these values, written back, would leave the screen dark.
    static bool leaveTheScreenDark(const QVector<Control> &controls);
    // A kept control as the user knows it: "brightness", "red gain", ...
    static QString controlName(int code);
    // A control with its value as the user knows them: "brightness 80", "colour preset 6500 K".
    static QString controlValue(int code, int value);
    static QByteArray lutDigest(const GammaTable &lut);
    static bool isDigest(const QByteArray &hex);
    // SHA-256 of the bytes, as lower-case hex.
    static QByteArray digest(const QByteArray &bytes);
    // Whether the display's profile and curves are what the program left on it, or a mix of
    // that and the change it was making; the same of its backlight.
    static bool showsProgramState(const Entry &entry, const Shows &now);
    static bool showsProgramBacklight(const Entry &entry, const Shows &now);
    // True when the bytes hold a display ('mntr') ICC profile.
    static bool isDisplayProfile(const QByteArray &bytes);
};
