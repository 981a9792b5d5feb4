/*
 * Checks the header of the open notch, first as a model that answers questions about what it shows
 * and at the end as a QML item drawn in a window. The fixture makes a view model and a header
 * model bound to it; tests then change settings, the coordinator, the shelf, the battery or the
 * test clock and read the header's answers back. The tab strip and the two embedded indicators
 * have models of their own and are tested apart from the header. Much of the state is shared
 * between objects, so order matters: what a model picks up when it is made has to be in place
 * beforehand.
 */
#include "app/ShellStateFixture.h"

#include "shell/GlobalShortcutNames.h"
#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "hud/HudSettings.h"
#include "shell/VessaViewModel.h"
#include "duviv/OpenHeaderModel.h"
#include "shell/SymbolImageProvider.h"
#include "duviv/TabSelectionModel.h"
#include "hud/BatteryStatusViewModel.h"
#include "hud/OpenDuvivHUDModel.h"
#include "hud/VessaBatteryViewModel.h"
#include "platform/TypedSettings.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace tindral;

namespace {

class HeaderTest : public test::ShellStateFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the coordinator, clock, shelf and settings used by the tests
        // come from it, and both models are built on top of that state.
        ShellStateFixture::SetUp();
        vm = std::make_unique<VessaViewModel>(test::uuidOf(test::housingPanel()));
        header = std::make_unique<OpenHeaderModel>();
        header->setVm(vm.get());
    }
    void TearDown() override
    {
        // An open notch is closed while the base fixture is still up, so the closing runs against
        // live state. The null check covers a setup that stopped before the view model was made.
        if (vm && vm->isOpen())
            vm->close();
        // Reverse order of creation: the header was handed a raw pointer to the view model, so it
        // has to go first, and both go before the base releases its state.
        header.reset();
        vm.reset();
        ShellStateFixture::TearDown();
    }
    void showPeek(SneakContentType type, bool show = true)
    {
        // Replaces the whole peek rather than changing one field. The level is fixed at 0.42, an
        // unusual number that a test can recognise when it reads levelValue back.
        coordinator->assignSneakPeek(SneakPeek{show, type, 0.42, QString()});
    }

    // Declared before the header, so that without the explicit resets the header would still be
    // destroyed first.
    std::unique_ptr<VessaViewModel> vm;
    std::unique_ptr<OpenHeaderModel> header;
};

} // namespace

// ---- left wing ---------------------------------------------------------------------

TEST_F(HeaderTest, TabStripFollowsShelfSwitchAlwaysShowTabsAndShelfItems)
{
    // The rows follow one rule. The slot is "tabs" when the shelf feature is on and either the
    // tabs are forced or the shelf has an item, whether the notch is open or not. Otherwise it is
    // "empty" while open, which is a slot with nothing in it, and "none" once closed. For example,
    // feature on, tabs not forced and no item gives "empty" when open and "none" when closed.
    struct Case {
        bool vessaShelf;
        bool alwaysShowTabs;
        bool shelfHasItem;
        bool open;
        const char* slot;
    };
    const Case cases[] = {
        {true, true, false, true, "tabs"},
        {true, false, false, true, "empty"},    // nothing on the shelf, tabs not forced
        {true, false, true, true, "tabs"},      // one item makes the strip appear
        {false, true, false, true, "empty"},    // shelf feature off: never tabs
        {false, true, true, true, "empty"},
        {false, false, true, true, "empty"},
        {true, true, false, false, "tabs"},     // closing: the strip stays while it fades
        {false, true, true, false, "none"},
        {true, false, false, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vessaShelf " << c.vessaShelf << ", alwaysShowTabs " << c.alwaysShowTabs
                                        << ", item " << c.shelfHasItem << ", open " << c.open);
        write(keys::vessaShelf, c.vessaShelf);
        coordinator->setAlwaysShowTabs(c.alwaysShowTabs);
        // A fresh shelf for each row, so an item added for one row cannot reach the next. It is
        // declared before the row's header and is therefore destroyed after it.
        ShelfStateViewModel caseShelf;
        if (c.shelfHasItem)
            caseShelf.append({ShelfItem{}});
        ShelfStateViewModel::setShared(&caseShelf);
        // Hides the fixture's header on purpose: that one was made before this row's shelf was
        // installed. The header made here picks up the shared shelf while it is being set up, and
        // goes on answering from it after the fixture's shelf is put back below. The third row
        // shows this, as its one item exists in caseShelf alone.
        OpenHeaderModel header;
        header.setVm(vm.get());
        ShelfStateViewModel::setShared(&shelf);
        // The view model is the fixture's and carries over from row to row, so its state is set in
        // each row instead of being assumed.
        c.open ? vm->open() : vm->close();
        EXPECT_EQ(header.tabStripSlotName(), QString::fromLatin1(c.slot));
        // The boolean has to agree with the slot name, including in the closing row, where the
        // strip is still shown although the notch is no longer open.
        EXPECT_EQ(header.showsTabStrip(), QString::fromLatin1(c.slot) == "tabs");
    }
}

