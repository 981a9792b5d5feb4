/*
 * Sorts applications into roles by desktop-entry id, and decides whether a browser is merely
 * playing a preview. The questions about an id go through mediaAppRole, which searches the one
 * table, so an application becomes known to them by its row there. isPreviewPlayback joins the two
 * halves: the browser family from the table and the kind of page from the address.
 */
#include "MediaApplications.h"

namespace tindral {

const QList<MediaApplication>& mediaApplications()
{
    static const QList<MediaApplication> table{
        {QStringLiteral("spotify"), MediaAppRole::spotify},
        {QStringLiteral("com.spotify.Client"), MediaAppRole::spotify},
        {QStringLiteral("org.gnome.Epiphany"), MediaAppRole::webKitBrowser},
        {QStringLiteral("epiphany"), MediaAppRole::webKitBrowser},
        {QStringLiteral("chromium"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("google-chrome"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("google-chrome-beta"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("google-chrome-unstable"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("brave-browser"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("com.brave.Browser"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("microsoft-edge"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("opera"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("vivaldi-stable"), MediaAppRole::chromiumBrowser},
        {QStringLiteral("firefox"), MediaAppRole::firefoxBrowser},
        {QStringLiteral("firefox-esr"), MediaAppRole::firefoxBrowser},
        {QStringLiteral("org.mozilla.firefox"), MediaAppRole::firefoxBrowser},
    };
    return table;
}

// The match is exact and case-sensitive; an id that is not in the table has no role.
std::optional<MediaAppRole> mediaAppRole(const QString& desktopId)
{
    for (const MediaApplication& app : mediaApplications())
        if (app.desktopId == desktopId)
            return app.role;
    return std::nullopt;
}

bool isBrowserSource(const QString& desktopId)
{
    const auto role = mediaAppRole(desktopId);
    // Each role but spotify counts as a browser, so a new role for another kind of player has to
    // be excluded here.
    return role && *role != MediaAppRole::spotify;
}

bool isFirefoxSource(const QString& desktopId)
{
    return mediaAppRole(desktopId) == MediaAppRole::firefoxBrowser;
}

std::optional<BrowserTarget> browserTarget(const QString& desktopId)
{
    // An unknown id borrows the spotify role only to reach the default branch and give nullopt.
    switch (mediaAppRole(desktopId).value_or(MediaAppRole::spotify)) {
    case MediaAppRole::webKitBrowser:
        return BrowserTarget::webKit;
    case MediaAppRole::chromiumBrowser:
        return BrowserTarget::chromium;
    default:
        return std::nullopt;   // Firefox has no tab scripting either way
    }
}

// Works by exclusion: on the three hosts below, a path is a listing unless it starts like a
// video's. "/" and "/feed/subscriptions" are listings, "/watch" and "/shorts/abc" are not. Other
// hosts, music.youtube.com among them, never count.
bool isYouTubeListingPage(const QUrl& url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    static const QStringList hosts{QStringLiteral("youtube.com"), QStringLiteral("www.youtube.com"),
                                   QStringLiteral("m.youtube.com")};
    if (!hosts.contains(host))
        return false;
    const QString path = url.path().toLower();
    for (const char* prefix : {"/watch", "/shorts/", "/live/", "/embed/"})
        if (path.startsWith(QLatin1String(prefix)))
            return false;
    return true;
}

bool isPreviewPlayback(const QString& desktopId, const QString& title, const QString& pageUrl)
{
    // browserTarget gives nothing for Firefox, so its pages are never taken for previews.
    if (!browserTarget(desktopId) || title.isEmpty() || pageUrl.isEmpty())
        return false;
    const QUrl url(pageUrl);
    return url.isValid() && isYouTubeListingPage(url);
}

} // namespace tindral
