#pragma once

#include <QString>
#include <QStringView>

namespace tindral {

// Outside text as the interface lays it out. Titles, names, window classes, file names,
// previews and drafts come from the user's files and from other programs, in any size; a
// label lays out at most the first `labelTextLimit` UTF-16 units of one, cut at a character
// boundary and ended with "…". The text itself (in its store) is kept whole: only what a
// label is given is cut.
//
// The limit is far more than any label shows (a line of the widest page holds some 200
// characters), so a text that is cut looks as it would have, elided; it only keeps the text
// engine from shaping megabytes that nobody sees.
inline constexpr qsizetype labelTextLimit = 1000;

// `text` itself when it holds at most `limit` units; else its first `limit` units or fewer
// (never splitting a character: a surrogate pair or a grapheme cluster) followed by "…".
QString labelText(const QString& text, qsizetype limit = labelTextLimit);
// The same for a part of a longer text (no copy of the whole).
QString labelText(QStringView text, qsizetype limit = labelTextLimit);

// Outside text for one line of a label: cut as above, then made fit for one line
// (platform/OutsideText.h). The cut comes first, so a huge text is never read whole.
QString singleLineLabel(const QString& text, qsizetype limit = labelTextLimit);
// The same for a label of several lines (a copied text's preview).
QString multiLineLabel(const QString& text, qsizetype limit = labelTextLimit);

// True when labelText(text, limit) would cut `text`.
inline bool labelTextIsCut(QStringView text, qsizetype limit = labelTextLimit)
{
    return text.size() > limit;
}

} // namespace tindral
