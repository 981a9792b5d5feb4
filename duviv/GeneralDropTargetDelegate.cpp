/*
 * Turns the contents of a drag into item providers and passes a target's drag events on to its
 * owner's callbacks. Mime data and drag events are both read into a DraggedContent, which
 * fromContent reduces to URLs and text, or to raw data when neither is there. While a drag moves,
 * the delegate reports hover state and position; performDrop clears both, asks whether the drop is
 * wanted and hands over the providers. Unset callbacks are skipped, and an unset accepts refuses
 * the drop.
 */
#include "GeneralDropTargetDelegate.h"

#include "shell/DragEventContent.h"

#include <QMimeData>

namespace tindral {

const QStringList& duvivDropTypes()
{
    static const QStringList types{
        QStringLiteral("text/uri-list"),
        QStringLiteral("text/plain;charset=utf-8"),
        QStringLiteral("text/plain"),
        QStringLiteral("application/octet-stream"),
    };
    return types;
}

bool carriesDuvivDropTypes(const QStringList& formats)
{
    // Files, links and text, and any other data (image bytes and the like): every
    // offered type is some kind of data.
    for (const QString& f : formats)
        if (!f.trimmed().isEmpty())
            return true;
    return false;
}

DropInfo DropInfo::fromMimeData(const QMimeData* data, QPointF location)
{
    return fromContent(DraggedContent::read(data), location);
}

DropInfo DropInfo::fromContent(const DraggedContent& content, QPointF location)
{
    // The same reading as every provider copy: every format of files, links and text, the
    // size limits and the choice of the raw format.
    DropInfo info = fromParts(content.urls, content.text, location);
    // Tests the filtered list, so a drag whose URLs were all invalid and that has no text still
    // gets its raw data.
    if (info.urls.isEmpty() && info.text.isEmpty() && !content.data.isNull()) {
        info.data = content.data;
        info.dataType = content.dataType;
        info.suggestedName = content.suggestedName;
    }
    return info;
}

DropInfo DropInfo::fromDragEvent(const QObject* event, QPointF location)
{
    if (!event)
        return DropInfo{location, {}, {}};
    return fromContent(readDragEvent(event), location);
}

DropInfo DropInfo::urlsAndTextOfDragEvent(const QObject* event)
{
    return event ? fromContent(readDragEventUrlsAndText(event), {}) : DropInfo{};
}

DropInfo DropInfo::fromParts(const QList<QUrl>& urls, const QString& text, QPointF location)
{
    DropInfo info;
    info.location = location;
    for (const QUrl& url : urls)
        if (url.isValid() && !url.isEmpty())
            info.urls.append(url);
    info.text = text;
    return info;
}

QList<ItemProvider> DropInfo::fileProviders() const
{
    QList<ItemProvider> out;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            out.append(ItemProvider{url, {}});
    return out;
}

QList<ItemProvider> DropInfo::allProviders() const
{
    QList<ItemProvider> out;
    for (const QUrl& url : urls)
        out.append(ItemProvider{url, {}});
    // Only one kind comes out: two web links plus the text "abc" give two URL providers, and the
    // text is left out.
    if (out.isEmpty() && !text.isEmpty())
        out.append(ItemProvider{{}, text});
    else if (out.isEmpty() && !data.isNull())
        out.append(ItemProvider{{}, {}, data, dataType, suggestedName, {}});
    return out;
}

QList<ItemProvider> DropInfo::providers() const
{
    // One local file and one web link give a single provider, for the file.
    QList<ItemProvider> files = fileProviders();
    return files.isEmpty() ? allProviders() : files;
}

void GeneralDropTargetDelegate::targeted(bool on)
{
    if (setTargeted)
        setTargeted(on);
}

void GeneralDropTargetDelegate::moved(std::optional<QPointF> location)
{
    if (onMove)
        onMove(location);
}

void GeneralDropTargetDelegate::dropEntered(QPointF location)
{
    targeted(true);
    moved(location);
}

DropOperation GeneralDropTargetDelegate::dropUpdated(QPointF location)
{
    moved(location);
    // The owner is asked again on each move, so the answer can change during a drag.
    return accepting() ? DropOperation::copy : DropOperation::cancel;
}

void GeneralDropTargetDelegate::dropExited()
{
    targeted(false);
    moved(std::nullopt);
}

bool GeneralDropTargetDelegate::performDrop(const DropInfo& info)
{
    // Cleared before the owner is asked, so a refused drop does not leave the target marked as
    // targeted.
    targeted(false);
    moved(std::nullopt);
    if (!accepting())
        return false;
    return onDrop ? onDrop(info.providers(), info.location) : false;
}

} // namespace tindral
