/*
 * Draws an isometric press with QPainter and turns clicks and typed characters into a choice of
 * output format. On each frame drawFigure gathers the item's state into a Look, and drawMachine
 * paints from that and the store. keyAt places the same key outlines on the canvas to find what
 * lies under the pointer, so the key numbers in both functions must change together. Taps and
 * typed characters meet in press(PressFormat), which writes the format to the store; the store's
 * signals then bring the drawing and the accessible value up to date.
 */
#include "FilePressFigure.h"

#include "tools/filepress/FilesPageText.h"
#include "tools/filepress/FilesStore.h"
#include "shell/ShellServices.h"
#include "shell/VessaViewCoordinator.h"
#include "platform/Haptics.h"
#include "platform/ReduceMotion.h"
#include "platform/Scheduler.h"

#include <QFont>
#include <QKeyEvent>
#include <QPainter>

#include <array>
#include <cmath>

namespace tindral {

namespace {

// The keys from left to right. The position in this array is the i that keyAt and drawMachine
// place at 20 + 48 * i, and the index that press(int) takes.
constexpr std::array<PressFormat, 4> kKeys{PressFormat::jpeg, PressFormat::png, PressFormat::heic, PressFormat::pdf};

// What one frame needs to draw on a face. Points are mapped before they reach the painter, whose
// own transform stays free of the fit, so outlines keep a width of 1 however large the canvas is.
struct Painter {
    QPainter* p;
    QTransform fit;
    PressInk ink;

    // Qt applies the left factor first: face units become model projection, then the fit scales
    // that to the canvas. Swapping the factors would misplace every part.
    QTransform full(IsoFace face, ModelPoint o) const { return faceTransform(face, o) * fit; }

    void face(IsoFace f, ModelPoint o, double w, double h, double r, const QColor& fill, const QColor& outline) const
    {
        // The fill comes first, since it would otherwise cover the inner half of the outline.
        const QPainterPath path = facePath(w, h, r, full(f, o));
        p->fillPath(path, fill);
        QPen pen(outline, 1);
        pen.setJoinStyle(Qt::RoundJoin);
        p->strokePath(path, pen);
    }
    void line(const QTransform& t, QPointF a, QPointF b, const QColor& c) const
    {
        p->setPen(QPen(c, 1));
        p->drawLine(t.map(a), t.map(b));
    }
};

QFont mono(double size, QFont::Weight weight)
{
    QFont f(QStringLiteral("monospace"));
    // The hint lets Qt pick another fixed-width font where no family has this name.
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(size);
    f.setWeight(weight);
    return f;
}

// Text on a face, in its (u, v) units: anchored at the middle of its leading (or trailing) edge.
void faceText(QPainter* p, const QTransform& t, QPointF at, const QString& text, const QFont& font, const QColor& c,
              Qt::Alignment align)
{
    p->save();
    // Combining with the current transform, instead of replacing it, keeps the downward shift that
    // drawMachine sets for a pressed key, so the label dips with its key.
    p->setTransform(t, true);
    p->setFont(font);
    p->setPen(c);
    // The box starts out centred on the anchor, which suits centred text; the other alignments
    // slide one edge onto it. With the anchor at (16, 19) and left alignment it spans 16 to 416
    // across and -1 to 39 down, so the text is centred on 19.
    QRectF box(at.x() - 200, at.y() - 20, 400, 40);
    if (align & Qt::AlignLeft)
        box.moveLeft(at.x());
    else if (align & Qt::AlignRight)
        box.moveRight(at.x());
    p->drawText(box, int(align | Qt::AlignVCenter), text);
    p->restore();
}

void drawDisplay(const Painter& d, const FilesStore& store, bool targeted)
{
    // The same origin as the front of the head in drawMachine, which must be painted before this
    // or it would cover the display.
    const QTransform t = d.full(IsoFace::front, {24, 80, 92});
    const QPainterPath glass = facePath(100, 36, 5, QTransform::fromTranslate(10, 8) * t);
    d.p->fillPath(glass, d.ink.glass);
    QPen outline(d.ink.line, 1);
    outline.setJoinStyle(Qt::RoundJoin);
    d.p->strokePath(glass, outline);
    const filestext::DisplayText text = filestext::displayText(store, targeted);
    faceText(d.p, t, {16, 19}, text.primary, mono(10, QFont::DemiBold), d.ink.live, Qt::AlignLeft);
    if (text.showsProgress) {
        d.p->strokePath(facePath(62, 4, 2, QTransform::fromTranslate(16, 32) * t), outline);
        // The filled part is never narrower than 4, so its rounded ends of radius 2 still fit:
        // progress 0 gives 4, progress 0.5 gives 31 of the 62.
        d.p->fillPath(facePath(std::max(62 * text.progress, 4.0), 4, 2, QTransform::fromTranslate(16, 32) * t), d.ink.live);
        faceText(d.p, t, {104, 34}, text.secondary, mono(7, QFont::Medium), d.ink.caption, Qt::AlignRight);
    } else {
        faceText(d.p, t, {16, 34}, text.secondary, mono(7, QFont::Medium), d.ink.caption, Qt::AlignLeft);
    }
    for (int k = 0; k < 10; ++k)
        d.line(t, {70.0 + 4 * k, 49}, {70.0 + 4 * k, 53}, d.ink.detail);
}

} // namespace

FilePressFigure::FilePressFigure(QQuickItem* parent) : FigureItem(parent)
{
    setFlag(ItemIsFocusScope, false);
    setActiveFocusOnTab(true);
    // The accessible value is worked out from the store and has no signal of its own there, so
    // each store change has to announce it here.
    connect(&FilesStore::shared(), &FilesStore::jobsChanged, this, [this] {
        refresh();
        emit accessibleValueChanged();
    });
    connect(&FilesStore::shared(), &FilesStore::optionsChanged, this, [this] {
        refresh();
        emit accessibleValueChanged();
    });
    // The scheme changes colours only, so the accessible value is not announced.
    connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::protoDarkModeChanged, this, [this] { update(); });
}

