/*
 * Sends items to a target chosen beforehand, or through a picker when that target is unknown or
 * declines them. refreshProviders() probes the back ends and fills the offered list, the lookup by
 * id and m_services; share() reads the lookup and presentPicker() reads m_services, so neither
 * knows a target until a refresh has answered. Drops and chosen files both end in share(), which
 * first gives up the former share's file access and then makes its own session the current one.
 * Files written for a drop are tied to that session through deleteWhenDone().
 */
#include "QuickShareService.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "shell/SecurityScopedBookmark.h"
#include "shelf/ShareBackends.h"
#include "shelf/SharePickerMenu.h"
#include "shelf/ShareServiceFinder.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/TemporaryFileStorageService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tindral {

QuickShareService::QuickShareService(QList<ShareBackendPtr> backends, std::shared_ptr<SharePicker> picker,
                                     ChooseFiles chooseFiles, QObject* parent)
    : QObject(parent), m_backends(std::move(backends)), m_picker(std::move(picker)), m_chooseFiles(std::move(chooseFiles))
{
}

QuickShareService::~QuickShareService() = default;

QuickShareService* QuickShareService::createShared()
{
    auto chooseFiles = [](const QString& title, const QString& message) {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setWindowTitle(title);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Share"));
        dialog.setToolTip(message);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (dialog.exec() != QDialog::Accepted)
            return QStringList();
        return dialog.selectedFiles();
    };
    auto* service = new QuickShareService(desktopShareBackends(), std::make_shared<MenuSharePicker>(), chooseFiles);
    // Guards against the service being deleted before the queued refresh runs.
    QPointer<QuickShareService> guard(service);
    Scheduler::shared().soon([guard] {
        if (guard)
            guard->refreshProviders();
    });
    return service;
}

void QuickShareService::setAvailableProviders(QList<QuickShareProvider> providers)
{
    m_providers = std::move(providers);
    emit availableProvidersChanged();
}

void QuickShareService::setPickerOpen(bool open)
{
    if (m_pickerOpen == open)
        return;
    m_pickerOpen = open;
    emit isPickerOpenChanged();
}

// Asks the back ends which targets take a link or a text, then rebuilds the offered list in the
// callback. The callback holds the finder, which therefore lives at least as long as the callback
// does. If the service is gone by then, nothing changes and `done` is not called.
void QuickShareService::refreshProviders(std::function<void()> done)
{
    auto finder = std::make_shared<ShareServiceFinder>(m_backends);
    const ShareItems probe{ShareItem::ofUrl(QUrl(kProbeURL)), ShareItem::ofText(kProbeText)};
    QPointer<QuickShareService> guard(this);
    finder->findApplicableServices(probe, kProbeTimeout, [guard, finder, done](QList<ShareProviderPtr> services) {
        if (!guard)
            return;
        QList<QuickShareProvider> list;
        QList<ShareProviderPtr> kept;
        for (const ShareProviderPtr& service : services) {
            const QByteArray image = service->imageData();
            QuickShareProvider p{service->title(), image.isEmpty() ? std::nullopt : std::optional(image),
                                 service->canPerform({ShareItem::ofText(kProbeText)})};
            // Only a provider equal in title, picture and text support counts as a duplicate.
            if (list.contains(p))
                continue;
            list << p;
            kept << service;
            // Entries of earlier refreshes stay, so an id that this refresh misses still leads to
            // its former target.
            guard->m_cachedServices.insert(p.id, service);
        }
        // Moves that entry to the front and keeps the order of the others: [A, AirDrop, B] becomes
        // [AirDrop, A, B]. m_services keeps the order in which the targets were found.
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].id == QLatin1String("AirDrop")) {
                list.move(i, 0);
                break;
            }
        // Added to the offered list alone, not to the lookup, so share() finds no target behind it
        // and turns to the picker.
        const QuickShareProvider menu = QuickShareProvider::systemShareMenu();
        if (std::none_of(list.begin(), list.end(), [&](const QuickShareProvider& p) { return p.id == menu.id; }))
            list << menu;
        // Set before the signal goes out, so a listener that shares at once already works with the
        // new targets.
        guard->m_services = kept;
        guard->setAvailableProviders(list);
        if (done)
            done();
    });
}

QuickShareProvider QuickShareService::defaultProvider()
{
    const auto& providers = shared().availableProviders();
    for (const QuickShareProvider& p : providers)
        if (p.id == QLatin1String("AirDrop"))
            return p;
    if (!providers.isEmpty())
        return providers.first();
    return QuickShareProvider::systemShareMenu();
}

