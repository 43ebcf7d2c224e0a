// A stand-in for the desktop's screen saver on a private session bus: answers Inhibit and
// UnInhibit and reports each call on its standard output.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QTextStream>

#include <cstdio>

// ExportAllSlots in main turns both public slots into D-Bus methods on the interface named in
// Q_CLASSINFO.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        // Cookies start at 41 and rise by one with each call. UnInhibit only reports the cookie it
        // gets and matches it against nothing.
        ++m_lastCookie;
        report(QStringLiteral("inhibit %1 %2 %3").arg(m_lastCookie).arg(application, reason));
        return m_lastCookie;
    }

    void UnInhibit(uint cookie) { report(QStringLiteral("uninhibit %1").arg(cookie)); }

public:
    static void report(const QString &line)
    {
        // Flushed at once, so a test reading the pipe sees each line as it happens.
        QTextStream(stdout) << line << '\n';
        fflush(stdout);
    }

private:
    uint m_lastCookie = 40;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FakeScreenSaver screenSaver;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Exits with 1 when the object path or the bus name cannot be taken.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
        return 1;
    // Printed only after both registrations succeed, so a test can wait for this line before
    // calling.
    FakeScreenSaver::report(QStringLiteral("ready"));
    return app.exec();
}

#include "fake_screensaver.moc"
