#include "MusicLiveActivityModel.h"

#include "duviv/DuvivSettings.h"
#include "media/MediaSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "duviv/ContentViewController.h"
#include "media/ColorLuminance.h"
#include "media/MusicManager.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace tindral {

namespace musicactivity {

StandardLayout standardLayout(double W, double H)
{
    StandardLayout l;
    l.height = H + closednotch::messageExtraHeight;
    l.artworkSide = std::max(l.height - kStandardArtworkInset, 0.0);
    l.wingWidth = closednotch::musicSideWidth;
    l.titleWidth = std::max(l.wingWidth - l.artworkSide - kTitleReserve, 0.0);
    l.blockWidth = std::max(W - 6, 0.0);
    l.width = 2 * l.wingWidth + l.blockWidth;
    return l;
}

InlineLayout inlineLayout(double W, double H, double gestureProgress)
{
    InlineLayout l;
    l.height = H;
    l.artworkSide = std::max(H - 12, 0.0);
    l.middleWidth = kInlineMiddleWidth;
    const double g = std::isfinite(gestureProgress) ? gestureProgress : 0;
    l.squareWidth = std::max(H - 12 + 0.5 * g, 0.0);
    // Title (100), a spacer of at least W, the artist: the stack spacing sits between them.
    l.artistWidth = std::max(kInlineMiddleWidth - kInlineTitleWidth - std::max(W, 0.0) - 2 * kInlineSpacing, 0.0);
    l.width = l.artworkSide + kInlineSpacing + l.middleWidth + kInlineSpacing + l.squareWidth;
    return l;
}

QColor neutralTint()
{
    return QColor(142, 142, 147);
}

QColor standardTint(const QColor& avgColor, bool coloredSpectrogram)
{
    return coloredSpectrogram ? withLuminance(avgColor, kTintLuminance) : neutralTint();
}

QColor inlineTint(const QColor& avgColor, bool coloredSpectrogram)
{
    return coloredSpectrogram ? avgColor : neutralTint();
}

QColor peekTint(const QColor& avgColor, bool playerColorTinting)
{
    return playerColorTinting ? withLuminance(avgColor, kTintLuminance) : neutralTint();
}

QString peekText(const QString& songTitle, const QString& artistName)
{
    return songTitle + QStringLiteral(" - ") + artistName;
}

} // namespace musicactivity

MusicLiveActivityModel::MusicLiveActivityModel(QObject* parent) : QObject(parent)
{
    connect(&MusicManager::shared(), &MusicManager::playbackChanged, this, [this] {
        emit musicChanged();
        emit styleChanged();
    });
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, &MusicLiveActivityModel::styleChanged);
    connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::protoDarkModeChanged, this,
            &MusicLiveActivityModel::styleChanged);
}

void MusicLiveActivityModel::setClosedWidth(double w)
{
    if (w == m_W)
        return;
    m_W = w;
    emit layoutChanged();
}

void MusicLiveActivityModel::setClosedHeight(double h)
{
    if (h == m_H)
        return;
    m_H = h;
    emit layoutChanged();
}

void MusicLiveActivityModel::setGestureProgress(double g)
{
    if (g == m_gestureProgress)
        return;
    m_gestureProgress = g;
    emit layoutChanged();
}

QString MusicLiveActivityModel::songTitle() const
{
    return MusicManager::shared().songTitle();
}

QString MusicLiveActivityModel::artistName() const
{
    return MusicManager::shared().artistName();
}

QImage MusicLiveActivityModel::albumArt() const
{
    return MusicManager::shared().albumArt();
}

bool MusicLiveActivityModel::isPlaying() const
{
    return MusicManager::shared().isPlaying();
}

QString MusicLiveActivityModel::peekText() const
{
    return musicactivity::peekText(songTitle(), artistName());
}

QColor MusicLiveActivityModel::standardTint() const
{
    return musicactivity::standardTint(MusicManager::shared().avgColor(), read(keys::coloredSpectrogram));
}

QColor MusicLiveActivityModel::inlineTint() const
{
    return musicactivity::inlineTint(MusicManager::shared().avgColor(), read(keys::coloredSpectrogram));
}

QColor MusicLiveActivityModel::peekTint() const
{
    return musicactivity::peekTint(MusicManager::shared().avgColor(), read(keys::playerColorTinting));
}

QColor MusicLiveActivityModel::titleColor() const
{
    return VessaViewCoordinator::shared().protoDarkMode() ? QColor(Qt::white) : QColor(Qt::black);
}

bool MusicLiveActivityModel::useMusicVisualizer() const
{
    return read(keys::useMusicVisualizer);
}

} // namespace tindral
