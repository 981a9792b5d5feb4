/*
 * Keeps the recents, the favourites and the skin tone in memory, read from the settings at
 * construction, and answers searches and names from the catalogue and ICU's character names. A
 * change sets the member, signals, then writes the setting; setRecents() stops before the write,
 * so its callers add it. Entries are stored as handed in, and applySkinTone() adds the tone only
 * when an emoji is shown or copied. Searching goes by the names from cachedDisplayName(), so the
 * first search also pays for making them.
 */
#include "EmojiStore.h"

#include "EmojiSettings.h"

#include "platform/Pasteboard.h"

#include <QHash>
#include <QMimeData>
#include <QSet>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tindral {

namespace {

// A stored list as it is, less the repeats (the first of each kept): the grid tells its
// cells apart by their text.
QStringList withoutRepeats(const QStringList& list)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& e : list)
        if (!seen.contains(e)) {
            seen.insert(e);
            out.append(e);
        }
    return out;
}

QString characterName(char32_t scalar)
{
    char buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(UChar32(scalar), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
    // A character without a name gives length 0, and displayName() then skips it.
    if (U_FAILURE(status) || length <= 0)
        return {};
    return QString::fromLatin1(buffer, std::min<int32_t>(length, sizeof buffer));
}

bool isIgnoredName(const QString& name)
{
    // These parts only shape the emoji before them. Left in, a toned thumbs up would read "Thumbs
    // up sign emoji modifier fitzpatrick type-4".
    return name == QLatin1String("VARIATION SELECTOR-16") || name == QLatin1String("ZERO WIDTH JOINER") ||
           name == QLatin1String("COMBINING ENCLOSING KEYCAP") || name.startsWith(QLatin1String("EMOJI MODIFIER"));
}

QString regionName(const QString& code)
{
    // A locale with a country and no language, enough to ask for the country's name in the user's
    // default language. If there is none, the two-letter code stands in.
    const icu::Locale region("", code.toLatin1().constData());
    icu::UnicodeString name;
    region.getDisplayCountry(icu::Locale::getDefault(), name);
    if (name.isBogus() || name.isEmpty())
        return code;
    return QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
}

constexpr char16_t variationSelector16 = 0xFE0F;

// The name cache: the main thread's alone.
QHash<QString, QString>& nameCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

} // namespace

EmojiStore::EmojiStore(QObject* parent) : QObject(parent)
{
    m_recents = withoutRepeats(read(keys::emojiRecents));
    m_favorites = withoutRepeats(read(keys::emojiFavorites));
    m_skinTone = read(keys::emojiSkinTone);
}

void EmojiStore::setRecents(const QStringList& recents)
{
    if (recents == m_recents)
        return;
    m_recents = recents;
    emit recentsChanged();
}

// Takes a tone out of range as it is: applySkinTone() treats whatever lies outside 1 to 5 as no
// tone.
void EmojiStore::setSkinTone(qint64 tone)
{
    const bool changed = tone != m_skinTone;
    m_skinTone = tone;
    if (changed)
        emit skinToneChanged();
    write(keys::emojiSkinTone, tone);
}

const QStringList& EmojiStore::emoji(EmojiCategory category)
{
    return emojicatalogue::emoji(category);
}

QStringList EmojiStore::search(const QString& query)
{
    // Only the space separates words; tabs and other white space are part of a word.
    const QStringList tokens = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return {};

    // Matches come in falling order of closeness: the exact keyword, then names by score, then
    // keywords that begin with the word. An emoji found twice keeps its earlier place. Queries of
    // several words use the names alone.
    QStringList result;
    QSet<QString> emitted;
    const auto emitOne = [&](const QString& e) {
        if (!emitted.contains(e)) {
            emitted.insert(e);
            result.append(e);
        }
    };

    if (tokens.size() == 1)
        if (const QStringList* exact = emojicatalogue::keywordEmoji(tokens.first()))
            for (const QString& e : *exact)
                emitOne(e);

    // Three buckets by score keep catalogue order within each: a stable sort by score.
    QStringList byScore[3];
    // The score is used as an index, so matchScore() has to stay within 0 to 2.
    for (EmojiCategory category : allEmojiCategories())
        for (const QString& e : emojicatalogue::emoji(category))
            if (const std::optional<int> score = matchScore(e, tokens))
                byScore[*score].append(e);
    for (const QStringList& bucket : byScore)
        for (const QString& e : bucket)
            emitOne(e);

    if (tokens.size() == 1) {
        const QString& word = tokens.first();
        // The length test leaves out the exact keyword, which was handled at the top.
        for (const emojicatalogue::Keyword& k : emojicatalogue::keywords())
            if (k.word.size() > word.size() && k.word.startsWith(word))
                for (const QString& e : k.emoji)
                    emitOne(e);
    }
    return result;
}

