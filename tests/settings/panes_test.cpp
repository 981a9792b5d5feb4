/*
 * Drives the models behind the settings panes without any views, and checks what they store, show
 * and announce. A test writes a key through a separate pane model or calls a method of the model
 * under test, then reads back the stored value, the model's derived state and the count of posted
 * notifications. Store, notification centre, pending tab, helper client and screen provider are
 * shared state, so tests that swap in a local fake put null back before it goes out of scope. Time
 * moves only where a test advances the fixture's clock or runs its pending work, so deferred
 * effects must be pumped before they are checked.
 */
#include "TestSupport.h"
#include "support/FakeScreenProvider.h"
#include "hud/XPCHelperClient.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "shell/SettingsEnums.h"
#include "settings/AboutPaneModel.h"
#include "settings/BatteryPaneModel.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/HudPaneModel.h"
#include "media/MediaSourcePicker.h"
#include "settings/MediaPaneModel.h"
#include "settings/SettingsViewState.h"
#include "settings/SettingsWindowController.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/VessaViewCoordinator.h"

#include <QTemporaryDir>

using namespace tindral;

namespace {

// Counts the notifications of the given names.
struct Posts {
    // The observers capture this, so an instance must stay where it was built: a copied or moved
    // one would leave them counting into the old object.
    explicit Posts(const QStringList& names)
    {
        for (const QString& name : names)
            tokens << NotificationCenter::shared().addObserver(name, nullptr, [this, name](const Notification&) {
                counts[name]++;
            });
    }
    // Without the removal, a later post would call a lambda whose this is gone.
    ~Posts()
    {
        for (const auto& t : std::as_const(tokens))
            NotificationCenter::shared().removeObserver(t);
    }
    // Reads without inserting, so a name that has not been posted gives 0. A misspelt or unwatched
    // name gives 0 as well, so an expected count of 0 proves something only for a name passed to
    // the constructor.
    int operator[](const QString& name) const { return counts.value(name); }
    int total() const
    {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }
    QHash<QString, int> counts;
    QList<ObserverToken> tokens;
};

// Reads and writes go through a throwaway PaneModel with an empty key list, not through the model
// under test. A model that reacts to set() has therefore noticed a change made elsewhere, just as
// when another part of the application writes the key.
class PanesTest : public test::ShellFixture {
protected:
    void TearDown() override
    {
        // The pending tab is static and would otherwise carry over into the next test, whose view
        // would take it on appearing.
        SettingsWindowController::pendingTab.reset();
        ShellFixture::TearDown();
    }
    QVariant get(const QString& key) const { return PaneModel(QStringList()).value(key); }
    // ASSERT_TRUE leaves only this helper when a write is refused; the calling test is marked
    // failed but runs on.
    void set(const QString& key, const QVariant& v) { ASSERT_TRUE(PaneModel(QStringList()).setValue(key, v)) << key.toStdString(); }
};

} // namespace

// ---- the window root ------------------------------------------------------------------

