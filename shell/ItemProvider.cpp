/*
 * Copies what a drag carries out of its mime data and turns it into providers that answer by type
 * identifier. DraggedContent::read() collects URLs, then text, then raw bytes, and fromContent()
 * splits the result into providers. URL bytes pass through urlsFromFormat(), which decodes them,
 * picks the lines that may hold URLs and lets urlOfLine() judge each one. The order inside read()
 * matters, because the plain-text fallback for files and the raw-data step both test what the
 * earlier steps left behind.
 */
#include "ItemProvider.h"

#include "platform/Diagnostics.h"

#include <QMimeData>
#include <QRegularExpression>
#include <optional>

namespace tindral {

namespace {

const QString kFileURL = QStringLiteral("public.file-url");
const QString kURL = QStringLiteral("public.url");
const QString kUTF8Text = QStringLiteral("public.utf8-plain-text");
const QString kPlainText = QStringLiteral("public.plain-text");
const QString kData = QStringLiteral("public.data");

const QLatin1String kSuggestedNameFormat("application/x-kde-suggestedfilename");

// The format whose bytes stand for the dragged thing when it is neither a URL nor a text:
// the first image, else the first binary format.
QString rawDataFormat(const QStringList& formats)
{
    // Images get a pass of their own, so one listed late still wins: "application/pdf" followed by
    // "image/png" gives "image/png".
    for (const QString& f : formats)
        if (f.startsWith(QLatin1String("image/")))
            return f;
    for (const QString& f : formats) {
        // These names stand for text, URLs, toolkit internals or selection bookkeeping, not for
        // the content itself.
        if (f.startsWith(QLatin1String("text/")) || f == kSuggestedNameFormat ||
            f.startsWith(QLatin1String("application/x-qt")) || f == QLatin1String("_NETSCAPE_URL") ||
            f.startsWith(QLatin1String("x-special/")) || f == QLatin1String("UTF8_STRING") ||
            f == QLatin1String("STRING") || f == QLatin1String("TEXT") || f == QLatin1String("TARGETS") ||
            f == QLatin1String("MULTIPLE") || f == QLatin1String("TIMESTAMP") || f == QLatin1String("SAVE_TARGETS"))
            continue;
        return f;
    }
    // The empty name tells read() that there is nothing raw to fetch.
    return {};
}

} // namespace

// Identifiers are compared exactly, with no hierarchy of types: a provider holding PNG bytes
// conforms to "public.data" but not to "public.image".
bool ItemProvider::hasItemConformingTo(const QString& type) const
{
    if (type == kFileURL)
        return url.isLocalFile();
    if (type == kURL)
        return url.isValid() && !url.isEmpty();
    if (type == kUTF8Text || type == kPlainText)
        return !text.isNull();
    // A promised file counts even when no bytes were copied.
    if (type == kData)
        return !data.isNull() || promisedFile.isValid();
    return false;
}

QStringList ItemProvider::registeredTypeIdentifiers() const
{
    QStringList out;
    // Goes from the most specific identifier to the most general, so a caller that takes the first
    // match gets the file before the plain URL.
    for (const QString& type : {kFileURL, kURL, kUTF8Text, kPlainText, kData})
        if (hasItemConformingTo(type))
            out.append(type);
    return out;
}

// Passes no raw reader, so all bytes come from the mime data; a null pointer gives an empty list.
QList<ItemProvider> ItemProvider::fromMimeData(const QMimeData* mime)
{
    return fromContent(DraggedContent::read(mime));
}

QList<ItemProvider> ItemProvider::fromContent(const DraggedContent& content)
{
    QList<ItemProvider> out;
    // Text, data and suggested name describe the drag as a whole and fit no single URL, so they
    // are left out here: three files dragged with a text give three providers with only `url` set.
    if (content.urls.size() > 1) {
        for (const QUrl& url : content.urls)
            out.append(ItemProvider{url, {}});
        return out;
    }
    if (content.isEmpty())
        return out;
    // With one URL or none, everything stays together: a link dragged with its text becomes one
    // provider holding both.
    ItemProvider p;
    if (!content.urls.isEmpty())
        p.url = content.urls.first();
    p.text = content.text;
    p.data = content.data;
    p.dataType = content.dataType;
    p.suggestedName = content.suggestedName;
    out.append(p);
    return out;
}

namespace {

// Bytes that are UTF-16 (little-endian, as the browsers write "text/x-moz-url"), told by a
// byte-order mark or by the zero high byte of the first character.
bool looksUtf16(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return false;
    if (uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        return true;
    // The bytes 68 00 74 00 ("ht" in UTF-16) pass this test, while 68 74 (the same in UTF-8) do
    // not.
    return bytes.size() % 2 == 0 && bytes[0] != 0 && bytes[1] == 0;
}

QString decodeText(const QByteArray& bytes)
{
    if (looksUtf16(bytes)) {
        QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        // A byte-order mark still in the string would stand in front of the first line's scheme
        // and keep it from being read as a URL.
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return QString::fromUtf8(bytes);
}

// One line of a URL list: a URL with a scheme, or an absolute path (as some programs write).
std::optional<QUrl> urlOfLine(QString line)
{
    line = line.trimmed();
    // trimmed() does not remove a terminating NUL, since it is not white space. A line of nothing
    // but NULs ends up empty and is refused below.
    while (line.endsWith(QChar(0)))
        line.chop(1);
    // Lines starting with "#" are comments in "text/uri-list".
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return std::nullopt;
    // fromLocalFile() takes "%" and "#" in a path literally, where URL parsing would see an escape
    // or a fragment.
    if (line.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(line);
    const QUrl url(line, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.isRelative())
        return std::nullopt;
    // A drive-letter-like or one-letter scheme is not a URL a drag means.
    if (url.scheme().size() < 2)
        return std::nullopt;
    return url;
}

// Lines that hold no URL are skipped silently, so the result can be shorter than the input; read()
// compares the two counts.
QList<QUrl> urlsOfLines(const QStringList& lines)
{
    QList<QUrl> out;
    for (const QString& line : lines)
        if (const auto url = urlOfLine(line))
            out.append(*url);
    return out;
}

// The text formats, in order of preference.
const QStringList& textFormats()
{
    // Both spellings of the charset are listed because the lookup in the offered formats is
    // case-sensitive.
    static const QStringList formats{
        QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain;charset=UTF-8"),
        QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"), QStringLiteral("TEXT"),
    };
    return formats;
}

const QLatin1String kUriList("text/uri-list");
const QLatin1String kMozUrl("text/x-moz-url");
const QLatin1String kNetscapeUrl("_NETSCAPE_URL");
const QLatin1String kGnomeCopiedFiles("x-special/gnome-copied-files");

QString sizeText(qint64 bytes)
{
    // One decimal: 268435456 bytes give "256.0 MiB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

} // namespace

QList<QUrl> DraggedContent::urlsFromFormat(const QString& format, const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    // A run of line ends counts as one break, so CRLF works and blank lines vanish.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (format == kMozUrl || format == kNetscapeUrl) {
        // URL and title lines alternate.
        QStringList urlLines;
        // Taking indexes 0, 2, 4 and so on keeps a title that itself looks like a URL from being
        // added as a second link.
        for (qsizetype i = 0; i < lines.size(); i += 2)
            urlLines.append(lines[i]);
        return urlsOfLines(urlLines);
    }
    if (format == kGnomeCopiedFiles) {
        // The leading verb is not kept: "copy" and "cut" give the same URLs.
        if (!lines.isEmpty() && (lines.first() == QLatin1String("copy") || lines.first() == QLatin1String("cut")))
            lines.removeFirst();
        return urlsOfLines(lines);
    }
    return urlsOfLines(lines);
}

DraggedContent DraggedContent::read(const QMimeData* mime, const RawReader& readRaw)
{
    DraggedContent out;
    if (!mime)
        return out;
    const QStringList formats = mime->formats();
    auto offers = [&](const QString& f) { return formats.contains(f); };
    // A source that answered nothing through the toolkit is asked once more through the
    // raw reader, where there is one.
    auto dataOf = [&](const QString& f) {
        QByteArray bytes = mime->data(f);
        // When the reader refuses as well, the bytes stay empty and the format counts as having
        // answered nothing.
        if (bytes.isEmpty() && readRaw)
            if (std::optional<QByteArray> raw = readRaw(f))
                bytes = *raw;
        return bytes;
    };

    // The first format that yields a URL wins; one that is offered but yields none, such as a list
    // of comments only, passes the turn to the next.
    for (const QString& f : {QString(kUriList), QString(kMozUrl), QString(kNetscapeUrl), QString(kGnomeCopiedFiles)}) {
        if (!offers(f))
            continue;
        out.urls = urlsFromFormat(f, dataOf(f));
        if (!out.urls.isEmpty())
            break;
    }

    // Unlike the URL formats, only the first offered text format is read, even when it turns out
    // empty or too large.
    for (const QString& f : textFormats()) {
        if (!offers(f))
            continue;
        const QByteArray bytes = dataOf(f);
        // Measured on the encoded bytes, before decoding makes a second copy; a text of exactly
        // the limit is accepted.
        if (qint64(bytes.size()) > ItemProvider::kMaxDataBytes) {
            diag::warning(QStringLiteral("Dropped text of ") + sizeText(bytes.size()) +
                          QStringLiteral(" is over the limit of ") + sizeText(ItemProvider::kMaxDataBytes) +
                          QStringLiteral("; not taken"));
            break;
        }
        out.text = decodeText(bytes);
        // Null is reserved for "no text", which isEmpty() and hasItemConformingTo() rely on.
        if (out.text.isNull())
            out.text = QStringLiteral("");
        break;
    }
    // A plain text of nothing but file URLs is the files (a drag without a URL format).
    if (out.urls.isEmpty() && !out.text.isEmpty()) {
        const QStringList lines = out.text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        const QList<QUrl> urls = urlsOfLines(lines);
        // Every line must have become a URL: two file lines and a remark give 2 URLs for 3 lines,
        // and the drag stays a text. Lines that are absolute paths count too, since urlOfLine()
        // makes file URLs of them.
        bool allFiles = !urls.isEmpty() && urls.size() == lines.size();
        for (const QUrl& url : urls)
            allFiles = allFiles && url.isLocalFile() && url.toString().startsWith(QLatin1String("file:"));
        if (allFiles)
            out.urls = urls;
    }

    if (out.urls.isEmpty() && out.text.isNull()) {
        const QString format = rawDataFormat(formats);
        std::optional<QByteArray> raw;
        // Where there is a reader, it alone is asked: its refusal is final, and falling back to
        // the mime data would fetch the very bytes it turned down.
        if (!format.isEmpty())
            raw = readRaw ? readRaw(format) : std::optional<QByteArray>(mime->data(format));
        if (raw) {
            const QByteArray& bytes = *raw;
            if (qint64(bytes.size()) <= ItemProvider::kMaxDataBytes) {
                // Null data would read as "nothing dragged", so an answer without bytes is stored
                // as empty but not null.
                out.data = bytes.isNull() ? QByteArray("") : bytes;
                out.dataType = format;
            } else {
                diag::warning(QStringLiteral("Dropped data (") + format + QStringLiteral(") of ") + sizeText(bytes.size()) +
                              QStringLiteral(" is over the limit of ") + sizeText(ItemProvider::kMaxDataBytes) +
                              QStringLiteral("; not taken"));
            }
        }
    }
    if (offers(kSuggestedNameFormat))
        out.suggestedName = QString::fromUtf8(mime->data(kSuggestedNameFormat)).trimmed();
    return out;
}

} // namespace tindral
