#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>

class QNetworkRequest;
class QObject;
class QPainter;

namespace tindral::extras {

// Qt SVG, Qt Positioning and Qt WebSockets are used by a few features far from the notch's
// first frame (symbol icons, the logos, the weather's location, a music player's socket).
// They live in a module of their own, `tindral-extras.so` beside the program, loaded on the
// first call that needs one of them: the program does not map those libraries at start.
// Every entry is called on the thread that owns the objects involved.

// What a position source reports, each on the source's thread.
struct PositionCallbacks {
    // A fix; `timestamp` invalid when the service gave none.
    std::function<void(double latitude, double longitude, const QDateTime& timestamp)> updated;
    // An update without a valid fix.
    std::function<void()> invalid;
    // The service failed; `accessDenied` when the user refused it.
    std::function<void(bool accessDenied)> error;
};

// What a WebSocket reports, each on the socket's thread.
struct WebSocketCallbacks {
    std::function<void()> connected;                       // the handshake was accepted
    std::function<void(const QByteArray& bytes)> message;  // a text (in UTF-8) or binary message
    std::function<void()> disconnected;
};

struct Functions {
    // Draws the SVG document at `path` (or `*contents`, when not null) into `painter`, in the
    // rectangle `place` gives for the document's default size. False, with nothing drawn,
    // when it cannot be read.
    bool (*renderSvg)(const QString& path, const QByteArray* contents, QPainter* painter,
                      const std::function<QRectF(QSizeF defaultSize)>& place);
    // A source of the positioning plugin `plugin` with `parameters`, every positioning
    // method preferred, owned by `parent`; nullptr when there is no such service.
    QObject* (*createPositionSource)(const QString& plugin, const QVariantMap& parameters, QObject* parent,
                                     PositionCallbacks callbacks);
    void (*requestPositionUpdate)(QObject* source);
    // A WebSocket owned by `parent`. QObject::disconnect() on it silences its callbacks.
    QObject* (*createWebSocket)(QObject* parent, WebSocketCallbacks callbacks);
    void (*openWebSocket)(QObject* socket, const QNetworkRequest& request);
    // Closes it as an endpoint going away.
    void (*closeWebSocket)(QObject* socket);
    void (*abortWebSocket)(QObject* socket);
    bool (*isWebSocketConnected)(const QObject* socket);
};

// Raised when the table above changes, so that a stale module is refused.
inline constexpr int kFunctionsVersion = 1;

// The module's one exported symbol: its table, or nullptr for another version.
inline constexpr const char* kEntryName = "tindral_extras_functions";
using Entry = const Functions* (*)(int version);

// The loaded module's table, loaded on the first call; nullptr (said once in the log) where
// the module is missing or cannot be loaded.
const Functions* functions();

} // namespace tindral::extras
