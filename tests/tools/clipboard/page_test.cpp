/*
 * Drives the clipboard page model over a real store, with a hand-stepped clock and an in-memory
 * pasteboard, and then checks the formatting functions that supply card texts and colours. In the
 * page tests, copied data enters through the pasteboard, becomes an entry in the store, and is
 * read back through the page's visible items, its cards or its card list. Delayed work, such as
 * picture reads, the copied feedback and search focus, happens when a test moves the clock, so
 * expectations placed before and after an advance pin down the delay. The store has to exist
 * before the page and outlive it, because the page is handed a plain pointer to it. The format
 * tests need no store and pass locale, time zone and current time explicitly, which keeps the
 * results the same on any machine.
 */
#include "ClipboardFixture.h"

#include "tools/clipboard/ClipFormat.h"
#include "tools/clipboard/ClipboardPageModel.h"
#include "shell/LabelText.h"

#include <QPainter>
#include <QScopeGuard>

namespace tindral::test {

using namespace clipformat;

// Owns the page under test, while the store, clock, pasteboard and front application come from the
// base fixture. Tests that need a history before the page exists call makeStore() themselves and
// fill the page member directly.
class ClipPage : public ClipboardFixture {
protected:
    ClipboardPageModel& makePage()
    {
        // The store comes first because the page is built on the pointer that clipStore.get()
        // returns at that moment.
        makeStore();
        page = std::make_unique<ClipboardPageModel>(clipStore.get(), nullptr);
        return *page;
    }
    // Gives one string per visible entry, in page order: the text if there is one, otherwise the
    // paths joined by commas. An entry with neither, such as a picture, gives an empty string, so
    // the list length still equals the number of visible entries.
    QStringList visibleTexts() const
    {
        QStringList out;
        for (const ClipItem& i : page->visibleItems())
            out << i.text.value_or(i.paths.value_or(QStringList()).join(','));
        return out;
    }
    void TearDown() override
    {
        // The page goes before the base fixture is torn down, since it holds a plain pointer to
        // the store and must not outlast it.
        page.reset();
        ClipboardFixture::TearDown();
    }
    std::unique_ptr<ClipboardPageModel> page;
};

// A copy of the page that is never drawn (measured, or built ahead of its first showing)
// starts no picture reads; the shown page does.
TEST_F(ClipPage, OffScreenCopyReadsNoPictures)
{
    ClipboardPageModel& p = makePage();
    copy({{QStringLiteral("image/png"), png(200, 100)}});
    ASSERT_EQ(clipStore->items().size(), 1);
    const QString id = clipStore->items().first().id;
    QStringList ready;
    QObject::connect(clipStore.get(), &ClipboardStore::thumbnailReady, [&](const QString& f) { ready << f; });

    // Both calls return null while off screen, but a null alone would also fit a read in progress.
    // Running the pending work and finding no thumbnailReady signal is what shows that no read was
    // queued.
    p.setOffScreen(true);
    EXPECT_TRUE(p.thumbnail(id).isNull());
    EXPECT_TRUE(p.favicon(QStringLiteral("https://example.org/")).isNull());
    clock.runPending();
    EXPECT_TRUE(ready.isEmpty());

    p.setOffScreen(false);
    // The first request on screen returns null and queues the read. The signal follows once the
    // clock runs the pending work, and the same call then returns the picture, here at its full
    // 200 by 100.
    EXPECT_TRUE(p.thumbnail(id).isNull());   // being read
    clock.runPending();
    EXPECT_EQ(ready.size(), 1);
    EXPECT_EQ(p.thumbnail(id).size(), QSize(200, 100));
}

// Names and paths come from other programs: a card shows a bounded part of each, whatever
// their size.
TEST_F(ClipPage, ACardShowsBoundedPartsOfHugeNames)
{
    ClipboardPageModel& p = makePage();
    ClipItem link;
    link.id = QStringLiteral("L");
    link.kind = ClipKind::link;
    // The huge part sits in the path of the link, so the bound is tested on text taken out of a
    // URL as well as on plain names.
    link.text = QStringLiteral("https://example.org/") + QString(2'000'000, QLatin1Char('p'));
    link.sourceName = QString(1'000'000, QLatin1Char('s'));
    link.copiedAt = clock.wallNow();
    ClipItem file;
    file.id = QStringLiteral("F");
    file.kind = ClipKind::file;
    file.paths = QStringList{QStringLiteral("/tmp/") + QString(1'000'000, QLatin1Char('f'))};
    file.copiedAt = clock.wallNow();
    for (const ClipItem& item : {link, file}) {
        const QVariantMap card = p.card(item, {});
        // The margin of 16 allows a shown text to be slightly longer than labelTextLimit. What
        // matters is that the length no longer grows with the input of one or two million
        // characters.
        for (const char* key : {"sourceName", "tooltip", "accessibleName", "pathText", "fileLabel"})
            EXPECT_LE(card.value(QLatin1String(key)).toString().size(), labelTextLimit + 16) << key;
    }
    // An empty string would also satisfy the bound, so this checks that the cut keeps the
    // beginning of the real path.
    EXPECT_TRUE(p.card(link, {}).value("pathText").toString().startsWith(QStringLiteral("/ppp")));
}

TEST_F(ClipPage, SearchByTextKindAppAndFileName)
{
    ClipboardPageModel& p = makePage();
    const QString file = writeFile(QStringLiteral("Quarterly.pdf"), "x");
    copy({{QStringLiteral("text/uri-list"), uriList({file})}});
    // Set after the file was copied, so the text, the picture and the link that follow carry this
    // application and the file does not. That is why the query "terminal" finds 3 of the 4
    // entries.
    front.app = FrontmostApp{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), false};
    copyText(QStringLiteral("Café au lait"));
    copy({{QStringLiteral("image/png"), png(2, 2)}});
    copyText(QStringLiteral("https://example.org"));

