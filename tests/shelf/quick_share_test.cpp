/*
 * Checks quick sharing from the discovery of targets to the end of a share, with fake back ends,
 * providers and picker. A test builds a service with make(), fills its target list with refresh(),
 * then shares and ends the session through the provider, the picker or the clock. The sharing
 * manager counts the open sessions, and most checks compare that count before and after a step.
 * The fixture registers its manager and shelf as the shared instances, so they must be in place
 * before a service is made and be withdrawn before they are destroyed.
 */
#include "ShareFakes.h"
#include "ShelfFixture.h"

#include "shelf/QuickShareService.h"
#include "shelf/ShareServiceFinder.h"
#include "shelf/SharingStateManager.h"
#include "shelf/ShelfStateViewModel.h"

#include <QFileInfo>

namespace tindral {
namespace {

using test::FakeShareBackend;
using test::FakeSharePicker;
using test::FakeShareProvider;

// A quick share service over fake back ends and a fake picker, on virtual time, with its
// own sharing manager and an in-memory shelf.
class QuickShare : public test::ShelfFixture {
protected:
    // The members are already constructed when this body runs, so the registered pointers refer to
    // live objects before any test makes a service.
    QuickShare()
    {
        SharingStateManager::setShared(&manager);
        ShelfStateViewModel::setShared(&shelf);
    }
    // This body runs before the members are destroyed, so the shared pointers are cleared while
    // the manager and shelf still exist. The service is a local of the test and has gone by now,
    // so its pointer is cleared as well.
    ~QuickShare() override
    {
        QuickShareService::setShared(nullptr);
        ShelfStateViewModel::setShared(nullptr);
        SharingStateManager::setShared(nullptr);
    }
    // The callback stands in for the file panel: it returns chosenFiles at once, and an empty list
    // means cancelled. It also samples the manager while the panel would be open, which cannot be
    // seen after the call returns. The service made last becomes the shared one, and the static
    // defaultProvider() is expected to follow it.
    std::unique_ptr<QuickShareService> make(QList<ShareBackendPtr> backends, QStringList chosenFiles = {})
    {
        auto s = std::make_unique<QuickShareService>(backends, picker, [this, chosenFiles](const QString& t, const QString& m) {
            titles << t << m;
            ++panels;
            heldDuringPanel = manager.preventDuvivClose();
            return chosenFiles;
        });
        QuickShareService::setShared(s.get());
        return s;
    }
    // The callback writes to a local, so the clock must pass the end of the search before this
    // returns; 2.5 s is beyond the back ends' 1.5 s cap. A failed ASSERT leaves this helper but
    // not the calling test.
    void refresh(QuickShareService& s)
    {
        bool done = false;
        s.refreshProviders([&] { done = true; });
        clock.advance(2.5);
        ASSERT_TRUE(done);
    }
    static QStringList ids(const QList<QuickShareProvider>& list)
    {
        QStringList out;
        for (const auto& p : list)
            out << p.id;
        return out;
    }
    ShareAnchor anchor() const { return ShareAnchor{nullptr, QPoint(10, 10)}; }

    SharingStateManager manager;
    ShelfStateViewModel shelf;
    std::shared_ptr<FakeSharePicker> picker = std::make_shared<FakeSharePicker>();
    QStringList titles;
    int panels = 0;
    bool heldDuringPanel = false;
};

TEST_F(QuickShare, FinderAnswersEmptyProposalsAtOnceAndTimesOutWithOneWarning)
{
    struct Case {
        const char* name;
        QList<ShareBackendPtr> backends;
        double answerAt;
        bool warned;
    };
    // answerAt is the virtual time by which the answer must be there; 0.0 means that advancing the
    // clock by nothing is enough.
    const QList<Case> cases{
        {"empty proposal", {std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{})}, 0.0, false},
        {"no back ends", {}, 0.0, false},
        // Capped at 1.5 s: a back end that never answers counts as empty.
        {"silent back end", {std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{}, std::nullopt)}, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diagnostics.lines.clear();
        std::optional<QList<ShareProviderPtr>> result;
        // The finder is a temporary and is destroyed at the end of this statement, so the search
        // has to carry on without it: the silent back end's answer comes 1.5 s later.
        ShareServiceFinder(c.backends).findApplicableServices({}, 2.0, [&](auto r) { result = r; });
        clock.advance(c.answerAt);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isEmpty());
        // Moves on past the search's own 2.0 s timeout (1.5 + 3 = 4.5 s for the silent back end),
        // so a timeout left running after the answer would be caught by its warning.
        clock.advance(3);
        EXPECT_EQ(diagnostics.contains("timed out waiting for sharing services"), c.warned);
    }
    // A search whose timeout is shorter than the back ends' cap times out, once.
    diagnostics.lines.clear();
    // The timeout fires at 1.0 s and the back end's cap at 1.5 s. Running to 5 s passes both, so a
    // second answer from the cap would be counted.
    int answers = 0;
    ShareServiceFinder({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{}, std::nullopt)})
        .findApplicableServices({}, 1.0, [&](auto r) {
            ++answers;
            EXPECT_TRUE(r.isEmpty());
        });
    clock.advance(5);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(diagnostics.lines.filter("timed out waiting for sharing services").size(), 1);
}

