/*
 * Pins down the built-in emoji tables: how many characters each category holds, the order at
 * chosen places, the search keywords and the names of the categories. The figures are written out
 * by hand, so a deliberate change to a table needs the matching change here. Code points are
 * spelled as escapes because joiners and selectors cannot be seen in an editor.
 */
#include "TestSupport.h"

#include "tools/emoji/EmojiCatalogue.h"
#include "tools/emoji/EmojiStore.h"

#include <QSet>

namespace tindral::test {

// Every category's characters and UTF-8 bytes, with no emoji twice in one category: the
// joined sequences (🧑‍💻, 🐻‍❄️, ❤️‍🔥, 🏳️‍🌈 …) must stay whole.
TEST(EmojiCatalogue, CategoriesHoldTheirCharactersWithoutRepeats)
{
    struct Row {
        EmojiCategory category;
        int characters;
        int bytes;
    };
    // The two figures catch different damage. A sequence split in two raises the character count,
    // while a lost joiner leaves the count alone but takes 3 bytes away. The person at a computer,
    // for example, is one entry of 4 + 3 + 4 = 11 bytes.
    const Row rows[] = {
        {EmojiCategory::smileys, 123, 498}, {EmojiCategory::people, 141, 652},   {EmojiCategory::nature, 189, 832},
        {EmojiCategory::food, 123, 500},    {EmojiCategory::activity, 78, 334},  {EmojiCategory::travel, 128, 597},
        {EmojiCategory::objects, 219, 1029}, {EmojiCategory::symbols, 280, 1377}, {EmojiCategory::flags, 71, 574},
    };
    int total = 0;
    for (const Row& row : rows) {
        const QStringList& list = EmojiStore::emoji(row.category);
        // Names the category in a failure, which the loop alone would not reveal.
        SCOPED_TRACE(emojiCategoryRawValue(row.category).toStdString());
        EXPECT_EQ(list.size(), row.characters);
        EXPECT_EQ(list.join(QString()).toUtf8().size(), row.bytes);
        EXPECT_EQ(QSet<QString>(list.cbegin(), list.cend()).size(), list.size());
        total += int(list.size());
    }
    EXPECT_EQ(total, 1352);
    // Recents has no built-in characters, so it adds nothing to the total.
    EXPECT_TRUE(EmojiStore::emoji(EmojiCategory::recents).isEmpty());

    const QStringList& people = EmojiStore::emoji(EmojiCategory::people);
    // Counts whole entries equal to the lone person. Had the joined sequences been split, their
    // first parts would raise this above 1.
    EXPECT_EQ(people.count(QString::fromUcs4(U"\U0001F9D1")), 1);
    EXPECT_TRUE(people.contains(QString::fromUcs4(U"\U0001F9D1\u200D\U0001F4BB")));
    EXPECT_TRUE(people.contains(QString::fromUcs4(U"\U0001F9D1\u200D\u2695\uFE0F")));
    const QStringList& symbols = EmojiStore::emoji(EmojiCategory::symbols);
    // Fixed positions show that the order is kept too, with selector and joiner still inside the
    // entry.
    EXPECT_EQ(symbols.at(10), QString::fromUcs4(U"\u2764\uFE0F\u200D\U0001F525"));
    EXPECT_EQ(symbols.at(11), QString::fromUcs4(U"\u2764\uFE0F\u200D\U0001FA79"));
    const QStringList& flags = EmojiStore::emoji(EmojiCategory::flags);
    EXPECT_EQ(flags.at(4), QString::fromUcs4(U"\U0001F3F3\uFE0F\u200D\U0001F308"));
    EXPECT_EQ(flags.at(6), QString::fromUcs4(U"\U0001F3F4\u200D\u2620\uFE0F"));
    // A flag made of two regional indicators is one entry, not two letters.
    EXPECT_EQ(flags.last(), QString::fromUcs4(U"\U0001F1FB\U0001F1F3"));
}

TEST(EmojiCatalogue, KeywordsAndCategoryNames)
{
    const QList<emojicatalogue::Keyword>& keywords = emojicatalogue::keywords();
    // An assertion, because first and last need a list that is not empty.
    ASSERT_EQ(keywords.size(), 48);
    EXPECT_EQ(keywords.first().word, QStringLiteral("lol"));
    EXPECT_EQ(keywords.last().word, QStringLiteral("laugh"));
    const QString coder = QString::fromUcs4(U"\U0001F9D1\u200D\U0001F4BB");
    // The lookup returns a pointer that is null for a word that is no keyword, as "ha" shows
    // below, so it is checked before use.
    ASSERT_NE(emojicatalogue::keywordEmoji(QStringLiteral("work")), nullptr);
    EXPECT_EQ(emojicatalogue::keywordEmoji(QStringLiteral("work"))->at(1), coder);
    EXPECT_EQ(emojicatalogue::keywordEmoji(QStringLiteral("code"))->first(), coder);
    EXPECT_EQ(emojicatalogue::keywordEmoji(QStringLiteral("code"))->size(), 4);
    EXPECT_EQ(emojicatalogue::keywordEmoji(QStringLiteral("love"))->size(), 6);
    EXPECT_EQ(emojicatalogue::keywordEmoji(QStringLiteral("ha")), nullptr);
    for (const emojicatalogue::Keyword& k : keywords) {
        EXPECT_GE(k.emoji.size(), 1);
        EXPECT_LE(k.emoji.size(), 6);
    }

    // The nine categories counted above, and recents.
    EXPECT_EQ(allEmojiCategories().size(), 10);
    EXPECT_EQ(emojiCategoryTitle(EmojiCategory::recents), QStringLiteral("Recent & Favorites"));
    EXPECT_EQ(emojiCategoryIcon(EmojiCategory::food), QStringLiteral("fork.knife"));
    EXPECT_EQ(emojiCategoryFromRawValue(QStringLiteral("flags")), EmojiCategory::flags);
    // The lookup is case-sensitive and gives no value, rather than a default category, for an
    // unknown name.
    EXPECT_EQ(emojiCategoryFromRawValue(QStringLiteral("Flags")), std::nullopt);
}

} // namespace tindral::test