    struct Case {
        QString query;
        int count;
    };
    // Matching ignores case and surrounding white space, and looks at text, kind, application name
    // and file name. The two accent cases work together: "cafe" plus a combining accent must match
    // and plain "cafe" must not. Comparing decomposed forms would break the second, because "cafe"
    // would then be a prefix of the stored word.
    const QList<Case> cases{
        {"", 4},
        {"image", 1},
        {"terminal", 3},
        {"quarterly", 1},
        {"CAFÉ", 1},
        {QString::fromUtf8("cafe\xcc\x81"), 1},   // decomposed é equals the composed one
        {"cafe", 0},                               // no folding of accents
        {"   ", 4},                                // spaces only: no key
        {" link\t", 1},
        {"nothing like it", 0},
    };
    for (const Case& c : cases) {
        p.setQuery(c.query);
        EXPECT_EQ(p.visibleItems().size(), c.count) << c.query.toStdString();
    }
}

TEST_F(ClipPage, FiltersAndTheirChips)
{
    ClipboardPageModel& p = makePage();
    // Recognised as a colour and stored in upper case, which is why the filter below yields
    // "#FFF".
    copyText(QStringLiteral("#fff"));
    copyText(QStringLiteral("words"));
    p.selectFilter(QStringLiteral("colors"));
    EXPECT_EQ(visibleTexts(), QStringList{"#FFF"});
    p.selectFilter(QStringLiteral("pinned"));
    EXPECT_TRUE(p.visibleItems().isEmpty());
    // The history has two entries here, so the title speaks of no match rather than of nothing
    // copied.
    EXPECT_EQ(p.emptyState().value("title").toString(), QStringLiteral("No matching clips"));
    p.selectFilter(QStringLiteral("nonsense"));   // ignored
    EXPECT_EQ(p.filterName(), QStringLiteral("pinned"));
    // Filters are addressed by a fixed name ("colors") but shown by a title ("Colours"). The check
    // at index 6 ties the title to the last of the seven places.
    EXPECT_EQ(p.filters().size(), 7);
    EXPECT_EQ(p.filters().at(6).toMap().value("title").toString(), QStringLiteral("Colours"));
}

