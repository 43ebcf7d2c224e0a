/*
 * Tests single-instance behaviour by making this process the first instance, under an id unique to
 * the run. Further instances are real processes of the helper program, driven through Helper and
 * read back from their key=value lines on stdout. The protocol tests skip QtSingleApplication and
 * talk to an InstanceMessageServer or InstanceMessageClient directly over QLocalSocket, using
 * InstanceMessageProtocol frames. Every test shares m_app. Some helpers talk back to it, so any
 * wait for a helper runs this process's event loop. cleanup clears the activation window after
 * each test.
 */
#include "../Common/TestHome.h"
#include "InstanceMessageClient.h"
#include "InstanceMessageProtocol.h"
#include "InstanceMessageServer.h"
#include "QtSingleApplication.h"
#include "SingleInstanceKey.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <unistd.h>

namespace {

// Only a guard against a hung helper: sanitizer builds start slowly, so it is generous.
constexpr int HangGuard = 120000;
// For waits that are expected to run out.
constexpr int ShortTimeout = 200;

// The message is percent-encoded as UTF-8, so newlines and any other characters survive as one
// command-line argument and as one report line; decoded reverses it.
QString encoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString decoded(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toLatin1()));
}

// One further instance: a real process of the helper program, reporting key=value lines.
class Helper
{
public:
    explicit Helper(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(SINGLEINSTANCE_HELPER));
        m_process.setArguments(arguments);
        // Only stdout carries reports; the helper's stderr goes straight to the test's own stderr,
        // so it never mixes into the parsed lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    // A test that failed half-way still ends its helpers the clean way (a serving helper quits
    // when its input closes), so no stale lock is left in the runtime folder.
    ~Helper()
    {
        // A helper that never started or has already exited needs no ending.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Closing stdin makes the helper's read return 0, which its count <= 0 check treats like
        // "quit", so it unlocks and exits normally.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(HangGuard)) {
            // Killing is only the fallback when the clean ending hangs, because a kill leaves the
            // lock behind.
            m_process.kill();
            m_process.waitForFinished(HangGuard);
        }
    }

    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(HangGuard);
    }

    // Keeps this process's event loop running (it may be the instance the helper talks to)
    // until the helper reported `key` at least `count` times.
    bool waitForReport(const QString &key, int count = 1)
    {
        for (;;) {
            // Lines already buffered are counted before waiting, so a report that came earlier is
            // not waited for a second time.
            collect();
            if (values(key).size() >= count)
                return true;
            // A helper that has exited can report nothing more, and a wait that lasts HangGuard
            // with no output ends the loop with false.
            if (m_process.state() == QProcess::NotRunning || !waitForActivity())
                return false;
        }
    }

    bool waitForExit()
    {
        while (m_process.state() != QProcess::NotRunning) {
            if (!waitForActivity())
                return false;
        }
        // Lines written just before exit are read only here, after the process has finished.
        collect();
        return true;
    }

    // For helpers that exit on their own: those sending a message, or those not asked to serve.
    bool run() { return start() && waitForExit(); }

    // The helper in --serve mode: true once it reported being the first instance, ready.
    bool startAsFirst()
    {
        // A helper that found another instance exits without reporting "ready", so waitForReport
        // returns false once it ends; "running" must read 0 for it to be the first.
        return start() && waitForReport(QStringLiteral("ready"))
            && value(QStringLiteral("running")) == QLatin1String("0");
    }

    // Ends a serving helper the clean way; true when it exited normally.
    bool quit()
    {
        // The serving helper quits when any chunk it reads from stdin contains "quit".
        m_process.write("quit\n");
        return waitForExit() && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    // The messages a serving helper received, oldest first.
    QStringList received() const
    {
        QStringList texts;
        // The helper reports received texts percent-encoded, so each is decoded back here.
        for (const QString &text : values(QStringLiteral("received")))
            texts << decoded(text);
        return texts;
    }

    // Every value reported under `key`, oldest first.
    QStringList values(const QString &key) const
    {
        QStringList found;
        for (const auto &report : m_reports) {
            if (report.first == key)
                found << report.second;
        }
        return found;
    }
    // The newest value reported under `key`.
    QString value(const QString &key) const
    {
        const QStringList found = values(key);
        // Empty when `key` was never reported, so comparisons against "0" or "1" fail.
        return found.isEmpty() ? QString() : found.last();
    }
    QProcess &process() { return m_process; }

private:
    bool waitForActivity()
    {
        // A nested loop rather than a blocking wait, so this process can still serve a helper that
        // sends to m_app. It returns 0 on output or exit and 1 when HangGuard runs out.
        QEventLoop loop;
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            &loop, &QEventLoop::quit);
        QTimer::singleShot(HangGuard, &loop, [&loop] { loop.exit(1); });
        return loop.exec() == 0;
    }

    void collect()
    {
        while (m_process.canReadLine()) {
            // Only whole lines are read, and trimming drops the newline. A line with no '=' or
            // with an empty key (equals == 0) is ignored.
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const int equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                m_reports.append({line.left(equals), line.mid(equals + 1)});
        }
    }

    QProcess m_process;
    // Each report as a (key, value) pair, kept in arrival order, with repeated keys kept too.
    QList<QPair<QString, QString>> m_reports;
};