TEST_F(PanesTest, RoutingTableSendsEveryTagToItsPane)
{
    struct Case {
        const char* tag;
        const char* pane;
        const char* title;
    };
    // Tags without a pane fall back to General. "HUDs" is a sidebar title and not a tag, so it
    // falls back too, while "HUD" reaches the pane titled "HUDs". "Analytics" still has a pane
    // although the sidebar does not list it.
    for (const Case& c : {Case{"General", "General", "General"}, Case{"Home", "Home", "Home"},
                          Case{"Appearance", "Appearance", "Appearance"}, Case{"Media", "Media", "Media"},
                          Case{"Calendar", "Calendar", "Calendar"}, Case{"HUD", "HUD", "HUDs"},
                          Case{"Battery", "Battery", "Battery"}, Case{"Analytics", "Analytics", "Analytics"},
                          Case{"Shelf", "Shelf", "Shelf"}, Case{"Shortcuts", "Shortcuts", "Shortcuts"},
                          Case{"Advanced", "Advanced", "Advanced"}, Case{"About", "About", "About"},
                          Case{"Extensions", "General", "General"}, Case{"", "General", "General"},
                          Case{"general", "General", "General"}, Case{"HUDs", "General", "General"},
                          Case{"Nonsense", "General", "General"}}) {
        // A fresh view per case keeps the pane selected by the previous row from passing for the
        // result of this one.
        SettingsViewState view;
        view.setSelectedTab(QString::fromUtf8(c.tag));
        EXPECT_EQ(view.pane(), c.pane) << c.tag;
        EXPECT_EQ(view.paneTitle(), c.title) << c.tag;
    }

    // Eleven rows; "HUDs" is the only row whose tag differs from its title; "Analytics" and
    // "Extensions" have none.
    const QVariantList rows = SettingsViewState::sidebarRows();
    // Fatal on purpose: tags.at(5) below needs at least six rows.
    ASSERT_EQ(rows.size(), 11);
    QStringList titles, tags;
    for (const QVariant& r : rows) {
        titles << r.toMap().value("title").toString();
        tags << r.toMap().value("tag").toString();
    }
    EXPECT_EQ(titles, QStringList({"General", "Home", "Appearance", "Media", "Calendar", "HUDs", "Battery", "Shelf",
                                   "Shortcuts", "Advanced", "About"}));
    EXPECT_EQ(tags.at(5), "HUD");
    EXPECT_FALSE(tags.contains("Analytics"));
    EXPECT_FALSE(tags.contains("Extensions"));
}

TEST_F(PanesTest, PendingTabAndNotificationsSelectThePane)
{
    // Appearing takes the pending tab and clears it.
    SettingsWindowController::pendingTab = QStringLiteral("Battery");
    SettingsViewState view;
    // Construction does not read the pending tab; only appeared() does, so the view still shows
    // its default here.
    EXPECT_EQ(view.selectedTab(), "General");
    view.appeared();
    EXPECT_EQ(view.pane(), "Battery");
    EXPECT_FALSE(SettingsWindowController::pendingTab.has_value());
    view.appeared();   // nothing pending: nothing changes
    EXPECT_EQ(view.pane(), "Battery");

    // A notification with a string selects it; any other object leaves the selection and
    // still clears the pending tab.
    SettingsWindowController::pendingTab = QStringLiteral("About");
    // The payload has to be checked by type, not converted. QVariant(42) converts to the string
    // "42", an unknown tag that would route to General, and the pane would no longer be Battery.
    NotificationCenter::shared().post(Notification{kSettingsOpenTab, nullptr, QVariant(42), {}});
    EXPECT_EQ(view.pane(), "Battery");
    EXPECT_FALSE(SettingsWindowController::pendingTab.has_value());
    // An empty payload must not act as an empty tag either, since "" routes to General.
    NotificationCenter::shared().post(Notification{kSettingsOpenTab, nullptr, QVariant(), {}});
    EXPECT_EQ(view.pane(), "Battery");

    // Two requests in quick succession: the second wins.
    NotificationCenter::shared().post(Notification{kSettingsOpenTab, nullptr, QStringLiteral("Media"), {}});
    NotificationCenter::shared().post(Notification{kSettingsOpenTab, nullptr, QStringLiteral("HUD"), {}});
    clock.runPending();
    EXPECT_EQ(view.pane(), "HUD");
}