TEST_F(ClipPage, KeysMoveTheSelection)
{
    ClipboardPageModel& p = makePage();
    for (const char* t : {"c", "b", "a"})
        copyText(QString::fromLatin1(t));   // a, b, c newest first
    const QList<ClipItem> items = clipStore->items();
    p.setSearchFocused(true);
    // There are two notions of selection: selectedID() is what the user chose, and
    // currentSelectionID() is what takes effect. With the search field focused and nothing chosen,
    // the first visible entry takes effect, so the first Down goes to row 1 and not row 0.
    EXPECT_EQ(p.currentSelectionID(p.visibleItems()), items.at(0).id);
    EXPECT_TRUE(p.handleKey(Qt::Key_Down));   // the first Down selects the second
    EXPECT_EQ(p.selectedID(), items.at(1).id);
    // From row 1 the two presses go to row 2 and then stay there, as the third entry is the last.
    p.handleKey(Qt::Key_Down);
    p.handleKey(Qt::Key_Down);
    EXPECT_EQ(p.selectedID(), items.at(2).id);   // clamped
    p.handleKey(Qt::Key_Left);
    EXPECT_EQ(p.selectedID(), items.at(1).id);
    // Nothing matches "zz". With text in the field, Left and Right return false, which leaves them
    // to the text field, whereas with an empty query Left moved the selection.
    p.setQuery(QStringLiteral("zz"));
    EXPECT_FALSE(p.handleKey(Qt::Key_Left));     // the caret moves
    EXPECT_FALSE(p.handleKey(Qt::Key_Right));
    EXPECT_TRUE(p.handleKey(Qt::Key_Up));        // consumed with nothing visible
    // The first Escape clears the query and is consumed. The second finds the query empty and
    // returns false, so the caller can use the key for something else.
    EXPECT_TRUE(p.handleKey(Qt::Key_Escape));
    EXPECT_EQ(p.query(), QString());
    EXPECT_FALSE(p.handleKey(Qt::Key_Escape));
    // A hidden selection is ignored, not cleared.
    p.setQuery(QStringLiteral("a"));
    // The chosen entry "b" does not match the query "a", so the first visible entry takes effect
    // while selectedID() still names "b". Clearing the query would bring the choice back.
    EXPECT_EQ(p.currentSelectionID(p.visibleItems()), items.at(0).id);
    EXPECT_EQ(p.selectedID(), items.at(1).id);
    // A filter change clears it.
    p.selectFilter(QStringLiteral("text"));
    EXPECT_TRUE(p.selectedID().isEmpty());
}

TEST_F(ClipPage, CopySequence)
{
    ClipboardPageModel& p = makePage();
    copyText(QStringLiteral("older"));
    copyText(QStringLiteral("newer"));
    const ClipItem older = clipStore->items().at(1);
    p.setSearchFocused(true);
    // Down picks the second entry, "older", and Return copies the entry in effect. Copying the top
    // entry would not show the later move to the front.
    p.handleKey(Qt::Key_Down);
    p.handleKey(Qt::Key_Return);
    EXPECT_EQ(p.copiedID(), older.id);
    EXPECT_EQ(pasteboard.contents().value("text/plain"), QByteArray("older"));
    EXPECT_EQ(clipStore->currentID(), older.id);
    EXPECT_EQ(clipStore->items().at(1).id, older.id);   // stays until the feedback ends
    // The item passed in was taken before the key press, so the justCopied flag has to come from
    // the page's state and not from the entry.
    QVariantMap card = p.card(older, {});
    EXPECT_TRUE(card.value("justCopied").toBool());
    // The two steps add up to 0.91 seconds and place the end of the feedback between 0.89 and
    // 0.91. Only after it do the copied mark and the selection clear and the entry move to the
    // front.
    clock.advance(0.89);
    EXPECT_EQ(p.copiedID(), older.id);
    clock.advance(0.02);
    EXPECT_TRUE(p.copiedID().isEmpty());
    EXPECT_TRUE(p.selectedID().isEmpty());
    EXPECT_EQ(clipStore->items().first().id, older.id);
    EXPECT_EQ(clipStore->items().size(), 2);   // our copy back is no new entry
}

