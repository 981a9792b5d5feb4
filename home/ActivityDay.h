#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tindral {

// Active-use seconds of one day. The day key is year, month and day in plain decimal
// joined by "-", without zero padding ("2026-3-7"); it is compared as a plain string.
struct ActivityDay {
    QString day;
    double seconds = 0;

    bool operator==(const ActivityDay&) const = default;
    static constexpr const char* typeName = "ActivityDay";
    QJsonValue toJson() const
    {
        return QJsonObject{{QStringLiteral("day"), day}, {QStringLiteral("seconds"), seconds}};
    }
    static std::optional<ActivityDay> fromJson(const QJsonValue& v)
    {
        const QJsonObject o = v.toObject();
        if (!v.isObject() || !o.value(QStringLiteral("day")).isString() || !o.value(QStringLiteral("seconds")).isDouble())
            return std::nullopt;
        return ActivityDay{o.value(QStringLiteral("day")).toString(), o.value(QStringLiteral("seconds")).toDouble()};
    }
};

} // namespace tindral
