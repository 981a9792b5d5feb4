/*
 * Keeps an ordered list of pinned views and derives a short list of slots from it and the stored
 * times of use. Slots are filled by pins, then by the latest used views, then by the defaults,
 * with no view twice. A change of pins goes through setPinned(), save() and recomputeSlots(), in
 * that order.
 */
#include "QuickAccessStore.h"

#include "home/HomeSettings.h"
#include "platform/Scheduler.h"

#include <QJSEngine>
#include <algorithm>

namespace tindral {

QuickAccessStore* QuickAccessStoreForeign::create(QQmlEngine*, QJSEngine*)
{
    QuickAccessStore* s = &QuickAccessStore::shared();
    // The shared object belongs to C++; without this the QML engine could take ownership and
    // delete it.
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

QuickAccessStore::QuickAccessStore(QObject* parent) : QObject(parent), m_slots(DuvivViews::defaultQuickAccess())
{
    QList<DuvivViews> pinned;
    for (const QString& name : read(keys::quickAccessPinned)) {
        // Names that no longer match a view are dropped, as are the two views that the string
        // forms of togglePin() and assign() refuse.
        const auto view = DuvivViews::fromRawValue(name);
        if (view && *view != DuvivViews::revenue && *view != DuvivViews::analytics)
            pinned.append(*view);
    }
    m_pinned = pinned;
    recomputeSlots();
}

QStringList QuickAccessStore::slotNames() const
{
    QStringList out;
    for (DuvivViews v : m_slots)
        out.append(v.rawValue());
    return out;
}

QStringList QuickAccessStore::pinnedNames() const
{
    QStringList out;
    for (DuvivViews v : m_pinned)
        out.append(v.rawValue());
    return out;
}

// With A pinned, B last used at 200 and C at 300, the order is A, C, B and then the defaults. A
// pin whose view is not available gets no slot but stays in m_pinned.
void QuickAccessStore::recomputeSlots()
{
    const QList<DuvivViews> available = DuvivViews::featureCases();
    QList<DuvivViews> list;
    for (DuvivViews p : m_pinned)
        if (available.contains(p) && !list.contains(p))
            list.append(p);

    const auto usage = read(keys::quickAccessUsage);
    QList<std::pair<DuvivViews, double>> ranked;
    for (DuvivViews v : available) {
        if (list.contains(v))
            continue;
        const auto it = usage.constFind(v.rawValue());
        // Only the latest use counts, not how many there were. Views never used are left out here,
        // so the defaults come before them.
        if (it != usage.cend() && !it->isEmpty())
            ranked.append({v, it->last()});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [v, when] : ranked) {
        if (list.size() >= slotCount)
            break;
        list.append(v);
    }
    for (DuvivViews v : DuvivViews::defaultQuickAccess())
        if (list.size() < slotCount && !list.contains(v))
            list.append(v);
    // Pins are added above without a limit, so a stored list that is too long is cut here.
    if (list.size() > slotCount)
        list = list.mid(0, slotCount);
    if (list == m_slots)
        return;
    m_slots = list;
    emit slotsChanged();
}

void QuickAccessStore::setPinned(const QList<DuvivViews>& pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    emit pinnedChanged();
}

void QuickAccessStore::togglePin(DuvivViews view)
{
    QList<DuvivViews> pinned = m_pinned;
    if (pinned.contains(view)) {
        pinned.removeAll(view);
    } else {
        pinned.append(view);
        // When there are too many pins, the one at the front gives way to the new one.
        if (pinned.size() > slotCount)
            pinned.removeFirst();
    }
    setPinned(pinned);
    save();
    recomputeSlots();
}

// Pins fill the slots from the front, so the views in the slots before the chosen one are pinned
// too, to hold their places. With A pinned and B and C there by use, putting X in slot 2 makes the
// pins A, B, X.
void QuickAccessStore::assign(DuvivViews view, int slot)
{
    if (slot < 0 || slot >= m_slots.size())
        return;
    const DuvivViews old = m_slots.at(slot);
    QList<DuvivViews> rest = m_pinned;
    rest.removeAll(old);
    rest.removeAll(view);
    QList<DuvivViews> pins;
    for (int i = 0; i < slot; ++i)
        if (m_slots.at(i) != view)
            pins.append(m_slots.at(i));
    pins.append(view);
    for (DuvivViews p : rest)
        if (!pins.contains(p))
            pins.append(p);
    setPinned(pins.mid(0, slotCount));
    save();
    recomputeSlots();
}

void QuickAccessStore::reset()
{
    setPinned({});
    // recomputeSlots() reads the usage back from the settings, so it must be emptied first or the
    // old ranking would return.
    write(keys::quickAccessUsage, QMap<QString, QList<double>>());
    save();
    recomputeSlots();
}

void QuickAccessStore::recordUse(DuvivViews view)
{
    recordUse(view, double(Scheduler::shared().wallNow().toMSecsSinceEpoch()) / 1000.0);
}

void QuickAccessStore::recordUse(DuvivViews view, double at)
{
    if (view == DuvivViews::home)
        return;
    auto usage = read(keys::quickAccessUsage);
    QList<double>& uses = usage[view.rawValue()];
    uses.append(at);
    // Cut from the front, so last() remains the newest use, which the ranking reads.
    if (uses.size() > maximumUses)
        uses = uses.mid(uses.size() - maximumUses);
    write(keys::quickAccessUsage, usage);
}

void QuickAccessStore::save()
{
    write(keys::quickAccessPinned, pinnedNames());
}

bool QuickAccessStore::isPinned(const QString& raw) const
{
    const auto v = DuvivViews::fromRawValue(raw);
    return v && isPinned(*v);
}

// An unknown name is ignored. The two views are refused here because the typed form does not check
// for them.
void QuickAccessStore::togglePin(const QString& raw)
{
    if (const auto v = DuvivViews::fromRawValue(raw); v && *v != DuvivViews::revenue && *v != DuvivViews::analytics)
        togglePin(*v);
}

void QuickAccessStore::assign(const QString& raw, int slot)
{
    if (const auto v = DuvivViews::fromRawValue(raw); v && *v != DuvivViews::revenue && *v != DuvivViews::analytics)
        assign(*v, slot);
}

} // namespace tindral
