#pragma once

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <optional>

namespace tindral {

// Which calendars the calendar pages show: all of them, or a chosen set.
class CalendarSelectionState {
public:
    static CalendarSelectionState all() { return CalendarSelectionState(); }
    static CalendarSelectionState selected(QSet<QString> identifiers)
    {
        CalendarSelectionState s;
        s.m_isAll = false;
        s.m_identifiers = std::move(identifiers);
        return s;
    }

    bool isAll() const { return m_isAll; }
    const QSet<QString>& identifiers() const { return m_identifiers; }

    static constexpr const char* typeName = "CalendarSelectionState";
    QJsonValue toJson() const;
    static std::optional<CalendarSelectionState> fromJson(const QJsonValue& v);
    // Why the last fromJson failed (for diagnostics).
    static QString lastDecodeError();

private:
    bool m_isAll = true;
    QSet<QString> m_identifiers;
};

} // namespace tindral