QStringList serving(const QString &id)
{
    return {QStringLiteral("--id"), id, QStringLiteral("--serve")};
}

QStringList sending(const QString &id, const QString &message)
{
    return {QStringLiteral("--id"), id, QStringLiteral("--send"), encoded(message)};
}

// A further instance of `id` hands `message` over: true when it found an instance running and
// that instance acknowledged the message.
bool deliverFromFurtherInstance(const QString &id, const QString &message)
{
    Helper further(sending(id, message));
    // The exit code is checked as well because the helper exits 1 whenever sendMessage failed.
    return further.run() && further.value(QStringLiteral("running")) == QLatin1String("1")
        && further.value(QStringLiteral("sent")) == QLatin1String("1")
        && further.process().exitCode() == 0;
}

// A further instance of `id` hands `message` to the serving helper `first`, which reports it as
// the latest message it received.
bool firstReceives(Helper &first, const QString &id, const QString &message)
{
    // Counting beforehand means only a message arriving after this call satisfies the wait, not
    // one received earlier.
    const int before = first.received().size();
    return deliverFromFurtherInstance(id, message)
        && first.waitForReport(QStringLiteral("received"), before + 1)
        && first.received().constLast() == message;
}

bool connectPeer(QLocalSocket &peer, const QString &serverName)
{
    peer.connectToServer(serverName);
    return peer.waitForConnected(HangGuard);
}

// A well-behaved peer written by hand: one frame, then the answer it got.
bool deliverFrame(const QString &serverName, const QByteArray &frame, QByteArray &answer)
{
    QLocalSocket peer;
    if (!connectPeer(peer, serverName))
        return false;
    // The spy is attached before writing, so an answer that arrives at once is still caught.
    QSignalSpy readable(&peer, &QLocalSocket::readyRead);
    peer.write(frame);
    if (!readable.wait(HangGuard))
        return false;
    answer = peer.readAll();
    return true;
}

} // namespace

class TestQtSingleApplication : public QObject
{
    Q_OBJECT

public:
    // The one application object, kept for all tests and outliving qExec in main.
    explicit TestQtSingleApplication(QtSingleApplication &app)
        : m_app(app)
    { }

private:
    // Derived from the run's id, so these ids are unique per run too.
    QString uniqueId(const QString &suffix) const { return m_app.id() + QLatin1Char('-') + suffix; }

    // For tests that talk to a message server directly, apart from this instance's own.
    QString rawServerName() const
    {
        return SingleInstanceKey(uniqueId(QStringLiteral("raw"))).serverName();
    }

    QtSingleApplication &m_app;

private slots:
    // Runs after every test, so no test leaves a window that a later message would act on.
    void cleanup() { m_app.setActivationWindow(nullptr, false); }