TEST_F(ClipPage, CopyOfAMissingPictureShowsNothing)
{
    ClipboardPageModel& p = makePage();
    copy({{QStringLiteral("image/png"), png(3, 3)}});
    copyText(QStringLiteral("top"));
    const ClipItem image = clipStore->items().at(1);
    // Takes the picture file away while its entry stays in the history, so the copy has nothing to
    // read.
    QFile::remove(clipStore->imagePath(image));
    p.copy(image.id);
    EXPECT_TRUE(p.copiedID().isEmpty());
    // Well past the feedback time. A failed copy must not start the delayed move to the front
    // either, so the picture stays in second place.
    clock.advance(2);
    EXPECT_EQ(clipStore->items().at(1).id, image.id);
}

TEST_F(ClipPage, DeletedDuringFeedbackStaysGone)
{
    ClipboardPageModel& p = makePage();
    copyText(QStringLiteral("one"));
    copyText(QStringLiteral("two"));
    const ClipItem one = clipStore->items().at(1);
    p.copy(one.id);
    // Removed while the delayed move to the front is still pending. When that falls due, it must
    // cope with the missing entry and not put it back.
    p.remove(one.id);
    clock.advance(1);
    EXPECT_EQ(clipStore->items().size(), 1);
    EXPECT_TRUE(p.copiedID().isEmpty());
}

TEST_F(ClipPage, EmptyStatesInOrder)
{
    ClipboardPageModel& p = makePage();
    EXPECT_EQ(p.emptyState().value("title").toString(), QStringLiteral("Nothing copied yet"));
    EXPECT_EQ(p.emptyState().value("symbol").toString(), QStringLiteral("doc.on.clipboard"));
    EXPECT_EQ(p.statusText(), QStringLiteral("0 clips"));
    EXPECT_FALSE(p.canClearUnpinned());
    // With the history still empty, being paused takes precedence over "Nothing copied yet" and
    // offers the resume action.
    p.togglePause();
    EXPECT_EQ(p.emptyState().value("title").toString(), QStringLiteral("History is paused"));
    EXPECT_TRUE(p.emptyState().value("showsResume").toBool());
    EXPECT_EQ(p.statusText(), QStringLiteral("Paused"));
    EXPECT_EQ(p.pauseMenuTitle(), QStringLiteral("Resume History"));
    // A single space counts as a query here, although it filters nothing in a search. The empty
    // state for a query therefore wins over the paused one, and the resume offer disappears.
    p.setQuery(QStringLiteral(" "));
    EXPECT_EQ(p.emptyState().value("title").toString(), QStringLiteral("No matching clips"));
    EXPECT_FALSE(p.emptyState().value("showsResume").toBool());
    p.setQuery({});
    // A change made while paused is lost after resuming.
    pasteboard.copyText(QStringLiteral("while paused"));
    // Resuming must take the present pasteboard content as already seen. Both the pending work and
    // an explicit poll get a chance to pick it up, and the count still has to be 0.
    p.resumeHistory();
    clock.runPending();
    clipStore->poll();
    EXPECT_EQ(p.count(), 0);
    copyText(QStringLiteral("one"));
    EXPECT_EQ(p.statusText(), QStringLiteral("1 clips"));
    EXPECT_TRUE(p.canClearUnpinned());
    // Pinning the sole entry leaves nothing unpinned to clear.
    p.togglePin(clipStore->items().first().id);
    EXPECT_FALSE(p.canClearUnpinned());
}

TEST_F(ClipPage, FocusAfterAppearingAndOnEachToken)
{
    ClipboardPageModel& p = makePage();
    int requests = 0;
    QObject::connect(&p, &ClipboardPageModel::focusSearchRequested, [&] { ++requests; });
    p.focusTokenChanged();   // not shown: nothing
    EXPECT_EQ(requests, 0);
    p.appear();
    // The steps reach 0.14 and then 0.16 seconds, on either side of the delay between appearing
    // and taking focus.
    clock.advance(0.14);
    EXPECT_FALSE(p.searchFocused());
    clock.advance(0.02);
    EXPECT_TRUE(p.searchFocused());
    p.focusTokenChanged();
    // One request came from the delay after appearing and one from the token change while shown.
    // The token change before appearing added none.
    EXPECT_EQ(requests, 2);
    p.setQuery(QStringLiteral("x"));
    // Leaving the page drops the query, so the next showing starts unfiltered.
    p.disappear();
    EXPECT_TRUE(p.query().isEmpty());
}

