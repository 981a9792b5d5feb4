#pragma once

#include "settings/PaneModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tindral {

// The Media pane's rules: the sources offered (all four, or without "Now Playing" where the
// system source does not work here), the footer that goes with them, the inactivity
// stepper (0 to 10 s) and its label, and "mediaControllerChanged", posted once for each
// real change of the source, after the key was written.
class MediaPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList sources READ sources NOTIFY sourcesChanged)
    Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY changed)
    Q_PROPERTY(bool nowPlayingDeprecated READ nowPlayingDeprecated NOTIFY sourcesChanged)
    Q_PROPERTY(QString youtubeMusicProjectUrl READ youtubeMusicProjectUrl CONSTANT)
    Q_PROPERTY(QString waitIntervalText READ waitIntervalText NOTIFY changed)
    Q_PROPERTY(bool canDecreaseWait READ canDecreaseWait NOTIFY changed)
    Q_PROPERTY(bool canIncreaseWait READ canIncreaseWait NOTIFY changed)
    Q_PROPERTY(bool liveActivity READ liveActivity WRITE setLiveActivity NOTIFY liveActivityChanged)
public:
    explicit MediaPaneModel(QObject* parent = nullptr);
    // With a stand-in for the music manager's finding (tests).
    MediaPaneModel(std::function<bool()> isNowPlayingDeprecated, QObject* parent = nullptr);

    // {raw, title} of each offered source, in order.
    QVariantList sources() const;
    // The stored source among the offered ones; -1 when it is not offered.
    int sourceIndex() const;
    Q_INVOKABLE void chooseSource(int index);
    bool nowPlayingDeprecated() const { return m_deprecated(); }
    QString youtubeMusicProjectUrl() const;
    Q_INVOKABLE void openYoutubeMusicProject();

    QString waitIntervalText() const;
    bool canDecreaseWait() const;
    bool canIncreaseWait() const;
    Q_INVOKABLE void stepWait(int direction);

    bool liveActivity() const;
    void setLiveActivity(bool on);

signals:
    void sourcesChanged();
    void liveActivityChanged();

protected:
    void keyChanged(const QString& key, const QVariant& value) override;

private:
    std::function<bool()> m_deprecated;
};

} // namespace tindral