FilesStore& FilePressFigure::store() const { return FilesStore::shared(); }

const QRectF& FilePressFigure::machineBounds()
{
    static const QRectF bounds = [] {
        // The corners at height 124 are those of the incoming page at the top of its fall (122
        // plus its thickness of 2), not of the machine. With them the page stays inside the
        // canvas; a higher start of the fall needs higher points here.
        static const ModelPoint points[] = {{0, 0, 0},      {220, 0, 0},    {0, 150, 0},   {220, 150, 0},
                                            {220, 0, 34},   {44, 26, 124},  {124, 26, 124}, {44, 68, 124},
                                            {124, 68, 124}, {0, 150, 34}};
        return isometricBounds(points);
    }();
    return bounds;
}

std::optional<PressFormat> FilePressFigure::keyAt(const QPointF& point, const QSizeF& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    const QTransform fit = fitTransform(size, machineBounds());
    for (int i = 0; i < 4; ++i) {
        // Key 0 spans 20 to 60, key 1 spans 68 to 108 and key 3 ends at 204. The areas are
        // square-cornered and stay at the rest position, so a dipped key is hit where it was
        // before the press.
        const double minX = 20 + 48 * i, maxX = minX + 40;
        QPainterPath area;
        area.setFillRule(Qt::WindingFill);
        QPainterPath side, front, top;
        side.addRect(0, 0, 34, 9);
        front.addRect(0, 0, 40, 9);
        top.addRect(0, 0, 40, 34);
        area.addPath((faceTransform(IsoFace::side, {maxX, 138, 43}) * fit).map(side));
        area.addPath((faceTransform(IsoFace::front, {minX, 138, 43}) * fit).map(front));
        area.addPath((faceTransform(IsoFace::top, {minX, 104, 43}) * fit).map(top));
        if (area.contains(point))
            return kKeys[i];
    }
    return std::nullopt;
}

std::optional<PressFormat> FilePressFigure::keyForCharacter(QChar c)
{
    // Only lower-case letters match, so "J" picks nothing. The digits follow the order of kKeys.
    switch (c.unicode()) {
    case '1': case 'j': return PressFormat::jpeg;
    case '2': case 'p': return PressFormat::png;
    case '3': case 'h': return PressFormat::heic;
    case '4': case 'd': return PressFormat::pdf;
    default: return std::nullopt;
    }
}

