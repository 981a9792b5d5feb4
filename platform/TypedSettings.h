#pragma once

#include "Diagnostics.h"
#include "JsonFile.h"
#include "SettingsStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <any>
#include <cmath>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tindral {

// ---------------------------------------------------------------------------
// Enums with raw values. Specialise EnumInfo<E> with:
//   using Raw = QString (or qint64);
//   static constexpr StoredAs stored = StoredAs::RawValue (or JsonRawValue);
//   static constexpr const char* name = "TypeName";          // when a settings key holds it
//   static const std::vector<std::pair<E, Raw>>& cases();   // declaration order
enum class StoredAs { RawValue, JsonRawValue };

template<typename E>
struct EnumInfo;

template<typename E>
concept RawValueEnum = requires { typename EnumInfo<E>::Raw; EnumInfo<E>::cases(); };

template<RawValueEnum E>
typename EnumInfo<E>::Raw rawValue(E value)
{
    for (const auto& [c, raw] : EnumInfo<E>::cases())
        if (c == value)
            return raw;
    return {};
}

// Exact, case-sensitive match; nothing when no case has that raw value.
template<RawValueEnum E>
std::optional<E> fromRawValue(const typename EnumInfo<E>::Raw& raw)
{
    for (const auto& [c, r] : EnumInfo<E>::cases())
        if (r == raw)
            return c;
    return std::nullopt;
}

template<RawValueEnum E>
QList<E> allCases()
{
    QList<E> out;
    for (const auto& [c, raw] : EnumInfo<E>::cases())
        out.push_back(c);
    return out;
}

// Records stored as JSON text: `QJsonValue toJson() const` and
// `static std::optional<T> fromJson(const QJsonValue&)` (and, when a settings key holds
// one, `static constexpr const char* typeName`).
template<typename T>
concept JsonRecord = requires(const T& t, const QJsonValue& v) {
    { t.toJson() } -> std::convertible_to<QJsonValue>;
    { T::fromJson(v) } -> std::same_as<std::optional<T>>;
};

template<typename T>
struct IsOptional : std::false_type {};
template<typename T>
struct IsOptional<std::optional<T>> : std::true_type { using Inner = T; };

// ---------------------------------------------------------------------------
// Conversion between a value type and its stored form.
template<typename T, typename = void>
struct SettingCodec;

template<>
struct SettingCodec<bool> {
    static std::optional<QVariant> encode(bool v) { return QVariant(v); }
    static std::optional<bool> decode(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        return std::nullopt;
    }
};

template<>
struct SettingCodec<qint64> {
    static std::optional<QVariant> encode(qint64 v) { return QVariant(qlonglong(v)); }
    static std::optional<qint64> decode(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return v.toLongLong();
        default:
            return std::nullopt;
        }
    }
};

template<>
struct SettingCodec<double> {
    static std::optional<QVariant> encode(double v) { return QVariant(v); }
    static std::optional<double> decode(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::Double:
            return v.toDouble();
        case QMetaType::LongLong:
        case QMetaType::Int:
            return double(v.toLongLong());
        default:
            return std::nullopt;
        }
    }
};

template<>
struct SettingCodec<QString> {
    static std::optional<QVariant> encode(const QString& v) { return QVariant(v); }
    static std::optional<QString> decode(const QVariant& v)
    {
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return std::nullopt;
    }
};

template<>
struct SettingCodec<QByteArray> {
    static std::optional<QVariant> encode(const QByteArray& v) { return QVariant(v); }
    static std::optional<QByteArray> decode(const QVariant& v)
    {
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray();
        return std::nullopt;
    }
};

template<>
struct SettingCodec<QDateTime> {
    static std::optional<QVariant> encode(const QDateTime& v)
    {
        if (!v.isValid())
            return std::nullopt;
        return QVariant(v.toUTC());
    }
    static std::optional<QDateTime> decode(const QVariant& v)
    {
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime();
        return std::nullopt;
    }
};

