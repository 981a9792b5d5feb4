/*
 * Builds shelf entries and derives from them a title, a key for spotting duplicates and a JSON
 * form for the store. A file entry holds just a bookmark, so its title, key and cleanup first go
 * through fileURL(), which resolves the bookmark anew on each call. Titles of text-block and
 * web-location files come from the file's contents; when those can't be read or parsed,
 * displayName() falls back to the file name. libplist is loaded at run time for web locations, and
 * its absence costs no more than those titles. toJson() and fromJson() mirror each other through
 * kindTag() and kindFromTag(), so a change to one side needs the same change to the other.
 */
#include "ShelfItem.h"

#include "shelf/TemporaryFileStorageService.h"
#include "shell/SecurityScopedBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTextBoundaryFinder>

#include "platform/Diagnostics.h"

#include <dlfcn.h>
#include <plist/plist.h>

#include <cstdlib>

namespace tindral {

namespace {

// Text blocks and web locations are read for their titles only; they are never large.
constexpr qint64 kMaxTitleFileBytes = 1024 * 1024;

// A file that can't be opened and one over the limit both give empty bytes. Both title parsers
// turn empty bytes into "no title", so callers need no separate error path.
QByteArray readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxTitleFileBytes)
        return {};
    return f.read(kMaxTitleFileBytes);
}

// Needs a JSON object with a string "content". "title" may be absent or null, but another type
// rejects the whole block: {"content":"a","title":null} gives "a", while {"content":"a","title":3}
// gives nothing and the file name is shown instead.
std::optional<QString> textBlockTitle(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QStringLiteral("content")).isString())
        return std::nullopt;
    std::optional<QString> title;
    if (o.value(QStringLiteral("title")).isString())
        title = o.value(QStringLiteral("title")).toString();
    else if (o.contains(QStringLiteral("title")) && !o.value(QStringLiteral("title")).isNull())
        return std::nullopt;
    return ShelfItem::textPreview(o.value(QStringLiteral("content")).toString(), title);
}

QString trimmedUnicode(const QString& s)
{
    // QString::trimmed() knows only ASCII-range white space and a few more; trim every
    // Unicode space and line break.
    qsizetype start = 0, end = s.size();
    auto isSpace = [](QChar c) {
        return c.isSpace() || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
    };
    while (start < end && isSpace(s.at(start)))
        ++start;
    while (end > start && isSpace(s.at(end - 1)))
        --end;
    // For a string of nothing but white space, start has run up to end, so this is an empty
    // string.
    return s.mid(start, end - start);
}

} // namespace

// These strings are written into the store by toJson(). Changing one makes entries saved earlier
// unreadable, since fromJson() refuses an unknown tag.
QString kindTag(ShelfItemKind kind)
{
    switch (kind) {
    case ShelfItemKind::file: return QStringLiteral("file");
    case ShelfItemKind::text: return QStringLiteral("text");
    case ShelfItemKind::link: return QStringLiteral("link");
    }
    return {};
}

// Inverts kindTag() by trying each kind in the list, so the two can't disagree on spelling. A new
// kind must be added to this list too, or its saved entries fail to load. The match is exact and
// case-sensitive.
std::optional<ShelfItemKind> kindFromTag(const QString& tag)
{
    for (ShelfItemKind k : {ShelfItemKind::file, ShelfItemKind::text, ShelfItemKind::link})
        if (kindTag(k) == tag)
            return k;
    return std::nullopt;
}

// The default member initializer gives the new entry a fresh random id. Two entries made from the
// same bookmark are therefore unequal under ==; identityKey() is what matches them.
ShelfItem ShelfItem::file(const QByteArray& bookmark, bool isTemporary)
{
    ShelfItem item;
    item.kind = ShelfItemKind::file;
    item.bookmark = bookmark;
    item.isTemporary = isTemporary;
    return item;
}

ShelfItem ShelfItem::ofText(const QString& text)
{
    ShelfItem item;
    item.kind = ShelfItemKind::text;
    item.text = text;
    return item;
}

ShelfItem ShelfItem::link(const QUrl& url)
{
    ShelfItem item;
    item.kind = ShelfItemKind::link;
    item.url = url;
    return item;
}

