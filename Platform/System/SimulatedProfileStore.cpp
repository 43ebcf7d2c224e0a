/*
 * Keeps each display's default profile as a path in the world state, under the display's key,
 * while the user profile folder is the real one from UserIccFolder. Setting a profile first may
 * use up one test refusal. The profile is then read through UserIccFolder, and its absolute path
 * is stored.
 */
#include "SimulatedProfileStore.h"

#include "SimulatedDisplayList.h"
#include "UserIccFolder.h"
#include "WorldState.h"

#include <QFileInfo>
#include <QJsonObject>

SimulatedProfileStore::SimulatedProfileStore(
    const SimulatedDisplayList &displays, WorldState &state)
    : m_displays(displays)
    , m_state(state)
{ }

QString SimulatedProfileStore::userProfileFolder() const
{
    return UserIccFolder::path();
}

QString SimulatedProfileStore::defaultProfile(int displayId) const
{
    const World::Display *display = m_displays.worldDisplay(displayId);
    QString path;
    if (!display || !m_state.defaultProfile(display->key, path))
        return QString();
    return path;
}

bool SimulatedProfileStore::setDefaultProfile(int displayId, const QString &path)
{
    const World::Display *display = m_displays.worldDisplay(displayId);
    if (!display) {
        qWarning("Default profile: there is no display %d", displayId);
        return false;
    }
    // Clearing skips both the refusal count and the profile read.
    if (path.isEmpty())
        return m_state.setDefaultProfile(display->key, QString());
    bool refused = false;
    // Each activation attempt uses one refuseActivations count while any is left. With n = 2, the
    // first two activations fail and the third goes on.
    m_state.updateSection(QStringLiteral("profileStore"), [&refused](QJsonObject &section) {
        const QString key = QStringLiteral("refuseActivations");
        const int left = section.value(key).toInt();
        if (left > 0) {
            section.insert(key, left - 1);
            refused = true;
        }
    });
    if (refused) {
        qWarning("Default profile: the world refuses %s", qPrintable(path));
        return false;
    }
    // A profile that UserIccFolder cannot read is refused, and the stored default stays as it was.
    if (!UserIccFolder::readProfile(path))
        return false;
    return m_state.setDefaultProfile(display->key, QFileInfo(path).absoluteFilePath());
}
