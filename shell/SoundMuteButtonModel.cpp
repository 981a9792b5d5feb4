#include "SoundMuteButtonModel.h"

#include "ShellServices.h"

namespace tindral {

namespace {
// Carries the announcement of a change to every button alive.
class MuteAnnouncer : public QObject {
    Q_OBJECT
signals:
    void changed();
};

MuteAnnouncer& announcer()
{
    static MuteAnnouncer instance;
    return instance;
}
} // namespace

SoundMuteButtonModel::SoundMuteButtonModel(QObject* parent) : QObject(parent)
{
    m_muted = ShellServices::shared().soundsMuted();
    connect(&announcer(), &MuteAnnouncer::changed, this, &SoundMuteButtonModel::refresh);
}

QString SoundMuteButtonModel::symbol() const
{
    return m_muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QString SoundMuteButtonModel::actionText() const
{
    return m_muted ? QStringLiteral("Unmute sounds") : QStringLiteral("Mute sounds");
}

void SoundMuteButtonModel::toggle()
{
    ShellServices::shared().setSoundsMuted(!ShellServices::shared().soundsMuted());
    // An owner that does not announce (none registered) still leaves this button right.
    refresh();
}

void SoundMuteButtonModel::announceMutedChanged()
{
    emit announcer().changed();
}

void SoundMuteButtonModel::refresh()
{
    const bool now = ShellServices::shared().soundsMuted();
    if (now == m_muted)
        return;
    m_muted = now;
    emit mutedChanged();
}

} // namespace tindral

#include "SoundMuteButtonModel.moc"
