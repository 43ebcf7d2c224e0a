// The programs as scripts/run.sh starts them on a machine without a desktop: under worldx, on an
// X server of their own whose screens are the world's displays.
#include "../Common/HangGuard.h"
#include "../Common/TestHome.h"
#include "ProcessCounter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString binary(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// A world of `count` displays, each a copy of the default world's first one with a size of its
// own, side by side, each on its own screen.
QString writeWorld(const QString &folder, int count)
{
    QFile original(binary("share/World/default-world.json"));
    if (!original.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject world = QJsonDocument::fromJson(original.readAll()).object();
    const QJsonObject first = world.value(QStringLiteral("displays")).toArray().first().toObject();
    const QList<QSize> sizes {{1024, 768}, {800, 600}, {1280, 720}, {640, 480}};
    QJsonArray displays;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        QJsonObject display = first;
        display.insert(QStringLiteral("key"), QStringLiteral("display%1").arg(i));
        display.insert(QStringLiteral("name"), QStringLiteral("Display %1").arg(i));
        display.insert(QStringLiteral("geometry"),
            QJsonArray {x, 0, sizes.at(i).width(), sizes.at(i).height()});
        display.insert(QStringLiteral("screen"), i);
        display.insert(QStringLiteral("primary"), i == 0);
        x += sizes.at(i).width();
        displays.append(display);
    }
    world.insert(QStringLiteral("displays"), displays);
    const QString path = folder + QStringLiteral("/world-%1.json").arg(count);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QJsonDocument(world).toJson());
    return path;
}

// The environment scripts/run.sh gives the program, with this test's home and state.
QProcessEnvironment deskEnvironment(const QString &world)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TINTORO_PLATFORM"), QStringLiteral("sim"));
    environment.insert(QStringLiteral("TINTORO_SIM_WORLD"), world);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

// A process of the suite's name that belongs to no test: a copy of sleep, of no world.
struct Decoy
{
    Decoy(const QString &folder, const QString &name)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"TINTORO_SIM_STATE", "TINTORO_SIM_WORLD", "XDG_RUNTIME_DIR"})
            environment.remove(QLatin1String(variable));
        process.setProcessEnvironment(environment);
        process.start(path, {QStringLiteral("600")});
        process.waitForStarted();
    }
    ~Decoy()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

// A process as it was seen; its start time tells it from a later one given the same pid.
struct SeenProcess
{
    qint64 pid = 0;
    QByteArray name;
    QByteArray startTime;
};

// /proc/<pid>/stat's fields after the command name: state, parent, ..., start time (index 19).
QList<QByteArray> statFields(qint64 pid, QByteArray *name = nullptr)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    const int open = stat.indexOf('(');
    const int close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = stat.mid(open + 1, close - open - 1);
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields : QList<QByteArray>();
}

bool stillRuns(const SeenProcess &process)
{
    const QList<QByteArray> fields = statFields(process.pid);
    // A zombie has ended; whoever inherited it may never reap it.
    return !fields.isEmpty() && fields.at(19) == process.startTime && fields.at(0) != "Z"
        && fields.at(0) != "X";
}

// Everything a worldx run started: its own children, and every process carrying its scope's
// mark, however far down and however detached. Other runs on the machine have marks of their own.
QList<SeenProcess> startedBy(qint64 worldx, const QByteArray &mark)
{
    QList<SeenProcess> found;
    const QStringList entries
        = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        SeenProcess process;
        process.pid = entry.toLongLong(&isPid);
        if (!isPid || process.pid == worldx)
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        struct stat info;
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        const QList<QByteArray> fields = statFields(process.pid, &process.name);
        if (fields.isEmpty())
            continue;
        process.startTime = fields.at(19);
        if (fields.at(1).toLongLong() == worldx
            || ProcessCounter::environmentOf(folder).value("TINTORO_SCOPE") == mark)
            found.append(process);
    }
    return found;
}

