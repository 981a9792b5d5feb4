#include "Note.h"

#include "platform/JsonFile.h"
#include "shell/LabelText.h"

#include <QJsonValue>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <algorithm>

namespace tindral {

namespace {

// Trims spaces and tabs only (a line's own blanks; line breaks are already split off).
QStringView trimBlanks(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && (line[begin] == u' ' || line[begin] == u'\t'))
        ++begin;
    while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(begin, end - begin);
}

} // namespace

Note Note::make(const QDateTime& now)
{
    Note note;
    note.id = newID();
    note.createdAt = now;
    note.updatedAt = now;
    return note;
}

QString Note::newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// Calls `line` with each non-empty line of `text` in order, until it returns false; the
// lines are found one at a time, so a long note is read only as far as needed.
template <typename F>
void forEachLine(QStringView text, F&& line)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (end > start && !line(text.mid(start, end - start)))
            return;
        start = end + 1;
    }
}

} // namespace

QString Note::title() const
{
    QString out = QStringLiteral("New note");
    forEachLine(text, [&](QStringView line) {
        const QStringView trimmed = trimBlanks(line);
        if (!trimmed.isEmpty())
            out = labelText(trimmed);
        return false;
    });
    return out;
}

QString Note::preview() const
{
    QString out;
    bool first = true;
    forEachLine(text, [&](QStringView line) {
        if (first) {
            first = false;
            return true;
        }
        const QStringView trimmed = trimBlanks(line);
        if (trimmed.isEmpty())
            return true;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        // No more than a label shows: the rest of a long note is not read.
        out += trimmed.left(labelTextLimit + 1 - std::min<qsizetype>(out.size(), labelTextLimit));
        return out.size() <= labelTextLimit;
    });
    return labelText(out);
}

bool Note::isBlank() const
{
    return isBlankText(text);
}

std::optional<Note> Note::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue text = o.value(QLatin1String("text"));
    const QJsonValue pinned = o.value(QLatin1String("pinned"));
    const auto createdAt = json::referenceDate(o.value(QLatin1String("createdAt")));
    const auto updatedAt = json::referenceDate(o.value(QLatin1String("updatedAt")));
    if (!id.isString() || !text.isString() || !pinned.isBool() || !createdAt || !updatedAt)
        return std::nullopt;
    Note note;
    note.id = id.toString();
    note.text = text.toString();
    note.createdAt = *createdAt;
    note.updatedAt = *updatedAt;
    note.pinned = pinned.toBool();
    return note;
}

qint64 wordCount(const QString& text)
{
    return wordCount(QStringView(text));
}

qint64 wordCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    qint64 words = 0;
    bool inWord = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // A cluster is white space when its first code point is.
        char32_t first = text.at(start).unicode();
        if (QChar::isHighSurrogate(first) && start + 1 < end)
            first = QChar::surrogateToUcs4(text.at(start), text.at(start + 1));
        const bool space = QChar::isSpace(first);
        if (!space && !inWord)
            ++words;
        inWord = !space;
        start = end;
    }
    return words;
}

LineChange changedLines(QStringView before, QStringView after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    const auto first = std::mismatch(before.begin(), before.begin() + shorter, after.begin());
    const qsizetype prefix = first.first - before.begin();
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    LineChange c;
    c.begin = prefix == 0 ? 0 : before.lastIndexOf(u'\n', prefix - 1) + 1;
    // The end of the line the change ends in, in the common tail (or the text's end).
    const qsizetype lf = before.indexOf(u'\n', before.size() - suffix);
    const qsizetype tail = lf < 0 ? 0 : before.size() - (lf + 1);
    c.oldEnd = before.size() - tail;
    c.newEnd = after.size() - tail;
    // A change that ends at a line feed of the tail: the line before it is whole again.
    c.oldEnd = std::max(c.oldEnd, c.begin);
    c.newEnd = std::max(c.newEnd, c.begin);
    return c;
}

LineChange linesOfEdit(QStringView before, qsizetype at, qsizetype removed, qsizetype inserted, qsizetype narrowFrom)
{
    LineChange c;
    c.begin = at == 0 ? 0 : before.lastIndexOf(u'\n', at - 1) + 1;
    const qsizetype lf = before.indexOf(u'\n', at + removed);
    c.oldEnd = lf < 0 ? before.size() : lf + 1;
    c.newEnd = c.oldEnd - removed + inserted;
    if (2 * (c.oldEnd - c.begin) - removed + inserted <= narrowFrom)
        return c;
    // A long line: cut at the words' edges nearest the edit, where both texts agree on both
    // sides of the cut. After a space or tab, before a character that is no mark nor joiner.
    const auto blank = [](QChar ch) { return ch == QLatin1Char(' ') || ch == QLatin1Char('\t'); };
    const auto joins = [](QChar ch) { return ch.isMark() || ch.unicode() == 0x200D || ch.isLowSurrogate(); };
    constexpr qsizetype reach = 4096;
    for (qsizetype k = at - 1; k > c.begin && at - k <= reach; --k) {
        if (blank(before.at(k - 1)) && !joins(before.at(k))) {
            c.begin = k;
            break;
        }
    }
    for (qsizetype k = at + removed; k < c.oldEnd && k - (at + removed) <= reach; ++k) {
        if (blank(before.at(k))) {
            c.oldEnd = k;
            c.newEnd = k - removed + inserted;
            break;
        }
    }
    return c;
}

qint64 wordCountChange(const QString& before, const QString& after)
{
    if (before.isSharedWith(after))
        return 0;
    return wordCountChange(before, after, changedLines(before, after));
}

qint64 wordCountChange(QStringView before, QStringView after, const LineChange& c)
{
    return wordCount(after.mid(c.begin, c.newEnd - c.begin)) - wordCount(before.mid(c.begin, c.oldEnd - c.begin));
}

bool isBlankText(const QString& text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool sameText(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return sameText(a, b, changedLines(a, b));
}

bool sameText(QStringView a, QStringView b, const LineChange& c)
{
    const QStringView x = a.mid(c.begin, c.oldEnd - c.begin);
    const QStringView y = b.mid(c.begin, c.newEnd - c.begin);
    if (x == y)
        return true;
    return x.toString().normalized(QString::NormalizationForm_C) == y.toString().normalized(QString::NormalizationForm_C);
}

QString dayKey(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace tindral
