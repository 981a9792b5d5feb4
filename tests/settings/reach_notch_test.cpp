// Every setting a pane writes reaches the running notch at once: written through the pane's
// own model, the notch's published state (the objects its views bind to) has changed and
// said so, with no restart and nothing made again.
#include "duviv/ContentViewFixture.h"

#include "duviv/ClosedNotchModel.h"
#include "duviv/MusicLiveActivityModel.h"
#include "duviv/OpenHeaderModel.h"
#include "home/HomePageController.h"
#include "hud/LevelBar.h"
#include "hud/VessaBatteryViewModel.h"
#include "settings/AppearancePaneModel.h"
#include "settings/BatteryPaneModel.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/HomePaneModel.h"
#include "settings/HudPaneModel.h"
#include "settings/MediaPaneModel.h"
#include "settings/PaneModel.h"
#include "settings/ShelfPaneModel.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "shell/ClosedDuvivSize.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <functional>

using namespace tindral;

namespace {

class ReachNotchTest : public test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        header = std::make_unique<OpenHeaderModel>();
        header->setVm(vm.get());
        closed = std::make_unique<ClosedNotchModel>();
        closed->setVm(vm.get());
        battery = std::make_unique<VessaBatteryViewModel>();
        battery->setVm(vm.get());
        battery->setCharging(true);
        bar = std::make_unique<DraggableProgressBarModel>();
        bar->setValue(0.5);
        bar->setWidth(120);
        bar->setAccentColor(QColor(200, 40, 40));
        music = std::make_unique<MusicLiveActivityModel>();
        home = std::make_unique<HomePageController>();
        clock.runPending();
    }
    void TearDown() override
    {
        home.reset();
        music.reset();
        bar.reset();
        battery.reset();
        closed.reset();
        header.reset();
        ContentViewFixture::TearDown();
    }

    std::unique_ptr<OpenHeaderModel> header;
    std::unique_ptr<ClosedNotchModel> closed;
    std::unique_ptr<VessaBatteryViewModel> battery;
    std::unique_ptr<DraggableProgressBarModel> bar;
    std::unique_ptr<MusicLiveActivityModel> music;
    std::unique_ptr<HomePageController> home;
};

// A property of a running object, read and watched through its notify signal.
struct Watched {
    QObject* object;
    const char* property;
    QVariant read() const { return object->property(property); }
    QMetaMethod notifier() const
    {
        const QMetaObject* meta = object->metaObject();
        return meta->property(meta->indexOfProperty(property)).notifySignal();
    }
};

} // namespace

