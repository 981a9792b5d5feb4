/*
 * Runs the image actions on shelf items and brings their results back to the shelf. An action
 * first collects picture paths through pictures(), then run() starts access to them and hands them
 * to the image service together with a completion callback. That callback stops the access, then
 * either adds the new file to the shelf or logs the failure and shows an alert. What a running
 * action needs is copied into its lambdas, including a shared pointer to the UI, so
 * ShelfImageActions may be destroyed in the meantime.
 */
#include "ShelfImageActions.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "shelf/ImageConversionDialog.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"
#include "shell/SecurityScopedBookmark.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QSet>
#include <QUuid>

namespace tindral {

// ---- the widget alerts and dialog ---------------------------------------------------------

QWindow* WidgetShelfImageActionsUi::parentWindow() const
{
    // The pointer also turns null when the window is destroyed, and then the focused window, if
    // there is one, takes its place.
    return m_parent ? m_parent.data() : QGuiApplication::focusWindow();
}

void WidgetShelfImageActionsUi::showErrorAlert(const QString& title, const QString& message)
{
    // The title goes in as the box's main text; the window title stays empty.
    QMessageBox box(QMessageBox::Warning, QString(), title, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(message);
    // Creates the native window now, since windowHandle() is null without it.
    box.winId();
    if (QWindow* parent = parentWindow(); parent && box.windowHandle())
        box.windowHandle()->setTransientParent(parent);
    // Runs a nested event loop until the box is dismissed, so other main-thread events are still
    // handled before this returns.
    box.exec();
}

std::optional<ImageConversionOptions> WidgetShelfImageActionsUi::askConversionOptions()
{
    return ImageConversionDialog::ask(parentWindow());
}

// ---- the actions --------------------------------------------------------------------------

namespace {

enum class Operation { removeBackground, convertImage, createPDF };

// The two texts of a failed operation: a log prefix, completed by the error description, and the
// heading of the alert.
struct FailureText {
    QString printed;
    QString alertTitle;
};

FailureText failureText(Operation op)
{
    switch (op) {
    case Operation::removeBackground:
        return {QStringLiteral("❌ Failed to remove background: "), QStringLiteral("Background Removal Failed")};
    case Operation::convertImage:
        return {QStringLiteral("❌ Failed to convert image: "), QStringLiteral("Image Conversion Failed")};
    case Operation::createPDF:
        return {QStringLiteral("❌ Failed to create PDF: "), QStringLiteral("PDF Creation Failed")};
    }
    return {};
}

// Holds the inputs' access while the work runs on a worker, then, back on the main thread,
// stops it and adds the result to the shelf or reports the failure. Touches nothing of the
// menu's model, which may be gone by then.
void run(Operation op, const QStringList& pictures, const ImageConversionOptions& options,
         std::shared_ptr<ShelfImageActionsUi> ui)
{
    // The two lists run in parallel: started[i] tells whether access to urls[i] began and so has
    // to be stopped.
    QList<QUrl> urls;
    QList<bool> started;
    for (const QString& path : pictures) {
        urls.append(QUrl::fromLocalFile(path));
        started.append(startAccessingSecurityScopedResource(urls.last()));
    }
    auto finish = [op, urls, started, ui](const ImageProcessingResult& result) {
        // First, so that it happens on success and failure alike and access is not held while the
        // modal alert waits for the user.
        ShelfImageActions::stopSecurityScopedAccess(urls, started);
        if (result.ok()) {
            const BookmarkCreation made = createBookmark(QUrl::fromLocalFile(result.path));
            if (!made.ok())
                return;   // the result stays in the temporary storage, off the shelf
            // The flag marks the file as temporary, which lets the shelf treat it as its own
            // product rather than a user's file.
            ShelfStateViewModel::shared().addItems(QList<ShelfItem>{ShelfItem::file(made.data, true)});
            return;
        }
        const FailureText text = failureText(op);
        diag::plain(text.printed + result.errorDescription);
        if (ui)
            ui->showErrorAlert(text.alertTitle, result.errorDescription);
    };
    const ImageProcessingService& service = ImageProcessingService::shared();
    switch (op) {
    case Operation::removeBackground:
        // first() needs a non-empty list; the callers check for that before calling run().
        service.removeBackground(pictures.first(), std::move(finish));
        break;
    case Operation::convertImage:
        service.convertImage(pictures.first(), options, std::move(finish));
        break;
    case Operation::createPDF:
        service.createPDF(pictures, std::nullopt, std::move(finish));
        break;
    }
}

} // namespace

ShelfImageActions::ShelfImageActions(QObject* parent) : QObject(parent) {}

void ShelfImageActions::setItemIds(const QStringList& ids)
{
    // Setting equal ids emits nothing, which spares bindings a needless update.
    if (ids == m_itemIds)
        return;
    m_itemIds = ids;
    emit itemIdsChanged();
}

void ShelfImageActions::setWindow(QWindow* window)
{
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
}

std::shared_ptr<ShelfImageActionsUi> ShelfImageActions::ui() const
{
    if (m_ui)
        return m_ui;
    // Made anew for each call, so it takes the window set at that moment.
    return std::make_shared<WidgetShelfImageActionsUi>(m_window);
}

QStringList ShelfImageActions::pictures() const
{
    ShelfStateViewModel& state = ShelfStateViewModel::shared();
    const QList<ShelfItem> items = state.items();
    QList<ShelfItem> chosen;
    if (m_itemIds.isEmpty()) {
        chosen = ShelfSelectionModel::shared().selectedItems(items);
    } else {
        // Walking the shelf and testing membership gives shelf order whatever the order of the
        // ids: ids C, A on a shelf A, B, C yield A, C. Repeated ids count once, and ids no longer
        // on the shelf drop out.
        QSet<QUuid> wanted;
        for (const QString& id : m_itemIds)
            wanted.insert(QUuid::fromString(id));
        for (const ShelfItem& item : items)
            if (wanted.contains(item.id))
                chosen.append(item);
    }
    QStringList out;
    for (const ShelfItem& item : chosen) {
        if (item.kind != ShelfItemKind::file)
            continue;
        const std::optional<QUrl> url = state.resolveURL(item);
        if (url && url->isLocalFile() && ImageProcessingService::isImageFile(url->toLocalFile()))
            out.append(url->toLocalFile());
    }
    return out;
}

bool ShelfImageActions::hasPictures() const
{
    // Resolves the chosen file items on each call, so it costs more than a plain getter.
    return !pictures().isEmpty();
}

void ShelfImageActions::removeBackgroundForSelection()
{
    // Later pictures are ignored: with three selected, mid(0, 1) passes on the first.
    const QStringList found = pictures();
    if (!found.isEmpty())
        run(Operation::removeBackground, found.mid(0, 1), {}, ui());
}

void ShelfImageActions::showConvertImageDialog()
{
    const QStringList found = pictures();
    if (found.isEmpty())
        return;
    // After the menu has closed: the dialog runs its own loop.
    Scheduler::shared().soon([picture = found.first(), ui = ui()] {
        // Uses just the captured path and UI, because the model may be deleted before this turn
        // comes. The picture is the one found at the click, even if the selection has changed
        // since. Cancelling returns no options, and access is not started.
        const std::optional<ImageConversionOptions> options = ui->askConversionOptions();
        if (options)
            run(Operation::convertImage, {picture}, *options, ui);
    });
}

void ShelfImageActions::createPDFFromSelection()
{
    const QStringList found = pictures();
    if (!found.isEmpty())
        run(Operation::createPDF, found, {}, ui());
}

void ShelfImageActions::stopSecurityScopedAccess(const QList<QUrl>& urls, const QList<bool>& started)
{
    // Guards against lists of different length: with three URLs and two flags, the third URL is
    // left alone.
    const qsizetype n = std::min(urls.size(), started.size());
    for (qsizetype i = 0; i < n; ++i)
        if (started[i])
            stopAccessingSecurityScopedResource(urls[i]);
}

} // namespace tindral
