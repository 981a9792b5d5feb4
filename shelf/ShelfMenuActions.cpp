/*
 * Carries out what is chosen in a tile's context menu. A chosen entry reaches
 * `MenuActionTarget::handle`, which picks one action; most actions then take a fresh snapshot of
 * the shared selection, turn its files into URLs and pass these to the launcher, the clipboard,
 * the file manager or the zip service. Access to a file is opened before it is used and closed
 * afterwards, except that "Copy" keeps it open until the next "Copy". The target dies with its
 * menu, so callbacks that may run later capture values and go back to the shared shelf instead of
 * to `this`.
 */
#include "ShelfMenuActions.h"

#include "platform/Diagnostics.h"
#include "shell/LabelText.h"
#include "shell/SecurityScopedBookmark.h"
#include "shelf/ApplicationLauncher.h"
#include "shelf/ShareBackends.h"
#include "shelf/ShelfDesktop.h"
#include "shelf/ShelfItemViewModel.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"
#include "shelf/TemporaryFileStorageService.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// The flag of the Linux renameat2 call, defined here for C libraries whose headers lack it.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tindral {

// Combines two shared models: the selection decides which items count, the shelf supplies the list
// they are taken from. The result is a copy, so callers may change the shelf while walking it.
QList<ShelfItem> shelfSelectionSnapshot()
{
    return ShelfSelectionModel::shared().selectedItems(ShelfStateViewModel::shared().items());
}

bool renameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    // The kernel tests for an existing target and renames in one step, so no other process can
    // slip a file in between. A separate exists() test before a plain rename would leave that gap.
    if (::syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Kept at once, because later library calls may overwrite errno before the message is built at
    // the end.
    const int code = errno;
    if (code == EXDEV) {
        // Another file system: an exclusive copy, then the original goes.
        QString copyError;
        if (!copyFileExclusive(from, to, &copyError)) {
            if (error)
                *error = copyError;
            return false;
        }
        // The copy is complete here. If the original cannot be deleted, the copy is taken away
        // again, so that a failed rename leaves one file under its old name and not two.
        if (::unlink(a.constData()) != 0) {
            // Read before the second unlink, which may set errno itself and hide the real reason.
            const QString message = QString::fromLocal8Bit(strerror(errno));
            ::unlink(b.constData());
            if (error)
                *error = message;
            return false;
        }
        return true;
    }
    if (error)
        *error = QString::fromLocal8Bit(strerror(code));
    return false;
}

void openShelfItems(const QList<ShelfItem>& items)
{
    ApplicationLauncher& launcher = ApplicationLauncher::shared();
    for (const ShelfItem& item : items) {
        switch (item.kind) {
        case ShelfItemKind::file: {
            // The `break` below leaves only the switch: an item whose bookmark gives no location
            // is passed over and the loop goes on with the next one.
            const ResolvedBookmark r = resolveBookmark(item.bookmark);
            if (!r.url)
                break;
            // Remembered so that the stop call runs only for an access that really started.
            const bool started = startAccessingSecurityScopedResource(*r.url);
            QString error;
            launcher.openDefault(*r.url, &error);
            if (started)
                stopAccessingSecurityScopedResource(*r.url);
            break;
        }
        case ShelfItemKind::text: {
            auto* data = new QMimeData();
            data->setText(item.text);
            ShelfDesktop::shared().setClipboard(data);
            break;
        }
        case ShelfItemKind::link: {
            QString error;
            launcher.openDefault(item.url, &error);
            break;
        }
        }
    }
}

// `m_viewModel` is a QPointer and turns null when the tile's model is deleted while the menu is
// still up, so every use of it tests it first.
MenuActionTarget::MenuActionTarget(ShelfItem item, std::optional<ShareAnchor> view, ShelfItemViewModel* viewModel,
                                   QObject* parent)
    : QObject(parent), m_item(std::move(item)), m_view(std::move(view)), m_viewModel(viewModel)
{
}

// Returned by reference so that the handler can be installed by assignment. One handler serves all
// targets, and it is empty until someone sets it.
MenuActionTarget::ImageActionHandler& MenuActionTarget::imageActionHandler()
{
    static ImageActionHandler handler;
    return handler;
}

// Static because the list must outlast the target: the menu and its target are gone long before
// the copied files are pasted.
QList<QUrl>& MenuActionTarget::copiedSecurityScopedURLs()
{
    static QList<QUrl> urls;
    return urls;
}

