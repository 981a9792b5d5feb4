#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QEasingCurve>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QRegion>
#include <QVariantList>
#include <array>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The outline of the notch: the top edge runs along the top of `rect`; each side comes
// down from an outward-curving top corner (size `topCornerRadius`, so the shape merges
// into the screen's top edge) and ends in a rounded bottom corner (`bottomCornerRadius`).
// The body lies between x = left + t and x = right − t below the first t points.
// The path is left open (it ends back at the top-left corner); filling closes it.
// Radii are not clamped: radii larger than half the rectangle give a self-crossing outline.
QPainterPath duvivShapePath(const QRectF& rect, double topCornerRadius, double bottomCornerRadius);

// The same outline as a pixel region (for a window's input shape).
QRegion duvivShapeRegion(const QRectF& rect, double topCornerRadius, double bottomCornerRadius);

// The outline drawn in Qt Quick, filled and optionally stroked, antialiased:
//   DuvivShapeItem { topCornerRadius: 6; bottomCornerRadius: 14; color: "black" }
// Both radii are plain properties, so Behaviors and animations morph the outline.
// With a transparent `color` only the stroke is drawn; `strokeGradient` (a list of
// colours, spread evenly from the top-left to the bottom-right corner) replaces
// `strokeColor` when it is not empty. Usable as a mask source.
// An opaque fill without a stroke (the notch itself) is drawn as two rectangles and four
// small corner pictures, so that a change of size (the notch opening) draws nothing again:
// the corners change only when the radii or the colour do (pictures shared by all outlines,
// see sharedCornerPicture). Anything else is drawn whole into one picture. A hidden item
// draws nothing (a glow that is off follows the notch's size at every frame): it is drawn
// as it stands when it is shown again.
class DuvivShapeItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY topCornerRadiusChanged)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY bottomCornerRadiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeChanged)
    Q_PROPERTY(QVariantList strokeGradient READ strokeGradient WRITE setStrokeGradient NOTIFY strokeChanged)
public:
    explicit DuvivShapeItem(QQuickItem* parent = nullptr);

    double topCornerRadius() const { return m_top; }
    void setTopCornerRadius(double r);
    double bottomCornerRadius() const { return m_bottom; }
    void setBottomCornerRadius(double r);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& c);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double w);
    QVariantList strokeGradient() const { return m_strokeGradient; }
    void setStrokeGradient(const QVariantList& colors);

    // Its size and both radii at once: one change of geometry, and `outlineMoved` once.
    void setOutline(const QSizeF& size, double topCornerRadius, double bottomCornerRadius);
    // While held, the outline's changes and those of what places it are one move, told by
    // one `outlineMoved` when let go (if anything moved): what follows the outline hears of
    // a step once (see followsOutline).
    void holdMoves();
    void letGoMoves(bool placeMoved);
    bool movesHeld() const { return m_movesHeld; }

    // The outline in the item's own coordinates.
    QPainterPath outline() const;
    // The item's contents in item coordinates (tests and hit tests).
    bool contains(const QPointF& point) const override;

    // Draws the whole outline as it is shown, at the painter's origin.
    void paint(QPainter* painter);
    // Whether the outline is shown as rectangles and corner pictures (else as one picture).
    bool drawnInPieces() const;
    // The corner pictures: a top corner (`top`) or a bottom one, left side, at `dpr` pixels
    // a point. Each is a square of whole pixels holding that much of the filled outline.
    QImage cornerPicture(bool top, double dpr) const;
    // The corner picture the notch is drawn with (`right`: mirrored for the right side), for
    // radii taken to the nearest eighth of a pixel; shared by every outline and kept.
    static QImage sharedCornerPicture(bool top, bool right, double topRadius, double bottomRadius, double dpr,
                                      const QColor& color);

signals:
    void topCornerRadiusChanged();
    void bottomCornerRadiusChanged();
    void colorChanged();
    void strokeChanged();
    // Its size or a radius changed (once for a change made by setOutline).
    void outlineMoved();
    // Polished (asked for with polish()): the window lays out its items for the frame it is
    // about to draw, before it reports the outline's place or draws anything.
    void polishing();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void changed();

    double m_top = 6;
    double m_bottom = 14;
    QColor m_color = Qt::black;
    QColor m_strokeColor = Qt::transparent;
    double m_strokeWidth = 0;
    QVariantList m_strokeGradient;
    bool m_cornersDirty = true;   // the radii or the colour changed since the corners were drawn
    bool m_settingOutline = false;   // within setOutline
    bool m_movesHeld = false;
    bool m_movedWhileHeld = false;
};

