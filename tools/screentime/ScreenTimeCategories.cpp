/*
 * Sorts an application into a screen-time category from its id and the Categories= values of its
 * desktop entry. categoryFor() joins the pieces: it asks the built-in table first, then looks for
 * a browser among the values, and last turns the first value that names a type into a type text
 * and that text into a category. What matches nowhere ends as other, so callers have no failure to
 * handle. The tables are function-local statics, filled on first use and only read afterwards.
 */
#include "ScreenTimeCategories.h"

namespace tindral::screentime {

// The table is built once, on the first call, and lives until the process ends, so the returned
// reference may be kept.
const QHash<QString, ScreenTimeCategory>& builtInCategories()
{
    using C = ScreenTimeCategory;
    // Keys are compared with their case, which is why com.spotify.client and com.spotify.Client
    // both stand here. The entries marked other have an effect too: a hit ends categoryFor(), so a
    // file manager whose desktop entry lists Utility stays other, while without its line it would
    // come out as productivity by way of utilities.
    static const QHash<QString, C> table = {
        // The kept identifiers.
        {QStringLiteral("com.apple.Safari"), C::browsing},
        {QStringLiteral("com.google.Chrome"), C::browsing},
        {QStringLiteral("com.google.Chrome.canary"), C::browsing},
        {QStringLiteral("company.thebrowser.Browser"), C::browsing},
        {QStringLiteral("company.thebrowser.dia"), C::browsing},
        {QStringLiteral("com.brave.Browser"), C::browsing},
        {QStringLiteral("org.mozilla.firefox"), C::browsing},
        {QStringLiteral("com.microsoft.edgemac"), C::browsing},
        {QStringLiteral("com.operasoftware.Opera"), C::browsing},
        {QStringLiteral("com.vivaldi.Vivaldi"), C::browsing},
        {QStringLiteral("app.zen-browser.zen"), C::browsing},
        {QStringLiteral("com.kagi.kagimacOS"), C::browsing},
        {QStringLiteral("com.tinyspeck.slackmacgap"), C::social},
        {QStringLiteral("com.hnc.Discord"), C::social},
        {QStringLiteral("com.apple.MobileSMS"), C::social},
        {QStringLiteral("com.apple.mail"), C::social},
        {QStringLiteral("net.whatsapp.WhatsApp"), C::social},
        {QStringLiteral("ru.keepcoder.Telegram"), C::social},
        {QStringLiteral("us.zoom.xos"), C::social},
        {QStringLiteral("com.microsoft.teams2"), C::social},
        {QStringLiteral("com.microsoft.Outlook"), C::social},
        {QStringLiteral("com.apple.FaceTime"), C::social},
        {QStringLiteral("com.facebook.archon"), C::social},
        {QStringLiteral("com.readdle.smartemail-Mac"), C::social},
        {QStringLiteral("com.spotify.client"), C::entertainment},
        {QStringLiteral("com.apple.Music"), C::entertainment},
        {QStringLiteral("com.apple.TV"), C::entertainment},
        {QStringLiteral("com.apple.podcasts"), C::entertainment},
        {QStringLiteral("com.valvesoftware.steam"), C::entertainment},
        {QStringLiteral("com.colliderli.iina"), C::entertainment},
        {QStringLiteral("org.videolan.vlc"), C::entertainment},
        {QStringLiteral("com.apple.QuickTimePlayerX"), C::entertainment},
        {QStringLiteral("com.apple.finder"), C::other},
        {QStringLiteral("com.apple.systempreferences"), C::other},
        // The same programs by their desktop-entry ids here.
        {QStringLiteral("firefox"), C::browsing},
        {QStringLiteral("firefox-esr"), C::browsing},
        {QStringLiteral("chromium"), C::browsing},
        {QStringLiteral("chromium-browser"), C::browsing},
        {QStringLiteral("org.chromium.Chromium"), C::browsing},
        {QStringLiteral("google-chrome"), C::browsing},
        {QStringLiteral("brave-browser"), C::browsing},
        {QStringLiteral("microsoft-edge"), C::browsing},
        {QStringLiteral("com.microsoft.Edge"), C::browsing},
        {QStringLiteral("opera"), C::browsing},
        {QStringLiteral("vivaldi-stable"), C::browsing},
        {QStringLiteral("app.zen_browser.zen"), C::browsing},
        {QStringLiteral("org.gnome.Epiphany"), C::browsing},
        {QStringLiteral("slack"), C::social},
        {QStringLiteral("com.slack.Slack"), C::social},
        {QStringLiteral("discord"), C::social},
        {QStringLiteral("com.discordapp.Discord"), C::social},
        {QStringLiteral("signal-desktop"), C::social},
        {QStringLiteral("org.signal.Signal"), C::social},
        {QStringLiteral("org.telegram.desktop"), C::social},
        {QStringLiteral("telegramdesktop"), C::social},
        {QStringLiteral("zoom"), C::social},
        {QStringLiteral("us.zoom.Zoom"), C::social},
        {QStringLiteral("teams-for-linux"), C::social},
        {QStringLiteral("thunderbird"), C::social},
        {QStringLiteral("org.mozilla.Thunderbird"), C::social},
        {QStringLiteral("org.gnome.Evolution"), C::social},
        {QStringLiteral("org.gnome.Geary"), C::social},
        {QStringLiteral("spotify"), C::entertainment},
        {QStringLiteral("com.spotify.Client"), C::entertainment},
        {QStringLiteral("vlc"), C::entertainment},
        {QStringLiteral("org.videolan.VLC"), C::entertainment},
        {QStringLiteral("steam"), C::entertainment},
        {QStringLiteral("com.valvesoftware.Steam"), C::entertainment},
        {QStringLiteral("mpv"), C::entertainment},
        {QStringLiteral("io.mpv.Mpv"), C::entertainment},
        {QStringLiteral("org.gnome.Totem"), C::entertainment},
        {QStringLiteral("org.gnome.Rhythmbox3"), C::entertainment},
        {QStringLiteral("org.gnome.Nautilus"), C::other},
        {QStringLiteral("nautilus"), C::other},
        {QStringLiteral("org.kde.dolphin"), C::other},
        {QStringLiteral("thunar"), C::other},
        {QStringLiteral("org.xfce.thunar"), C::other},
        {QStringLiteral("nemo"), C::other},
        {QStringLiteral("org.gnome.Settings"), C::other},
        {QStringLiteral("gnome-control-center"), C::other},
        {QStringLiteral("systemsettings"), C::other},
        {QStringLiteral("org.kde.systemsettings"), C::other},
    };
    return table;
}

// The text is neither trimmed nor case-folded: music gives entertainment, but Music matches
// nothing and gives other. An empty text, which typeForDesktopCategories() returns when it finds
// no kind, also falls through to other.
ScreenTimeCategory categoryForType(const QString& typeText)
{
    // A type may come with its full prefix; the prefix is matched exactly, case and all.
    QString type = typeText;
    type.remove(QStringLiteral("public.app-category."));
    static const QStringList productivity = {
        QStringLiteral("developer-tools"), QStringLiteral("productivity"), QStringLiteral("business"),
        QStringLiteral("graphics-design"), QStringLiteral("utilities"), QStringLiteral("education"),
        QStringLiteral("reference"), QStringLiteral("finance"), QStringLiteral("medical"),
        QStringLiteral("healthcare-fitness")};
    static const QStringList entertainment = {
        QStringLiteral("entertainment"), QStringLiteral("music"), QStringLiteral("video"),
        QStringLiteral("photography"), QStringLiteral("sports"), QStringLiteral("lifestyle")};
    if (productivity.contains(type))
        return ScreenTimeCategory::productivity;
    if (type == QLatin1String("social-networking"))
        return ScreenTimeCategory::social;
    // The suffix test takes in the game genres at once: action-games matches as well as plain
    // games, so a genre needs no entry of its own.
    if (entertainment.contains(type) || type.endsWith(QLatin1String("games")))
        return ScreenTimeCategory::entertainment;
    return ScreenTimeCategory::other;
}

// The order of the values decides, not a ranking of kinds. AudioVideo, Audio, Player gives video
// because AudioVideo comes first; Network, Chat gives social-networking because Network is not in
// the table and is passed over.
QString typeForDesktopCategories(const QStringList& categories)
{
    // The texts on the right must be ones categoryForType() knows, or the kind silently becomes
    // other. games is in neither of its lists but matches by its ending.
    static const QHash<QString, QString> types = {
        {QStringLiteral("Development"), QStringLiteral("developer-tools")},
        {QStringLiteral("Office"), QStringLiteral("productivity")},
        {QStringLiteral("Graphics"), QStringLiteral("graphics-design")},
        {QStringLiteral("Utility"), QStringLiteral("utilities")},
        {QStringLiteral("Education"), QStringLiteral("education")},
        {QStringLiteral("Science"), QStringLiteral("education")},
        {QStringLiteral("Finance"), QStringLiteral("finance")},
        {QStringLiteral("Chat"), QStringLiteral("social-networking")},
        {QStringLiteral("InstantMessaging"), QStringLiteral("social-networking")},
        {QStringLiteral("IRCClient"), QStringLiteral("social-networking")},
        {QStringLiteral("VideoConference"), QStringLiteral("social-networking")},
        {QStringLiteral("Email"), QStringLiteral("social-networking")},
        {QStringLiteral("Audio"), QStringLiteral("music")},
        {QStringLiteral("Music"), QStringLiteral("music")},
        {QStringLiteral("Video"), QStringLiteral("video")},
        {QStringLiteral("Player"), QStringLiteral("video")},
        {QStringLiteral("AudioVideo"), QStringLiteral("video")},
        {QStringLiteral("Game"), QStringLiteral("games")},
    };
    for (const QString& c : categories) {
        const QString value = c.trimmed();
        // Ends the search instead of skipping the value, so a browser that lists Development
        // further on does not get that type.
        if (value == QLatin1String("WebBrowser"))
            return {};
        if (auto it = types.constFind(value); it != types.constEnd())
            return it.value();
    }
    return {};
}

ScreenTimeCategory categoryFor(const QString& id, const QStringList& desktopCategories)
{
    const auto& table = builtInCategories();
    if (auto it = table.constFind(id); it != table.constEnd())
        return it.value();
    // A browser has no type text, so it has to be found here: without this loop Network,
    // WebBrowser would reach the last line with an empty text and become other.
    for (const QString& c : desktopCategories) {
        const QString value = c.trimmed();
        if (value == QLatin1String("WebBrowser"))
            return ScreenTimeCategory::browsing;
        // A value that names another kind ahead of WebBrowser wins: Office, WebBrowser stops here
        // at Office and ends as productivity, while WebBrowser, Office has already returned
        // browsing. The value is passed alone so that the answer concerns it and not its
        // followers.
        if (!typeForDesktopCategories({value}).isEmpty())
            break;
    }
    // No WebBrowser stands ahead of the first value that names a type when this is reached, so the
    // call finds that same value again.
    return categoryForType(typeForDesktopCategories(desktopCategories));
}

} // namespace tindral::screentime
