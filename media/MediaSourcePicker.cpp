/*
 * Backs the page on which the user picks a music source: it offers the available sources as cards,
 * recommends one and stores the choice. The three option hooks tell what the system has, and
 * lists, badges and titles are worked out from them again on each call. m_selected starts at the
 * recommendation, select() changes it in memory only, and confirmSelection() writes it to the
 * settings and announces it.
 */
#include "MediaSourcePicker.h"

#include "media/MediaSettings.h"
#include "media/MprisSourceController.h"
#include "media/MusicManager.h"
#include "platform/ApplicationRegistry.h"
#include "platform/NotificationCenter.h"

#include <QUrl>

namespace tindral {

MediaSourcePicker::MediaSourcePicker(QObject* parent) : MediaSourcePicker(Options{}, parent) {}

// The hooks must be complete before recommended() runs, since it calls them. The selection is
// taken from it once and does not follow later changes of the recommendation.
MediaSourcePicker::MediaSourcePicker(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    if (!m_options.isNowPlayingDeprecated)
        m_options.isNowPlayingDeprecated = [] { return MusicManager::shared().isNowPlayingDeprecated(); };
    if (!m_options.isInstalled)
        m_options.isInstalled = [](const QString& id) { return ApplicationRegistry::shared().application(id).has_value(); };
    // An empty name stands for "no library player", both when no id is found and when the id has
    // no registered application.
    if (!m_options.libraryPlayerName) {
        m_options.libraryPlayerName = [] {
            const QString id = MprisSourceController::libraryPlayerId();
            const auto app = id.isEmpty() ? std::nullopt : ApplicationRegistry::shared().application(id);
            return app ? app->name : QString();
        };
    }
    m_selected = recommended();
}

// The flag chooses the wording of title(), subtitle() and buttonTitle(), so a change of it is
// signalled like a change of the selection.
void MediaSourcePicker::setStandalone(bool standalone)
{
    if (m_standalone == standalone)
        return;
    m_standalone = standalone;
    emit changed();
}

bool MediaSourcePicker::hasLibraryPlayer() const
{
    return !m_options.libraryPlayerName().isEmpty();
}

// The order here is the order of the cards. Spotify and YouTube Music are listed whether installed
// or not, so the list is never empty.
QList<MediaControllerType> MediaSourcePicker::availableControllers() const
{
    QList<MediaControllerType> list;
    if (!m_options.isNowPlayingDeprecated())
        list << MediaControllerType::nowPlaying;
    // The library player's card only where there is one to connect to.
    if (hasLibraryPlayer())
        list << MediaControllerType::appleMusic;
    list << MediaControllerType::spotify << MediaControllerType::youtubeMusic;
    return list;
}

bool MediaSourcePicker::isSpotifyInstalled() const
{
    return m_options.isInstalled(QStringLiteral("spotify")) || m_options.isInstalled(QStringLiteral("com.spotify.Client"));
}

// The result is also in availableControllers(): nowPlaying is chosen only while the route works,
// appleMusic only with a library player, and Spotify is always listed. With the route unusable, an
// installed Spotify comes before the library player; with neither present the answer is still
// Spotify.
MediaControllerType MediaSourcePicker::recommended() const
{
    if (!m_options.isNowPlayingDeprecated())
        return MediaControllerType::nowPlaying;
    if (isSpotifyInstalled() || !hasLibraryPlayer())
        return MediaControllerType::spotify;
    return MediaControllerType::appleMusic;
}

// "Recommended" wins over "Installed", so an installed Spotify shows "Installed" only while the
// now-playing route works.
QString MediaSourcePicker::badge(MediaControllerType type) const
{
    if (type == recommended())
        return QStringLiteral("Recommended");
    if (type == MediaControllerType::spotify && isSpotifyInstalled())
        return QStringLiteral("Installed");
    return {};
}

// A new enumerator needs a case in this switch and in those of cardDescription() and cardSymbol();
// without one it gets an empty text.
QString MediaSourcePicker::cardTitle(MediaControllerType type)
{
    switch (type) {
    case MediaControllerType::nowPlaying: return QStringLiteral("Now Playing");
    // The library player's card shows that player's own name (see cards()); this is its
    // title where none is named.
    case MediaControllerType::appleMusic: return QStringLiteral("Music player");
    case MediaControllerType::spotify: return QStringLiteral("Spotify");
    case MediaControllerType::youtubeMusic: return QStringLiteral("YouTube Music");
    }
    return {};
}

QString MediaSourcePicker::cardDescription(MediaControllerType type)
{
    switch (type) {
    case MediaControllerType::nowPlaying: return QStringLiteral("Works with almost any player, including browsers.");
    case MediaControllerType::appleMusic: return QStringLiteral("Connects directly to your music library player.");
    case MediaControllerType::spotify: return QStringLiteral("Connects directly to the Spotify app.");
    case MediaControllerType::youtubeMusic: return QStringLiteral("Needs the Pear Desktop app with its API plugin on.");
    }
    return {};
}

QString MediaSourcePicker::cardSymbol(MediaControllerType type)
{
    switch (type) {
    case MediaControllerType::nowPlaying: return QStringLiteral("play.laptopcomputer");
    case MediaControllerType::appleMusic: return QStringLiteral("music.note");
    case MediaControllerType::spotify: return QStringLiteral("speaker.wave.2.fill");
    case MediaControllerType::youtubeMusic: return QStringLiteral("play.rectangle.fill");
    }
    return {};
}

QString MediaSourcePicker::sourceTitle(MediaControllerType type) const
{
    // The library player's source is named by that player's own name where there is one.
    if (type == MediaControllerType::appleMusic) {
        const QString libraryName = m_options.libraryPlayerName();
        if (!libraryName.isEmpty())
            return libraryName;
    }
    return cardTitle(type);
}

QVariantList MediaSourcePicker::cards() const
{
    QVariantList list;
    const QString libraryName = m_options.libraryPlayerName();
    for (MediaControllerType type : availableControllers()) {
        QVariantMap card;
        // The enum value serves as an index, so cases() has to list the enumerators in their
        // order, counted from 0. The second member is the raw name that select() takes back.
        card.insert(QStringLiteral("raw"), EnumInfo<MediaControllerType>::cases()[int(type)].second);
        card.insert(QStringLiteral("title"), sourceTitle(type));
        card.insert(QStringLiteral("description"), type == MediaControllerType::appleMusic && !libraryName.isEmpty()
                                                       ? QStringLiteral("Connects directly to %1.").arg(libraryName)
                                                       : cardDescription(type));
        card.insert(QStringLiteral("symbol"), cardSymbol(type));
        card.insert(QStringLiteral("badge"), badge(type));
        card.insert(QStringLiteral("selected"), type == m_selected);
        // Only the YouTube Music card can get the two link keys, and only for a valid address with
        // a scheme, so a reader of the cards has to expect them to be absent. Strict parsing
        // rejects a malformed address instead of repairing it.
        const QUrl link(m_options.youtubeMusicProjectUrl, QUrl::StrictMode);
        if (type == MediaControllerType::youtubeMusic && link.isValid() && !link.scheme().isEmpty()) {
            card.insert(QStringLiteral("link"), QStringLiteral("Get Pear Desktop"));
            card.insert(QStringLiteral("linkUrl"), link);
        }
        list.append(card);
    }
    return list;
}

QString MediaSourcePicker::selectedRaw() const
{
    return EnumInfo<MediaControllerType>::cases()[int(m_selected)].second;
}

// A name that matches no enumerator leaves the selection as it is.
void MediaSourcePicker::select(const QString& raw)
{
    for (const auto& [type, r] : EnumInfo<MediaControllerType>::cases()) {
        if (r == raw)
            select(type);
    }
}

void MediaSourcePicker::select(MediaControllerType type)
{
    if (m_selected == type)
        return;
    m_selected = type;
    emit changed();
}

// The setting is written before the notification is posted, so an observer that reads the key then
// finds the new source. A recommendation the user left unchanged is written too. The callback runs
// before the signal.
void MediaSourcePicker::confirmSelection()
{
    write(keys::mediaController, m_selected);
    NotificationCenter::shared().post(kMediaControllerChanged);
    if (onContinue)
        onContinue();
    emit continued();
}

QString MediaSourcePicker::title() const
{
    return m_standalone ? QStringLiteral("Pick a new music source") : QStringLiteral("Where do you play music?");
}

QString MediaSourcePicker::subtitle() const
{
    return m_standalone ? QStringLiteral("Now Playing no longer works on this system. Choose the app you listen with.")
                        : QStringLiteral("The notch shows what's playing and lets you control it. You can change this later in Settings.");
}

QString MediaSourcePicker::buttonTitle() const
{
    return m_standalone ? QStringLiteral("Done") : QStringLiteral("Continue");
}

} // namespace tindral