// The represented object is tested before the title, since application entries carry the
// application's own name: an application called "Open" must still launch as an application. Titles
// are compared exactly, case and the "…" character included, so a title changed where the menu is
// built must change here too. An unknown title does nothing.
void MenuActionTarget::handle(const QString& title, const QVariant& represented)
{
    if (represented.typeId() == QMetaType::QString && represented.toString() == QLatin1String("__OTHER__"))
        return openWithPanel();
    if (represented.metaType() == QMetaType::fromType<LaunchableApp>())
        return openItems(shelfSelectionSnapshot(), represented.value<LaunchableApp>().id);
    if (title == QLatin1String("Quick Look"))
        return quickLookSelection();
    if (title == QLatin1String("Open"))
        return openShelfItems(shelfSelectionSnapshot());
    if (title == QStringLiteral("Share\u2026")) {
        // The anchor goes along only while it still names a window; otherwise the share starts
        // without one.
        if (m_viewModel)
            m_viewModel->shareSelection(m_view && m_view->window ? m_view : std::nullopt);
        return;
    }
    if (title == QLatin1String("Rename"))
        return renameSelection();
    if (title == QLatin1String("Show in Folder"))
        return showInFinder(shelfSelectionSnapshot());
    if (title == QLatin1String("Copy Path"))
        return copyPathOfSelection();
    if (title == QLatin1String("Copy"))
        return copySelection();
    if (title == QLatin1String("Remove"))
        return removeSelection();
    if (title == QLatin1String("Remove Background") || title == QStringLiteral("Convert Image\u2026") ||
        title == QLatin1String("Create PDF")) {
        // An empty std::function tests false, so these entries do nothing while no handler is
        // installed. Calling it unchecked would throw.
        if (const ImageActionHandler& handler = imageActionHandler())
            handler(title, shelfSelectionSnapshot());
        return;
    }
    if (title == QLatin1String("Compress"))
        return compressSelection();
}

// Files that resolve and links are shown; texts have no location and are left out. A selection of
// a file, a text and a link thus gives two URLs, in shelf order.
void MenuActionTarget::quickLookSelection()
{
    QList<QUrl> urls;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    for (const ShelfItem& item : shelfSelectionSnapshot()) {
        if (item.kind == ShelfItemKind::file) {
            if (const auto url = shelf.resolveURL(item))
                urls << *url;
        } else if (item.kind == ShelfItemKind::link) {
            urls << item.url;
        }
    }
    if (!urls.isEmpty() && m_viewModel && m_viewModel->onQuickLookRequest)
        m_viewModel->onQuickLookRequest(urls);
}

void MenuActionTarget::copyPathOfSelection()
{
    QStringList paths;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    for (const ShelfItem& item : shelfSelectionSnapshot())
        if (item.kind == ShelfItemKind::file)
            if (const auto url = shelf.resolveURL(item))
                paths << url->toLocalFile();
    // Leaves before the clipboard is touched, so a selection without usable files keeps what was
    // copied earlier.
    if (paths.isEmpty())
        return;
    auto* data = new QMimeData();
    data->setText(paths.join(QLatin1Char('\n')));
    ShelfDesktop::shared().setClipboard(data);
}

void MenuActionTarget::removeSelection()
{
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    for (const ShelfItem& item : shelfSelectionSnapshot()) {
        item.cleanupTemporaryFile();
        // The list is read again for each item and matched by id, not by position, because every
        // pass shortens it. Removing the first and third of four items by index would hit the
        // wrong one the second time.
        QList<ShelfItem> next = shelf.items();
        next.removeIf([&](const ShelfItem& i) { return i.id == item.id; });
        shelf.setItems(next);   // saves the store file
    }
}

void MenuActionTarget::copySelection()
{
    const QList<ShelfItem> snapshot = shelfSelectionSnapshot();
    // Closes the accesses held for the previous "Copy". The exchange empties the shared list
    // first, so none of them can be stopped twice, even if this copy finds no files.
    for (const QUrl& url : std::exchange(copiedSecurityScopedURLs(), {}))
        stopAccessingSecurityScopedResource(url);
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    QList<QUrl> urls;
    for (const ShelfItem& item : snapshot)
        if (item.kind == ShelfItemKind::file)
            if (const auto url = shelf.resolveURLNow(item))
                urls << *url;
    auto* data = new QMimeData();
    if (!urls.isEmpty()) {
        // Only URLs whose access started are remembered, which keeps starts and stops in balance
        // at the next "Copy".
        QList<QUrl> started;
        for (const QUrl& url : urls)
            if (startAccessingSecurityScopedResource(url))
                started << url;
        copiedSecurityScopedURLs() = started;
        diag::fileAccess(QStringLiteral("Started security-scoped access for ") + QString::number(started.size()) +
                         QStringLiteral(" copied files"));
        QStringList paths, uris;
        for (const QUrl& url : urls) {
            paths << url.toLocalFile();
            uris << QString::fromUtf8(url.toEncoded());
        }
        data->setUrls(urls);
        data->setData(QStringLiteral("x-special/gnome-copied-files"),
                      (QStringLiteral("copy\n") + uris.join(QLatin1Char('\n'))).toUtf8());
        data->setText(paths.join(QLatin1Char('\n')));
    } else {
        // Reached when no file could be resolved: the selection is empty, holds just texts and
        // links, or its files gave no URL. With at least one file, texts and links are left out of
        // the copy; here the display names stand in for everything.
        if (snapshot.isEmpty()) {
            // The data has not been handed to the clipboard yet, so it is freed here.
            delete data;
            return;
        }
        QStringList names;
        for (const ShelfItem& item : snapshot)
            names << item.displayName();
        data->setText(names.join(QLatin1Char('\n')));
    }
    ShelfDesktop::shared().setClipboard(data);
}

