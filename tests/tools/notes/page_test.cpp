/*
 * Drives the notes page model through its public calls and reads the outcome from both the page
 * and the store behind it, since edits, deletions and pruning made on the page reach the store. A
 * fixture test makes the store, adds its notes, makes the page and then acts on it. Query,
 * selection and keyboard focus are separate states that influence each other, so many checks look
 * at one of them after changing another. Delayed effects happen as the test advances the virtual
 * clock, often to just before a deadline and then onto it. The rule tests call class-level
 * functions with explicit times and locales, without a store.
 */
#include "NotesFixture.h"

#include "platform/DateTemplates.h"

namespace tindral::test {

using NotesPageTest = NotesFixture;

namespace {

// Keeps the list order, so comparing the result checks which notes matched and how they are sorted
// in one go.
QStringList textsOf(const QList<Note>& notes)
{
    QStringList out;
    for (const Note& n : notes)
        out << n.text;
    return out;
}

} // namespace

TEST_F(NotesPageTest, SearchTrimsBlanksAndIgnoresCase)
{
    makeStore();
    addNote(QStringLiteral("Plan the trip"), false, 1);
    addNote(QStringLiteral("groceries"), false, 2);
    addNote(QStringLiteral("weekly\nplanning"), false, 3);
    NotesPageModel& p = makePage();

    // The query is trimmed at both ends before matching, so "  PLAN" finds the same notes as
    // "plan", and a query of blanks behaves like none and lists everything. "weekly\nplanning" has
    // its match on the second line, which shows that the search covers the whole text and not just
    // the title.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("  PLAN"), {"Plan the trip", "weekly\nplanning"}},
        {QStringLiteral("\tplan\t "), {"Plan the trip", "weekly\nplanning"}},
        {QStringLiteral("   "), {"Plan the trip", "groceries", "weekly\nplanning"}},
        {QString(), {"Plan the trip", "groceries", "weekly\nplanning"}},
        {QStringLiteral("GROC"), {"groceries"}},
        {QStringLiteral("zzz"), {}},
    };
    for (const auto& [query, expected] : cases) {
        p.setQuery(query);
        EXPECT_EQ(textsOf(p.filteredNotes()), expected) << query.toStdString();
        // The row model must follow the filtered list on every query change, or the sidebar would
        // show a different number of rows than the search found.
        EXPECT_EQ(p.rows()->rowCount(), expected.size());
    }

    // No match: the sidebar says so, the editor keeps its note.
    p.setQuery(QString());
    // The loop ended on "zzz", which matches nothing. The query has to be cleared before this
    // line, because first() requires a non-empty list.
    p.selectNote(p.filteredNotes().first().id);
    p.setQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(p.listEmpty());
    EXPECT_EQ(p.emptyList().value("heading").toString(), QStringLiteral("No matches"));
    EXPECT_EQ(p.emptyList().value("hint").toString(), QStringLiteral("Try another word"));
    EXPECT_EQ(p.titleText(), QStringLiteral("Plan the trip"));
}

TEST_F(NotesPageTest, TheKeysOfTheSearchField)
{
    makeStore();
    const QString first = addNote(QStringLiteral("alpha"), false, 1);
    addNote(QStringLiteral("beta"), false, 2);
    NotesPageModel& p = makePage();
    p.setFocusField(QStringLiteral("search"));

    // Return selects the first match and moves to the body; again, it changes nothing.
    p.setQuery(QStringLiteral("a"));
    // Both notes contain an "a", so this checks that Return takes the first of several matches.
    // The body gets the focus at once, without the clock moving.
    EXPECT_TRUE(p.handleSearchKey(Qt::Key_Return));
    EXPECT_EQ(p.selectedID(), first);
    EXPECT_EQ(p.focus(), NotesPageModel::Field::body);
    p.setFocusField(QStringLiteral("search"));
    // The note is already selected this time, so the focus stays in the search field, yet the key
    // still counts as handled.
    EXPECT_TRUE(p.handleSearchKey(Qt::Key_Return));
    EXPECT_EQ(p.focus(), NotesPageModel::Field::search);

    // Escape clears a search and is taken; on an empty field it goes on to the panel.
    EXPECT_TRUE(p.handleSearchKey(Qt::Key_Escape));
    EXPECT_EQ(p.query(), QString());
    EXPECT_FALSE(p.handleSearchKey(Qt::Key_Escape));
    // False leaves the key to the next handler. Ordinary letters must get through this way,
    // otherwise nothing could be typed into the field.
    EXPECT_FALSE(p.handleSearchKey(Qt::Key_A));
}

