#include "ShelfStateViewModel.h"

#include "platform/Scheduler.h"

#include <QPointer>

namespace tindral {

namespace {

std::optional<ShelfItem> itemFrom(const ItemProvider& provider)
{
    ShelfItem item;
    if (provider.isFile()) {
        item.kind = ShelfItemKind::file;
        item.fileURL = provider.url;
    } else if (provider.isLink()) {
        item.kind = ShelfItemKind::link;
        item.url = provider.url;
    } else if (provider.isText()) {
        item.kind = ShelfItemKind::text;
        item.text = provider.text;
    } else {
        return std::nullopt;
    }
    return item;
}
} // namespace

ShelfStateViewModel::ShelfStateViewModel(QObject* parent) : QObject(parent) {}

bool ShelfStateViewModel::addItems(const QList<ItemProvider>& providers)
{
    if (providers.isEmpty())
        return false;
    setLoading(true);
    QPointer<ShelfStateViewModel> self(this);
    Scheduler::shared().soon([self, providers] {
        if (!self)
            return;
        QList<ShelfItem> loaded;
        for (const ItemProvider& p : providers)
            if (auto item = itemFrom(p))
                loaded.append(*item);
        self->append(loaded);
        self->setLoading(false);
    });
    return true;
}

void ShelfStateViewModel::append(const QList<ShelfItem>& items)
{
    if (items.isEmpty())
        return;
    m_items.append(items);
    emit itemsChanged();
}

void ShelfStateViewModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

} // namespace tindral
