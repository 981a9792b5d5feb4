#include "PageStage.h"

#include <QEvent>
#include <QQuickWindow>
#include <private/qquickitem_p.h>

namespace tindral {

PageStage::PageStage(QQuickItem* parent) : QQuickItem(parent)
{
}

PageStage::~PageStage()
{
    if (m_heldWindow)
        m_heldWindow->removeEventFilter(this);
}

void PageStage::setPlace(QQuickItem* item)
{
    if (m_place == item)
        return;
    m_place = item;
    emit placeChanged();
    arrange();
}

void PageStage::setAside(QQuickItem* item)
{
    if (m_aside == item)
        return;
    m_aside = item;
    emit asideChanged();
    arrange();
}

void PageStage::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    m_keptInPlace = false;
    emit shownChanged();
    arrange();
}

void PageStage::setPictured(bool pictured)
{
    if (m_pictured == pictured)
        return;
    m_pictured = pictured;
    m_keptInPlace = false;
    emit picturedChanged();
    arrange();
}

void PageStage::componentComplete()
{
    QQuickItem::componentComplete();
    arrange();
}

void PageStage::arrange()
{
    if (!isComponentComplete())
        return;
    if (m_shown && m_pictured && !m_keptInPlace) {
        if (hold())
            return;
        m_keptInPlace = true;
    }
    QQuickItem* target = m_shown ? m_place.data() : m_aside.data();
    // Transparent in place while the picture stands in for it. Changed while out of the scene
    // (or hidden), where the renderer does not go over its items again for it.
    const qreal shownOpacity = m_pictured ? 0 : 1;
    if (held()) {
        setOpacity(shownOpacity);
        if (target)
            release(target);
        return;
    }
    if (target && parentItem() != target)
        setParentItem(target);
    setOpacity(shownOpacity);
}

bool PageStage::hold()
{
    if (held())
        return true;
    QQuickWindow* w = window();
    if (!w)
        return false;
    QQuickItemPrivate* d = QQuickItemPrivate::get(this);
    // An item inside that has the focus (the keyboard, or the window's when it gets it back)
    // keeps it, in place, where the panel's closing can take it away. Out of the scene, an item
    // inside that takes the focus is then always one that has just asked for it.
    if (d->subFocusItem)
        return false;
    // The stage's own reference to the window keeps it, and every item in it, in the window
    // without a parent item: they stay visible and drawable but are not in the window's scene.
    d->refWindow(w);
    m_heldWindow = w;
    setParentItem(nullptr);
    w->installEventFilter(this);
    connect(w, &QQuickWindow::afterAnimating, this, &PageStage::checkFocusRequest);
    // A window going away takes its scene's items with it, but not an item out of its scene:
    // the stage lets go of it then, as its scene's items do.
    connect(w->contentItem(), &QObject::destroyed, this, &PageStage::letGoOfWindow);
    return true;
}

void PageStage::unwatch()
{
    m_heldWindow->removeEventFilter(this);
    disconnect(m_heldWindow, nullptr, this, nullptr);
    if (QQuickItem* content = m_heldWindow->contentItem())
        disconnect(content, nullptr, this, nullptr);
    m_heldWindow = nullptr;
}

void PageStage::letGoOfWindow()
{
    if (!held())
        return;
    unwatch();
    QQuickItemPrivate::get(this)->derefWindow();
}

void PageStage::checkFocusRequest()
{
    // An item inside asked for the focus: it gets it now, as it would had the stage stayed,
    // and the stage stays in place for the rest of the picture.
    if (held() && QQuickItemPrivate::get(this)->subFocusItem) {
        m_keptInPlace = true;
        arrange();
    }
}

void PageStage::release(QQuickItem* target)
{
    QQuickItemPrivate* d = QQuickItemPrivate::get(this);
    // The item inside that asked for the keyboard while the stage was out: its focus was kept
    // within the stage, and the window's may have moved on since.
    const QPointer<QQuickItem> wanted = d->subFocusItem;
    unwatch();
    const int references = d->windowRefCount;
    setParentItem(target);
    // Back in the same window the parent's reference takes the place of the stage's own;
    // where the parent added one of its own, the stage's is dropped.
    if (d->windowRefCount > references)
        d->derefWindow();
    if (wanted && target == m_place && !wanted->hasActiveFocus())
        wanted->forceActiveFocus();
}

bool PageStage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_heldWindow && held()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // The page takes input as it would had it stayed: back in place for the rest of
            // the picture, before the event is delivered.
            m_keptInPlace = true;
            arrange();
            break;
        default:
            // Whatever the window hears next (its next frame at the latest) finds a request
            // for the focus made meanwhile.
            checkFocusRequest();
            break;
        }
    }
    return QQuickItem::eventFilter(watched, event);
}

} // namespace tindral