TEST_F(ReachNotchTest, EverySettingOfThePanesChangesTheRunningNotchAtOnce)
{
    GeneralSettingsModel general;
    HomePaneModel homePane;
    AppearancePaneModel appearance;
    MediaPaneModel media;
    HudPaneModel huds;
    BatteryPaneModel batteryPane;
    ShelfPaneModel shelf;
    PaneModel advanced(QStringList{});   // the Advanced pane's switches are bound to their keys

    // The open panel shows its header's controls and the open-panel outline.
    openNow();

    struct Case {
        const char* key;
        PaneModel* pane;
        QVariant first;    // written first, so the second write is a real change
        QVariant second;
        std::function<Watched()> watched;
        // Writes through the pane's own rule where it has one (else its generic setter).
        std::function<void(const QVariant&)> write = nullptr;
        // Reads the setting back where it is not a stored key of its own.
        std::function<QVariant()> stored = nullptr;
    };
    const std::vector<Case> cases{
        // General
        {"closeGestureEnabled", &general, true, false,
         [&] { return Watched{controller.get(), "closeGestureEnabled"}; }},
        {"enableGestures", &general, true, false, [&] { return Watched{controller.get(), "gesturesEnabled"}; }},
        // Appearance
        {"alwaysShowTabs", &appearance, false, true, [&] { return Watched{header.get(), "showsTabStrip"}; },
         [&](const QVariant& v) { appearance.setAlwaysShowTabs(v.toBool()); },
         [&] { return QVariant(appearance.alwaysShowTabs()); }},
        {"settingsIconInDuviv", &appearance, true, false,
         [&] { return Watched{header.get(), "showsSettingsButton"}; }},
        {"coloredSpectrogram", &appearance, true, false, [&] { return Watched{music.get(), "standardTint"}; }},
        {"playerColorTinting", &appearance, true, false, [&] { return Watched{music.get(), "peekTint"}; }},
        {"useMusicVisualizer", &appearance, true, false, [&] { return Watched{music.get(), "useMusicVisualizer"}; }},
        // Home
        {"homeShowStatusChips", &homePane, true, false, [&] { return Watched{home.get(), "showStatusChips"}; }},
        {"homeShowThought", &homePane, true, false, [&] { return Watched{home.get(), "showThought"}; }},
        {"homeShowTasks", &homePane, true, false, [&] { return Watched{home.get(), "showTasks"}; }},
        {"homeShowCPU", &homePane, true, false, [&] { return Watched{home.get(), "showCPU"}; }},
        // HUDs
        {"inlineHUD", &huds, false, true, [&] { return Watched{bar.get(), "barHeight"}; }},
        {"enableGradient", &huds, false, true, [&] { return Watched{bar.get(), "gradient"}; }},
        {"systemEventIndicatorUseAccent", &huds, false, true, [&] { return Watched{bar.get(), "tipColor"}; }},
        {"systemEventIndicatorShadow", &huds, true, false, [&] { return Watched{bar.get(), "glowColor"}; }},
        // Battery
        {"showBatteryIndicator", &batteryPane, true, false,
         [&] { return Watched{header.get(), "showsBatteryIndicator"}; }},
        {"showBatteryPercentage", &batteryPane, true, false, [&] { return Watched{battery.get(), "showsPercentage"}; }},
        {"showPowerStatusIcons", &batteryPane, true, false, [&] { return Watched{battery.get(), "powerSymbol"}; }},
        // Advanced
        {"enableShadow", &advanced, true, false, [&] { return Watched{controller.get(), "shadowVisible"}; }},
        {"cornerRadiusScaling", &advanced, true, false, [&] { return Watched{controller.get(), "topCornerRadius"}; }},
    };

    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const auto write = [&](const QVariant& v) {
            if (c.write)
                c.write(v);
            else
                ASSERT_TRUE(c.pane->setValue(key, v)) << c.key;
        };
        write(c.first);
        clock.runPending();
        const Watched w = c.watched();
        const QVariant before = w.read();
        ASSERT_TRUE(w.notifier().isValid()) << c.key << ": " << w.property << " has no change signal";
        QSignalSpy told(w.object, w.notifier());
        write(c.second);
        // At once: at most the turn of the loop that announces the change.
        clock.runPending();
        EXPECT_EQ(c.stored ? c.stored() : c.pane->value(key), c.second) << c.key << " was not stored";
        EXPECT_NE(w.read(), before) << c.key << " did not change " << w.property;
        EXPECT_GE(told.count(), 1) << c.key << ": " << w.property << " changed without saying so";
    }

    // The closed notch's height: the application lays its windows out again on
    // "DuvivHeightChanged", with the size the height rules give for the display.
    const QString display = test::uuidOf(test::housingPanel());
    int announced = 0;
    const ObserverToken token = NotificationCenter::shared().addObserver(
        QStringLiteral("DuvivHeightChanged"), nullptr, [&](const Notification&) { ++announced; });
    struct Height {
        const char* key;
        QVariant value;
        double height;
    };
    // Choosing "Custom height" starts at 38 points on a display with a notch.
    for (const Height& h : {Height{"duvivHeightMode", "Custom height", 38.0}, Height{"duvivHeight", 40.0, 40.0},
                            Height{"duvivHeight", 28.0, 28.0}}) {
        const int before = announced;
        ASSERT_TRUE(general.setValue(QString::fromLatin1(h.key), h.value)) << h.key;
        clock.runPending();
        EXPECT_EQ(announced, before + 1) << h.key;
        EXPECT_EQ(closedDuvivSize(display).height(), h.height) << h.key << " " << h.value.toString().toStdString();
    }
    NotificationCenter::shared().removeObserver(token);
}
