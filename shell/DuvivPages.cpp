/*
 * Answers QML's questions about a page by parsing its raw name into a DuvivViews and forwarding to
 * it.
 */
#include "DuvivPages.h"

namespace tindral {

QStringList DuvivPages::rawValues(const QList<DuvivViews>& pages)
{
    QStringList out;
    // Keeps the order of `pages`, and any duplicates.
    for (DuvivViews v : pages)
        out.append(v.rawValue());
    return out;
}

QString DuvivPages::title(const QString& raw) const
{
    const auto v = DuvivViews::fromRawValue(raw);
    return v ? v->title() : QString();
}

QString DuvivPages::icon(const QString& raw) const
{
    const auto v = DuvivViews::fromRawValue(raw);
    return v ? v->icon() : QString();
}

QStringList DuvivPages::searchKeywords(const QString& raw) const
{
    const auto v = DuvivViews::fromRawValue(raw);
    return v ? v->searchKeywords() : QStringList();
}

QColor DuvivPages::tint(const QString& raw) const
{
    const auto v = DuvivViews::fromRawValue(raw);
    // The fallback is an invalid QColor, which isValid() tells apart from a real black.
    return v ? v->tint() : QColor();
}

} // namespace tindral
