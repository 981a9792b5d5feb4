#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The bundled logo (":/resources/images/TindralLogo.svg") drawn straight from its vector
// file, fitted to the item and centred. An Image of a file would have the image loader ask
// every image format plugin what it reads (loading a dozen libraries into the process for
// good); this draws with the SVG renderer the symbols already use.
class SettingsLogo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SettingsLogo(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

} // namespace tindral