TEST_F(NotesPageTest, StartingANoteReusesABlankOneOrInsertsBelowThePins)
{
    NotesStore& store = makeStore();
    addNote(QStringLiteral("pinned"), true, 5);
    addNote(QStringLiteral("old"), false, 10);
    NotesPageModel& p = makePage();

    // A new note: below the pins, the search cleared, selected, the title focused 0.05 s on.
    p.setQuery(QStringLiteral("zzz"));
    // The active search hides every note, and a new blank note would not match it either, so
    // starting one has to clear the query for the note to be visible.
    p.startNewNote();
    ASSERT_EQ(store.notes().size(), 3);
    // Index 0 holds the one pinned note, so the first place below the pins is 1, ahead of "old".
    EXPECT_EQ(store.notes().at(1).text, QString());
    EXPECT_EQ(p.selectedID(), store.notes().at(1).id);
    EXPECT_EQ(p.query(), QString());
    EXPECT_TRUE(store.isSaving());
    EXPECT_EQ(haptics.count(Haptics::Pattern::generic), 1);
    EXPECT_EQ(p.focus(), NotesPageModel::Field::none);
    // Together the two steps make 0.05 s: at 0.04 s no field has the focus yet, and the last 0.01
    // s reaches the deadline.
    clock.advance(0.04);
    EXPECT_EQ(p.focus(), NotesPageModel::Field::none);
    clock.advance(0.01);
    EXPECT_EQ(p.focus(), NotesPageModel::Field::title);

    // With a blank note in the store it is chosen again; the search stays.
    const QString blank = p.selectedID();
    p.selectNote(store.notes().at(0).id);   // the blank note is kept until another is picked…
    EXPECT_FALSE(store.note(blank).has_value());   // …and then it is gone
    // Blanks and line feeds alone count as a blank note. The store now holds "pinned", "old" and
    // this one, so the size of 3 checked below proves that startNewNote() added nothing.
    const QString again = addNote(QStringLiteral(" \n "), false, 0);
    p.setQuery(QStringLiteral("old"));
    p.startNewNote();
    EXPECT_EQ(p.selectedID(), again);
    EXPECT_EQ(store.notes().size(), 3);
    EXPECT_EQ(p.query(), QStringLiteral("old"));
    // Reusing a blank note plays the same feedback as inserting one, hence two entries for two
    // calls.
    EXPECT_EQ(haptics.played, (QList<Haptics::Pattern>{Haptics::Pattern::generic, Haptics::Pattern::generic}));
}

