#include "InputWitness.h"

#include <QEvent>

namespace tindral {

InputWitness::InputWitness(QObject* parent)
    : QObject(parent)
{
}

void InputWitness::setTarget(QQuickItem* target)
{
    if (target == m_target)
        return;
    disconnect(m_targetWindow);
    m_target = target;
    if (target)
        m_targetWindow = connect(target, &QQuickItem::windowChanged, this, &InputWitness::watchWindow);
    watchWindow();
    emit targetChanged();
}

void InputWitness::reset()
{
    if (m_seen) {
        m_seen = false;
        emit seenChanged();
    }
}

void InputWitness::watchWindow()
{
    QQuickWindow* window = m_target ? m_target->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_focus);
    m_window = window;
    if (window) {
        window->installEventFilter(this);
        m_focus = connect(window, &QQuickWindow::activeFocusItemChanged, this, &InputWitness::checkFocus);
    }
    checkFocus();
}

void InputWitness::checkFocus()
{
    // Only an item that takes typing or is reached by Tab: as a focused item is let go, the
    // focus passes to the scope that held it, which the user did not give it to.
    const QQuickItem* focus = m_window ? m_window->activeFocusItem() : nullptr;
    if (!focus || !m_target || !(focus == m_target || m_target->isAncestorOf(focus)))
        return;
    if (focus->flags().testFlag(QQuickItem::ItemAcceptsInputMethod) || focus->activeFocusOnTab())
        see();
}

bool InputWitness::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
        see();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void InputWitness::see()
{
    if (m_seen)
        return;
    m_seen = true;
    emit seenChanged();
}

} // namespace tindral
