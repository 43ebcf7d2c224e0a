/*
 * Checks the program's logs: where they live, the format of each kind of line, one instance per
 * name, and that lines stay whole when threads or a second process write to the same file. It also
 * covers a log folder that cannot be made and Qt messages raised as a process ends. LineWriter
 * runs a callback once per index on its own thread, and runTogether starts two of them and waits
 * for both. UnmakeableLogFolder points XDG_DATA_HOME below a plain file for as long as it lives.
 * The tests read their results back from files in logFolder(), so each test uses its own file name
 * except where it deliberately shares one. The logwriter helper program, found next to the test
 * binary, plays the second process.
 */
#include "FileUtility.h"
#include "LogFile.h"
#include "Logger.h"
#include "MeasurementLogger.h"
#include "TestHome.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {
// Matches the stamp that opens each Logger line: two-digit day and month, four-digit year, time
// with milliseconds in square brackets, then two spaces.
const QString kStamp
    = QStringLiteral("\\[\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]  ");

QString logFolder()
{
    // The folder follows XDG_DATA_HOME, so it moves with that variable; the trailing slash lets
    // file names be appended directly.
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Varnex/TintoroDisplay/Logs/");
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A file that cannot be opened gives an empty list; SkipEmptyParts drops the empty piece after
    // a final newline, so "a\n" yields one line.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // QVERIFY returns only from this helper, so on failure the caller keeps running after the
    // failure is recorded.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Writes `count` lines through `writeLine` on its own thread.
class LineWriter : public QThread
{
public:
    LineWriter(std::function<void(int)> writeLine, int count)
        : _writeLine(std::move(writeLine))
        , _count(count)
    { }

protected:
    void run() override
    {
        // The callback gets each index from 0 to count - 1 in order, all on this thread.
        for (int i = 0; i < _count; ++i)
            _writeLine(i);
    }

private:
    std::function<void(int)> _writeLine;
    int _count;
};

// Alternates the two kinds of line a log writes, each carrying the writer's name and number.
LineWriter *loggerWriter(Logger *logger, const QString &name, int count)
{
    return new LineWriter(
        [logger, name](int i) {
            // Odd indexes write a message and even ones an error whose source is
            // "/src/<name>.cpp:<i>", so both kinds carry the writer and its index.
            if (i % 2)
                logger->message(QStringLiteral("%1 line %2").arg(name).arg(i));
            else
                logger->error(QStringLiteral("/src/%1.cpp:%2").arg(name).arg(i),
                    QStringLiteral("%1 line %2").arg(name).arg(i));
        },
        count);
}

LineWriter *measurementWriter(IMeasurementLogger *logger, const QString &name, int count)
{
    return new LineWriter(
        [logger, name](int i) {
            // Odd indexes go through write as "<name> <i>" and even ones through error(name, i),
            // which the log turns into a stamped "<i> : <name>" line.
            if (i % 2)
                logger->write(QStringLiteral("%1 %2").arg(name).arg(i));
            else
                logger->error(name, QString::number(i));
        },
        count);
}

// While it lives, the data folder lies below a plain file, so no log folder can be made.
class UnmakeableLogFolder
{
public:
    // The old XDG_DATA_HOME is saved for the destructor; the blocker path includes the process id
    // so concurrent runs use different files.
    explicit UnmakeableLogFolder(const QString &name)
        : _dataHome(qgetenv("XDG_DATA_HOME"))
        , _blocker(QDir::tempPath()
              + QStringLiteral("/%1-%2").arg(name).arg(QCoreApplication::applicationPid()))
    {
        // A plain file is written at the blocker path and XDG_DATA_HOME points below it, so any
        // attempt to make folders under it fails.
        writeFile(_blocker, "a file where a folder should be");
        qputenv("XDG_DATA_HOME", QFile::encodeName(_blocker + QStringLiteral("/share")));
    }
    ~UnmakeableLogFolder()
    {
        // Restores the saved variable before removing the blocker file.
        qputenv("XDG_DATA_HOME", _dataHome);
        QFile::remove(_blocker);
    }

    // What the loggers say when they cannot make their folder.
    QString failureText() const
    {
        // The text embeds the blocker path, so it matches only the folder this instance made
        // unmakeable.
        return QStringLiteral(
            "TintoroDisplay Failed to create logger at %1/share/Varnex/TintoroDisplay/Logs/")
            .arg(_blocker);
    }

private:
    QByteArray _dataHome;
    QString _blocker;
};

void runTogether(LineWriter *first, LineWriter *second)
{
    // The unique_ptrs take ownership so both threads are deleted when the function returns,
    // including when a QVERIFY returns early.
    const std::unique_ptr<LineWriter> a(first);
    const std::unique_ptr<LineWriter> b(second);
    a->start();
    b->start();
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
}
} // namespace

