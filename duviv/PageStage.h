#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Where the open panel's page area stands (see ContentView.qml):
//   PageStage { place: settledNotch; aside: stageAside; shown: openPanel.visible
//               pictured: openPanel.item !== null && openPanel.item.pageAreaPictured }
// - `shown` and not `pictured`: in `place`, drawn directly (transparent in place otherwise).
// - `pictured` (a picture of the page area stands in for it while it comes and goes): out of
//   the scene, in no parent item, so that the renderer does not walk its many items at every
//   frame of the notch's springs. It keeps the window: its items stay visible, are laid out
//   and drawn into the picture, and their models keep running.
// - not `shown`: waits hidden in `aside`.
// Out of the scene it takes no input and gives no focus, so the first key, button, wheel or drag
// that reaches the window meanwhile puts it back in `place` for the rest of the picture (where
// it is then transparent) before the event is delivered, and so does an item inside asking for
// the focus, by the window's next frame; the item then has it. While an item inside has the
// focus, the stage stays in place for the whole picture.
class PageStage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* place READ place WRITE setPlace NOTIFY placeChanged)
    Q_PROPERTY(QQuickItem* aside READ aside WRITE setAside NOTIFY asideChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool pictured READ pictured WRITE setPictured NOTIFY picturedChanged)
public:
    explicit PageStage(QQuickItem* parent = nullptr);
    ~PageStage() override;

    QQuickItem* place() const { return m_place; }
    void setPlace(QQuickItem* item);
    QQuickItem* aside() const { return m_aside; }
    void setAside(QQuickItem* item);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool pictured() const { return m_pictured; }
    void setPictured(bool pictured);
    // Whether the stage is out of the scene now.
    bool held() const { return m_heldWindow != nullptr; }

signals:
    void placeChanged();
    void asideChanged();
    void shownChanged();
    void picturedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void componentComplete() override;

private:
    void arrange();
    bool hold();
    void release(QQuickItem* target);
    void checkFocusRequest();
    void letGoOfWindow();
    // No longer watches the window held.
    void unwatch();

    QPointer<QQuickItem> m_place;
    QPointer<QQuickItem> m_aside;
    bool m_shown = false;
    bool m_pictured = false;
    // Put back by an event during the current picture: stays in place until it ends.
    bool m_keptInPlace = false;
    // The window kept while out of the scene (and watched for input meanwhile).
    QPointer<QQuickWindow> m_heldWindow;
};

} // namespace tindral