std::optional<int> EmojiStore::matchScore(const QString& emoji, const QStringList& tokens)
{
    if (tokens.isEmpty())
        return std::nullopt;
    // The name is lowered and compared case-sensitively, so tokens must come in lower case, as
    // search() makes them.
    const QString name = cachedDisplayName(emoji).toLower();
    for (const QString& token : tokens)
        if (!name.contains(token, Qt::CaseSensitive))
            return std::nullopt;
    // All tokens must occur, but the first alone sets the score. For "grinning face", "grin" gives
    // 0, "face" gives 1 and "inning" gives 2.
    const QString& first = tokens.first();
    if (name.startsWith(first))
        return 0;
    qsizetype start = 0;
    // Runs one step past the end to close the last word. In "flag: japan" the colon closes "flag",
    // the space after it closes an empty word that is skipped, and the end closes "japan".
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name.at(i) == QLatin1Char(' ') || name.at(i) == QLatin1Char(':')) {
            if (i > start && QStringView(name).mid(start, i - start).startsWith(first))
                return 1;
            start = i + 1;
        }
    }
    return 2;
}

QString EmojiStore::displayName(const QString& emoji)
{
    const QList<uint> scalars = emoji.toUcs4();
    QString region;
    // Regional indicators map to the letters A to Z: 0x1F1E6 less 0x1F1A5 is 0x41, "A". U+1F1EF
    // U+1F1F5 gives "JP".
    for (uint s : scalars)
        if (s >= 0x1F1E6 && s <= 0x1F1FF)
            region.append(QChar(char16_t(s - 0x1F1A5)));
    if (region.size() == 2)
        return QStringLiteral("Flag: ") + regionName(region);

    QStringList names;
    for (uint s : scalars) {
        const QString name = characterName(char32_t(s));
        if (name.isEmpty() || isIgnoredName(name))
            continue;
        names.append(name);
    }
    QString joined = names.join(QLatin1Char(' '));
    // The replacements match upper case, so they must come before the change of case below.
    joined.replace(QLatin1String("HEAVY BLACK HEART"), QLatin1String("RED HEART"));
    joined.replace(QLatin1String("WHITE HEAVY CHECK MARK"), QLatin1String("CHECK MARK BUTTON"));
    if (joined.isEmpty())
        return QStringLiteral("Emoji");
    // The first character upper case, the rest lower case (all names are ASCII).
    return joined.left(1).toUpper() + joined.mid(1).toLower();
}

QString EmojiStore::cachedDisplayName(const QString& emoji)
{
    QHash<QString, QString>& cache = nameCache();
    const auto it = cache.constFind(emoji);
    if (it != cache.constEnd())
        return *it;
    const QString name = displayName(emoji);
    cache.insert(emoji, name);
    return name;
}

// The place in the list is the tone number, with an empty string at 0 for no tone.
const QStringList& EmojiStore::skinToneModifiers()
{
    static const QStringList modifiers = {
        QString(),
        QString::fromUcs4(U"\U0001F3FB"),
        QString::fromUcs4(U"\U0001F3FC"),
        QString::fromUcs4(U"\U0001F3FD"),
        QString::fromUcs4(U"\U0001F3FE"),
        QString::fromUcs4(U"\U0001F3FF"),
    };
    return modifiers;
}

QString EmojiStore::applySkinTone(const QString& emoji, std::optional<qint64> tone) const
{
    return applySkinTone(emoji, tone.value_or(m_skinTone));
}

QString EmojiStore::applySkinTone(const QString& emoji, qint64 tone)
{
    if (tone < 1 || tone > 5)
        return emoji;
    // The modifier takes the selector's place: U+270C U+FE0F with tone 3 becomes U+270C U+1F3FD.
    // Flags and joined sequences have more than one scalar and return unchanged, selector
    // included.
    QString base = emoji;
    base.remove(QChar(variationSelector16));
    const QList<uint> scalars = base.toUcs4();
    if (scalars.size() == 1 && u_hasBinaryProperty(UChar32(scalars.first()), UCHAR_EMOJI_MODIFIER_BASE))
        return base + skinToneModifiers().at(int(tone));
    return emoji;
}

QString EmojiStore::copy(const QString& emoji)
{
    const QString text = applySkinTone(emoji);
    auto* mime = new QMimeData;
    mime->setText(text);
    Pasteboard::shared().write(mime);

    // The recents keep the emoji as given, not the toned text, so a later change of tone applies
    // to them too. Removing before prepending moves a repeat to the front, and the cut drops the
    // oldest.
    QStringList recents = m_recents;
    recents.removeAll(emoji);
    recents.prepend(emoji);
    if (recents.size() > maxRecents)
        recents.resize(maxRecents);
    setRecents(recents);
    write(keys::emojiRecents, m_recents);
    return text;
}

void EmojiStore::toggleFavorite(const QString& emoji)
{
    if (m_favorites.contains(emoji))
        m_favorites.removeAll(emoji);
    else
        m_favorites.prepend(emoji);
    // Listeners run before the setting is written, so they must read the store and not the
    // setting.
    emit favoritesChanged();
    write(keys::emojiFavorites, m_favorites);
}

void EmojiStore::removeRecent(const QString& emoji)
{
    QStringList recents = m_recents;
    recents.removeAll(emoji);
    // An emoji that is not in the list leaves it equal, and setRecents() then sends no signal.
    setRecents(recents);
    write(keys::emojiRecents, m_recents);
}

} // namespace tindral
