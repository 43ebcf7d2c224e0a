#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// What each display had before this program first touched it: its default profile (or none),
// the profile's bytes and the curves loaded in its video card. One owner
// lives as long as the program; it puts every display it touched back on Home, on a branch
// restart and at quit. Until then the originals wait in a file in the program's private data,
// so that the next start puts them back after a crash.
class DisplayOriginals
{
public:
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
    // After a profile was saved and activated: what the display has now is its original.
    void adoptCurrent(int displayIndex);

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
    };

    bool readState(int displayId, Original &original) const;
    bool restoreOne(int displayId, const Original &original);
    void removeOurFiles();
    void load();
    void save() const;

    QString _recordPath;
    QMap<int, Original> _originals; // by display ID
    // The ICC folder's file names before the first display was touched.
    QStringList _iccFilesBefore;
    bool _iccListed = false;
};
