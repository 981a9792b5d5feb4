/*
 * Turns dropped providers into shelf items. Each provider is tried as a file, then a link, then
 * text, then raw data, and the first kind that matches decides the result. Files are kept as
 * bookmarks to where they are; raw data and promised files first go through temporary storage and
 * are bookmarked there as temporary. promisesItem is the cheap test beforehand: it looks at the
 * provider without creating anything.
 */
#include "DroppedItemLoader.h"

#include "platform/Diagnostics.h"
#include "platform/Paths.h"
#include "shelf/TemporaryFileStorageService.h"
#include "shell/SecurityScopedBookmark.h"

#include <QDir>
#include <QFileInfo>

namespace tindral {

namespace {

// A file that cannot be bookmarked gives no item. `isTemporary` is true just for files that
// loadData put into storage.
std::optional<ShelfItem> bookmarked(const QUrl& url, bool isTemporary)
{
    const BookmarkCreation made = createBookmark(url);
    if (!made.ok())
        return std::nullopt;
    return ShelfItem::file(made.data, isTemporary);
}

} // namespace

QString DroppedItemLoader::receiveFolder()
{
    const QString path = paths::cache(QStringLiteral("receive"));
    // Resolved so that it can be compared with other canonical paths even when the cache lies
    // behind a symbolic link. The result is empty while the folder does not exist, hence the
    // fallback.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

bool DroppedItemLoader::isReceivedPromise(const QString& path)
{
    const QFileInfo info(path);
    // isFile follows links, so links are refused separately.
    if (info.isSymLink() || !info.isFile())
        return false;
    const QString canonical = info.canonicalFilePath();
    // The canonical path has ".." and linked folders resolved. The added slash keeps a sibling
    // such as "receive-old" from matching "receive".
    return !canonical.isEmpty() && canonical.startsWith(receiveFolder() + QLatin1Char('/'));
}

// Taken by value because loading may fill in a provider's suggested name. Providers that yield
// nothing are left out; the rest keep their order.
QList<ShelfItem> DroppedItemLoader::shelfItems(QList<ItemProvider> providers) const
{
    QList<ShelfItem> out;
    for (ItemProvider& p : providers)
        if (auto item = shelfItem(p))
            out.append(*item);
    return out;
}

std::optional<QUrl> DroppedItemLoader::loadFileURL(const ItemProvider& p) const
{
    if (!p.hasItemConformingTo(QStringLiteral("public.file-url")))
        return std::nullopt;
    return p.url;
}

std::optional<QUrl> DroppedItemLoader::loadURL(const ItemProvider& p) const
{
    // Without a scheme it is no link, and shelfItem goes on to try the text.
    if (!p.hasItemConformingTo(QStringLiteral("public.url")) || p.url.scheme().isEmpty())
        return std::nullopt;
    return p.url;
}

std::optional<QString> DroppedItemLoader::loadPlainText(const ItemProvider& p) const
{
    if (!p.hasItemConformingTo(QStringLiteral("public.utf8-plain-text")))
        return std::nullopt;
    return p.text;
}

std::optional<ShelfItem> DroppedItemLoader::loadData(ItemProvider& p) const
{
    diag::plain(QLatin1Char('[') + p.registeredTypeIdentifiers().join(QStringLiteral(", ")) + QLatin1Char(']'));
    if (!p.hasItemConformingTo(QStringLiteral("public.data")))
        return std::nullopt;
    TemporaryFileStorageService storage;
    std::optional<QString> written;
    // Null means no data was delivered; data that is empty but not null is still written as a
    // file.
    if (!p.data.isNull()) {
        if (qint64(p.data.size()) > ItemProvider::kMaxDataBytes)
            return std::nullopt;
        written = storage.createTempFileNow(TempFileType::data(
            p.data, p.suggestedName.isEmpty() ? std::nullopt : std::optional<QString>(p.suggestedName)));
    } else {
        // A promise: only a file our own receiving put into our folder. It is moved, never
        // read into memory, and its folder goes when that leaves it empty.
        const QString path = p.promisedFile.toLocalFile();
        if (!p.promisedFile.isLocalFile() || !isReceivedPromise(path))
            return std::nullopt;
        if (p.suggestedName.isEmpty())
            p.suggestedName = QFileInfo(path).fileName();
        // Worked out before the move, since the canonical path of a file that is gone would be
        // empty.
        const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
        written = storage.createTempFileNow(TempFileType::move(path, p.suggestedName));
        if (written) {
            diag::plain(QStringLiteral("Deleted file: ") + path);
            // A file lying directly in the receive folder must not take that folder with it.
            if (folder != receiveFolder()) {
                // Hidden and system entries are listed too, so a leftover dotfile or broken link
                // counts as content.
                const QStringList left =
                    QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
                if (!left.isEmpty())
                    diag::plain(QStringLiteral("Folder not deleted — it still contains ") +
                                QString::number(left.size()) + QStringLiteral(" item(s)."));
                else if (QDir().rmdir(folder))
                    diag::plain(QStringLiteral("Folder was empty, deleted folder: ") + folder);
                else
                    diag::plain(QStringLiteral("Error: could not delete ") + folder);
            }
        }
    }
    if (!written)
        return std::nullopt;
    return bookmarked(QUrl::fromLocalFile(*written), true);
}

bool DroppedItemLoader::promisesItem(const ItemProvider& p)
{
    // A broken link still counts as present here, as exists() alone would follow it and say no.
    if (p.url.isLocalFile()) {
        const QFileInfo info(p.url.toLocalFile());
        return info.exists() || info.isSymLink();
    }
    if (p.hasItemConformingTo(QStringLiteral("public.url")) && !p.url.scheme().isEmpty())
        return true;
    if (p.hasItemConformingTo(QStringLiteral("public.utf8-plain-text")))
        return qint64(p.text.size()) <= ItemProvider::kMaxDataBytes;
    if (!p.data.isNull())
        return qint64(p.data.size()) <= ItemProvider::kMaxDataBytes;
    if (p.promisedFile.isValid())
        return p.promisedFile.isLocalFile() && isReceivedPromise(p.promisedFile.toLocalFile());
    return false;
}

std::optional<ShelfItem> DroppedItemLoader::shelfItem(ItemProvider& p) const
{
    // Once a provider has matched as a file, a failed bookmark ends the attempt; the later kinds
    // are not tried.
    if (const auto fileURL = loadFileURL(p))
        return bookmarked(*fileURL, false);
    if (const auto url = loadURL(p)) {
        if (url->isLocalFile())
            return bookmarked(*url, false);
        return ShelfItem::link(*url);
    }
    if (const auto text = loadPlainText(p)) {
        // Text over the limit is dropped, not cut short or passed on to loadData.
        if (qint64(text->size()) > ItemProvider::kMaxDataBytes)
            return std::nullopt;
        return ShelfItem::ofText(*text);
    }
    if (p.hasItemConformingTo(QStringLiteral("public.data")))
        return loadData(p);
    return std::nullopt;
}

} // namespace tindral
