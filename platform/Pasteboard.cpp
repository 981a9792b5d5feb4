#include "Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tindral {

Pasteboard* Pasteboard::createShared()
{
    return new QtPasteboard();
}

QtPasteboard::QtPasteboard(QObject* parent) : Pasteboard(parent)
{
    if (!qGuiApp)
        return;
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        ++m_changeCount;
        emit changed();
    });
}

QStringList QtPasteboard::formats() const
{
    if (!qGuiApp)
        return {};
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? mime->formats() : QStringList{};
}

QByteArray QtPasteboard::data(const QString& format) const
{
    if (!qGuiApp)
        return {};
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? mime->data(format) : QByteArray{};
}

void QtPasteboard::write(QMimeData* data)
{
    if (!qGuiApp) {
        delete data;
        return;
    }
    // The change signal bumps the count as the new owner is set.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

bool QtPasteboard::notifiesChanges() const
{
    // The xcb clipboard follows other owners through XFixes; the offscreen and minimal
    // platforms only see this process's own writes. Wayland's Qt clipboard follows the
    // compositor's data offers while a window of ours is focused, which is not enough.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool QtPasteboard::isOwnContent() const
{
    return qGuiApp && QGuiApplication::clipboard()->ownsClipboard();
}

} // namespace tindral
