#pragma once

#include "shell/DuvivStates.h"
#include "shell/DuvivViews.h"
#include "shell/VessaAnimations.h"
#include "shell/VessaViewCoordinator.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tindral {

class FullscreenMediaDetector;
class WebcamManager;

// Switches the in-panel search shortcut ("focusDuvivSearch"): it is enabled exactly while
// at least one owner (an open panel) is in the process-wide owner set. Main thread only.
void setDuvivShortcutsActive(bool active, const QObject* owner);
int duvivShortcutOwnerCount();

// The state of one notch window: open or closed, its sizes, whether the closed notch hides,
// the drag-and-drop flags, the camera mirror, and the height last fitted for each page.
// Made by the window code, one per window; lives as long as its window. Main thread only.
class VessaViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each notch window's view model is made by the window code")

    Q_PROPERTY(int contentType READ contentTypeValue CONSTANT)
    Q_PROPERTY(QString duvivState READ duvivStateName NOTIFY duvivStateChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY duvivStateChanged)
    Q_PROPERTY(bool dragDetectorTargeting READ dragDetectorTargeting WRITE setDragDetectorTargeting NOTIFY dragDetectorTargetingChanged)
    Q_PROPERTY(bool generalDropTargeting READ generalDropTargeting WRITE setGeneralDropTargeting NOTIFY generalDropTargetingChanged)
    Q_PROPERTY(bool generalDropOverShare READ generalDropOverShare WRITE setGeneralDropOverShare NOTIFY generalDropOverShareChanged)
    Q_PROPERTY(bool dropZoneTargeting READ dropZoneTargeting WRITE setDropZoneTargeting NOTIFY dropZoneTargetingChanged)
    Q_PROPERTY(bool dropEvent READ dropEvent WRITE setDropEvent NOTIFY dropEventChanged)
    Q_PROPERTY(bool anyDropZoneTargeting READ anyDropZoneTargeting NOTIFY anyDropZoneTargetingChanged)
    Q_PROPERTY(bool hideOnClosed READ hideOnClosed NOTIFY hideOnClosedChanged)
    Q_PROPERTY(bool edgeAutoOpenActive READ edgeAutoOpenActive WRITE setEdgeAutoOpenActive NOTIFY edgeAutoOpenActiveChanged)
    Q_PROPERTY(bool isHoveringCalendar READ isHoveringCalendar WRITE setHoveringCalendar NOTIFY isHoveringCalendarChanged)
    Q_PROPERTY(bool isBatteryPopoverActive READ isBatteryPopoverActive WRITE setBatteryPopoverActive NOTIFY isBatteryPopoverActiveChanged)
    Q_PROPERTY(QString screenUUID READ screenUUIDText NOTIFY screenUUIDChanged)
    Q_PROPERTY(QSizeF duvivSize READ duvivSize NOTIFY duvivSizeChanged)
    Q_PROPERTY(QSizeF closedDuvivSize READ closedDuvivSize NOTIFY closedDuvivSizeChanged)
    Q_PROPERTY(bool isCameraExpanded READ isCameraExpanded NOTIFY isCameraExpandedChanged)
    Q_PROPERTY(bool isRequestingAuthorization READ isRequestingAuthorization NOTIFY isRequestingAuthorizationChanged)
    Q_PROPERTY(double effectiveClosedDuvivHeight READ effectiveClosedDuvivHeight NOTIFY closedGeometryChanged)
    Q_PROPERTY(double closedTopOffset READ closedTopOffset NOTIFY closedGeometryChanged)
    Q_PROPERTY(tindral::DuvivAnimation animation READ animation CONSTANT)
    Q_PROPERTY(tindral::VessaAnimations* animationLibrary READ animationLibrary CONSTANT)
    Q_PROPERTY(tindral::VessaViewCoordinator* coordinator READ coordinator CONSTANT)
    Q_PROPERTY(QString cameraAlertTitle READ cameraAlertTitle CONSTANT)
    Q_PROPERTY(QString cameraAlertMessage READ cameraAlertMessage CONSTANT)
    Q_PROPERTY(QString cameraAlertConfirm READ cameraAlertConfirm CONSTANT)
    Q_PROPERTY(QString cameraAlertCancel READ cameraAlertCancel CONSTANT)

