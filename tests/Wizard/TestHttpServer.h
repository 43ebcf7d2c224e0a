/*
 * Serves canned HTTP replies on a loopback port picked by the system, for tests that need a real
 * network peer. The path of each complete request is appended to requested. If replies holds that
 * path, its bytes are written and the connection is closed; otherwise the socket stays open with
 * no answer. httpReply builds reply bytes whose Content-Length matches the body.
 */
#pragma once

#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A small web server answering each path with a canned reply; a path it does not know is kept
// waiting.
class TestHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    QMap<QString, QByteArray> replies;
    QStringList requested;

    TestHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
        // Listening without a port number takes any free port; url reads it back through
        // serverPort.
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    void onNewConnection()
    {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // Data that lacks the blank line ending the headers gets no reply.
        if (!request.contains("\r\n\r\n"))
            return;
        // The path is the second space-separated field of the request line; "GET /a HTTP/1.1"
        // gives "/a".
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requested << path;
        if (!replies.contains(path))
            return;
        socket->write(replies.value(path));
        socket->disconnectFromHost();
    }
};

inline QByteArray httpReply(
    const QByteArray &status, const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
}
