#include "QuickAccessStore.h"

#include "home/HomeSettings.h"
#include "platform/Scheduler.h"

namespace tindral {

QuickAccessStore::QuickAccessStore(QObject* parent) : QObject(parent) {}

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
