#include "TestSupport.h"
#include "support/FakePasteboard.h"

#include "tools/emoji/EmojiSettings.h"
#include "tools/emoji/EmojiStore.h"

#include <QSet>
#include <unicode/locid.h>

namespace tindral::test {

namespace {

QString u(const char32_t* points)
{
    return QString::fromUcs4(points);
}

class EmojiStoreTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        FakePasteboard::setShared(&pasteboard);
    }
    void TearDown() override
    {
        FakePasteboard::setShared(nullptr);
        ShellFixture::TearDown();
    }
    QString clipboardText() const { return QString::fromUtf8(pasteboard.contents().value(QStringLiteral("text/plain"))); }
    FakePasteboard pasteboard;
};

} // namespace

TEST(EmojiSearch, RanksKeywordsThenNamesThenKeywordPrefixes)
{
    EXPECT_TRUE(EmojiStore::search(QString()).isEmpty());
    EXPECT_TRUE(EmojiStore::search(QStringLiteral("   ")).isEmpty());

    const QStringList lol = EmojiStore::search(QStringLiteral("LOL"));
    ASSERT_GE(lol.size(), 4);
    EXPECT_EQ(lol.mid(0, 4), (QStringList{u(U"\U0001F602"), u(U"\U0001F923"), u(U"\U0001F606"), u(U"\U0001F639")}));

    // Two words: names only, each containing both.
    EXPECT_EQ(EmojiStore::search(QStringLiteral("red heart")),
              (QStringList{u(U"\u2764\uFE0F"), u(U"\u2764\uFE0F\u200D\U0001F525"), u(U"\u2764\uFE0F\u200D\U0001FA79")}));

    // "flag": the flag in hole (activity) and the region flags share score 0 in catalogue
    // order, ahead of the names with a word "flag…".
    const QStringList flag = EmojiStore::search(QStringLiteral("flag"));
    const QString inHole = u(U"\u26F3\uFE0F");
    const QString us = u(U"\U0001F1FA\U0001F1F8");
    const QString chequered = u(U"\U0001F3C1");
    ASSERT_TRUE(flag.contains(inHole) && flag.contains(us) && flag.contains(chequered));
    EXPECT_EQ(flag.first(), inHole);
    EXPECT_LT(flag.indexOf(us), flag.indexOf(chequered));
    EXPECT_EQ(EmojiStore::matchScore(us, {QStringLiteral("flag")}), 0);
    EXPECT_EQ(EmojiStore::matchScore(inHole, {QStringLiteral("flag")}), 0);
    EXPECT_EQ(EmojiStore::matchScore(chequered, {QStringLiteral("flag")}), 1);

    // "ha": names first (🥳 among them), then "haha" and "happy"; nothing twice.
    const QStringList ha = EmojiStore::search(QStringLiteral("ha"));
    EXPECT_EQ(QSet<QString>(ha.cbegin(), ha.cend()).size(), ha.size());
    EXPECT_EQ(ha.count(u(U"\U0001F604")), 1);
    EXPECT_EQ(ha.count(u(U"\U0001F973")), 1);
    // The keyword prefixes come in the table's order: "haha" (its 😂 first) before "happy".
    EXPECT_LT(ha.indexOf(u(U"\U0001F973")), ha.indexOf(u(U"\U0001F602")));
    EXPECT_EQ(ha.mid(ha.size() - 6), (QStringList{u(U"\U0001F602"), u(U"\U0001F923"), u(U"\U0001F606"), u(U"\U0001F604"),
                                                  u(U"\U0001F600"), u(U"\U0001F60A")}))
        << "haha, then happy less what was emitted before";

    // "heart": the keyword first; "hea" finds the keyword "heart" after the names.
    const QStringList heart = EmojiStore::search(QStringLiteral("heart"));
    EXPECT_EQ(heart.mid(0, 3), (QStringList{u(U"\u2764\uFE0F"), u(U"\U0001F496"), u(U"\U0001F495")}));
    // A tab is part of a word, not a separator.
    EXPECT_TRUE(EmojiStore::search(QStringLiteral("red\theart")).isEmpty());
    // "party" finds 🥳 first.
    EXPECT_EQ(EmojiStore::search(QStringLiteral("party")).first(), u(U"\U0001F973"));
}

TEST(EmojiNames, ComeFromTheCharacterNames)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    struct Row {
        const char32_t* emoji;
        const char* name;
    };
    const Row rows[] = {
        {U"\U0001F600", "Grinning face"},
        {U"\u2764\uFE0F", "Red heart"},
        {U"\u2705", "Check mark button"},
        {U"#\uFE0F\u20E3", "Number sign"},
        {U"\U0001F9D1\u200D\U0001F4BB", "Adult personal computer"},
        {U"\U0001F44D\U0001F3FD", "Thumbs up sign"},
        {U"\U0001F1FA\U0001F1F8", "Flag: United States"},
        {U"\U0001F1FD\U0001F1FD", "Flag: XX"},
        {U"\uFE0F", "Emoji"},
        {U"\U0001F973", "Face with party horn and party hat"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EmojiStore::displayName(u(row.emoji)), QString::fromUtf8(row.name));
    EXPECT_EQ(EmojiStore::cachedDisplayName(u(U"\U0001F600")), QStringLiteral("Grinning face"));
}

