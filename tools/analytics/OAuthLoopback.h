#pragma once

#include "AnalyticsHttp.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace tindral {

// A one-shot HTTP listener on 127.0.0.1 that receives the browser's redirect at the end of a
// Google sign-in. It answers the redirect with a small page, hands the redirect's query items
// to the waiting sign-in once, and closes. The first outcome wins: the redirect, the timeout,
// a cancel or a listener failure. Its pages never repeat anything of the request.
class OAuthLoopback : public QObject {
    Q_OBJECT
public:
    using Items = QMap<QString, QString>;
    using Outcome = std::function<void(std::optional<Items>, AnalyticsFailure)>;

    explicit OAuthLoopback(QObject* parent = nullptr);
    ~OAuthLoopback() override;

    // Starts listening on the loop-back address at a port the system picks: the port, or
    // nothing with `error` set.
    std::optional<quint16> start(QString* error = nullptr);
    // Hands over the redirect's query items, or the failure ("Sign-in timed out" after
    // `timeoutSeconds` on the shared scheduler, a cancel). A redirect that came before the
    // call is kept and handed over at once.
    void waitForCallback(double timeoutSeconds, Outcome outcome);
    // Ends the wait as cancelled; nothing once an outcome is in.
    void cancel();

    bool isListening() const;

    // The page and the answer the listener sends (for tests).
    static QByteArray responsePage(bool success);
    static QByteArray httpResponse(const QByteArray& status, const QByteArray& body);
    // The query items of a request's first line ("GET /?code=… HTTP/1.1").
    static Items queryItems(const QByteArray& requestHead);

    static constexpr int maxRequestBytes = 16384;
    static constexpr double requestSeconds = 10;

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void handleRequest(QTcpSocket* socket, const QByteArray& head);
    void finish(std::optional<Items> items, AnalyticsFailure failure);

    QTcpServer* m_server;
    QHash<QTcpSocket*, ScheduledWork> m_deadlines;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    bool m_finished = false;
    std::optional<Items> m_items;
    AnalyticsFailure m_failure;
    Outcome m_waiting;
    ScheduledWork m_timeout;
};

} // namespace tindral
