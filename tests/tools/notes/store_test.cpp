#include "NotesFixture.h"

namespace tindral::test {

namespace {

QString today(VirtualScheduler& clock)
{
    return dayKey(clock.wallNow().toLocalTime().date());
}

} // namespace

using NotesStoreTest = NotesFixture;

// The title and the preview read the text's lines; words are runs of non-blank characters.
TEST(NoteText, TitlesPreviewsAndWordCounts)
{
    struct Case {
        QString text;
        QString title;
        QString preview;
    };
    const Case cases[] = {
        {QStringLiteral("\n\n  Groceries  \nmilk\n\n eggs "), QStringLiteral("Groceries"), QStringLiteral("milk eggs")},
        {QStringLiteral("   \nabc"), QStringLiteral("New note"), QStringLiteral("abc")},
        {QString(), QStringLiteral("New note"), QString()},
        {QStringLiteral("\tPlan\t\n\t a \n b"), QStringLiteral("Plan"), QStringLiteral("a b")},
    };
    for (const Case& c : cases) {
        Note note;
        note.text = c.text;
        EXPECT_EQ(note.title(), c.title) << c.text.toStdString();
        EXPECT_EQ(note.preview(), c.preview) << c.text.toStdString();
    }

    const std::pair<QString, qint64> words[] = {
        {QStringLiteral("a  b\tc\nd"), 4},
        {QString(), 0},
        {QStringLiteral("   "), 0},
        {QStringLiteral(" one "), 1},
        // Every kind of white space separates, the non-breaking one and the line separator too.
        {QStringLiteral("a\u00A0b\u2028c\u3000d\u0085e\u2029f\rg\fh"), 8},
        // A letter with a combining accent is one character, an emoji with a modifier too.
        {QStringLiteral("cafe\u0301 \U0001F44D\U0001F3FD ok"), 3},
        // A combining mark after a space belongs to the space's cluster, which is blank.
        {QStringLiteral("a \u0301b"), 2},
    };
    for (const auto& [text, count] : words)
        EXPECT_EQ(wordCount(text), count) << text.toStdString();

    EXPECT_TRUE(isBlankText(QStringLiteral(" \n\t\u2028")));
    EXPECT_FALSE(isBlankText(QStringLiteral(" x ")));
}

TEST_F(NotesStoreTest, UpdateChangesOnlyRealEditsAndTheRecordOnlyGrows)
{
    NotesStore& store = makeStore();
    const QString id = addNote(QString());
    const QString key = today(clock);

    // Two words in one go.
    store.update(id, QStringLiteral("two words"));
    EXPECT_EQ(store.activity().value(key), 2);
    EXPECT_TRUE(store.isSaving());
    settle();
    EXPECT_FALSE(store.isSaving());
    ASSERT_TRUE(store.lastSaved().has_value());

    // The same text, and a canonically equivalent one, change nothing: no time, no save.
    store.update(id, QStringLiteral("cafe\u0301"));
    settle();
    const QDateTime edited = store.notes().first().updatedAt;
    clock.advance(10);
    store.update(id, QStringLiteral("cafe\u0301"));
    store.update(id, QStringLiteral("caf\u00E9"));
    EXPECT_EQ(store.notes().first().updatedAt, edited);
    EXPECT_FALSE(store.hasPendingSave());
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(store.notes().first().text, QStringLiteral("cafe\u0301"));

    // Fewer words take nothing away; typing again adds only the growth.
    store.update(id, QStringLiteral("two words"));
    const qint64 before = store.activity().value(key);
    store.update(id, QStringLiteral("two"));
    EXPECT_EQ(store.activity().value(key), before);
    store.update(id, QStringLiteral("two words"));
    EXPECT_EQ(store.activity().value(key), before + 1);

    // Whoever hears of the record's growth finds the new text already in place (an editor
    // reading its text back must not get the old one).
    QStringList heard;
    QObject::connect(&store, &NotesStore::activityChanged, [&] { heard << store.note(id)->text; });
    store.update(id, QStringLiteral("two words more"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("two words more")});

    // An unknown id does nothing.
    store.update(QStringLiteral("NOPE"), QStringLiteral("x"));
    EXPECT_EQ(store.notes().size(), 1);
}

TEST_F(NotesStoreTest, TheEditedNoteTopsItsGroup)
{
    NotesStore& store = makeStore();
    const QString p1 = addNote(QStringLiteral("p1"), true, 10);
    const QString p2 = addNote(QStringLiteral("p2"), true, 20);
    const QString u1 = addNote(QStringLiteral("u1"), false, 30);
    const QString u2 = addNote(QStringLiteral("u2"), false, 40);
    ASSERT_EQ(texts(), (QStringList{"p1", "p2", "u1", "u2"}));

    store.update(u2, QStringLiteral("u2!"));
    EXPECT_EQ(texts(), (QStringList{"p1", "p2", "u2!", "u1"}));
    store.update(p2, QStringLiteral("p2!"));
    EXPECT_EQ(texts(), (QStringList{"p2!", "p1", "u2!", "u1"}));
    EXPECT_EQ(store.firstUnpinnedIndex(), 2);
    Q_UNUSED(p1);
    Q_UNUSED(u1);
}

TEST_F(NotesStoreTest, PinningResortsWithoutTouchingTheEditTime)
{
    NotesStore& store = makeStore();
    const QString a = addNote(QStringLiteral("a"), false, 10);
    addNote(QStringLiteral("b"), false, 10);   // same time as a: stays after it
    const QString c = addNote(QStringLiteral("c"), false, 20);
    const QDateTime cTime = store.note(c)->updatedAt;

    store.togglePin(c);
    EXPECT_EQ(texts(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(store.note(c)->updatedAt, cTime);
    EXPECT_TRUE(store.hasPendingSave());

    store.togglePin(c);
    EXPECT_EQ(texts(), (QStringList{"a", "b", "c"}));
    store.togglePin(a);
    store.togglePin(a);
    EXPECT_EQ(texts(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(store.note(c)->updatedAt, cTime);
}

TEST_F(NotesStoreTest, DeleteAndUndo)
{
    NotesStore& store = makeStore();
    const QString a = addNote(QStringLiteral("A"), false, 10);
    const QString b = addNote(QStringLiteral("B"), false, 20);
    const QString blank = addNote(QStringLiteral("  \n"), false, 30);
    const QString c = addNote(QStringLiteral("C"), true, 40);

    // A, then B within the window: only B comes back, in its place.
    store.deleteNote(a);
    ASSERT_TRUE(store.recentlyDeleted().has_value());
    clock.advance(3);
    store.deleteNote(b);
    EXPECT_EQ(store.recentlyDeleted()->id, b);
    // A blank note offers no undo and keeps B restorable.
    store.deleteNote(blank);
    EXPECT_EQ(store.recentlyDeleted()->id, b);
    // B's window runs 5 s from its own delete.
    clock.advance(4.9);
    ASSERT_TRUE(store.recentlyDeleted().has_value());
    const Note held = *store.recentlyDeleted();
    store.undoDelete();
    EXPECT_FALSE(store.recentlyDeleted().has_value());
    EXPECT_EQ(texts(), (QStringList{"C", "B"}));
    EXPECT_EQ(*store.note(b), held);
    store.undoDelete();   // nothing held: nothing happens
    EXPECT_EQ(texts(), (QStringList{"C", "B"}));

    // The window closes at 5 s exactly; an undo after it does nothing.
    store.deleteNote(c);
    clock.advance(4.99);
    EXPECT_TRUE(store.recentlyDeleted().has_value());
    clock.advance(0.01);
    EXPECT_FALSE(store.recentlyDeleted().has_value());
    store.undoDelete();
    EXPECT_EQ(texts(), (QStringList{"B"}));
}

TEST_F(NotesStoreTest, PruneEmpty)
{
    NotesStore& store = makeStore();
    const QString x = addNote(QStringLiteral(" "), false, 1);
    addNote(QStringLiteral("keep"), false, 2);
    addNote(QString(), false, 3);
    settle();

    store.pruneEmpty(x);
    EXPECT_EQ(texts(), (QStringList{" ", "keep"}));
    settle();

    store.pruneEmpty(std::nullopt);
    EXPECT_EQ(texts(), (QStringList{"keep"}));
    settle();

    // Nothing to remove: no save.
    store.pruneEmpty(std::nullopt);
    EXPECT_FALSE(store.hasPendingSave());
    EXPECT_FALSE(store.isSaving());
}

TEST_F(NotesStoreTest, StreaksAndTheActivitySeries)
{
    const QDate day0 = clock.wallNow().toLocalTime().date();
    struct Case {
        QList<qint64> lastDays;   // today first
        int streak;
    };
    const Case cases[] = {
        {{0, 3, 5, 0, 4}, 2},
        {{2, 0, 7}, 1},
        {{0, 0, 9}, 0},
        {{1, 1, 1}, 3},
        {{}, 0},
    };
    for (const Case& c : cases) {
        QByteArray activity;
        for (qsizetype i = 0; i < c.lastDays.size(); ++i) {
            if (c.lastDays.at(i) == 0)
                continue;
            activity += (activity.isEmpty() ? "" : ",") + ("\"" + dayKey(day0.addDays(-i)).toUtf8() + "\":") +
                        QByteArray::number(c.lastDays.at(i));
        }
        writeFile("{\"notes\":[],\"activity\":{" + activity + "}}");
        NotesStore& store = makeStore();
        EXPECT_EQ(store.streak(), c.streak) << "case with " << c.lastDays.size() << " days, streak " << c.streak;
    }

    // Sixty days of writing, today included, is the longest streak; without today, 59.
    QByteArray all;
    for (int i = 0; i < 70; ++i)
        all += (all.isEmpty() ? "" : ",") + ("\"" + dayKey(day0.addDays(-i)).toUtf8() + "\":1");
    writeFile("{\"notes\":[],\"activity\":{" + all + "}}");
    EXPECT_EQ(makeStore().streak(), 60);

    writeFile("{\"notes\":[],\"activity\":{\"" + dayKey(day0.addDays(-2)).toUtf8() + "\":7}}");
    NotesStore& store = makeStore();
    const QList<WritingDay> series = store.activitySeries(14);
    ASSERT_EQ(series.size(), 14);
    EXPECT_EQ(series.last().date, day0);
    EXPECT_EQ(series.first().date, day0.addDays(-13));
    for (qsizetype i = 0; i < series.size(); ++i)
        EXPECT_EQ(series.at(i).words, i == 11 ? 7 : 0) << i;
    EXPECT_TRUE(store.activitySeries(0).isEmpty());
}

} // namespace tindral::test
