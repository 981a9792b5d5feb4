/*
 * Checks how a display gets its UUID, how that UUID leads back to the display, and which size the
 * closed duviv takes there. A fake screen provider serves as the shared one, and the lookup reads
 * its list through a shared cache that follows the change signal. setScreens() replaces the list
 * and announces it, while setScreensSilently() and announce() split the two steps. The provider
 * and the cache are shared between tests, so the fixture sets them up and clears them around each
 * one. The last test compares the real provider with Qt's own screens.
 */
#include "TestSupport.h"

#include "shell/ClosedDuvivSize.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"
#include "support/FakeScreenProvider.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QUuid>

using namespace tindral;

namespace {

// A display without a camera housing; `topStrip` is what the desktop's top panel keeps.
ScreenDescription display(const QString& connector, QRectF frame, double topStrip, const QString& manufacturer = {},
                          const QString& model = {}, const QString& serial = {})
{
    ScreenDescription s;
    s.name = connector;
    s.frame = frame;
    // Only the top edge moves, so the strip is the distance between the two top edges: 32 for a
    // frame starting at 0 gives a visible top of 32.
    s.visibleFrame = frame.adjusted(0, topStrip, 0, 0);
    s.manufacturer = manufacturer;
    s.model = model;
    s.serialNumber = serial;
    return s;
}

// Has a serial number, so its UUID stays the same whatever connector or frame a test passes in.
ScreenDescription dell(const QString& connector = QStringLiteral("DP-1"), QRectF frame = {0, 0, 2560, 1440})
{
    return display(connector, frame, 32, "Dell Inc.", "DELL U2720Q", "8J3K2Q3");
}

// The empty serial number is deliberate: the connector then becomes part of the UUID. Its strip of
// 27 differs from the 32 of the other monitor, so a height shows which display was used.
ScreenDescription lg(const QString& connector = QStringLiteral("HDMI-1"), QRectF frame = {2560, 0, 1920, 1080})
{
    return display(connector, frame, 27, "LG Electronics", "LG ULTRAFINE", "");
}

// A laptop panel with a camera housing between two auxiliary top areas.
ScreenDescription housingDisplay()
{
    ScreenDescription s = display("eDP-1", {0, 0, 1512, 982}, 37, "Built-in", "Panel", "0001");
    // One more than the strip of 37, so the tests can tell the real inset from the menu strip.
    s.safeAreaTopInset = 38;
    s.auxiliaryTopLeftArea = QRectF(0, 0, 650.5, 37);
    // The width of 209 expected in the size table goes with these two areas and the frame; change
    // them together.
    s.auxiliaryTopRightArea = QRectF(861.5, 0, 656.5, 37);
    return s;
}

// A missing UUID is recorded as a failure, and the test goes on with an empty text, which finds no
// display.
QString uuidOf(const ScreenDescription& s)
{
    auto u = displayUUID(s);
    EXPECT_TRUE(u.has_value()) << s.name.toStdString();
    return u.value_or(QString());
}

class DisplayTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The fake becomes the shared provider before the cache is reset, so the cache cannot fill
        // up again from another provider's screens.
        ScreenProvider::setShared(&screens);
        ScreenUUIDCache::shared().resetForTesting();
    }
    void TearDown() override
    {
        // The fake is a member of the fixture and goes away with it, so the shared pointer has to
        // be cleared here.
        ScreenProvider::setShared(nullptr);
        ScreenUUIDCache::shared().resetForTesting();
        ShellFixture::TearDown();
    }
    FakeScreenProvider screens;
};

} // namespace

TEST_F(DisplayTest, UUIDIsUpperCaseNameBasedAndFollowsTheEDID)
{
    const QString id = uuidOf(dell());
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(id).hasMatch())
        << id.toStdString();
    // Version 5 is derived from a name by SHA-1, so the same display gives the same UUID in every
    // run, with nothing to store.
    EXPECT_EQ(QUuid(id).version(), QUuid::Sha1);

    // With a serial number the port does not matter: re-plugging elsewhere keeps it.
    EXPECT_EQ(uuidOf(dell("HDMI-2", {0, 0, 1280, 720})), id);
    // Another unit of the same model is another display.
    ScreenDescription twin = dell();
    // Differs from the first unit in the last character alone.
    twin.serialNumber = "8J3K2Q4";
    EXPECT_NE(uuidOf(twin), id);
    // Without a serial number the connector tells identical monitors apart.
    EXPECT_NE(uuidOf(lg("HDMI-1")), uuidOf(lg("DP-2")));
    // Same connector, different frame: size and position do not take part.
    EXPECT_EQ(uuidOf(lg("HDMI-1", {0, 0, 800, 600})), uuidOf(lg("HDMI-1")));
    // Fields do not run into each other.
    EXPECT_NE(uuidOf(display("X", {}, 0, "AB", "C", "1")), uuidOf(display("X", {}, 0, "A", "BC", "1")));

    // Nothing to name it by: no UUID.
    EXPECT_FALSE(displayUUID(display("", {0, 0, 100, 100}, 0)).has_value());
    // A connector alone is enough (displays without EDID).
    EXPECT_TRUE(displayUUID(display("VIRTUAL-1", {0, 0, 100, 100}, 0)).has_value());
}

