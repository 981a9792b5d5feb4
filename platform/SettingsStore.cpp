#include "SettingsStore.h"

#include "BackgroundFileWriter.h"
#include "Diagnostics.h"
#include "JsonFile.h"
#include "Paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>

namespace tindral {

SettingsStore::SettingsStore(const QString& filePath, QObject* parent) : QObject(parent), m_path(filePath)
{
    load();
}

SettingsStore::~SettingsStore()
{
    flush();
}

void SettingsStore::flush() const
{
    if (!m_path.isEmpty())
        BackgroundFileWriter::shared().wait(m_path);
}

SettingsStore* SettingsStore::createShared()
{
    return new SettingsStore(defaultFilePath());
}

QString SettingsStore::defaultFilePath()
{
    return paths::config() + QStringLiteral("/settings.json");
}

QVariant SettingsStore::object(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_values.constFind(name);
    if (it != m_values.constEnd())
        return *it;
    return m_registered.value(name);
}

QVariant SettingsStore::storedObject(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(name);
}

bool SettingsStore::hasStored(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return m_values.contains(name);
}

QVariant SettingsStore::registeredDefault(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return m_registered.value(name);
}

bool SettingsStore::isRegistered(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return m_registered.contains(name);
}

bool SettingsStore::isStorable(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant& e : v.toList())
            if (!isStorable(e))
                return false;
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (!isStorable(*it))
                return false;
        return true;
    }
    default:
        return false;
    }
}

bool SettingsStore::setObject(const QString& name, const QVariant& value)
{
    if (!value.isValid()) {
        removeObject(name);
        return true;
    }
    if (!isStorable(value))
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_unknown.contains(name))
            keepRawCopy();   // the unreadable entry is about to go
        m_values.insert(name, value);
        m_unknown.remove(name);
        m_reportedUnreadable.remove(name);
        save();
    }
    announce(name);
    return true;
}

void SettingsStore::removeObject(const QString& name)
{
    {
        std::lock_guard lock(m_mutex);
        const bool hadUnknown = m_unknown.contains(name);
        if (hadUnknown)
            keepRawCopy();
        m_unknown.remove(name);
        m_reportedUnreadable.remove(name);
        const bool hadValue = m_values.remove(name) > 0;
        if (!hadValue && !hadUnknown)
            return;
        save();
    }
    announce(name);
}

void SettingsStore::announce(const QString& name)
{
    if (sharedInstanceBeingMade()) {
        // Observers may ask for the very instance whose start-up made this change; they hear
        // of it once that instance is in place.
        QMetaObject::invokeMethod(this, [this, name] { emit valueChanged(name); }, Qt::QueuedConnection);
        return;
    }
    emit valueChanged(name);
}

QString SettingsStore::keepRawCopy()
{
    // The copy is made from the bytes read at start, so what was written since (a key set at
    // start) is not in it.
    if (!m_rawCopy.isEmpty() || m_path.isEmpty() || m_asLoaded.isNull())
        return m_rawCopy;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString target = m_path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile copy(target);
    const bool kept = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                      copy.write(m_asLoaded) == m_asLoaded.size() && copy.flush();
    if (!kept) {
        copy.close();
        QFile::remove(target);
        diag::failure(QStringLiteral("Settings: could not keep a copy of ") + m_path);
        return {};
    }
    m_rawCopy = target;
    return m_rawCopy;
}

void SettingsStore::noteUnreadable(const QString& name, int dropped)
{
    std::lock_guard lock(m_mutex);
    if (m_reportedUnreadable.contains(name))
        return;
    m_reportedUnreadable.insert(name);
    const QString copy = keepRawCopy();
    const QString what = dropped > 0
                             ? QStringLiteral("%1 unreadable element%2 left out").arg(dropped).arg(dropped == 1 ? "" : "s")
                             : QStringLiteral("unreadable, read as its default");
    QString message = QStringLiteral("Settings: \"%1\": %2").arg(name, what);
    if (!copy.isEmpty())
        message += QStringLiteral("; the file as it was is kept at ") + copy;
    diag::warning(message);
}

QString SettingsStore::rawCopyPath() const
{
    std::lock_guard lock(m_mutex);
    return m_rawCopy;
}

void SettingsStore::registerDefault(const QString& name, const QVariant& value)
{
    if (!isStorable(value))
        return;
    std::lock_guard lock(m_mutex);
    m_registered.insert(name, value);
}

