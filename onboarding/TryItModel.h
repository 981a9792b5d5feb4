#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The try-it page's checklist: step 1 is done once any notch window opens ("DuvivDidOpen",
// from any window on any display), step 2 once the shelf holds more items than when the
// page appeared (a drop completes step 1 as well). Flags never go back while the page shows;
// the page builds a new model each time it appears, so a revisit starts over. The texts
// follow "openDuvivOnHover".
class TryItModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool opened READ opened NOTIFY changed)
    Q_PROPERTY(bool dropped READ dropped NOTIFY changed)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(int baseline READ baseline NOTIFY changed)
    Q_PROPERTY(bool openOnHover READ openOnHover WRITE setOpenOnHover NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(QString step1Detail READ step1Detail NOTIFY changed)
    Q_PROPERTY(QString step2Detail READ step2Detail CONSTANT)
    Q_PROPERTY(QString hereLabel READ hereLabel NOTIFY changed)
    Q_PROPERTY(QString diagramLabel READ diagramLabel NOTIFY changed)
public:
    enum class Phase { pointer, drop, done };

    // Takes the baseline from the shelf at once (the page has appeared).
    explicit TryItModel(QObject* parent = nullptr);
    ~TryItModel() override;

    bool opened() const { return m_opened; }
    bool dropped() const { return m_dropped; }
    int baseline() const { return m_baseline; }
    Phase phase() const;
    QString phaseName() const;
    bool openOnHover() const { return m_openOnHover; }
    void setOpenOnHover(bool on);

    QString title() const;
    QString subtitle() const;
    QString buttonTitle() const;
    QString step1Detail() const;
    QString step2Detail() const;
    QString hereLabel() const;
    QString diagramLabel() const;

    // The shelf's count changed.
    void shelfCountChanged(int count);

signals:
    void changed();

private:
    bool m_opened = false;
    bool m_dropped = false;
    int m_baseline = 0;
    bool m_openOnHover = true;
    ObserverToken m_openObserver;
};

} // namespace tindral