TEST_F(QuickShare, RefreshOrdersDedupesCachesByTitleAndPicksTheDefault)
{
    auto phone = std::make_shared<FakeShareProvider>("Pixel (KDE Connect)");
    auto mail = std::make_shared<FakeShareProvider>("Email", false);
    auto air = std::make_shared<FakeShareProvider>("AirDrop");
    auto mailAgain = std::make_shared<FakeShareProvider>("Email", false);      // equal: skipped
    auto mailOther = std::make_shared<FakeShareProvider>("Email", false, "png"); // other image: kept
    // AirDrop answers 0.5 s after the others yet is expected first, so the list cannot simply
    // follow the order of arrival.
    auto s = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone, mail}),
                   std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{air, mailAgain}, 0.5),
                   std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{mailOther})});
    // Before a refresh there is no target to choose, so the default is the system menu.
    EXPECT_EQ(QuickShareService::defaultProvider(), QuickShareProvider::systemShareMenu());
    refresh(*s);
    // Five providers give four entries, because mailAgain equals mail and is dropped; the system
    // menu is added at the end.
    EXPECT_EQ(ids(s->availableProviders()),
              (QStringList{"AirDrop", "Pixel (KDE Connect)", "Email", "Email", "System Share Menu"}));
    EXPECT_FALSE(s->availableProviders()[2].supportsRawText);
    EXPECT_TRUE(s->availableProviders()[1].supportsRawText);
    // The cache is keyed by title alone, so the two "Email" entries share one slot and the later
    // one, mailOther, holds it.
    EXPECT_EQ(s->cachedService("Email"), mailOther);
    EXPECT_EQ(QuickShareService::defaultProvider().id, "AirDrop");

    // Without AirDrop the first listed target (KDE Connect comes first) is the default.
    auto t = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone, mail})});
    refresh(*t);
    EXPECT_EQ(QuickShareService::defaultProvider().id, "Pixel (KDE Connect)");

    auto none = make({});
    refresh(*none);
    EXPECT_EQ(ids(none->availableProviders()), QStringList{"System Share Menu"});
}

TEST_F(QuickShare, AKnownTargetIsPerformedAnythingElseGoesThroughThePicker)
{
    auto phone = std::make_shared<FakeShareProvider>("Pixel (KDE Connect)");
    auto files = std::make_shared<FakeShareProvider>("Bluetooth", false);
    // "Bluetooth" is made to refuse texts, which is what sends the text below to the picker.
    auto s = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone, files})});
    refresh(*s);
    const QuickShareProvider pixel = s->availableProviders()[0];
    const QuickShareProvider bluetooth = s->availableProviders()[1];
    const ShareItems text{ShareItem::ofText("hi")};

    // Performed directly: counted, ends at the 2 s timeout at the latest.
    s->share(text, pixel, std::nullopt);
    ASSERT_EQ(phone->performed.size(), 1);
    EXPECT_EQ(picker->shown, 0);
    EXPECT_EQ(manager.activeSessions(), 1);
    // Nobody reports an end for this share, so the timeout alone brings the count back to 0.
    clock.advance(2);
    EXPECT_EQ(manager.activeSessions(), 0);
    EXPECT_FALSE(s->lifecycleDelegate());

    // A target that refuses the items: the picker, offering those that take them.
    s->share(text, bluetooth, anchor());
    EXPECT_EQ(picker->shown, 1);
    EXPECT_EQ(picker->offered, QList<ShareProviderPtr>{phone});
    // The session is already counted while the picker is open, before a target has been chosen.
    EXPECT_EQ(manager.activeSessions(), 1);
    picker->choose(phone);
    EXPECT_EQ(phone->performed.size(), 2);
    // Ending through the provider's last session shows that the picker's choice was performed with
    // the session that was counted.
    phone->last->didShareItems();
    EXPECT_EQ(manager.activeSessions(), 0);

    // "System Share Menu" without an anchor: nothing shown, never counted.
    s->share(text, QuickShareProvider::systemShareMenu(), std::nullopt);
    // Still 1 from the step before: without an anchor the picker was not shown again.
    EXPECT_EQ(picker->shown, 1);
    EXPECT_EQ(manager.activeSessions(), 0);
    // With one, dismissed: 0 → 1 → 0.
    s->share(text, QuickShareProvider::systemShareMenu(), anchor());
    EXPECT_EQ(manager.activeSessions(), 1);
    // A null choice stands for dismissing the picker, and it must end the session just as a
    // finished share does.
    picker->choose(nullptr);
    EXPECT_EQ(manager.activeSessions(), 0);
}

