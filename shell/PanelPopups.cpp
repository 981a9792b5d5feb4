/*
 * Tracks the popups that belong to one panel window, both separate widget windows and items drawn
 * in the Qt Quick scene, and gives them the panel's colours. Widget popups are found through an
 * application-wide event filter, claimed for the window with a dynamic property and listed while
 * shown. Scene popups are found as children of the window's overlay, which is looked for each time
 * the content item's children change. Both paths emit changed() when their state flips, and
 * listeners then ask the query methods again. Tooltips in the scene do not count as open popups
 * but are placed by hand near their control.
 */
#include "PanelPopups.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tindral {

namespace {

// The window a popup window was claimed for (a dynamic property of the popup).
constexpr const char* kOwnerProperty = "_tindral_panel_window";

// Menus and combo box lists have this window type; widget tooltips have their own type and so are
// not tracked.
bool isPopupWindow(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow() && widget->windowType() == Qt::Popup;
}

// The item on the overlay is only the visual part; its QObject parent is the popup that owns it.
// The class is matched by name because Qt keeps it private.
bool isTooltipItem(const QQuickItem* item)
{
    return item && item->parent() && item->parent()->inherits("QQuickToolTip");
}

// The colour roles of the scene's palette object by property name.
struct RoleName {
    const char* name;
    QPalette::ColorRole role;
};
// applyPanelControlPalette copies exactly these roles to the scene. panelControlPalette sets the
// same ones in both looks, so a role added in one place has to be added in the others.
constexpr RoleName kRoles[] = {
    {"window", QPalette::Window},
    {"windowText", QPalette::WindowText},
    {"base", QPalette::Base},
    {"alternateBase", QPalette::AlternateBase},
    {"text", QPalette::Text},
    {"placeholderText", QPalette::PlaceholderText},
    {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},
    {"brightText", QPalette::BrightText},
    {"light", QPalette::Light},
    {"midlight", QPalette::Midlight},
    {"mid", QPalette::Mid},
    {"dark", QPalette::Dark},
    {"shadow", QPalette::Shadow},
    {"highlight", QPalette::Highlight},
    {"highlightedText", QPalette::HighlightedText},
    {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText},
    {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited},
};

} // namespace

QPointF placeTooltip(const QRectF& control, const QSizeF& tip, const QRectF& bounds, double gap)
{
    double x = control.center().x() - tip.width() / 2;
    // The outer max wins, so a tip wider than the bounds keeps its left edge visible. A tip 100
    // wide over a control centred at 20 would start at -30 and is moved to a left bound of 0.
    x = std::max(bounds.left(), std::min(x, bounds.right() - tip.width()));

    const double above = control.top() - gap - tip.height();
    const double below = control.bottom() + gap;
    double y;
    // Above is preferred. With the bounds starting at 0, a control top at 10, a gap of 6 and a tip
    // 24 high, above is -20 and the tip goes below if it fits there. If neither side fits, the
    // side with more room is taken, and above on a tie.
    if (above >= bounds.top())
        y = above;
    else if (below + tip.height() <= bounds.bottom())
        y = below;
    else
        y = (control.top() - bounds.top() >= bounds.bottom() - control.bottom()) ? above : below;
    return {x, y};
}