template<>
struct SettingCodec<QStringList> {
    static std::optional<QVariant> encode(const QStringList& v)
    {
        QVariantList out;
        for (const QString& s : v)
            out.append(s);
        return QVariant(out);
    }
    // An element that is not a string is left out (and counted in `dropped`); the rest stay.
    static std::optional<QStringList> decode(const QVariant& v, int* dropped = nullptr)
    {
        if (v.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QStringList out;
        for (const QVariant& e : v.toList()) {
            if (e.typeId() == QMetaType::QString)
                out.append(e.toString());
            else if (dropped)
                ++*dropped;
        }
        return out;
    }
};

namespace detail {
// Decodes with the codec's count of left-out elements where it keeps one.
template<typename T>
std::optional<T> decodeCounting(const QVariant& v, int* dropped)
{
    if constexpr (requires { SettingCodec<T>::decode(v, dropped); })
        return SettingCodec<T>::decode(v, dropped);
    else
        return SettingCodec<T>::decode(v);
}
} // namespace detail

// Maps keyed by string. An entry whose value does not convert is left out (and counted in
// `dropped`); the others stay.
template<typename V>
struct SettingCodec<QMap<QString, V>> {
    static std::optional<QVariant> encode(const QMap<QString, V>& m)
    {
        QVariantMap out;
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            auto e = SettingCodec<V>::encode(*it);
            if (!e)
                return std::nullopt;
            out.insert(it.key(), *e);
        }
        return QVariant(out);
    }
    static std::optional<QMap<QString, V>> decode(const QVariant& v, int* dropped = nullptr)
    {
        if (v.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        QMap<QString, V> out;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            if (auto e = detail::decodeCounting<V>(*it, dropped))
                out.insert(it.key(), *e);
            else if (dropped)
                ++*dropped;
        }
        return out;
    }
};

// Arrays of reals (inside the map form above).
template<>
struct SettingCodec<QList<double>> {
    static std::optional<QVariant> encode(const QList<double>& v)
    {
        QVariantList out;
        for (double d : v)
            out.append(d);
        return QVariant(out);
    }
    static std::optional<QList<double>> decode(const QVariant& v, int* dropped = nullptr)
    {
        if (v.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QList<double> out;
        for (const QVariant& e : v.toList()) {
            if (auto d = SettingCodec<double>::decode(e))
                out.append(*d);
            else if (dropped)
                ++*dropped;
        }
        return out;
    }
};

// Whether a JSON value holds a number JSON cannot represent (NaN, infinity).
inline bool containsNonFinite(const QJsonValue& v)
{
    if (v.isDouble())
        return !std::isfinite(v.toDouble());
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            if (containsNonFinite(e))
                return true;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (containsNonFinite(it.value()))
                return true;
    }
    return false;
}

// JSON text of a single value, as a QVariant string; nothing when it cannot be written.
inline std::optional<QVariant> jsonStored(const QJsonValue& v)
{
    if (containsNonFinite(v))
        return std::nullopt;
    return QVariant(QString::fromUtf8(json::text(v)));
}
inline std::optional<QJsonValue> jsonFromStored(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return json::parse(v.toString().toUtf8());
}

// Enums by raw value (string) or as the JSON text of the raw value.
template<RawValueEnum E>
struct SettingCodec<E> {
    using Raw = typename EnumInfo<E>::Raw;
    static std::optional<QVariant> encode(E v)
    {
        const Raw raw = rawValue(v);
        if constexpr (EnumInfo<E>::stored == StoredAs::RawValue) {
            return QVariant(raw);
        } else if constexpr (std::is_same_v<Raw, QString>) {
            return jsonStored(QJsonValue(raw));
        } else {
            return jsonStored(QJsonValue(qint64(raw)));
        }
    }
    static std::optional<E> decode(const QVariant& v)
    {
        if constexpr (EnumInfo<E>::stored == StoredAs::RawValue) {
            if (v.typeId() != QMetaType::QString)
                return std::nullopt;
            return fromRawValue<E>(v.toString());
        } else {
            auto j = jsonFromStored(v);
            if (!j)
                return std::nullopt;
            if constexpr (std::is_same_v<Raw, QString>) {
                if (!j->isString())
                    return std::nullopt;
                return fromRawValue<E>(j->toString());
            } else {
                if (!j->isDouble())
                    return std::nullopt;
                const double d = j->toDouble();
                if (d != double(qint64(d)))
                    return std::nullopt;
                return fromRawValue<E>(qint64(d));
            }
        }
    }
};

// Records as JSON text.
template<JsonRecord T>
struct SettingCodec<T> {
    static std::optional<QVariant> encode(const T& v) { return jsonStored(v.toJson()); }
    static std::optional<T> decode(const QVariant& v)
    {
        auto j = jsonFromStored(v);
        if (!j)
            return std::nullopt;
        return T::fromJson(*j);
    }
};

