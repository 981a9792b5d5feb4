#include "ItemProvider.h"

#include <QMimeData>

namespace tindral {

namespace {

const QString kFileURL = QStringLiteral("public.file-url");
const QString kURL = QStringLiteral("public.url");
const QString kUTF8Text = QStringLiteral("public.utf8-plain-text");
const QString kPlainText = QStringLiteral("public.plain-text");
const QString kData = QStringLiteral("public.data");

const QLatin1String kUtf8TextFormat("text/plain;charset=utf-8");
const QLatin1String kTextFormat("text/plain");
const QLatin1String kSuggestedNameFormat("application/x-kde-suggestedfilename");

// The format whose bytes stand for the dragged thing when it is neither a URL nor a text:
// the first image, else the first binary format.
QString rawDataFormat(const QStringList& formats)
{
    for (const QString& f : formats)
        if (f.startsWith(QLatin1String("image/")))
            return f;
    for (const QString& f : formats) {
        if (f.startsWith(QLatin1String("text/")) || f == kSuggestedNameFormat ||
            f.startsWith(QLatin1String("application/x-qt")))
            continue;
        return f;
    }
    return {};
}

} // namespace

bool ItemProvider::hasItemConformingTo(const QString& type) const
{
    if (type == kFileURL)
        return url.isLocalFile();
    if (type == kURL)
        return url.isValid() && !url.isEmpty();
    if (type == kUTF8Text || type == kPlainText)
        return !text.isNull();
    if (type == kData)
        return !data.isNull() || promisedFile.isValid();
    return false;
}

QStringList ItemProvider::registeredTypeIdentifiers() const
{
    QStringList out;
    for (const QString& type : {kFileURL, kURL, kUTF8Text, kPlainText, kData})
        if (hasItemConformingTo(type))
            out.append(type);
    return out;
}

QList<ItemProvider> ItemProvider::fromMimeData(const QMimeData* mime)
{
    QList<ItemProvider> out;
    if (!mime)
        return out;
    QList<QUrl> urls;
    if (mime->hasFormat(QStringLiteral("text/uri-list")))
        for (const QUrl& url : mime->urls())
            if (url.isValid() && !url.isEmpty())
                urls.append(url);
    if (urls.size() > 1) {
        for (const QUrl& url : urls)
            out.append(ItemProvider{url, {}});
        return out;
    }

    ItemProvider p;
    if (!urls.isEmpty())
        p.url = urls.first();
    const QStringList formats = mime->formats();
    if (formats.contains(kUtf8TextFormat) || formats.contains(kTextFormat)) {
        const QByteArray bytes = mime->data(formats.contains(kUtf8TextFormat) ? QString(kUtf8TextFormat)
                                                                               : QString(kTextFormat));
        p.text = QString::fromUtf8(bytes);
        if (p.text.isNull())
            p.text = QStringLiteral("");
    }
    if (p.url.isEmpty() && p.text.isNull()) {
        const QString format = rawDataFormat(formats);
        if (!format.isEmpty()) {
            const QByteArray bytes = mime->data(format);
            if (qint64(bytes.size()) <= kMaxDataBytes) {
                p.data = bytes.isNull() ? QByteArray("") : bytes;
                p.dataType = format;
            }
        }
    }
    if (formats.contains(kSuggestedNameFormat))
        p.suggestedName = QString::fromUtf8(mime->data(kSuggestedNameFormat)).trimmed();
    if (p.url.isEmpty() && p.text.isNull() && p.data.isNull())
        return out;
    out.append(p);
    return out;
}

} // namespace tindral
