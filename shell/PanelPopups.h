#pragma once

#include <QObject>
#include <QPalette>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <vector>

class QQuickItem;
class QQuickWindow;
class QWidget;

namespace tindral {

// Where a tooltip goes, in the coordinates of `control` and `bounds` (the part of the
// screen where it can be seen): centred under or over its control, never over it. Above
// when it fits inside `bounds`, else below when that fits, else on the side with more
// room; then moved sideways (and, on the chosen side, away from the edge) to stay inside
// `bounds` as far as that keeps the control uncovered. `gap` parts it from the control.
QPointF placeTooltip(const QRectF& control, const QSizeF& tip, const QRectF& bounds, double gap = 4);

// The one look of the panel's controls (switches, boxes, menus, popovers, tooltips): the
// panel's palette, dark or light.
QPalette panelControlPalette(bool dark);

// Gives a window's controls (and the popups drawn in it) the panel's palette.
void applyPanelControlPalette(QQuickWindow* window, bool dark);

// The popups of one notch window, whatever made them: menus and lists in windows of their
// own (QMenu, a box's list) and popups drawn in the window's scene (Qt Quick menus, boxes'
// lists, popovers, tooltips). The notch reads it to stay open while one is shown; it gives
// every popup the panel's palette and keeps the window's tooltips visible and off their
// controls.
//
// A popup window belongs to this notch when its transient parent (or its parent widget's)
// is this window, or, having neither, when it first shows with the pointer on the notch.
class PanelPopups : public QObject {
    Q_OBJECT
public:
    explicit PanelPopups(QObject* parent = nullptr);
    ~PanelPopups() override;

    void setWindow(QQuickWindow* window);
    QQuickWindow* window() const { return m_window; }
    // The colour scheme of the popups.
    void setDark(bool dark);
    bool dark() const { return m_dark; }
    // The drawn notch in window coordinates (the part that takes the pointer).
    void setNotchRegion(const QRegion& region);

    // A popup window of this notch is shown (it takes the pointer while it is).
    bool windowPopupShown() const;
    // A popup other than a tooltip is shown in the window's scene.
    bool scenePopupShown() const;
    // Whether the pointer is on the drawn notch, or on a popup of its scene (false without a
    // window).
    bool pointerOnNotch() const;

public slots:
    // Places the shown tooltips of the scene (also done by itself when one shows).
    void placeTooltips();

signals:
    // A popup showed or hid, or the pointer entered or left the window.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsHere(QWidget* popup) const;
    void watchScene();
    void watchOverlay(QQuickItem* overlay);
    void placeTooltip(QQuickItem* popupItem);
    QRectF tooltipBounds() const;

    QPointer<QQuickWindow> m_window;
    // The same window as an object, for the event filter: comparing with m_window reads it as
    // a QQuickWindow, which a window being destroyed (and still sending events) no longer is.
    QPointer<QObject> m_windowObject;
    QPointer<QQuickItem> m_overlay;
    std::vector<QPointer<QWidget>> m_shown;
    QRegion m_notchRegion;
    bool m_dark = true;
    bool m_sceneShown = false;
};

} // namespace tindral
