#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

class QMimeData;

namespace tindral {

// One dragged item as a drop hands it over: a URL (a local file or a web link) or a text.
struct ItemProvider {
    QUrl url;
    QString text;

    bool isFile() const { return url.isLocalFile(); }
    bool isLink() const { return url.isValid() && !url.isLocalFile(); }
    bool isText() const { return !url.isValid() && !text.isEmpty(); }
    bool operator==(const ItemProvider&) const = default;

    // One provider per URL of the drop; a drop without URLs gives one text provider
    // (none when the text is empty too).
    static QList<ItemProvider> fromMimeData(const QMimeData* data);
};

} // namespace tindral

Q_DECLARE_METATYPE(tindral::ItemProvider)
