#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

    QString path() const { return _dir.path(); }

private:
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
