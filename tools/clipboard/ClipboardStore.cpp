/*
 * Keeps the clipboard history: it notices pasteboard changes, turns each accepted one into a
 * ClipItem and holds the list, newest copy first, with pictures as PNG files in a subfolder. A
 * change travels from poll() through capture() to insert(), which merges repeats by fingerprint
 * and then trims. Pictures take a detour: saveImageLater() hashes and writes them on a worker and
 * calls insert() itself afterwards. After loading, changes to the list go through setItems(),
 * which schedules the save and tells listeners. The list, the current ID, the picture cache and
 * the last seen change count are shared by these methods, and start() must be called before
 * anything is watched.
 */
#include "ClipboardStore.h"

#include "ClipboardSettings.h"

#include "platform/BackgroundFileWriter.h"
#include "platform/Diagnostics.h"
#include "platform/FileManager.h"
#include "platform/FrontmostApplication.h"
#include "platform/HeapTrimmer.h"
#include "platform/JsonFile.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

namespace tindral {

namespace {

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute bit is what lets the owner enter the folder; without it the files inside could not
// be opened.
constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

const QString kUriList = QStringLiteral("text/uri-list");
const QString kPng = QStringLiteral("image/png");
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kText = QStringLiteral("text/plain");

// An existing folder also gets the permissions again, so one that was created with wider access is
// narrowed. Parent folders that mkpath creates on the way keep their default permissions.
void makePrivateFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, kPrivateFolder);
}

// Writes `bytes` to `path` through a temporary file that replaces it, readable by the owner
// only. No partial file is left behind on failure.
bool writePrivate(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any byte is written, so the content does not appear under its final name with
    // wider permissions.
    file.setPermissions(kPrivateFile);
    // A short write, for example on a full disk, counts as a failure: cancelling keeps the
    // previous file at this path instead of replacing it with a truncated one.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The URLs of a text/uri-list: one a line, comments (#) and blank lines skipped.
QList<QUrl> parseUriList(const QByteArray& data)
{
    QList<QUrl> urls;
    for (const QByteArray& rawLine : data.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        urls << QUrl::fromEncoded(line);
    }
    return urls;
}

// Judges by the file name alone and does not open the file, so a misnamed file passes here and is
// caught later, when its bytes are read as a picture.
bool isImageFilePath(const QString& path)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.name().startsWith(QLatin1String("image/"));
}

bool isPngFilePath(const QString& path)
{
    static const QMimeDatabase db;
    return db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).inherits(kPng);
}

