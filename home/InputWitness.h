#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Whether the user may have changed what `target` shows since reset(): a button pressed, a
// wheel turned, a touch or a key typed in its window, or the keyboard focus gone to an item
// inside it that takes typing or is reached by Tab (or there when the target was set). A
// view that is let go and made anew to look fresh again can skip that when nothing was seen.
//   InputWitness { id: touched; target: page }   ...   if (touched.seen) remake(); touched.reset()
class InputWitness : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool seen READ seen NOTIFY seenChanged)

public:
    explicit InputWitness(QObject* parent = nullptr);

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    bool seen() const { return m_seen; }

    // Forgets what was seen.
    Q_INVOKABLE void reset();

signals:
    void targetChanged();
    void seenChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void checkFocus();
    void see();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_targetWindow;
    QMetaObject::Connection m_focus;
    bool m_seen = false;
};

} // namespace tindral