TEST(EmojiSkinTone, OnlySingleBasesTakeATone)
{
    struct Row {
        const char32_t* emoji;
        qint64 tone;
        const char32_t* expected;
    };
    const Row rows[] = {
        {U"\u270C\uFE0F", 3, U"\u270C\U0001F3FD"},
        {U"\U0001F44D", 2, U"\U0001F44D\U0001F3FC"},
        {U"\U0001F44D", 5, U"\U0001F44D\U0001F3FF"},
        {U"\U0001F9D1\u200D\U0001F4BB", 3, U"\U0001F9D1\u200D\U0001F4BB"},
        {U"#\uFE0F\u20E3", 3, U"#\uFE0F\u20E3"},
        {U"\U0001F1FA\U0001F1F8", 3, U"\U0001F1FA\U0001F1F8"},
        {U"\U0001F44D\U0001F3FD", 1, U"\U0001F44D\U0001F3FD"},
        {U"\u2764\uFE0F", 3, U"\u2764\uFE0F"},
        {U"\u270C\uFE0F", 0, U"\u270C\uFE0F"},
        {U"\u270C\uFE0F", 7, U"\u270C\uFE0F"},
        {U"\U0001F44D", -1, U"\U0001F44D"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EmojiStore::applySkinTone(u(row.emoji), row.tone), u(row.expected)) << row.tone;
}

TEST_F(EmojiStoreTest, CopyKeepsRecentsAndPersists)
{
    EmojiStore emoji;
    emoji.setSkinTone(2);
    const QString thumbs = u(U"\U0001F44D");
    EXPECT_EQ(emoji.copy(thumbs), u(U"\U0001F44D\U0001F3FC"));
    EXPECT_EQ(clipboardText(), u(U"\U0001F44D\U0001F3FC"));
    EXPECT_EQ(emoji.recents(), QStringList{thumbs});
    EXPECT_EQ(read(keys::emojiRecents), QStringList{thumbs});

    // 25 distinct copies keep the newest 24; a copy again moves to the front.
    const QStringList& smileys = EmojiStore::emoji(EmojiCategory::smileys);
    for (int i = 0; i < 24; ++i)
        emoji.copy(smileys.at(i));
    EXPECT_EQ(emoji.recents().size(), 24);
    EXPECT_FALSE(emoji.recents().contains(thumbs));
    emoji.copy(smileys.at(5));
    EXPECT_EQ(emoji.recents().first(), smileys.at(5));
    EXPECT_EQ(emoji.recents().count(smileys.at(5)), 1);
    EXPECT_EQ(read(keys::emojiRecents), emoji.recents());

    emoji.removeRecent(smileys.at(5));
    EXPECT_FALSE(read(keys::emojiRecents).contains(smileys.at(5)));

    // Two toggles restore the favourites; toggling a favourite twice moves it to the front.
    emoji.toggleFavorite(smileys.at(0));
    emoji.toggleFavorite(smileys.at(1));
    EXPECT_EQ(emoji.favorites(), (QStringList{smileys.at(1), smileys.at(0)}));
    emoji.toggleFavorite(smileys.at(2));
    emoji.toggleFavorite(smileys.at(2));
    EXPECT_EQ(emoji.favorites(), (QStringList{smileys.at(1), smileys.at(0)}));
    emoji.toggleFavorite(smileys.at(0));
    emoji.toggleFavorite(smileys.at(0));
    EXPECT_EQ(emoji.favorites(), (QStringList{smileys.at(0), smileys.at(1)}));
    EXPECT_EQ(read(keys::emojiFavorites), emoji.favorites());

    // A tone outside 1 to 5 is kept as it is and tones nothing.
    emoji.setSkinTone(7);
    EXPECT_EQ(read(keys::emojiSkinTone), 7);
    EXPECT_EQ(emoji.copy(thumbs), thumbs);

    // A new store reads all three back.
    EmojiStore again;
    EXPECT_EQ(again.recents(), emoji.recents());
    EXPECT_EQ(again.favorites(), emoji.favorites());
    EXPECT_EQ(again.skinTone(), 7);
}

TEST_F(EmojiStoreTest, StoredRepeatsAreDroppedOnLoadWithoutRewriting)
{
    const QString a = u(U"\U0001F600"), b = u(U"\U0001F44D"), c = QStringLiteral("<b>x</b>");
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many.append(EmojiStore::emoji(EmojiCategory::food).at(i));
    write(keys::emojiRecents, QStringList{a, b, a, c, b} + many);
    write(keys::emojiFavorites, QStringList{b, b, a});
    EmojiStore emoji;
    // Taken as they are (outside text, more than 24), less the repeats, first kept.
    EXPECT_EQ(emoji.recents(), (QStringList{a, b, c} + many));
    EXPECT_EQ(emoji.favorites(), (QStringList{b, a}));
    EXPECT_EQ(read(keys::emojiFavorites), (QStringList{b, b, a}));
    // The next copy cuts the recents to 24.
    emoji.copy(a);
    EXPECT_EQ(emoji.recents().size(), 24);
    EXPECT_EQ(emoji.recents().mid(0, 3), (QStringList{a, b, c}));
}

} // namespace tindral::test
