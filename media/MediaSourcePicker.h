#pragma once

#include "shell/SettingsEnums.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tindral {

// The page on which the user picks where music plays: its cards, the recommended one, the
// badges and the confirmation that stores the choice and announces it. The onboarding's
// music step shows it.
class MediaSourcePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isStandalone READ isStandalone WRITE setStandalone NOTIFY changed)
    Q_PROPERTY(QString selected READ selectedRaw NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
public:
    struct Options {
        std::function<bool()> isNowPlayingDeprecated;          // default: the music manager's
        std::function<bool(const QString& id)> isInstalled;    // default: the application registry
        std::function<QString()> libraryPlayerName;            // default: the default audio player's name
        QString youtubeMusicProjectUrl = QStringLiteral("https://github.com/pear-devs/pear-desktop");
    };
    explicit MediaSourcePicker(QObject* parent = nullptr);
    MediaSourcePicker(Options options, QObject* parent = nullptr);

    bool isStandalone() const { return m_standalone; }
    void setStandalone(bool standalone);

    // The sources offered: the library player's only when one is installed.
    QList<MediaControllerType> availableControllers() const;
    bool hasLibraryPlayer() const;
    MediaControllerType recommended() const;
    QString badge(MediaControllerType type) const;
    bool isSpotifyInstalled() const;
    static QString cardTitle(MediaControllerType type);
    // What a source is called where it is offered: the library player's own name for its source.
    QString sourceTitle(MediaControllerType type) const;
    static QString cardDescription(MediaControllerType type);
    // The symbol of the source's row.
    static QString cardSymbol(MediaControllerType type);
    QVariantList cards() const;

    MediaControllerType selected() const { return m_selected; }
    QString selectedRaw() const;
    Q_INVOKABLE void select(const QString& raw);
    void select(MediaControllerType type);
    // Stores the choice, posts "mediaControllerChanged" and then runs onContinue.
    Q_INVOKABLE void confirmSelection();

    QString title() const;
    QString subtitle() const;
    QString buttonTitle() const;

    std::function<void()> onContinue;

signals:
    void changed();
    void continued();

private:
    Options m_options;
    bool m_standalone = false;
    MediaControllerType m_selected;
};

} // namespace tindral
