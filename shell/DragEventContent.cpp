/*
 * Wraps a drag event object in a QMimeData adapter and passes it to DraggedContent::read together
 * with a callback that fetches the bytes of one format. On the xcb platform the callback tries the
 * X11 source first and turns to the event when that gives no answer; on other platforms it asks
 * the event directly. The adapter holds a plain pointer to the event and is a local of each entry
 * point, so the event must outlive the call.
 */
#include "DragEventContent.h"

#include "platform/Diagnostics.h"
#include "platform/X11DragData.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QVariant>
#include <QWindow>

namespace tindral {

namespace {

// A drag event's data as QMimeData, fetched format by format only when asked (so the one
// raw format the copy picks is the only one read).
class DragEventMimeData : public QMimeData {
public:
    explicit DragEventMimeData(const QObject* event) : m_event(event) {}
    QStringList formats() const override
    {
        // An event without a `formats` property yields an invalid QVariant, which converts to an
        // empty list.
        return m_event ? m_event->property("formats").toStringList() : QStringList();
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        if (!m_event || !hasFormat(format))
            return {};
        QByteArray bytes;
        // A direct call is needed because the result is returned through `bytes`. The method is
        // looked up by name at run time, so an event that lacks it fails here and gives an invalid
        // QVariant.
        if (!QMetaObject::invokeMethod(const_cast<QObject*>(m_event), "getDataAsArrayBuffer", Qt::DirectConnection,
                                       Q_RETURN_ARG(QByteArray, bytes), Q_ARG(QString, format)))
            return {};
        return bytes;
    }

private:
    const QObject* m_event;
};

std::optional<QByteArray> readFromSource(const DragEventMimeData& data, const QString& format)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // topLevelAt gives null when the pointer is over none of this program's windows; 0 is then
        // passed as the window.
        const QWindow* over = QGuiApplication::topLevelAt(QCursor::pos());
        const auto read =
                x11::readDragData(format, ItemProvider::kMaxDataBytes, 5000, over ? quintptr(over->winId()) : 0);
        if (read) {
            switch (read->result) {
            case x11::DragDataRead::Result::ok:
                return read->bytes;
            // Returns instead of falling through, since the read through the event below has no
            // size limit. A reported size of 78643200 bytes is logged as 75.0 MiB.
            case x11::DragDataRead::Result::tooLarge:
                diag::warning(QStringLiteral("Dropped data (") + format + QStringLiteral(") of ") +
                              QString::number(double(read->size) / (1024.0 * 1024.0), 'f', 1) +
                              QStringLiteral(" MiB or more is over the limit of ") +
                              QString::number(ItemProvider::kMaxDataBytes / (1024 * 1024)) +
                              QStringLiteral(" MiB; not read"));
                return std::nullopt;
            // Leaves the switch, so the event is asked, just as when `read` itself is empty.
            case x11::DragDataRead::Result::unavailable:
                break;
            }
        }
    }
    return data.data(format);
}

// The comparison is case-sensitive: "text/uri-list" and "STRING" pass, "image/png" does not.
bool isUrlOrTextFormat(const QString& format)
{
    return format.startsWith(QLatin1String("text/")) || format == QLatin1String("_NETSCAPE_URL") ||
           format == QLatin1String("x-special/gnome-copied-files") || format == QLatin1String("UTF8_STRING") ||
           format == QLatin1String("STRING") || format == QLatin1String("TEXT");
}

} // namespace

DraggedContent readDragEvent(const QObject* event)
{
    if (!event)
        return {};
    const DragEventMimeData data(event);
    return DraggedContent::read(&data, [&data](const QString& format) { return readFromSource(data, format); });
}

DraggedContent readDragEventUrlsAndText(const QObject* event)
{
    if (!event)
        return {};
    const DragEventMimeData data(event);
    return DraggedContent::read(&data, [&data](const QString& format) -> std::optional<QByteArray> {
        if (isUrlOrTextFormat(format))
            return readFromSource(data, format);
        // Refused before any source is asked, so a picture passing over a target is not
        // transferred.
        return std::nullopt;
    });
}

} // namespace tindral
