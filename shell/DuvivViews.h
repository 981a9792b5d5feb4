#pragma once

#include "platform/TypedSettings.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tindral {

// The pages of the open panel. A small value class so that each page carries its
// title, symbol, search words, icon source and tint:
//   DuvivViews v = DuvivViews::timers;  v.title() == "Timers"
// The raw value is the case name; equality by case, hashing by the raw value.
class DuvivViews {
public:
    enum Value : int {
        home,
        shelf,
        revenue,
        analytics,
        calendarHub,
        timers,
        stats,
        screentime,
        weather,
        clipboard,
        notes,
        files,
        emoji,
        sounds,
        message,
        claude,
        units,
    };

    constexpr DuvivViews(Value v = home) : m_value(v) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString title() const;
    // Name of the symbol image that stands for the page.
    QString icon() const;
    // Lower-case search words, in a fixed order.
    QStringList searchKeywords() const;
    // The programs whose icon stands for the page: desktop entry ids ("org.gnome.Calculator")
    // in order of preference, the first installed one's icon shown; empty for none.
    QStringList applicationIds() const;
    // Tile tint, sRGB, opaque.
    QColor tint() const;

    // Exact, case-sensitive match against the 17 raw values.
    static std::optional<DuvivViews> fromRawValue(const QString& raw);

    // Each list is built anew on every call.
    static QList<DuvivViews> allCases();
    static QList<DuvivViews> selectableCases();   // the 15 pages offered by search and dock
    static QList<DuvivViews> featureCases();      // the same without home
    static QList<DuvivViews> defaultQuickAccess();

private:
    Value m_value;
};

inline size_t qHash(DuvivViews v, size_t seed = 0)
{
    return qHash(v.rawValue(), seed);
}

// So the typed settings and generic enum helpers can store pages by raw value.
template<>
struct EnumInfo<DuvivViews> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static const std::vector<std::pair<DuvivViews, QString>>& cases();
};

} // namespace tindral
