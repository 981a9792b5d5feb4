#pragma once

#include "platform/Scheduler.h"

#include <QQuickWindow>
#include <QRegion>

namespace tindral {

// Moves windows above the lock screen and back. X11 screen lockers own the whole screen
// and show no other client's windows, so on Linux both operations are logged no-ops.
class LockScreenSpaceOperator {
public:
    static LockScreenSpaceOperator& shared();
    void delegateWindow(QWindow* window);
    void removeWindow(QWindow* window);
};

// The window of every notch panel: frameless, transparent, above other windows, on every
// virtual desktop, out of taskbars and pagers, unmovable and without a shadow. It never
// takes the keyboard, except while a text input in it has the focus, gained by a press or
// from code (and never while it is flagged as being above the lock screen). Only the drawn
// notch takes pointer input; clicks on the transparent rest reach the windows below.
class TindralSkyLightWindow : public QQuickWindow {
    Q_OBJECT
    Q_PROPERTY(bool isSkyLightEnabled READ isSkyLightEnabled WRITE setSkyLightEnabled NOTIFY skyLightEnabledChanged)
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 620;
    // How long after a change of the drawn shape the server's expose reports are its answer,
    // and how long the shape is still before the reports held are answered.
    static constexpr double kReshapeReportSeconds = 0.5;

    explicit TindralSkyLightWindow(QWindow* parent = nullptr);
    ~TindralSkyLightWindow() override;

    bool isSkyLightEnabled() const { return m_skyLightEnabled; }
    void setSkyLightEnabled(bool enabled);

    bool canBecomeKeyWindow() const { return !m_skyLightEnabled; }
    bool canBecomeMainWindow() const { return false; }

    // Whether screen captures should leave the window out (follows "hideFromScreenRecording").
    bool excludedFromCapture() const { return m_excludedFromCapture; }

    // The drawn notch, in window coordinates: the only part that takes pointer input.
    // The root view reports its outline here whenever the notch's size or radii change.
    Q_INVOKABLE void setNotchRegion(const QRegion& region);
    QRegion notchRegion() const { return m_notchRegion; }

    // While a drag of another application is in progress the whole window takes pointer
    // input (drag messages reach only windows under the pointer that take input).
    void setDropAreaOpen(bool open);
    bool isDropAreaOpen() const { return m_dropAreaOpen; }
    // The drag's pointer position (global), while the drop area is open.
    void followDragPointer(QPointF global);

    // Whether the window is drawn opaque and cut to the notch (no compositing manager was
    // running when it was made): nothing outside the notch's outline is seen.
    bool clipsToNotch() const { return m_clipsToNotch; }

    // Creates the native window with the panel traits and shows it.
    void present();

    // Takes the keyboard (for typing into the panel).
    void makeKey();

    // Whether an item needs the keyboard when pressed (text inputs).
    static bool needsKeyboard(const QQuickItem* item);
    // Whether an item that has the focus takes typing (an editable text input).
    static bool isTextInput(const QQuickItem* item);

signals:
    void skyLightEnabledChanged();
    void becameKey();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Makes the panel the key window while a visible text input in it has the active focus.
    void takeKeyboardForTyping();
    void configure();
    void observeScreenRecordingSetting();
    void applyShape();
    void answerHeldExposure();

    bool m_skyLightEnabled = false;
    bool m_excludedFromCapture = false;
    bool m_clipsToNotch = false;
    bool m_traitsApplied = false;
    QRegion m_notchRegion;
    // When the drawn shape last changed while shown (continuous clock), and the expose
    // reports held since (see exposeEvent).
    double m_reshapedAt = 0;
    QRegion m_heldExposure;
    ScheduledWork m_heldExposeAnswer;
    bool m_dropAreaOpen = false;
    QRect m_dragPointer;
};

} // namespace tindral
