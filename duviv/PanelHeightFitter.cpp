#include "PanelHeightFitter.h"

#include "duviv/DuvivSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "duviv/PageRouter.h"
#include "platform/BenchTrace.h"
#include "platform/TypedSettings.h"
#include "shell/FeatureRegistry.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace panelfit {

double measuringWidth(bool cornerRadiusScaling, bool dockVertical)
{
    const double inner = cornerRadiusScaling ? 578 : 568;
    return dockVertical ? inner - (openpanel::kRailWidth + openpanel::kDockSpacing) : inner;
}

double chrome(double closedHeight, bool dockVertical)
{
    const double c = openpanel::headerHeight(closedHeight) + openpanel::kHeaderSpacing + openpanel::kBottomPadding;
    return dockVertical ? c : c + openpanel::kDockHeight;
}

std::optional<Fit> fitFor(DuvivViews view, double measured, double closedHeight, bool dockVertical)
{
    if (!std::isfinite(measured) || measured <= kMeasuringFloor)
        return std::nullopt;
    const double around = chrome(closedHeight, dockVertical);
    const bool timers = view == DuvivViews::timers;
    const double ceiling = timers ? kTimersPanelCeiling - around : kContentCeiling;
    const double content = std::min(std::max(measured, kContentFloor), ceiling);
    const double target = std::min(content + around, timers ? kTimersPanelCeiling : kPanelCeiling);
    return Fit{target, timers ? SpringParameters{0.42, 0.86} : SpringParameters{0.25, 1.0}};
}

Fit shelfFit()
{
    return Fit{kShelfHeight, SpringParameters{0.25, 1.0}};
}


} // namespace panelfit

PanelHeightFitter::PanelHeightFitter(QObject* parent) : QObject(parent) {}

PanelHeightFitter::~PanelHeightFitter()
{
    detachTriggers();
}

void PanelHeightFitter::setVm(VessaViewModel* vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    if (m_active) {
        detachTriggers();
        attachTriggers();
    }
    emit vmChanged();
}

void PanelHeightFitter::setPageHost(PageHost* host)
{
    if (m_pageHost == host)
        return;
    m_pageHost = host;
    if (m_active) {
        detachTriggers();
        attachTriggers();
    }
    emit pageHostChanged();
}

void PanelHeightFitter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    ++m_activation;
    detachTriggers();
    if (active) {
        attachTriggers();
        // The page area has just come on screen: measure once it has been built. A newer
        // activation (or none) makes this one moot.
        const quint64 activation = m_activation;
        QPointer<PanelHeightFitter> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, activation] {
                if (self && self->m_active && self->m_activation == activation)
                    self->fitOpenHeight();
            },
            Qt::QueuedConnection);
    }
    emit activeChanged();
}

void PanelHeightFitter::attachTriggers()
{
    // The shown page grew or shrank after it was measured (rows that load later, a card
    // that appears): once its height has settled, measure again.
    if (m_pageHost) {
        m_triggers << connect(m_pageHost, &PageHost::naturalHeightChanged, this,
                              &PanelHeightFitter::refitWhenSettled);
        // A page built over the opening's frames is measured as soon as it is in place.
        m_triggers << connect(m_pageHost, &PageHost::pageArrived, this, &PanelHeightFitter::fitOpenHeight);
    }
    if (!m_vm)
        return;
    VessaViewCoordinator* coordinator = m_vm->coordinator();
    if (!coordinator)
        coordinator = &VessaViewCoordinator::shared();
    m_triggers << connect(coordinator, &VessaViewCoordinator::currentViewChanged, this,
                          &PanelHeightFitter::fitOpenHeight);
    m_triggers << connect(coordinator, &VessaViewCoordinator::protoDockVerticalChanged, this,
                          &PanelHeightFitter::fitOpenHeight);
    // What the features show changed the panel's height.
    QPointer<VessaViewCoordinator> c(coordinator);
    for (const LayoutTrigger& trigger : FeatureRegistry::shared().layoutTriggers()) {
        if (!trigger.observe)
            continue;
        const std::optional<DuvivViews> onlyOn = trigger.onlyOn;
        m_triggers << trigger.observe(this, [this, c, onlyOn] {
            if (!onlyOn || (c && c->currentView() == *onlyOn))
                fitOpenHeight();
        });
    }
}

void PanelHeightFitter::detachTriggers()
{
    for (const auto& c : m_triggers)
        disconnect(c);
    m_triggers.clear();
    m_settleTask.cancel();
    m_settleTask = ScheduledWork();
}

void PanelHeightFitter::refitWhenSettled()
{
    // A burst of changes (a list filling row by row) gives one new fit after the last.
    m_settleTask.cancel();
    m_settleTask = Scheduler::shared().after(kSettleDelay, this, [this] {
        m_settleTask = ScheduledWork();
        if (m_active)
            fitOpenHeight();
    });
}

std::optional<double> PanelHeightFitter::measure(DuvivViews view, double width)
{
    if (m_measurer)
        return m_measurer(view, width);
    if (m_pageHost)
        return m_pageHost->measure(view, width);
    return std::nullopt;
}

void PanelHeightFitter::fitOpenHeight()
{
    if (!m_vm || m_vm->duvivState() != DuvivState::open)
        return;
    VessaViewCoordinator* coordinator = m_vm->coordinator();
    if (!coordinator)
        coordinator = &VessaViewCoordinator::shared();

    if (coordinator->currentView() == DuvivViews::shelf) {
        const panelfit::Fit fit = panelfit::shelfFit();
        if (std::abs(m_vm->duvivSize().height() - fit.height) > panelfit::kChangeThreshold)
            apply(fit);
        return;
    }

    const bool dockVertical = coordinator->protoDockVertical();
    const double width = panelfit::measuringWidth(read(keys::cornerRadiusScaling), dockVertical);
    trace::mark("fit-measure");
    const std::optional<double> measured = measure(coordinator->currentView(), width);
    trace::mark("fit-measured");
    if (!measured || !m_vm || m_vm->duvivState() != DuvivState::open)
        return;
    // The page may have changed while it was measured; the bounds follow the page now shown.
    const DuvivViews now = coordinator->currentView();
    const auto fit = panelfit::fitFor(now, *measured, m_vm->effectiveClosedDuvivHeight(), dockVertical);
    if (!fit)
        return;
    if (std::abs(m_vm->duvivSize().height() - fit->height) > panelfit::kChangeThreshold)
        apply(*fit);
}

void PanelHeightFitter::apply(const panelfit::Fit& fit)
{
    if (!(m_spring == fit.spring)) {
        m_spring = fit.spring;
        emit springChanged();
    }
    m_fitting = true;
    emit fittingChanged();
    m_vm->setFittedHeight(fit.height);
    m_fitting = false;
    emit fittingChanged();
    emit fitted(fit.height);
}

} // namespace tindral