TEST_F(NotesPageTest, DeletingSelectsTheNeighbour)
{
    struct Case {
        const char* name;
        int notes;
        int selected;       // index of the selected note, -1 for none
        int deleted;        // index of the deleted note
        QString query;
        int expected;       // index (in the original list) of the new selection, -1 for none
    };
    // The selection moves to the following note, so deleting 2 of 5 gives 3, and to the previous
    // one at the end of the list, so deleting 4 gives 3. Deleting another note leaves the
    // selection alone. In the last case the query shows note 4 only; the deleted note 2 is not
    // among the rows, so it has no neighbour there and the selection becomes empty instead of
    // jumping to note 4.
    const Case cases[] = {
        {"middle", 5, 2, 2, {}, 3},
        {"last", 5, 4, 4, {}, 3},
        {"only", 1, 0, 0, {}, -1},
        {"not selected", 5, 1, 3, {}, 1},
        {"hidden by the search", 5, 2, 2, QStringLiteral("note 4"), -1},
    };
    for (const Case& c : cases) {
        makeStore();
        QStringList ids;
        // The growing last argument keeps the store's order equal to that of ids, which the
        // indices in the cases depend on.
        for (int i = 0; i < c.notes; ++i)
            ids << addNote(QStringLiteral("note %1").arg(i), false, i + 1);
        NotesPageModel& p = makePage();
        p.selectNote(ids.at(c.selected));
        p.setQuery(c.query);
        p.deleteNote(ids.at(c.deleted));
        // An empty id stands for no selection.
        EXPECT_EQ(p.selectedID(), c.expected < 0 ? QString() : ids.at(c.expected)) << c.name;
        EXPECT_TRUE(p.hasDeleted()) << c.name;
    }

    // Undo brings the note back and selects it; a blank note shows no toast.
    NotesStore& store = makeStore();
    const QString kept = addNote(QStringLiteral("kept"), false, 1);
    const QString blank = addNote(QString(), false, 2);
    NotesPageModel& p = makePage();
    p.selectNote(kept);
    p.deleteSelected();
    EXPECT_TRUE(p.hasDeleted());
    EXPECT_EQ(p.deletedID(), kept);
    p.restoreDeleted();
    EXPECT_EQ(p.selectedID(), kept);
    EXPECT_FALSE(p.hasDeleted());
    EXPECT_TRUE(store.note(kept).has_value());
    // The earlier restore has already emptied the undo slot, so a toast here could come only from
    // the blank note.
    p.deleteNote(blank);
    EXPECT_FALSE(p.hasDeleted());
}

TEST_F(NotesPageTest, BlankNotesArePrunedOnSelectAndOnLeave)
{
    NotesStore& store = makeStore();
    const QString a = addNote(QStringLiteral("a"), false, 1);
    const QString blank1 = addNote(QString(), false, 2);
    const QString blank2 = addNote(QStringLiteral("\t"), false, 3);
    NotesPageModel& p = makePage();

    // Appearing selects a note but leaves the blank ones in place; the next step needs both of
    // them still in the store.
    p.appear();
    EXPECT_EQ(p.selectedID(), a);   // nothing was selected: the first note
    // Selecting a blank note keeps it and drops the other.
    p.selectNote(blank1);
    EXPECT_TRUE(store.note(blank1).has_value());
    EXPECT_FALSE(store.note(blank2).has_value());
    // Selecting it again changes nothing, focus included.
    p.setFocusField(QStringLiteral("search"));
    // Focus is the witness here: a selection that was carried out again could move it away from
    // the search field.
    p.selectNote(blank1);
    EXPECT_EQ(p.focus(), NotesPageModel::Field::search);

    // Leaving drops every blank note, clears the search and the selection of a pruned note.
    p.setQuery(QStringLiteral("x"));
    // Selecting spares the blank note that is picked, but leaving spares none. blank1 is still
    // selected at this point, so its removal must also empty the selection, or the page would hold
    // the id of a note that is gone.
    p.disappear();
    EXPECT_FALSE(store.note(blank1).has_value());
    EXPECT_EQ(p.query(), QString());
    EXPECT_EQ(p.selectedID(), QString());
    EXPECT_FALSE(p.appeared());
    p.appear();
    EXPECT_EQ(p.selectedID(), a);
}