template<typename T>
concept JsonElement = JsonRecord<T> || (RawValueEnum<T> && EnumInfo<T>::stored == StoredAs::JsonRawValue);

// Arrays of JSON-stored elements: one JSON text per element; elements that do not
// convert are left out, on write and on read.
template<JsonElement T>
struct SettingCodec<QList<T>> {
    static std::optional<QVariant> encode(const QList<T>& list)
    {
        QVariantList out;
        for (const T& e : list)
            if (auto s = SettingCodec<T>::encode(e))
                out.append(*s);
        return QVariant(out);
    }
    static std::optional<QList<T>> decode(const QVariant& v, int* dropped = nullptr)
    {
        if (v.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QList<T> out;
        for (const QVariant& e : v.toList()) {
            if (auto d = SettingCodec<T>::decode(e))
                out.append(*d);
            else if (dropped)
                ++*dropped;
        }
        return out;
    }
};

// Optional forms: nil stores nothing.
template<typename T>
struct SettingCodec<std::optional<T>> {
    static std::optional<QVariant> encode(const std::optional<T>& v)
    {
        if (!v)
            return QVariant();   // invalid: remove
        return SettingCodec<T>::encode(*v);
    }
    static std::optional<std::optional<T>> decode(const QVariant& v, int* dropped = nullptr)
    {
        auto d = detail::decodeCounting<T>(v, dropped);
        if (!d)
            return std::nullopt;
        return std::optional<T>(*d);
    }
};

// ---------------------------------------------------------------------------
// The name of a value type as the settings table spells it: "Bool", "Int", "Double",
// "String", "Data", "Date", "[Element]", "[String: Value]", "Wrapped?", and for enums and
// records the name they give (`EnumInfo<E>::name`, `T::typeName`).
template<typename T>
QString settingTypeName()
{
    if constexpr (IsOptional<T>::value) {
        return settingTypeName<typename IsOptional<T>::Inner>() + QLatin1Char('?');
    } else if constexpr (std::is_same_v<T, bool>) {
        return QStringLiteral("Bool");
    } else if constexpr (std::is_same_v<T, qint64>) {
        return QStringLiteral("Int");
    } else if constexpr (std::is_same_v<T, double>) {
        return QStringLiteral("Double");
    } else if constexpr (std::is_same_v<T, QString>) {
        return QStringLiteral("String");
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return QStringLiteral("Data");
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return QStringLiteral("Date");
    } else if constexpr (RawValueEnum<T>) {
        return QString::fromUtf8(EnumInfo<T>::name);
    } else if constexpr (JsonRecord<T>) {
        return QString::fromUtf8(T::typeName);
    } else if constexpr (requires { typename T::key_type; typename T::mapped_type; }) {
        static_assert(std::is_same_v<typename T::key_type, QString>, "maps are keyed by string");
        return QStringLiteral("[String: ") + settingTypeName<typename T::mapped_type>() + QLatin1Char(']');
    } else {
        static_assert(requires { typename T::value_type; }, "no settings name for this type");
        return QLatin1Char('[') + settingTypeName<typename T::value_type>() + QLatin1Char(']');
    }
}

// ---------------------------------------------------------------------------
// A typed settings key: a name and a default. A key announces itself to the key registry
// (KeyRegistry, below) when it is constructed, so that QML and the settings window find it
// by name; declare keys as `inline const` in a feature's settings header, or in its .cpp
// when the default is computed. The default is computed once per store, at the key's first
// use there, and its stored form registered (optional keys register nothing).
//
// `typeName` overrides the name derived from T, where two of the table's types share one
// C++ type ("CGFloat" and "Double").
template<typename T>
struct Key {
    using Value = T;
    QString name;
    std::function<T()> makeDefault;

    Key(const char* n, T value, const char* typeName = nullptr)
        : Key(n, std::function<T()>([value] { return value; }), typeName, 0)
    {
    }
    // A default computed at the key's first use.
    static Key computed(const char* n, std::function<T()> compute, const char* typeName = nullptr)
    {
        return Key(n, std::move(compute), typeName, 0);
    }