QPalette panelControlPalette(bool dark)
{
    QPalette p;
    // Active and inactive get the same colour, so controls look the same when the window loses
    // focus. A default QColor is invalid, which marks roles without a disabled colour of their
    // own.
    auto set = [&p](QPalette::ColorRole role, const QColor& normal, const QColor& disabled = QColor()) {
        p.setColor(QPalette::Active, role, normal);
        p.setColor(QPalette::Inactive, role, normal);
        p.setColor(QPalette::Disabled, role, disabled.isValid() ? disabled : normal);
    };
    if (dark) {
        set(QPalette::Window, QColor(0x2c, 0x2c, 0x2e));
        set(QPalette::WindowText, Qt::white, QColor(0x63, 0x63, 0x66));
        set(QPalette::Base, QColor(0x1c, 0x1c, 0x1e));
        set(QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2e));
        set(QPalette::Text, Qt::white, QColor(0x63, 0x63, 0x66));
        set(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        set(QPalette::Button, QColor(0x3a, 0x3a, 0x3c), QColor(0x2c, 0x2c, 0x2e));
        set(QPalette::ButtonText, Qt::white, QColor(0x63, 0x63, 0x66));
        set(QPalette::BrightText, Qt::white);
        set(QPalette::Light, QColor(0x54, 0x54, 0x58));
        set(QPalette::Midlight, QColor(0x48, 0x48, 0x4a));
        set(QPalette::Mid, QColor(0x2c, 0x2c, 0x2e));
        set(QPalette::Dark, QColor(0x1c, 0x1c, 0x1e));
        set(QPalette::Shadow, Qt::black);
        set(QPalette::Highlight, QColor(0x0a, 0x84, 0xff), QColor(0x3a, 0x3a, 0x3c));
        set(QPalette::HighlightedText, Qt::white);
        set(QPalette::ToolTipBase, QColor(0x2c, 0x2c, 0x2e));
        set(QPalette::ToolTipText, Qt::white);
        set(QPalette::Link, QColor(0x0a, 0x84, 0xff));
        set(QPalette::LinkVisited, QColor(0xbf, 0x5a, 0xf2));
    } else {
        set(QPalette::Window, QColor(0xf5, 0xf5, 0xf7));
        set(QPalette::WindowText, Qt::black, QColor(0xae, 0xae, 0xb2));
        set(QPalette::Base, Qt::white);
        set(QPalette::AlternateBase, QColor(0xf2, 0xf2, 0xf7));
        set(QPalette::Text, Qt::black, QColor(0xae, 0xae, 0xb2));
        set(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        set(QPalette::Button, QColor(0xe5, 0xe5, 0xea), QColor(0xf2, 0xf2, 0xf7));
        set(QPalette::ButtonText, Qt::black, QColor(0xae, 0xae, 0xb2));
        set(QPalette::BrightText, Qt::white);
        set(QPalette::Light, Qt::white);
        set(QPalette::Midlight, QColor(0xf2, 0xf2, 0xf7));
        set(QPalette::Mid, QColor(0xc7, 0xc7, 0xcc));
        set(QPalette::Dark, QColor(0xae, 0xae, 0xb2));
        set(QPalette::Shadow, QColor(0x8e, 0x8e, 0x93));
        set(QPalette::Highlight, QColor(0x00, 0x7a, 0xff), QColor(0xd1, 0xd1, 0xd6));
        set(QPalette::HighlightedText, Qt::white);
        set(QPalette::ToolTipBase, QColor(0xf5, 0xf5, 0xf7));
        set(QPalette::ToolTipText, Qt::black);
        set(QPalette::Link, QColor(0x00, 0x7a, 0xff));
        set(QPalette::LinkVisited, QColor(0xaf, 0x52, 0xde));
    }
    return p;
}

void applyPanelControlPalette(QQuickWindow* window, bool dark)
{
    if (!window)
        return;
    // The window's palette object (Window.palette in QML): every item of the scene, the
    // popups drawn in it included, inherits it.
    QObject* palette = window->property("palette").value<QObject*>();
    if (!palette)
        return;
    const QPalette p = panelControlPalette(dark);
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}};
    // Each group is a separate object on the scene's palette, so all three are written; a missing
    // one is skipped and the rest still apply.
    for (const auto& [groupName, group] : groups) {
        QObject* colors = palette->property(groupName).value<QObject*>();
        if (!colors)
            continue;
        for (const RoleName& r : kRoles)
            colors->setProperty(r.name, p.color(group, r.role));
    }
}

PanelPopups::PanelPopups(QObject* parent) : QObject(parent)
{
    // Popup windows are created elsewhere, so the application is the one place where each can be
    // seen as it shows.
    qApp->installEventFilter(this);
}

PanelPopups::~PanelPopups()
{
    // The application object may already be gone when this is destroyed at exit.
    if (qApp)
        qApp->removeEventFilter(this);
}

void PanelPopups::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    // Cuts the old window off first, or its events and child changes would keep arriving here
    // after the switch.
    if (m_window) {
        m_window->removeEventFilter(this);
        if (m_window->contentItem())
            m_window->contentItem()->disconnect(this);
    }
    if (m_overlay)
        m_overlay->disconnect(this);
    // watchScene does nothing while an overlay is known, so this must be cleared before it is
    // called for the new window.
    m_overlay = nullptr;
    m_window = window;
    m_windowObject = window;
    if (m_window) {
        m_window->installEventFilter(this);
        applyPanelControlPalette(m_window, m_dark);
        // Looked for once the event is over: the overlay joins the scene from its base
        // class's constructor, when it cannot yet be told from any other item.
        if (QQuickItem* content = m_window->contentItem())
            connect(content, &QQuickItem::childrenChanged, this, &PanelPopups::watchScene, Qt::QueuedConnection);
        // Finds an overlay the window already has; the connection above only reports later ones.
        watchScene();
    }
}

void PanelPopups::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    applyPanelControlPalette(m_window, m_dark);
    // Popups on screen are recoloured at once. An entry is null when its widget was deleted while
    // listed.
    for (const QPointer<QWidget>& w : m_shown)
        if (w)
            w->setPalette(panelControlPalette(m_dark));
}

