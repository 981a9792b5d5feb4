/*
 * Writes a clipboard entry to JSON, reads it back, and builds the text that searches run against.
 * Reading is strict about what identifies an entry and lenient about the rest: a bad required key,
 * kind or date refuses the whole entry, while an unusable image name only costs it that field.
 * Kinds are stored by name, through one table that serves both directions.
 */
#include "ClipItem.h"

#include "platform/JsonFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

namespace tindral {

namespace {
// The order must match ClipKind: clipKindName uses the enum value as an index, and
// clipKindFromName casts the index back. "image" is at 3, the value of ClipKind::image.
const QStringList& kindNames()
{
    static const QStringList names{QStringLiteral("text"), QStringLiteral("link"), QStringLiteral("color"),
                                   QStringLiteral("image"), QStringLiteral("file")};
    return names;
}

// Rebuilding the time from hour, minute and second drops the milliseconds: 10:20:30.750 at UTC+2
// is written as 08:20:30Z. An entry read back can therefore differ from the one in memory under
// operator==.
QString isoSeconds(const QDateTime& d)
{
    QDateTime utc = d.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}
} // namespace

QString clipKindName(ClipKind kind)
{
    return kindNames().at(int(kind));
}

std::optional<ClipKind> clipKindFromName(const QString& name)
{
    const qsizetype i = kindNames().indexOf(name);
    if (i < 0)
        return std::nullopt;
    return ClipKind(i);
}

QList<ClipKind> allClipKinds()
{
    return {ClipKind::text, ClipKind::link, ClipKind::color, ClipKind::image, ClipKind::file};
}

// Only the last part of a path is included, so folder names do not match. The kind's stored name
// is, so "color" finds each colour entry.
QString ClipItem::searchText() const
{
    QStringList parts;
    if (text)
        parts << *text;
    if (paths) {
        for (const QString& p : *paths)
            parts << QFileInfo(p).fileName();
    }
    if (sourceName)
        parts << *sourceName;
    parts << clipKindName(kind);
    return parts.join(QLatin1Char(' ')).toLower();
}

QJsonObject ClipItem::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("kind"), clipKindName(kind));
    // An unset optional writes no key at all, and so is unset again after reading.
    if (text)
        o.insert(QStringLiteral("text"), *text);
    if (paths)
        o.insert(QStringLiteral("paths"), QJsonArray::fromStringList(*paths));
    if (imageFile)
        o.insert(QStringLiteral("imageFile"), *imageFile);
    if (imageWidth)
        o.insert(QStringLiteral("imageWidth"), *imageWidth);
    if (imageHeight)
        o.insert(QStringLiteral("imageHeight"), *imageHeight);
    if (sourceBundleID)
        o.insert(QStringLiteral("sourceBundleID"), *sourceBundleID);
    if (sourceName)
        o.insert(QStringLiteral("sourceName"), *sourceName);
    o.insert(QStringLiteral("copiedAt"), isoSeconds(copiedAt));
    o.insert(QStringLiteral("pinned"), pinned);
    o.insert(QStringLiteral("fingerprint"), fingerprint);
    return o;
}

std::optional<ClipItem> ClipItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = json::field<QString>(o, "id");
    const auto kind = json::field<QString>(o, "kind");
    const auto copiedAt = json::field<QString>(o, "copiedAt");
    const auto pinned = json::field<bool>(o, "pinned");
    const auto fingerprint = json::field<QString>(o, "fingerprint");
    if (!id || !kind || !copiedAt || !pinned || !fingerprint)
        return std::nullopt;
    const auto k = clipKindFromName(*kind);
    if (!k)
        return std::nullopt;
    QDateTime date = QDateTime::fromString(*copiedAt, Qt::ISODate);
    // toJson writes whole seconds; the second try is for times with milliseconds.
    if (!date.isValid())
        date = QDateTime::fromString(*copiedAt, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;

    ClipItem item;
    item.id = *id;
    item.kind = *k;
    item.text = json::field<QString>(o, "text");
    const QJsonValue paths = o.value(QLatin1String("paths"));
    if (paths.isArray()) {
        QStringList list;
        for (const QJsonValue& p : paths.toArray()) {
            // Elements that are not strings are skipped. The list can end up empty yet set, unlike
            // a missing key, which leaves it unset.
            if (p.isString())
                list << p.toString();
        }
        item.paths = list;
    }
    item.imageFile = json::field<QString>(o, "imageFile");
    if (item.imageFile && !isStoredImageName(*item.imageFile))
        item.imageFile.reset();
    item.imageWidth = json::field<double>(o, "imageWidth");
    item.imageHeight = json::field<double>(o, "imageHeight");
    item.sourceBundleID = json::field<QString>(o, "sourceBundleID");
    item.sourceName = json::field<QString>(o, "sourceName");
    // Qt reads a time without an offset as local time; from here on the entry holds UTC.
    item.copiedAt = date.toUTC();
    item.pinned = *pinned;
    item.fingerprint = *fingerprint;
    return item;
}

QString newClipID()
{
    // Upper case matters: isStoredImageName accepts only A to F, so an image named after a
    // lower-case id would be dropped on reading.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isStoredImageName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"));
    return pattern.match(name).hasMatch();
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace tindral
