/*
 * Finds a sound file by name and plays it without keeping any state between calls. play asks
 * resourceUrl for the first match among searchFolders, then gives the URL to a new QSoundEffect.
 * From there signals drive the work: loading leads to playing, and the end or an error deletes the
 * effect.
 */
#include "SoundPlayer.h"

#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>

namespace tindral {

QStringList AudioPlayer::searchFolders()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    return {QStringLiteral(":/resources/sounds"), QStringLiteral(":/sounds"), appDir + QStringLiteral("/sounds"),
            appDir + QStringLiteral("/../share/tindral/sounds")};
}

QUrl AudioPlayer::resourceUrl(const QString& name, const QString& extension)
{
    // A slash would let the name reach into another folder; such names count as not found.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('/')))
        return {};
    const QString file = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    for (const QString& folder : searchFolders()) {
        const QString path = folder + QLatin1Char('/') + file;
        if (!QFileInfo(path).isFile())
            continue;
        // QUrl needs the qrc scheme for resources: ":/sounds/a.wav" becomes "qrc:/sounds/a.wav".
        if (path.startsWith(QLatin1String(":/")))
            return QUrl(QStringLiteral("qrc") + path);
        return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
    }
    return {};
}

void AudioPlayer::play(const QString& name, const QString& extension)
{
    const QUrl url = resourceUrl(name, extension);
    if (url.isEmpty()) {
        diag::warning(QStringLiteral("Sound not found: ") + name + QLatin1Char('.') + extension);
        return;
    }
    // Short bundled sounds are played as sound effects: decoded by Qt itself and sent to
    // the audio output, without a media pipeline. Without an audio output it fails quietly.
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    // Both handlers are connected before setSource, so no status change of the load is missed.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, url] {
        if (effect->status() == QSoundEffect::Error) {
            diag::warning(QStringLiteral("Could not play ") + url.toString());
            effect->deleteLater();
        } else if (effect->status() == QSoundEffect::Ready) {
            effect->play();
        }
    });
    // This signal also fires when playback starts; isPlaying() is true then, so the effect
    // survives until its last loop ends.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying() && effect->loopsRemaining() == 0)
            effect->deleteLater();
    });
    effect->setSource(url);
}

} // namespace tindral