void PanelPopups::setNotchRegion(const QRegion& region)
{
    // In window coordinates, as pointerOnNotch and tooltipBounds use it; an empty region stands
    // for the whole window.
    m_notchRegion = region;
}

bool PanelPopups::windowPopupShown() const
{
    // Tests the widgets themselves as well as the list, since an entry can outlive its widget.
    return std::any_of(m_shown.begin(), m_shown.end(), [](const QPointer<QWidget>& w) { return w && w->isVisible(); });
}

bool PanelPopups::scenePopupShown() const
{
    // A stored answer, kept up to date by the handlers that watchOverlay installs.
    return m_sceneShown;
}

bool PanelPopups::pointerOnNotch() const
{
    if (!m_window || !m_window->isVisible())
        return false;
    // The cursor position is global while the region and the scene items are in window
    // coordinates.
    const QPoint local = m_window->mapFromGlobal(QCursor::pos());
    if (m_notchRegion.isEmpty())
        return QRect(QPoint(0, 0), m_window->size()).contains(local);
    if (m_notchRegion.contains(local))
        return true;
    // A menu or popover drawn in the window may reach past the panel's outline (a row's
    // menu near its bottom): the pointer on it is still on the notch.
    if (m_overlay && m_sceneShown)
        for (QQuickItem* item : m_overlay->childItems())
            if (item->isVisible() && !isTooltipItem(item) &&
                item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).contains(QPointF(local)))
                return true;
    return false;
}

// Goes from the surest evidence to the weakest: an earlier claim, then the chain of parents, and
// the pointer position only for a popup without any parent.
bool PanelPopups::belongsHere(QWidget* popup) const
{
    if (!m_window)
        return false;
    // A claim settles the matter either way, so a popup claimed for another window is not taken
    // over because the pointer happens to be here.
    const QVariant claimed = popup->property(kOwnerProperty);
    if (claimed.isValid())
        return claimed.value<QObject*>() == m_window.data();
    // Its own transient parent, or that of the popup it opened from (a submenu).
    for (QWidget* w = popup; w; w = w->parentWidget()) {
        // A submenu is recognised by the claim on the menu it opened from.
        const QVariant owner = w->property(kOwnerProperty);
        if (owner.isValid())
            return owner.value<QObject*>() == m_window.data();
        if (QWindow* handle = w->windowHandle()) {
            // The whole transient chain is followed, so a popup opened from a dialog of the panel
            // counts too.
            for (QWindow* t = handle->transientParent(); t; t = t->transientParent())
                if (t == m_window.data())
                    return true;
            // A chain that leads to some other window ends the search; going on could reach the
            // pointer test and claim a foreign popup.
            if (handle->transientParent())
                return false;
        }
    }
    // It has a parent widget, yet nothing on the way up led to this window.
    if (popup->parentWidget())
        return false;
    // A menu with no parent at all: the notch under the pointer opened it.
    return pointerOnNotch();
}

// Only observes: each path returns false, so the events go on to their receivers unchanged.
bool PanelPopups::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_windowObject.data()) {
        // Crossing the window's edge can change what pointerOnNotch answers, so listeners are told
        // to ask again.
        if (type == QEvent::Leave || type == QEvent::Enter)
            emit changed();
        return false;
    }
    // The filter sees the events of the whole application, so the cheap type test comes before any
    // cast or property lookup. Polish comes before the first Show, which lets the palette be set
    // before the popup is drawn; a popup that cannot be placed yet at Polish is tried again at
    // Show.
    if (type != QEvent::Polish && type != QEvent::Show && type != QEvent::Hide)
        return false;
    if (!isPopupWindow(watched))
        return false;
    auto* popup = static_cast<QWidget*>(watched);
    if (type == QEvent::Hide) {
        // Decided by the list alone: the pointer may have moved since the popup opened, so
        // belongsHere could answer differently now.
        const auto it = std::find(m_shown.begin(), m_shown.end(), popup);
        if (it != m_shown.end()) {
            m_shown.erase(it);
            emit changed();
        }
        return false;
    }
    if (!belongsHere(popup))
        return false;
    // Claimed once; later shows find the owner in the property and need no guess from the pointer.
    if (!popup->property(kOwnerProperty).isValid()) {
        popup->setProperty(kOwnerProperty, QVariant::fromValue<QObject*>(m_window.data()));
        // Drawn like the panel's own controls, in the panel's scheme.
        popup->setPalette(panelControlPalette(m_dark));
    }
    // The search keeps a popup from being listed twice, since Hide removes only one entry.
    if (type == QEvent::Show && std::find(m_shown.begin(), m_shown.end(), popup) == m_shown.end()) {
        m_shown.emplace_back(popup);
        emit changed();
    }
    return false;
}

