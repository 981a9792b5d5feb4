#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tindral {

// Active-use seconds of one day (day key "yyyy-MM-dd").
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
