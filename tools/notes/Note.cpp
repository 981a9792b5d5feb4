#include "Note.h"

#include "platform/JsonFile.h"

#include <QJsonValue>
#include <QTextBoundaryFinder>
#include <QUuid>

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

QString Note::title() const
{
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringView trimmed = trimBlanks(line);
        return trimmed.isEmpty() ? QStringLiteral("New note") : trimmed.toString();
    }
    return QStringLiteral("New note");
}

QString Note::preview() const
{
    QString out;
    bool first = true;
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (first) {
            first = false;
            continue;
        }
        const QStringView trimmed = trimBlanks(line);
        if (trimmed.isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += trimmed;
    }
    return out;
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
    if (text.isEmpty())
        return 0;
    qint64 words = 0;
    bool inWord = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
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
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString dayKey(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace tindral
