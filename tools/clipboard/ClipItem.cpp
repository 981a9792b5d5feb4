#include "ClipItem.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

namespace tindral {

namespace {
const QStringList& kindNames()
{
    static const QStringList names{QStringLiteral("text"), QStringLiteral("link"), QStringLiteral("color"),
                                   QStringLiteral("image"), QStringLiteral("file")};
    return names;
}

std::optional<QString> optString(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<double> optNumber(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toDouble();
    return std::nullopt;
}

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
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue kind = o.value(QLatin1String("kind"));
    const QJsonValue copiedAt = o.value(QLatin1String("copiedAt"));
    const QJsonValue pinned = o.value(QLatin1String("pinned"));
    const QJsonValue fingerprint = o.value(QLatin1String("fingerprint"));
    if (!id.isString() || !kind.isString() || !copiedAt.isString() || !pinned.isBool() || !fingerprint.isString())
        return std::nullopt;
    const auto k = clipKindFromName(kind.toString());
    if (!k)
        return std::nullopt;
    QDateTime date = QDateTime::fromString(copiedAt.toString(), Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(copiedAt.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;

    ClipItem item;
    item.id = id.toString();
    item.kind = *k;
    item.text = optString(o, "text");
    const QJsonValue paths = o.value(QLatin1String("paths"));
    if (paths.isArray()) {
        QStringList list;
        for (const QJsonValue& p : paths.toArray()) {
            if (p.isString())
                list << p.toString();
        }
        item.paths = list;
    }
    item.imageFile = optString(o, "imageFile");
    if (item.imageFile && !isStoredImageName(*item.imageFile))
        item.imageFile.reset();
    item.imageWidth = optNumber(o, "imageWidth");
    item.imageHeight = optNumber(o, "imageHeight");
    item.sourceBundleID = optString(o, "sourceBundleID");
    item.sourceName = optString(o, "sourceName");
    item.copiedAt = date.toUTC();
    item.pinned = pinned.toBool();
    item.fingerprint = fingerprint.toString();
    return item;
}

QString newClipID()
{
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
