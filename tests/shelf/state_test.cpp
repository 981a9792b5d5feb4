/*
 * Checks the shelf's list, its saving and its selection. The state model works on real files in
 * the fixture's folder and on a store that counts its saves, so a test sees both what changed and
 * how often it was written. Bookmark refreshes, pruning and drops deliver their results on a later
 * turn of the virtual clock; a test looks before and after runPending to tell the two moments
 * apart. The selection model is tested alone, from a table of steps.
 */
#include "shelf/ShelfFixture.h"

#include "shelf/ShelfPersistenceService.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"

#include <QSignalSpy>

using namespace tindral;
using tindral::test::ShelfFixture;

namespace {

// Counts the saves and keeps the last list saved.
class CountingStore : public ShelfPersistenceService {
public:
    using ShelfPersistenceService::ShelfPersistenceService;
    // Counts and remembers, then really saves through the base class. `last` is a value of its
    // own, so later changes to the caller's list do not alter it.
    void save(const QList<ShelfItem>& items) override
    {
        ++saves;
        last = items;
        ShelfPersistenceService::save(items);
    }
    int saves = 0;
    QList<ShelfItem> last;
};

class StateTest : public ShelfFixture {
protected:
    // The path comes from the fixture, whose base part is built before this member.
    CountingStore store{path(QStringLiteral("Shelf/items.json"))};
};

} // namespace

TEST_F(StateTest, DuplicatesAreSkippedButTheListIsStillSavedOnce)
{
    ShelfStateViewModel state(&store);
    ASSERT_EQ(store.saves, 1);   // the start-up rewrite
    const QString a = writeFile(QStringLiteral("a.txt"));

    // The type is spelled out because addItems also takes a list of providers, and bare braces
    // would fit both. An empty list returns without saving.
    state.addItems(QList<ShelfItem>{});
    EXPECT_EQ(store.saves, 1);

    const ShelfItem text = ShelfItem::ofText(QStringLiteral("same"));
    // Four are offered and three kept: the second "same" text repeats the first, but the link
    // "same" is another kind of item and so has another key.
    state.addItems({text, ShelfItem::ofText(QStringLiteral("same")), fileItem(a),
                    ShelfItem::link(QUrl(QStringLiteral("same")))});
    EXPECT_EQ(store.saves, 2);
    ASSERT_EQ(state.count(), 3);
    EXPECT_EQ(state.items()[0].id, text.id);   // the first of equal keys wins

    // Only duplicates: nothing added, still one save.
    state.addItems({ShelfItem::ofText(QStringLiteral("same")), fileItem(a)});
    EXPECT_EQ(store.saves, 3);
    EXPECT_EQ(state.count(), 3);
    EXPECT_EQ(store.last, state.items());

    // Unresolvable bookmarks: equal bytes are one key, different bytes two.
    state.addItems({ShelfItem::file("x"), ShelfItem::file("x"), ShelfItem::file("y")});
    // Three offered, two added: the second "x" repeats the first one's bytes, so 3 becomes 5.
    EXPECT_EQ(state.count(), 5);
}

TEST_F(StateTest, ThreeRefreshesForTwoIdsAreStoredOnTheNextTurn)
{
    const QString a = writeFile(QStringLiteral("a.txt"));
    const QString b = writeFile(QStringLiteral("b.txt"));
    ShelfStateViewModel state(&store);
    const ShelfItem fa = fileItem(a), fb = fileItem(b), text = ShelfItem::ofText(QStringLiteral("t"));
    state.append({fa, fb, text});
    const int before = store.saves;

    // Updates wait in a queue by item id, and a later one for the same id replaces the earlier:
    // "a2" takes the place of "a1". The text item has no bookmark to refresh, so its update is
    // dropped.
    state.scheduleBookmarkUpdate(fa.id, "a1");
    state.scheduleBookmarkUpdate(fb.id, "b1");
    state.scheduleBookmarkUpdate(fa.id, "a2");
    state.scheduleBookmarkUpdate(text.id, "ignored");
    EXPECT_EQ(store.saves, before);
    clock.runPending();
    // One save per refreshed item, so two and not three or four.
    EXPECT_EQ(store.saves, before + 2);
    EXPECT_EQ(state.items()[0].bookmark, "a2");
    EXPECT_EQ(state.items()[1].bookmark, "b1");
    EXPECT_EQ(state.items()[2], text);
    // The queue was emptied by the first run, so a second one writes nothing.
    clock.runPending();
    EXPECT_EQ(store.saves, before + 2);
}