// The picture in `bytes` as PNG; nullopt when it does not decode.
std::optional<QByteArray> toPng(const QByteArray& bytes)
{
    QImage image;
    // The format is detected from the bytes themselves, so callers need not pass the MIME type or
    // the file extension.
    if (!image.loadFromData(bytes))
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

// Writes of "history.json" run on a worker thread, one at a time; a write older than the
// last finished one is skipped.
// The history's JSON text: compact, one object per entry.
QByteArray encodeHistory(const QList<ClipItem>& items)
{
    QJsonArray array;
    for (const ClipItem& item : items)
        array.append(item.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

ClipboardStore::ClipboardStore(QObject* parent) : ClipboardStore(paths::feature(QStringLiteral("Clipboard")), parent) {}

ClipboardStore::ClipboardStore(const QString& folder, QObject* parent)
    : QObject(parent), m_pasteboard(&Pasteboard::shared()), m_folder(folder)
{
    // Costs are given in bytes when pictures are inserted, so this is a limit of 64 MiB of decoded
    // pixels, not of file sizes. QCache evicts the least recently used pictures beyond it.
    m_imageCache.setMaxCost(64 * 1024 * 1024);
    // Taking the count now means that what is already on the pasteboard at startup is not
    // recorded; only a later change differs from it.
    m_lastChangeCount = m_pasteboard->changeCount();
    makePrivateFolder(m_folder);
    makePrivateFolder(imagesFolder());
    load();
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ClipboardStore::flush);
    // The pictures are the page's: once the panels have closed they go, and the page reads
    // those it shows again, on a worker, when it next opens.
    HeapTrimmer::shared().addReleaser(this, [this] { m_imageCache.clear(); });
}

ClipboardStore::~ClipboardStore()
{
    flush();
}

QString ClipboardStore::imagesFolder() const
{
    return m_folder + QStringLiteral("/Images");
}

QString ClipboardStore::historyPath() const
{
    return m_folder + QStringLiteral("/history.json");
}

QString ClipboardStore::imagePath(const ClipItem& item) const
{
    // The name comes from the history file, so it is checked before it becomes part of a path.
    // Callers take an empty result as "no picture" and touch no file; a non-empty one also
    // guarantees that imageFile has a value.
    if (!item.imageFile || !isStoredImageName(*item.imageFile))
        return {};
    return imagesFolder() + QLatin1Char('/') + *item.imageFile;
}

std::optional<ClipItem> ClipboardStore::item(const QString& id) const
{
    for (const ClipItem& i : m_items) {
        if (i.id == id)
            return i;
    }
    return std::nullopt;
}

const QStringList& ClipboardStore::ignoredFormats()
{
    // The mere presence of one of these formats makes capture() give up before it reads any data
    // from the pasteboard.
    static const QStringList formats{
        QStringLiteral("org.nspasteboard.ConcealedType"),
        QStringLiteral("org.nspasteboard.TransientType"),
        QStringLiteral("org.nspasteboard.AutoGeneratedType"),
        QStringLiteral("com.agilebits.onepassword"),
        // Password managers on Linux (KeePassXC, KDE's) mark their copies with it.
        QStringLiteral("x-kde-passwordManagerHint"),
    };
    return formats;
}

// ---- Loading and saving

void ClipboardStore::load()
{
    const QString path = historyPath();
    const json::Loaded loaded = json::load(path);
    QList<ClipItem> items;
    if (loaded.status == json::LoadStatus::Loaded) {
        if (!loaded.document.isArray()) {
            // A document that parses but is not a list is moved out of the way, so the next save
            // does not overwrite it; the history then starts empty.
            json::setAside(path);
        } else {
            const QJsonArray array = loaded.document.array();
            // Entries are decoded one by one, so a damaged entry costs only itself. The difference
            // in size is the number lost: 50 in the array and 48 decoded gives a warning about 2.
            items = json::decodeEach<ClipItem>(array, &ClipItem::fromJson);
            if (items.size() != array.size())
                diag::warning(QStringLiteral("Clipboard history: %1 entries could not be read and were left out")
                                  .arg(array.size() - items.size()));
        }
    }
    // Loading schedules no save: the file stays as it is until the history changes.
    m_items = items;
    // Assumes that the newest entry is the one on the clipboard; nothing here compares it with the
    // real content.
    m_currentID = m_items.isEmpty() ? QString() : m_items.first().id;
}

void ClipboardStore::setItems(QList<ClipItem> items)
{
    // Replaces the whole list, so references and iterators into m_items are invalid after this
    // call. Callers work on a copy and look up again what they need.
    m_items = std::move(items);
    scheduleSave();
    emit itemsChanged();
}

void ClipboardStore::scheduleSave()
{
    // The change is the writer's at once, held (the list is shared, not copied): quitting, or
    // a signal while this thread is busy, writes it even before the delay is over.
    BackgroundFileWriter::shared().write(
        historyPath(), [items = m_items]() -> std::optional<QByteArray> { return encodeHistory(items); },
        {.held = true, .commit = writePrivate});
    // Each change restarts the delay, so a burst of edits leads to one timed write, of the last
    // list handed over.
    m_saveWork.cancel();
    m_saveWork = Scheduler::shared().after(saveDelay, this, [this] {
        // The burst is over: the held write starts, and a worker waits for it.
        Scheduler::shared().background([path = historyPath()] { BackgroundFileWriter::shared().wait(path); }, [] {});
    });
}

void ClipboardStore::flush()
{
    // The timer is no longer needed because this thread now waits for the write itself. It runs on
    // quitting and in the destructor, so the last change is on disk before the store is gone.
    m_saveWork.cancel();
    BackgroundFileWriter::shared().wait(historyPath());
}

bool ClipboardStore::hasPendingSave() const
{
    // The two conditions cover successive stages: first the delay that gathers a burst, then the
    // write that the background writer has not finished.
    return m_saveWork.isActive() || BackgroundFileWriter::shared().isPending(historyPath());
}

// ---- Watching the pasteboard

void ClipboardStore::start()
{
    // A second call would connect the signal twice or start another timer.
    if (m_started)
        return;
    m_started = true;
    if (m_pasteboard->notifiesChanges()) {
        // One look per announced change, on the next turn of the loop; nothing at rest.
        connect(m_pasteboard, &Pasteboard::changed, this, [this] {
            // Several announcements before the queued look collapse into one. The flag is cleared
            // before poll() runs, so a change announced during the poll queues another look.
            if (m_pollQueued)
                return;
            m_pollQueued = true;
            Scheduler::shared().after(0, this, [this] {
                m_pollQueued = false;
                poll();
            });
        });
    } else {
        // For pasteboards that announce nothing. A tick without a change costs one comparison of
        // change counts in poll().
        m_pollTimer = Scheduler::shared().every(0.5, 0.2, this, [this] { poll(); });
    }
}

void ClipboardStore::poll()
{
    const int changeCount = m_pasteboard->changeCount();
    if (changeCount == m_lastChangeCount)
        return;
    // Recorded before the checks below, so a skipped change stays skipped. If the count goes from
    // 7 to 8 while the history is paused, resuming finds 8 equal to 8 and does not pick up that
    // copy.
    m_lastChangeCount = changeCount;
    if (read(keys::clipboardHistoryPaused))
        return;   // passed over for good
    if (m_pasteboard->isOwnContent())
        return;
    if (auto item = capture())
        insert(std::move(*item));
}

// ---- Capture

std::optional<ClipItem> ClipboardStore::capture()
{
    const QStringList formats = m_pasteboard->formats();
    if (formats.isEmpty())
        return std::nullopt;
    for (const QString& f : formats) {
        if (ignoredFormats().contains(f))
            return std::nullopt;
    }

    const std::optional<FrontmostApp> front = FrontmostApplication::shared().current();
    if (front && front->isSelf)
        return std::nullopt;
    std::optional<QString> sourceID, sourceName;
    if (front && !front->id.isEmpty())
        sourceID = front->id;
    if (front && !front->name.isEmpty())
        sourceName = front->name;

    // Stamps the fields that text and file entries share. Picture entries do not pass through
    // here; saveImageLater() sets the same fields, because it needs the ID early for the file
    // name.
    const auto finish = [&](ClipItem item) {
        item.id = newClipID();
        item.copiedAt = Scheduler::shared().wallNow();
        item.pinned = false;
        item.sourceBundleID = sourceID;
        item.sourceName = sourceName;
        return item;
    };

    // Local files.
    if (formats.contains(kUriList)) {
        const QList<QUrl> urls = parseUriList(m_pasteboard->data(kUriList));
        // One remote or invalid URL makes the whole list fall through to the text and picture
        // steps, so a file entry never holds only part of what was copied.
        const bool allLocal = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& u) {
            return u.isValid() && u.isLocalFile();
        });
        if (allLocal) {
            if (urls.size() == 1 && isImageFilePath(urls.first().toLocalFile())) {
                std::optional<QByteArray> bytes = imageFileData(urls.first().toLocalFile());
                // When the file cannot be read, is too large or does not decode, a PNG offered
                // alongside it serves instead. If that is missing or refused too, the copy is
                // recorded as an ordinary file entry below.
                if (!bytes && formats.contains(kPng))
                    bytes = m_pasteboard->data(kPng);
                if (bytes && saveImageLater(*bytes, sourceID, sourceName, QStringList{urls.first().toLocalFile()}))
                    return std::nullopt;   // inserted when its file is written
            }
            ClipItem item;
            item.kind = ClipKind::file;
            QStringList paths;
            for (const QUrl& u : urls)
                paths << u.toLocalFile();
            item.paths = paths;
            // The prefix keeps the kinds apart: a copied file /a/b and the copied text "/a/b" get
            // different fingerprints and stay two entries. The order of the paths counts as well.
            item.fingerprint = sha256Hex((QStringLiteral("file:") + paths.join(QLatin1Char('\n'))).toUtf8());
            return finish(item);
        }
    }

    std::optional<QString> string;
    if (formats.contains(kUtf8Text) || formats.contains(kText)) {
        QByteArray raw = m_pasteboard->data(formats.contains(kUtf8Text) ? kUtf8Text : kText);
        // Measured in bytes, before decoding. A text over the limit ends the capture, even when
        // the pasteboard also offers a picture.
        if (raw.size() > maxTextBytes) {
            diag::warning(QStringLiteral("Clipboard history: a copied text of %1 bytes is over the limit of %2 and was "
                                         "not recorded")
                              .arg(raw.size())
                              .arg(maxTextBytes));
            return std::nullopt;
        }
        string = QString::fromUtf8(raw);
    }

    const bool offersPng = formats.contains(kPng);
    QStringList otherImages;
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& f : formats) {
        if (f != kPng && f.startsWith(QLatin1String("image/")) && readable.contains(f.toLatin1()))
            otherImages << f;
    }

    // Text wins over a picture when both are offered, as office programs often do for copied cells
    // or paragraphs. A picture is taken only if there is no text or the text is empty.
    if ((offersPng || !otherImages.isEmpty()) && (!string || string->isEmpty())) {
        QByteArray bytes = offersPng ? m_pasteboard->data(kPng) : QByteArray();
        // Also runs when PNG was offered but came back empty. The first format that converts ends
        // the loop; those that are too large or do not decode are passed over.
        for (qsizetype i = 0; bytes.isEmpty() && i < otherImages.size(); ++i) {
            const QByteArray other = m_pasteboard->data(otherImages.at(i));
            if (other.size() > maxImageBytes)
                continue;
            if (auto png = toPng(other))
                bytes = *png;
        }
        if (bytes.isEmpty())
            return std::nullopt;
        saveImageLater(bytes, sourceID, sourceName, std::nullopt);
        return std::nullopt;   // inserted when its file is written
    }

    if (!string)
        return std::nullopt;
    const QString trimmed = string->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    // Accepts 3, 6 or 8 hex digits after the #. "#abcd" has 4 and therefore becomes plain text.
    static const QRegularExpression colorCode(
        QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    ClipItem item;
    if (isWebLink(trimmed)) {
        item.kind = ClipKind::link;
        item.text = trimmed;
        item.fingerprint = sha256Hex((QStringLiteral("link:") + trimmed).toUtf8());
    } else if (colorCode.match(trimmed).hasMatch()) {
        item.kind = ClipKind::color;
        item.text = trimmed.toUpper();
        // The fingerprint uses lower case while the stored text is upper case, so "#FfAa00" and
        // "#ffaa00" are one entry, shown as "#FFAA00". Short and long forms, such as "#fff" and
        // "#ffffff", remain separate.
        item.fingerprint = sha256Hex((QStringLiteral("color:") + trimmed.toLower()).toUtf8());
    } else {
        item.kind = ClipKind::text;
        // Plain text keeps its surrounding white space, in the entry and in the fingerprint, so
        // "a" and "a " are two entries. Links and colours are trimmed first.
        item.text = *string;
        item.fingerprint = sha256Hex((QStringLiteral("text:") + *string).toUtf8());
    }
    return finish(item);
}