// Ages are those of the moment the page appears, whether it appears as it is made or a
// while later.
TEST_F(ClipPage, AgesAsOfAppearing)
{
    ClipboardPageModel& p = makePage();
    copyText(QStringLiteral("older"));
    // Reads the age through the card list, as a view would, so a card kept there with an old age
    // would be noticed.
    const auto age = [&] { return p.cardList()->data(p.cardList()->index(0), ClipCardList::CardRole).toMap().value("age").toString(); };
    const QString fresh = age();
    p.appear();
    EXPECT_EQ(age(), fresh);
    p.disappear();
    // Three minutes is well beyond the 60 seconds at which clipAgeText leaves "Just now", so the
    // text must differ once it is refreshed.
    clock.advance(3 * 60);
    EXPECT_EQ(age(), fresh);   // not shown: not refreshed by the clock
    p.appear();
    EXPECT_NE(age(), fresh);
    // Compares with a card made on the spot, so the list has to show the right age and not merely
    // a different one.
    EXPECT_EQ(age(), p.card(clipStore->items().first(), {}).value("age").toString());
}

TEST_F(ClipPage, NewFirstEntryScrollsToTheLeadingEdge)
{
    ClipboardPageModel& p = makePage();
    QStringList scrolls;
    QObject::connect(&p, &ClipboardPageModel::scrollToCard,
                     [&](const QString& id, bool centred) { scrolls << (centred ? "centre:" : "lead:") + id; });
    copyText(QStringLiteral("before the page shows"));
    EXPECT_TRUE(scrolls.isEmpty());
    p.appear();
    copyText(QStringLiteral("while shown"));
    // One capture gives exactly one scroll, to the new entry and without centring. The capture
    // made before appearing asked for none.
    ASSERT_EQ(scrolls.size(), 1);
    EXPECT_EQ(scrolls.first(), "lead:" + clipStore->items().first().id);
}

// The strip holds the history's own list of entries, shared, not a copy of each: made over a
// long history, and again at every change of the page's state (the search field focused, a
// capture, a filter chosen and put back), it looks at no entry it does not show. The cards it
// has shown still follow the page's state.
TEST_F(ClipPage, TheStripHoldsTheHistoryItselfNotACopyOfEachEntry)
{
    // The page is made after the history is filled, which makePage() would not allow, because the
    // cost of building it over a long history is what is tested.
    makeStore();
    for (int i = 0; i < 60; ++i)
        copyText(QStringLiteral("entry %1").arg(i));
    ClipboardPageModel& p = *(page = std::make_unique<ClipboardPageModel>(clipStore.get(), nullptr));
    ClipCardList& strip = *p.cardList();
    ASSERT_EQ(strip.rowCount(), 60);
    EXPECT_TRUE(strip.holds(clipStore->items()));
    const auto card = [&](int row) { return strip.data(strip.index(row), ClipCardList::CardRole).toMap(); };
    EXPECT_FALSE(card(0).value("isSelected").toBool());
    // Of 60 rows, just row 0 has been asked for, so one card exists. Building cards ahead for the
    // other rows would raise this number.
    EXPECT_EQ(strip.madeCards(), 1);

    p.appear();
    clock.advance(ClipboardPageModel::focusDelaySeconds + 0.01);   // the search field focused
    ASSERT_TRUE(p.searchFocused());
    EXPECT_TRUE(strip.holds(clipStore->items()));
    // Focusing the search field makes the first entry the current selection, so the card already
    // shown must change to selected. The count stays at 1, so no other row was touched.
    EXPECT_TRUE(card(0).value("isSelected").toBool());
    EXPECT_EQ(strip.madeCards(), 1);

    copyText(QStringLiteral("a capture while shown"));
    ASSERT_EQ(strip.rowCount(), 61);
    EXPECT_TRUE(strip.holds(clipStore->items()));
    EXPECT_EQ(card(0).value("id"), clipStore->items().first().id);
    EXPECT_EQ(strip.ids(), [&] {
        QStringList ids;
        for (const ClipItem& i : clipStore->items())
            ids << i.id;
        return ids;
    }());

    p.selectFilter(QStringLiteral("pinned"));
    EXPECT_EQ(strip.rowCount(), 0);
    // Going back to "all" must return to the store's shared list, not to a filtered list that
    // merely has the same 61 entries.
    p.selectFilter(QStringLiteral("all"));
    ASSERT_EQ(strip.rowCount(), 61);
    EXPECT_TRUE(strip.holds(clipStore->items()));
}

