#pragma once

#include "shell/SneakPeek.h"
#include "duviv/ContentViewController.h"   // ClosedNotchInputs and the five predicates
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

namespace tindral {

class BatteryStatusViewModel;
class BrightnessManager;
class VessaViewCoordinator;
class VessaViewModel;
class VolumeManager;

// What the closed notch shows: the greeting alone, or a top row chosen by an ordered rule
// list (first match wins) and an optional sneak row under it. The five predicates it shares
// with the root view (`closednotch::showsMessageActivity` …) live beside the root view's
// controller; this adds the rows, their sizes and the level sent back by the system HUD.
namespace closedcontent {

// The top row's views, in rule order.
enum class TopRow { battery, inlineHUD, message, taskFocus, timers, music, quibPeek, plain, header };
// The sneak row's views.
enum class SneakRow { none, systemIndicator, wellness, task, music };

QString caseName(TopRow row);
QString caseName(SneakRow row);

// Everything the rows look at, read at one moment.
struct Inputs {
    ClosedNotchInputs notch;
    bool sneakShow = false;
    SneakContentType sneakType = SneakContentType::music;
    bool inlineHUD = false;   // setting "inlineHUD"
};

// The inputs as they are now for a window's view model (none: a closed notch of size zero),
// from the shared coordinator, stores, now-playing manager and settings.
Inputs currentInputs(const VessaViewModel* vm);

// The greeting replaces everything while it runs.
bool showsGreeting(const Inputs& in);

struct TopRowRule {
    TopRow row;
    bool (*applies)(const Inputs&);
};
// The top row's rules in order; the last one always applies.
const std::array<TopRowRule, 9>& topRowRules();
// The first rule that applies (ignores the greeting; see showsGreeting).
TopRow topRow(const Inputs& in);

// Rule 6: the playing (or paused, not idle) track, unless another expanding item or the
// hidden notch stands in the way.
bool showsMusicActivity(const Inputs& in);

struct SneakRowRule {
    SneakRow row;
    bool (*applies)(const Inputs&);
};
const std::array<SneakRowRule, 4>& sneakRowRules();
// None while no peek shows or no rule applies (a battery peek, for one).
SneakRow sneakRow(const Inputs& in);

// ---- sizes (W: closed-notch width, H: effective closed height) ----
inline constexpr double kDuvivInset = 6;          // the activities' black block is W − 6
inline constexpr double kMascotWidth = 116;
inline constexpr double kMascotHeight = 104;
inline constexpr double kBatteryViewWidth = 30;
inline constexpr double kBatterySlotWidth = 76;
inline constexpr double kMinimumHeaderHeight = 34;
inline constexpr double kTimersTurn = 4.0;

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};
// The message banner: W − 6 + 2 × 140 by H + 12.
Size messageActivitySize(double W, double H);
// The focus and timers activities: a W − 6 block between two 140-point wings, H + 12 high.
double activityBlockWidth(double W);
double activityHeight(double H);
// Their whole width: W − 6 + 2 × 140.
double sideActivityWidth(double W);
// The space the root view draws the idle face into: W + 10 + max(H − 12, 0) by H.
Size quibPeekStripSize(double W, double H);
// The plain closed notch: W − 20 by H (never negative).
Size plainStripSize(double W, double H);
// The battery row's black middle: the notch block, W + 10.
double batteryBlockWidth(double W);
// The header row while open: max(H, 34) high, faded down to 0.7 by a scroll gesture.
double headerHeight(double H);
double headerOpacity(double gestureProgress);

// ---- the level the system HUD sends back ----
// Clamps a level to 0…1 as a 32-bit float: first to at most 1, then to at least 0. None
// for a level that is not a number.
std::optional<float> clampedLevel(double level);
// Brightness: the level goes to the brightness service on the next turn of the main loop.
// Volume: unmutes first when muted and the level is above 0, sets the level, mutes when
// the level is exactly 0 and it was not muted, then publishes the mute state read afresh.
// Any other kind: nothing.
void sendEventBack(SneakContentType type, double level, VolumeManager& volume, BrightnessManager& brightness);

} // namespace closedcontent