// Runs the modal file dialog between beginSharing() and endSharing(). The dialog spins its own
// event loop, so a second call can arrive while it is open; the flag turns that call away. Without
// a chooser the result is the same as a cancelled dialog.
void QuickShareService::pickFilesAndShare(const QuickShareProvider& provider, const std::optional<ShareAnchor>& anchor)
{
    if (m_pickerOpen) {
        diag::warning(QStringLiteral("QuickShareService: File picker already open"));
        return;
    }
    setPickerOpen(true);
    SharingStateManager::shared().beginSharing();
    const QStringList files = m_chooseFiles ? m_chooseFiles(QStringLiteral("Select Files for ") + provider.id,
                                                            QStringLiteral("Choose files to share via ") + provider.id)
                                            : QStringList();
    if (!files.isEmpty()) {
        ShareItems items;
        for (const QString& f : files)
            items << ShareItem::ofUrl(QUrl::fromLocalFile(f));
        QPointer<QuickShareService> guard(this);
        // Queued, so the share starts after the picker is marked closed and endSharing() has run
        // below. Everything it needs is captured by value.
        Scheduler::shared().soon([guard, items, provider, anchor] {
            if (guard)
                guard->share(items, provider, anchor);
        });
    }
    setPickerOpen(false);
    SharingStateManager::shared().endSharing();
}

void QuickShareService::stopSharingAccess()
{
    diag::plain(QStringLiteral("Stopping sharing access to URLs"));
    // The list is emptied before the first release, so a repeated call finds nothing and no
    // location is released twice.
    for (const QUrl& url : std::exchange(m_accessingURLs, {}))
        stopAccessingSecurityScopedResource(url);
}

// Opens access to the files, makes a session the current one and starts the target, or shows the
// picker when the target is unknown or declines the items. The caller gets the session in each
// case, even when neither was started, and can tell from its flags whether it began.
SharingSession QuickShareService::share(const ShareItems& items, const QuickShareProvider& provider,
                                        const std::optional<ShareAnchor>& anchor)
{
    stopSharingAccess();
    QList<QUrl> accessing;
    // A file whose access does not start is still handed to the target; it is just not recorded,
    // as there is nothing to stop later.
    for (const ShareItem& item : items)
        if (item.isFile() && startAccessingSecurityScopedResource(item.url))
            accessing << item.url;
    m_accessingURLs = accessing;

    // The end of this session releases only what this session holds: a newer share keeps
    // its own delegate and file access.
    QPointer<QuickShareService> guard(this);
    auto session = SharingStateManager::shared().makeLifecycleDelegate();
    // Weak, because the session owns this callback: a strong pointer to itself would keep it alive
    // forever.
    std::weak_ptr<SharingLifecycleDelegate> weak = session;
    session->onEnd = [guard, weak, previous = session->onEnd] {
        // A newer share already stopped this one's access and holds its own.
        if (guard && guard->m_lifecycleDelegate && guard->m_lifecycleDelegate == weak.lock()) {
            guard->m_lifecycleDelegate.reset();
            guard->stopSharingAccess();
        }
        // A callback the session came with still runs, even when a newer share has become the
        // current one.
        if (previous)
            previous();
    };
    m_lifecycleDelegate = session;

    const ShareProviderPtr service = m_cachedServices.value(provider.id);
    if (service && service->canPerform(items)) {
        // The flag is set before onBegin(), which is thus called once for this start, and
        // deleteWhenDone() later reads it to see that the session began.
        if (!session->serviceInProgress) {
            session->serviceInProgress = true;
            session->onBegin();
            session->startTimeout();
        }
        service->perform(items, session, anchor);
        return session;
    }

    if (!anchor || !m_picker)
        return session;   // nothing shown, never counted
    if (!session->pickerActive) {
        session->pickerActive = true;
        session->onBegin();
    }
    presentPicker(items, session, *anchor);
    return session;
}

// Offers the targets of the latest refresh that take the whole item set. Without a picker, the
// session hears the same as when the user chooses nothing, so a begun session is not left waiting.
void QuickShareService::presentPicker(const ShareItems& items, const SharingSession& session, const ShareAnchor& anchor)
{
    QList<ShareProviderPtr> takers;
    for (const ShareProviderPtr& s : m_services)
        if (s->canPerform(items))
            takers << s;
    if (!m_picker) {
        session->pickerDidChooseService(false);
        return;
    }
    std::optional<ShareAnchor> where = anchor;
    // The callback keeps the session and copies of the items and anchor, so they outlast this call
    // until the menu answers.
    m_picker->show(items, takers, anchor, [session, items, where](ShareProviderPtr chosen) {
        if (!chosen) {
            session->pickerDidChooseService(false);
            return;
        }
        session->pickerDidChooseService(true);
        chosen->perform(items, session, where);
    });
}

