#pragma once

#include "shell/ItemProvider.h"
#include "shelf/ShelfItem.h"
#include "platform/SharedInstance.h"

#include <QList>
#include <QObject>

namespace tindral {

// The shelf's items, in shelf order. This first form keeps them in memory and takes
// dropped items in; persistence, previews and the item actions join it later.
class ShelfStateViewModel : public QObject, public SharedInstance<ShelfStateViewModel> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY itemsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit ShelfStateViewModel(QObject* parent = nullptr);


    const QList<ShelfItem>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool isLoading() const { return m_loading; }

    // False for an empty list. Otherwise marks the shelf as loading, loads the providers
    // into items on a later turn of the main loop, appends them, and returns true.
    bool addItems(const QList<ItemProvider>& providers);
    // Appends ready items.
    void append(const QList<ShelfItem>& items);

signals:
    void itemsChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);
    QList<ShelfItem> m_items;
    bool m_loading = false;
};

} // namespace tindral