// There is no depth test: whatever is painted later covers what came before, so the order runs
// from the base through the head, tray and pages to the keys.
void FilePressFigure::drawMachine(QPainter* p, const QSizeF& size, double t, const FilesStore& store, const Look& look)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const Painter d{p, fitTransform(size, machineBounds()), PressInk::forScheme(look.dark)};
    const PressInk& ink = d.ink;
    const bool busy = store.isBusy();

    d.face(IsoFace::side, {220, 150, 34}, 150, 34, 8, ink.body, ink.line);
    d.face(IsoFace::front, {0, 150, 34}, 220, 34, 8, ink.body, ink.line);
    d.face(IsoFace::top, {0, 0, 34}, 220, 150, 8, ink.deck, ink.line);
    {
        const QTransform front = d.full(IsoFace::front, {0, 150, 34});
        QPainterPath lamp;
        lamp.addEllipse(QRectF(13, 14, 6, 6));
        p->fillPath(front.map(lamp), busy ? ink.live : ink.detail);
        for (int k = 0; k < 9; ++k)
            d.line(front, {150.0 + 6 * k, 11}, {150.0 + 6 * k, 23}, ink.detail);
        const QTransform side = d.full(IsoFace::side, {220, 150, 34});
        for (int k = 0; k < 11; ++k)
            d.line(side, {18.0 + 6 * k, 11}, {18.0 + 6 * k, 23}, ink.detail);
    }
    // Heights run down from the given z: the head's top at 92 less 58 lands on the base's deck at
    // 34. The tray (40 less 6) and the keys (43 less 9) meet the same deck.
    d.face(IsoFace::side, {144, 80, 92}, 66, 58, 6, ink.body, ink.line);
    d.face(IsoFace::front, {24, 80, 92}, 120, 58, 6, ink.body, ink.line);
    d.face(IsoFace::top, {24, 14, 92}, 120, 66, 6, ink.deck, ink.line);
    {
        const QTransform top = d.full(IsoFace::top, {24, 14, 92});
        const QPainterPath slot = facePath(92, 14, 3, QTransform::fromTranslate(14, 22) * top);
        p->fillPath(slot, ink.glass);
        QPen pen(look.targeted ? ink.live : ink.line, 1);
        pen.setJoinStyle(Qt::RoundJoin);
        p->strokePath(slot, pen);
        d.line(top, {14, 46}, {106, 46}, ink.detail);
        d.line(top, {14, 50}, {106, 50}, ink.detail);
    }
    drawDisplay(d, store, look.targeted);
    d.face(IsoFace::side, {206, 80, 40}, 62, 6, 1.5, ink.body, ink.line);
    d.face(IsoFace::front, {160, 80, 40}, 46, 6, 1.5, ink.body, ink.line);
    d.face(IsoFace::top, {160, 18, 40}, 46, 62, 3, ink.deck, ink.line);

    // Finished pages on the tray.
    const int n = std::min(store.finishedCount(), 5);
    for (int k = 0; k < n; ++k) {
        // Each sheet is 2 thick and they lie 3 apart. The first one's underside is at 40, the top
        // of the tray; the fifth has its top at 54.
        const double z = 42 + 3 * k;
        // Only the top sheet is lit, and only when no conversion is running; during one the
        // incoming page carries the live colour.
        const QColor outline = (k == n - 1 && !busy) ? ink.live : ink.line;
        d.face(IsoFace::side, {202, 74, z}, 50, 2, 0.5, ink.body, outline);
        d.face(IsoFace::front, {164, 74, z}, 38, 2, 0.5, ink.body, outline);
        d.face(IsoFace::top, {164, 24, z}, 38, 50, 2, ink.deck, outline);
        if (k == n - 1) {
            const QTransform top = d.full(IsoFace::top, {164, 24, z});
            d.line(top, {7, 12}, {31, 12}, ink.detail);
            d.line(top, {7, 19}, {31, 19}, ink.detail);
            d.line(top, {7, 26}, {31, 26}, ink.detail);
            d.line(top, {7, 33}, {20, 33}, ink.detail);
        }
    }

    // The incoming page.
    if (look.targeted || busy) {
        // h is the underside of the page and a its opacity. Reduced motion holds it still and
        // opaque at 112.
        double h, a = 1;
        if (look.reduceMotion) {
            h = 112;
        } else if (look.targeted) {
            // Hovers between 109 and 115 while something is held over the press.
            h = 112 + 3 * std::sin(4 * t);
        } else {
            // Falls from 122 to 94 every 1.4 s and starts again. Below 108 it fades, which hides
            // the jump back to the top: at t = 0.7 h is 108 and the page still opaque, at t = 1.26
            // h is 96.8 and the opacity 0.2.
            h = 122 - 28 * (std::fmod(t, 1.4) / 1.4);
            a = std::clamp((h - 94) / 14, 0.0, 1.0);
        }
        const double z = h + 2;
        p->save();
        p->setOpacity(a);
        d.face(IsoFace::side, {124, 68, z}, 42, 2, 0.5, ink.body, ink.live);
        d.face(IsoFace::front, {44, 68, z}, 80, 2, 0.5, ink.body, ink.live);
        d.face(IsoFace::top, {44, 26, z}, 80, 42, 2, ink.deck, ink.live);
        const std::optional<FileJob> active = store.activeJob();
        // A drag with no job running has no extension to show, so the page bears a plus.
        const QString label = active ? active->ext().toUpper() : QStringLiteral("+");
        faceText(p, d.full(IsoFace::top, {44, 26, z}), {40, 21}, label, mono(11, QFont::Medium), ink.live,
                 Qt::AlignHCenter);
        p->restore();
    }

    // Keys.
    for (int i = 0; i < 4; ++i) {
        const PressFormat format = kKeys[i];
        const double minX = 20 + 48 * i, maxX = minX + 40;
        const bool pressed = look.pressedKey == format;
        const bool chosen = store.format() == format;
        // The chosen key keeps its full live colour even when hovered or pressed; the other states
        // light only the outline.
        QColor top = ink.deck, outline = ink.line;
        if (chosen)
            top = outline = ink.live;
        else if (pressed || look.hoveredKey == format)
            outline = ink.live;
        p->save();
        // The dip is applied after the isometric mapping, so it is 3 painter units straight down
        // at any canvas size.
        if (pressed)
            p->translate(0, 3);
        d.face(IsoFace::side, {maxX, 138, 43}, 34, 9, 2.25, ink.body, outline);
        d.face(IsoFace::front, {minX, 138, 43}, 40, 9, 2.25, ink.body, outline);
        d.face(IsoFace::top, {minX, 104, 43}, 40, 34, 4, top, outline);
        faceText(p, d.full(IsoFace::top, {minX, 104, 43}), {20, 17}, pressFormatLabel(format),
                 mono(9.5, QFont::DemiBold), chosen ? ink.panel : ink.caption, Qt::AlignHCenter);
        p->restore();
    }
    p->restore();
}

