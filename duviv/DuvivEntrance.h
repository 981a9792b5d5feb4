#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The page area's coming in and leaving as the panel opens and closes, moved from here
// rather than by bindings evaluated at every frame. `shown` runs to 1 when `open` turns true
// and back to 0 when it turns false, on a critically damped spring of 0.35 s, started again
// from where it stands; at each frame this sets `picture`'s scale (from 0.8 while
// `entering`, about the picture's own origin) and opacity (`shown`, or 1 where the
// `cover` fades it instead) and the cover's opacity (1 − shown). `onScreen` (open, or shown
// above 0) and `entering` (closed, or shown below 0.99) are told only when they change.
//   DuvivEntrance { id: entrance; open: panel.isOpen; picture: pageEntrance; cover: fadeCover
//                   coverFades: panel.stillPanel }
class DuvivEntrance : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(bool coverFades READ coverFades WRITE setCoverFades NOTIFY coverFadesChanged)
    Q_PROPERTY(QQuickItem* picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(QQuickItem* cover READ cover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(double shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool onScreen READ onScreen NOTIFY onScreenChanged)
    Q_PROPERTY(bool entering READ entering NOTIFY enteringChanged)
public:
    explicit DuvivEntrance(QObject* parent = nullptr);

    bool open() const { return m_open; }
    void setOpen(bool open);
    bool coverFades() const { return m_coverFades; }
    void setCoverFades(bool fades);
    QQuickItem* picture() const { return m_picture; }
    void setPicture(QQuickItem* picture);
    QQuickItem* cover() const { return m_cover; }
    void setCover(QQuickItem* cover);

    double shown() const { return m_shown; }
    bool onScreen() const { return m_open || m_shown > 0; }
    bool entering() const { return !m_open || m_shown < 0.99; }
    bool isMoving() const;

    // The spring's settling time and its motion over it.
    static int durationMs();
    static QEasingCurve easing();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void openChanged();
    void coverFadesChanged();
    void pictureChanged();
    void coverChanged();
    void shownChanged();
    void onScreenChanged();
    void enteringChanged();

private:
    friend class EntranceAnimation;
    void setShown(double shown);
    void apply();

    bool m_open = false;
    bool m_coverFades = false;
    bool m_complete = false;
    double m_shown = 0;
    double m_from = 0;
    double m_to = 0;
    QPointer<QQuickItem> m_picture;
    QPointer<QQuickItem> m_cover;
    QAbstractAnimation* m_animation = nullptr;
};

} // namespace tindral