class LogsTest : public QObject
{
    Q_OBJECT

private slots:
    void logsLiveInTheProgramsDataFolder()
    {
        // The logger path must equal the XDG-based folder and already exist before any test writes
        // to it.
        QCOMPARE(FileUtility::getInstance()->getLoggerPath(), logFolder());
        QVERIFY(QDir(logFolder()).exists());
    }

    void loggerLinesFollowTheirFormats_data()
    {
        QTest::addColumn<QString>("source"); // null: message()
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");

        // A message line is "INFO" and two spaces before the text.
        QTest::newRow("message") << QString() << QStringLiteral("Driver ready")
                                 << QStringLiteral("INFO  Driver ready");
        // An error keeps only the file name and line of its source, then " : " and the text.
        QTest::newRow("error with path and line")
            << QStringLiteral("/home/dev/Source/Common/BroltDriver.cpp:212")
            << QStringLiteral("No answer")
            << QStringLiteral("ERROR  BroltDriver.cpp:212 : No answer");
        QTest::newRow("error without folder") << QStringLiteral("Page.cpp:7") << QStringLiteral("x")
                                              << QStringLiteral("ERROR  Page.cpp:7 : x");
        // "%2" and "%1" in the inputs must come out as written, so the formatting does not
        // substitute into the caller's text.
        QTest::newRow("placeholders stay text")
            << QStringLiteral("/a/%2.cpp") << QStringLiteral("%1 done")
            << QStringLiteral("ERROR  %2.cpp : %1 done");
    }

    void loggerLinesFollowTheirFormats()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(QString, line);

        // Each row writes its own file, named after its data tag, so exactly one line is expected.
        const QString name = QStringLiteral("Format-%1.txt").arg(QTest::currentDataTag());
        Logger *logger = Logger::getInstance(name);
        if (source.isNull())
            logger->message(text);
        else
            logger->error(source, text);