// The cards read what they show of an application (its icon, its colour) once per run,
// whether it is installed or not: cards made again, and the pictures of the cards that show
// it, look in no folder and no icon theme.
TEST_F(ClipPage, AnApplicationsIconAndColourAreLookedUpOncePerRun)
{
    // Counts the calls to the icon source per application id, whatever the answer was.
    QHash<QString, int> asked;
    QPixmap red(64, 64);
    red.fill(Qt::red);
    setAppIconSource([&](const QString& id) -> std::optional<QIcon> {
        ++asked[id];
        if (id == QLatin1String("org.example.Installed"))
            return QIcon(red);
        // No value stands for an application that is not installed. That answer has to be
        // remembered as well, or each card of such an application would search again.
        return std::nullopt;
    });
    // The icon source is global and its lambda refers to local variables. The guard is declared
    // after them and so runs before they are destroyed, even if the test leaves early.
    auto restore = qScopeGuard([] { setAppIconSource({}); });
    makeStore();
    for (const char* app : {"org.example.Installed", "org.example.Gone"}) {
        front.app = FrontmostApp{QString::fromLatin1(app), QStringLiteral("App"), false};
        for (int i = 0; i < 3; ++i)
            copyText(QStringLiteral("%1 %2").arg(QString::fromLatin1(app)).arg(i));
    }
    ClipboardPageModel& p = *(page = std::make_unique<ClipboardPageModel>(clipStore.get(), nullptr));
    // Two rounds over six entries make six cards and six icon requests per application, and the
    // page appears after each round. The counts below must still be 1.
    for (int round = 0; round < 2; ++round) {
        for (const ClipItem& item : clipStore->items()) {
            const QVariantMap card = p.card(item, {});
            const QString app = card.value("sourceID").toString();
            const QImage icon = p.appIcon(app);
            if (app == QLatin1String("org.example.Installed")) {
                EXPECT_NEAR(card.value("accent").value<QColor>().hsvHueF(), 0.0, 0.01);
                // The source offers 64 by 64 pixels and the page hands out 56 by 56.
                EXPECT_EQ(icon.size(), QSize(56, 56));
            } else {
                // Without an icon there is no colour to derive, so the accent falls back to the
                // tint of the entry's kind.
                EXPECT_EQ(card.value("accent").value<QColor>(), kindTint(ClipKind::text));
            }
        }
        p.appear();   // the cards made again
    }
    EXPECT_EQ(asked.value("org.example.Installed"), 1);
    EXPECT_EQ(asked.value("org.example.Gone"), 1);
}

