#pragma once

#include "EmojiCatalogue.h"

#include "platform/SharedInstance.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace tindral {

// The emoji picker's model: the emoji the user copied lately (recents), the ones starred
// (favorites) and the chosen skin tone, each kept under its settings key; with the
// catalogue's search, the readable names and the skin tones. Lives on the main thread.
//
// The keys are read once, when the store is made; every change writes the whole new value
// of its key at once. Recents and favourites hold the catalogue form (without a tone).
class EmojiStore : public QObject, public SharedInstance<EmojiStore> {
    Q_OBJECT
    Q_PROPERTY(QStringList recents READ recents WRITE setRecents NOTIFY recentsChanged)
    Q_PROPERTY(QStringList favorites READ favorites NOTIFY favoritesChanged)
    Q_PROPERTY(qint64 skinTone READ skinTone WRITE setSkinTone NOTIFY skinToneChanged)
public:
    static constexpr int maxRecents = 24;

    explicit EmojiStore(QObject* parent = nullptr);

    const QStringList& recents() const { return m_recents; }
    // Replaces the list; the caller writes the key (the page's "Clear Recents").
    void setRecents(const QStringList& recents);
    const QStringList& favorites() const { return m_favorites; }
    qint64 skinTone() const { return m_skinTone; }
    // Any value is kept as it is; one outside 1 to 5 means no tone.
    void setSkinTone(qint64 tone);

    // A category's catalogue list; empty for the recents.
    static const QStringList& emoji(EmojiCategory category);
    // The matching emoji in ranked order: the exact keyword, the names (those that begin with
    // the first word, then those with a word that begins with it, then the rest), then the
    // keywords the word begins. Empty without words.
    static QStringList search(const QString& query);
    // 0, 1 or 2 by how the first token meets the name; nullopt when a token is not in it.
    static std::optional<int> matchScore(const QString& emoji, const QStringList& tokens);
    // A readable name ("Grinning face", "Flag: United States"), made afresh.
    static QString displayName(const QString& emoji);
    // The same, made once per emoji and kept for the run.
    static QString cachedDisplayName(const QString& emoji);
    // Index 0 is empty, 1 to 5 the Fitzpatrick modifiers.
    static const QStringList& skinToneModifiers();
    // The emoji with the tone's modifier when it is a single base that takes one; else as it is.
    QString applySkinTone(const QString& emoji, std::optional<qint64> tone = std::nullopt) const;
    static QString applySkinTone(const QString& emoji, qint64 tone);

    // Puts the toned emoji on the clipboard as plain text and moves the emoji to the front of
    // the recents; returns the text copied.
    QString copy(const QString& emoji);
    void toggleFavorite(const QString& emoji);
    void removeRecent(const QString& emoji);

signals:
    void recentsChanged();
    void favoritesChanged();
    void skinToneChanged();

private:
    QStringList m_recents;
    QStringList m_favorites;
    qint64 m_skinTone = 0;
};

} // namespace tindral