TEST_F(NotesPageTest, FocusAndCopyTiming)
{
    NotesStore& store = makeStore();
    const QString a = addNote(QStringLiteral("copy me"), false, 1);
    NotesPageModel& p = makePage();
    QStringList requested;
    // Records each request in order, so the checks below also catch a focus request that comes too
    // early or twice.
    QObject::connect(&p, &NotesPageModel::focusRequested, [&](const QString& f) { requested << f; });

    // Appearing with a note: the body 0.15 s later.
    p.appear();
    clock.advance(0.14);
    EXPECT_TRUE(requested.isEmpty());
    clock.advance(0.01);
    EXPECT_EQ(requested, QStringList{"body"});

    // The check mark lasts 1.2 s from each copy; a second copy does not move the first reset.
    p.copySelected();
    EXPECT_TRUE(p.copied());
    EXPECT_EQ(pasteboard.contents().value("text/plain"), QByteArray("copy me"));
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 1);
    // Counting from the first copy, the second comes at 1.0 s, the mark is still on at 1.19 s and
    // goes off at 1.2 s, only 0.2 s after the second copy.
    clock.advance(1.0);
    p.copySelected();
    clock.advance(0.19);
    EXPECT_TRUE(p.copied());
    clock.advance(0.01);
    EXPECT_FALSE(p.copied());   // the first copy's reset
    p.copySelected();
    clock.advance(1.2);
    EXPECT_FALSE(p.copied());

    // A blank note cannot be copied from the menu; a row's copy plays no haptics.
    store.update(a, QStringLiteral("  "));
    EXPECT_FALSE(p.canCopy());
    p.copyNote(a);
    // The three copySelected() calls account for all 3; copyNote() must leave the count as it was.
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 3);

    // With no notes, focus goes nowhere after appearing.
    makeStore();
    NotesPageModel& empty = makePage();
    QStringList emptyRequested;
    QObject::connect(&empty, &NotesPageModel::focusRequested, [&](const QString& f) { emptyRequested << f; });
    empty.appear();
    clock.advance(0.15);
    // One request with an empty field name is expected, which differs from no request at all: the
    // list has one element.
    EXPECT_EQ(emptyRequested, QStringList{QString()});
    EXPECT_EQ(empty.countText(), QStringLiteral("0 notes"));
    EXPECT_EQ(empty.emptyList().value("hint").toString(), QStringLiteral("Ctrl+N to start one"));
    EXPECT_EQ(empty.emptyEditorHeading(), QStringLiteral("Write your first note"));
}

TEST_F(NotesPageTest, TheCountChip)
{
    NotesStore& store = makeStore();
    const QString a = addNote(QStringLiteral("one"), false, 1);
    addNote(QString(), false, 2);
    NotesPageModel& p = makePage();
    // The blank note is left out of the count, and the wording stays plural for one.
    EXPECT_EQ(p.countText(), QStringLiteral("1 notes"));
    store.update(a, QStringLiteral("one more"));
    // A pending save takes the place of the count until settle() lets the write finish.
    EXPECT_EQ(p.countText(), QStringLiteral("Saving"));
    settle();
    EXPECT_EQ(p.countText(), QStringLiteral("1 notes"));
    p.setQuery(QStringLiteral("zzz"));   // counts the whole store
    EXPECT_EQ(p.countText(), QStringLiteral("1 notes"));
}

// The strip's figures are written as the locale writes a count, digits grouped.
TEST(NotesPageRules, FiguresAreGroupedAsTheLocaleWritesThem)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Qt's C locale leaves out group separators by default, so the last case checks that the
    // figures are grouped there as well, with commas.
    const struct {
        qint64 count;
        QLocale locale;
        QString text;
    } cases[] = {
        {0, english, QStringLiteral("0")},
        {999, english, QStringLiteral("999")},
        {7651, english, QStringLiteral("7,651")},
        {1759720, english, QStringLiteral("1,759,720")},
        {1759720, german, QStringLiteral("1.759.720")},
        {1759720, QLocale::c(), QStringLiteral("1,759,720")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotesPageModel::figureText(c.count, c.locale), c.text) << c.count << " " << c.locale.name().toStdString();
}