TEST(ClipFormatTest, Ages)
{
    const QTimeZone utc = QTimeZone::utc();
    const QLocale en(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now(QDate(2026, 3, 12), QTime(10, 0), utc);   // a Thursday
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // Units are rounded down: 3599 seconds is 59 minutes, 86399 is 23 hours. Below 24 hours the
    // elapsed time decides, even if the copy was made on the previous date. After that the
    // calendar does: 25 hours back is Wednesday at 9:00, "Yesterday", three days back is a weekday
    // name, and eight days back is a date. A time slightly in the future counts as "Just now".
    for (const Case& c : {Case{-5, "Just now"}, Case{59.9, "Just now"}, Case{60, "1m ago"}, Case{3599, "59m ago"},
                          Case{3600, "1h ago"}, Case{86399, "23h ago"}, Case{25 * 3600, "Yesterday"},
                          Case{3 * 86400, "Monday"}, Case{8 * 86400, "4 Mar"}}) {
        // Multiplied before the conversion to an integer, so that 59.9 seconds stays 59900 ms and
        // does not become 59 seconds.
        const QDateTime since = now.addMSecs(qint64(-c.secondsAgo * 1000));
        EXPECT_EQ(clipAgeText(since, now, en, utc), QString::fromUtf8(c.text)) << c.secondsAgo;
    }
    // The same day with the order of month and day taken from the locale.
    EXPECT_EQ(clipAgeText(now.addDays(-8), now, QLocale(QLocale::English, QLocale::UnitedStates), utc),
              QStringLiteral("Mar 4"));
}

TEST(ClipFormatTest, TitlesAndDetails)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(1500, 'x'));
    // Closed so that the 1500 bytes are written out before the size is read from disk.
    f.close();
    const QString bare = dir.filePath(QStringLiteral("README"));
    QFile(bare).open(QIODevice::WriteOnly);
    // The dot in the name shows that a folder is recognised as such and not titled after its
    // suffix.
    const QString folder = dir.filePath(QStringLiteral("Holiday.photos"));
    QDir().mkpath(folder);

    const auto files = [](QStringList p) {
        ClipItem i;
        i.kind = ClipKind::file;
        i.paths = p;
        return i;
    };
    const QString parent = QFileInfo(dir.path()).fileName();
    EXPECT_EQ(clipTitle(files({pdf})), QStringLiteral("PDF"));
    EXPECT_EQ(clipTitle(files({folder})), QStringLiteral("Folder"));
    EXPECT_EQ(clipTitle(files({bare})), QStringLiteral("File"));
    EXPECT_EQ(clipTitle(files({pdf, bare, folder})), QStringLiteral("3 Files"));
    ClipItem none;
    none.kind = ClipKind::file;
    EXPECT_EQ(clipTitle(none), QStringLiteral("0 Files"));
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Sizes use decimal units: 1500 / 1000 is 1.5, while division by 1024 would give about 1.46.
    EXPECT_EQ(clipDetail(files({pdf}), en), QStringLiteral("1.5 kB"));
    EXPECT_EQ(clipDetail(files({folder}), en), parent);   // a folder has no size
    // Several files show the folder they are in, not a total size.
    EXPECT_EQ(clipDetail(files({pdf, bare}), en), parent);

    ClipItem text;
    // An item with no kind set is described as text, and a missing text counts as zero characters.
    EXPECT_EQ(clipDetail(text, en), QStringLiteral("0 characters"));
    text.text = QStringLiteral("x");
    EXPECT_EQ(clipDetail(text, en), QStringLiteral("1 character"));
    text.text = QString(1234, 'y');
    EXPECT_EQ(clipDetail(text, en), QStringLiteral("1,234 characters"));
    ClipItem link;
    link.kind = ClipKind::link;
    link.text = QStringLiteral("https://www.example.org/a");
    EXPECT_EQ(clipDetail(link, en), QStringLiteral("example.org"));
    EXPECT_EQ(clipTitle(link), QStringLiteral("Link"));
    ClipItem image;
    image.kind = ClipKind::image;
    EXPECT_EQ(clipDetail(image, en), QStringLiteral("Image"));
    // A fractional width is cut, not rounded: 1920.7 is shown as 1920. Without dimensions the
    // detail falls back to the word "Image".
    image.imageWidth = 1920.7;
    image.imageHeight = 1080;
    EXPECT_EQ(clipDetail(image, en), QStringLiteral("1920 × 1080"));
    ClipItem colour;
    colour.kind = ClipKind::color;
    EXPECT_EQ(clipTitle(colour), QStringLiteral("Colour"));
}