std::optional<ClipItem> ClipboardStore::saveImage(const QByteArray& bytes, const std::optional<QString>& sourceID,
                                                   const std::optional<QString>& sourceName)
{
    // Works on the calling thread, from checking to writing, and returns the entry without
    // inserting it; saveImageLater() does the slow part on a worker and inserts the result.
    if (bytes.isEmpty() || bytes.size() > maxImageBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;

    ClipItem item;
    item.kind = ClipKind::image;
    item.fingerprint = sha256Hex(bytes);
    item.id = newClipID();
    item.copiedAt = Scheduler::shared().wallNow();
    item.sourceBundleID = sourceID;
    item.sourceName = sourceName;
    const bool known = std::any_of(m_items.begin(), m_items.end(),
                                   [&](const ClipItem& i) { return i.fingerprint == item.fingerprint; });
    if (known)
        return item;   // the insert refreshes the entry that has it; no second file

    const QString name = item.id + QStringLiteral(".png");
    makePrivateFolder(imagesFolder());
    if (!writePrivate(imagesFolder() + QLatin1Char('/') + name, bytes))
        return std::nullopt;
    item.imageFile = name;
    item.imageWidth = double(size.width());
    item.imageHeight = double(size.height());
    return item;
}

bool ClipboardStore::saveImageLater(const QByteArray& bytes, const std::optional<QString>& sourceID,
                                    const std::optional<QString>& sourceName, const std::optional<QStringList>& paths)
{
    // The result tells only whether the bytes were accepted as a picture. True does not mean that
    // the file was written: a failed write is found later and then no entry appears.
    if (bytes.isEmpty() || bytes.size() > maxImageBytes)
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Size and format are read without decoding the whole picture, which keeps this check cheap
    // enough for the calling thread.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return false;

    // Hashing and writing a large picture take longer than a frame: they run on a worker,
    // and the entry joins the history when they are done.
    ClipItem item;
    item.kind = ClipKind::image;
    item.id = newClipID();
    // The time of the copy, not of the finished write, so a slow disk does not shift the entry's
    // age.
    item.copiedAt = Scheduler::shared().wallNow();
    item.sourceBundleID = sourceID;
    item.sourceName = sourceName;
    item.paths = paths;
    item.imageFile = item.id + QStringLiteral(".png");
    item.imageWidth = double(size.width());
    item.imageHeight = double(size.height());
    makePrivateFolder(imagesFolder());
    const QString path = imagesFolder() + QLatin1Char('/') + *item.imageFile;
    // Shared by both functions below: the worker fills it and the completion reads it afterwards,
    // so it needs no lock. The worker gets only values and does not touch the store.
    auto result = std::make_shared<std::pair<QString, bool>>();
    QPointer<ClipboardStore> self(this);
    Scheduler::shared().background(
        [bytes, path, result] {
            result->first = sha256Hex(bytes);
            result->second = writePrivate(path, bytes);
        },
        [self, item, path, result]() mutable {
            // The store was destroyed while the worker ran, so no entry will ever refer to the
            // file just written.
            if (!self) {
                QFile::remove(path);
                return;
            }
            if (!result->second)
                return;
            item.fingerprint = result->first;
            // Checked only now because the fingerprint comes from the worker, and the list may
            // have changed in the meantime.
            const bool known = std::any_of(self->m_items.begin(), self->m_items.end(),
                                           [&](const ClipItem& i) { return i.fingerprint == item.fingerprint; });
            if (known) {
                // The same picture again: the entry that has it is refreshed; one file.
                QFile::remove(path);
                item.imageFile.reset();
                item.imageWidth.reset();
                item.imageHeight.reset();
                item.paths.reset();
            }
            self->insert(std::move(item));
        });
    return true;
}

std::optional<QByteArray> ClipboardStore::imageFileData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > maxImageBytes)
        return std::nullopt;
    // Reading one byte more than allowed reveals a file that grew after the size check, or one
    // whose reported size is not its real one, without loading it whole.
    const QByteArray bytes = file.read(maxImageBytes + 1);
    if (bytes.size() > maxImageBytes)
        return std::nullopt;
    // PNG files are passed on byte for byte, so copying the same file again gives the same
    // fingerprint. Other formats are converted, since stored pictures are named and offered as
    // PNG.
    if (isPngFilePath(path))
        return bytes;
    return toPng(bytes);
}

