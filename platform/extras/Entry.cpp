#include "platform/ExtrasModule.h"

#include <QGeoPositionInfoSource>
#include <QNetworkRequest>
#include <QPainter>
#include <QSvgRenderer>
#include <QWebSocket>

namespace tindral::extras {

namespace {

bool renderSvg(const QString& path, const QByteArray* contents, QPainter* painter,
               const std::function<QRectF(QSizeF)>& place)
{
    QSvgRenderer renderer;
    if (!(contents ? renderer.load(*contents) : renderer.load(path)) || !renderer.isValid())
        return false;
    renderer.render(painter, place(renderer.defaultSize()));
    return true;
}

QObject* createPositionSource(const QString& plugin, const QVariantMap& parameters, QObject* parent,
                              PositionCallbacks callbacks)
{
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createSource(plugin, parameters, parent);
    if (!source)
        return nullptr;
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                     [callbacks](const QGeoPositionInfo& info) {
                         if (!info.isValid())
                             callbacks.invalid();
                         else
                             callbacks.updated(info.coordinate().latitude(), info.coordinate().longitude(),
                                               info.timestamp());
                     });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                     [callbacks](QGeoPositionInfoSource::Error error) {
                         callbacks.error(error == QGeoPositionInfoSource::AccessError);
                     });
    return source;
}

void requestPositionUpdate(QObject* source)
{
    static_cast<QGeoPositionInfoSource*>(source)->requestUpdate(0);
}

QObject* createWebSocket(QObject* parent, WebSocketCallbacks callbacks)
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, parent);
    QObject::connect(socket, &QWebSocket::connected, socket, [callbacks] { callbacks.connected(); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                     [callbacks](const QString& m) { callbacks.message(m.toUtf8()); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                     [callbacks](const QByteArray& m) { callbacks.message(m); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [callbacks] { callbacks.disconnected(); });
    return socket;
}

void openWebSocket(QObject* socket, const QNetworkRequest& request)
{
    static_cast<QWebSocket*>(socket)->open(request);
}

void closeWebSocket(QObject* socket)
{
    static_cast<QWebSocket*>(socket)->close(QWebSocketProtocol::CloseCodeGoingAway);
}

void abortWebSocket(QObject* socket)
{
    static_cast<QWebSocket*>(socket)->abort();
}

bool isWebSocketConnected(const QObject* socket)
{
    return static_cast<const QWebSocket*>(socket)->state() == QAbstractSocket::ConnectedState;
}

} // namespace

} // namespace tindral::extras

// The module's one exported symbol (everything else is built hidden).
extern "C" Q_DECL_EXPORT const tindral::extras::Functions* tindral_extras_functions(int version)
{
    using namespace tindral::extras;
    static const Functions table{
        renderSvg,       createPositionSource, requestPositionUpdate, createWebSocket,
        openWebSocket,   closeWebSocket,       abortWebSocket,        isWebSocketConnected,
    };
    return version == kFunctionsVersion ? &table : nullptr;
}
