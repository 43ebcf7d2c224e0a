#include "LinuxSleepInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

LinuxSleepInhibitor::~LinuxSleepInhibitor()
{
    release();
}

bool LinuxSleepInhibitor::inhibit(const QString &reason)
{
    if (m_held)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qWarning("Sleep inhibit: no session bus (%s)", qPrintable(bus.lastError().message()));
        return false;
    }
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    const QDBusReply<uint> reply
        = screenSaver.call(QStringLiteral("Inhibit"), QCoreApplication::applicationName(), reason);
    if (!reply.isValid()) {
        qWarning("Sleep inhibit: %s", qPrintable(reply.error().message()));
        return false;
    }
    m_cookie = reply.value();
    m_held = true;
    return true;
}

void LinuxSleepInhibitor::release()
{
    if (!m_held)
        return;
    // Past the application's end the bus is going away, and with it the screen saver drops
    // every inhibit this client holds.
    if (!QCoreApplication::instance()) {
        m_held = false;
        return;
    }
    QDBusInterface screenSaver(kService, kPath, kService, QDBusConnection::sessionBus());
    const QDBusMessage reply = screenSaver.call(QStringLiteral("UnInhibit"), m_cookie);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qWarning("Sleep inhibit release: %s", qPrintable(reply.errorMessage()));
    // The service drops a dead cookie on its own; either way this object holds nothing now.
    m_held = false;
    m_cookie = 0;
}
