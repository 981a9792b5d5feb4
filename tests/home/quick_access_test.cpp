// The quick access tiles: pins first, then the latest openings, then the built-in set; the
// stored forms of pins and openings.
#include "TestSupport.h"
#include "home/HomeSettings.h"
#include "home/QuickAccessStore.h"

namespace tindral::test {
namespace {

using V = DuvivViews;

// Checks how the four quick access tiles are filled and what is written to the settings.
// `togglePin`, `assign` and `recordUse` change the store's pins and openings, and `recomputeSlots`
// turns openings into tiles: pins first, then the latest openings, then the built-in set. Openings
// are ordered by time, so the tests advance the fixture's clock between them. Stored values are
// read back through the settings keys, not just through the store.
class QuickAccessTest : public ShellFixture {
protected:
    QStringList names(const QList<DuvivViews>& views) const
    {
        QStringList out;
        for (DuvivViews v : views)
            out.append(v.rawValue());
        return out;
    }
    // Opens pages one second apart.
    void open(QuickAccessStore& s, std::initializer_list<DuvivViews> views)
    {
        // The clock moves before each use, so no two openings share a time and the last view in
        // the list is the most recent.
        for (DuvivViews v : views) {
            clock.advance(1);
            s.recordUse(v);
        }
    }
};

TEST_F(QuickAccessTest, TilesFollowPinsOpeningsAndTheBuiltInSet)
{
    struct Step {
        const char* name;
        std::function<void(QuickAccessStore&)> act;
        QStringList tiles;
        QStringList pinned;
    };
    const QStringList fresh{"calendarHub", "timers", "clipboard", "weather"};
    // Each step starts from the state the earlier ones left. After "unpin one" three pins remain,
    // and the free tile goes to files, the latest opening. After the reset, emoji at index 2 also
    // pins calendarHub and timers in front of it. Putting units on tile 0 then drops calendarHub's
    // pin, and calendarHub comes back last, from the built-in set.
    const Step steps[] = {
        {"fresh install", [](QuickAccessStore&) {}, fresh, {}},
        {"one use of notes", [this](QuickAccessStore& s) { open(s, {V::notes}); },
         {"notes", "calendarHub", "timers", "clipboard"}, {}},
        {"weather then notes then files", [this](QuickAccessStore& s) { open(s, {V::weather, V::notes, V::files}); },
         {"files", "notes", "weather", "calendarHub"}, {}},
        {"four pins", [](QuickAccessStore& s) {
             for (V v : {V::emoji, V::units, V::sounds, V::stats})
                 s.togglePin(v);
         },
         {"emoji", "units", "sounds", "stats"}, {"emoji", "units", "sounds", "stats"}},
        {"fifth pin drops the oldest", [](QuickAccessStore& s) { s.togglePin(V::shelf); },
         {"units", "sounds", "stats", "shelf"}, {"units", "sounds", "stats", "shelf"}},
        {"unpin one", [](QuickAccessStore& s) { s.togglePin(V::sounds); },
         {"units", "stats", "shelf", "files"}, {"units", "stats", "shelf"}},
        {"reset", [](QuickAccessStore& s) { s.reset(); }, fresh, {}},
        {"emoji to slot 2", [](QuickAccessStore& s) { s.assign(V::emoji, 2); },
         {"calendarHub", "timers", "emoji", "clipboard"}, {"calendarHub", "timers", "emoji"}},
        {"an index outside the tiles", [](QuickAccessStore& s) {
             // Valid indexes are 0 to 3, so 4 and -1 lie just outside on either side and must
             // change neither pins nor tiles.
             s.assign(V::notes, 4);
             s.assign(V::notes, -1);
         },
         {"calendarHub", "timers", "emoji", "clipboard"}, {"calendarHub", "timers", "emoji"}},
        {"replacing a pinned tile unpins it", [](QuickAccessStore& s) { s.assign(V::units, 0); },
         {"units", "timers", "emoji", "calendarHub"}, {"units", "timers", "emoji"}},
        {"home never counts", [](QuickAccessStore& s) {
             // Recomputing right after the use would bring home to the free fourth tile if it
             // counted as an opening.
             s.recordUse(V::home);
             s.recomputeSlots();
         },
         {"units", "timers", "emoji", "calendarHub"}, {"units", "timers", "emoji"}},
    };
    // One store serves all steps, so their order in the table matters.
    QuickAccessStore s;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(s);
        s.recomputeSlots();   // as the home page does when shown
        EXPECT_EQ(s.slotNames(), step.tiles);
        EXPECT_EQ(s.pinnedNames(), step.pinned);
        EXPECT_EQ(read(keys::quickAccessPinned), step.pinned);   // saved as raw names
    }
    EXPECT_FALSE(read(keys::quickAccessUsage).contains(QStringLiteral("home")));
}

TEST_F(QuickAccessTest, AssignKeepsEarlierPinsBehindUpToFour)
{
    QuickAccessStore s;
    s.togglePin(V::notes);
    s.togglePin(V::sounds);
    // Tiles: notes, sounds, calendar, timers. Emoji to tile 3 pins the three before it.
    s.assign(V::emoji, 3);
    // The third tile was calendarHub, unpinned until now; it is pinned so that emoji can stay
    // fourth. Timers stood on the tile being replaced and gets no pin.
    EXPECT_EQ(s.pinnedNames(), (QStringList{"notes", "sounds", "calendarHub", "emoji"}));
    EXPECT_EQ(s.slotNames(), (QStringList{"notes", "sounds", "calendarHub", "emoji"}));
}

TEST_F(QuickAccessTest, BadStoredNamesAreDroppedOnLoad)
{
    // Written before the store is constructed, because the pins are loaded then. Names must match
    // exactly, so "Notes" goes while "notes" stays; the survivors keep their order.
    write(keys::quickAccessPinned, QStringList{"notes", "Notes", "revenue", "analytics", "nope", "units", "home"});
    QuickAccessStore s;
    EXPECT_EQ(s.pinnedNames(), (QStringList{"notes", "units", "home"}));
    // Home is never a tile even when pinned.
    EXPECT_EQ(s.slotNames(), (QStringList{"notes", "units", "calendarHub", "timers"}));
    // Saving writes the filtered list back, so the dropped names leave the settings too.
    s.save();
    EXPECT_EQ(read(keys::quickAccessPinned), (QStringList{"notes", "units", "home"}));
}

TEST_F(QuickAccessTest, OpeningsAreStoredInSecondsAndCappedAtFifty)
{
    QuickAccessStore s;
    // 53 openings are three more than the store keeps; the oldest three must go.
    for (int i = 0; i < 53; ++i) {
        clock.advance(2);
        s.recordUse(V::weather);
    }
    const QList<double> uses = read(keys::quickAccessUsage).value(QStringLiteral("weather"));
    // Asserted first, since `first` and `last` below need a list that isn't empty.
    ASSERT_EQ(uses.size(), QuickAccessStore::maximumUses);
    EXPECT_DOUBLE_EQ(uses.last(), double(clock.wallNow().toMSecsSinceEpoch()) / 1000.0);
    // Fifty entries two seconds apart span 49 * 2 = 98 seconds.
    EXPECT_DOUBLE_EQ(uses.first(), uses.last() - 98);
    // The tiles follow only at the next recompute.
    EXPECT_EQ(s.slotNames().first(), QStringLiteral("calendarHub"));
    s.recomputeSlots();
    EXPECT_EQ(s.slotNames().first(), QStringLiteral("weather"));
    s.reset();
    EXPECT_TRUE(read(keys::quickAccessUsage).isEmpty());
}

} // namespace
} // namespace tindral::test
