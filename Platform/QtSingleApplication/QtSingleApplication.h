#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>

class InstanceMessageServer;
class QLockFile;
class QWidget;

// The application object of a program that runs once per user. The constructor decides, before
// anything else is set up, whether another instance of the same id already runs; a later start
// can hand that instance a message and then end.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    // The id is the program's name and the user id. Qt 5's QApplication always has its GUI, so
    // `GUIenabled` is kept only for callers written against the older form.
    QtSingleApplication(int &argc, char **argv, bool GUIenabled = true);
    QtSingleApplication(const QString &id, int &argc, char **argv);
    ~QtSingleApplication() override;

    // True when another instance of this id held the instance lock at construction.
    bool isRunning() const;
    QString id() const;

    // Hands `message` to the running instance; false when none runs or it did not acknowledge
    // within `timeout` milliseconds.
    bool sendMessage(const QString &message, int timeout = 5000);

    // The window that `activateWindow` brings forward; with `activateOnMessage` every received
    // message does so.
    void setActivationWindow(QWidget *aw, bool activateOnMessage = true);
    QWidget *activationWindow() const;

public slots:
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    void claimInstance(const QString &id);

    QString m_id;
    QString m_serverName;
    // Declared in this order so the server stops listening before the lock is given up: the
    // next instance must never find our socket still answering after it took over.
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<InstanceMessageServer> m_server;
    bool m_running = false;
    QPointer<QWidget> m_activationWindow;
    QMetaObject::Connection m_activateOnMessage;
};