void MenuActionTarget::showInFinder(const QList<ShelfItem>& items)
{
    QList<QUrl> urls;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    for (const ShelfItem& item : items)
        if (item.kind == ShelfItemKind::file)
            if (const auto url = shelf.resolveURLNow(item))
                urls << *url;
    if (urls.isEmpty())
        return;
    // Runs parallel to `urls`: `started[i]` tells whether `urls[i]` must be stopped again. Nothing
    // may be added to or taken from one list alone.
    QList<bool> started;
    for (const QUrl& url : urls)
        started << startAccessingSecurityScopedResource(url);
    ShelfDesktop::shared().showItems(urls);
    for (qsizetype i = 0; i < urls.size(); ++i)
        if (started[i])
            stopAccessingSecurityScopedResource(urls[i]);
}

void MenuActionTarget::compressSelection()
{
    QList<QUrl> urls;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    for (const ShelfItem& item : shelfSelectionSnapshot())
        if (item.kind == ShelfItemKind::file)
            if (const auto url = shelf.resolveURL(item))
                urls << *url;
    if (urls.isEmpty())
        return;
    QStringList paths;
    QList<bool> started;
    for (const QUrl& url : urls) {
        paths << url.toLocalFile();
        started << startAccessingSecurityScopedResource(url);
    }
    // The callback may run when this target is gone, so it owns copies of both lists and never
    // uses `this`. The files stay accessible until it is called.
    TemporaryFileStorageService().createZipArchive(paths, std::nullopt, [urls, started](std::optional<QString> archive) {
        // Comes before the test of the result, so the access ends after a failed archive as well.
        for (qsizetype i = 0; i < urls.size(); ++i)
            if (started[i])
                stopAccessingSecurityScopedResource(urls[i]);
        if (!archive)
            return;
        const BookmarkCreation made = createBookmark(QUrl::fromLocalFile(*archive));
        // Without a bookmark the archive cannot become a shelf item; it is shown in its folder
        // instead, so that the user can still get at it.
        if (!made.ok()) {
            ShelfDesktop::shared().showItems({QUrl::fromLocalFile(*archive)});
            return;
        }
        ShelfStateViewModel::shared().addItems(QList<ShelfItem>{ShelfItem::file(made.data, true)});
    });
}

void MenuActionTarget::renameSelection()
{
    const QList<ShelfItem> snapshot = shelfSelectionSnapshot();
    // A single name can be given to one item only, so an empty or multiple selection is ignored.
    if (snapshot.size() != 1)
        return;
    beginRename(snapshot.first());
}

