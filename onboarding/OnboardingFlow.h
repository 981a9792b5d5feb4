#pragma once

#include "onboarding/OnboardingStep.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace tindral {

// The onboarding's pages and the moves between them. Full mode walks welcome, permissions,
// music, tryIt and finished; music-only mode (started at music) shows the music page alone.
// The first run counts as done ("firstLaunch" false) on entering tryIt, when the flow ends,
// and when the window closes (the window's owner reports that with windowClosed()).
// The owner's finish and open-settings actions run at most once between them.
class OnboardingFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString step READ stepName NOTIFY stepChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY stepChanged)
    Q_PROPERTY(bool musicOnly READ musicOnly CONSTANT)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY stepChanged)
    Q_PROPERTY(int progressIndex READ progressIndex NOTIFY stepChanged)
    Q_PROPERTY(int progressCount READ progressCount NOTIFY stepChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stepChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY stepChanged)
public:
    struct Actions {
        std::function<void()> finish;          // closes the window
        std::function<void()> openSettings;    // closes the window and shows the settings
        std::function<void()> endFirstRun;     // stores false in "firstLaunch"
    };
    OnboardingFlow(OnboardingStep start, Actions actions, QObject* parent = nullptr);

    OnboardingStep step() const { return m_step; }
    QString stepName() const { return onboardingStepName(m_step); }
    bool forward() const { return m_forward; }
    bool musicOnly() const { return m_musicOnly; }
    bool hasEnded() const { return m_ended; }

    QList<OnboardingStep> steps() const;
    // The current page's place: none in music-only mode or for a step outside the list.
    struct Progress {
        int index = 0;
        int count = 0;
        bool canGoBack = false;
    };
    std::optional<Progress> progress() const;
    bool hasProgress() const { return progress().has_value(); }
    int progressIndex() const { return progress() ? progress()->index : -1; }
    int progressCount() const { return progress() ? progress()->count : 0; }
    bool canGoBack() const { return progress() && progress()->canGoBack; }
    // "Step 2 of 5"; empty without progress.
    QString progressLabel() const;

    Q_INVOKABLE void advance();
    Q_INVOKABLE void goBack();
    void go(OnboardingStep target, bool forward);
    Q_INVOKABLE void finish();
    Q_INVOKABLE void openSettings();
    // The music page's continue action: ends the flow in music-only mode, else advances.
    Q_INVOKABLE void musicContinue();
    // The window has closed by any means: the first run is over, nothing more runs.
    void windowClosed();

signals:
    void stepChanged();

private:
    void endFirstRun();
    void end(const std::function<void()>& action);

    OnboardingStep m_step;
    bool m_forward = true;
    bool m_musicOnly = false;
    bool m_ended = false;
    Actions m_actions;
};

} // namespace tindral