void PanelPopups::watchScene()
{
    // One overlay is watched per window; once it is found, further child changes cost nothing.
    if (!m_window || m_overlay)
        return;
    QQuickItem* content = m_window->contentItem();
    if (!content)
        return;
    // Qt Quick draws a window's popups on its overlay, made with the first popup.
    for (QQuickItem* child : content->childItems()) {
        if (child->inherits("QQuickOverlay")) {
            watchOverlay(child);
            return;
        }
    }
}

void PanelPopups::watchOverlay(QQuickItem* overlay)
{
    m_overlay = overlay;
    // Runs now and at each change of the overlay's children: it connects to children not seen
    // before, places visible tooltips and recomputes the scene's state.
    auto update = [this] {
        if (!m_overlay)
            return;
        bool shown = false;
        for (QQuickItem* item : m_overlay->childItems()) {
            // The mark stays on the item, so repeated runs do not connect it again; otherwise one
            // visibility change would run the handler several times.
            if (!item->property("_tindral_watched").toBool()) {
                item->setProperty("_tindral_watched", true);
                // All children are looked at again because one popup closing does not mean none is
                // open: with two menus showing, hiding one leaves the state true and sends no
                // signal.
                connect(item, &QQuickItem::visibleChanged, this, [this, item] {
                    if (item->isVisible() && isTooltipItem(item))
                        placeTooltip(item);
                    // The scene's state again, from the overlay's children.
                    bool any = false;
                    if (m_overlay)
                        for (QQuickItem* i : m_overlay->childItems())
                            any = any || (i->isVisible() && !isTooltipItem(i));
                    if (any != m_sceneShown) {
                        m_sceneShown = any;
                        emit changed();
                    }
                });
                // A tooltip can become visible before it has its size, and a new text changes that
                // size, so each change places it again.
                if (isTooltipItem(item)) {
                    connect(item, &QQuickItem::widthChanged, this, [this, item] { placeTooltip(item); });
                    connect(item, &QQuickItem::heightChanged, this, [this, item] { placeTooltip(item); });
                    if (QObject* popup = item->parent())
                        connect(popup, SIGNAL(parentChanged()), this, SLOT(placeTooltips()));
                }
            }
            if (item->isVisible() && isTooltipItem(item))
                placeTooltip(item);
            shown = shown || (item->isVisible() && !isTooltipItem(item));
        }
        // Emitted only when the state flips, so a second menu opening beside the first is not
        // announced.
        if (shown != m_sceneShown) {
            m_sceneShown = shown;
            emit changed();
        }
    };
    connect(overlay, &QQuickItem::childrenChanged, this, update);
    update();
}

QRectF PanelPopups::tooltipBounds() const
{
    if (!m_window)
        return {};
    QRectF bounds = m_notchRegion.isEmpty() ? QRectF(QPointF(0, 0), m_window->size())
                                            : QRectF(m_notchRegion.boundingRect());
    if (QScreen* screen = m_window->screen()) {
        // Moves the screen into window coordinates: a screen starting at x 1920 with the window at
        // 2500 gives a left edge of -580. The intersection then keeps tips off parts of the panel
        // that lie outside the screen.
        const QRectF onScreen = QRectF(screen->geometry()).translated(-QPointF(m_window->position()));
        bounds = bounds.intersected(onScreen);
    }
    return bounds;
}

// The parentChanged signal does not say which tooltip moved to another control, so every visible
// one is placed again.
void PanelPopups::placeTooltips()
{
    if (!m_overlay)
        return;
    for (QQuickItem* item : m_overlay->childItems())
        if (item->isVisible() && isTooltipItem(item))
            placeTooltip(item);
}

void PanelPopups::placeTooltip(QQuickItem* popupItem)
{
    QObject* popup = popupItem ? popupItem->parent() : nullptr;
    if (!popup)
        return;
    // This is the popup's QML property, the control it is attached to, and not its QObject parent.
    auto* control = popup->property("parent").value<QQuickItem*>();
    // Without a size there is nothing to centre; the width and height connections call again once
    // there is one.
    if (!control || popupItem->width() <= 0 || popupItem->height() <= 0)
        return;
    const QRectF controlRect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    const QPointF at = tindral::placeTooltip(controlRect, QSizeF(popupItem->width(), popupItem->height()),
                                             tooltipBounds());
    // The popup's position is in its parent's coordinates.
    const QPointF local = at - controlRect.topLeft();
    // Kept where it is put: no margins push it back over the control.
    popup->setProperty("margins", -1);
    // For a control at (100, 50) and a tip wanted at (80, 20) in the scene, these are -20 and -30.
    popup->setProperty("x", local.x());
    popup->setProperty("y", local.y());
}

} // namespace tindral
