#include "IconPixmap.h"

#include <private/qiconloader_p.h>

namespace tindral {

QPixmap iconPixmap(const QIcon& icon, const QSize& size, qreal dpr)
{
    const QString name = icon.name();
    if (!name.isEmpty() && size.isValid() && !size.isEmpty() && dpr > 0) {
        const QSize pixels = (QSizeF(size) * dpr).toSize();
        // The theme's files for the name, with the pictures drawn from them: gone with `info`.
        const QThemeIconInfo info = QIconLoader::instance()->loadIcon(name);
        if (QIconLoaderEngineEntry* entry = QIconLoaderEngine::entryForSize(info, pixels)) {
            QPixmap pixmap = entry->pixmap(pixels, QIcon::Normal, QIcon::Off);
            if (!pixmap.isNull()) {
                pixmap.setDevicePixelRatio(dpr);
                return pixmap;
            }
        }
    }
    return icon.pixmap(size, dpr);
}

} // namespace tindral