TEST_F(QuickShare, AnEndingShareReleasesOnlyItsOwnSessionAndFiles)
{
    auto phone = std::make_shared<FakeShareProvider>("Pixel (KDE Connect)");
    auto s = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone})});
    refresh(*s);
    const QUrl a = QUrl::fromLocalFile(writeFile("a.txt")), b = QUrl::fromLocalFile(writeFile("b.txt"));
    const QuickShareProvider pixel = s->availableProviders()[0];
    // The returned session is kept so that the test can end the two shares in an order of its own.
    auto first = s->share({ShareItem::ofUrl(a)}, pixel, std::nullopt);
    EXPECT_EQ(s->sharingAccessingURLs(), QList<QUrl>{a});
    // One second is short of the 2 s timeout, so the second share starts while the first session
    // is still open.
    clock.advance(1);
    auto second = s->share({ShareItem::ofUrl(b)}, pixel, std::nullopt);
    EXPECT_EQ(s->sharingAccessingURLs(), QList<QUrl>{b});   // the first's access stopped
    // The first share ends late, when the service already belongs to the second. Its end must not
    // clear the second's session or release b; if the service cleared its state on any ending, the
    // next two checks would fail.
    first->didShareItems();
    EXPECT_EQ(s->lifecycleDelegate(), second);
    EXPECT_EQ(s->sharingAccessingURLs(), QList<QUrl>{b});
    second->didShareItems();
    EXPECT_FALSE(s->lifecycleDelegate());
    EXPECT_TRUE(s->sharingAccessingURLs().isEmpty());
    EXPECT_TRUE(diagnostics.contains("Stopping sharing access to URLs"));
}

TEST_F(QuickShare, PickingFilesHoldsTheNotchOnceAndSharesAfterThePanel)
{
    auto phone = std::make_shared<FakeShareProvider>("Pixel (KDE Connect)");
    const QString file = writeFile("photo.png");
    auto s = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone})}, {file});
    refresh(*s);
    s->pickFilesAndShare(s->availableProviders()[0], std::nullopt);
    EXPECT_TRUE(heldDuringPanel);
    EXPECT_EQ(titles, (QStringList{"Select Files for Pixel (KDE Connect)", "Choose files to share via Pixel (KDE Connect)"}));
    // The panel has closed but the share waits for the next turn, so at this point nothing is
    // counted or performed. runPending() then delivers it.
    EXPECT_FALSE(s->isPickerOpen());
    EXPECT_EQ(manager.activeSessions(), 0);
    EXPECT_TRUE(phone->performed.isEmpty());
    clock.runPending();
    ASSERT_EQ(phone->performed.size(), 1);
    EXPECT_EQ(phone->performed[0], ShareItems{ShareItem::ofUrl(QUrl::fromLocalFile(file))});

    // Cancelled: nothing shared, the count back where it was.
    auto cancelled = make({});
    cancelled->pickFilesAndShare(QuickShareProvider::systemShareMenu(), anchor());
    clock.runPending();
    // With an anchor the system menu would have shown the picker, so 0 means that no share was
    // started.
    EXPECT_EQ(picker->shown, 0);
    EXPECT_EQ(manager.activeSessions(), 1);   // the first share's session is still open
}