TEST_F(HeaderTest, PublishesWhenAnythingItShowsChanges)
{
    // The spy is cleared between steps so that a count belongs to one change alone. A step that
    // may touch several values is checked for at least one signal; a single setting, shelf item or
    // battery update must give exactly one, so the header is not redrawn for nothing.
    QSignalSpy changed(header.get(), &OpenHeaderModel::changed);
    coordinator->setAlwaysShowTabs(false);
    EXPECT_GE(changed.size(), 1);
    changed.clear();
    // With the tabs no longer forced, this item is the sole reason for the strip to appear, so the
    // signal and the new answer come from the shelf.
    putOnShelf();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(header->showsTabStrip());
    changed.clear();
    write(keys::showMirror, true);
    EXPECT_EQ(changed.size(), 1);
    changed.clear();
    write(keys::showBatteryPercentage, false);   // the battery view's, not the header's
    EXPECT_EQ(changed.size(), 0);
    vm->open();
    EXPECT_GE(changed.size(), 1);
    changed.clear();
    // The battery state is a shared object outside the header. One call with a whole set of values
    // must come through as one change, not one for each field.
    BatteryStatusViewModel::Values values;
    values.levelBattery = 55;
    BatteryStatusViewModel::shared().setValues(values);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(header->batteryLevel(), 55);
}

// ---- middle block --------------------------------------------------------------------