TEST_F(StateTest, AStaleBookmarkIsStoredLaterOrAtOnce)
{
    const QString a = writeFile(QStringLiteral("a.txt"));
    ShelfStateViewModel state(&store);
    state.append({fileItem(a)});
    // Renaming makes the stored bookmark stale, yet it still leads to the file under its new name,
    // and resolving it then offers a replacement.
    ASSERT_TRUE(QFile::rename(a, path(QStringLiteral("renamed.txt"))));

    const auto url = state.resolveURL(state.items()[0]);
    EXPECT_EQ(url, QUrl::fromLocalFile(path(QStringLiteral("renamed.txt"))));
    // A replacement is still offered, so the list holds the old bookmark: resolveURL has just
    // scheduled the update.
    EXPECT_EQ(resolveBookmark(state.items()[0].bookmark).replacement.has_value(), true);   // not yet
    clock.runPending();
    EXPECT_FALSE(resolveBookmark(state.items()[0].bookmark).replacement.has_value());

    ASSERT_TRUE(QFile::rename(path(QStringLiteral("renamed.txt")), path(QStringLiteral("again.txt"))));
    // resolveURLNow stores the fresh bookmark before it returns, so the next line needs no turn of
    // the clock.
    EXPECT_EQ(state.resolveURLNow(state.items()[0]), QUrl::fromLocalFile(path(QStringLiteral("again.txt"))));
    EXPECT_FALSE(resolveBookmark(state.items()[0].bookmark).replacement.has_value());
    EXPECT_EQ(state.resolveURL(ShelfItem::ofText(QStringLiteral("t"))), std::nullopt);
}

TEST_F(StateTest, PruningKeepsWhatWasAddedMeanwhile)
{
    const QString kept = writeFile(QStringLiteral("kept.txt"));
    const QString gone = writeFile(QStringLiteral("gone.txt"));
    ShelfStateViewModel state(&store);
    const ShelfItem link = ShelfItem::link(QUrl(QStringLiteral("https://example.org")));
    state.append({fileItem(gone), link, fileItem(kept)});
    ASSERT_TRUE(QFile::remove(gone));

    bool finished = false;
    state.pruneMissingFiles([&] { finished = true; });
    // The checks ran on the worker; their result is applied on the next turn, after a
    // drop has added an item.
    state.addItems({ShelfItem::ofText(QStringLiteral("meanwhile"))});
    clock.runPending();
    EXPECT_TRUE(finished);
    // Three were there, one is gone and one was added. The result has to be applied to the list as
    // it stands now; putting back the list the check started from would lose "meanwhile".
    ASSERT_EQ(state.count(), 3);
    EXPECT_EQ(state.items()[0], link);
    EXPECT_EQ(state.items()[1].fileURL(), QUrl::fromLocalFile(kept));
    EXPECT_EQ(state.items()[2].text, QStringLiteral("meanwhile"));
    EXPECT_EQ(store.last, state.items());
}

TEST_F(StateTest, ADropLoadsOnAWorkerAndClearsLoading)
{
    ShelfStateViewModel state;
    QSignalSpy loading(&state, &ShelfStateViewModel::isLoadingChanged);
    // With nothing to load the call returns false and leaves the loading state alone, as the two
    // signals counted below show.
    EXPECT_FALSE(state.addItems(QList<ItemProvider>{}));
    EXPECT_TRUE(state.addItems(QList<ItemProvider>{ItemProvider{{}, QStringLiteral("hello")}}));
    EXPECT_TRUE(state.isLoading());
    // The item is not in the list until its loading result has been applied on the next turn.
    EXPECT_TRUE(state.isEmpty());
    clock.runPending();
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(loading.count(), 2);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.items()[0].text, QStringLiteral("hello"));
}

