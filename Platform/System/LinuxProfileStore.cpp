/*
 * Keeps each display's default ICC profile as raw bytes on a root-window atom, and its file path
 * in a WorldState beside it. setDefaultProfile reads the profile, writes or deletes the atom,
 * syncs with the server, and only then records the absolute path. defaultProfile reads the atom
 * back and returns the recorded path if that file still holds the same bytes; otherwise it
 * searches the user's folder for a file holding those bytes. Each call opens its own X connection.
 */
#include "LinuxProfileStore.h"

#include "IDisplayList.h"
#include "RegularFile.h"
#include "UserIccFolder.h"
#include "X11Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// XGetWindowProperty's length counts 32-bit units, so this allows up to 64 MiB of profile bytes.
constexpr long kLargestProfileWords = 16 * 1024 * 1024;

bool readAtom(const X11Connection &connection, const QString &name, QByteArray &bytes)
{
    Display *dpy = connection.display();
    // With only_if_exists set, a missing atom means nobody set one; that counts as success with no
    // bytes.
    const Atom atom = XInternAtom(dpy, name.toLatin1().constData(), True);
    bytes.clear();
    if (atom == None)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(dpy, connection.rootWindow(), atom, 0,
        kLargestProfileWords, False, XA_CARDINAL, &type, &format, &items, &after, &data);
    // Only 8-bit data is taken; any other format leaves the bytes empty while the call still
    // reports success.
    if (status == Success && format == 8 && data)
        bytes = QByteArray(reinterpret_cast<const char *>(data), int(items));
    if (data)
        XFree(data);
    return status == Success;
}

} // namespace

LinuxProfileStore::LinuxProfileStore(const IDisplayList &displays, const QString &stateFolder)
    : m_displays(displays)
    , m_paths(stateFolder)
{ }

QString LinuxProfileStore::atomName(int displayId)
{
    // Display 0 uses "_ICC_PROFILE"; display 2 uses "_ICC_PROFILE_2".
    return displayId == 0 ? QStringLiteral("_ICC_PROFILE")
                          : QStringLiteral("_ICC_PROFILE_%1").arg(displayId);
}

QString LinuxProfileStore::defaultStateFolder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to the temp folder when there is no runtime folder.
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/tintoro-linux");
}

QString LinuxProfileStore::userProfileFolder() const
{
    return UserIccFolder::path();
}

QString LinuxProfileStore::defaultProfile(int displayId) const
{
    X11Connection connection;
    QByteArray onAtom;
    // No X server, a failed read or an empty atom all mean no default.
    if (!connection.isOpen() || !readAtom(connection, atomName(displayId), onAtom)
        || onAtom.isEmpty())
        return QString();

    // Read without blocking and only up to the atom's size: a pipe or a huge file under a
    // profile's name cannot hold the start.
    auto holdsTheAtom = [&onAtom](const QString &path) {
        QByteArray bytes;
        return RegularFile::read(path, onAtom.size(), bytes, nullptr, RegularFile::Links::Follow)
            && bytes == onAtom;
    };
    QString path;
    // The recorded path wins if its file still holds the atom's bytes.
    if (m_paths.defaultProfile(atomName(displayId), path) && !path.isEmpty() && holdsTheAtom(path))
        return path;
    // Another program set the atom: the same bytes in the user's folder name the profile.
    const QString folder = userProfileFolder();
    const QStringList files = QDir(folder).entryList(
        {QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString candidate = folder + QLatin1Char('/') + file;
        if (holdsTheAtom(candidate))
            return candidate;
    }
    qWarning("Default profile: %s holds a profile that is no file in %s",
        qPrintable(atomName(displayId)), qPrintable(folder));
    return QString();
}

bool LinuxProfileStore::setDefaultProfile(int displayId, const QString &path)
{
    // The ID must be a position in the current display list.
    if (displayId < 0 || displayId >= m_displays.displays().size()) {
        qWarning("Default profile: there is no display %d", displayId);
        return false;
    }
    X11Connection connection;
    if (!connection.isOpen()) {
        qWarning("Default profile: no X server to hold %s", qPrintable(atomName(displayId)));
        return false;
    }
    QByteArray bytes;
    // An empty path skips reading and clears the atom below.
    if (!path.isEmpty() && !UserIccFolder::readProfile(path, &bytes))
        return false;

    Display *dpy = connection.display();
    // Here only_if_exists is False, so the atom is created if missing.
    const Atom atom = XInternAtom(dpy, atomName(displayId).toLatin1().constData(), False);
    if (bytes.isEmpty()) {
        XDeleteProperty(dpy, connection.rootWindow(), atom);
    } else {
        // Replaces the whole property with the profile as 8-bit data.
        XChangeProperty(dpy, connection.rootWindow(), atom, XA_CARDINAL, 8, PropModeReplace,
            reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    }
    // The server must take the atom before the path is recorded.
    if (!connection.sync())
        return false;
    // Stored absolute, so the recorded path does not depend on a later working folder.
    const QString stored = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    return m_paths.setDefaultProfile(atomName(displayId), stored);
}
