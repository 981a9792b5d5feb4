/*
 * Draws the converter as an isometric device with a display and eight category keys, and turns
 * taps, hover and the digits 1 to 8 into changes of the UnitsStore. Pointer and keyboard input
 * meet in press(), which changes the store; the store's signals lead to storeDidChange(), which
 * compares results, starts the flash and asks for a repaint. Painting reads the store afresh and
 * keeps no copy of its texts. Drawing and hit testing share keyBox() and the same fit, so they
 * must change together.
 */
#include "UnitsFigure.h"

#include "platform/Haptics.h"
#include "platform/ReduceMotion.h"
#include "shell/ShellServices.h"

#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace tindral {

namespace {

// The ellipsis counts towards the limit: with limit 5, "abcdef" becomes "abcd…". The limit must be
// at least 1.
QString cut(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    return text.left(limit - 1) + QStringLiteral("…");
}

// Sizes are in model units; the painter's transform scales them with the device.
QFont monoFont(int pixelSize, QFont::Weight weight)
{
    // The style hint steers font matching to another fixed-pitch face if no family has this name.
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Fills and outlines one face.
void drawFace(QPainter* p, IsoFace face, const ModelPoint& origin, double w, double h, double radius,
              const QColor& fill, const QColor& outline, const QTransform& fit)
{
    // QTransform products apply from left to right: the face is first placed in the model and
    // projected, then fitted to the canvas. Swapping the factors would misplace it.
    const QPainterPath path = facePath(w, h, radius, faceTransform(face, origin) * fit);
    p->fillPath(path, fill);
    p->strokePath(path, QPen(outline, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Straight lines in a face's (u, v) coordinates, 1 point wide in canvas points.
void drawLines(QPainter* p, const QTransform& face, const QColor& colour, int count, QPointF from, QPointF to,
               QPointF step)
{
    // The end points are mapped here instead of setting the painter's transform, so nothing has to
    // be restored but the pen, which stays changed for the caller.
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    p->setPen(pen);
    for (int k = 0; k < count; ++k)
        p->drawLine(face.map(from + step * k), face.map(to + step * k));
}

} // namespace

// Four keys to a row, 48 apart in x and 36 in y, each 40 by 30. Key 5 is in column 1 of row 1: x
// 66 to 106, y 112 to 142. The last key ends at x 202, y 142, inside the 220 by 150 base.
UnitsFigure::KeyBox UnitsFigure::keyBox(int i)
{
    const double minX = 18 + 48 * (i % 4);
    const double minY = 76 + 36 * (i / 4);
    return {minX, minX + 40, minY, minY + 30};
}

// The projected extent of the base and the display block, computed once because the model is
// constant. Both drawFigure() and keyAt() fit the canvas to it; a part reaching beyond these
// corners needs its own points here.
const QRectF& UnitsFigure::deviceBounds()
{
    static const QRectF bounds = [] {
        const std::array<ModelPoint, 9> points{{{0, 0, 0},
                                                {220, 0, 0},
                                                {0, 150, 0},
                                                {220, 150, 0},
                                                {220, 0, 28},
                                                {0, 150, 28},
                                                {14, 10, 78},
                                                {206, 10, 78},
                                                {14, 64, 78}}};
        return isometricBounds(points);
    }();
    return bounds;
}

UnitsFigure::UnitsFigure(QQuickItem* parent) : FigureItem(parent)
{
    setFlag(ItemIsFocusScope, false);
    // Lets Tab reach the figure, so that the digits arrive in keyPressEvent() without a click
    // first.
    setActiveFocusOnTab(true);
    // Hover comes from the view's passive handler (pointerMoved, pointerLeft): an item that
    // takes hover events itself hides the pointer from the notch's own hover, which then closes.
    setAcceptHoverEvents(false);
}

// The point must be in the figure's own coordinates, since keyAt() tests it against shapes fitted
// to the canvas size.
void UnitsFigure::pointerMoved(const QPointF& point)
{
    hovered(point);
}

void UnitsFigure::pointerLeft()
{
    hovered(std::nullopt);
}

// Accepts null, which leaves the figure without texts and its keys without effect on a category.
void UnitsFigure::setStore(UnitsStore* store)
{
    if (store == m_store)
        return;
    // Without this, a replaced store would go on triggering repaints and flashes here.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &UnitsStore::changed, this, &UnitsFigure::storeDidChange);
        connect(m_store, &UnitsStore::ratesChanged, this, &UnitsFigure::storeDidChange);
    }
    // The first result of the new store becomes the baseline, so changing stores does not flash
    // the display.
    m_haveResult = false;
    storeDidChange();
    emit storeChanged();
}

void UnitsFigure::setDarkMode(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    update();
    emit darkModeChanged();
}

// Empty without a store or when the input holds no number; otherwise it is what the store's
// conversion from unit 0 to unit 1 gives. It parses again on each call, so it cannot be out of
// step with the input.
std::optional<double> UnitsFigure::result() const
{
    if (!m_store)
        return std::nullopt;
    const auto value = UnitsParser::parse(m_store->input()).value;
    if (!value)
        return std::nullopt;
    return m_store->convert(m_store->unit(0), m_store->unit(1), *value);
}

void UnitsFigure::storeDidChange()
{
    const auto now = result();
    // The first call just records the result; a flash needs an earlier one to differ from.
    if (!m_haveResult) {
        m_haveResult = true;
        m_lastResult = now;
    } else if (now != m_lastResult) {
        m_lastResult = now;
        m_flashAt = Scheduler::shared().continuousNow();
        m_flashing = true;
        // The scheduled call may run after the item is gone; the guarded pointer is then null.
        QPointer<UnitsFigure> self = this;
        Scheduler::shared().after(flashCheckSeconds, [self] {
            if (!self)
                return;
            // Another change during a flash moves m_flashAt forward, so the older check finds too
            // little time elapsed and leaves the ending to the newer one. This needs
            // flashCheckSeconds to be no shorter than flashSeconds, or the last check would come
            // too early and the flash state would stay on.
            if (Scheduler::shared().continuousNow() - self->m_flashAt >= flashSeconds) {
                self->m_flashing = false;
                self->refresh();
            }
        });
    }
    // Sent even when the result is equal, because the category, the symbols or the loading state
    // may have changed the lines.
    emit textsChanged();
    refresh();
}

// Shows the number as the parser understood it, not the typed text, followed by the source symbol;
// input without a number gives a dash and the symbol.
QString UnitsFigure::echoLine() const
{
    if (!m_store)
        return {};
    const UnitDef& from = m_store->unit(0);
    const bool money = m_store->category() == UnitCategory::currency;
    const auto value = UnitsParser::parse(m_store->input()).value;
    const QString line = value ? UnitsStore::formatValue(*value, money) + u' ' + from.symbol
                               : QStringLiteral("— ") + from.symbol;
    return cut(line, echoLimit);
}

QString UnitsFigure::resultLine() const
{
    if (!m_store)
        return {};
    const bool money = m_store->category() == UnitCategory::currency;
    QString line;
    // A result comes first, so existing rates keep showing a value while new ones load. The two
    // rate messages apply to currencies without a result; other failures end in the dash.
    if (const auto r = result())
        line = QStringLiteral("= ") + UnitsStore::formatValue(*r, money) + u' ' + m_store->unit(1).symbol;
    else if (money && m_store->ratesLoading())
        line = QStringLiteral("FETCHING…");
    else if (money && m_store->rates().isEmpty())
        line = QStringLiteral("NO RATES");
    else
        line = QStringLiteral("= —");
    return cut(line, resultLimit);
}

// While rates load, the lamp changes every quarter second: at 10.30 s floor(41.2) = 41 is odd and
// gives the detail colour, at 10.50 s 42 is even and gives the live one. Otherwise it is lit when
// there is a result.
QColor UnitsFigure::lampColor(double now) const
{
    const PressInk ink = PressInk::forScheme(m_dark);
    if (m_store && m_store->ratesLoading())
        return (int(std::floor(4 * now)) % 2 == 0) ? ink.live : ink.detail;
    return result() ? ink.live : ink.detail;
}

// Falls linearly from 1 to 0 in half a second: 0.25 s after the change it is 0.5. The time passed
// in must come from the same clock as m_flashAt. With reduced motion the rim does not flash.
double UnitsFigure::flashLevel(double now) const
{
    if (ReduceMotion::shared().enabled())
        return 0;
    return std::max(0.0, 1 - 2 * (now - m_flashAt));
}

// Hovering a key other than the chosen one previews its name with a question mark, while the units
// stay those of the current category: "weight? · km → mi".
QString UnitsFigure::statusText() const
{
    if (!m_store)
        return {};
    const UnitCategory chosen = m_store->category();
    const QString first = m_hoveredKey && *m_hoveredKey != chosen
                              ? unitcategory::title(*m_hoveredKey).toLower() + u'?'
                              : unitcategory::title(chosen).toLower();
    return first + QStringLiteral(" · ") + m_store->unit(0).symbol + QStringLiteral(" → ") + m_store->unit(1).symbol;
}

// The words follow the order of allCases(), which typed() indexes, so a reordering must be carried
// over here by hand.
QString UnitsFigure::accessibleLabel() const
{
    return QStringLiteral(
        "Unit converter. Keys 1 to 8 pick length, weight, temperature, volume, speed, data, time or currency.");
}

// Tests the point against the outline of each key, built from the three faces drawDevice() paints,
// but with square corners and without the shift of a pressed key.
std::optional<UnitCategory> UnitsFigure::keyAt(const QPointF& point) const
{
    const QSizeF size = canvasSize();
    // An item not yet laid out has no area to fit the device to, so no key can be hit.
    if (size.isEmpty())
        return std::nullopt;
    const QTransform fit = fitTransform(size, deviceBounds());
    const auto& cases = unitcategory::allCases();
    // The reverse of the drawing order: where two keys overlap on screen, the one painted last,
    // and so visible, is hit.
    for (int i = int(cases.size()) - 1; i >= 0; --i) {
        const KeyBox k = keyBox(i);
        QPainterPath shape;
        // Keeps the area inside where faces overlap; the default odd-even rule could cut holes
        // there.
        shape.setFillRule(Qt::WindingFill);
        shape.addPath(facePath(30, 8, 0, faceTransform(IsoFace::side, {k.maxX, k.maxY, 36}) * fit));
        shape.addPath(facePath(40, 8, 0, faceTransform(IsoFace::front, {k.minX, k.maxY, 36}) * fit));
        shape.addPath(facePath(40, 30, 0, faceTransform(IsoFace::top, {k.minX, k.minY, 36}) * fit));
        if (shape.contains(point))
            return cases[i];
    }
    return std::nullopt;
}

// The common path of taps and digits. Pressing the chosen key again still gives the feedback but
// leaves the store and its input alone.
void UnitsFigure::press(UnitCategory category)
{
    // Takes the keyboard focus, so digits work after a tap.
    forceActiveFocus(Qt::MouseFocusReason);
    m_pressedKey = category;
    if (m_store && category != m_store->category()) {
        // The category changes before the input is stripped, as a unit typed for the old category
        // has no place in the new one.
        m_store->setCategory(category);
        m_store->stripUnitsFromInput();
    }
    Haptics::shared().perform(Haptics::Pattern::generic);
    ShellServices::shared().playKeyClick();
    refresh();
    QPointer<UnitsFigure> self = this;
    // The key comes up after a set time, not on release of the pointer. If a different key was
    // pressed meanwhile, m_pressedKey no longer matches and this call leaves it down.
    Scheduler::shared().after(pressSeconds, [self, category] {
        if (self && self->m_pressedKey == category) {
            self->m_pressedKey.reset();
            self->refresh();
        }
    });
}

// Looks at the first character and reports whether it was used. '3' gives index 2, temperature.
// The range check keeps the index within the eight categories, so it must grow with the list.
bool UnitsFigure::typed(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c < u'1' || c > u'8')
        return false;
    press(unitcategory::allCases()[c.unicode() - u'1']);
    return true;
}

// An ignored event travels on to the parent item, so other keys keep their meaning there.
void UnitsFigure::keyPressEvent(QKeyEvent* event)
{
    if (typed(event->text()))
        event->accept();
    else
        event->ignore();
}

void UnitsFigure::tapped(const QPointF& point)
{
    if (const auto key = keyAt(point))
        press(*key);
}

// No point means the pointer has left. Moves within one key return early, which saves a repaint
// for each pointer event.
void UnitsFigure::hovered(const std::optional<QPointF>& point)
{
    const auto key = point ? keyAt(*point) : std::nullopt;
    if (key == m_hoveredKey)
        return;
    m_hoveredKey = key;
    emit textsChanged();
    refresh();
}

// The blinking lamp and the fading rim depend on time, so frames are needed while either runs;
// without them both would freeze between store changes.
bool UnitsFigure::isMoving(double) const
{
    return (m_store && m_store->ratesLoading()) || m_flashing;
}

void UnitsFigure::drawFigure(QPainter* painter, const QSizeF& size, double now)
{
    drawDevice(painter, fitTransform(size, deviceBounds()), PressInk::forScheme(m_dark), now);
}

// Nothing sorts by depth: later shapes cover earlier ones, so the base, the display block and the
// keys must be painted in this order.
void UnitsFigure::drawDevice(QPainter* p, const QTransform& fit, const PressInk& ink, double now) const
{
    // Base.
    drawFace(p, IsoFace::side, {220, 150, 28}, 150, 28, 7, ink.body, ink.line, fit);
    drawFace(p, IsoFace::front, {0, 150, 28}, 220, 28, 7, ink.body, ink.line, fit);
    drawFace(p, IsoFace::top, {0, 0, 28}, 220, 150, 8, ink.deck, ink.line, fit);
    const QTransform baseFront = faceTransform(IsoFace::front, {0, 150, 28}) * fit;
    const QTransform baseSide = faceTransform(IsoFace::side, {220, 150, 28}) * fit;
    {
        // The circle is laid out in the front face's coordinates and mapped as a path, which skews
        // it with the face.
        QPainterPath lamp;
        lamp.addEllipse(QRectF(13, 11, 6, 6));
        p->fillPath(baseFront.map(lamp), lampColor(now));
    }
    drawLines(p, baseFront, ink.detail, 9, {150, 9}, {150, 19}, {6, 0});
    drawLines(p, baseSide, ink.detail, 11, {18, 9}, {18, 19}, {6, 0});
    // Display block.
    drawFace(p, IsoFace::side, {206, 64, 78}, 54, 50, 6, ink.body, ink.line, fit);
    drawFace(p, IsoFace::front, {14, 64, 78}, 192, 50, 6, ink.body, ink.line, fit);
    drawFace(p, IsoFace::top, {14, 10, 78}, 192, 54, 6, ink.deck, ink.line, fit);
    drawLines(p, faceTransform(IsoFace::top, {14, 10, 78}) * fit, ink.detail, 5, {120, 12}, {178, 12}, {0, 6});
    drawDisplay(p, fit, ink, now);

    // Keys, the back row first so the front row lies over it.
    const auto& cases = unitcategory::allCases();
    for (int i = 0; i < int(cases.size()); ++i) {
        const UnitCategory c = cases[i];
        const KeyBox k = keyBox(i);
        const bool pressed = m_pressedKey == c;
        const bool chosen = m_store && m_store->category() == c;
        QColor top = ink.deck;
        QColor outline = ink.line;
        // The chosen key is filled and outlined in the live colour; a pressed or hovered one gets
        // the outline alone.
        if (chosen) {
            top = ink.live;
            outline = ink.live;
        } else if (pressed || m_hoveredKey == c) {
            outline = ink.live;
        }
        p->save();
        // Applied after the fit, so a pressed key sinks 3 canvas points straight down, whatever
        // the scale; its label uses the same transform and moves with it.
        QTransform keyFit = fit;
        if (pressed)
            keyFit = fit * QTransform::fromTranslate(0, 3);
        drawFace(p, IsoFace::side, {k.maxX, k.maxY, 36}, 30, 8, 2, ink.body, outline, keyFit);
        drawFace(p, IsoFace::front, {k.minX, k.maxY, 36}, 40, 8, 2, ink.body, outline, keyFit);
        drawFace(p, IsoFace::top, {k.minX, k.minY, 36}, 40, 30, 4, top, outline, keyFit);
        // Replaces the painter's transform so the label lies on the skewed cap; the save and
        // restore around it keep the next key from inheriting it.
        p->setTransform(faceTransform(IsoFace::top, {k.minX, k.minY, 36}) * keyFit);
        p->setFont(monoFont(9, QFont::DemiBold));
        p->setPen(chosen ? ink.panel : ink.caption);
        p->drawText(QRectF(0, 0, 40, 30), Qt::AlignCenter, unitcategory::keyLabel(c));
        p->restore();
    }
}

void UnitsFigure::drawDisplay(QPainter* p, const QTransform& fit, const PressInk& ink, double now) const
{
    const QTransform face = faceTransform(IsoFace::front, {14, 64, 78}) * fit;
    const double f = flashLevel(now);
    QPainterPath glass;
    {
        // Centred in the 192 by 50 face: 10 + 172 + 10 across and 7 + 36 + 7 down.
        QPainterPath local = facePath(172, 36, 5, QTransform::fromTranslate(10, 7));
        glass = face.map(local);
    }
    p->fillPath(glass, ink.glass);
    QColor rim = ink.line;
    if (f > 0) {
        rim = ink.live;
        // The rim fades from opaque towards 0.3: at level 0.5 the alpha is 0.65. At level 0 the
        // plain line colour takes over.
        rim.setAlphaF(std::clamp(0.3 + 0.7 * f, 0.0, 1.0));
    }
    p->strokePath(glass, QPen(rim, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    p->save();
    p->setTransform(face);
    // Each line is centred in a box of this height: the echo around y 16 covers 9 to 23, the
    // result around y 31 covers 24 to 38, so they do not overlap and stay within the glass.
    constexpr double lineBox = 14;
    p->setFont(monoFont(7, QFont::Medium));
    p->setPen(ink.caption);
    p->drawText(QRectF(16, 16 - lineBox / 2, 160, lineBox), Qt::AlignLeft | Qt::AlignVCenter, echoLine());
    if (m_store)
        p->drawText(QRectF(16, 16 - lineBox / 2, 160, lineBox), Qt::AlignRight | Qt::AlignVCenter,
                    unitcategory::keyLabel(m_store->category()));
    p->setFont(monoFont(11, QFont::DemiBold));
    p->setPen(ink.live);
    p->drawText(QRectF(16, 31 - lineBox / 2, 170, lineBox), Qt::AlignLeft | Qt::AlignVCenter, resultLine());
    p->restore();
}

} // namespace tindral
