#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <optional>

namespace tindral {

// One plain-text note. The title and the preview are read from the text; nothing else is
// kept beside it.
struct Note {
    QString id;          // upper-case UUID, made with the note, never changed
    QString text;        // the whole note as typed
    QDateTime createdAt;
    QDateTime updatedAt; // the last change of the text: the list's order
    bool pinned = false;

    // A fresh empty note made at `now`.
    static Note make(const QDateTime& now);
    // A new random id: the UUID's text in upper case without braces.
    static QString newID();

    // The first non-empty line, trimmed of spaces and tabs; "New note" when there is none or
    // it is empty once trimmed. Cut as a label shows it (shell/LabelText.h).
    QString title() const;
    // The lines after the first non-empty one, each trimmed, the empty ones dropped, joined
    // by single spaces; cut as a label shows it, the note read only that far.
    QString preview() const;
    // Empty once white space and line breaks are trimmed from both ends.
    bool isBlank() const;

    // The note's object in the notes file ("id", "text", "createdAt", "updatedAt",
    // "pinned"; dates as seconds since 2001); nothing unless every key has its type.
    static std::optional<Note> fromJson(const QJsonValue& value);

    bool operator==(const Note& other) const = default;
};

// The number of words: maximal runs of user-perceived characters (grapheme clusters) whose
// first code point is not white space.
qint64 wordCount(const QString& text);
qint64 wordCount(QStringView text);

// Empty once white space and line breaks are trimmed from both ends.
bool isBlankText(const QString& text);

// Where two texts differ, widened to whole lines: both agree before `begin` and from their
// ends back to `oldEnd` / `newEnd`; `begin` is 0 or just after a line feed, each end is its
// text's end or just after a line feed. Nothing composes, clusters or makes a word across a
// line feed, so a word count or a comparison of canonical forms need only read the lines
// between. Finding them reads the texts once, as fast as a comparison.
struct LineChange {
    qsizetype begin = 0;
    qsizetype oldEnd = 0;
    qsizetype newEnd = 0;
};
LineChange changedLines(QStringView before, QStringView after);
// The lines around an edit that replaced `removed` characters of `before` at `at` with
// `inserted` ones, read from the edit's place only: as changedLines has them, or wider. In
// lines longer than `narrowFrom` together, the words around the edit instead: cut where a
// space or tab meets a character that joins nothing before it, which no word, cluster or
// composition crosses either.
LineChange linesOfEdit(QStringView before, qsizetype at, qsizetype removed, qsizetype inserted,
                       qsizetype narrowFrom = 64 * 1024);
// wordCount(after) − wordCount(before), from the lines that changed only.
qint64 wordCountChange(const QString& before, const QString& after);
qint64 wordCountChange(QStringView before, QStringView after, const LineChange& lines);

// Texts that are canonically equivalent (the same once composed) are the same text. Only
// the lines where they differ are composed.
bool sameText(const QString& a, const QString& b);
// The same, for texts that agree outside `lines`.
bool sameText(QStringView a, QStringView b, const LineChange& lines);

// The name of a day in the activity record: "yyyy-MM-dd" of the local date.
QString dayKey(const QDate& date);

} // namespace tindral