TEST_F(HeaderTest, MiddleBlockIsTheClosedNotchWidthAndBlackOnlyOnAHousingDisplay)
{
    EXPECT_FALSE(header->showsMiddleBlock());   // closed
    vm->open();
    ASSERT_TRUE(header->showsMiddleBlock());
    // The block takes the closed notch's width although the notch is open, so the wings lie to
    // either side of the area that the closed notch covers.
    EXPECT_EQ(header->middleBlockWidth(), vm->closedDuvivSize().width());
    EXPECT_GT(header->middleBlockWidth(), 0);

    // The view model belongs to the housing panel throughout this test, yet the fill changes with
    // the coordinator's selected screen. The fill is therefore decided by the selected screen and
    // not by the view model's own.
    coordinator->setSelectedScreenUUID(test::uuidOf(test::housingPanel()));
    EXPECT_TRUE(header->middleBlockFilled());
    coordinator->setSelectedScreenUUID(test::uuidOf(test::externalMonitor()));
    EXPECT_FALSE(header->middleBlockFilled());   // no camera housing: clear
    coordinator->setSelectedScreenUUID(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    EXPECT_FALSE(header->middleBlockFilled());   // no such display: clear
}

TEST_F(HeaderTest, ClosedHeaderHidesBothWingsAndHasNoControls)
{
    // Opacity and blur move together: 0 and 20 when closed, 1 and 0 when open. The slot name is
    // tested as well, because a wing at opacity 0 could still hold controls that exist and take
    // clicks.
    EXPECT_EQ(header->wingOpacity(), 0);
    EXPECT_EQ(header->wingBlur(), 20);
    EXPECT_EQ(header->controlsSlotName(), "none");
    EXPECT_FALSE(header->showsSettingsButton());
    EXPECT_FALSE(header->showsBatteryIndicator());
    vm->open();
    EXPECT_EQ(header->wingOpacity(), 1);
    EXPECT_EQ(header->wingBlur(), 0);
    EXPECT_EQ(header->controlsSlotName(), "controls");
}

// ---- right wing ----------------------------------------------------------------------

TEST_F(HeaderTest, LevelIndicatorReplacesTheControlsOnlyForLevelPeeksWithTheSettingOn)
{
    // Opened before the rows run, since a closed header answers "none" whatever the peek is.
    vm->open();
    // The level indicator needs three things at once: a peek that is shown, the setting on, and
    // one of the kinds volume, brightness, backlight or mic. The last two rows each take one
    // condition away from the first row, which shows that neither the setting nor the peek is
    // enough alone.
    struct Case {
        SneakContentType type;
        bool show;
        bool showOpenDuvivHUD;
        bool level;
    };
    const Case cases[] = {
        {SneakContentType::volume, true, true, true},
        {SneakContentType::brightness, true, true, true},
        {SneakContentType::backlight, true, true, true},
        {SneakContentType::mic, true, true, true},
        {SneakContentType::music, true, true, false},
        {SneakContentType::battery, true, true, false},
        {SneakContentType::download, true, true, false},
        {SneakContentType::wellness, true, true, false},
        {SneakContentType::task, true, true, false},
        {SneakContentType::volume, true, false, false},   // setting off: the controls stay
        {SneakContentType::volume, false, true, false},   // peek not shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << caseName(c.type).toStdString() << " show " << c.show << " hud "
                                        << c.showOpenDuvivHUD);
        write(keys::showOpenDuvivHUD, c.showOpenDuvivHUD);
        showPeek(c.type, c.show);
        EXPECT_EQ(header->showsLevelIndicator(), c.level);
        EXPECT_EQ(header->controlsSlotName(), c.level ? "levelIndicator" : "controls");
        // Settings button and battery are both on by default, so here they act as the exact
        // opposite of the level indicator: they share its place and give way together.
        EXPECT_EQ(header->showsSettingsButton(), !c.level);
        EXPECT_EQ(header->showsBatteryIndicator(), !c.level);
        // Type and value are checked just for rows where the indicator shows; the other rows say
        // nothing about what they should hold. The 0.42 is the level that showPeek puts into the
        // peek.
        if (c.level) {
            EXPECT_EQ(header->levelType(), caseName(c.type));
            EXPECT_DOUBLE_EQ(header->levelValue(), 0.42);
        }
    }
    // The same peek and setting as the first row, with the notch closed as the one difference.
    vm->close();
    write(keys::showOpenDuvivHUD, true);
    showPeek(SneakContentType::volume);
    EXPECT_EQ(header->controlsSlotName(), "none");   // never while closed
}

TEST_F(HeaderTest, EachControlFollowsItsSetting)
{
    vm->open();
    // Defaults: no camera button, settings and battery shown.
    EXPECT_FALSE(header->showsCameraButton());
    EXPECT_TRUE(header->showsSettingsButton());
    EXPECT_TRUE(header->showsBatteryIndicator());

    // All three settings are flipped away from their defaults in one go, so a control wired to a
    // neighbour's setting would give the wrong answer.
    write(keys::showMirror, true);
    write(keys::settingsIconInDuviv, false);
    write(keys::showBatteryIndicator, false);
    EXPECT_TRUE(header->showsCameraButton());
    EXPECT_FALSE(header->showsSettingsButton());
    EXPECT_FALSE(header->showsBatteryIndicator());

    write(keys::showMirror, false);
    // All three off: the slot is still the controls (the wing keeps its width).
    EXPECT_EQ(header->controlsSlotName(), "controls");
    EXPECT_FALSE(header->showsCameraButton());
}

