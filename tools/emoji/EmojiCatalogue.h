#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tindral {

// The picker's tabs: the recents and favourites first, then the catalogue's nine categories.
enum class EmojiCategory { recents, smileys, people, nature, food, activity, travel, objects, symbols, flags };

inline constexpr int emojiCategoryCount = 10;

// Every case, in tab order.
const QList<EmojiCategory>& allEmojiCategories();
// "recents", "smileys" …: the case name.
QString emojiCategoryRawValue(EmojiCategory category);
// nullopt for a text that names no case.
std::optional<EmojiCategory> emojiCategoryFromRawValue(const QString& raw);
// "Recent & Favorites", "Smileys" …
QString emojiCategoryTitle(EmojiCategory category);
// The tab's symbol ("clock", "face.smiling" …).
QString emojiCategoryIcon(EmojiCategory category);

namespace emojicatalogue {

// A category's emoji in catalogue order; empty for the recents. Built once, on first use.
const QStringList& emoji(EmojiCategory category);

// One keyword of the search with the emoji it stands for, in the table's order.
struct Keyword {
    QString word;
    QStringList emoji;
};
const QList<Keyword>& keywords();
// The emoji of one keyword, by exact word; null when the word is no keyword.
const QStringList* keywordEmoji(const QString& word);

// Splits a text into its characters (extended grapheme clusters).
QStringList characters(const QString& text);

} // namespace emojicatalogue

} // namespace tindral