std::any SettingsStore::keyDefault(const QString& name, const std::function<std::any()>& compute,
                                   const std::function<QVariant(const std::any&)>& storedForm)
{
    std::lock_guard lock(m_mutex);
    auto it = m_keyDefaults.constFind(name);
    if (it != m_keyDefaults.constEnd())
        return *it;
    std::any value = compute();
    m_keyDefaults.insert(name, value);
    const QVariant stored = storedForm(value);
    if (stored.isValid() && isStorable(stored))
        m_registered.insert(name, stored);
    return value;
}

bool SettingsStore::boolPreference(const QString& name, bool fallback) const
{
    const QVariant v = object(name);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong() != 0;
    return fallback;
}

QString SettingsStore::stringPreference(const QString& name, const QString& fallback) const
{
    const QVariant v = object(name);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

// ---- file form ----

namespace settingsfile {

QJsonValue encode(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QJsonObject{{QStringLiteral("bool"), v.toBool()}};
    case QMetaType::LongLong:
        // Integers are written as text so every 64-bit value survives the round trip.
        return QJsonObject{{QStringLiteral("integer"), QString::number(v.toLongLong())}};
    case QMetaType::Double:
        return QJsonObject{{QStringLiteral("real"), v.toDouble()}};
    case QMetaType::QString:
        return QJsonObject{{QStringLiteral("string"), v.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{{QStringLiteral("date"), json::isoText(v.toDateTime())}};
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& e : v.toList())
            a.append(encode(e));
        return QJsonObject{{QStringLiteral("array"), a}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(it.key(), encode(*it));
        return QJsonObject{{QStringLiteral("dictionary"), o}};
    }
    default:
        return QJsonValue();
    }
}

std::optional<QVariant> decode(const QJsonValue& value, int* dropped)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    if (o.size() != 1)
        return std::nullopt;
    const QString kind = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (kind == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (kind == QLatin1String("integer") && v.isString()) {
        bool ok = false;
        const qlonglong n = v.toString().toLongLong(&ok);
        if (ok)
            return QVariant(n);
        return std::nullopt;
    }
    if (kind == QLatin1String("real") && v.isDouble())
        return QVariant(v.toDouble());
    if (kind == QLatin1String("string") && v.isString())
        return QVariant(v.toString());
    if (kind == QLatin1String("data") && v.isString()) {
        // Text that is not base64 is not read as some other bytes: the entry stays unreadable,
        // so it is kept as it was rather than written back changed.
        const QString text = v.toString();
        bool latin1 = true;
        for (QChar c : text)
            latin1 = latin1 && c.unicode() < 0x80;
        if (!latin1)
            return std::nullopt;
        auto bytes = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        return QVariant(std::move(*bytes));
    }
    if (kind == QLatin1String("date") && v.isString()) {
        if (auto d = json::fromIso(v.toString()))
            return QVariant(*d);
        return std::nullopt;
    }
    if (kind == QLatin1String("array") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& e : v.toArray()) {
            if (auto d = decode(e, dropped))
                list.append(*d);
            else if (dropped)
                ++*dropped;
        }
        return QVariant(list);
    }
    if (kind == QLatin1String("dictionary") && v.isObject()) {
        QVariantMap map;
        const QJsonObject m = v.toObject();
        for (auto it = m.begin(); it != m.end(); ++it) {
            if (auto d = decode(it.value(), dropped))
                map.insert(it.key(), *d);
            else if (dropped)
                ++*dropped;
        }
        return QVariant(map);
    }
    return std::nullopt;
}

} // namespace settingsfile

namespace {

// About the size of `value`'s text in the file, counted until it passes `budget`.
qint64 textSize(const QJsonValue& value, qint64 budget)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().size() + 2;
    case QJsonValue::Array: {
        qint64 n = 2;
        for (const QJsonValue& e : value.toArray()) {
            n += textSize(e, budget - n) + 2;
            if (n > budget)
                break;
        }
        return n;
    }
    case QJsonValue::Object: {
        qint64 n = 2;
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            n += it.key().size() + 4 + textSize(it.value(), budget - n);
            if (n > budget)
                break;
        }
        return n;
    }
    default:
        return 8;
    }
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