TEST_F(DisplayTest, CacheFindsDisplaysWhateverTheirOrder)
{
    screens.setScreens({dell(), lg()});
    const QString a = uuidOf(dell()), b = uuidOf(lg());
    // Stops the test before the lines that dereference the result.
    ASSERT_TRUE(screenWithUUID(a));
    EXPECT_EQ(screenWithUUID(a)->name, "DP-1");
    EXPECT_EQ(screenWithUUID(b)->name, "HDMI-1");

    // The order is reversed and the main index moves to 1, so a lookup by position would return
    // the wrong display.
    screens.setScreens({lg(), dell()}, 1);
    EXPECT_EQ(screenWithUUID(a)->name, "DP-1");
    EXPECT_EQ(screenWithUUID(b)->name, "HDMI-1");

    // Unplugged, then plugged in again into another port and place.
    screens.setScreens({lg()});
    EXPECT_FALSE(screenWithUUID(a));
    // The serial number keeps the UUID, while the name and frame found must be the new ones, not
    // those from before it was unplugged.
    screens.setScreens({lg(), dell("DP-3", {-2560, 0, 2560, 1440})});
    ASSERT_TRUE(screenWithUUID(a));
    EXPECT_EQ(screenWithUUID(a)->name, "DP-3");
    EXPECT_EQ(screenWithUUID(a)->frame, QRectF(-2560, 0, 2560, 1440));

    EXPECT_FALSE(screenWithUUID(""));
    EXPECT_FALSE(screenWithUUID(a.toLower()));   // compared as exact text
}

TEST_F(DisplayTest, LaterDuplicateWinsAndNamelessDisplaysAreLeftOut)
{
    // The first and last have the same serial number and so the same UUID; their frames tell which
    // one was kept. The display without a name sits between them to show that it does not disturb
    // the others.
    screens.setScreens({dell("DP-1", {0, 0, 2560, 1440}), display("", {0, 0, 1, 1}, 0),
                        dell("DP-1", {2560, 0, 1920, 1080})});
    auto found = screenWithUUID(uuidOf(dell()));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame, QRectF(2560, 0, 1920, 1080));
}

TEST_F(DisplayTest, ALookupNeverRebuildsForAMiss)
{
    screens.setScreens({dell()});
    // The UUID comes from the description alone, so it can be known before the display is
    // attached.
    const QString added = uuidOf(lg());
    EXPECT_FALSE(screenWithUUID(added));

    // Attached, but not yet announced: still unknown, however often it is asked for.
    screens.setScreensSilently({dell(), lg()});
    EXPECT_FALSE(screenWithUUID(added));
    EXPECT_FALSE(screenWithUUID(added));

    screens.announce();
    EXPECT_TRUE(screenWithUUID(added));

    // A receiver of the change signal sees the new list, whenever it connected.
    FakeScreenProvider other;
    std::optional<ScreenDescription> seen;
    // Connected before this provider becomes the shared one, so it runs ahead of connections made
    // at the swap. The lookup inside must still see the new list.
    QObject::connect(&other, &ScreenProvider::screensChanged, [&] { seen = screenWithUUID(uuidOf(dell())); });
    ScreenProvider::setShared(&other);
    // The new provider has no screens yet, so a display known through the earlier one must no
    // longer be found.
    EXPECT_FALSE(screenWithUUID(uuidOf(dell())));   // follows the swap
    other.setScreens({dell()});
    EXPECT_TRUE(seen.has_value());
    // The other provider is a local variable, so the fixture's one has to be shared again before
    // the test ends.
    ScreenProvider::setShared(&screens);
}