// The one animation an outline (a DuvivShapeItem) changes size and radii on: the four values
// given here are the outline's targets. A change of one moves it from where it stands to its
// target with the duration and curve given at the change, the others going on as they were
// (as a behaviour on each would), and all four are set together at each step, so that the
// outline changes geometry once a step and what follows it hears of it once. Before the
// component is complete, and with no duration, a value is taken at once. `running` while
// any moves.
// Its time is the shared clock's from the change that set it going, counted (as the
// animations' driver counts) to the moment the frame being drawn reaches the screen, one frame
// on; never behind the animation's own time. Set going, it takes its first step itself, as
// its window lays out the next frame (whatever else runs first, a page's build among it), not
// at the animations' first tick: Qt starts an animation through queued calls, and each of them
// may wait behind a slice of other work while frames are drawn without it.
//   DuvivOutlineSpring { outline: shape; width: w; height: h; topCornerRadius: t
//                        bottomCornerRadius: b; duration: ms; easing: curve }
class DuvivOutlineSpring : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tindral::DuvivShapeItem* outline READ outline WRITE setOutline NOTIFY outlineChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY targetChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY targetChanged)
    Q_PROPERTY(double topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY targetChanged)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY targetChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QEasingCurve easing READ easing WRITE setEasing NOTIFY easingChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // The box the outline stands in (its parent, say): as wide as the outline, centred in
    // its own parent, `boxBottomPadding` higher than the outline; placed at each step too.
    Q_PROPERTY(QQuickItem* box READ box WRITE setBox NOTIFY boxChanged)
    Q_PROPERTY(double boxBottomPadding READ boxBottomPadding WRITE setBoxBottomPadding NOTIFY boxChanged)
public:
    explicit DuvivOutlineSpring(QObject* parent = nullptr);
    ~DuvivOutlineSpring() override;

    DuvivShapeItem* outline() const { return m_outline; }
    void setOutline(DuvivShapeItem* outline);
    double width() const { return m_tracks[0].to; }
    void setWidth(double v);
    double height() const { return m_tracks[1].to; }
    void setHeight(double v);
    double topCornerRadius() const { return m_tracks[2].to; }
    void setTopCornerRadius(double v);
    double bottomCornerRadius() const { return m_tracks[3].to; }
    void setBottomCornerRadius(double v);
    int duration() const { return m_duration; }
    void setDuration(int ms);
    QEasingCurve easing() const { return m_easing; }
    void setEasing(const QEasingCurve& curve);
    bool running() const;
    QQuickItem* box() const { return m_box; }
    void setBox(QQuickItem* box);
    double boxBottomPadding() const { return m_boxBottomPadding; }
    void setBoxBottomPadding(double padding);

    void classBegin() override {}
    void componentComplete() override;

    // One step of the animation, `ms` after its start (its driver calls it): to that time or the
    // spring's clock's, whichever is later.
    void step(int ms);

signals:
    void outlineChanged();
    void targetChanged();
    void durationChanged();
    void easingChanged();
    void runningChanged();
    void boxChanged();

private:
    // One value's course: from where it stood at its last change, to its target.
    struct Track {
        double from = 0;
        double to = 0;
        int start = 0;      // the animation's time at the change
        int duration = 0;
        QEasingCurve easing;
        bool running = false;
    };
    std::array<double, 4> current() const;
    std::array<double, 4> targets() const;
    void apply(const std::array<double, 4>& v);
    void retarget(int index, double to);
    // The spring's time now on the shared clock (ms, one frame on; see above).
    int clockTime() const;
    // Moves the running values to where they stand `ms` after the start; stops when all are in.
    void stepTo(int ms);
    // The first step of a course set going, before the next frame.
    void firstStep();
    void followBoxParent();
    void placeBox();

    QPointer<DuvivShapeItem> m_outline;
    QPointer<QQuickItem> m_box;
    double m_boxBottomPadding = 0;
    QMetaObject::Connection m_boxConnection;
    QMetaObject::Connection m_boxParentConnection;
    std::array<Track, 4> m_tracks;   // width, height, top and bottom radius
    int m_duration = 0;
    QEasingCurve m_easing;
    bool m_complete = false;
    QAbstractAnimation* m_animation = nullptr;
    QMetaObject::Connection m_polishConnection;
    double m_startedAt = 0;   // the shared clock's time when the course was set going
    int m_stepped = 0;        // the spring's time at its last step
    bool m_starting = false;  // within the animation's start
    bool m_firstStepDue = false;   // set going, not stepped yet
};

// An outline as it stands: its rectangle and radii (see duvivShapePath).
struct OutlinePlace {
    QRectF rect;
    double top = 0;
    double bottom = 0;
    bool operator==(const OutlinePlace&) const = default;
};

// Where an outline that moved from `before` to `now` may look different, with a pixel to
// spare: along each side, the band between the two places of its straight edge and the
// squares its two corners took up in either; along the bottom, the band between the two
// bottom edges. The top edge does not move.
constexpr int kOutlineChangeParts = 7;
std::array<QRectF, kOutlineChangeParts> outlineChanges(const OutlinePlace& before, const OutlinePlace& now);