void MenuActionTarget::beginRename(const ShelfItem& item)
{
    if (item.kind != ShelfItemKind::file)
        return;
    const ResolvedBookmark r = resolveBookmark(item.bookmark);
    if (!r.url)
        return;
    const QUrl url = *r.url;
    // Access spans the whole dialog and is closed in the completion, whether or not a name was
    // chosen.
    const bool started = startAccessingSecurityScopedResource(url);
    // The target dies with its menu: the completion holds only values.
    ShelfDesktop::shared().chooseRenameTarget(
        url.toLocalFile(), m_view ? m_view->window : QPointer<QWindow>(),
        [url, started, item](std::optional<QString> chosen) {
            if (chosen) {
                diag::fileAccess(QStringLiteral("Rename: moving from ") + url.toLocalFile() + QStringLiteral(" to ") +
                                 *chosen + QStringLiteral(" (securityScope=") +
                                 (started ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
                moveFileForRename(url.toLocalFile(), *chosen, item);
            }
            if (started)
                stopAccessingSecurityScopedResource(url);
        });
}

bool MenuActionTarget::moveFileForRename(const QString& from, const QString& to, const ShelfItem& item)
{
    QString error;
    if (!renameNoReplace(from, to, &error)) {
        diag::failure(QStringLiteral("Failed to rename file: ") + error);
        // The file keeps its name; the user hears why.
        const QString oldName = QFileInfo(from).fileName(), newName = QFileInfo(to).fileName();
        // exists() follows symbolic links and is false for one whose target is missing, yet such a
        // link also blocks the rename. isSymLink() catches that case, so the message names the
        // real cause.
        const bool taken = QFileInfo::exists(to) || QFileInfo(to).isSymLink();
        // The names go into one arg() call, which fills all places in a single pass. With chained
        // calls a file named "%2" would itself be replaced.
        const QString text = taken ? QStringLiteral("\u201C%1\u201D could not be renamed: an item named \u201C%2\u201D "
                                                    "already exists there. The file keeps its name.")
                                         .arg(oldName, newName)
                                   : QStringLiteral("\u201C%1\u201D could not be renamed to \u201C%2\u201D: %3")
                                         .arg(oldName, newName, error);
        ShelfDesktop::shared().showWarning(QStringLiteral("Rename File"), text, {});
        return false;
    }
    // The item is found by its id and pointed at the new path. The result tells whether the file
    // was moved: it is true even if no bookmark could be made, and the item then keeps its old
    // one.
    const BookmarkCreation made = createBookmark(QUrl::fromLocalFile(to));
    if (made.ok())
        ShelfStateViewModel::shared().updateBookmark(item.id, made.data);
    return true;
}

void MenuActionTarget::openItems(const QList<ShelfItem>& items, const QString& appId)
{
    QList<QUrl> urls;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    for (const ShelfItem& item : items) {
        if (item.kind == ShelfItemKind::file) {
            if (const auto url = shelf.resolveURL(item))
                urls << *url;
        } else if (item.kind == ShelfItemKind::link) {
            urls << item.url;
        }
    }
    if (urls.isEmpty())
        return;
    QList<bool> started;
    // Links to the web need no file access; the `&&` records false for them, so the loop at the
    // end skips them.
    for (const QUrl& url : urls)
        started << (url.isLocalFile() && startAccessingSecurityScopedResource(url));
    QString error;
    // One launch receives all URLs together, so the application gets the whole selection at once
    // rather than being started for each item.
    if (!ApplicationLauncher::shared().launch(appId, urls, &error))
        diag::failure(QStringLiteral("Failed to open with application: ") + error);
    for (qsizetype i = 0; i < urls.size(); ++i)
        if (started[i])
            stopAccessingSecurityScopedResource(urls[i]);
}

void MenuActionTarget::openWithPanel()
{
    // Works on the tile the menu belongs to, not on the selection as `openItems` does. A text has
    // no location, so the chooser does not open for it.
    std::optional<QUrl> target;
    if (m_item.kind == ShelfItemKind::file)
        target = ShelfStateViewModel::shared().resolveURL(m_item);
    else if (m_item.kind == ShelfItemKind::link)
        target = m_item.url;
    if (!target)
        return;
    ApplicationLauncher& launcher = ApplicationLauncher::shared();
    const QString type = launcher.contentType(*target);
    AppChooserRequest request;
    request.message = QStringLiteral("Choose an application to open the document \"") + singleLineLabel(m_item.displayName()) +
                      QStringLiteral("\".");
    request.applications = launcher.allApplications();
    // Recommendations are only ids into the full list above, so the user can also pick an
    // application that does not declare this type.
    for (const LaunchableApp& app : launcher.applicationsFor(type))
        request.recommended.insert(app.id);
    request.parent = m_view ? m_view->window : QPointer<QWindow>();
    const QUrl url = *target;
    // Captures the URL alone and calls a static method, so the answer can arrive after the menu
    // and this target are gone.
    ShelfDesktop::shared().chooseApplication(request, [url](std::optional<QString> appId, bool always) {
        if (!appId)
            return;
        MenuActionTarget::openWithChosenApplication(*appId, url, always);
    });
}

void MenuActionTarget::openWithChosenApplication(const QString& appId, const QUrl& target, bool alwaysOpenWith)
{
    ApplicationLauncher& launcher = ApplicationLauncher::shared();
    if (alwaysOpenWith) {
        const QString type = launcher.contentType(target);
        QString error;
        // An unknown type skips this step, and a failure is only logged: the file is opened with
        // the chosen application either way.
        if (!type.isEmpty() && !launcher.setDefault(appId, type, &error))
            diag::warning(QStringLiteral("Failed to set default handler for ") + type + QStringLiteral(": ") + error);
    }
    const bool started = target.isLocalFile() && startAccessingSecurityScopedResource(target);
    QString error;
    if (!launcher.launch(appId, {target}, &error))
        diag::failure(QStringLiteral("Failed to open with application: ") + error);
    if (started)
        stopAccessingSecurityScopedResource(target);
}

} // namespace tindral
