#pragma once

#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingStep.h"
#include "shell/OnboardingAppearance.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>

class QQmlEngine;

namespace tindral {

// The onboarding window: 400 by 600, "Onboarding", made on demand and shown in front, with
// the flow as its content. A second request while it exists only brings it forward (the step
// stays). Closing it in any way ends the first run ("firstLaunch" false); the flow's Done
// closes it, and "Customize in Settings" closes it and then shows the settings window.
class OnboardingWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString step READ stepName CONSTANT)
    Q_PROPERTY(tindral::OnboardingFlow* flow READ flow CONSTANT)
    Q_PROPERTY(tindral::OnboardingAppearance* appearance READ appearance CONSTANT)
    // "openDuvivOnHover": the pages word how to open the notch by it.
    Q_PROPERTY(bool openOnHover READ openOnHover NOTIFY openOnHoverChanged)
public:
    OnboardingWindowController(QQmlEngine* engine, OnboardingStep step, QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    QQuickWindow* window() const { return m_window; }
    // Where the window goes on a display (`screen`, its free `area`): centred across, and
    // down far enough that the open panel (`panelHeight` from the display's top, where the
    // try-it page has the user open it) leaves the window whole; on a display too short for
    // both, as low in the free area as it fits.
    static QPoint windowPosition(const QRect& screen, const QRect& area, const QSize& size, double panelHeight);
    static constexpr int kPanelGap = 16;
    // The step the window was opened at.
    OnboardingStep step() const { return m_step; }
    QString stepName() const { return onboardingStepName(m_step); }
    OnboardingFlow* flow() const { return m_flow; }
    OnboardingAppearance* appearance() const { return &OnboardingAppearance::shared(); }
    bool openOnHover() const { return m_openOnHover; }
    void bringForward();

    // The flow's two ways out.
    Q_INVOKABLE void finish();
    Q_INVOKABLE void openSettings();

signals:
    // The window has closed (the controller may be dropped).
    void closed();
    void openOnHoverChanged();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void windowClosed();
    void closeWindow();

    OnboardingStep m_step;
    OnboardingFlow* m_flow = nullptr;
    QPointer<QQuickWindow> m_window;
    bool m_closed = false;
    bool m_openOnHover = true;
};

} // namespace tindral