TEST(ClipFormatTest, ColoursLinksAndCode)
{
    struct Case {
        const char* code;
        std::optional<QColor> colour;
    };
    // The # is optional and surrounding white space is ignored. Three digits are doubled, so "abc"
    // becomes aa, bb, cc. With eight digits the alpha comes last, so 80 in "#FF000080" is alpha
    // 128, unlike QColor's own parser, which expects alpha first. Other lengths and non-hex digits
    // give no colour.
    for (const Case& c : {Case{"#FFF", QColor(255, 255, 255)}, Case{"#FFFFFF", QColor(255, 255, 255)},
                          Case{" #FFFFFFFF\t", QColor(255, 255, 255)}, Case{"#FF000080", QColor(255, 0, 0, 128)},
                          Case{"abc", QColor(0xaa, 0xbb, 0xcc)}, Case{"#12345", std::nullopt},
                          Case{"#GGGGGG", std::nullopt}, Case{"", std::nullopt}}) {
        const auto got = colorFromHex(QString::fromLatin1(c.code));
        // Stops the test if just one side has a colour, so that the comparison below never reads
        // an empty optional.
        ASSERT_EQ(got.has_value(), c.colour.has_value()) << c.code;
        if (got)
            EXPECT_EQ(got->rgba(), c.colour->rgba()) << c.code;
    }
    EXPECT_EQ(linkPathText(QUrl("https://a.b/")), QString());
    EXPECT_EQ(linkPathText(QUrl("https://a.b")), QString());
    // The path keeps its percent encoding and its query, and loses the fragment. A lone "/" counts
    // as no path, as in the case above.
    EXPECT_EQ(linkPathText(QUrl("https://a.b/x%20y?q=1#frag")), QStringLiteral("/x%20y?q=1"));
    for (const char* code : {"import os", "$ ls", "a => b", "if (x) {", "};"})
        EXPECT_TRUE(looksLikeCode(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(looksLikeCode(QStringLiteral("Dear reader")));
    ClipItem long1000;
    long1000.text = QStringLiteral("\n\n") + QString(1000, 'a') + QStringLiteral("\n");
    // The input has 1003 characters with its line breaks, and the preview is cut to 600.
    EXPECT_EQ(previewText(long1000).size(), 600);
}

TEST(ClipFormatTest, DominantIconColour)
{
    const auto solid = [](QColor c, int alpha = 255) {
        QImage image(64, 64, QImage::Format_ARGB32);
        c.setAlpha(alpha);
        image.fill(c);
        return image;
    };
    // Transparent or half-transparent icons give nothing.
    EXPECT_FALSE(dominantIconColor(solid(Qt::red, 0)).has_value());
    // An alpha of 120 out of 255 lies just under one half, so these pixels do not count.
    EXPECT_FALSE(dominantIconColor(solid(Qt::red, 120)).has_value());
    // Pure red: saturation capped at 0.85, brightness at 0.92.
    const auto red = dominantIconColor(solid(Qt::red));
    ASSERT_TRUE(red.has_value());
    // The tolerance of 0.01 covers the rounding of colours to 8 bits per channel, where one step
    // is about 0.004.
    EXPECT_NEAR(red->hsvHueF(), 0.0, 0.01);
    EXPECT_NEAR(red->hsvSaturationF(), 0.85, 0.01);
    EXPECT_NEAR(red->valueF(), 0.92, 0.01);
    // Dark grey is lifted to brightness 0.55.
    const auto grey = dominantIconColor(solid(QColor(30, 30, 30)));
    ASSERT_TRUE(grey.has_value());
    EXPECT_NEAR(grey->valueF(), 0.55, 0.01);
    // Saturated pixels outweigh grey ones: half blue, half grey leans blue.
    QImage mixed = solid(Qt::gray);
    QPainter painter(&mixed);
    painter.fillRect(0, 0, 32, 64, Qt::blue);
    // Painting has to be finished before the image is read.
    painter.end();
    const auto leaning = dominantIconColor(mixed);
    ASSERT_TRUE(leaning.has_value());
    EXPECT_GT(leaning->blueF(), leaning->redF() + 0.3);
    EXPECT_EQ(kindTint(ClipKind::link), QColor::fromRgbF(0.38f, 0.76f, 1.0f));
}

} // namespace tindral::test
