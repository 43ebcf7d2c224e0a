#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// Points HOME, the XDG folders and the simulated world's state at a fresh temporary folder, before
// anything in the process has read them (settings and standard paths cache their folders).
// The folder is made in /tmp, whatever TMPDIR names: the paths the program shows and the sockets
// it makes there (at most 107 bytes) must not depend on where the machine keeps its temporary
// files.
class TestHome
{
public:
    TestHome()
        : _dir(QStringLiteral("/tmp/tintoro-XXXXXX"))
    {
        if (!_dir.isValid())
            qFatal("Cannot make a test home in /tmp: %s", qPrintable(_dir.errorString()));
        const QString root = _dir.path();
        const char *const folders[][2] = {{"HOME", "/home"}, {"XDG_CONFIG_HOME", "/home/.config"},
            {"XDG_DATA_HOME", "/home/.local/share"}, {"XDG_CACHE_HOME", "/home/.cache"},
            {"XDG_RUNTIME_DIR", "/runtime"}, {"TINTORO_SIM_STATE", "/runtime/tintoro-sim"}};
        for (const auto &folder : folders) {
            const QString path = root + QLatin1String(folder[1]);
            QDir().mkpath(path);
            qputenv(folder[0], QFile::encodeName(path));
        }
        QFile::setPermissions(root + QStringLiteral("/runtime"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A program the test started may outlive it, the tray above all, which the program starts
    // as it goes; started or ended after the folder is gone, it would make the folders again to
    // write its log, and leave them in /tmp.
    ~TestHome() { endProgramsLivingHere(); }

    QString path() const { return _dir.path(); }

private:
    // Every process whose home is this one is asked to end, and waited for.
    void endProgramsLivingHere() const
    {
        const QByteArray home = "HOME=" + QFile::encodeName(_dir.path()) + "/home";
        std::vector<pid_t> living;
        const QDir proc(QStringLiteral("/proc"));
        for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            const pid_t pid = pid_t(entry.toInt(&isPid));
            if (!isPid || pid == ::getpid())
                continue;
            QFile environment(proc.filePath(entry) + QStringLiteral("/environ"));
            if (environment.open(QIODevice::ReadOnly)
                && environment.readAll().split('\0').contains(home) && ::kill(pid, SIGTERM) == 0)
                living.push_back(pid);
        }
        for (const pid_t pid : living) {
            // A hang guard: a program ends in a second when asked.
            if (!QTest::qWaitFor([pid] { return !isRunning(pid); }, 30000))
                ::kill(pid, SIGKILL);
        }
    }

    // Whoever started it may not have reaped it yet: a zombie has ended.
    static bool isRunning(pid_t pid)
    {
        if (::kill(pid, 0) != 0)
            return false;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const int end = line.lastIndexOf(')');
        return end < 0 || line.mid(end + 2, 1) != "Z";
    }

    QTemporaryDir _dir;
};

// QTEST_MAIN with the temporary home set up first.
#define TINTORO_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestHome home;                                                                             \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// The same with a widget application, for tests that show windows (offscreen).
#define TINTORO_GUI_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestHome home;                                                                             \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
