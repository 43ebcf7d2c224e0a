/*
 * Each engine test process gets a temporary home holding a writable copy of the default simulated
 * world, whose path is put in TINTORO_SIM_WORLD, and the main macro builds that home before the
 * core application and the test object exist. The home is a local declared first in main, so it is
 * destroyed last, after the test object and the application. LogTail notes a log file's size when
 * it is made and later returns only the bytes written after that point.
 */
#pragma once

#include "FileUtility.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QString>

// A temporary home (see TestHome) with a private copy of the default simulated world named by
// TINTORO_SIM_WORLD, set up before anything in the process reads them.
class EngineTestHome : public TestHome
{
public:
    EngineTestHome()
    {
        const QString world = path() + QStringLiteral("/world.json");
        QFile::copy(QStringLiteral(TINTORO_DEFAULT_WORLD), world);
        // The copy is made owner read/write whatever permissions it got, so a test can rewrite its
        // own world.
        QFile::setPermissions(world, QFile::ReadOwner | QFile::WriteOwner);
        qputenv("TINTORO_SIM_WORLD", QFile::encodeName(world));
    }
};

// The home is declared before the application and the test object, so their constructors already
// see the temporary home and the world variable.
#define TINTORO_ENGINE_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        EngineTestHome home;                                                                       \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// What a log file gained since the tail was made.
class LogTail
{
public:
    // The start offset is the log's size at this moment; a log that does not exist yet gives 0, so
    // everything later written to it counts.
    explicit LogTail(const QString &logName = QStringLiteral("DisplayLogger.txt"))
        : _path(QDir(FileUtility::getInstance()->getLoggerPath()).filePath(logName))
        , _start(QFileInfo(_path).size())
    { }

    QString text() const
    {
        QFile file(_path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // Reading starts at the offset recorded at construction, so lines logged before this tail
        // was made are left out.
        file.seek(_start);
        return QString::fromUtf8(file.readAll());
    }

    // A plain substring test over the whole gained text, so a message split across lines or
    // reworded does not match.
    bool has(const QString &message) const { return text().contains(message); }

private:
    QString _path;
    qint64 _start;
};