// Removes a file made for a share, at once or when the session completes. It must be called after
// share() has returned, since the session's flags are set there; a null session counts as never
// begun.
void QuickShareService::deleteWhenDone(const SharingSession& session, const QString& path)
{
    auto remove = [path] { TemporaryFileStorageService().removeTemporaryFile(path); };
    // A session that never began (no anchor for the picker) never ends: nothing reads it.
    if (!session || (!session->pickerActive && !session->serviceInProgress && !session->childrenRunning()))
        remove();
    else
        session->afterCompletion(remove);
}

// Sorts the dropped pieces into locations and one text, then shares one or the other. Each piece
// gives at most one thing, tried in the order location, text, promised file, raw data. A text wins
// over everything else: a link, some raw data and the text "hi" dropped together share just "hi".
void QuickShareService::shareDroppedItems(const QList<ItemProvider>& providers, const QuickShareProvider& provider,
                                          const std::optional<ShareAnchor>& anchor)
{
    ShareItems urls;
    std::optional<QString> text;
    QStringList madeFiles;
    TemporaryFileStorageService storage;
    for (const ItemProvider& p : providers) {
        if (p.url.isValid() && !p.url.scheme().isEmpty()) {
            if (p.url.isLocalFile()) {
                // The shelf's own location comes from a bookmark; a file that is not on the shelf
                // goes out under its dropped location.
                const std::optional<QUrl> onShelf = resolveShelfURL(p.url);
                urls << ShareItem::ofUrl(onShelf.value_or(p.url));
            } else {
                urls << ShareItem::ofUrl(p.url);
            }
            continue;
        }
        // Later texts are not taken, but such a piece can still give its promised file or data.
        if (!text && !p.text.isNull()) {
            text = p.text;
            continue;
        }
        if (p.promisedFile.isValid() && p.promisedFile.isLocalFile()) {
            const std::optional<QUrl> onShelf = resolveShelfURL(p.promisedFile);
            urls << ShareItem::ofUrl(onShelf.value_or(p.promisedFile));
            continue;
        }
        if (!p.data.isEmpty()) {
            const std::optional<QString> name = p.suggestedName.isEmpty() ? std::nullopt : std::optional(p.suggestedName);
            if (const auto made = storage.createTempFileNow(TempFileType::data(p.data, name))) {
                madeFiles << *made;
                urls << ShareItem::ofUrl(QUrl::fromLocalFile(*made));
            }
        }
    }

    if (text) {
        // The locations are not shared when there is a text, so no session would ever delete these
        // files.
        for (const QString& f : madeFiles)
            storage.removeTemporaryFile(f);
        if (provider.supportsRawText) {
            share({ShareItem::ofText(*text)}, provider, anchor);
            return;
        }
        const std::optional<QString> file = storage.createTempFileNow(TempFileType::text(*text));
        // If the text file cannot be written, the text itself is shared; a target that declines it
        // leads to the picker.
        if (!file) {
            share({ShareItem::ofText(*text)}, provider, anchor);
            return;
        }
        deleteWhenDone(share({ShareItem::ofUrl(QUrl::fromLocalFile(*file))}, provider, anchor), *file);
        return;
    }
    if (urls.isEmpty())
        return;
    const SharingSession session = share(urls, provider, anchor);
    // The made files went out in one share, so they all wait for the same session.
    for (const QString& f : madeFiles)
        deleteWhenDone(session, f);
}

// Walks the shelf's file items until one resolves to the wanted path. Both paths are cleaned
// first, so "/a/./b//c" matches "/a/b/c"; the comparison is on text and does not follow symbolic
// links. No match gives nullopt, and shareDroppedItems() then uses the dropped location.
std::optional<QUrl> QuickShareService::resolveShelfURL(const QUrl& url)
{
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    // A copy of the list, because updateBookmark() below may change the shelf while the loop runs.
    const QList<ShelfItem> items = shelf.items();
    const QString wanted = QDir::cleanPath(url.toLocalFile());
    for (const ShelfItem& item : items) {
        if (item.kind != ShelfItemKind::file)
            continue;
        const ResolvedBookmark r = resolveBookmark(item.bookmark);
        // Done before the comparison, so stale bookmarks of items that do not match are renewed
        // too; items after the match are not looked at.
        if (r.replacement && *r.replacement != item.bookmark) {
            diag::plain(QStringLiteral("Bookmark for ") + item.id.toString(QUuid::WithoutBraces) +
                        QStringLiteral(" stale; refreshing"));
            shelf.updateBookmark(item.id, *r.replacement);
        }
        if (r.url && QDir::cleanPath(r.url->toLocalFile()) == wanted)
            return r.url;
    }
    diag::failure(QStringLiteral("Failed to resolve bookmark for shelf item"));
    return std::nullopt;
}

} // namespace tindral