// ---- selection ------------------------------------------------------------------------

TEST(ShelfSelection, RangeTable)
{
    QList<ShelfItem> items;
    for (int i = 0; i < 8; ++i)
        items.append(ShelfItem::ofText(QString::number(i)));
    // Both helpers turn positions in `items` into ids, so the table can be written in numbers.
    auto id = [&](int i) { return items[i].id; };
    auto ids = [&](std::initializer_list<int> list) {
        QSet<QUuid> out;
        for (int i : list)
            out.insert(id(i));
        return out;
    };
    // An id that is in no list, standing for an item that has left the shelf.
    const QUuid stranger = QUuid::createUuid();

    // One action, and the selection and anchor expected after it.
    struct Step {
        const char* what;
        std::function<void(ShelfSelectionModel&)> act;
        QSet<QUuid> selected;
        std::optional<QUuid> anchor;
    };
    // A range replaces the selection and leaves the anchor: from 4, a shift to 1 gives 1–4, and a
    // shift to 6 then gives 4–6, without 1–3. With no anchor and nothing selected the clicked item
    // is taken alone and sets no anchor; the next range starts from that selected item. If the
    // anchor or the clicked item is not in the list, the clicked one is selected alone and becomes
    // the anchor. A toggle moves the anchor even when it deselects.
    const std::vector<std::vector<Step>> scenarios = {
        {{"anchor at 4", [&](auto& s) { s.selectOnly(id(4)); }, ids({4}), id(4)},
         {"shift to 1", [&](auto& s) { s.selectRange(id(1), items); }, ids({1, 2, 3, 4}), id(4)},
         {"shift to 6", [&](auto& s) { s.selectRange(id(6), items); }, ids({4, 5, 6}), id(4)}},
        {{"no anchor, nothing selected", [&](auto& s) { s.selectRange(id(2), items); }, ids({2}), std::nullopt},
         {"ranges from there", [&](auto& s) { s.selectRange(id(5), items); }, ids({2, 3, 4, 5}), std::nullopt}},
        {{"anchor leaves", [&](auto& s) { s.selectOnly(stranger); }, QSet<QUuid>{stranger}, stranger},
         {"only the clicked", [&](auto& s) { s.selectRange(id(3), items); }, ids({3}), id(3)}},
        {{"clicked not listed", [&](auto& s) { s.selectRange(stranger, items); }, QSet<QUuid>{stranger}, stranger}},
        {{"toggle on", [&](auto& s) { s.toggle(id(1)); }, ids({1}), id(1)},
         {"toggle another", [&](auto& s) { s.toggle(id(3)); }, ids({1, 3}), id(3)},
         {"toggle off keeps it the anchor", [&](auto& s) { s.toggle(id(1)); }, ids({3}), id(1)}},
        {{"clear", [&](auto& s) { s.selectOnly(id(0)); s.clear(); }, {}, std::nullopt},
         {"then shift", [&](auto& s) { s.selectRange(id(6), items); }, ids({6}), std::nullopt}},
    };
    for (const auto& scenario : scenarios) {
        // A fresh model for each scenario; the steps inside one build on each other.
        ShelfSelectionModel s;
        for (const Step& step : scenario) {
            step.act(s);
            EXPECT_EQ(s.selectedIDs(), step.selected) << step.what;
            EXPECT_EQ(s.lastAnchorID(), step.anchor) << step.what;
        }
    }

    ShelfSelectionModel s;
    s.selectRange(id(5), items);
    s.toggle(stranger);   // a removed item's id stays in the set, but not in the result
    // selectedItems goes by the list it is given, so ids without an item there drop out of the
    // result.
    EXPECT_EQ(s.selectedItems(items), (QList<ShelfItem>{items[5]}));
}