// Accent posts are merged: the first one schedules a rebuild for the next turn of the loop and
// further posts in the same turn add nothing. Three posts thus give 0 rebuilds at first and 1
// after the turn.
TEST_F(PanesTest, AccentChangeRebuildsOncePerTurnAndKeepsThePane)
{
    SettingsViewState view;
    view.setSelectedTab("Shortcuts");
    const QString before = view.accentTrigger();
    int rebuilds = 0;
    QObject::connect(&view, &SettingsViewState::accentChanged, [&] { ++rebuilds; });
    for (int i = 0; i < 3; ++i)
        NotificationCenter::shared().post(QStringLiteral("AccentColorChanged"));
    EXPECT_EQ(rebuilds, 0);   // on the next turn of the loop
    clock.runPending();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_NE(view.accentTrigger(), before);
    EXPECT_EQ(view.pane(), "Shortcuts");
    // A post after the turn must schedule again. If the mark for "already scheduled" were not
    // cleared, the count would stay at 1.
    NotificationCenter::shared().post(QStringLiteral("AccentColorChanged"));
    clock.runPending();
    EXPECT_EQ(rebuilds, 2);
}

// effectiveUpdater() hands back the updater it is given, or else one shared fallback that is not
// started and can say why checking is unavailable. Two calls with null must return the same
// pointer.
TEST_F(PanesTest, OneFallbackUpdaterIsMadeOnce)
{
    UpdateController* fallback = SettingsWindowController::effectiveUpdater(nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(fallback->isStarted());
    EXPECT_FALSE(fallback->canCheckForUpdates());
    EXPECT_FALSE(fallback->unavailableReason().isEmpty());
    EXPECT_EQ(SettingsWindowController::effectiveUpdater(nullptr), fallback);
    // Lives on the stack, so effectiveUpdater() must not take ownership of what it is given.
    UpdateController given("https://example.org/feed.json", "1.0");
    EXPECT_EQ(SettingsWindowController::effectiveUpdater(&given), &given);
}

// ---- General --------------------------------------------------------------------------

TEST_F(PanesTest, HeightModesResetTheirHeightAndAnnounceOnce)
{
    const QStringList names{"DuvivHeightChanged", "showOnAllDisplaysChanged", "automaticallySwitchDisplayChanged"};
    // Registered before the model is built, so that a post made during construction would be
    // counted.
    Posts posts(names);
    GeneralSettingsModel model(new LaunchAtLogin("/usr/bin/true", QDir::tempPath() + "/unused", nullptr));
    EXPECT_EQ(posts.total(), 0);   // appearing announces nothing

    struct Case {
        const char* key;
        const char* mode;
        const char* heightKey;
        double height;
    };
    // Order matters: a row must change the stored mode, or its single announcement would not come.
    // The first row for either key therefore also relies on the default being another mode. The
    // same mode gives different heights per key: matching the menu bar is 44 for duvivHeight and
    // 24 for nonDuvivHeight.
    for (const Case& c : {Case{"duvivHeightMode", "Match menubar height", "duvivHeight", 44},
                          Case{"duvivHeightMode", "Custom height", "duvivHeight", 38},
                          Case{"duvivHeightMode", "Match real notch height", "duvivHeight", 38},
                          Case{"nonDuvivHeightMode", "Custom height", "nonDuvivHeight", 32},
                          Case{"nonDuvivHeightMode", "Match menubar height", "nonDuvivHeight", 24},
                          Case{"nonDuvivHeightMode", "Match real notch height", "nonDuvivHeight", 32}}) {
        const int before = posts["DuvivHeightChanged"];
        set(c.key, c.mode);
        EXPECT_EQ(get(c.heightKey).toDouble(), c.height) << c.key << " " << c.mode;
        // A mode change also writes the height, and a height write announces by itself (see the
        // sliders below). Going from menu bar to custom moves 44 to 38, yet the two writes must
        // add up to one post, not two.
        EXPECT_EQ(posts["DuvivHeightChanged"], before + 1) << c.key << " " << c.mode;
        // The same mode again is no change.
        set(c.key, c.mode);
        EXPECT_EQ(posts["DuvivHeightChanged"], before + 1) << c.key << " " << c.mode;
    }
    set("duvivHeightMode", "Custom height");
    EXPECT_TRUE(model.customDuvivHeightShown());
    EXPECT_EQ(model.duvivHeightLabel(), "Custom notch size - 38");
    // The last table row left the other mode at "Match real notch height", so only one of the two
    // custom sliders shows.
    EXPECT_FALSE(model.customNonDuvivHeightShown());

    // The sliders and the hover delay announce every step.
    int before = posts["DuvivHeightChanged"];
    set("duvivHeight", 40.0);
    set("nonDuvivHeight", 12.0);
    set("minimumHoverDuration", 0.5);
    // Three real changes, 38 to 40, 32 to 12 and the hover delay, give three posts; the delay
    // shares the height notification.
    EXPECT_EQ(posts["DuvivHeightChanged"], before + 3);
    EXPECT_EQ(model.hoverDelayText(), "0.5s");

    set("showOnAllDisplays", true);
    EXPECT_EQ(posts["showOnAllDisplaysChanged"], 1);
    // Choosing one display has no meaning while all of them are used, so the choice is locked
    // until the switch goes off again.
    EXPECT_FALSE(model.displayChoiceEnabled());
    set("showOnAllDisplays", false);
    EXPECT_EQ(posts["showOnAllDisplaysChanged"], 2);
    EXPECT_TRUE(model.displayChoiceEnabled());
    set("automaticallySwitchDisplay", false);
    EXPECT_EQ(posts["automaticallySwitchDisplayChanged"], 1);

    // A second pane made now starts from the current values: nothing is announced.
    before = posts.total();
    GeneralSettingsModel again(new LaunchAtLogin("/usr/bin/true", QDir::tempPath() + "/unused", nullptr));
    EXPECT_EQ(posts.total(), before);
}

// With hover opening off, gestures are forced on and their switch is locked, so the two cannot
// both be turned off from this pane.
TEST_F(PanesTest, HoverOffTurnsGesturesOnAndLocksTheirSwitch)
{
    GeneralSettingsModel model(new LaunchAtLogin("/usr/bin/true", QDir::tempPath() + "/unused", nullptr));
    set("enableGestures", false);
    EXPECT_FALSE(model.gestureRowsShown());
    EXPECT_TRUE(model.gesturesSwitchEnabled());
    EXPECT_TRUE(model.hoverDelayShown());

    set("openDuvivOnHover", false);
    EXPECT_TRUE(get("enableGestures").toBool());
    EXPECT_FALSE(model.gesturesSwitchEnabled());
    EXPECT_FALSE(model.hoverDelayShown());
    EXPECT_TRUE(model.gestureRowsShown());

    // Turning hover back on changes nothing else.
    set("openDuvivOnHover", true);
    // Gestures were off before hover was turned off. They stay on now, which shows that the
    // earlier value is not remembered; only the lock is lifted.
    EXPECT_TRUE(get("enableGestures").toBool());
    EXPECT_TRUE(model.gesturesSwitchEnabled());
}

TEST_F(PanesTest, SensitivityLabels)
{
    GeneralSettingsModel model(new LaunchAtLogin("/usr/bin/true", QDir::tempPath() + "/unused", nullptr));
    // The labels belong to exact values and not to ranges: 150 lies between High (100) and Medium
    // (200) but reads "Low", as 300 does.
    for (const auto& [value, label] : std::vector<std::pair<double, QString>>{
             {100, "High"}, {150, "Low"}, {200, "Medium"}, {300, "Low"}}) {
        set("gestureSensitivity", value);
        EXPECT_EQ(model.sensitivityText(), label) << value;
    }
}

TEST_F(PanesTest, DisplaysWithoutAnIdentityAreNotOffered)
{
    FakeScreenProvider screens;
    // The provider is a local object, so the shared pointer has to be cleared before the test
    // ends.
    ScreenProvider::setShared(&screens);
    ScreenDescription a;
    a.name = "HDMI-1";
    a.manufacturer = "DEL";
    a.model = "DELL U2720Q";
    a.serialNumber = "ABC123";
    ScreenDescription nameless;   // nothing to name it by
    ScreenDescription b;
    b.name = "eDP-1";
    screens.setScreens({a, nameless, b});
    GeneralSettingsModel model(new LaunchAtLogin("/usr/bin/true", QDir::tempPath() + "/unused", nullptr));
    ASSERT_EQ(model.screens().size(), 2);
    EXPECT_EQ(model.screens().at(0).toMap().value("uuid").toString(), *displayUUID(a));
    // The model name wins over the connector name "HDMI-1"; the second display has no model name
    // and is shown by its connector.
    EXPECT_EQ(model.screens().at(0).toMap().value("name").toString(), "DELL U2720Q");
    EXPECT_EQ(model.screens().at(1).toMap().value("name").toString(), "eDP-1");

    Posts posts({"SelectedScreenChanged"});
    // The index counts the offered entries, not the attached screens. With a, nameless and b
    // attached, 1 means b, because the nameless one was left out.
    model.choosePreferredScreen(1);
    EXPECT_EQ(VessaViewCoordinator::shared().preferredScreenUUID(), displayUUID(b));
    EXPECT_EQ(model.preferredScreenIndex(), 1);
    EXPECT_EQ(posts["SelectedScreenChanged"], 1);

    // The chosen display goes away: no entry is selected, the stored choice stays.
    screens.setScreens({a});
    EXPECT_EQ(model.screens().size(), 1);
    // Falling back to index 0 would show display a as chosen although b is still stored.
    EXPECT_EQ(model.preferredScreenIndex(), -1);
    EXPECT_EQ(VessaViewCoordinator::shared().preferredScreenUUID(), displayUUID(b));
    ScreenProvider::setShared(nullptr);
}

// ---- HUDs -----------------------------------------------------------------------------

namespace {

// A helper client that answers when the test says so.
class ScriptedHelperClient : public XPCHelperClient {
public:
    // Only keeps the reply, which leaves the question open until answer() is called and lets a
    // test place clock ticks in between.
    void isAccessibilityAuthorized(Reply reply) override
    {
        ++queries;
        pending.append(std::move(reply));
    }
    void requestAccessibilityAuthorization() override { ++requests; }
    // Answers every question asked so far, oldest first. The list is emptied before the loop
    // because a reply may ask again; that new question then waits for the next answer() and does
    // not change the list being walked.
    void answer(bool trusted)
    {
        const auto replies = std::exchange(pending, {});
        for (const auto& r : replies) {
            // Recorded before the reply runs and even when the reply is empty, so an asker without
            // a callback still gets the result through the record and its notification.
            recordAuthorization(trusted);
            if (r)
                r(trusted);
        }
    }
    int queries = 0;
    int requests = 0;
    QList<Reply> pending;
};

} // namespace

// Showing the pane asks at once and then once per interval, skipping ticks while a question is
// open. Hiding it stops the loop, and showing it again forgets the earlier trust.
TEST_F(PanesTest, HudTrustFollowsTheHelperOnlyWhileShown)
{
    ScriptedHelperClient client;
    XPCHelperClient::setShared(&client);
    {
        // The inner block destroys the model before the shared client is reset and goes away.
        HudPaneModel model;
        clock.advance(10);
        EXPECT_EQ(client.queries, 0);   // hidden: asks nothing
        EXPECT_FALSE(model.accessibilityAuthorized());

        model.setShown(true);
        EXPECT_EQ(client.queries, 1);
        // While the question is out, ticks are skipped.
        clock.advance(HudPaneModel::kInterval * 0.5);
        client.answer(true);
        EXPECT_TRUE(model.accessibilityAuthorized());
        // Now 1.1 intervals after showing: the tick at 1.0 found no open question and made the
        // second query.
        clock.advance(HudPaneModel::kInterval * 0.6);
        EXPECT_EQ(client.queries, 2);

        // Later answers arrive as notifications; one without a Bool "granted" changes nothing.
        client.answer(true);
        NotificationCenter::shared().post("accessibilityAuthorizationChanged", nullptr, {{"granted", "yes"}});
        // Reading a missing "granted" as false would withdraw the trust held at this point.
        NotificationCenter::shared().post("accessibilityAuthorizationChanged", nullptr, {});
        EXPECT_TRUE(model.accessibilityAuthorized());
        NotificationCenter::shared().post("accessibilityAuthorizationChanged", nullptr, {{"granted", false}});
        EXPECT_FALSE(model.accessibilityAuthorized());

        // Without trust the master switch cannot be changed in either direction.
        model.setHudReplacement(true);
        // The refusal sits in setHudReplacement(); the plain set() used in other tests writes the
        // key without asking for trust.
        EXPECT_FALSE(get("hudReplacement").toBool());
        NotificationCenter::shared().post("accessibilityAuthorizationChanged", nullptr, {{"granted", true}});
        model.setHudReplacement(true);
        EXPECT_TRUE(get("hudReplacement").toBool());
        EXPECT_TRUE(model.sectionsEnabled());

        // Hidden: the monitoring stops and a late answer is dropped.
        clock.advance(HudPaneModel::kInterval);
        const int asked = client.queries;
        model.setShown(false);
        EXPECT_FALSE(model.isMonitoring());
        clock.advance(HudPaneModel::kInterval * 5);
        EXPECT_EQ(client.queries, asked);

        // Shown again and again: one loop; each showing starts from no trust.
        model.setShown(true);
        EXPECT_FALSE(model.accessibilityAuthorized());
        model.setShown(false);
        model.setShown(true);
        const int start = client.queries;
        client.answer(true);
        clock.advance(HudPaneModel::kInterval * 3 + 0.1);
        client.answer(true);
        // One loop ticks three times in this span. More than 3 queries would mean that the loop of
        // an earlier showing is still running beside the new one.
        EXPECT_LE(client.queries - start, 3);
        model.setShown(false);
    }
    XPCHelperClient::setShared(nullptr);
}

// A question left open past kCallLimit is given up and counts as a refusal, even over a grant that
// arrived by notification meanwhile. That grant does not settle the open question, so
// isQueryPending() stays true until the limit.
TEST_F(PanesTest, HudHelperThatNeverAnswersCountsAsNoTrust)
{
    ScriptedHelperClient client;
    XPCHelperClient::setShared(&client);
    {
        HudPaneModel model;
        model.setShown(true);
        NotificationCenter::shared().post("accessibilityAuthorizationChanged", nullptr, {{"granted", true}});
        EXPECT_TRUE(model.accessibilityAuthorized());
        EXPECT_TRUE(model.isQueryPending());
        clock.advance(HudPaneModel::kCallLimit + 0.01);
        EXPECT_FALSE(model.isQueryPending());
        EXPECT_FALSE(model.accessibilityAuthorized());
        // The next tick asks again; the answer of the abandoned question is ignored.
        clock.advance(HudPaneModel::kInterval);
        // One query from showing and one from the tick after the limit; ticks during the open
        // question added none.
        EXPECT_EQ(client.queries, 2);
        model.setShown(false);
    }
    XPCHelperClient::setShared(nullptr);
}

// Turning the inline style on writes false to glow and gradient once. It is not a lasting lock, as
// glow can be turned on again afterwards.
TEST_F(PanesTest, HudInlineStyleTurnsGlowAndGradientOff)
{
    HudPaneModel model;
    set("systemEventIndicatorShadow", true);
    set("enableGradient", true);
    set("inlineHUD", true);
    EXPECT_FALSE(get("systemEventIndicatorShadow").toBool());
    EXPECT_FALSE(get("enableGradient").toBool());
    set("systemEventIndicatorShadow", true);
    set("inlineHUD", false);   // restores nothing
    EXPECT_TRUE(get("systemEventIndicatorShadow").toBool());
    // Glow is on only because it was set by hand after the switch. The gradient was on before the
    // inline style and stays off, so no old value was kept.
    EXPECT_FALSE(get("enableGradient").toBool());

    set("hudReplacement", true);
    set("showOpenDuvivHUD", false);
    EXPECT_FALSE(model.openPercentageEnabled());
    set("showOpenDuvivHUD", true);
    EXPECT_TRUE(model.openPercentageEnabled());
    set("hudReplacement", false);
    // The open-notch percentage needs both switches. showOpenDuvivHUD is still on here, so the
    // master switch alone disables it.
    EXPECT_FALSE(model.openPercentageEnabled());
    EXPECT_FALSE(model.sectionsEnabled());
}

TEST_F(PanesTest, HudAltKeyPickerShowsThisDesktopsWordsAndStoresTheRawValue)
{
    HudPaneModel model;
    EXPECT_EQ(HudPaneModel::optionKeyChoices(), QStringList({"Open Desktop Settings", "Show HUD", "No Action"}));
    set("optionKeyAction", QStringLiteral("No Action"));
    // Found by looking up the stored raw value among the choices, not by keeping an index.
    EXPECT_EQ(model.optionKeyIndex(), 2);
    model.setOptionKeyIndex(0);
    // The stored value as before: the case's own raw value, not the label shown.
    EXPECT_EQ(get("optionKeyAction").toString(), EnumInfo<OptionKeyAction>::cases().front().second);
    model.setOptionKeyIndex(7);   // out of range: unchanged
    EXPECT_EQ(model.optionKeyIndex(), 0);
}

// Unlike the HUD pane there is no polling: appearing twice asks twice, even with the first
// question still open.
TEST_F(PanesTest, BatteryAsksOncePerAppearance)
{
    ScriptedHelperClient client;
    XPCHelperClient::setShared(&client);
    {
        BatteryPaneModel model;
        EXPECT_EQ(client.queries, 0);
        model.appeared();
        model.appeared();
        EXPECT_EQ(client.queries, 2);
        // The first answer is recorded and announced; the same answer again is not.
        Posts posts({"accessibilityAuthorizationChanged"});
        client.answer(true);
        // answer() settles both open questions and records true twice, but only the first record
        // is a change, hence one post.
        EXPECT_EQ(posts["accessibilityAuthorizationChanged"], 1);
        for (const char* key : {"showBatteryIndicator", "showPowerStatusNotifications", "showBatteryPercentage",
                                "showPowerStatusIcons"})
            EXPECT_TRUE(model.value(key).toBool()) << key;
    }
    XPCHelperClient::setShared(nullptr);
}

// ---- Media ----------------------------------------------------------------------------

TEST_F(PanesTest, MediaSourcesFollowTheSystemSource)
{
    // The callback reads this variable by reference, so flipping it later changes what the same
    // model offers, without building a new one.
    bool deprecated = false;
    MediaPaneModel model([&] { return deprecated; });
    // Asks the model for its sources at every call, so that a change of the flag shows in the next
    // comparison.
    auto field = [&](const char* name) {
        QStringList t;
        for (const QVariant& s : model.sources())
            t << s.toMap().value(name).toString();
        return t;
    };
    // Stored by their raw names, shown by this desktop's: the library player's by its own name.
    const QString libraryRaw = rawValue(MediaControllerType::appleMusic);
    const QString library = MediaSourcePicker().sourceTitle(MediaControllerType::appleMusic);
    // If the two names were equal, the checks below could not tell the stored name from the one
    // shown.
    EXPECT_NE(library, libraryRaw);
    EXPECT_EQ(field("raw"), QStringList({"Now Playing", libraryRaw, "Spotify", "YouTube Music"}));
    EXPECT_EQ(field("title"), QStringList({"Now Playing", library, "Spotify", "YouTube Music"}));
    set("mediaController", "Now Playing");
    EXPECT_EQ(model.sourceIndex(), 0);
    deprecated = true;
    EXPECT_EQ(field("title"), QStringList({library, "Spotify", "YouTube Music"}));
    // The list lost its first entry, so index 0 now means the library player. Returning 0 would
    // show a source that is not the stored one.
    EXPECT_EQ(model.sourceIndex(), -1);   // the stored source is kept but not offered
    EXPECT_EQ(get("mediaController").toString(), "Now Playing");
    EXPECT_TRUE(model.youtubeMusicProjectUrl().startsWith("https://"));
}

// The observer reads the store at the moment of the post. Had the announcement come before the
// write, the first entry seen would be "Now Playing" instead of "Spotify".
TEST_F(PanesTest, MediaSourceChangeIsAnnouncedOnceAfterTheWrite)
{
    MediaPaneModel model([] { return false; });
    set("mediaController", "Now Playing");
    QStringList seen;
    const auto token = NotificationCenter::shared().addObserver("mediaControllerChanged", nullptr,
                                                                [&](const Notification&) {
                                                                    seen << get("mediaController").toString();
                                                                });
    model.chooseSource(0);   // the same source: nothing
    EXPECT_TRUE(seen.isEmpty());
    model.chooseSource(2);
    EXPECT_EQ(seen, QStringList{"Spotify"});
    set("mediaController", "YouTube Music");   // from elsewhere, while shown
    // Exactly one entry per change, whether it came from the pane's own method or from a write
    // elsewhere.
    EXPECT_EQ(seen, QStringList({"Spotify", "YouTube Music"}));
    // The observer captures locals by reference and must be gone before they are.
    NotificationCenter::shared().removeObserver(token);
}

// Steps are one second and stop at 0 and 10. Five steps down from 3 would reach -2 but end at 0,
// and fifteen up from there end at 10; at either end the matching button is disabled.
TEST_F(PanesTest, MediaTimeoutStepperStaysWithinItsRange)
{
    MediaPaneModel model([] { return false; });
    EXPECT_EQ(model.waitIntervalText(), "3 seconds");
    for (int i = 0; i < 5; ++i)
        model.stepWait(-1);
    EXPECT_EQ(get("waitInterval").toDouble(), 0);
    EXPECT_EQ(model.waitIntervalText(), "0 seconds");
    EXPECT_FALSE(model.canDecreaseWait());
    for (int i = 0; i < 15; ++i)
        model.stepWait(1);
    EXPECT_EQ(get("waitInterval").toDouble(), 10);
    EXPECT_FALSE(model.canIncreaseWait());
}

// ---- About ----------------------------------------------------------------------------

TEST_F(PanesTest, AboutShowsVersionBuildAndReleaseName)
{
    AboutPaneModel model(QStringLiteral("1.2"), QStringLiteral("45"));
    EXPECT_EQ(model.versionText(), "1.2");
    EXPECT_EQ(model.buildText(), "(45)");
    EXPECT_FALSE(model.showBuildNumber());
    model.toggleBuildNumber();
    EXPECT_TRUE(model.showBuildNumber());
    model.toggleBuildNumber();
    EXPECT_FALSE(model.showBuildNumber());
    // The static overloads show the result for missing values: a fixed word for the version, and
    // empty brackets for the build.
    EXPECT_EQ(AboutPaneModel::versionText(std::nullopt), "unkown");
    EXPECT_EQ(AboutPaneModel::buildText(std::nullopt), "()");
    EXPECT_EQ(model.releaseName(), "Amber Finch 🐦");
    set("releaseName", "Night Heron");
    // The same model returns the new name, so it reads the setting on demand; the name above is
    // the default while none is stored.
    EXPECT_EQ(model.releaseName(), "Night Heron");
    // The build's own constants are there.
    AboutPaneModel built;
    // A default-built model takes its version from the build, so the fallback word here would mean
    // that the constant was not supplied.
    EXPECT_NE(built.versionText(), "unkown");
}