    void firstInstanceOwnsItsId()
    {
        QVERIFY(!m_app.isRunning());
        const SingleInstanceKey key(m_app.id());
        QVERIFY(QFileInfo::exists(key.lockFilePath()));
        const QFileInfo socket(key.serverName());
        QVERIFY(socket.exists());
        // The socket may be used only by its owner: no group or other bit may be set.
        const QFile::Permissions othersMayUse = QFile::ReadGroup | QFile::WriteGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(socket.permissions() & othersMayUse, QFile::Permissions());
        // There is nobody else to talk to.
        QVERIFY(!m_app.sendMessage(QStringLiteral("to myself"), ShortTimeout));
    }

    void secondInstanceDeliversMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << QStringLiteral("--open /tmp/report.icc");
        QTest::newRow("non-latin") << QStringLiteral("Grüße – 色彩 ✓ \U0001F308");
        // An empty message must still arrive as one message, not be taken for none.
        QTest::newRow("empty") << QString();
        QTest::newRow("several lines") << QStringLiteral("first\nsecond\r\nthird");
        QTest::newRow("long") << QString(100000, QLatin1Char('x'));
    }

    void secondInstanceDeliversMessage()
    {
        QFETCH(QString, message);
        // The spy is attached before delivery; exactly one signal with the same text is expected.
        QSignalSpy received(&m_app, &QtSingleApplication::messageReceived);
        QVERIFY(deliverFromFurtherInstance(m_app.id(), message));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), message);
    }

    void longRunningInstanceIsNotTakenForStale()
    {
        // As if this instance had been running for a day.
        QFile lock(SingleInstanceKey(m_app.id()).lockFilePath());
        QVERIFY(lock.open(QIODevice::ReadOnly));
        // Backdating the lock's modification time by a day must not make a further instance treat
        // it as left over and take the id.
        QVERIFY(lock.setFileTime(
            QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        lock.close();

        QSignalSpy received(&m_app, &QtSingleApplication::messageReceived);
        QVERIFY(deliverFromFurtherInstance(m_app.id(), QStringLiteral("still there?")));
        QCOMPARE(received.count(), 1);
    }

    void messageActivatesWindow_data()
    {
        QTest::addColumn<bool>("activateOnMessage");
        QTest::newRow("activates") << true;
        QTest::newRow("leaves the window alone") << false;
    }

    void messageActivatesWindow()
    {
        QFETCH(bool, activateOnMessage);
        {
            QWidget window;
            window.show();
            // Starting minimised makes activation visible: the window stays minimised exactly when
            // activateOnMessage is false.
            window.setWindowState(Qt::WindowMinimized);
            QVERIFY(window.isMinimized());
            m_app.setActivationWindow(&window, activateOnMessage);
            QCOMPARE(m_app.activationWindow(), &window);

            QVERIFY(deliverFromFurtherInstance(m_app.id(), QStringLiteral("wake up")));
            QCOMPARE(window.isMinimized(), !activateOnMessage);
        }
        // A closed window is forgotten; later messages still arrive.
        QCOMPARE(m_app.activationWindow(), nullptr);
        QSignalSpy received(&m_app, &QtSingleApplication::messageReceived);
        QVERIFY(deliverFromFurtherInstance(m_app.id(), QStringLiteral("again")));
        QCOMPARE(received.count(), 1);
    }

    void cleanExitHandsOverToNextStart()
    {
        const QString id = uniqueId(QStringLiteral("handover"));
        Helper first(serving(id));
        QVERIFY(first.startAsFirst());
        QVERIFY(firstReceives(first, id, QStringLiteral("hello first")));

        QVERIFY(first.quit());
        // A clean exit removes the lock file, so the next start finds no instance.
        QVERIFY(!QFileInfo::exists(SingleInstanceKey(id).lockFilePath()));

        Helper next({QStringLiteral("--id"), id});
        QVERIFY(next.run());
        QCOMPARE(next.value(QStringLiteral("running")), QStringLiteral("0"));
    }

    void killedInstanceLockIsTakenOver()
    {
        const QString id = uniqueId(QStringLiteral("crash"));
        const SingleInstanceKey key(id);
        Helper crashed(serving(id));
        QVERIFY(crashed.startAsFirst());
        // A kill gives the helper no chance to clean up, which is why the lock and the socket are
        // still there afterwards.
        crashed.process().kill();
        QVERIFY(crashed.waitForExit());
        QCOMPARE(crashed.process().exitStatus(), QProcess::CrashExit);
        // What a crash leaves behind.
        QVERIFY(QFileInfo::exists(key.lockFilePath()));
        QVERIFY(QFileInfo::exists(key.serverName()));

        Helper successor(serving(id));
        // The successor must claim the id despite the leftover lock and socket, and serve messages
        // on it.
        QVERIFY(successor.startAsFirst());
        QVERIFY(firstReceives(successor, id, QStringLiteral("after the crash")));
        QVERIFY(successor.quit());
    }

    void differentIdsDoNotSeeEachOther()
    {
        // Ids that read alike once made safe for file names must still stay apart.
        const QString id = uniqueId(QStringLiteral("pair:a"));
        const QString other = uniqueId(QStringLiteral("pair_a"));
        Helper left(serving(id));
        QVERIFY(left.startAsFirst());

        QSignalSpy receivedHere(&m_app, &QtSingleApplication::messageReceived);
        Helper right(sending(other, QStringLiteral("for nobody")));
        QVERIFY(right.run());
        // The other id has no instance, so the sender is first itself and sends nothing.
        QCOMPARE(right.value(QStringLiteral("running")), QStringLiteral("0"));
        QCOMPARE(right.value(QStringLiteral("sent")), QStringLiteral("0"));

        // The first message the left instance gets is the probe: nothing else reached it.
        QVERIFY(firstReceives(left, id, QStringLiteral("probe")));
        // Exactly one message, which shows the sender of the other id reached neither the left
        // helper nor this process.
        QCOMPARE(left.received(), QStringList {QStringLiteral("probe")});
        QCOMPARE(receivedHere.count(), 0);
        QVERIFY(left.quit());
    }

    void defaultIdNamesProgramAndUser()
    {
        // Without --id the helper uses the default id, and without --serve it exits after
        // reporting.
        Helper helper({});
        QVERIFY(helper.run());
        const QString id = helper.value(QStringLiteral("id"));
        QVERIFY2(id.startsWith(QStringLiteral("singleinstance_helper")), qPrintable(id));
        QVERIFY2(id.endsWith(QString::number(::getuid())), qPrintable(id));
    }

    void wellFormedMessageIsAcknowledged_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("chunkSize");
        // One byte per write makes the server put the frame together over many reads; the second
        // row sends the largest payload allowed in one write.
        QTest::newRow("one byte at a time") << QStringLiteral("Grüße ✓").toUtf8() << 1;
        QTest::newRow("largest allowed, all at once")
            << QByteArray(int(InstanceMessageProtocol::MaxMessageBytes), 'a') << 0;
    }

    void wellFormedMessageIsAcknowledged()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, chunkSize);
        InstanceMessageServer server;
        const QString name = rawServerName();
        QVERIFY(server.listen(name));
        QSignalSpy received(&server, &InstanceMessageServer::messageReceived);

        QLocalSocket peer;
        QVERIFY(connectPeer(peer, name));
        QSignalSpy readable(&peer, &QLocalSocket::readyRead);
        const QByteArray frame = InstanceMessageProtocol::header(quint32(payload.size())) + payload;
        // A chunk size of 0 means the whole frame in one write.
        const int step = chunkSize > 0 ? chunkSize : frame.size();
        for (int at = 0; at < frame.size(); at += step) {
            peer.write(frame.mid(at, step));
            peer.flush();
            // The server lives in this process, so each chunk is read only when events are
            // processed here.
            QCoreApplication::processEvents();
        }
        // The acknowledgement may already have arrived during processEvents, in which case no
        // further readyRead would come.
        QVERIFY(peer.bytesAvailable() > 0 || readable.wait(HangGuard));
        QCOMPARE(peer.readAll(), QByteArray(1, InstanceMessageProtocol::Acknowledgement));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QString::fromUtf8(payload));
    }

    void malformedPeerIsDropped_data()
    {
        using InstanceMessageProtocol::header;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("peerCloses");
        QTest::addColumn<int>("readTimeout");
        // A long read timeout means the rows using it are dropped for their bytes, not for being
        // slow; the two silent rows use 0, so their drop comes from the timeout.
        const int patient = HangGuard;
        QTest::newRow("length over the limit")
            << header(InstanceMessageProtocol::MaxMessageBytes + 1) + "abc" << false << patient;
        QTest::newRow("all-ones length") << header(0xffffffffu) << false << patient;
        QTest::newRow("broken UTF-8") << header(2) + "\xc3\x28" << false << patient;
        QTest::newRow("surrogate in UTF-8") << header(3) + "\xed\xa0\x80" << false << patient;
        QTest::newRow("overlong UTF-8") << header(2) + "\xc0\xaf" << false << patient;
        // The header announces 2 bytes but 6 follow.
        QTest::newRow("bytes after the message") << header(2) + "okjunk" << false << patient;
        // The header promises 10 bytes, only 3 come, and then the peer disconnects by itself, so
        // there is no drop to wait for.
        QTest::newRow("truncated, then closed") << header(10) + "abc" << true << patient;
        QTest::newRow("silent peer") << QByteArray() << false << 0;
        QTest::newRow("half a header, then silence") << QByteArray(2, '\0') << false << 0;
    }

    void malformedPeerIsDropped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, peerCloses);
        QFETCH(int, readTimeout);
        InstanceMessageServer server;
        const QString name = rawServerName();
        QVERIFY(server.listen(name));
        QSignalSpy received(&server, &InstanceMessageServer::messageReceived);
        server.setReadTimeout(readTimeout);

        QLocalSocket peer;
        QVERIFY(connectPeer(peer, name));
        QSignalSpy dropped(&peer, &QLocalSocket::disconnected);
        peer.write(bytes);
        peer.flush();
        if (peerCloses) {
            peer.disconnectFromServer();
        } else {
            QVERIFY(dropped.wait(HangGuard));
            // The server must disconnect without sending anything, not even a refusal.
            QVERIFY(peer.readAll().isEmpty());
        }

        // Still serving well-behaved peers, and nothing of the bad one got through.
        server.setReadTimeout(HangGuard);
        QByteArray frame;
        QVERIFY(InstanceMessageProtocol::encode(QStringLiteral("after"), frame));
        QByteArray answer;
        QVERIFY(deliverFrame(name, frame, answer));
        QCOMPARE(answer, QByteArray(1, InstanceMessageProtocol::Acknowledgement));
        // A count of 1 shows that nothing from the bad peer was emitted.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("after"));
    }

    void sendFails_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("connects");
        const QString hello = QStringLiteral("hello");
        // Fewer characters than the limit, but more bytes once in UTF-8.
        const QString large(int(InstanceMessageProtocol::MaxMessageBytes / 2 + 1), QChar(0xe9));
        QTest::newRow("nobody listens") << false << hello << false;
        QTest::newRow("receiver never answers") << true << hello << true;
        QTest::newRow("message over the limit in bytes") << true << large << false;
    }

    void sendFails()
    {
        QFETCH(bool, listening);
        QFETCH(QString, message);
        QFETCH(bool, connects);
        const QString name = SingleInstanceKey(uniqueId(QStringLiteral("client"))).serverName();
        // A plain server that accepts connections but never answers, so the client's wait for an
        // acknowledgement runs out.
        QLocalServer silent;
        if (listening)
            QVERIFY(silent.listen(name));
        QVERIFY(!InstanceMessageClient::send(name, message, ShortTimeout));
        // Reports whether the client got as far as connecting: a message over the limit is refused
        // before any connection.
        QCOMPARE(silent.waitForNewConnection(0), connects);
    }
};

int main(int argc, char **argv)
{
    // The instances meet in the runtime folder of a home of the test's own.
    TestHome home;
    // Unique per run, so test runs side by side never meet.
    QtSingleApplication app(
        QStringLiteral("tst_qtsingleapplication-%1").arg(::getpid()), argc, argv);
    // The test keeps a reference to app, which lives until qExec returns.
    TestQtSingleApplication test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtsingleapplication.moc"