TEST_F(HeaderTest, CameraButtonRunsTheViewModelsToggleAndSettingsOpenOnTheNextTurn)
{
    vm->open();
    header->toggleCamera();   // not determined yet: the view model asks for access
    EXPECT_EQ(webcam.requests, 1);
    EXPECT_TRUE(vm->isRequestingAuthorization());

    int opened = 0;
    // The opener captures a local counter by reference, so the deferred call has to run before
    // this test returns; runPending below sees to that. Since the header is destroyed in between,
    // the waiting call cannot depend on the header still being alive.
    header->setSettingsOpener([&] { ++opened; });
    header->openSettings();
    EXPECT_EQ(opened, 0);   // never inside the button's action
    header.reset();         // the header going away does not lose the request
    clock.runPending();
    EXPECT_EQ(opened, 1);
}

// ---- tab strip ------------------------------------------------------------------------

TEST_F(HeaderTest, TabListHoldsOnlyTheShelfForTheWholeRun)
{
    const QList<TabModel>& list = tabList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].label, "Shelf");
    EXPECT_EQ(list[0].icon, "tray.fill");
    EXPECT_EQ(list[0].view, DuvivViews::shelf);
    EXPECT_FALSE(list[0].id.isNull());
    // The id has to be the same on a second call and in two separate strip models. Were it
    // generated anew each time, a view that matches tabs by id would take an unchanged tab for a
    // new one.
    EXPECT_EQ(tabList()[0].id, list[0].id);
    TabSelectionModel a, b;
    EXPECT_EQ(a.tabs().value(0).toMap().value("id"), b.tabs().value(0).toMap().value("id"));
}

TEST_F(HeaderTest, StripReflectsTheCoordinatorAndSelectingRenewsTheHold)
{
    TabSelectionModel strip;
    // Watches both directions: the coordinator moving to a page without a tab, and the strip
    // moving the coordinator. Those are two changes, hence the count of at least 2 further down.
    QSignalSpy selection(&strip, &TabSelectionModel::selectionChanged);

    coordinator->setCurrentView(DuvivViews::timers);   // a page with no tab
    EXPECT_EQ(strip.selectedIndex(), -1);
    EXPECT_FALSE(strip.tabs().value(0).toMap().value("selected").toBool());
    EXPECT_FALSE(strip.searchSelected());

    strip.selectTab(0);
    EXPECT_EQ(coordinator->currentView(), DuvivViews::shelf);
    EXPECT_EQ(strip.selectedIndex(), 0);
    EXPECT_TRUE(strip.tabs().value(0).toMap().value("selected").toBool());
    EXPECT_GE(selection.size(), 2);
    // The hold is an absolute time, 2500 ms after the press. It can be compared exactly because
    // the test clock moves only when told to.
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addMSecs(2500));

    // Pressing the selected tab again still asks the coordinator: the hold is renewed.
    clock.advance(1.0);
    // One second has passed, so a renewed hold ends 3500 ms after the first press. Had the second
    // press been ignored because the page did not change, it would still end at 2500 ms.
    strip.selectTab(0);
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addMSecs(2500));

    // An index past the end or below zero is ignored: the page stays where it was and nothing is
    // looked up in the list.
    strip.selectTab(1);    // no such tab
    strip.selectTab(-1);
    EXPECT_EQ(coordinator->currentView(), DuvivViews::shelf);

    // Search open on the shelf page: both lit, only the shelf tab selected.
    QSignalSpy search(&strip, &TabSelectionModel::searchSelectedChanged);
    // Search is a state beside the current page, not a page of its own. Opening it leaves the
    // selected index at 0 and signals once through its own property.
    strip.openSearch();
    EXPECT_TRUE(coordinator->headerSearchOpen());
    EXPECT_TRUE(strip.searchSelected());
    EXPECT_EQ(search.size(), 1);
    EXPECT_EQ(strip.selectedIndex(), 0);
}

