#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace tindral {

// What now playing needs to know of an application.
enum class MediaAppRole {
    spotify,            // the Spotify client
    webKitBrowser,      // a browser of the WebKit family
    chromiumBrowser,    // a browser of the Chromium family
    firefoxBrowser,     // Firefox: plays media, but its MPRIS position cannot always be set
};

// One row of the identity table: a desktop-entry id and its role.
struct MediaApplication {
    QString desktopId;
    MediaAppRole role;
};

// Every application now playing treats specially, by desktop-entry id, in one table.
const QList<MediaApplication>& mediaApplications();
std::optional<MediaAppRole> mediaAppRole(const QString& desktopId);

// Sources for which next and previous skip 15 s instead of changing track: every browser.
bool isBrowserSource(const QString& desktopId);
bool isFirefoxSource(const QString& desktopId);

// The browser a source belongs to, for the preview rule.
enum class BrowserTarget { webKit, chromium };
std::optional<BrowserTarget> browserTarget(const QString& desktopId);

// A page of the YouTube web site that lists videos (home, search, channel), where media
// that plays is an inline preview rather than something the user chose.
bool isYouTubeListingPage(const QUrl& url);

// The preview rule: a browser source whose page address is a YouTube listing page plays a
// preview. Sources other than browsers, untitled states and states without an address are
// never previews.
bool isPreviewPlayback(const QString& desktopId, const QString& title, const QString& pageUrl);

} // namespace tindral