// Waits, up to `bound` ms (a hang guard), until none of `processes` runs; returns those left.
QStringList leftRunning(const QList<SeenProcess> &processes, int bound)
{
    QElapsedTimer clock;
    clock.start();
    QStringList left;
    do {
        left.clear();
        for (const SeenProcess &process : processes) {
            if (stillRuns(process))
                left.append(QStringLiteral("%1 (%2)")
                                .arg(process.pid)
                                .arg(QString::fromLocal8Bit(process.name)));
        }
        if (!left.isEmpty())
            QThread::msleep(50);
    } while (!left.isEmpty() && clock.elapsed() < bound);
    return left;
}

} // namespace

class DeskTest : public QObject
{
    Q_OBJECT

private slots:
    void patchesLandOnTheirOwnScreen_data()
    {
        QTest::addColumn<int>("displays");
        QTest::addColumn<bool>("defaultWorld");
        QTest::newRow("one display") << 1 << false;
        QTest::newRow("the default world's two displays") << 2 << true;
        QTest::newRow("four displays") << 4 << false;
    }
    void patchesLandOnTheirOwnScreen()
    {
        QFETCH(int, displays);
        QFETCH(bool, defaultWorld);
        QTemporaryDir folder;
        const QString world = defaultWorld ? binary("share/World/default-world.json")
                                           : writeWorld(folder.path(), displays);
        QVERIFY(!world.isEmpty());
        QProcess probe;
        probe.setProcessEnvironment(deskEnvironment(world));
        probe.start(binary("worldx"),
            {QStringLiteral("--end-left-over"), QStringLiteral("--"), binary("desk_probe")});
        QVERIFY(probe.waitForFinished(120000));
        QCOMPARE(probe.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), displays);
        QSet<QString> colours;
        for (const QString &line : lines) {
            const QStringList words = line.split(QLatin1Char(' '));
            QCOMPARE(words.size(), 3);
            // What the colorimeter on this display reads is what was painted on it.
            QVERIFY2(words.at(1) == words.at(2), qPrintable(line));
            colours.insert(words.at(1));
        }
        QCOMPARE(colours.size(), displays);
    }

    void whatAProgramLeavesRunningIsEnded()
    {
        QTemporaryDir folder;
        const Decoy outside(folder.path(), QStringLiteral("TintoroDisplayTray"));
        QCOMPARE(outside.process.state(), QProcess::Running);
        // A tray-named process started detached inside worldx's run, as the program starts the
        // tray.
        const QString inside = folder.path() + QStringLiteral("/inside/TintoroDisplayTray");
        QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("/inside")));
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), inside));
        QFile::setPermissions(inside, QFile::ReadOwner | QFile::ExeOwner);
        QProcess run;
        run.start(binary("worldx"),
            {QStringLiteral("--no-x"), QStringLiteral("--end-left-over"), QStringLiteral("--"),
                QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("\"$0\" 600 >/dev/null 2>&1 & echo $!"), inside});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        bool ok = false;
        const qint64 pid = run.readAllStandardOutput().trimmed().toLongLong(&ok);
        QVERIFY(ok && pid > 0);
        QVERIFY(!QFile::exists(QStringLiteral("/proc/%1/exe").arg(pid)));
        QCOMPARE(outside.process.state(), QProcess::Running);
    }

    void worldxEndsWhatItStarted_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("trayHost");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM, with a tray host") << int(SIGTERM) << true;
        QTest::newRow("SIGKILL") << int(SIGKILL) << false;
        QTest::newRow("SIGKILL, with a tray host") << int(SIGKILL) << true;
    }
    // A supervisor signals worldx alone: the program, what the program started detached, the X
    // server and the tray host all end with it.
    void worldxEndsWhatItStarted()
    {
        QFETCH(int, signal);
        QFETCH(bool, trayHost);
        QProcess run;
        run.setProcessEnvironment(deskEnvironment(QStringLiteral(ONE_DISPLAY_WORLD)));
        QStringList arguments {QStringLiteral("--end-left-over"), QStringLiteral("--"),
            binary("desk_probe"), QStringLiteral("--hold")};
        if (trayHost)
            arguments.prepend(QStringLiteral("--tray-host"));
        run.start(binary("worldx"), arguments);
        QVERIFY(run.waitForStarted());
        QByteArray out;
        while (!out.contains("ready\n")) {
            QVERIFY2(run.waitForReadyRead(60000), run.readAllStandardError().constData());
            out += run.readAllStandardOutput();
        }
        QHash<QByteArray, QByteArray> said;
        for (const QByteArray &line : out.split('\n')) {
            const int space = line.indexOf(' ');
            if (space > 0)
                said.insert(line.left(space), line.mid(space + 1));
        }
        const QByteArray mark = said.value("scope");
        QVERIFY2(!QUuid::fromString(QLatin1String(mark)).isNull(), out.constData());

        const QList<SeenProcess> started = startedBy(run.processId(), mark);
        const qint64 program = said.value("program").toLongLong();
        const qint64 grandchild = said.value("grandchild").toLongLong();
        QList<SeenProcess> named;
        for (const SeenProcess &process : started) {
            if (process.pid == program || process.pid == grandchild || process.name == "Xvfb"
                || process.name == "trayer")
                named.append(process);
        }
        QCOMPARE(named.size(), trayHost ? 4 : 3);

        QCOMPARE(::kill(pid_t(run.processId()), signal), 0);
        QStringList left = leftRunning(named, kHangGuardMs);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
        // The rest get a grace to end on their own (dbus-launch takes three seconds).
        QVERIFY(run.waitForFinished(kHangGuardMs));
        if (signal != SIGKILL) {
            // The program ended by the signal passed on to it.
            QCOMPARE(run.exitStatus(), QProcess::NormalExit);
            QCOMPARE(run.exitCode(), 128 + signal);
        }
        // Left to worldx's keeper once worldx is killed; ended by worldx otherwise. A process
        // killed last may take a moment to go.
        left = leftRunning(started, kHangGuardMs);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    }

    // From start to a saved profile, with programs of the suite's names running beside it that
    // are none of its business.
    void aSessionLeavesTheTerminalQuiet()
    {
        QTemporaryDir folder;
        const Decoy program(folder.path(), QStringLiteral("TintoroDisplay"));
        const Decoy tray(folder.path(), QStringLiteral("TintoroDisplayTray"));
        QProcess session;
        session.setProcessEnvironment(deskEnvironment(QStringLiteral(ONE_DISPLAY_WORLD)));
        session.start(binary("worldx"),
            {QStringLiteral("--tray-host"), QStringLiteral("--end-left-over"), QStringLiteral("--"),
                binary("tst_program"), QStringLiteral("startsAtTheMenuPage"),
                QStringLiteral("calibratesTheDisplay")});
        QVERIFY(session.waitForFinished(300000));
        const QByteArray out = session.readAllStandardOutput();
        const QByteArray err = session.readAllStandardError();
        QVERIFY2(session.exitCode() == 0, out.right(4000).constData());
        QVERIFY2(out.contains("PASS   : ProgramWalk::calibratesTheDisplay"),
            out.right(4000).constData());
        // The walk reached the saved profile.
        QVERIFY2(out.contains("DisplaySavePageView"), out.right(4000).constData());
        QVERIFY2(err.isEmpty(), err.left(4000).constData());
        // Nothing warned along the way either (the test's own handler shows what would have
        // gone to the terminal).
        QVERIFY2(!out.contains("QWARN"), out.left(4000).constData());
        QCOMPARE(program.process.state(), QProcess::Running);
        QCOMPARE(tray.process.state(), QProcess::Running);
    }
};

TINTORO_TEST_MAIN(DeskTest)
#include "tst_desk.moc"
