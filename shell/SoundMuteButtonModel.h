#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The state of one mute button (SoundMuteButton.qml): the one switch that silences the
// ambient sounds and the key clicks, reached through ShellServices (soundsMuted,
// setSoundsMuted). Every button follows every change of the switch, whichever page made it,
// since the sounds tool announces each change through announceMutedChanged().
class SoundMuteButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    // The symbol shown, and the tooltip and accessible name: the action a click performs.
    Q_PROPERTY(QString symbol READ symbol NOTIFY mutedChanged)
    Q_PROPERTY(QString actionText READ actionText NOTIFY mutedChanged)
public:
    explicit SoundMuteButtonModel(QObject* parent = nullptr);

    bool muted() const { return m_muted; }
    QString symbol() const;
    QString actionText() const;

    // Flips the switch.
    Q_INVOKABLE void toggle();

    // Called by the owner of the switch after each change of it (main thread).
    static void announceMutedChanged();

signals:
    void mutedChanged();

private:
    void refresh();

    bool m_muted = false;
};

} // namespace tindral