TEST(NotesPageRules, ReadingMinutesAndBars)
{
    // The values fit 230 words a minute with halves rounded up and a minimum of 1 for any text:
    // 344 / 230 is just under 1.5 and gives 1, 345 / 230 = 1.5 gives 2, and 575 / 230 = 2.5 gives
    // 3. Only zero words give 0.
    const std::pair<qint64, int> minutes[] = {{0, 0}, {1, 1}, {100, 1}, {344, 1}, {345, 2}, {575, 3}};
    for (const auto& [words, expected] : minutes)
        EXPECT_EQ(NotesPageModel::readMinutes(words), expected) << words;

    // An empty series gives 1 and not 0, so a bar's share of the maximum can still be divided out.
    EXPECT_EQ(NotesPageModel::scaleMax({}), 1);
    EXPECT_EQ(NotesPageModel::scaleMax({{QDate(2026, 1, 1), 200}, {QDate(2026, 1, 2), 100}}), 200);
    EXPECT_DOUBLE_EQ(NotesPageModel::barHeight(200, 200, true), 22);
    // Half of the maximum gives half of the full 22 points.
    EXPECT_DOUBLE_EQ(NotesPageModel::barHeight(100, 200, true), 11);
    // With false as the last argument even half of the maximum is drawn as the 3-point stub.
    EXPECT_DOUBLE_EQ(NotesPageModel::barHeight(100, 200, false), 3);
    EXPECT_DOUBLE_EQ(NotesPageModel::barHeight(0, 1, true), 3);
    EXPECT_DOUBLE_EQ(NotesPageModel::barHeight(20, 200, true), 3);   // 2.2 points: a stub
}

TEST(NotesPageRules, RowDates)
{
    const QTimeZone zone = QTimeZone::utc();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // A fixed Thursday afternoon in UTC, so the expected names and dates do not depend on the
    // machine's clock or zone.
    const QDateTime now(QDate(2026, 3, 12), QTime(15, 0), zone);
    const auto text = [&](const QDateTime& t) { return NotesPageModel::dateText(t, now, zone, us); };

    const QDateTime morning(QDate(2026, 3, 12), QTime(9, 41), zone);
    EXPECT_EQ(text(morning), datetemplates::format(morning, "jmm", zone, us));
    // Just the beginning is compared, as the space before AM can differ between versions of the
    // locale data.
    EXPECT_TRUE(text(morning).startsWith(QStringLiteral("9:41"))) << text(morning).toStdString();
    // This is 16 hours before now; the change of calendar date makes it yesterday, not a distance
    // of 24 hours.
    EXPECT_EQ(text(QDateTime(QDate(2026, 3, 11), QTime(23, 0), zone)), QStringLiteral("Yesterday"));
    const QDateTime sixDays = now.addDays(-6);
    const QDateTime sevenDays = now.addDays(-7);
    EXPECT_EQ(text(sixDays), datetemplates::format(sixDays, "EEE", zone, us));
    EXPECT_EQ(text(sixDays), QStringLiteral("Fri"));
    EXPECT_EQ(text(sevenDays), datetemplates::format(sevenDays, "dMMM", zone, us));
    EXPECT_EQ(text(sevenDays), QStringLiteral("Mar 5"));
    // Six calendar days back but later in the day than now: still under a week.
    EXPECT_EQ(text(QDateTime(QDate(2026, 3, 5), QTime(16, 0), zone)), QStringLiteral("Thu"));
}