namespace {

// libplist, opened on the first web-location file: the application does not map it at start.
struct PlistLibrary {
    decltype(&plist_from_memory) fromMemory = nullptr;
    decltype(&plist_get_node_type) nodeType = nullptr;
    decltype(&plist_get_string_val) stringValue = nullptr;
    decltype(&plist_dict_get_item) dictItem = nullptr;
    decltype(&plist_free) free = nullptr;
};

// The static is initialized once, even with several threads calling. A failure is remembered as
// well: the warning is logged once and loading isn't tried again. The library handle is not
// closed, because the stored function pointers need the library to stay mapped.
const PlistLibrary* plistLibrary()
{
    static const std::optional<PlistLibrary> library = []() -> std::optional<PlistLibrary> {
        void* handle = nullptr;
        for (const char* name : {"libplist-2.0.so.3", "libplist-2.0.so"})
            if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
                break;
        if (!handle) {
            diag::warning(QStringLiteral("libplist-2.0 not loaded: web-location files show no title (") +
                          QString::fromLocal8Bit(dlerror()) + QLatin1Char(')'));
            return std::nullopt;
        }
        PlistLibrary l;
        // dlsym() returns an untyped pointer. Taking the cast's type from the member, which has it
        // from the plist header by decltype, keeps each call in step with the declared signature.
        l.fromMemory = reinterpret_cast<decltype(l.fromMemory)>(dlsym(handle, "plist_from_memory"));
        l.nodeType = reinterpret_cast<decltype(l.nodeType)>(dlsym(handle, "plist_get_node_type"));
        l.stringValue = reinterpret_cast<decltype(l.stringValue)>(dlsym(handle, "plist_get_string_val"));
        l.dictItem = reinterpret_cast<decltype(l.dictItem)>(dlsym(handle, "plist_dict_get_item"));
        l.free = reinterpret_cast<decltype(l.free)>(dlsym(handle, "plist_free"));
        // All or nothing: a caller that gets a non-null library may call each of the five pointers
        // without testing it.
        if (!l.fromMemory || !l.nodeType || !l.stringValue || !l.dictItem || !l.free) {
            diag::warning(QStringLiteral("libplist-2.0 lacks a function it should have: web-location files show no title"));
            return std::nullopt;
        }
        return l;
    }();
    return library ? &*library : nullptr;
}

} // namespace

std::optional<QString> webLocationTitle(const QByteArray& bytes)
{
    // The upper bound also makes the narrowing to uint32_t below lossless.
    if (bytes.isEmpty() || bytes.size() > kMaxTitleFileBytes)
        return std::nullopt;
    const PlistLibrary* plist = plistLibrary();
    if (!plist)
        return std::nullopt;
    plist_t root = nullptr;
    plist->fromMemory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<QString> out;
    // Nodes handed out by the dictionary still belong to root, so they are not freed here. They
    // must be read before root is freed.
    auto stringOf = [plist](plist_t node) -> std::optional<QString> {
        if (!node || plist->nodeType(node) != PLIST_STRING)
            return std::nullopt;
        char* value = nullptr;
        plist->stringValue(node, &value);
        if (!value)
            return std::nullopt;
        QString s = QString::fromUtf8(value);
        // libplist hands over an allocated copy of the string. The QString above has its own copy,
        // so the buffer can go now.
        std::free(value);
        return s;
    };
    if (plist->nodeType(root) == PLIST_DICT) {
        // "URL" is required even when "Title" is present: a dictionary with just a title gives no
        // result.
        if (const auto address = stringOf(plist->dictItem(root, "URL"))) {
            const auto title = stringOf(plist->dictItem(root, "Title"));
            out = title ? *title : *address;
        }
    }
    plist->free(root);
    return out;
}

// Example: a first line of 50 characters is shown whole; one of 51 becomes its first 47 plus three
// dots, again 50 in length.
QString ShelfItem::textPreview(const QString& content, const std::optional<QString>& title)
{
    if (title && !title->isEmpty())
        return *title;
    QString line = content;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B) || c == QChar(0x0C) ||
            c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029)) {
            // The first break ends the line, so "a\r\nb" gives "a", and content that starts with a
            // break gives an empty preview.
            line = content.left(i);
            break;
        }
    }
    // Count user-perceived characters (grapheme clusters), not code units.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    int clusters = 0;
    // A position in code units, not a cluster count: an emoji built from several code units moves
    // it by more than one. Cutting here therefore can't split a visible character.
    qsizetype cut47 = line.size();
    while (finder.toNextBoundary() != -1) {
        ++clusters;
        if (clusters == 47)
            cut47 = finder.position();
    }
    if (clusters <= 50)
        return line;
    return line.left(cut47) + QStringLiteral("...");
}

QUrl ShelfItem::fileURL() const
{
    if (kind != ShelfItemKind::file)
        return {};
    return resolveBookmark(bookmark).url.value_or(QUrl());
}

QString ShelfItem::displayName() const
{
    switch (kind) {
    case ShelfItemKind::text:
        return trimmedUnicode(text);
    case ShelfItemKind::link: {
        const QString s = url.toString(QUrl::FullyEncoded);
        if (s.startsWith(QLatin1String("https://")))
            return s.mid(8);
        if (s.startsWith(QLatin1String("http://")))
            return s.mid(7);
        return s;
    }
    case ShelfItemKind::file:
        break;
    }
    const QUrl location = fileURL();
    if (location.isEmpty())
        return {};
    const QString path = location.toLocalFile();
    const QString ext = QFileInfo(path).suffix().toLower();
    // The extension alone isn't enough: the path must also contain the folder word, so other .json
    // files go by their file name.
    if (ext == QLatin1String("json") && path.contains(QLatin1String("TextBlocks"))) {
        if (auto title = textBlockTitle(readSmallFile(path)))
            return *title;
    } else if (ext == QLatin1String("webloc") && path.contains(QLatin1String("WebLocs"))) {
        if (auto title = webLocationTitle(readSmallFile(path)))
            return *title;
    }
    return QFileInfo(path).fileName();
}