        const QStringList lines = linesOf(logFolder() + name);
        QCOMPARE(lines.size(), 1);
        const QRegularExpression expected(
            QStringLiteral("^") + kStamp + QRegularExpression::escape(line) + QStringLiteral("$"));
        QVERIFY2(expected.match(lines.first()).hasMatch(), qPrintable(lines.first()));
    }

    void oneLoggerPerNameAndOnlyThisRunsLines()
    {
        // The earlier run's line must not survive: only this run's two lines are expected, so
        // creating the logger starts the file empty.
        writeFile(logFolder() + DISPLAY_LOGGER, "line of an earlier run\n");
        Logger *logger = Logger::getInstance(DISPLAY_LOGGER);
        // Asking twice for the same name must return the same instance.
        QCOMPARE(Logger::getInstance(DISPLAY_LOGGER), logger);
        logger->message(QStringLiteral("first"));
        // The debug line is expected to be left out of the file.
        logger->debug(QStringLiteral("/src/a.cpp:1"), QStringLiteral("never written"));
        Logger::getInstance(DISPLAY_LOGGER)->message(QStringLiteral("second"));

        const QStringList lines = linesOf(logFolder() + DISPLAY_LOGGER);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(QStringLiteral("INFO  first")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral("INFO  second")));
    }

    void linesOfTwoThreadsDoNotInterleave()
    {
        const QString name = QStringLiteral("Threads.txt");
        Logger *logger = Logger::getInstance(name);
        const int count = 400;
        runTogether(loggerWriter(logger, QStringLiteral("alpha"), count),
            loggerWriter(logger, QStringLiteral("beta"), count));

        // Message lines leave captures 1 and 2 empty; error lines fill them with the file name and
        // line number.
        const QRegularExpression format(QStringLiteral("^") + kStamp
            + QStringLiteral("(?:INFO  |ERROR  (\\w+)\\.cpp:(\\d+) : )"
                             "(\\w+) line (\\d+)$"));
        QMap<QString, int> next {{QStringLiteral("alpha"), 0}, {QStringLiteral("beta"), 0}};
        const QStringList lines = linesOf(logFolder() + name);
        QCOMPARE(lines.size(), 2 * count);
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = format.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            const QString writer = match.captured(3);
            const int number = match.captured(4).toInt();
            // Each writer's numbers must follow 0, 1, 2, ... across the file; a split or reordered
            // line would break the sequence.
            QCOMPARE(number, next.value(writer)); // each thread's lines whole and in order
            if (!match.captured(1).isEmpty()) {
                QCOMPARE(match.captured(1), writer);
                // For error lines the source's file name and line must match the writer and number
                // of the same line.
                QCOMPARE(match.captured(2).toInt(), number);
            }
            next[writer] = number + 1;
        }
    }

    void measurementLogLines()
    {
        const QString name = QStringLiteral("Measured.txt");
        MeasurementLogger *logger = MeasurementLogger::getInstance(name);
        QCOMPARE(MeasurementLogger::getInstance(name), logger);
        IMeasurementLogger *log = logger;
        log->write(QStringLiteral("first"));
        // A write without a line ending followed by a normal write joins into one line, "second
        // half".
        log->writeWithNoLineEnding(QStringLiteral("second "));
        log->write(QStringLiteral("half"));
        log->error(QStringLiteral("/home/dev/Source/DisplayBranch/SavePage.cpp:88"),
            QStringLiteral("Saving failed"));
        // Unlike Logger, these lines put the text first and the source after " : ", keeping the
        // full path; "%1" stays literal.
        log->message(QStringLiteral("Profile.cpp:3"), QStringLiteral("%1 saved"));

        const QStringList lines = linesOf(logFolder() + name);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("first"));
        QCOMPARE(lines.at(1), QStringLiteral("second half"));
        const QRegularExpression stamped(QStringLiteral("^\\[([^\\]]+)\\] (.*)$"));
        const QStringList texts {
            QStringLiteral("Saving failed : /home/dev/Source/DisplayBranch/SavePage.cpp:88"),
            QStringLiteral("%1 saved : Profile.cpp:3")};
        for (int i = 0; i < 2; ++i) {
            const QRegularExpressionMatch match = stamped.match(lines.at(2 + i));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(2 + i)));
            // The bracketed stamp must parse with Qt::TextDate, which checks the format without
            // fixing a time.
            QVERIFY(QDateTime::fromString(match.captured(1), Qt::TextDate).isValid());
            QCOMPARE(match.captured(2), texts.at(i));
        }
    }

    void measurementLogLinesOfTwoThreadsStayWhole()
    {
        const QString name = QStringLiteral("MeasuredThreads.txt");
        IMeasurementLogger *logger = MeasurementLogger::getInstance(name);
        const int count = 400;
        runTogether(measurementWriter(logger, QStringLiteral("alpha"), count),
            measurementWriter(logger, QStringLiteral("beta"), count));

        const QStringList lines = linesOf(logFolder() + name);
        QCOMPARE(lines.size(), 2 * count);
        // A line is either "<name> <n>" from write or "[stamp] <n> : <name>" from error; one
        // capture pair is always empty, so joining them gives the writer and number.
        const QRegularExpression format(
            QStringLiteral("^(?:(\\w+) (\\d+)|\\[[^\\]]+\\] (\\d+) : (\\w+))$"));
        QMap<QString, int> next;
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = format.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            const QString writer = match.captured(1) + match.captured(4);
            const int number = (match.captured(2) + match.captured(3)).toInt();
            QCOMPARE(number, next.value(writer));
            next[writer] = number + 1;
        }
        // Both writers must have appeared, and the number check above has already required every
        // index in order.
        QCOMPARE(next.keys(), (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));
    }

    void manyThreadsAskingAtOnceShareOneLoggerPerName_data()
    {
        QTest::addColumn<bool>("measurementLog");
        QTest::newRow("Logger") << false;
        QTest::newRow("MeasurementLogger") << true;
    }

    // The profile-create thread asks for its logs while the GUI thread may be making another.
    void manyThreadsAskingAtOnceShareOneLoggerPerName()
    {
        QFETCH(bool, measurementLog);
        const int threadCount = 8;
        const int nameCount = 40;
        const QString prefix = measurementLog ? QStringLiteral("SharedMeasured%1.txt")
                                              : QStringLiteral("Shared%1.txt");
        // Both logger types are compared as plain addresses, so one check serves both rows.
        auto instance = [measurementLog](const QString &name) -> const void * {
            if (measurementLog)
                return MeasurementLogger::getInstance(name);
            return Logger::getInstance(name);
        };

        // The semaphore starts at zero: each thread blocks on its first name until
        // release(threadCount) lets all of them ask at once.
        QSemaphore startTogether;
        std::vector<std::vector<const void *>> seen(threadCount);
        std::vector<std::unique_ptr<LineWriter>> threads;
        for (int t = 0; t < threadCount; ++t) {
            // seen is sized before the loop, so this reference stays valid while the threads write
            // into it.
            std::vector<const void *> &mine = seen[size_t(t)];
            mine.resize(nameCount);
            threads.emplace_back(new LineWriter(
                [&, t](int name) {
                    if (name == 0)
                        startTogether.acquire();
                    // Each thread walks the names from another starting point.
                    const int index = (name + t * 5) % nameCount;
                    // For example thread 3 asks for index (0 + 15) % 40 = 15 first; each thread
                    // still covers all 40 names.
                    seen[size_t(t)][size_t(index)] = instance(prefix.arg(index));
                },
                nameCount));
            threads.back()->start();
        }
        startTogether.release(threadCount);
        for (const auto &thread : threads)
            QVERIFY(thread->wait(60000));

        for (int name = 0; name < nameCount; ++name) {
            // Asked again after the threads finish, each name must give the same non-null instance
            // that every thread saw.
            const void *expected = instance(prefix.arg(name));
            QVERIFY(expected);
            for (int t = 0; t < threadCount; ++t)
                QCOMPARE(seen[size_t(t)][size_t(name)], expected);
        }
    }

    void folderFailureOnAWorkerThreadOnlyWarns()
    {
        Logger *made = nullptr;
        bool finished = false;
        {
            const UnmakeableLogFolder unmakeable(QStringLiteral("not-a-folder-worker"));
            // No box can be shown off the GUI thread: the failure goes to the warning output.
            QTest::ignoreMessage(QtWarningMsg, qPrintable(unmakeable.failureText()));
            const std::unique_ptr<LineWriter> worker(new LineWriter(
                [&made](
                    int) { made = Logger::getInstance(QStringLiteral("WorkerUnwritable.txt")); },
                1));
            worker->start();
            // The results are checked after the block, once the environment variable has been
            // restored and the blocker removed.
            finished = worker->wait(60000);
        }
        QVERIFY(finished);
        QVERIFY(made);
        // Writing to a logger without a folder must be harmless, and asking again must return the
        // same instance.
        made->message(QStringLiteral("dropped"));
        QCOMPARE(Logger::getInstance(QStringLiteral("WorkerUnwritable.txt")), made);
    }

    void folderThatCannotBeMadeWarnsOnce()
    {
        QStringList warnings;
        QString expectedText;
        {
            const UnmakeableLogFolder unmakeable(QStringLiteral("not-a-folder"));
            expectedText = unmakeable.failureText();
            // The handler receives a title and a text; it is reset to nullptr before the block
            // ends, because it refers to the local list.
            Logger::setFolderFailureHandler([&warnings](const QString &title, const QString &text) {
                warnings << title << text;
            });
            Logger *logger = Logger::getInstance(QStringLiteral("Unwritable.txt"));
            logger->message(QStringLiteral("dropped"));
            QCOMPARE(Logger::getInstance(QStringLiteral("Unwritable.txt")), logger);
            Logger::setFolderFailureHandler(nullptr);
        }

        // One failure means one title and one text, even though the logger was asked for twice and
        // written to once.
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings.at(0), QStringLiteral("Varnex"));
        QCOMPARE(warnings.at(1), expectedText);
        // The failure must not lead to a file with the bare name in the current folder.
        QVERIFY(!QFile::exists(QStringLiteral("Unwritable.txt")));
    }

    void twoProgramsKeepEachOthersLines()
    {
        const QString path = logFolder() + QStringLiteral("Shared.txt");
        writeFile(path, "line of an earlier run\n");
        {
            // The first open is expected to clear the earlier run's line, which is absent from the
            // expected list.
            LogFile calibration(path);
            QVERIFY(calibration.isOpen());
            calibration.write(QStringLiteral("calibration 1\n"));
            calibration.flush();

            LogFile tray(path); // the other program opens the same file while the first runs
            tray.write(QStringLiteral("tray 1\n"));
            tray.flush();
            // Two writes before a flush form one line, and the tray line written in between stays
            // whole.
            calibration.write(QStringLiteral("calibration "));
            calibration.write(QStringLiteral("2\n"));
            calibration.flush();

            QCOMPARE(linesOf(path),
                (QStringList {QStringLiteral("calibration 1"), QStringLiteral("tray 1"),
                    QStringLiteral("calibration 2")}));
        }
        LogFile nextRun(path); // alone again: a new run starts with an empty file
        nextRun.flush();
        QVERIFY(linesOf(path).isEmpty());
    }

    void anotherProgramAppendsToTheSameLog()
    {
        const QString name = QStringLiteral("TwoPrograms.txt");
        Logger *logger = Logger::getInstance(name);
        logger->message(QStringLiteral("calibration line 0"));

        const int count = 300;
        QProcess tray;
        // logwriter is given the log name, its own writer name and a line count, and runs while
        // this process writes to the same log.
        tray.start(QCoreApplication::applicationDirPath() + QStringLiteral("/logwriter"),
            {name, QStringLiteral("tray"), QString::number(count)});
        QVERIFY2(tray.waitForStarted(), qPrintable(tray.errorString()));
        for (int i = 1; i < count; ++i)
            logger->message(QStringLiteral("calibration line %1").arg(i));
        QVERIFY(tray.waitForFinished(60000));
        QCOMPARE(tray.exitCode(), 0);

        const QRegularExpression format(
            QStringLiteral("^") + kStamp + QStringLiteral("INFO  (\\w+) line (\\d+)$"));
        QMap<QString, int> next;
        const QStringList lines = linesOf(logFolder() + name);
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = format.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // Each program's numbers must rise by one in file order, so no line of either program
            // was lost or merged.
            QCOMPARE(match.captured(2).toInt(), next.value(match.captured(1)));
            next[match.captured(1)] = match.captured(2).toInt() + 1;
        }
        // Both counters must reach count, so all lines of both programs are present.
        QCOMPARE(next.value(QStringLiteral("calibration")), count);
        QCOMPARE(next.value(QStringLiteral("tray")), count);
    }

    // Qt's messages go to the program's log while it runs; one raised as the process ends,
    // once the loggers are gone, goes to the terminal instead of into freed memory.
    void qtMessagesAtTheProcessEnd()
    {
        const QString name = QStringLiteral("QtMessages.txt");
        QProcess program;
        // In this mode the helper raises one Qt warning while it runs and one as it ends, writing
        // to the named log.
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/logwriter"),
            {QStringLiteral("--qt-messages"), name});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QVERIFY(program.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Standard error is printed if the helper exits with a non-zero code.
        QVERIFY2(program.exitCode() == 0, qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String("a warning at the end of the process")),
            qPrintable(errors));
        // The warning raised while running must go only to the log, and the one raised at the end
        // only to the terminal.
        QVERIFY2(!errors.contains(QLatin1String("a warning while the program runs")),
            qPrintable(errors));
        const QStringList lines = linesOf(logFolder() + name);
        // The log holds only the running warning, written as an ERROR line.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QRegularExpression(QStringLiteral("^") + kStamp
                     + QStringLiteral("ERROR  .* : a warning while the program runs$"))),
            qPrintable(lines.first()));
    }

    void fileLessLogDropsLines()
    {
        // Braces are used because LogFile silent(QString()) would declare a function instead of
        // making an object.
        LogFile silent {QString()};
        QVERIFY(!silent.isOpen());
        silent.write(QStringLiteral("nothing"));
        silent.flush();
        // Writing and flushing a log without a file must not create a file named after the text.
        QVERIFY(!QFile::exists(QStringLiteral("nothing")));
    }
};

// The moc output included after this line carries the meta-object code for this file's Q_OBJECT
// class.
TINTORO_GUI_TEST_MAIN(LogsTest)
#include "tst_logs.moc"