std::optional<QByteArray> encodeFile(const QVariantMap& values, const QJsonObject& unknown)
{
    QJsonObject encoded = unknown;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        encoded.insert(it.key(), settingsfile::encode(*it));
    const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("values"), encoded}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

void SettingsStore::load()
{
    if (m_path.isEmpty())
        return;
    // A write of this process to the same file is done before it is read.
    BackgroundFileWriter::shared().wait(m_path);
    json::tidyTemporaries(m_path);
    const QFileInfo info(m_path);
    if (info.isFile() && info.size() > maxFileBytes) {
        // Far over any real settings: not read at all (it would take seconds and its size in
        // memory), kept whole beside.
        const QString aside = json::setAside(m_path, false);
        diag::warning(QStringLiteral("Settings: %1 is %2, over the %3 that settings can be; it is kept at %4 and the "
                                     "defaults are used")
                          .arg(m_path, megabytes(info.size()), megabytes(maxFileBytes),
                               aside.isEmpty() ? QStringLiteral("(could not be moved)") : aside));
        return;
    }
    json::Loaded loaded = json::load(m_path);
    if (loaded.status == json::LoadStatus::SetAside)
        diag::warning(QStringLiteral("Settings: %1 is not JSON; it is kept at %2 and the settings start empty")
                          .arg(m_path, loaded.setAsidePath));
    if (loaded.status != json::LoadStatus::Loaded)
        return;
    // The file holds {"version": 1, "values": {name: value, ...}}. Anything else is not ours
    // to overwrite: it goes aside like a file that does not parse, and we start empty.
    const QJsonObject root = loaded.document.object();
    const QJsonValue valuesMember = root.value(QStringLiteral("values"));
    const bool shaped = loaded.document.isObject() &&
                        (valuesMember.isObject() ||
                         (valuesMember.isUndefined() && (root.isEmpty() || root.keys() == QStringList{"version"})));
    if (!shaped) {
        const QString aside = json::setAside(m_path);
        diag::warning(QStringLiteral("Settings: %1 does not hold a settings object; it is kept at %2 and the "
                                     "settings start empty")
                          .arg(m_path, aside.isEmpty() ? QStringLiteral("(could not be moved)") : aside));
        return;
    }
    m_asLoaded = std::move(loaded.bytes);
    const QJsonObject values = valuesMember.toObject();
    QStringList unreadable;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const qint64 size = textSize(it.value(), maxValueBytes);
        if (size > maxValueBytes) {
            // Far over any real setting: read as its default, and gone from the file at the
            // next write; the file as it was is kept first.
            const QString copy = keepRawCopy();
            m_reportedUnreadable.insert(it.key());
            diag::warning(QStringLiteral("Settings: \"%1\" is over %2, more than a setting can be; it is read as its "
                                         "default and the file as it was is kept at %3")
                              .arg(it.key(), megabytes(maxValueBytes),
                                   copy.isEmpty() ? QStringLiteral("(no copy)") : copy));
            continue;
        }
        int dropped = 0;
        if (auto v = settingsfile::decode(it.value(), &dropped)) {
            m_values.insert(it.key(), *v);
            if (dropped > 0) {
                // The readable elements stay; what was left out is kept in a copy of the
                // file before anything is written.
                const QString copy = keepRawCopy();
                m_reportedUnreadable.insert(it.key());
                diag::warning(QStringLiteral("Settings: \"%1\": %2 unreadable element%3 left out; the file as it "
                                             "was is kept at %4")
                                  .arg(it.key())
                                  .arg(dropped)
                                  .arg(dropped == 1 ? "" : "s")
                                  .arg(copy.isEmpty() ? QStringLiteral("(no copy)") : copy));
            }
        } else {
            m_unknown.insert(it.key(), it.value());   // kept as it was until the key is written
            unreadable << QLatin1Char('"') + it.key() + QLatin1Char('"');
        }
    }
    if (!unreadable.isEmpty())
        diag::warning(QStringLiteral("Settings: entries this build cannot read are kept as they are: ") +
                      unreadable.join(QStringLiteral(", ")));
}

void SettingsStore::save() const
{
    if (m_path.isEmpty())
        return;
    // The maps are shared, not copied: a later change here copies what it changes.
    BackgroundFileWriter::shared().write(m_path, [values = m_values, unknown = m_unknown] {
        return encodeFile(values, unknown);
    });
}

} // namespace tindral