// The notch's body where the window is cut to the outline and the window's own colour is the
// body's: the parts of the outline that change (outlineChanges) are marked for drawing again,
// so that a change of size draws and sends only the edges that moved, not the whole body. The
// parts are see-through: the window's colour fills them as it fills whatever is drawn again,
// and the window's shape cuts off what lies outside. Follows `outline` (a DuvivShapeItem,
// anywhere in the same window), marked from this item, which should not move.
// With `whole`, a change marks instead the one rectangle around both places of the outline:
// while most of what the outline holds is drawn again at each step anyway (a picture of it
// moving), the window is then drawn again in one rectangle, not in the many pieces the
// edges and what moves between them would make of it, each of which every node drawn there
// is cut to; that rectangle also takes in `wholeWith` (an item drawn again at every step
// then too), if any.
//   DuvivOutlineTrace { anchors.fill: parent; outline: shape; whole: moving }
class DuvivOutlineTrace : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* outline READ outline WRITE setOutline NOTIFY outlineChanged)
    Q_PROPERTY(bool whole READ whole WRITE setWhole NOTIFY wholeChanged)
    Q_PROPERTY(QQuickItem* wholeWith READ wholeWith WRITE setWholeWith NOTIFY wholeWithChanged)
public:
    explicit DuvivOutlineTrace(QQuickItem* parent = nullptr);

    QQuickItem* outline() const { return m_outline; }
    void setOutline(QQuickItem* outline);
    bool whole() const { return m_whole; }
    void setWhole(bool whole);
    QQuickItem* wholeWith() const { return m_wholeWith; }
    void setWholeWith(QQuickItem* item);

    // The outline in this item's coordinates.
    OutlinePlace outlinePlace() const;

signals:
    void outlineChanged();
    void wholeChanged();
    void wholeWithChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    QPointer<QQuickItem> m_outline;
    QList<QMetaObject::Connection> m_connections;
    OutlinePlace m_drawn;   // the outline when last drawn (an empty rectangle: not drawn)
    bool m_whole = false;
    QPointer<QQuickItem> m_wholeWith;
};

// An item that stands on an outline's rectangle (`outline`, anywhere in the same window),
// in its parent's coordinates; without an outline it covers its parent. Clips what it holds to the outline:
//   DuvivOutlineFrame { outline: shape; clip: true; Item { x: -parent.x ... } }
class DuvivOutlineFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* outline READ outline WRITE setOutline NOTIFY outlineChanged)
    // An item it holds that stays still, at `holdsAt` in the frame's parent's coordinates,
    // wherever the frame stands (placed as the frame moves, not by a binding of its own).
    Q_PROPERTY(QQuickItem* holds READ holds WRITE setHolds NOTIFY holdsChanged)
    Q_PROPERTY(QPointF holdsAt READ holdsAt WRITE setHoldsAt NOTIFY holdsChanged)
public:
    explicit DuvivOutlineFrame(QQuickItem* parent = nullptr);

    QQuickItem* outline() const { return m_outline; }
    void setOutline(QQuickItem* outline);
    QQuickItem* holds() const { return m_holds; }
    void setHolds(QQuickItem* item);
    QPointF holdsAt() const { return m_holdsAt; }
    void setHoldsAt(const QPointF& at);
    // Takes up the outline's rectangle (or the parent's) now.
    void follow();

signals:
    void outlineChanged();
    void holdsChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void watch();
    void place();

    QPointer<QQuickItem> m_outline;
    QPointer<QQuickItem> m_holds;
    QPointF m_holdsAt;
    QList<QMetaObject::Connection> m_connections;
};

// The part of an outline's rectangle (`outline`, a DuvivShapeItem or any item, in the same
// window) less `inset` at each side and `bottomInset` at the bottom, worked out from where the
// outline stands only when asked: a containment mask for an item that stays still while the
// outline moves (`space`, whose coordinates the points asked about are in), which then need
// follow none of the outline's steps:
//   DropArea { id: drops; containmentMask: DuvivOutlineZone { outline: shape; space: drops; inset: 12 } }
class DuvivOutlineZone : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* outline READ outline WRITE setOutline NOTIFY outlineChanged)
    Q_PROPERTY(QQuickItem* space READ space WRITE setSpace NOTIFY spaceChanged)
    Q_PROPERTY(double inset READ inset WRITE setInset NOTIFY insetChanged)
    Q_PROPERTY(double bottomInset READ bottomInset WRITE setBottomInset NOTIFY insetChanged)
public:
    explicit DuvivOutlineZone(QObject* parent = nullptr);

    QQuickItem* outline() const { return m_outline; }
    void setOutline(QQuickItem* outline);
    QQuickItem* space() const { return m_space; }
    void setSpace(QQuickItem* space);
    double inset() const { return m_inset; }
    void setInset(double inset);
    double bottomInset() const { return m_bottomInset; }
    void setBottomInset(double inset);

    // The zone now, in `space`'s coordinates (empty without an outline).
    Q_INVOKABLE QRectF rect() const;
    Q_INVOKABLE bool contains(const QPointF& point) const;

signals:
    void outlineChanged();
    void spaceChanged();
    void insetChanged();

private:
    QPointer<QQuickItem> m_outline;
    QPointer<QQuickItem> m_space;
    double m_inset = 0;
    double m_bottomInset = 0;
};

} // namespace tindral
