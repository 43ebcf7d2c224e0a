#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// What each display had before this program first touched it: its default profile (or none),
// the profile's bytes, the curves loaded in its video card, its backlight level and a
// monitor's own controls before its adjustment first changed them. One owner
// lives as long as the program; it puts every display it touched back on Home, on a branch
// restart and at quit. Until then the originals wait in a file in the program's private data,
// so that the next start puts them back after a crash.
class DisplayOriginals
{
public:
    // A monitor's own controls as (VCP code, value).
    using MonitorControls = QVector<QPair<int, int>>;
    // Writes a display's controls back; false when they could not be written.
    using ControlsWriter = std::function<bool(int displayId, const MonitorControls &controls)>;

    // `recordPath` empty: the originals are kept in memory only. A record left by an earlier
    // process is read here and restored by the next restoreAll().
    explicit DisplayOriginals(const QString &recordPath);

    // The record file in the program's data folder; empty when the program has none.
    static QString defaultRecordPath();

    // Keeps the display's state unless it is kept already. False when its state cannot be read.
    bool keep(int displayIndex);
    bool isKept(int displayIndex) const;
    // The kept default profile; empty for a display that had none or is not kept.
    QString originalProfile(int displayIndex) const;
    // After a profile was saved and activated: what the display has now is its original,
    // its monitor controls included.
    void adoptCurrent(int displayIndex);

    // Keeps the monitor's controls read before the program first changed them, unless kept
    // already. Called from the adjustment's worker thread, which cannot ask for the display
    // list: the caller names the display's output.
    void keepMonitorControls(
        int displayIndex, const QString &outputName, const MonitorControls &controls);
    bool controlsKept(int displayIndex) const;
    // How kept controls are written back; restoreAll() calls it without holding the owner.
    void setControlsWriter(ControlsWriter writer);

    // Puts one display back and keeps it; true when everything could be put back.
    bool restore(int displayIndex);
    // Puts every kept display back, then forgets them and removes the record.
    bool restoreAll();

private:
    struct Original
    {
        QString outputName;
        QString profilePath; // empty: no default profile
        QByteArray profileBytes;
        QVector<unsigned short> lut;
        double backlight = -1.0; // below 0: the display has no backlight control
    };
    struct KeptControls
    {
        QString outputName;
        MonitorControls controls;
    };

    bool readState(int displayId, Original &original) const;
    bool restoreOne(int displayId, const Original &original);
    void removeOurFiles();
    void load();
    void save() const; // with _mutex held

    mutable QMutex _mutex;
    QMap<int, KeptControls> _controls; // by display ID
    ControlsWriter _controlsWriter;

    QString _recordPath;
    QMap<int, Original> _originals; // by display ID
    // The ICC folder's file names before the first display was touched.
    QStringList _iccFilesBefore;
    bool _iccListed = false;
};
