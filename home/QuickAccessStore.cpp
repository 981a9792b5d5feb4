#include "QuickAccessStore.h"

#include "home/HomeSettings.h"
#include "platform/Scheduler.h"

namespace tindral {

namespace {
QuickAccessStore* g_override = nullptr;
}

QuickAccessStore::QuickAccessStore(QObject* parent) : QObject(parent) {}

QuickAccessStore& QuickAccessStore::shared()
{
    if (g_override)
        return *g_override;
    static QuickAccessStore* store = new QuickAccessStore();
    return *store;
}

void QuickAccessStore::setShared(QuickAccessStore* store)
{
    g_override = store;
}

void QuickAccessStore::recordUse(DuvivViews view)
{
    if (view == DuvivViews::home)
        return;
    auto usage = read(keys::quickAccessUsage);
    QList<double>& uses = usage[view.rawValue()];
    uses.append(double(Scheduler::shared().wallNow().toMSecsSinceEpoch()) / 1000.0);
    if (uses.size() > maximumUses)
        uses = uses.mid(uses.size() - maximumUses);
    write(keys::quickAccessUsage, usage);
}

} // namespace tindral