bool ClipboardStore::isWebLink(const QString& text)
{
    // Any inner white space rules a link out, so a sentence that begins with an address stays
    // text. The scheme must be written out as well: "example.org" alone is not a link.
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// ---- The list

void ClipboardStore::setCurrentID(const QString& id)
{
    if (m_currentID == id)
        return;
    m_currentID = id;
    emit currentIDChanged();
}

void ClipboardStore::insert(ClipItem item)
{
    QList<ClipItem> items = m_items;
    const auto existing = std::find_if(items.begin(), items.end(),
                                       [&](const ClipItem& i) { return i.fingerprint == item.fingerprint; });
    if (existing != items.end()) {
        // A repeated copy keeps the existing entry with its ID, pin and picture file; only its
        // time and position change, and its source if the new one is known. An unknown source does
        // not erase the earlier one.
        ClipItem kept = *existing;
        items.erase(existing);
        kept.copiedAt = item.copiedAt;
        if (item.sourceBundleID)
            kept.sourceBundleID = item.sourceBundleID;
        if (item.sourceName)
            kept.sourceName = item.sourceName;
        items.prepend(kept);
        setItems(items);
        // Set after the list, so a listener that looks up the new current ID finds its entry.
        setCurrentID(kept.id);
    } else {
        const QString id = item.id;
        items.prepend(std::move(item));
        setItems(items);
        setCurrentID(id);
    }
    trim();
}

void ClipboardStore::trim()
{
    // A limit below 10, including zero or a negative value, is raised to 10, so the entry just
    // inserted at the front always survives the trim.
    const qint64 limit = std::max<qint64>(read(keys::clipboardHistoryLimit), 10);
    QList<ClipItem> kept, dropped;
    qint64 unpinned = 0;
    for (const ClipItem& i : std::as_const(m_items)) {
        // Pinned entries are kept without being counted. With a limit of 200, 3 pinned and 201
        // unpinned entries, the last unpinned one is dropped and 203 remain.
        if (i.pinned || ++unpinned <= limit)
            kept << i;
        else
            dropped << i;
    }
    // The list is replaced before the files are deleted, so listeners do not meet an entry whose
    // picture has just gone.
    setItems(kept);
    for (const ClipItem& i : std::as_const(dropped))
        removeImageFile(i);
}

void ClipboardStore::moveToTop(const QString& id)
{
    QList<ClipItem> items = m_items;
    const auto it = std::find_if(items.begin(), items.end(), [&](const ClipItem& i) { return i.id == id; });
    if (it == items.end())
        return;
    ClipItem moved = *it;
    items.erase(it);
    // The entry now counts as copied at this moment. The current ID is left alone here;
    // copyToPasteboard() is what sets it.
    moved.copiedAt = Scheduler::shared().wallNow();
    items.prepend(moved);
    setItems(items);
}

void ClipboardStore::togglePin(const QString& id)
{
    QList<ClipItem> items = m_items;
    for (ClipItem& i : items) {
        if (i.id == id) {
            i.pinned = !i.pinned;
            setItems(items);
            return;
        }
    }
}

void ClipboardStore::remove(const ClipItem& entry)
{
    // A copy: `entry` may be one of the history's own, which setItems replaces.
    const ClipItem item = entry;
    QList<ClipItem> items = m_items;
    items.removeIf([&](const ClipItem& i) { return i.id == item.id; });
    setItems(items);
    removeImageFile(item);
    if (m_currentID == item.id)
        setCurrentID({});
}

void ClipboardStore::clearUnpinned()
{
    QList<ClipItem> kept, dropped;
    for (const ClipItem& i : std::as_const(m_items))
        (i.pinned ? kept : dropped) << i;
    setItems(kept);
    for (const ClipItem& i : std::as_const(dropped))
        removeImageFile(i);
    // The search runs on the new list, so the current ID is cleared only if its entry was among
    // those dropped; a pinned current entry stays current.
    if (!m_currentID.isEmpty() && !item(m_currentID))
        setCurrentID({});
}

void ClipboardStore::removeImageFile(const ClipItem& item)
{
    const QString path = imagePath(item);
    if (path.isEmpty())
        return;   // no name, or one the store never writes ("../x")
    m_imageCache.remove(*item.imageFile);
    // Forgets an earlier decoding failure together with the cached picture, so no state outlives
    // the file.
    m_thumbnailsFailed.remove(*item.imageFile);
    QFile::remove(path);
}

QList<QUrl> ClipboardStore::fileURLs(const ClipItem& item) const
{
    QList<QUrl> urls;
    if (item.paths) {
        for (const QString& p : *item.paths)
            urls << QUrl::fromLocalFile(p);
    }
    return urls;
}

// ---- Copy back and open

bool ClipboardStore::copyToPasteboard(const ClipItem& item)
{
    // Owned here until it is handed to write(); the early return for an unreadable picture
    // therefore has to delete it.
    auto* mime = new QMimeData();
    switch (item.kind) {
    case ClipKind::text:
    case ClipKind::color:
        mime->setText(item.text.value_or(QString()));
        break;
    case ClipKind::link: {
        const QString text = item.text.value_or(QString());
        mime->setText(text);
        const QUrl url(text, QUrl::StrictMode);
        if (!text.isEmpty() && url.isValid())
            mime->setUrls({url});
        break;
    }
    case ClipKind::image: {
        const QString path = imagePath(item);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            delete mime;
            return false;   // the clipboard and the current entry stay as they are
        }
        mime->setData(kPng, file.readAll());
        // The original file is offered beside the pixels only while it still exists, so a file
        // manager can paste the file and an editor the picture.
        if (item.paths && !item.paths->isEmpty() && QFileInfo::exists(item.paths->first()))
            mime->setUrls({QUrl::fromLocalFile(item.paths->first())});
        break;
    }
    case ClipKind::file: {
        const QList<QUrl> urls = fileURLs(item);
        mime->setUrls(urls);
        QByteArray gnome("copy");
        for (const QUrl& u : urls)
            gnome += '\n' + u.toEncoded();
        mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
        mime->setText(item.paths.value_or(QStringList()).join(QLatin1Char('\n')));
        break;
    }
    }
    m_pasteboard->write(mime);
    // Must follow the write: it marks the new count as seen, so poll() does not take the store's
    // own copy for a new one.
    m_lastChangeCount = m_pasteboard->changeCount();
    setCurrentID(item.id);
    return true;
}

