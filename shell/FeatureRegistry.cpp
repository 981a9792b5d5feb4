/*
 * Keeps one process-wide set of lists that features fill with pages, closed-notch activities,
 * views and layout triggers, and answers lookups by page or by name. Adding under a key already
 * present replaces the earlier entry; layout triggers have no key and only accumulate. Lookups are
 * linear scans, and an unknown key gives an empty result rather than an error. Nothing here takes
 * a lock, so calls from several threads would have to be serialised by the caller.
 */
#include "FeatureRegistry.h"

#include <algorithm>

namespace tindral {

namespace {

QString resourceFile(const QString& module, const QString& component)
{
    // Module "Tindral/Timers" with component "Card" gives ":/qt/qml/Tindral/Timers/Card.qml"; the
    // url() methods put "qrc" in front.
    return QStringLiteral(":/qt/qml/") + module + QLatin1Char('/') + component + QStringLiteral(".qml");
}

} // namespace

QString PageRegistration::resourcePath() const
{
    return resourceFile(module, component);
}

QUrl PageRegistration::url() const
{
    return QUrl(QStringLiteral("qrc") + resourcePath());
}

QUrl ClosedActivityRegistration::url() const
{
    if (component.isEmpty())
        return {};
    return QUrl(QStringLiteral("qrc") + resourceFile(module, component));
}

QUrl ViewRegistration::url() const
{
    return QUrl(QStringLiteral("qrc") + resourceFile(module, component));
}

FeatureRegistry& FeatureRegistry::shared()
{
    static FeatureRegistry registry;
    return registry;
}

void FeatureRegistry::addPage(PageRegistration page)
{
    for (PageRegistration& p : m_pages) {
        if (p.view == page.view) {
            // Replacing in place keeps the page's position in pages(); a replaced view moves to
            // the end of its list instead.
            p = std::move(page);
            return;
        }
    }
    m_pages.append(std::move(page));
}

void FeatureRegistry::addClosedActivity(ClosedActivityRegistration activity)
{
    m_activities.removeIf([&](const ClosedActivityRegistration& a) { return a.name == activity.name; });
    // Keeps the list sorted, with equal orders in the sequence they were added: among 0, 5, 5, 9 a
    // new 5 goes in at index 3. The old entry must be removed before this, as a removal would
    // invalidate the position.
    const auto at = std::upper_bound(m_activities.begin(), m_activities.end(), activity.order,
                                     [](int order, const ClosedActivityRegistration& a) { return order < a.order; });
    m_activities.insert(at, std::move(activity));
}

void FeatureRegistry::addLayoutTrigger(LayoutTrigger trigger)
{
    m_layoutTriggers.append(std::move(trigger));
}

void FeatureRegistry::addView(ViewRegistration view)
{
    m_views.removeIf([&](const ViewRegistration& v) { return v.name == view.name; });
    m_views.append(std::move(view));
}

void FeatureRegistry::prepareAhead(DuvivViews view, bool prepare)
{
    // Removing first keeps a page from being listed twice and moves a repeated request to the end.
    m_pagesToPrepare.removeAll(view);
    if (prepare)
        m_pagesToPrepare.append(view);
}

void FeatureRegistry::loadAhead(const QString& module, const QString& component, bool load)
{
    const QPair<QString, QString> type(module, component);
    m_typesToLoad.removeAll(type);
    if (load)
        m_typesToLoad.append(type);
}

void FeatureRegistry::loadAhead(DuvivViews view, bool load)
{
    if (const auto registered = page(view))
        loadAhead(registered->module, registered->component, load);
}

std::optional<PageRegistration> FeatureRegistry::page(DuvivViews view) const
{
    for (const PageRegistration& p : m_pages)
        if (p.view == view)
            return p;
    return std::nullopt;
}

// The pointer aims into m_activities, so use it at once: the next change to the list can leave it
// dangling.
const ClosedActivityRegistration* FeatureRegistry::closedActivity(const QString& name) const
{
    for (const ClosedActivityRegistration& a : m_activities)
        if (a.name == name)
            return &a;
    return nullptr;
}

QUrl FeatureRegistry::viewUrl(const QString& name) const
{
    for (const ViewRegistration& v : m_views)
        if (v.name == name)
            return v.url();
    return {};
}

bool FeatureRegistry::isLive(const QString& name) const
{
    const ClosedActivityRegistration* a = closedActivity(name);
    // The middle test is for an isLive that was set empty, as calling an empty std::function
    // throws.
    return a && a->isLive && a->isLive();
}

QList<QMetaObject::Connection> FeatureRegistry::observeActivities(QObject* receiver,
                                                                  const std::function<void()>& changed) const
{
    QList<QMetaObject::Connection> connections;
    // Activities without observe are skipped, and those added after this call are not connected.
    for (const ClosedActivityRegistration& a : m_activities)
        if (a.observe)
            connections.append(a.observe(receiver, changed));
    return connections;
}

void FeatureRegistry::clear()
{
    m_pages.clear();
    m_activities.clear();
    m_layoutTriggers.clear();
    m_views.clear();
    m_pagesToPrepare.clear();
    m_typesToLoad.clear();
}

} // namespace tindral