// The state of ClosedNotchContent.qml: which rows it shows and at which sizes, for the
// window's view model. Re-evaluated whenever anything it reads publishes; keeps no state
// of its own beyond the view's hover and gesture values handed in by the root view.
class ClosedNotchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::VessaViewModel* vm READ vm WRITE setVm NOTIFY vmChanged)
    // Handed in by the root view (its view state).
    Q_PROPERTY(bool isHovering READ isHovering WRITE setHovering NOTIFY viewStateChanged)
    Q_PROPERTY(double gestureProgress READ gestureProgress WRITE setGestureProgress NOTIFY viewStateChanged)

    // What shows (NOTIFY changed).
    Q_PROPERTY(bool greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString topRow READ topRowName NOTIFY changed)
    Q_PROPERTY(QString sneakRow READ sneakRowName NOTIFY changed)
    Q_PROPERTY(bool standardMusic READ standardMusic NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)

    // Sizes (NOTIFY changed).
    Q_PROPERTY(double closedWidth READ closedWidth NOTIFY changed)
    Q_PROPERTY(double closedHeight READ closedHeight NOTIFY changed)
    Q_PROPERTY(double helloWidth READ helloWidth NOTIFY changed)
    Q_PROPERTY(double mascotWidth READ mascotWidth CONSTANT)
    Q_PROPERTY(double mascotHeight READ mascotHeight CONSTANT)
    Q_PROPERTY(double messageWidth READ messageWidth NOTIFY changed)
    Q_PROPERTY(double activityBlockWidth READ activityBlockWidth NOTIFY changed)
    Q_PROPERTY(double activityHeight READ activityHeight NOTIFY changed)
    Q_PROPERTY(double taskFocusSideWidth READ taskFocusSideWidth CONSTANT)
    Q_PROPERTY(double timersSideWidth READ timersSideWidth CONSTANT)
    Q_PROPERTY(double timersTurn READ timersTurn CONSTANT)
    Q_PROPERTY(double quibStripWidth READ quibStripWidth NOTIFY changed)
    Q_PROPERTY(double plainStripWidth READ plainStripWidth NOTIFY changed)
    Q_PROPERTY(double batteryBlockWidth READ batteryBlockWidth NOTIFY changed)
    Q_PROPERTY(double batteryViewWidth READ batteryViewWidth CONSTANT)
    Q_PROPERTY(double batterySlotWidth READ batterySlotWidth CONSTANT)
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY changed)
    Q_PROPERTY(double headerOpacity READ headerOpacity NOTIFY viewStateChanged)
    Q_PROPERTY(bool darkHeader READ darkHeader NOTIFY changed)

    // The sneak peek (NOTIFY changed).
    Q_PROPERTY(QString sneakType READ sneakType NOTIFY changed)
    Q_PROPERTY(double sneakValue READ sneakValue NOTIFY changed)
    Q_PROPERTY(QString sneakIcon READ sneakIcon NOTIFY changed)

    // The shared sources the rows draw from.
    Q_PROPERTY(QObject* battery READ batteryObject CONSTANT)
    // Whether the system indicator's row is made ahead of its first use: a few seconds after
    // the notch starts, so that the first level change shows at once, not after its row was
    // built for the first time.
    Q_PROPERTY(bool prepareIndicator READ prepareIndicator NOTIFY prepareIndicatorChanged)

public:
    explicit ClosedNotchModel(QObject* parent = nullptr);
    ~ClosedNotchModel() override;

    VessaViewModel* vm() const { return m_vm; }
    void setVm(VessaViewModel* vm);
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
    double gestureProgress() const { return m_gestureProgress; }
    void setGestureProgress(double progress);

    const closedcontent::Inputs& inputs() const { return m_inputs; }
    bool greeting() const { return closedcontent::showsGreeting(m_inputs); }
    closedcontent::TopRow topRow() const { return closedcontent::topRow(m_inputs); }
    closedcontent::SneakRow sneakRow() const;
    QString topRowName() const;
    QString sneakRowName() const { return closedcontent::caseName(sneakRow()); }
    bool standardMusic() const { return closednotch::usesStandardMusicSneakPeek(m_inputs.notch); }
    bool isOpen() const { return m_inputs.notch.open; }

    double closedWidth() const { return m_inputs.notch.W; }
    double closedHeight() const { return m_inputs.notch.H; }
    double helloWidth() const { return m_helloWidth; }
    double mascotWidth() const { return closedcontent::kMascotWidth; }
    double mascotHeight() const { return closedcontent::kMascotHeight; }
    double messageWidth() const;
    double activityBlockWidth() const;
    double activityHeight() const;
    double taskFocusSideWidth() const { return closednotch::taskFocusSideWidth; }
    double timersSideWidth() const { return closednotch::timersSideWidth; }
    double timersTurn() const { return closedcontent::kTimersTurn; }
    double quibStripWidth() const;
    double plainStripWidth() const;
    double batteryBlockWidth() const;
    double batteryViewWidth() const { return closedcontent::kBatteryViewWidth; }
    double batterySlotWidth() const { return closedcontent::kBatterySlotWidth; }
    double headerHeight() const;
    double headerOpacity() const;
    bool darkHeader() const { return m_darkHeader; }

    QString sneakType() const;
    double sneakValue() const { return m_sneakValue; }
    QString sneakIcon() const { return m_sneakIcon; }

    QObject* batteryObject() const;
    bool prepareIndicator() const { return m_prepareIndicator; }
    static constexpr double kPrepareIndicatorSeconds = 4;

    // The system HUD's new level for the current peek's kind.
    Q_INVOKABLE void sendEventBack(double level);
    // The view of a feature's closed-notch activity ("timers" …); empty when none is there.
    Q_INVOKABLE QUrl activityUrl(const QString& name) const;
    // The address of a view another feature registered by that name (shell/FeatureRegistry.h).
    Q_INVOKABLE QUrl viewUrl(const QString& name) const;
    // The greeting has finished: on the next turn, the view model ends it and closes.
    Q_INVOKABLE void finishHelloAnimation();
    // The system indicator row has been made (a timing mark for the benchmarks and the
    // start-up checks).
    Q_INVOKABLE void indicatorMade() const;

    // Reads everything again (the model does this by itself on every change it observes).
    void refresh();

signals:
    void vmChanged();
    void viewStateChanged();
    void changed();
    void prepareIndicatorChanged();

private:
    QPointer<VessaViewModel> m_vm;
    std::vector<QMetaObject::Connection> m_vmConnections;
    bool m_isHovering = false;
    double m_gestureProgress = 0;
    closedcontent::Inputs m_inputs;
    double m_helloWidth = 0;
    bool m_darkHeader = true;
    double m_sneakValue = 0;
    QString m_sneakIcon;
    bool m_prepareIndicator = false;
    ScheduledWork m_prepareWork;
};

} // namespace tindral
