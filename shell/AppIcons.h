#pragma once

#include "platform/IconPixmap.h"

#include <QIcon>
#include <QQuickImageProvider>
#include <QString>
#include <optional>

namespace tindral {

// Icons of installed applications, by desktop-entry id ("org.gnome.Nautilus" or
// "firefox-esr.desktop"): the entry's Icon= from the XDG application folders, through the
// icon theme.

// The .desktop file of an installed, not hidden application; empty when there is none.
QString desktopEntryPath(const QString& desktopId);
// The Icon= of a desktop entry file (a theme name or an absolute path), when it resolves.
std::optional<QIcon> desktopEntryIcon(const QString& path);

// The application's icon, nullopt when no such application is installed (an installed one
// without a usable icon gets the generic application icon).
std::optional<QIcon> appIcon(const QString& desktopId);
// The application's icon, or the generic application icon.
QIcon appIconImage(const QString& desktopId);
QIcon genericApplicationIcon();

// "image://appicon/<desktop id>" for QML: 256 × 256 unless another size is asked for.
class AppIconProvider : public QQuickImageProvider {
public:
    AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tindral