TEST(NotesPageRules, TheEditorsTitleAndBody)
{
    struct Case {
        const char* name;
        QString current;
        std::optional<QString> title;
        std::optional<QString> body;
        QString expected;
    };
    // The first line feed separates title from body. Once there it stays, even with an empty body,
    // and a title edit alone does not add one. A line feed inside a pasted title becomes a space,
    // because otherwise "two" would slip into the body.
    const Case cases[] = {
        {"one word, then a body", QStringLiteral("word"), std::nullopt, QStringLiteral("x"), QStringLiteral("word\nx")},
        {"an emptied body keeps the line feed", QStringLiteral("word\nx"), std::nullopt, QString(), QStringLiteral("word\n")},
        {"the title after an emptied body", QStringLiteral("word\n"), QStringLiteral("words"), std::nullopt, QStringLiteral("words\n")},
        {"a one-line note stays one line", QStringLiteral("word"), QStringLiteral("words"), std::nullopt, QStringLiteral("words")},
        {"a pasted two-line title", QStringLiteral("a\nbody"), QStringLiteral("one\ntwo"), std::nullopt, QStringLiteral("one two\nbody")},
        {"an empty title", QStringLiteral("a\nbody"), QString(), std::nullopt, QStringLiteral("\nbody")},
    };
    for (const Case& c : cases) {
        // Each case must set exactly one of title and body, since body is read unchecked when
        // title is absent. An empty QString still counts as a set title; only std::nullopt means
        // absent.
        const QString result = c.title ? NotesPageModel::textWithTitle(c.current, *c.title)
                                       : NotesPageModel::textWithBody(c.current, *c.body);
        EXPECT_EQ(result, c.expected) << c.name;
    }
    EXPECT_EQ(NotesPageModel::titlePart(QStringLiteral("\nbody")), QString());
    EXPECT_EQ(NotesPageModel::bodyPart(QStringLiteral("\nbody")), QStringLiteral("body"));
    EXPECT_EQ(NotesPageModel::bodyPart(QStringLiteral("word")), QString());

    const QDateTime edited(QDate(2026, 3, 12), QTime(15, 0), QTimeZone::utc());
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(NotesPageModel::editedLabel(edited, edited.addSecs(59), us), QStringLiteral("Edited just now"));
    // The label changes at 60 s exactly; 59 s is still "just now".
    EXPECT_EQ(NotesPageModel::editedLabel(edited, edited.addSecs(60), us), QStringLiteral("Edited 1 min. ago"));
    EXPECT_EQ(NotesPageModel::editedLabel(edited, edited.addSecs(7200), us), QStringLiteral("Edited 2 hr. ago"));
}

TEST_F(NotesPageTest, EditingThroughThePage)
{
    NotesStore& store = makeStore();
    const QString a = addNote(QStringLiteral("word"), false, 1);
    NotesPageModel& p = makePage();
    p.selectNote(a);
    EXPECT_TRUE(p.bodyPlaceholderVisible());
    p.setBody(QStringLiteral("x"));
    EXPECT_EQ(store.note(a)->text, QStringLiteral("word\nx"));
    EXPECT_FALSE(p.bodyPlaceholderVisible());
    p.setTitle(QStringLiteral("Pasted\ntitle"));
    EXPECT_EQ(p.titleText(), QStringLiteral("Pasted title"));
    // The text is now "Pasted title\nx": two words in the title and one in the body.
    EXPECT_EQ(p.words(), 3);
    EXPECT_EQ(p.readMinutesOfSelection(), 1);
    EXPECT_EQ(p.editedLabel(), QStringLiteral("Edited just now"));

    // The strip: today's bar is full height, the read-out sums the fortnight.
    const QVariantList bars = p.bars();
    ASSERT_EQ(bars.size(), 14);
    EXPECT_DOUBLE_EQ(bars.last().toMap().value("target").toDouble(), 22);
    EXPECT_DOUBLE_EQ(bars.last().toMap().value("opacity").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(bars.first().toMap().value("opacity").toDouble(), 0.12);
    // The sum over 14 days can be compared with today's figure alone because no other day has any
    // words, which is also why today's bar has the full height.
    EXPECT_EQ(p.readoutText(), QStringLiteral("%1 words · 14 days").arg(store.activity().value(dayKey(clock.wallNow().toLocalTime().date()))));
    p.setHoveredDay(13);
    EXPECT_TRUE(p.readoutText().startsWith(QStringLiteral("Today · ")));
    // When the pointer crosses between bars, the leave of the old one may arrive after the new one
    // is hovered. A leave therefore counts only if it names the hovered bar.
    p.leaveDay(12);   // another bar's leave: still hovered
    EXPECT_EQ(p.hoveredDay(), 13);
    p.leaveDay(13);
    EXPECT_EQ(p.hoveredDay(), -1);
    EXPECT_EQ(p.streakUnit(), QStringLiteral("day"));
}

} // namespace tindral::test
