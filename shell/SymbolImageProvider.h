#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

namespace tindral {

// Serves "image://symbol/<name>/<colour>[/<side>]": the bundled icon for a symbol name
// (SymbolTable.h), tinted with one colour, rendered at the requested size, else <side>
// pixels square. <colour> is hex without '#': "rrggbb" or "aarrggbb"; without it the icon
// is white. Installed into the QML engine as "symbol"; drawn by Symbol.qml.
class SymbolImageProvider : public QQuickImageProvider {
public:
    static constexpr int defaultSide = 64;

    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The icon for `name` rendered into `size` (aspect kept, centred) in `color`.
    // An unknown name draws the fallback icon.
    static QImage render(const QString& name, const QColor& color, const QSize& size);
    // Splits an image id into its name, colour and side (0 when it gives none).
    static void parseId(const QString& id, QString* name, QColor* color, int* side = nullptr);
};

} // namespace tindral
