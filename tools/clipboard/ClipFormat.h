#pragma once

#include "ClipItem.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>
#include <functional>
#include <optional>

namespace tindral {

class ClipboardStore;

// The texts and colours the clipboard's cards show, computed without a view.
namespace clipformat {

// The card's title: "Text", "Link", "Colour", "Image"; for files "Folder", the one file's
// extension in upper case ("PDF"), "File", or "<n> Files".
QString clipTitle(const ClipItem& item);
// The footer line: a link's host without "www.", the colour code, "1920 × 1080", a file's
// size (SI units) or its folder's name, "<n> characters".
QString clipDetail(const ClipItem& item, const QLocale& locale = QLocale());
// "Just now", "5m ago", "3h ago", "Yesterday", the weekday, or day and short month.
QString clipAgeText(const QDateTime& since, const QDateTime& now, const QLocale& locale = QLocale(),
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

// The fixed colour of each kind, for entries without a source application.
QColor kindTint(ClipKind kind);
// The clipboard's green (the live dots, the copied mark).
QColor clipLiveGreen();
// A colour from an application icon: a saturation-weighted average of its opaque pixels,
// kept bright enough for white text; nullopt when the icon has no mostly opaque pixel.
std::optional<QColor> dominantIconColor(const QImage& icon);
// What the cards show of an application: its icon drawn 56 px wide (the generic program
// icon for one not installed) and its icon's colour (none for one not installed). Looked up
// once per application per run, found or not (main thread), so the cards that show it, and
// each card made again, read no folder and no icon theme.
struct AppLook {
    QImage icon;
    std::optional<QColor> colour;
};
const AppLook& appLook(const QString& desktopId);
// Where the looks come from (tests): an application's icon, none when it is not installed;
// an empty function for the installed applications. The looks found so far are forgotten.
void setAppIconSource(std::function<std::optional<QIcon>(const QString&)> source);
// The colour of an application's icon (appLook); nullopt without an id or an installed
// application.
std::optional<QColor> appAccentColor(const std::optional<QString>& desktopId);
// The entry's header colour: its application's, else its kind's.
QColor accentColor(const ClipItem& item);

// "#RGB", "#RRGGBB" or "#RRGGBBAA" (the hash optional) to a colour.
std::optional<QColor> colorFromHex(const QString& code);
// A link's path and query as shown under its host ("/" alone gives "").
QString linkPathText(const QUrl& url);
// A link's host as shown: percent-encoded, every "www." removed; "" without one.
QString linkHost(const QString& text);
// Text set in the monospaced font: it holds "{", "};" or "=>", or starts "import " or "$ ".
bool looksLikeCode(const QString& trimmedText);
// The start of a text entry as shown: trimmed, its first 600 characters.
QString previewText(const ClipItem& item);

} // namespace clipformat
} // namespace tindral