public:
    // The open panel's width, and its height for a page never fitted.
    static constexpr double openWidth = 640;
    static constexpr double defaultOpenHeight = 460;

    // `screenUUID`: the display of this window; none for the single window that follows
    // the selected display.
    explicit VessaViewModel(const std::optional<QString>& screenUUID, QObject* parent = nullptr);
    ~VessaViewModel() override;

    VessaViewCoordinator* coordinator() const;
    VessaAnimations* animationLibrary() const { return m_animationLibrary; }
    DuvivAnimation animation() const { return m_animation; }

    ContentType contentType() const { return m_contentType; }
    int contentTypeValue() const { return int(m_contentType); }
    DuvivState duvivState() const { return m_duvivState; }
    QString duvivStateName() const { return caseName(m_duvivState); }
    bool isOpen() const { return m_duvivState == DuvivState::open; }

    const std::optional<QString>& screenUUID() const { return m_screenUUID; }
    QString screenUUIDText() const { return m_screenUUID.value_or(QString()); }
    // The window code moves the single window's view model to another display.
    void setScreenUUID(const std::optional<QString>& uuid);
    QSizeF duvivSize() const { return m_duvivSize; }
    void setDuvivSize(const QSizeF& size);
    // Whether `duvivSize` is an open panel's (its width): closing takes the closed size before
    // the state says closed, so the size tells a closing apart first.
    bool hasOpenSize() const { return m_duvivSize.width() == openWidth; }
    QSizeF closedDuvivSize() const { return m_closedDuvivSize; }

    // Opens the panel at 640 by the height last fitted for the current page (460 when
    // none), enables the in-panel search shortcut, posts "DuvivDidOpen" (this view model as
    // object) and asks the now-playing manager to refresh. Nothing when already open.
    Q_INVOKABLE void open();
    // Closes the panel unless a share session holds it open: closed size re-measured,
    // shortcut released, sneak peek hidden, battery popover and edge-open flags cleared,
    // and the page for the next opening chosen.
    Q_INVOKABLE void close();
    // While open: remembers `height` for the current page and resizes to 640 by it.
    Q_INVOKABLE void setFittedHeight(double height);
    std::optional<double> fittedHeight(DuvivViews view) const;
    // The greeting has ended: lowers the coordinator's flag and closes.
    Q_INVOKABLE void finishHelloAnimation();

    // The header's camera button: the permission flow, then the mirror on or off.
    Q_INVOKABLE void toggleCameraPreview();
    // The camera alert's confirm button.
    Q_INVOKABLE void openCameraSettings();
    bool isCameraExpanded() const { return m_isCameraExpanded; }
    bool isRequestingAuthorization() const { return m_isRequestingAuthorization; }
    static QString cameraAlertTitle() { return QStringLiteral("Camera Access Required"); }
    static QString cameraAlertMessage() { return QStringLiteral("Please allow camera access in this computer’s privacy settings."); }
    static QString cameraAlertConfirm() { return QStringLiteral("Open Settings"); }
    static QString cameraAlertCancel() { return QStringLiteral("Cancel"); }

    // Height of the closed shape: 0 while the closed notch hides on a display without a
    // camera housing (or on no display), else the closed height.
    double effectiveClosedDuvivHeight() const;
    // With "hideTitleBar" on and the panel not open: how far the menu-bar strip reaches
    // below the closed shape (never negative); else 0.
    double closedTopOffset() const;

    bool dragDetectorTargeting() const { return m_dragDetectorTargeting; }
    void setDragDetectorTargeting(bool on);
    bool generalDropTargeting() const { return m_generalDropTargeting; }
    void setGeneralDropTargeting(bool on);
    bool generalDropOverShare() const { return m_generalDropOverShare; }
    void setGeneralDropOverShare(bool on);
    bool dropZoneTargeting() const { return m_dropZoneTargeting; }
    void setDropZoneTargeting(bool on);
    bool dropEvent() const { return m_dropEvent; }
    void setDropEvent(bool on);
    bool anyDropZoneTargeting() const { return m_anyDropZoneTargeting; }
    bool hideOnClosed() const { return m_hideOnClosed; }
    bool edgeAutoOpenActive() const { return m_edgeAutoOpenActive; }
    void setEdgeAutoOpenActive(bool on);
    bool isHoveringCalendar() const { return m_isHoveringCalendar; }
    void setHoveringCalendar(bool on);
    bool isBatteryPopoverActive() const { return m_isBatteryPopoverActive; }
    void setBatteryPopoverActive(bool on);

    // Drops every subscription of the view model.
    void cancelObservers();

signals:
    void duvivStateChanged();
    void screenUUIDChanged();
    void dragDetectorTargetingChanged();
    void generalDropTargetingChanged();
    void generalDropOverShareChanged();
    void dropZoneTargetingChanged();
    void dropEventChanged();
    void anyDropZoneTargetingChanged();
    void hideOnClosedChanged();
    void edgeAutoOpenActiveChanged();
    void isHoveringCalendarChanged();
    void isBatteryPopoverActiveChanged();
    void duvivSizeChanged();
    void closedDuvivSizeChanged();
    void isCameraExpandedChanged();
    void isRequestingAuthorizationChanged();
    void closedGeometryChanged();
    // Show the camera alert (title, message, confirm and cancel texts above).
    void cameraAccessAlertRequested();

private:
    void setupObservers();
    void updateAnyDropZoneTargeting();
    void combineHideInputs();
    void setHideOnClosed(bool hide);
    void setDuvivState(DuvivState state);
    void setClosedDuvivSize(const QSizeF& size);
    void setCameraExpanded(bool on);
    void setRequestingAuthorization(bool on);

    QPointer<VessaViewCoordinator> m_coordinator;
    QPointer<FullscreenMediaDetector> m_detector;
    VessaAnimations* m_animationLibrary = nullptr;
    DuvivAnimation m_animation;
    ContentType m_contentType = ContentType::normal;
    DuvivState m_duvivState = DuvivState::closed;
    bool m_dragDetectorTargeting = false;
    bool m_generalDropTargeting = false;
    bool m_generalDropOverShare = false;
    bool m_dropZoneTargeting = false;
    bool m_dropEvent = false;
    bool m_anyDropZoneTargeting = false;
    std::vector<QMetaObject::Connection> m_cancellables;
    bool m_hideOnClosed = true;
    bool m_edgeAutoOpenActive = false;
    bool m_isHoveringCalendar = false;
    bool m_isBatteryPopoverActive = false;
    std::optional<QString> m_screenUUID;
    QSizeF m_duvivSize;
    QSizeF m_closedDuvivSize;
    QPointer<WebcamManager> m_webcamManager;
    bool m_isCameraExpanded = false;
    bool m_isRequestingAuthorization = false;
    QHash<DuvivViews, double> m_fittedHeights;

    // Latest inputs of the hide derivation (none until each has produced a value).
    std::optional<bool> m_hideSettingInput;
    std::optional<QString> m_hideScreenInput;
    std::optional<QMap<QString, bool>> m_hideFullscreenInput;
    std::optional<bool> m_lastHideResult;
};

} // namespace tindral
