#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: answers each GET with the
// whole response given for its path (404 for others) and closes the
// connection, or, for a path it holds, never answers at all. Beside it, a
// listener that takes connections and stays silent. Both run on the test's
// event loop.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <stdexcept>

namespace orbelin::test {

class HttpTestServer {
public:
    HttpTestServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("test server cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    ~HttpTestServer()
    {
        // The sockets go with the server; they must not call back into the
        // members already gone.
        for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
    }
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    // A complete response: status line, headers, blank line, body.
    static QByteArray response(int status, const QByteArray &contentType, const QByteArray &body,
                               const QByteArray &extraHeaders = {})
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
        if (!contentType.isEmpty())
            out += "Content-Type: " + contentType + "\r\n";
        out += extraHeaders;
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        return out + body;
    }

    void route(const QByteArray &path, const QByteArray &rawResponse) { m_routes.insert(path, rawResponse); }
    // Requests for this path are read and never answered; the connection
    // stays open until the client closes it.
    void hold(const QByteArray &path) { m_held.insert(path); }

    // Connections the clients have open now.
    int openConnections() const { return m_open; }

    QString url(const QByteArray &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(path);
    }

    // The request heads received so far, in order.
    const QList<QByteArray> &requests() const { return m_requests; }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_open;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                --m_open;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onReadyRead(socket); });
        }
    }

    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        m_requests.append(head);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.value(1);
        if (m_held.contains(path))
            return;
        socket->write(m_routes.value(path, response(404, "text/plain", "no such path")));
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_routes;
    QSet<QByteArray> m_held;
    int m_open = 0;
    QList<QByteArray> m_requests;
};

// Takes every connection on 127.0.0.1 and never says a word, not even the
// first of a TLS handshake: a client's request to it can only time out.
class SilentListener {
public:
    SilentListener()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("test listener cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_accepted.append(socket); // read nothing, say nothing
        });
    }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    quint16 port() const { return m_server.serverPort(); }
    // A client has connected.
    bool connected() const { return !m_accepted.isEmpty(); }

    // Every client that connected has closed its connection again. What
    // they sent (a ClientHello, say) is read and dropped.
    bool allClosed() const
    {
        for (QTcpSocket *socket : m_accepted) {
            socket->readAll();
            if (socket->state() == QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_accepted;
};

} // namespace orbelin::test
