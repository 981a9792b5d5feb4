#pragma once

#include "CachedSky.h"
#include "FallingLayer.h"
#include "WeatherBeat.h"

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

class QPainter;
class QSGImageNode;

namespace tindral {

// The sky as a Qt Quick item: it moves at its scene's frame rate on the page's beat while it
// is visible, in a window and motion is not reduced; a still frame at t = 0 otherwise. What
// does not move is drawn once (CachedSky) and released with the item. A step draws the
// picture into a kept image and hands the scene graph only the tiles whose pixels changed, so
// the window repaints (and sends the display) only those; a step in which nothing moved by a
// pixel draws no frame at all. Where something falls (FallingLayer), the sky behind it is
// drawn at skyRate and kept, and a step only lays the falling pieces over a copy of it.
// The kept pictures of a sky (and of what falls in it) are made on a worker, never in the
// turn the item arrives or changes size: until they are handed over the item shows nothing,
// and then its first step, so the page around it draws its frame first and no frame shows a
// sky other than its own.
class WeatherSkyItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString scene READ sceneName WRITE setSceneName NOTIFY sceneChanged)
    Q_PROPERTY(bool isDay READ isDay WRITE setIsDay NOTIFY sceneChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QString skyKey READ skyKey NOTIFY sceneChanged)
    // The picture is clipped to a rounded rectangle of this radius (the card's corners).
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY sceneChanged)
public:
    explicit WeatherSkyItem(QQuickItem* parent = nullptr);
    ~WeatherSkyItem() override;

    QString sceneName() const { return weatherSceneName(m_scene); }
    void setSceneName(const QString& name);
    bool isDay() const { return m_isDay; }
    void setIsDay(bool day);
    bool running() const { return m_running; }
    void setRunning(bool running);
    QString skyKey() const;
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool ticking() const { return m_tick.isActive(); }
    double tickRate() const { return m_tick.isActive() ? m_tickRate : 0; }   // frames a second
    qsizetype cachedBytes() const
    {
        return m_cache.bytes() + m_falling.bytes() + m_frame.sizeInBytes() + m_sky.sizeInBytes();
    }
    // The tiles (device pixels) the last step found changed: all of them after a new picture.
    static constexpr int kTile = 64;
    int changedTiles() const { return m_changedTiles; }
    // The pictures of the sky behind drawn so far (every step's, where nothing falls).
    int skyDraws() const { return m_skyDraws; }
    // A sky's pictures are being made on a worker for the item's scene, size and pixel ratio.
    bool buildingSky() const { return m_building; }
    // The skies made on workers and handed over so far.
    int skiesBuilt() const { return m_skiesBuilt; }

    // The picture of now, whole, into `painter` (a still view, a test).
    void paint(QPainter* painter);
    // Draws the picture of now into the kept image and marks the tiles that changed.
    void step();
    // The piece `r` (device pixels) of `frame` as the scene graph takes it: the frame's own
    // pixels, kept whole and unchanged for as long as the piece lives.
    static QImage tilePicture(const QImage& frame, const QRect& r, bool opaque);

signals:
    void sceneChanged();
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void releaseResources() override;

private:
    void updateTicking();
    void redraw();   // a new picture: every tile
    static std::vector<QRect> tileLayout(const QSize& pixels, int corner, bool whole);
    void present();   // hands the new picture to the scene graph
    QSGNode* updateTiles(QSGNode* old);
    double timeNow() const;
    // Has the pictures of the sky at `size` and `dpr` made on a worker, unless already on
    // their way; step() again once they are in.
    void buildSky(const QSizeF& size, double dpr);

    WeatherScene m_scene = WeatherScene::partlyCloudy;
    bool m_isDay = true;
    bool m_running = true;
    double m_cornerRadius = 0;
    AnimationBeat::Membership m_tick;
    double m_tickRate = 0;
    weathersky::CachedSky m_cache;
    bool m_building = false;
    quint64 m_buildGeneration = 0;   // a newer request (or leaving the window) drops older ones
    weathersky::CachedSky::For m_buildFor;   // what the sky on its way is made for
    int m_skiesBuilt = 0;
    QImage m_frame;   // the picture the scene graph shows, at device resolution
    QImage m_next;    // the one drawn by a step, before it is compared
    // The pieces the picture is handed over in (device pixels), and those changed since the
    // scene graph last took them.
    std::vector<QRect> m_layout;
    bool m_wholeLayout = false;
    int m_layoutCorner = 0;
    bool m_layoutChanged = true;
    std::vector<int> m_pending;
    bool m_allPending = true;
    int m_changedTiles = 0;
    int m_skyDraws = 0;
    // Where something falls: the sky behind it, drawn at its own rate and kept, and the
    // pieces laid over a copy of it at each step.
    QImage m_sky;
    qint64 m_skySlot = -1;   // the step of the sky it shows
    int m_flash = 0;         // and the storm's flash
    double m_lastStep = -1;  // the animation time of the last step
    weathersky::FallingLayer m_falling;
    std::vector<QSGImageNode*> m_tiles;   // owned by the scene graph, one per piece
    QSGNode* m_root = nullptr;            // the item's node, once made
    bool m_framePending = false;          // a picture for m_root at the next synchronizing
    QMetaObject::Connection m_synchronizing;
    QMetaObject::Connection m_invalidated;
};

} // namespace tindral
