#include "GeneralDropTargetDelegate.h"

#include "platform/Diagnostics.h"
#include "platform/X11DragData.h"

#include <QGuiApplication>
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
    if (info.urls.isEmpty() && info.text.isEmpty() && !content.data.isNull()) {
        info.data = content.data;
        info.dataType = content.dataType;
        info.suggestedName = content.suggestedName;
    }
    return info;
}

namespace {

// A drag event's data as QMimeData, fetched format by format only when asked (so the one
// raw format the copy picks is the only one read).
class DragEventMimeData : public QMimeData {
public:
    explicit DragEventMimeData(const QObject* event) : m_event(event) {}
    QStringList formats() const override
    {
        return m_event ? m_event->property("formats").toStringList() : QStringList();
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        if (!m_event || !hasFormat(format))
            return {};
        QByteArray bytes;
        if (!QMetaObject::invokeMethod(const_cast<QObject*>(m_event), "getDataAsArrayBuffer", Qt::DirectConnection,
                                       Q_RETURN_ARG(QByteArray, bytes), Q_ARG(QString, format)))
            return {};
        return bytes;
    }

private:
    const QObject* m_event;
};

} // namespace

DropInfo DropInfo::fromDragEvent(const QObject* event, QPointF location)
{
    if (!event)
        return DropInfo{location, {}, {}};
    const DragEventMimeData data(event);
    // Raw data comes from another program's drag on X11 straight from its source, so that a
    // size over the limit is refused before it is read (and a transfer stops at the limit);
    // elsewhere, and for this application's own drags, through the event.
    const DraggedContent::RawReader readRaw = [&data](const QString& format) -> std::optional<QByteArray> {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (const auto read = x11::readDragData(format, ItemProvider::kMaxDataBytes)) {
                switch (read->result) {
                case x11::DragDataRead::Result::ok:
                    return read->bytes;
                case x11::DragDataRead::Result::tooLarge:
                    diag::warning(QStringLiteral("Dropped data (") + format + QStringLiteral(") of ") +
                                  QString::number(double(read->size) / (1024.0 * 1024.0), 'f', 1) +
                                  QStringLiteral(" MiB or more is over the limit of ") +
                                  QString::number(ItemProvider::kMaxDataBytes / (1024 * 1024)) +
                                  QStringLiteral(" MiB; not read"));
                    return std::nullopt;
                case x11::DragDataRead::Result::unavailable:
                    break;
                }
            }
        }
        return data.data(format);
    };
    return fromContent(DraggedContent::read(&data, readRaw), location);
}

DropInfo DropInfo::urlsAndTextOfDragEvent(const QObject* event)
{
    if (!event)
        return {};
    const DragEventMimeData data(event);
    return fromContent(DraggedContent::read(&data, [](const QString&) { return std::optional<QByteArray>(); }), {});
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
    if (out.isEmpty() && !text.isEmpty())
        out.append(ItemProvider{{}, text});
    else if (out.isEmpty() && !data.isNull())
        out.append(ItemProvider{{}, {}, data, dataType, suggestedName, {}});
    return out;
}

QList<ItemProvider> DropInfo::providers() const
{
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
    return accepting() ? DropOperation::copy : DropOperation::cancel;
}

void GeneralDropTargetDelegate::dropExited()
{
    targeted(false);
    moved(std::nullopt);
}

bool GeneralDropTargetDelegate::performDrop(const DropInfo& info)
{
    targeted(false);
    moved(std::nullopt);
    if (!accepting())
        return false;
    return onDrop ? onDrop(info.providers(), info.location) : false;
}

} // namespace tindral
