#include "NextFrameGate.h"

#include <QQuickWindow>

namespace tindral {

NextFrameGate::NextFrameGate(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void NextFrameGate::componentComplete()
{
    QQuickItem::componentComplete();
    watch(window());
}

void NextFrameGate::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && isComponentComplete())
        watch(value.window);
}

void NextFrameGate::watch(QQuickWindow* window)
{
    disconnect(m_frame);
    m_frames = 0;
    if (m_open || !window)
        return;
    // Told on the window's own thread at the start of each frame, before it is laid out.
    m_frame = connect(window, &QQuickWindow::afterAnimating, this, &NextFrameGate::frameBegun);
}

void NextFrameGate::frameBegun()
{
    if (++m_frames == 1) {
        // The first frame with the gate in place: the one after it opens the gate, asked for
        // now, since nothing else may move.
        if (QQuickWindow* w = window())
            QMetaObject::invokeMethod(w, &QQuickWindow::update, Qt::QueuedConnection);
        return;
    }
    disconnect(m_frame);
    m_open = true;
    emit openChanged();
}

} // namespace tindral
