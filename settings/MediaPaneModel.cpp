/*
 * Serves the media settings from two places: most values are stored keys handled by the base
 * class, while the live activity switch belongs to the view coordinator and is passed through. The
 * source list is rebuilt on each request from the enum's cases, and an index refers to a place in
 * that filtered list, not in the enum. Changes of the watched keys come back through the store,
 * and a new source is then announced to the rest of the program.
 */
#include "MediaPaneModel.h"

#include "media/MediaSourcePicker.h"
#include "media/MusicManager.h"
#include "platform/NotificationCenter.h"
#include "shell/SettingsEnums.h"
#include "shell/VessaViewCoordinator.h"

#include <QDesktopServices>
#include <QUrl>
#include <cmath>

namespace tindral {

namespace {
QStringList watchedKeys()
{
    return {QStringLiteral("mediaController"), QStringLiteral("waitInterval"), QStringLiteral("enableSneakPeek"),
            QStringLiteral("sneakPeekStyles"), QStringLiteral("hideDuvivOption"), QStringLiteral("enableLyrics")};
}
} // namespace

MediaPaneModel::MediaPaneModel(QObject* parent) : MediaPaneModel(nullptr, parent) {}

MediaPaneModel::MediaPaneModel(std::function<bool()> isNowPlayingDeprecated, QObject* parent)
    : PaneModel(watchedKeys(), parent), m_deprecated(std::move(isNowPlayingDeprecated))
{
    // Without a given function the music manager answers, and its signal is followed. A caller
    // that passes its own function gets no such connection, so a later change in its result is not
    // signalled from here.
    if (!m_deprecated) {
        m_deprecated = [] { return MusicManager::shared().isNowPlayingDeprecated(); };
        connect(&MusicManager::shared(), &MusicManager::isNowPlayingDeprecatedChanged, this,
                &MediaPaneModel::sourcesChanged);
        // The selected index can shift when a source leaves the list, and it notifies through
        // changed(). This is connected second, so the new list is announced before the index.
        connect(&MusicManager::shared(), &MusicManager::isNowPlayingDeprecatedChanged, this, &MediaPaneModel::changed);
    }
    connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::musicLiveActivityEnabledChanged, this,
            &MediaPaneModel::liveActivityChanged);
}

QVariantList MediaPaneModel::sources() const
{
    QVariantList list;
    const bool deprecated = m_deprecated();
    // Sources are stored by their raw names; they are shown by this desktop's names.
    const MediaSourcePicker names;
    for (const auto& [type, raw] : EnumInfo<MediaControllerType>::cases()) {
        // Skipping a case moves the later ones up by one, so an index is valid only for the list
        // it was taken from.
        if (deprecated && type == MediaControllerType::nowPlaying)
            continue;
        list.append(QVariantMap{{QStringLiteral("raw"), raw}, {QStringLiteral("title"), names.sourceTitle(type)}});
    }
    return list;
}

int MediaPaneModel::sourceIndex() const
{
    const QString stored = stringValue(QStringLiteral("mediaController"));
    const QVariantList list = sources();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toMap().value(QStringLiteral("raw")).toString() == stored)
            return i;
    return -1;   // a stored source that is not offered shows no selection
}

void MediaPaneModel::chooseSource(int index)
{
    const QVariantList list = sources();
    // Also ignores -1, the index that stands for no selection.
    if (index < 0 || index >= list.size())
        return;
    setValue(QStringLiteral("mediaController"), list.at(index).toMap().value(QStringLiteral("raw")));
}

QString MediaPaneModel::youtubeMusicProjectUrl() const
{
    return MediaSourcePicker::Options().youtubeMusicProjectUrl;
}

void MediaPaneModel::openYoutubeMusicProject()
{
    QDesktopServices::openUrl(QUrl(youtubeMusicProjectUrl()));
}

QString MediaPaneModel::waitIntervalText() const
{
    return QString::number(doubleValue(QStringLiteral("waitInterval")), 'f', 0) + QStringLiteral(" seconds");
}

bool MediaPaneModel::canDecreaseWait() const
{
    return doubleValue(QStringLiteral("waitInterval")) > 0;
}

bool MediaPaneModel::canIncreaseWait() const
{
    return doubleValue(QStringLiteral("waitInterval")) < 10;
}

void MediaPaneModel::stepWait(int direction)
{
    const double now = doubleValue(QStringLiteral("waitInterval"));
    // Rounding first brings a fractional value onto whole seconds: 2.4 stepped up gives 3. At 10,
    // a step up is clamped back to 10 and nothing is written. A direction of 0 counts as up.
    const double next = std::clamp(std::round(now) + (direction < 0 ? -1.0 : 1.0), 0.0, 10.0);
    if (next != now)
        setValue(QStringLiteral("waitInterval"), next);
}

bool MediaPaneModel::liveActivity() const
{
    return VessaViewCoordinator::shared().musicLiveActivityEnabled();
}

void MediaPaneModel::setLiveActivity(bool on)
{
    VessaViewCoordinator::shared().setMusicLiveActivityEnabled(on);
}

void MediaPaneModel::keyChanged(const QString& key, const QVariant&)
{
    // Runs before the base class emits changed(), so listeners to the notification hear of the new
    // source before the pane's bindings do.
    if (key == QLatin1String("mediaController"))
        NotificationCenter::shared().post(QStringLiteral("mediaControllerChanged"));
}

} // namespace tindral
