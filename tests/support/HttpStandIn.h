/*
 * Collects the bytes of each connection until a whole request has arrived, records it, asks the
 * handler and writes one reply, after which the connection is closed. The work is driven by the
 * sockets' signals, so a test must let the event loop run for requests to be served. Requests stay
 * listed until clear(), whatever the reply was.
 */
#pragma once

// A small HTTP/1.1 server on the loop-back address that stands in for an outside web service
// in tests and benchmarks: it records every request and answers each with what the test's
// handler returns (or nothing at all, for a stalled reply).

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

namespace tindral::test {

struct StandInRequest {
    QByteArray method;
    QByteArray target;   // path and query as sent
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;

    QString path() const { return QUrl(QString::fromLatin1(target)).path(); }
    QUrlQuery query() const { return QUrlQuery(QUrl(QString::fromLatin1(target))); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct StandInReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool stall = false;   // never answer
};

class HttpStandIn : public QObject {
public:
    using Handler = std::function<StandInReply(const StandInRequest&)>;

    explicit HttpStandIn(Handler handler = {}) : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }
    const QList<StandInRequest>& requests() const { return m_requests; }
    // Only the path is compared: "/a?x=1" counts as a request to "/a".
    QList<StandInRequest> requestsTo(const QString& path) const
    {
        QList<StandInRequest> out;
        for (const StandInRequest& r : m_requests)
            if (r.path() == path)
                out.append(r);
        return out;
    }
    void clear() { m_requests.clear(); }

    static StandInReply json(int status, const QByteArray& body) { return {status, body, {{"Content-Type", "application/json"}}, false}; }

private:
    // Runs at each arrival of bytes and returns early until the request is complete; the buffer
    // keeps what came so far, and the head is parsed afresh each time.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        StandInRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        // "GET /a?x=1 HTTP/1.1" gives "GET" and "/a?x=1"; value() yields an empty array for a
        // missing part.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        // Stays zero without a Content-Length header, so such a request is complete at the end of
        // its head.
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.insert(name, value);
            if (name == "content-length")
                length = value.toLongLong();
        }
        // The 4 is the length of the separator after the head: with headEnd 60 and a length of 3,
        // the request is whole at 67 bytes.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // `buffer` refers to this entry and must not be used below.
        m_buffers.remove(socket);
        m_requests.append(request);
        const StandInReply reply = m_handler ? m_handler(request) : StandInReply{404, {}, {}, false};
        // The request is already recorded; the connection stays open without a byte sent, as a
        // stalled service would leave it.
        if (reply.stall)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stand-in\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(out);
        socket->flush();
        // Closes only after the pending bytes are written, so the reply is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<StandInRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace tindral::test
