#include "ItemProvider.h"

#include <QMimeData>

namespace tindral {

QList<ItemProvider> ItemProvider::fromMimeData(const QMimeData* data)
{
    QList<ItemProvider> out;
    if (!data)
        return out;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls())
            if (url.isValid())
                out.append(ItemProvider{url, {}});
        return out;
    }
    if (data->hasText() && !data->text().isEmpty())
        out.append(ItemProvider{{}, data->text()});
    return out;
}

} // namespace tindral
