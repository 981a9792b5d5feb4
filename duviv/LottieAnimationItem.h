#pragma once

#include "duviv/AnimationLoader.h"
#include "platform/AnimationBeat.h"
#include "platform/Scheduler.h"

#include <QImage>
#include <QMetaObject>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Plays a JSON vector animation loaded from a URL through AnimationLoader:
//   LottieAnimationItem { url: "https://…/bars.json"; speed: 1.5; anchors.fill: parent }
// The animation is fitted into the item, aspect kept. It plays from its first frame as
// soon as it is loaded and loops forever (or stops on its last frame with loops off).
// Frames advance on the shared animation beat (with the window's other small animations,
// so they draw together), only while the item and its window are visible; a hidden player
// pauses where it is.
//
// A new `url` keeps the current animation on screen until the new one is loaded, then
// swaps it in; a failed load leaves the item empty. Setting the same URL again only
// retunes speed and looping.
class LottieAnimationItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool loops READ loops WRITE setLoops NOTIFY loopsChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY animationChanged)
    Q_PROPERTY(double frameRate READ frameRate NOTIFY animationChanged)
    Q_PROPERTY(QSize animationSize READ animationSize NOTIFY animationChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    // The most frames per second a player draws, whatever the animation's own rate.
    static constexpr double kMaxFrameRate = 30;

    explicit LottieAnimationItem(QQuickItem* parent = nullptr);
    ~LottieAnimationItem() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool loops() const { return m_loops; }
    void setLoops(bool loops);

    // Ready and Error describe the last requested URL, even while an earlier animation
    // is still shown.
    Status status() const { return m_status; }
    int frameCount() const;
    double frameRate() const;
    QSize animationSize() const;
    // The current frame (fractional) of the animation shown.
    double position() const { return m_position; }
    // Frames are advancing.
    bool isPlaying() const { return m_ticker.isActive(); }

    void paint(QPainter* painter) override;

signals:
    void urlChanged();
    void speedChanged();
    void loopsChanged();
    void statusChanged();
    void animationChanged();
    void positionChanged();
    void playingChanged();

private:
    void watchWindow(QQuickWindow* window);
    void setStatus(Status status);
    void apply(LottieCompositionPtr composition);
    bool shouldTick() const;
    void updateTicking();
    void tick();

    QUrl m_url;
    double m_speed = 1;
    bool m_loops = true;
    Status m_status = Null;
    LottieCompositionPtr m_composition;
    std::unique_ptr<rlottie::Animation> m_player;
    double m_position = 0;
    bool m_finished = false;
    double m_lastTick = 0;
    AnimationBeat::Membership m_ticker;
    QMetaObject::Connection m_windowVisible;
    QImage m_frame;
    int m_frameNumber = -1;
};

} // namespace tindral
