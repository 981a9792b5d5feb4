#pragma once

#include <QMetaObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Opens on the frame after the first frame its window draws with it in place, so that what
// waits for it is made a frame after the rest of a page: the page is drawn first, and the
// window has its event loop back in between. It asks for that next frame itself.
//   NextFrameGate { id: gate }   ListView { model: gate.open ? hub.rows : null }
class NextFrameGate : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    explicit NextFrameGate(QQuickItem* parent = nullptr);

    bool isOpen() const { return m_open; }

signals:
    void openChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void watch(QQuickWindow* window);
    void frameBegun();

    bool m_open = false;
    int m_frames = 0;
    QMetaObject::Connection m_frame;
};

} // namespace tindral
