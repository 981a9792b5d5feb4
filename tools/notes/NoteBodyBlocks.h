#pragma once

#include <QList>
#include <QStringView>

namespace tindral {

// A note's body cut into blocks, the pieces its editor lays out one by one: each block is one
// line, or a part of at most `maxBlock` characters of a longer line (cut after a space when
// there is one near the end). So the editor lays out the blocks in view only, and even a
// line of megabytes is laid out a block at a time. An edit re-reads only the lines it
// touched; the blocks after them move along.
class NoteBodyBlocks {
public:
    static constexpr qsizetype maxBlock = 2048;

    NoteBodyBlocks() { rebuild({}); }
    void rebuild(QStringView text);
    // `text` is the new text, where `removed` characters at `at` became `inserted` ones.
    void edited(QStringView text, qsizetype at, qsizetype removed, qsizetype inserted);

    qsizetype count() const { return m_starts.size(); }
    qsizetype start(qsizetype block) const { return m_starts.at(block); }
    // Where the block's text ends: before its line feed, or where the next block begins.
    qsizetype end(qsizetype block) const { return m_ends.at(block); }
    // The block ends with a line feed (not at a cut of a long line, nor at the text's end).
    bool endsLine(qsizetype block) const { return block + 1 < count() && m_ends.at(block) < m_starts.at(block + 1); }
    // The block that holds position `pos` (a position at a cut belongs to the later block).
    qsizetype blockAt(qsizetype pos) const;
    qsizetype textSize() const { return m_size; }

private:
    // Blocks of `text` from `from` (the start of a line or of a cut) until a line that ends
    // with a line feed at or after `stop`, or the text's end.
    void scan(QStringView text, qsizetype from, qsizetype stop, QList<qsizetype>& starts, QList<qsizetype>& ends) const;

    QList<qsizetype> m_starts;
    QList<qsizetype> m_ends;
    qsizetype m_size = 0;
};

} // namespace tindral
