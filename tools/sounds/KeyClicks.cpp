/*
 * Makes the key-click WAV files on the scheduler's background worker, then builds one sound effect
 * for each file that is in place. The paths travel from the first step to the second in a shared
 * list, which the worker fills and the completion step reads. Until the completion step has run,
 * play ignores every variant.
 */
#include "KeyClicks.h"

#include "ClickSound.h"

#include "platform/Scheduler.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSoundEffect>
#include <QUrl>

namespace tindral {

SoundEffectClickPlayer::SoundEffectClickPlayer(const QString& folder)
{
    auto written = std::make_shared<QStringList>();
    Scheduler::shared().background(
        [folder, written] {
            QDir().mkpath(folder);
            for (int i = 0; i < kClickVariants; ++i) {
                const QString path = QDir(folder).filePath(QStringLiteral("click-%1.wav").arg(i));
                // A failed file leaves no gap: if click-2 fails, click-3 becomes variant 2 and the
                // count is 5.
                if (!writeIfChanged(path, makeClickSound(i, kClickSampleRate))) {
                    qWarning().noquote() << "SoundStore: cannot write the key click" << path;
                    continue;
                }
                written->append(path);
            }
        },
        [this, alive = std::weak_ptr<bool>(m_alive), written] {
            // The player may be gone by now; this check keeps its members from being touched.
            if (alive.expired())
                return;
            for (const QString& path : *written) {
                auto* effect = new QSoundEffect;
                effect->setSource(QUrl::fromLocalFile(path));
                m_effects.append(effect);
            }
        });
}

SoundEffectClickPlayer::~SoundEffectClickPlayer()
{
    qDeleteAll(m_effects);
}

void SoundEffectClickPlayer::play(int variant, double volume)
{
    if (variant < 0 || variant >= m_effects.size())
        return;
    QSoundEffect* effect = m_effects[variant];
    effect->stop();
    effect->setVolume(float(volume));
    effect->play();
}

bool SoundEffectClickPlayer::writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
        return true;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write makes commit return false and leaves the old file in place.
    file.write(bytes);
    return file.commit();
}

} // namespace tindral
