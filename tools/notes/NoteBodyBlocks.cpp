/*
 * Keeps a text as consecutive blocks in two parallel lists, starts and ends, with the starts
 * ascending so that a position is found by binary search. One scanner serves both a full read and
 * the re-read after an edit. An edit keeps the blocks before the touched lines, scans those lines
 * anew and shifts the blocks behind them by the change in length.
 */
#include "NoteBodyBlocks.h"

#include <algorithm>

namespace tindral {

namespace {
// A long line is cut after a space or tab this near the block's limit, else at the limit.
constexpr qsizetype cutReach = 256;
} // namespace

void NoteBodyBlocks::scan(QStringView text, qsizetype from, qsizetype stop, QList<qsizetype>& starts,
                          QList<qsizetype>& ends) const
{
    const qsizetype n = text.size();
    qsizetype s = from;
    for (;;) {
        const qsizetype limit = std::min(n, s + maxBlock);
        const qsizetype lf = text.mid(s, limit - s).indexOf(QLatin1Char('\n'));
        if (lf >= 0) {
            starts.push_back(s);
            ends.push_back(s + lf);
            // A line feed at the very end still yields an empty last block: "a\n" gives 0–1 and
            // 2–2.
            s += lf + 1;
            if (s - 1 >= stop)
                return;
            continue;
        }
        if (limit == n) {
            starts.push_back(s);
            ends.push_back(n);
            return;
        }
        qsizetype cut = limit;
        // From 0 with the limit at 2048, a space at 2000 cuts at 2001, so the space stays in the
        // earlier block.
        for (qsizetype k = limit; k > limit - cutReach && k > s + 1; --k) {
            const QChar c = text.at(k - 1);
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                cut = k;
                break;
            }
        }
        if (cut == limit && text.at(cut - 1).isHighSurrogate())
            --cut;   // a character is never split
        starts.push_back(s);
        ends.push_back(cut);
        s = cut;
    }
}

void NoteBodyBlocks::rebuild(QStringView text)
{
    m_starts.clear();
    m_ends.clear();
    m_size = text.size();
    scan(text, 0, m_size, m_starts, m_ends);
}

qsizetype NoteBodyBlocks::blockAt(qsizetype pos) const
{
    // With starts 0, 5 and 9, position 4 gives block 0 and position 5 gives block 1.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
    return std::max<qsizetype>(0, (it - m_starts.begin()) - 1);
}

void NoteBodyBlocks::edited(QStringView text, qsizetype at, qsizetype removed, qsizetype inserted)
{
    const qsizetype delta = inserted - removed;
    qsizetype first = blockAt(at);
    while (first > 0 && !endsLine(first - 1))
        --first;
    qsizetype last = blockAt(at + removed);
    while (last + 1 < count() && !endsLine(last))
        ++last;
    // The lines from `first` to `last` are read again; from the line feed that ends `last`
    // on, nothing changed but the positions.
    const bool toEnd = last + 1 >= count();
    QList<qsizetype> starts;
    QList<qsizetype> ends;
    starts.reserve(count() + 8);
    ends.reserve(count() + 8);
    starts.append(m_starts.first(first));
    ends.append(m_ends.first(first));
    // The old end of `last` plus `delta` is where its line feed now stands, so the scan stops
    // right behind it.
    scan(text, m_starts.at(first), toEnd ? text.size() : m_ends.at(last) + delta, starts, ends);
    if (!toEnd) {
        for (qsizetype i = last + 1; i < count(); ++i) {
            starts.push_back(m_starts.at(i) + delta);
            ends.push_back(m_ends.at(i) + delta);
        }
    }
    m_starts = std::move(starts);
    m_ends = std::move(ends);
    m_size = text.size();
}

} // namespace tindral