void FilePressFigure::drawFigure(QPainter* painter, const QSizeF& size, double now)
{
    Look look;
    look.targeted = m_targeted;
    look.reduceMotion = ReduceMotion::shared().enabled();
    look.hoveredKey = m_hovered;
    look.pressedKey = m_pressed;
    look.dark = VessaViewCoordinator::shared().protoDarkMode();
    drawMachine(painter, size, now, store(), look);
}

// The same condition under which drawMachine shows the incoming page, the one part that depends on
// the time.
bool FilePressFigure::isMoving(double) const { return m_targeted || store().isBusy(); }

void FilePressFigure::setTargeted(bool on)
{
    if (m_targeted == on)
        return;
    m_targeted = on;
    emit targetedChanged();
    refresh();
}

QString FilePressFigure::accessibleValue() const
{
    // A pressed key takes precedence over a hovered one, as the two can differ when the format is
    // typed.
    return filestext::accessibilityStatus(store(), m_pressed ? m_pressed : m_hovered);
}

QString FilePressFigure::accessibleLabel()
{
    return QStringLiteral("File press. Drop images or PDFs to convert them. Keys 1 to 4 pick JPG, PNG, HEIC or PDF.");
}

void FilePressFigure::press(int formatIndex)
{
    if (formatIndex >= 0 && formatIndex < 4)
        press(kKeys[formatIndex]);
}

void FilePressFigure::press(PressFormat format)
{
    // Focus lets the characters typed after a click reach keyPressEvent.
    forceActiveFocus();
    m_pressed = format;
    // Marks this press as the latest, so an older timer cannot end a newer dip. Press the same key
    // at 0 s and 0.05 s: the first timer finds serial 2 instead of 1 and does nothing, and the
    // second releases the key at 0.16 s.
    const quint64 serial = ++m_pressSerial;
    // Pressing the key of the current format leaves the store alone but still dips, taps and
    // clicks.
    if (format != store().format())
        store().setFormat(format);
    Haptics::shared().perform(Haptics::Pattern::generic);
    ShellServices::shared().playKeyClick();
    QPointer<FilePressFigure> self(this);
    Scheduler::shared().after(0.11, this, [self, serial, format] {
        if (self && self->m_pressSerial == serial && self->m_pressed == format) {
            self->m_pressed.reset();
            self->update();
            emit self->accessibleValueChanged();
        }
    });
    update();
    emit accessibleValueChanged();
}

void FilePressFigure::tapped(const QPointF& point)
{
    if (const auto key = keyAt(point, canvasSize()))
        press(*key);
}

void FilePressFigure::hovered(const std::optional<QPointF>& point)
{
    const std::optional<PressFormat> key = point ? keyAt(*point, canvasSize()) : std::nullopt;
    // Pointer moves within one key end here, without a repaint or an announcement. A missing point
    // clears the hover.
    if (key == m_hovered)
        return;
    m_hovered = key;
    update();
    emit accessibleValueChanged();
}

void FilePressFigure::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty()) {
        if (const auto format = keyForCharacter(text.at(0))) {
            press(*format);
            event->accept();
            return;
        }
    }
    // Leaves other keys to the parent items, so shortcuts further up keep working.
    event->ignore();
}

} // namespace tindral