    static constexpr bool isOptional = IsOptional<T>::value;

private:
    Key(const char* n, std::function<T()> compute, const char* typeName, int);
};

template<typename T>
T keyDefault(const Key<T>& key, SettingsStore& store = SettingsStore::shared())
{
    std::any d = store.keyDefault(
        key.name, [&key] { return std::any(key.makeDefault()); },
        [](const std::any& value) -> QVariant {
            if constexpr (IsOptional<T>::value) {
                return QVariant();   // optional keys register nothing
            } else {
                auto stored = SettingCodec<T>::encode(std::any_cast<const T&>(value));
                return stored ? *stored : QVariant();
            }
        });
    return std::any_cast<T>(d);
}

namespace detail {
// Reports a stored value of `key` that does not read back in full (see
// SettingsStore::noteUnreadable). Only what is stored counts, not a registered default.
template<typename T>
void noteIfUnreadable(const Key<T>& key, const QVariant& stored, const std::optional<T>& decoded, int dropped,
                      SettingsStore& store)
{
    if ((decoded && dropped == 0) || !stored.isValid() || !store.hasStored(key.name))
        return;
    store.noteUnreadable(key.name, decoded ? dropped : 0);
}

// Before a write replaces what is stored: while no copy of the file was needed yet, a stored
// value that does not read back in full is reported, so the copy is made before it goes.
template<typename T>
void checkBeforeReplacing(const Key<T>& key, SettingsStore& store)
{
    if (!store.rawCopyPath().isEmpty())
        return;
    const QVariant stored = store.storedObject(key.name);
    if (!stored.isValid())
        return;
    int dropped = 0;
    const std::optional<T> decoded = decodeCounting<T>(stored, &dropped);
    noteIfUnreadable(key, stored, decoded, dropped, store);
}
} // namespace detail

// The key's value; elements of a list (entries of a map) that cannot be read are left out,
// and a value that cannot be read at all gives the default. Either is logged once, naming
// the key, and the file as it was is kept aside before anything is written over it.
template<typename T>
T read(const Key<T>& key, SettingsStore& store = SettingsStore::shared())
{
    const T fallback = keyDefault(key, store);
    const QVariant stored = store.object(key.name);
    if (!stored.isValid())
        return fallback;
    int dropped = 0;
    std::optional<T> v = detail::decodeCounting<T>(stored, &dropped);
    detail::noteIfUnreadable(key, stored, v, dropped, store);
    if (v)
        return std::move(*v);
    return fallback;
}

// Writes `value` in its stored form. Writing nil to an optional key removes the entry.
// A value that cannot be converted leaves what was stored as it was. Returns whether
// the value was stored.
template<typename T>
bool write(const Key<T>& key, const T& value, SettingsStore& store = SettingsStore::shared())
{
    keyDefault(key, store);
    detail::checkBeforeReplacing(key, store);
    auto stored = SettingCodec<T>::encode(value);
    if (!stored) {
        diag::failure(QStringLiteral("Settings: could not convert the value for ") + key.name +
                      QStringLiteral("; the stored value is kept"));
        return false;
    }
    if (!stored->isValid()) {
        store.removeObject(key.name);
        return true;
    }
    if (!store.setObject(key.name, *stored)) {
        diag::failure(QStringLiteral("Settings: the value for ") + key.name +
                      QStringLiteral(" is not storable; the stored value is kept"));
        return false;
    }
    return true;
}

template<typename T>
void reset(const Key<T>& key, SettingsStore& store = SettingsStore::shared())
{
    detail::checkBeforeReplacing(key, store);
    store.removeObject(key.name);
}

// Observes a key: `handler(old, new)` runs at once with the current value (old == new),
// then on every change, on the thread that made it, until `context` is destroyed.
template<typename T>
QMetaObject::Connection observe(const Key<T>& key, QObject* context,
                                std::function<void(const T& oldValue, const T& newValue)> handler,
                                SettingsStore& store = SettingsStore::shared())
{
    auto last = std::make_shared<T>(read(key, store));
    handler(*last, *last);
    const QString name = key.name;
    const Key<T> copy = key;
    SettingsStore* s = &store;
    return QObject::connect(&store, &SettingsStore::valueChanged, context,
                            [name, copy, s, last, handler](const QString& changed) {
                                if (changed != name)
                                    return;
                                T now = read(copy, *s);
                                T old = std::exchange(*last, now);
                                handler(old, now);
                            },
                            Qt::DirectConnection);
}

// ---------------------------------------------------------------------------
// Type-erased description of a key, for tables, the settings window and QML.
struct KeyInfo {
    QString name;
    QString typeName;
    bool optional = false;
    // The value as QML sees it: plain values as they are, enums as their raw value,
    // records and arrays of records as their JSON values, optional nil as undefined.
    std::function<QVariant(SettingsStore&)> readVariant;
    // Accepts what readVariant gives; returns false when it cannot be converted.
    std::function<bool(SettingsStore&, const QVariant&)> writeVariant;
    // The stored form of the key's default (invalid for optional keys); registers it.
    std::function<QVariant(SettingsStore&)> storedDefault;
};

// Every constructed key by name, for QML and the settings window.
class KeyRegistry {
public:
    static KeyRegistry& shared();
    // A key of the same name replaces the earlier one.
    void add(KeyInfo info);
    const KeyInfo* find(const QString& name) const;
    const std::vector<KeyInfo>& all() const { return m_keys; }

private:
    std::vector<KeyInfo> m_keys;
};

namespace detail {

template<typename T>
QVariant toQml(const T& v)
{
    if constexpr (IsOptional<T>::value) {
        if (!v)
            return QVariant();
        return toQml(*v);
    } else if constexpr (RawValueEnum<T>) {
        return QVariant::fromValue(rawValue(v));
    } else if constexpr (JsonRecord<T>) {
        return v.toJson().toVariant();
    } else if constexpr (std::is_same_v<T, qint64>) {
        return QVariant(qlonglong(v));
    } else if constexpr (std::is_same_v<T, QDateTime> || std::is_same_v<T, QString> || std::is_same_v<T, bool> ||
                         std::is_same_v<T, double> || std::is_same_v<T, QByteArray> ||
                         std::is_same_v<T, QStringList>) {
        return QVariant::fromValue(v);
    } else {
        auto s = SettingCodec<T>::encode(v);
        return s ? *s : QVariant();
    }
}

template<typename T>
std::optional<T> fromQml(const QVariant& v)
{
    if constexpr (IsOptional<T>::value) {
        if (!v.isValid() || v.isNull())
            return T();
        auto inner = fromQml<typename IsOptional<T>::Inner>(v);
        if (!inner)
            return std::nullopt;
        return T(*inner);
    } else if constexpr (RawValueEnum<T>) {
        using Raw = typename EnumInfo<T>::Raw;
        if constexpr (std::is_same_v<Raw, QString>)
            return fromRawValue<T>(v.toString());
        else
            return fromRawValue<T>(qint64(v.toLongLong()));
    } else if constexpr (JsonRecord<T>) {
        return T::fromJson(QJsonValue::fromVariant(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.typeId() != QMetaType::Bool)
            return std::nullopt;
        return v.toBool();
    } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || v.typeId() == QMetaType::Bool)
            return std::nullopt;
        if constexpr (std::is_same_v<T, qint64>)
            return qint64(d);
        else
            return d;
    } else if constexpr (std::is_same_v<T, QString>) {
        return v.toString();
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return v.toStringList();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        const QDateTime d = v.toDateTime();
        if (!d.isValid())
            return std::nullopt;
        return d;
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return v.toByteArray();
    } else {
        return SettingCodec<T>::decode(v);
    }
}

} // namespace detail

template<typename T>
KeyInfo keyInfo(const Key<T>& key, const QString& typeName)
{
    KeyInfo info;
    info.name = key.name;
    info.typeName = typeName;
    info.optional = IsOptional<T>::value;
    info.readVariant = [key](SettingsStore& s) { return detail::toQml<T>(read(key, s)); };
    info.writeVariant = [key](SettingsStore& s, const QVariant& v) {
        auto value = detail::fromQml<T>(v);
        if (!value)
            return false;
        return write(key, *value, s);
    };
    info.storedDefault = [key](SettingsStore& s) -> QVariant {
        const T d = keyDefault(key, s);
        if constexpr (IsOptional<T>::value) {
            return QVariant();
        } else {
            auto stored = SettingCodec<T>::encode(d);
            return stored ? *stored : QVariant();
        }
    };
    return info;
}

template<typename T>
Key<T>::Key(const char* n, std::function<T()> compute, const char* typeName, int)
    : name(QString::fromUtf8(n)), makeDefault(std::move(compute))
{
    KeyRegistry::shared().add(keyInfo(*this, typeName ? QString::fromUtf8(typeName) : settingTypeName<T>()));
}

} // namespace tindral
