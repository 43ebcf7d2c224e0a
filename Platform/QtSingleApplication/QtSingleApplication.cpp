/*
 * Decides at construction, through a per-user lock file, whether this process is the first
 * instance of its id. The first holds the lock and runs an InstanceMessageServer whose messages it
 * re-emits. A later one records that another runs and can forward a message through
 * InstanceMessageClient.
 */
#include "QtSingleApplication.h"

#include "InstanceMessageClient.h"
#include "InstanceMessageServer.h"
#include "SingleInstanceKey.h"

#include <QLockFile>
#include <QLoggingCategory>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcSingle, "tintoro.singleapplication")
}

QtSingleApplication::QtSingleApplication(int &argc, char **argv, bool GUIenabled)
    : QApplication(argc, argv)
{
    Q_UNUSED(GUIenabled)
    claimInstance(SingleInstanceKey::defaultId());
}

QtSingleApplication::QtSingleApplication(const QString &id, int &argc, char **argv)
    : QApplication(argc, argv)
{
    claimInstance(id);
}

QtSingleApplication::~QtSingleApplication() = default;

void QtSingleApplication::claimInstance(const QString &id)
{
    m_id = id;
    const SingleInstanceKey key(id);
    m_serverName = key.serverName();

    m_lock = std::make_unique<QLockFile>(key.lockFilePath());
    // A running instance holds its lock for as long as it runs, however long that is; only a
    // lock whose process is gone counts as stale.
    m_lock->setStaleLockTime(0);
    // Tries once without waiting; LockFailedError means another live process holds the lock, and
    // any other error means the lock file itself could not be made.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            m_running = true;
        } else {
            // Without a usable lock folder the program still starts, but cannot receive messages.
            qCWarning(lcSingle) << "QtSingleApplication.cpp: cannot create the instance lock"
                                << key.lockFilePath();
        }
        // Neither case keeps a lock object or creates a server, so m_server stays empty.
        m_lock.reset();
        return;
    }

    m_server = std::make_unique<InstanceMessageServer>();
    connect(m_server.get(), &InstanceMessageServer::messageReceived, this,
        &QtSingleApplication::messageReceived);
    m_server->listen(m_serverName);
}

bool QtSingleApplication::isRunning() const
{
    return m_running;
}

QString QtSingleApplication::id() const
{
    return m_id;
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    if (!m_running)
        return false;
    return InstanceMessageClient::send(m_serverName, message, timeout);
}

void QtSingleApplication::setActivationWindow(QWidget *aw, bool activateOnMessage)
{
    m_activationWindow = aw;
    // Drops the previous activation connection so repeated calls never activate the window twice
    // per message.
    disconnect(m_activateOnMessage);
    if (activateOnMessage)
        m_activateOnMessage = connect(this, &QtSingleApplication::messageReceived, this,
            &QtSingleApplication::activateWindow);
}

QWidget *QtSingleApplication::activationWindow() const
{
    return m_activationWindow;
}

void QtSingleApplication::activateWindow()
{
    // The window is held by QPointer, so a deleted window reads as null here.
    if (!m_activationWindow)
        return;
    // Clears only the minimized bit, keeping a maximized or full-screen state.
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->raise();
    m_activationWindow->activateWindow();
}