TEST_F(HeaderTest, SearchTooltipShowsTheShortcutInForce)
{
    TabSelectionModel strip;
    // Not declared yet: the default combination.
    EXPECT_EQ(strip.searchTooltip(), "Search (Super+K)");

    // The name stands for two things here, the namespace before the double colon and the fixture's
    // registry as the argument. Lookup before a double colon skips variables, so both can be used
    // in one call.
    shortcuts::declareGlobalShortcuts(shortcuts);
    EXPECT_EQ(strip.searchTooltip(), "Search (Super+K)");

    // Made after the declaration, so the count covers just the changes of combination that follow.
    QSignalSpy tooltip(&strip, &TabSelectionModel::searchTooltipChanged);
    shortcuts.setCombination(shortcuts::focusDuvivSearch, KeyCombination(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(tooltip.size(), 1);
    EXPECT_EQ(strip.searchTooltip(), "Search (Ctrl+Alt+F)");

    shortcuts.setCombination(shortcuts::toggleDuvivOpen, KeyCombination(Qt::Key_J, Qt::MetaModifier));
    EXPECT_EQ(tooltip.size(), 1);   // another shortcut: no change

    // An empty combination means that no shortcut is assigned, so the tooltip drops the brackets
    // instead of showing an empty pair. Resetting differs from clearing: it brings the default
    // back.
    shortcuts.setCombination(shortcuts::focusDuvivSearch, KeyCombination());
    EXPECT_EQ(strip.searchTooltip(), "Search");
    shortcuts.resetCombination(shortcuts::focusDuvivSearch);
    EXPECT_EQ(strip.searchTooltip(), "Search (Super+K)");
}

// ---- the embedded indicators -----------------------------------------------------------

TEST(OpenDuvivHUDModelTest, SymbolAndLevelPartByKindAndLevel)
{
    OpenDuvivHUDModel hud;
    // The volume symbol changes between 0.33 and 0.34 and again somewhere above 0.66, with exactly
    // 0 shown as muted. A value below zero falls through to the loudest symbol. A given icon wins
    // over the computed one, and a kind without a symbol of its own yields an empty name.
    struct Case {
        const char* type;
        double value;
        const char* icon;
        const char* symbol;
    };
    const Case cases[] = {
        {"brightness", 0.5, "", "sun.max.fill"},
        {"volume", 0, "", "speaker.slash"},
        {"volume", 0.33, "", "speaker.wave.1"},
        {"volume", 0.34, "", "speaker.wave.2"},
        {"volume", 0.66, "", "speaker.wave.2"},
        {"volume", 0.9, "", "speaker.wave.3"},
        {"volume", -0.1, "", "speaker.wave.3"},
        {"volume", 0.5, "speaker.fill", "speaker.fill"},
        {"backlight", 0.6, "", "light.max"},
        {"backlight", 0.5, "", "light.min"},
        {"mic", 0, "", "mic.slash"},
        {"mic", 1, "", "mic"},
        {"music", 0.5, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.value));
        // One model serves all rows, so type, value and icon are each set every time. Leaving the
        // icon alone when a row has none would carry "speaker.fill" into the backlight rows.
        hud.setType(QString::fromLatin1(c.type));
        hud.setValue(c.value);
        hud.setIcon(QString::fromLatin1(c.icon));
        EXPECT_EQ(hud.symbol(), QString::fromLatin1(c.symbol));
    }

    hud.setType("volume");
    hud.setValue(0.579);
    EXPECT_EQ(hud.percentageText(), "58%");   // rounded, as the mixers print it
    EXPECT_EQ(hud.barWidth(), 65);
    EXPECT_TRUE(hud.showsPercentageText());
    hud.setShowPercentage(false);
    // Without the text the bar grows from 65 to 108, taking over 43 points.
    EXPECT_EQ(hud.barWidth(), 108);
    EXPECT_FALSE(hud.showsPercentageText());
    // A level above full is cut to 1.0, so the fill cannot run past the end of the bar.
    hud.setValue(1.4);
    EXPECT_EQ(hud.barFill(), 1.0);

    // The microphone is either on or off, so it has words in place of a bar: 0 reads as muted and
    // 1 as unmuted.
    hud.setType("mic");
    hud.setValue(0);
    EXPECT_FALSE(hud.showsBar());
    EXPECT_EQ(hud.micText(), "Muted");
    hud.setValue(1);
    EXPECT_EQ(hud.micText(), "Unmuted");
}

class BatteryIndicatorTest : public test::ShellFixture {};

TEST_F(BatteryIndicatorTest, FillColourLengthAndPowerSymbol)
{
    VessaBatteryViewModel battery;
    // The rows show which state wins. Low power gives yellow even while charging; being plugged in
    // turns a level of 20 from red to green. Unplugged, 100 is green and 99 already has the plain
    // colour. For the symbol, charging gives the bolt, and power without charging gives the plug.
    struct Case {
        double level;
        bool plugged, charging, lowPower;
        const char* colour;
        const char* symbol;
    };
    const Case cases[] = {
        {20, false, false, false, "red", ""},
        {20, true, false, false, "green", "plug"},
        {100, false, false, false, "green", ""},
        {99, false, false, false, "primary", ""},
        {50, true, true, true, "yellow", "bolt"},
        {50, true, true, false, "green", "bolt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        battery.setLevelBattery(c.level);
        battery.setPluggedIn(c.plugged);
        battery.setCharging(c.charging);
        battery.setInLowPowerMode(c.lowPower);
        EXPECT_EQ(battery.fillColorName(), QString::fromLatin1(c.colour));
        EXPECT_EQ(battery.powerSymbol(), QString::fromLatin1(c.symbol));
    }
    battery.setLevelBattery(20);
    // The fill is the level's share of a 24-point length: 20 percent gives 4.8.
    EXPECT_DOUBLE_EQ(battery.fillWidth(), 24 * 0.2);
    EXPECT_DOUBLE_EQ(battery.fillHeight(), 9.25);
    battery.setLevelBattery(0);
    EXPECT_EQ(battery.fillWidth(), 0);
    // The battery text drops the fraction, so 57.9 reads 57%. The level indicator above rounds
    // instead and shows 58% for 0.579.
    battery.setLevelBattery(57.9);
    EXPECT_EQ(battery.percentageText(), "57%");

    // "showPowerStatusIcons" off hides the symbol in the header but not in the notice.
    battery.setCharging(true);
    write(keys::showPowerStatusIcons, false);
    EXPECT_EQ(battery.powerSymbol(), "");
    battery.setForNotification(true);
    EXPECT_EQ(battery.powerSymbol(), "bolt");
    write(keys::showBatteryPercentage, false);
    EXPECT_FALSE(battery.showsPercentage());
}

// ---- drawing ------------------------------------------------------------------------------

TEST_F(HeaderTest, HeaderDrawsTheStripTheControlsAndTheLevelIndicator)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of the provider, so it is not deleted here.
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                      "Rectangle { property var vm; color: 'black'; width: 568; height: 34\n"
                      "  OpenHeader { objectName: 'header'; vm: parent.vm; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/test/HeaderProbe.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();

    write(keys::showMirror, true);
    BatteryStatusViewModel::Values values;
    values.levelBattery = 76;
    values.isPluggedIn = true;
    values.isCharging = true;
    BatteryStatusViewModel::shared().setValues(values);
    // A machine with a battery (without one the indicator draws nothing).
    BatteryStatusViewModel::shared().setHasBattery(true);
    // Opened before the item is created, so the header is built for an open notch and the wait
    // below is long enough for its fade.
    vm->open();

    // The view model goes in as an initial property, so the header's binding to its parent's vm
    // has a value from the start.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject*>(vm.get()))}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    QQuickWindow window;
    window.resize(568, 34);
    // This sets the visual parent and not the owner; the item is still deleted through root.
    item->setParentItem(window.contentItem());
    window.show();
    QTest::qWait(400);   // the wings fade in

    // This model was made by the QML header and is not the fixture's. Comparing its view model
    // with the fixture's proves that the binding reached it.
    auto* model = root->findChild<OpenHeaderModel*>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->vm(), vm.get());
    EXPECT_TRUE(model->showsTabStrip());
    auto* battery = root->findChild<QQuickItem*>(QStringLiteral("headerBattery"));
    ASSERT_TRUE(battery);
    EXPECT_TRUE(battery->isVisible());
    EXPECT_GT(battery->width(), 30);

    const QImage controls = window.grabWindow();
    ASSERT_FALSE(controls.isNull());
    const QString out = QDir::temp().filePath(QStringLiteral("tindral-open-header.png"));
    controls.save(out);

    // A grab is in device pixels while the rectangles below are in points. On a screen with a
    // scale of 2 the image is 1136 wide, the ratio is 2, and the point (84, 17) is read at pixel
    // (168, 34).
    const double dpr = double(controls.width()) / 568;
    auto at = [&](const QImage& image, double x, double y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    // Takes one sample per point, not per pixel, so the counts have the same upper bound at any
    // scale: a 30 × 30 area gives at most 900.
    auto lit = [&](const QImage& image, QRectF r) {
        int count = 0;
        for (double y = r.top(); y < r.bottom(); y += 1)
            for (double x = r.left(); x < r.right(); x += 1)
                count += at(image, x, y).lightness() > 150 ? 1 : 0;
        return count;
    };
    // The logo tile at the left (40-point slot, 30 × 30 centred): the bundled logo's light
    // outline and notch show on it.
    EXPECT_GT(lit(controls, QRectF(5, 2, 30, 30)), 40);
    // Something drawn on the right: camera and settings capsules and the battery.
    EXPECT_GT(lit(controls, QRectF(400, 0, 168, 34)), 200);

    // No capsule behind the shelf tab while another page shows.
    EXPECT_LT(at(controls, 84, 17).lightness(), 10);

    // A volume peek: the level indicator takes the controls' place. The shelf page with
    // the search open: the capsule behind the shelf tab.
    showPeek(SneakContentType::volume);
    coordinator->setCurrentView(DuvivViews::shelf);
    coordinator->openHeaderSearch();
    // Leaves time for the change from controls to indicator to finish, so the grab does not catch
    // both half faded.
    QTest::qWait(400);
    const QImage level = window.grabWindow();
    level.save(QDir::temp().filePath(QStringLiteral("tindral-open-header-level.png")));
    EXPECT_NE(level, controls);
    EXPECT_GT(at(level, 84, 17).lightness(), 20);
    // The indicator's black capsule sits where the settings button was.
    EXPECT_LT(lit(level, QRectF(440, 0, 40, 34)), lit(controls, QRectF(440, 0, 40, 34)));

    // A machine without a battery: with its setting on, the header still shows none (it
    // showed an empty one at "0", over the settings button).
    coordinator->assignSneakPeek(SneakPeek{});
    BatteryStatusViewModel::shared().setHasBattery(false);
    // The model still follows the setting, which has not changed. Hiding is done by the drawn
    // battery item, so the two answers differ on a machine without a battery.
    EXPECT_TRUE(model->showsBatteryIndicator());
    EXPECT_FALSE(battery->isVisible());
}