TEST_F(DisplayTest, ClosedDuvivSizeTable)
{
    // No UUID means the main display; an empty one is still a UUID, and it matches nothing.
    struct Case {
        const char* what;
        QList<ScreenDescription> displays;
        int mainIndex;
        std::optional<QString> uuid;
        WindowHeightMode duvivMode;
        WindowHeightMode nonDuvivMode;
        double duvivHeight;
        double nonDuvivHeight;
        QSizeF expected;
    };
    // The keys' defaults.
    const auto real = WindowHeightMode::matchRealDuvivSize;
    const auto menu = WindowHeightMode::matchMenuBar;
    // A valid UUID of a display that is in none of the lists.
    const QString unplugged = uuidOf(display("DP-9", {}, 0, "Gone", "Gone", "1"));
    // Without a housing the width is 185. The strip is measured from the display's own top: a
    // frame at -1080 with a visible top of -1050 gives 30, not a negative height. Where no display
    // is found, the height is nonDuvivHeight, as with 31 for the unplugged one. With a housing,
    // one display gives 38, 40 or 37 as the mode asks for the real inset, the custom height or the
    // menu strip.
    const std::vector<Case> cases{
        {"main display: its top strip", {dell(), lg()}, 0, std::nullopt, real, menu, 32, 32, {185, 32}},
        {"main is the second in the list", {dell(), lg()}, 1, std::nullopt, real, menu, 32, 32, {185, 27}},
        {"display by UUID, not the main one", {dell(), lg()}, 0, uuidOf(lg()), real, menu, 32, 32, {185, 27}},
        {"display placed above the main one",
         {dell(), display("DP-2", {0, -1080, 1920, 1080}, 30, "Acme", "A1", "7")},
         0,
         uuidOf(display("DP-2", {}, 0, "Acme", "A1", "7")),
         real,
         menu,
         32,
         32,
         {185, 30}},
        {"no top strip: nonDuvivHeight", {display("DP-1", {0, 0, 1920, 1080}, 0, "Acme", "A1", "7")}, 0,
         std::nullopt, real, menu, 32, 32, {185, 32}},
        {"no top strip: the default 32, whatever nonDuvivHeight holds", {display("DP-1", {0, 0, 1920, 1080}, 0, "Acme", "A1", "7")}, 0,
         std::nullopt, real, menu, 32, 36, {185, 32}},
        {"match real size without housing: nonDuvivHeight, not the inset", {lg()}, 0, std::nullopt, real,
         WindowHeightMode::matchRealDuvivSize, 50, 34, {185, 34}},
        {"custom without housing", {lg()}, 0, std::nullopt, real, WindowHeightMode::custom, 50, 40, {185, 40}},
        {"unplugged UUID, whatever the modes", {lg()}, 0, unplugged, WindowHeightMode::matchMenuBar,
         WindowHeightMode::matchMenuBar, 50, 31, {185, 31}},
        {"empty UUID finds nothing", {lg()}, 0, QString(), real, menu, 32, 32, {185, 32}},
        {"no display at all", {}, -1, std::nullopt, real, menu, 32, 33, {185, 33}},
        {"housing: width between the areas, real inset", {housingDisplay()}, 0, std::nullopt,
         WindowHeightMode::matchRealDuvivSize, WindowHeightMode::matchMenuBar, 32, 32, {209, 38}},
        {"housing: custom height", {housingDisplay()}, 0, std::nullopt, WindowHeightMode::custom,
         WindowHeightMode::matchMenuBar, 40, 32, {209, 40}},
        {"housing: menu strip", {housingDisplay()}, 0, std::nullopt, WindowHeightMode::matchMenuBar,
         WindowHeightMode::custom, 40, 32, {209, 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four settings are written for each case, so no value carries over from the case
        // before.
        write(keys::duvivHeightMode, c.duvivMode);
        write(keys::nonDuvivHeightMode, c.nonDuvivMode);
        write(keys::duvivHeight, c.duvivHeight);
        write(keys::nonDuvivHeight, c.nonDuvivHeight);
        screens.setScreens(c.displays, c.mainIndex);
        EXPECT_EQ(closedDuvivSize(c.uuid), c.expected);
    }

    // Only one auxiliary area reported: the standard width.
    ScreenDescription oneSided = housingDisplay();
    oneSided.auxiliaryTopRightArea.reset();
    screens.setScreens({oneSided});
    // The last case left the mode at the menu strip, which would give 37 instead of the inset of
    // 38.
    write(keys::duvivHeightMode, WindowHeightMode::matchRealDuvivSize);
    // With one area missing there is no space between two areas to measure, but the inset still
    // sets the height.
    EXPECT_EQ(closedDuvivSize(), QSizeF(185, 38));
}

TEST_F(DisplayTest, RealProviderDescribesQtScreens)
{
    QtScreenProvider real;
    const QList<QScreen*> qt = QGuiApplication::screens();
    const QList<ScreenDescription> described = real.screens();
    // The loop indexes both lists with the same number, so their sizes must agree first.
    ASSERT_EQ(described.size(), qt.size());
    for (int i = 0; i < qt.size(); ++i) {
        EXPECT_EQ(described[i].name, qt[i]->name());
        EXPECT_EQ(described[i].frame, QRectF(qt[i]->geometry()));
        EXPECT_EQ(described[i].visibleFrame, QRectF(qt[i]->availableGeometry()));
        // Qt's screens carry no information about a housing, so the inset is 0 and both areas stay
        // unset.
        EXPECT_EQ(described[i].safeAreaTopInset, 0);
        EXPECT_FALSE(described[i].auxiliaryTopLeftArea || described[i].auxiliaryTopRightArea);
        EXPECT_EQ(described[i].qscreen, qt[i]);
    }
    // Needs a platform with at least one screen; the check also guards the dereference that
    // follows.
    ASSERT_TRUE(real.mainScreen());
    EXPECT_EQ(real.mainScreen()->name, QGuiApplication::primaryScreen()->name());
}