// Text is compared untrimmed, so "a" and "a " are different entries although both show as "a".
// File paths are cleaned, so "/a/./b" and "/a/b" match. A file's key depends on where its bookmark
// resolves now, so don't keep it as a lasting id; the entry's id serves for that.
QString ShelfItem::identityKey() const
{
    switch (kind) {
    case ShelfItemKind::text:
        return QStringLiteral("text://") + text;
    case ShelfItemKind::link:
        return QStringLiteral("link://") + url.toString(QUrl::FullyEncoded);
    case ShelfItemKind::file:
        break;
    }
    const QUrl location = fileURL();
    if (location.isEmpty())
        return QStringLiteral("file://missing/") + QString::fromLatin1(bookmark.toBase64());
    return QStringLiteral("file://") + QDir::cleanPath(location.toLocalFile());
}

// Files that the shelf didn't write are left alone. If the bookmark no longer resolves there is no
// path to delete, and the call does nothing.
void ShelfItem::cleanupTemporaryFile() const
{
    if (kind != ShelfItemKind::file || !isTemporary)
        return;
    const QUrl location = fileURL();
    if (location.isEmpty())
        return;
    TemporaryFileStorageService().removeTemporaryFile(location.toLocalFile());
}

// The payload is one string whatever the kind. Bookmarks are raw bytes and JSON strings are text,
// hence the Base64.
QJsonObject ShelfItem::toJson() const
{
    QString value;
    switch (kind) {
    case ShelfItemKind::file: value = QString::fromLatin1(bookmark.toBase64()); break;
    case ShelfItemKind::text: value = text; break;
    case ShelfItemKind::link: value = url.toString(QUrl::FullyEncoded); break;
    }
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("kind"), QJsonObject{{QStringLiteral("type"), kindTag(kind)}, {QStringLiteral("value"), value}}},
        {QStringLiteral("isTemporary"), isTemporary},
    };
}

std::optional<ShelfItem> ShelfItem::fromJson(const QJsonValue& v, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<ShelfItem> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!v.isObject())
        return fail(QStringLiteral("Expected to decode a dictionary but found another kind of value."));
    const QJsonObject o = v.toObject();
    // Presence is tested before types, so a missing key is reported as missing rather than as a
    // wrong value. Extra keys are ignored.
    for (const char* key : {"id", "kind", "isTemporary"})
        if (!o.contains(QLatin1String(key)))
            return fail(QStringLiteral("No value associated with key \"%1\".").arg(QLatin1String(key)));
    const QUuid id = QUuid::fromString(o.value(QStringLiteral("id")).toString());
    if (!o.value(QStringLiteral("id")).isString() || id.isNull())
        return fail(QStringLiteral("The \"id\" is not a valid UUID."));
    if (!o.value(QStringLiteral("isTemporary")).isBool())
        return fail(QStringLiteral("The \"isTemporary\" value is not a Boolean."));
    if (!o.value(QStringLiteral("kind")).isObject())
        return fail(QStringLiteral("The \"kind\" value is not a dictionary."));
    const QJsonObject k = o.value(QStringLiteral("kind")).toObject();
    if (!k.value(QStringLiteral("type")).isString() || !k.value(QStringLiteral("value")).isString())
        return fail(QStringLiteral("The \"kind\" needs a \"type\" and a \"value\" string."));
    const auto tag = kindFromTag(k.value(QStringLiteral("type")).toString());
    if (!tag)
        return fail(QStringLiteral("Cannot initialize KindTag from invalid String value ") +
                    k.value(QStringLiteral("type")).toString());
    const QString value = k.value(QStringLiteral("value")).toString();
    ShelfItem item;
    // Replaces the random id the new item was born with, so an entry keeps its identity across a
    // save and a load.
    item.id = id;
    item.kind = *tag;
    item.isTemporary = o.value(QStringLiteral("isTemporary")).toBool();
    switch (*tag) {
    case ShelfItemKind::file: {
        // Without the abort option the decoder skips illegal characters and would yield a
        // different bookmark without notice. An empty string decodes without error, so it needs
        // its own test.
        const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || value.isEmpty())
            return fail(QStringLiteral("The file value is not valid Base64."));
        item.bookmark = decoded.decoded;
        break;
    }
    case ShelfItemKind::text:
        item.text = value;
        break;
    case ShelfItemKind::link: {
        // Strict mode refuses a malformed address that the default tolerant mode would try to
        // repair.
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid() || value.isEmpty())
            return fail(QStringLiteral("The link value is not a valid URL."));
        item.url = url;
        break;
    }
    }
    return item;
}

} // namespace tindral
