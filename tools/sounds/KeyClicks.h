#pragma once

#include <QList>
#include <QString>
#include <memory>

class QSoundEffect;

namespace tindral {

// Plays the key clicks. The store picks the variant; a player only sounds it.
class KeyClickPlayer {
public:
    virtual ~KeyClickPlayer() = default;
    // How many variants can be played (at most six).
    virtual int count() const = 0;
    // Cuts off the variant's previous play and plays it again at `volume`.
    virtual void play(int variant, double volume) = 0;
};

// The real player: the six clicks written once as WAV files to the cache folder
// ($XDG_CACHE_HOME/Tindral/Sounds/click-<n>.wav, replaced atomically and only when their bytes
// differ) and played by one sound effect each. A click whose file cannot be written is left
// out. The clicks are made and the files written on a worker (the scheduler's background
// work): the player is made with the sounds' store, at the first opening of a page that uses
// it, and that opening waits for no file. Until they are written it has no clicks (count 0).
class SoundEffectClickPlayer : public KeyClickPlayer {
public:
    explicit SoundEffectClickPlayer(const QString& folder);
    ~SoundEffectClickPlayer() override;
    int count() const override { return int(m_effects.size()); }
    void play(int variant, double volume) override;

    // Writes `bytes` to `path` unless the file already holds exactly them; false when the
    // file cannot be written.
    static bool writeIfChanged(const QString& path, const QByteArray& bytes);

private:
    QList<QSoundEffect*> m_effects;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tindral
