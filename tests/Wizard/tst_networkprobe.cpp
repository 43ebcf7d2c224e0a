/*
 * Checks NetworkLaunchManager::isFilePresent against a local TestHttpServer that returns a canned
 * raw reply for each path and logs every path it is asked for. Each probe reports to a Receiver
 * slot; waitForAnswer runs the event loop until that slot has fired. The tests check the single
 * yes-or-no answer and how many requests the probe made, through redirects, error statuses, a
 * dropped connection, a closed port and terminateActiveConnections.
 */
#include "../Common/TestHome.h"
#include "NetworkLaunchManager.h"
#include "TestHttpServer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
// Keeps every answer in arrival order, so a test can tell one answer from several, and signals
// each one so a QSignalSpy can wait for it.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<bool> answers;
signals:
    void answered();
public slots:
    void onAnswer(bool present)
    {
        answers << present;
        emit answered();
    }
};
} // namespace

class TestNetworkProbe : public QObject
{
    Q_OBJECT

private:
    TestHttpServer _server;

    // Runs the event loop until the receiver has answered and every deferred deletion is done.
    static void waitForAnswer(Receiver &receiver)
    {
        // The spy exists before the emptiness check, so an answer emitted after the check is still
        // caught; if one has already arrived, no wait is done.
        QSignalSpy answered(&receiver, &Receiver::answered);
        if (receiver.answers.isEmpty())
            QVERIFY(answered.wait(20000));
        // Runs pending deleteLater deletions before returning, so nothing scheduled during one row
        // is still alive in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_server.isListening());
        _server.replies.insert(QStringLiteral("/videos/found.mov"),
            httpReply("200 OK", "Content-Type: video/quicktime\r\n", "movie"));
        _server.replies.insert(QStringLiteral("/videos/missing.mov"),
            httpReply("404 Not Found", "Content-Type: text/html\r\n", "<html>Not here</html>"));
        _server.replies.insert(QStringLiteral("/videos/secret.mov"),
            httpReply("401 Unauthorized", "WWW-Authenticate: Basic realm=\"videos\"\r\n", "no"));
        _server.replies.insert(QStringLiteral("/videos/moved.mov"),
            httpReply("302 Found", "Location: found.mov\r\n", ""));
        _server.replies.insert(QStringLiteral("/videos/loop.mov"),
            httpReply("302 Found", "Location: loop.mov\r\n", ""));
        _server.replies.insert(QStringLiteral("/videos/elsewhere.mov"),
            httpReply("302 Found", "Location: file:///etc/passwd\r\n", ""));
        // Headers promise more than arrives before the connection drops.
        _server.replies.insert(QStringLiteral("/videos/cut.mov"),
            "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 100000\r\n\r\nstart");
    }

    // requests is how many requests the server must log for one probe: the relative redirect costs
    // two, and the loop costs one more than MAX_REDIRECTS.
    void answersOnceWhetherTheFileIsThere_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("requests");
        QTest::newRow("found") << "/videos/found.mov" << true << 1;
        QTest::newRow("404 with a body") << "/videos/missing.mov" << false << 1;
        QTest::newRow("asks for credentials") << "/videos/secret.mov" << false << 1;
        QTest::newRow("relative redirect") << "/videos/moved.mov" << true << 2;
        QTest::newRow("redirect loop")
            << "/videos/loop.mov" << false << NetworkLaunchManager::MAX_REDIRECTS + 1;
        // A redirect to a file: URL answers no after only the first request.
        QTest::newRow("redirect off the web") << "/videos/elsewhere.mov" << false << 1;
        // The 200 status counts as present even though the body stops after five of the promised
        // 100000 bytes.
        QTest::newRow("data, then the connection drops") << "/videos/cut.mov" << true << 1;
    }
    void answersOnceWhetherTheFileIsThere()
    {
        QFETCH(QString, path);
        QFETCH(bool, present);
        QFETCH(int, requests);
        // _server is shared by all rows, so its log is emptied before each probe.
        _server.requested.clear();
        Receiver receiver;
        NetworkLaunchManager::getInstance()->isFilePresent(
            _server.url(path), &receiver, SLOT(onAnswer(bool)));
        waitForAnswer(receiver);
        // Comparing the whole list checks that exactly one answer arrived.
        QCOMPARE(receiver.answers, QList<bool> {present});
        QCOMPARE(_server.requested.size(), requests);
        QCOMPARE(_server.requested.first(), path);
    }

    void refusedPortAnswersNo()
    {
        // Listening and then closing gives a local port that nothing is listening on, so the
        // connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        Receiver receiver;
        NetworkLaunchManager::getInstance()->isFilePresent(
            QStringLiteral("http://127.0.0.1:%1/videos/found.mov").arg(port), &receiver,
            SLOT(onAnswer(bool)));
        waitForAnswer(receiver);
        QCOMPARE(receiver.answers, QList<bool> {false});
    }

    void terminatedProbesNeverAnswer()
    {
        Receiver waiting;
        _server.requested.clear();
        NetworkLaunchManager::getInstance()->isFilePresent(
            _server.url(QStringLiteral("/videos/never.mov")), &waiting, SLOT(onAnswer(bool)));
        // Waits until the server has logged the request, so the termination below meets a probe
        // that is still in flight.
        QTRY_VERIFY_WITH_TIMEOUT(
            _server.requested.contains(QStringLiteral("/videos/never.mov")), 20000);
        NetworkLaunchManager::getInstance()->terminateActiveConnections();

        // A probe started after termination must still work normally.
        Receiver later;
        NetworkLaunchManager::getInstance()->isFilePresent(
            _server.url(QStringLiteral("/videos/found.mov")), &later, SLOT(onAnswer(bool)));
        waitForAnswer(later);
        QCOMPARE(later.answers, QList<bool> {true});
        // Even after waitForAnswer ran the event loop, the terminated probe has not called its
        // receiver.
        QVERIFY(waiting.answers.isEmpty());
    }
};

TINTORO_TEST_MAIN(TestNetworkProbe)

#include "tst_networkprobe.moc"
