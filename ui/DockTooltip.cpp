/*
 * Keeps one entry per reporter in joining order and folds them into the single tooltip to show.
 * Reports, clears and the destruction of a reporter all end in a recompute, which signals only
 * when the winner differs.
 */
#include "DockTooltip.h"

#include <QQuickItem>

namespace tindral {

DockTooltipKey::DockTooltipKey(QObject* parent) : QObject(parent) {}

QPointF DockTooltipKey::tooltipOrigin(const QRectF& anchor, const QSizeF& size, bool rail)
{
    // For an anchor at (100, 40) of 32 × 32 and a box of 60 × 20, the rail gives (140, 46) and the
    // dock (86, 14).
    if (rail)
        return {anchor.right() + 8, anchor.center().y() - size.height() / 2};
    return {anchor.center().x() - size.width() / 2, anchor.top() - 16 - size.height() / 2};
}

QQuickItem* DockTooltipKey::overlay() const
{
    return m_overlay;
}

void DockTooltipKey::setOverlay(QQuickItem* overlay)
{
    if (m_overlay == overlay)
        return;
    m_overlay = overlay;
    emit overlayChanged();
}

// The reference points into the list, so use it before anything adds or removes an entry.
DockTooltipKey::Entry& DockTooltipKey::entry(QObject* reporter)
{
    for (Entry& e : m_entries)
        if (e.reporter == reporter)
            return e;
    m_entries.append({reporter, std::nullopt});
    // A reporter that goes takes its report with it.
    connect(reporter, &QObject::destroyed, this, [this] { recompute(); });
    return m_entries.last();
}

void DockTooltipKey::join(QObject* reporter)
{
    if (reporter)
        entry(reporter);
}

void DockTooltipKey::report(QObject* reporter, const QString& title, const QRectF& rect)
{
    if (!reporter)
        return;
    // An empty title is no report.
    entry(reporter).value = title.isEmpty() ? std::nullopt : std::optional<Value>(Value{title, rect});
    recompute();
}

void DockTooltipKey::clear(QObject* reporter)
{
    // Only the value goes: the entry keeps its place in the order, and an unknown reporter is not
    // added.
    for (Entry& e : m_entries)
        if (e.reporter == reporter)
            e.value.reset();
    recompute();
}

void DockTooltipKey::recompute()
{
    // Qt clears QPointers before it emits destroyed, so a reporter on its way out is already null
    // here.
    m_entries.removeIf([](const Entry& e) { return e.reporter.isNull(); });
    std::optional<Value> value;
    for (const Entry& e : m_entries)
        value = reduce(value, e.value);
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

} // namespace tindral
