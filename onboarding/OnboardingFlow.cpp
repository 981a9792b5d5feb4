/*
 * Holds one current page and moves it along the list that steps() builds, so moves and progress
 * figures share a single order. Page changes go through go(), which emits stepChanged. The exits
 * go through end(), which sets m_ended, and after that further moves and exits return early.
 * windowClosed() sets the same flag without running an exit action.
 */
#include "OnboardingFlow.h"

#include "platform/BenchTrace.h"

namespace tindral {

OnboardingFlow::OnboardingFlow(OnboardingStep start, Actions actions, QObject* parent)
    : QObject(parent), m_step(start), m_musicOnly(start == OnboardingStep::music), m_actions(std::move(actions))
{
}

QList<OnboardingStep> OnboardingFlow::steps() const
{
    if (m_musicOnly)
        return {OnboardingStep::music};
    return {OnboardingStep::welcome, OnboardingStep::permissions, OnboardingStep::music, OnboardingStep::tryIt,
            OnboardingStep::finished};
}

std::optional<OnboardingFlow::Progress> OnboardingFlow::progress() const
{
    if (m_musicOnly)
        return std::nullopt;
    const QList<OnboardingStep> list = steps();
    const int index = int(list.indexOf(m_step));
    if (index < 0)
        return std::nullopt;
    // On permissions in full mode the index is 1 of 5, so the label reads "Step 2 of 5" and going
    // back is allowed; on welcome the index is 0 and it is not.
    return Progress{index, int(list.size()), index > 0};
}

QString OnboardingFlow::progressLabel() const
{
    const auto p = progress();
    if (!p)
        return {};
    return QStringLiteral("Step %1 of %2").arg(p->index + 1).arg(p->count);
}

void OnboardingFlow::advance()
{
    if (m_ended)
        return;
    const QList<OnboardingStep> list = steps();
    const int i = int(list.indexOf(m_step));
    // From finished, index 4 of 5, there is no next page and the flow ends. A step missing from
    // the list gives -1 and ends it too.
    if (i >= 0 && i + 1 < list.size()) {
        go(list.at(i + 1), true);
        return;
    }
    finish();
}

void OnboardingFlow::goBack()
{
    if (m_ended)
        return;
    const QList<OnboardingStep> list = steps();
    const int i = int(list.indexOf(m_step));
    if (i <= 0)
        return;
    go(list.at(i - 1), false);
}

void OnboardingFlow::go(OnboardingStep target, bool forward)
{
    if (m_ended)
        return;
    // While the first run lasts the notch ignores the pointer, and the try-it page asks
    // the user to open it.
    if (target == OnboardingStep::tryIt)
        endFirstRun();
    m_forward = forward;
    m_step = target;
    switch (target) {
    case OnboardingStep::welcome: trace::mark("onboarding-step-welcome"); break;
    case OnboardingStep::permissions: trace::mark("onboarding-step-permissions"); break;
    case OnboardingStep::music: trace::mark("onboarding-step-music"); break;
    case OnboardingStep::tryIt: trace::mark("onboarding-step-tryIt"); break;
    case OnboardingStep::finished: trace::mark("onboarding-step-finished"); break;
    }
    emit stepChanged();
}

void OnboardingFlow::finish()
{
    end(m_actions.finish);
}

void OnboardingFlow::openSettings()
{
    end(m_actions.openSettings);
}

void OnboardingFlow::musicContinue()
{
    if (m_musicOnly)
        finish();
    else
        advance();
}

void OnboardingFlow::windowClosed()
{
    endFirstRun();
    m_ended = true;
}

// May run several times in one flow: on entering tryIt, in end() and again in windowClosed(). The
// action must therefore tolerate repeats.
void OnboardingFlow::endFirstRun()
{
    if (m_actions.endFirstRun)
        m_actions.endFirstRun();
}

void OnboardingFlow::end(const std::function<void()>& action)
{
    if (m_ended)
        return;
    endFirstRun();
    // Set before the action runs, so a finish() or openSettings() called from inside it returns at
    // once.
    m_ended = true;
    if (action)
        action();
}

} // namespace tindral
