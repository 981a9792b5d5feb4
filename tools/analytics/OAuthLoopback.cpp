/*
 * Takes one HTTP redirect on a loop-back port and passes its query items to a waiting caller.
 * accept() sets up each connection, readFrom() gathers bytes until the request line is whole, and
 * handleRequest() answers it and calls finish() when the query holds `code` or `error`. The
 * redirect, the timeout and cancel() all end in finish(), where m_finished lets the first through
 * and turns later ones away. m_deadlines and m_buffers are keyed by socket, and an entry in
 * m_deadlines means that the socket's request is still awaited.
 */
#include "OAuthLoopback.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace tindral {

OAuthLoopback::OAuthLoopback(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &OAuthLoopback::accept);
}

OAuthLoopback::~OAuthLoopback()
{
    // The scheduled callbacks capture `this`, so they are called off before the members go.
    m_timeout.cancel();
    for (ScheduledWork& w : m_deadlines)
        w.cancel();
}

std::optional<quint16> OAuthLoopback::start(QString* error)
{
    // The loop-back address only: nothing on the network can reach the listener.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        if (error)
            *error = m_server->errorString();
        return std::nullopt;
    }
    return m_server->serverPort();
}

bool OAuthLoopback::isListening() const
{
    return m_server->isListening();
}

void OAuthLoopback::waitForCallback(double timeoutSeconds, Outcome outcome)
{
    // With an outcome already kept, the callback runs inside this call and no timeout is started.
    if (m_finished) {
        outcome(m_items, m_failure);
        return;
    }
    m_waiting = std::move(outcome);
    m_timeout = Scheduler::shared().after(timeoutSeconds, this, [this] {
        finish(std::nullopt, AnalyticsFailure::apiError(QStringLiteral("Sign-in timed out")));
    });
}

void OAuthLoopback::cancel()
{
    // Before waitForCallback() this still counts: the failure is kept and handed over when the
    // wait is asked for.
    finish(std::nullopt, {AnalyticsFailure::cancelled, {}});
}

void OAuthLoopback::finish(std::optional<Items> items, AnalyticsFailure failure)
{
    if (m_finished)
        return;
    // Set before the callback runs, so that a callback that calls cancel() returns at the check
    // above.
    m_finished = true;
    m_items = std::move(items);
    m_failure = std::move(failure);
    m_timeout.cancel();
    m_server->close();
    // The exchange empties m_waiting before the call, so a callback is run once at most.
    if (m_waiting)
        std::exchange(m_waiting, nullptr)(m_items, m_failure);
}

void OAuthLoopback::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The server hands out sockets as its own children; from here they belong to this object,
        // until handleRequest() lets them go.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // When `destroyed` is emitted the socket part of the object is already gone, so the
        // pointer serves only as a hash key here.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            auto it = m_deadlines.find(socket);
            if (it != m_deadlines.end()) {
                it->cancel();
                m_deadlines.erase(it);
            }
            m_buffers.remove(socket);
        });
        // A connection that never sends its request line is closed after a while.
        QPointer<QTcpSocket> guard(socket);
        m_deadlines.insert(socket, Scheduler::shared().after(requestSeconds, this, [this, guard] {
            if (guard) {
                m_deadlines.remove(guard.data());
                guard->abort();
                guard->deleteLater();
            }
        }));
        // Bytes that came before readyRead was connected may bring no further signal. This must
        // follow the insert into m_deadlines, as readFrom() ignores a socket without an entry.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void OAuthLoopback::readFrom(QTcpSocket* socket)
{
    if (!m_deadlines.contains(socket))
        return;   // already answered
    QByteArray& buffer = m_buffers[socket];
    // The buffer never grows past the limit: with 16000 bytes held, at most 384 more are read.
    buffer += socket->read(maxRequestBytes - buffer.size());
    // The request line may come in pieces: wait for its end, up to the size limit.
    if (!buffer.contains("\r\n") && buffer.size() < maxRequestBytes)
        return;
    // take() removes the entry, so `buffer` must not be used after this line.
    const QByteArray head = m_buffers.take(socket);
    // Taking the deadline also marks the socket as answered: later data finds no entry and is left
    // unread.
    m_deadlines.take(socket).cancel();
    handleRequest(socket, head);
}

// "GET /?code=a&state=b HTTP/1.1" splits into three words; the second gives code = a and state =
// b. A target that does not parse, or has no query, gives no items.
OAuthLoopback::Items OAuthLoopback::queryItems(const QByteArray& requestHead)
{
    const int lineEnd = requestHead.indexOf("\r\n");
    const QByteArray line = lineEnd < 0 ? requestHead : requestHead.left(lineEnd);
    const QList<QByteArray> pieces = line.split(' ');
    QList<QByteArray> words;
    for (const QByteArray& p : pieces)
        if (!p.isEmpty())
            words.append(p);
    const QString target = words.size() >= 2 ? QString::fromUtf8(words[1]) : QStringLiteral("/");
    const QUrl url(QStringLiteral("http://127.0.0.1") + target, QUrl::StrictMode);
    Items items;
    if (!url.isValid() || !url.hasQuery())
        return items;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        items.insert(name, value);   // a repeated name: the later item wins
    return items;
}

void OAuthLoopback::handleRequest(QTcpSocket* socket, const QByteArray& head)
{
    const Items items = queryItems(head);
    // The answer outlives the listener, which may close as soon as the outcome is in.
    socket->setParent(nullptr);
    QPointer<QTcpSocket> guard(socket);
    // The socket has no parent now, so this timer deletes it if the browser never disconnects.
    Scheduler::shared().after(requestSeconds, socket, [guard] {
        if (guard)
            guard->deleteLater();
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    });
    if (items.contains(QStringLiteral("code")) || items.contains(QStringLiteral("error"))) {
        // The answer is queued before finish(), which closes the listener and runs the caller's
        // code. With both names present, the success page is sent.
        socket->write(httpResponse("200 OK", responsePage(items.contains(QStringLiteral("code")))));
        finish(items, {});
    } else {
        // The browser's side requests (the site icon) and anything else: the wait goes on.
        socket->write(httpResponse("404 Not Found", QByteArray()));
    }
}

QByteArray OAuthLoopback::httpResponse(const QByteArray& status, const QByteArray& body)
{
    // Content-Length counts bytes, which is what size() of a QByteArray gives; an empty body gives
    // 0.
    return "HTTP/1.1 " + status + "\r\n" + "Content-Type: text/html; charset=utf-8\r\n" + "Content-Length: "
           + QByteArray::number(body.size()) + "\r\n" + "Connection: close\r\n\r\n" + body;
}

QByteArray OAuthLoopback::responsePage(bool success)
{
    // The texts are fixed here, so they go into the markup without escaping.
    const QByteArray title = success ? "Signed in" : "Sign-in cancelled";
    const QByteArray text = success ? "You can close this tab. Your analytics are loading in the notch."
                                    : "You can close this tab and try again from the notch.";
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title
           + "</title><style>"
             "body{font:15px system-ui,sans-serif;background:#0b0b0b;color:#eee;margin:0;"
             "height:100vh;display:grid;place-items:center}"
             "div{text-align:center}h1{font-size:20px;margin:0 0 8px}p{color:#999;margin:0}"
             "</style></head><body><div><h1>"
           + title + "</h1><p>" + text + "</p></div></body></html>\n";
}

} // namespace tindral