bool ClipboardStore::open(const ClipItem& item)
{
    switch (item.kind) {
    case ClipKind::link:
        // Only web addresses are handed to the browser, whatever the file says.
        if (!item.text || !isWebLink(*item.text))
            return false;
        return QDesktopServices::openUrl(QUrl(*item.text, QUrl::StrictMode));
    case ClipKind::image: {
        const QString path = imagePath(item);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    case ClipKind::file: {
        const QList<QUrl> urls = fileURLs(item);
        if (urls.isEmpty())
            return false;
        // Files are shown in the file manager rather than opened. The result only says that there
        // were paths to show.
        filemanager::showItems(urls);
        return true;
    }
    case ClipKind::text:
    case ClipKind::color:
        return false;
    }
    return false;
}

namespace {
// A picture at most `pixels` on its long side, turned as its file says; any thread.
QImage readScaled(const QString& path, int pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The box is square, so the limit holds even when the picture is turned afterwards: with 500
    // pixels, 4000×3000 is read as 500×375. Smaller pictures are not enlarged, and one of unknown
    // size is read in full.
    if (size.isValid() && std::max(size.width(), size.height()) > pixels)
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    return reader.read();
}
} // namespace

// Reads on the calling thread when the cache has nothing, unlike thumbnail(), with which it shares
// the cache.
QImage ClipboardStore::image(const ClipItem& item)
{
    const QString path = imagePath(item);
    if (path.isEmpty())
        return {};
    if (const QImage* cached = m_imageCache.object(*item.imageFile))
        return *cached;
    QImage image = readScaled(path, thumbnailPixels);
    if (image.isNull())
        return {};
    // The cache owns the new object and may delete it at once if its cost is over the limit, so
    // the local image is returned rather than the cached one. The cost is at least 1.
    m_imageCache.insert(*item.imageFile, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
}

QImage ClipboardStore::thumbnail(const ClipItem& item)
{
    const QString path = imagePath(item);
    if (path.isEmpty())
        return {};
    const QString name = *item.imageFile;
    if (const QImage* cached = m_imageCache.object(name))
        return *cached;
    // Repeated requests, such as those from redrawing a card, start no second read while one is
    // running. A picture that failed is not tried again until its entry is removed.
    if (m_thumbnailsLoading.contains(name) || m_thumbnailsFailed.contains(name))
        return {};
    m_thumbnailsLoading.insert(name);
    auto result = std::make_shared<QImage>();
    QPointer<ClipboardStore> self(this);
    Scheduler::shared().background([path, result] { *result = readScaled(path, thumbnailPixels); },
                                   [self, name, result] {
                                       if (!self)
                                           return;
                                       // Cleared on success and failure alike; otherwise a picture
                                       // later evicted from the cache would count as loading
                                       // forever and never be read again.
                                       self->m_thumbnailsLoading.remove(name);
                                       if (result->isNull()) {
                                           self->m_thumbnailsFailed.insert(name);
                                           return;
                                       }
                                       self->m_imageCache.insert(name, new QImage(*result),
                                                                 std::max<qsizetype>(1, result->sizeInBytes()));
                                       // Sent after the picture is in the cache, so a listener
                                       // that calls thumbnail() again gets it straight away.
                                       emit self->thumbnailReady(name);
                                   });
    return {};
}

} // namespace tindral
