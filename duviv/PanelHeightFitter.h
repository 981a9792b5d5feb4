#pragma once

#include "shell/DuvivViews.h"
#include "shell/VessaViewModel.h"
#include "duviv/PageHost.h"
#include "platform/Spring.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tindral {


namespace panelfit {

inline constexpr double kShelfHeight = 460;          // the shelf page, never measured
inline constexpr double kContentFloor = 120;
inline constexpr double kContentCeiling = 380;       // every page but timers
inline constexpr double kPanelCeiling = 480;
inline constexpr double kTimersPanelCeiling = 600;
inline constexpr double kMeasuringFloor = 10;        // a measurement this small is ignored
inline constexpr double kChangeThreshold = 0.5;

// The width a page is measured at: the open panel's inner width (578 with
// "cornerRadiusScaling", else 568), less the dock rail and its gap when the dock is vertical.
double measuringWidth(bool cornerRadiusScaling, bool dockVertical);
// What the panel adds around the page: header row, gap, bottom padding, and the dock bar
// when the dock is not a rail.
double chrome(double closedHeight, bool dockVertical);

struct Fit {
    double height;
    SpringParameters spring;
};
// The panel height for a page that measured `measured` points: the content clamped to
// 120…380 (timers: 120…600 − chrome), plus chrome, at most 480 (timers 600). None when
// the measurement is 10 or less or not a finite number.
std::optional<Fit> fitFor(DuvivViews view, double measured, double closedHeight, bool dockVertical);
// The shelf's fixed height and its spring.
Fit shelfFit();

} // namespace panelfit

// Fits the open panel's height to its page. Measures the current page off screen (through
// the page host, or a measurer a test installs) and hands the result to
// VessaViewModel::setFittedHeight, skipping changes within 0.5 points.
//   PanelHeightFitter { vm: panel.vm; active: router.active; pageHost: host }
// While `active` (the page area is on screen) it re-fits: once when it becomes active (on
// the next turn of the event loop), and on a change of the current page, of
// "protoDockVertical", of whether any focus session runs, of the timers' signature
// while the timers page is shown, and 0.15 s after the shown page's natural height last
// changed (content that arrives after the first fit). Changes present when it becomes
// active fire nothing.
//
// `fitting` is true while the new height is being applied, and `springResponse` /
// `springDampingFraction` give the spring that change should take (timers 0.42 / 0.86,
// every other page 0.25 / 1.0).
class PanelHeightFitter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::VessaViewModel* vm READ vm WRITE setVm NOTIFY vmChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(tindral::PageHost* pageHost READ pageHost WRITE setPageHost NOTIFY pageHostChanged)
    Q_PROPERTY(bool fitting READ fitting NOTIFY fittingChanged)
    Q_PROPERTY(double springResponse READ springResponse NOTIFY springChanged)
    Q_PROPERTY(double springDampingFraction READ springDampingFraction NOTIFY springChanged)

public:
    // How long the shown page's height must stay still before it is fitted again.
    static constexpr double kSettleDelay = 0.15;

    using Measurer = std::function<std::optional<double>(DuvivViews view, double width)>;

    explicit PanelHeightFitter(QObject* parent = nullptr);
    ~PanelHeightFitter() override;

    VessaViewModel* vm() const { return m_vm; }
    void setVm(VessaViewModel* vm);
    bool active() const { return m_active; }
    void setActive(bool active);
    PageHost* pageHost() const { return m_pageHost; }
    void setPageHost(PageHost* host);
    // Replaces the page host as the source of measurements (tests).
    void setMeasurer(Measurer measurer) { m_measurer = std::move(measurer); }

    bool fitting() const { return m_fitting; }
    double springResponse() const { return m_spring.response; }
    double springDampingFraction() const { return m_spring.dampingFraction; }

    // Measures the current page and applies the fitted height; nothing while closed.
    Q_INVOKABLE void fitOpenHeight();

signals:
    void vmChanged();
    void activeChanged();
    void pageHostChanged();
    void fittingChanged();
    void springChanged();
    // A new height went to the view model.
    void fitted(double height);

private:
    void attachTriggers();
    void detachTriggers();
    void refitWhenSettled();
    void apply(const panelfit::Fit& fit);
    std::optional<double> measure(DuvivViews view, double width);

    QPointer<VessaViewModel> m_vm;
    bool m_active = false;
    QPointer<PageHost> m_pageHost;
    Measurer m_measurer;
    bool m_fitting = false;
    SpringParameters m_spring{0.25, 1.0};
    QList<QMetaObject::Connection> m_triggers;
    quint64 m_activation = 0;
    ScheduledWork m_settleTask;
};

} // namespace tindral
