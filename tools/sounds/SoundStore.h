#pragma once

#include "platform/SharedInstance.h"
#include "tools/sounds/KeyClicks.h"

#include <QObject>
#include <memory>

namespace tindral {

// The ambient sounds and the key clicks: the one mute switch (kept in "soundsMuted") and the
// six clicks the file press and converter pages play. One store for the whole run, made on
// first use. Main thread only.
class SoundStore : public QObject, public SharedInstance<SoundStore> {
    Q_OBJECT
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
public:
    static constexpr double kClickVolume = 0.45;

    // `clicks`: the click player (the cache folder's sound effects when none is given).
    explicit SoundStore(std::unique_ptr<KeyClickPlayer> clicks = nullptr, QObject* parent = nullptr);
    ~SoundStore() override;

    bool muted() const { return m_muted; }
    void setMuted(bool muted);

    // Plays the next of the clicks in turn, unless muted.
    Q_INVOKABLE void playClick();

signals:
    void mutedChanged();

private:
    bool m_muted = false;
    std::unique_ptr<KeyClickPlayer> m_clicks;
    int m_clickIndex = 0;
};

} // namespace tindral
