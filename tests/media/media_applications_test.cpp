/*
 * Tables check how a player's identifier and a page address are classified: browser or not, which
 * browser target, YouTube listing page or not. The closing checks cover the preview rule, which
 * draws on the identifier, the title and the address together.
 */
#include "media/MediaApplications.h"

#include <gtest/gtest.h>

using namespace tindral;

TEST(MediaApplications, ClassificationTable)
{
    struct Row {
        const char* id;
        bool browser;          // next and previous skip 15 s
        // Empty for the Firefox identifiers although they count as browsers, so being a browser
        // does not imply having a target.
        std::optional<BrowserTarget> target;
    };
    const Row rows[] = {
        {"org.gnome.Epiphany", true, BrowserTarget::webKit},
        {"chromium", true, BrowserTarget::chromium},
        {"google-chrome", true, BrowserTarget::chromium},
        {"brave-browser", true, BrowserTarget::chromium},
        {"microsoft-edge", true, BrowserTarget::chromium},
        {"opera", true, BrowserTarget::chromium},
        {"firefox-esr", true, std::nullopt},
        {"firefox", true, std::nullopt},
        {"spotify", false, std::nullopt},
        {"mpv", false, std::nullopt},
        {"Chromium", false, std::nullopt},   // exact, case-sensitive
        {"", false, std::nullopt},
    };
    for (const Row& r : rows) {
        // Adds the identifier to a failure's message, as a failed expectation does not stop the
        // loop.
        SCOPED_TRACE(r.id);
        EXPECT_EQ(isBrowserSource(QString::fromLatin1(r.id)), r.browser);
        EXPECT_EQ(browserTarget(QString::fromLatin1(r.id)), r.target);
    }
    EXPECT_TRUE(isFirefoxSource(QStringLiteral("firefox-esr")));
    EXPECT_FALSE(isFirefoxSource(QStringLiteral("chromium")));
}

TEST(MediaApplications, YouTubeListingPagesAndThePreviewRule)
{
    struct Row {
        const char* url;
        bool listing;
    };
    // On the same host the path decides: the root, search results and a channel list clips, while
    // watch, shorts, live and embed show a single one. The host matches in either case, but the
    // music subdomain does not count.
    const Row rows[] = {
        {"https://www.youtube.com/", true},
        {"https://youtube.com", true},
        {"https://m.youtube.com/results?search_query=x", true},
        {"https://www.YouTube.com/@channel", true},
        {"https://www.youtube.com/watch?v=abc", false},
        {"https://www.youtube.com/shorts/abc", false},
        {"https://www.youtube.com/live/abc", false},
        {"https://www.youtube.com/embed/abc", false},
        {"https://music.youtube.com/", false},
        {"https://example.org/", false},
        {"file:///home/me/a.ogg", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        EXPECT_EQ(isYouTubeListingPage(QUrl(QString::fromLatin1(r.url))), r.listing);
    }
    const QString home = QStringLiteral("https://www.youtube.com/");
    // The one case that holds; each check below changes a single argument and must fail.
    EXPECT_TRUE(isPreviewPlayback(QStringLiteral("chromium"), QStringLiteral("Clip"), home));
    EXPECT_FALSE(isPreviewPlayback(QStringLiteral("chromium"), QString(), home));          // untitled
    EXPECT_FALSE(isPreviewPlayback(QStringLiteral("firefox-esr"), QStringLiteral("Clip"), home));
    EXPECT_FALSE(isPreviewPlayback(QStringLiteral("mpv"), QStringLiteral("Clip"), home));
    EXPECT_FALSE(isPreviewPlayback(QStringLiteral("chromium"), QStringLiteral("Clip"),
                                   QStringLiteral("https://www.youtube.com/watch?v=1")));
    // Without an address the page cannot be known as a listing, so the clip is not taken for a
    // preview.
    EXPECT_FALSE(isPreviewPlayback(QStringLiteral("chromium"), QStringLiteral("Clip"), QString()));
}
