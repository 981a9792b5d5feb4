/*
 * Converts a CustomVisualizer to a JSON object and back, and hashes it. Reading is strict: one bad
 * field rejects the entry, so the caller gets a complete value or nothing.
 */
#include "SettingsEnums.h"

#include <QHashFunctions>

namespace tindral {

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QJsonValue CustomVisualizer::toJson() const
{
    return QJsonObject{
        {QStringLiteral("UUID"), uuidText(UUID)},
        {QStringLiteral("name"), name},
        {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
        {QStringLiteral("speed"), speed},
    };
}

std::optional<CustomVisualizer> CustomVisualizer::fromJson(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue id = o.value(QStringLiteral("UUID"));
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue url = o.value(QStringLiteral("url"));
    const QJsonValue speed = o.value(QStringLiteral("speed"));
    // A missing key reads as an undefined value, which fails these type tests too.
    if (!id.isString() || !name.isString() || !url.isString() || !speed.isDouble())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const QUrl u(url.toString(), QUrl::StrictMode);
    if (uuid.isNull() || !u.isValid())
        return std::nullopt;
    return CustomVisualizer{uuid, name.toString(), u, speed.toDouble()};
}

size_t qHash(const CustomVisualizer& v, size_t seed)
{
    // Covers the same four fields as operator==, so equal values hash alike; keep the two in step
    // when adding a field.
    return qHashMulti(seed, v.UUID, v.name, v.url, v.speed);
}

} // namespace tindral