TEST_F(QuickShare, DroppedItemsShareTheFirstTextAloneOrTheLocations)
{
    auto phone = std::make_shared<FakeShareProvider>("Pixel (KDE Connect)");
    auto files = std::make_shared<FakeShareProvider>("Bluetooth", false);
    auto s = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone, files})});
    refresh(*s);
    const QuickShareProvider pixel = s->availableProviders()[0];
    const QString onDisk = writeFile("doc.pdf");

    struct Case {
        const char* name;
        QList<ItemProvider> drop;
        ShareItems shared;   // empty: nothing shared
    };
    // A text wins over a file dropped with it, and the first of several texts is taken alone. An
    // empty text still makes a list of one item, so that case is not mistaken for "nothing
    // shared", which is an empty list.
    const QList<Case> cases{
        {"a link", {ItemProvider{QUrl("https://a.example/x")}}, {ShareItem::ofUrl(QUrl("https://a.example/x"))}},
        {"a text and a file", {ItemProvider{{}, "note"}, ItemProvider{QUrl::fromLocalFile(onDisk)}},
         {ShareItem::ofText("note")}},
        {"two texts", {ItemProvider{{}, "one"}, ItemProvider{{}, "two"}}, {ShareItem::ofText("one")}},
        {"an empty text still counts", {ItemProvider{{}, QStringLiteral("")}}, {ShareItem::ofText("")}},
        {"a link without a scheme goes on to the text",
         {ItemProvider{QUrl("no-scheme"), "t"}}, {ShareItem::ofText("t")}},
        {"nothing usable", {ItemProvider{}}, {}},
        {"an empty drop", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The provider is used by all the cases, so its record is emptied to make the expected
        // size 1 for each.
        phone->performed.clear();
        s->shareDroppedItems(c.drop, pixel, std::nullopt);
        if (c.shared.isEmpty()) {
            EXPECT_TRUE(phone->performed.isEmpty());
        } else {
            ASSERT_EQ(phone->performed.size(), 1);
            EXPECT_EQ(phone->performed[0], c.shared);
        }
        // Lets the session time out before the next case, so none overlap and the count at the end
        // is 0.
        clock.advance(2);
    }
    EXPECT_EQ(manager.activeSessions(), 0);
}

// The text is written to a file because the target refuses texts, and that file has two holders:
// the session and the program reading it. The test ends the session first, at 2 s, and finds the
// file still there; it goes when the reader exits. Removing it with the session would take it away
// from a program that is still reading.
TEST_F(QuickShare, ADroppedTextForATargetWithoutTextLivesUntilTheSessionAndTheReaderEnd)
{
    auto phone = std::make_shared<FakeShareProvider>("Pixel (KDE Connect)", false);
    auto s = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone})});
    refresh(*s);
    s->shareDroppedItems({ItemProvider{{}, "hello"}}, s->availableProviders()[0], std::nullopt);
    ASSERT_EQ(phone->performed.size(), 1);
    const QString file = phone->performed[0][0].url.toLocalFile();
    EXPECT_TRUE(file.endsWith(".txt"));
    EXPECT_EQ(readFile(file), "hello");
    phone->last->childStarted();   // the target's program reads it
    clock.advance(2);               // the session ends at its timeout
    EXPECT_TRUE(QFileInfo::exists(file));
    phone->last->childExited();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(QuickShare, ADroppedFileOnTheShelfIsSharedThroughItsBookmark)
{
    auto phone = std::make_shared<FakeShareProvider>("Pixel (KDE Connect)");
    auto s = make({std::make_shared<FakeShareBackend>(QList<ShareProviderPtr>{phone})});
    refresh(*s);
    const QString onShelf = writeFile("kept.txt");
    // The text item comes first, so the search has to pass over an entry that has no file.
    shelf.setItems({ShelfItem::ofText("x"), fileItem(onShelf)});
    EXPECT_EQ(s->resolveShelfURL(QUrl::fromLocalFile(onShelf)), QUrl::fromLocalFile(onShelf));
    EXPECT_FALSE(diagnostics.contains("Failed to resolve bookmark for shelf item"));
    // A file that is not on the shelf gives no location and logs the failure, which the earlier
    // successful lookup must not have done.
    EXPECT_EQ(s->resolveShelfURL(QUrl::fromLocalFile(writeFile("other.txt"))), std::nullopt);
    EXPECT_TRUE(diagnostics.contains("Failed to resolve bookmark for shelf item"));
}

} // namespace
} // namespace tindral
