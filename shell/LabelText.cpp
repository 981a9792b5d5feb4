#include "LabelText.h"

#include "platform/OutsideText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace tindral {

namespace {

// The end of the cut: at most `limit`, on a grapheme boundary. The boundary is sought in a
// short window around the limit only, never over the whole text.
qsizetype cutEnd(QStringView text, qsizetype limit)
{
    constexpr qsizetype window = 64;
    const qsizetype from = std::max<qsizetype>(0, limit - window);
    const QStringView around = text.mid(from, std::min(text.size() - from, limit - from + window));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around.data(), int(around.size()));
    finder.setPosition(int(limit - from));
    if (finder.isAtBoundary())
        return limit;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0)
        return from + previous;
    // No boundary in the window (a cluster longer than it): at least keep pairs whole.
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

} // namespace

QString labelText(QStringView text, qsizetype limit)
{
    limit = std::max<qsizetype>(limit, 1);
    if (text.size() <= limit)
        return text.toString();
    return text.left(cutEnd(text, limit)).toString() + QChar(0x2026);
}

QString labelText(const QString& text, qsizetype limit)
{
    if (text.size() <= std::max<qsizetype>(limit, 1))
        return text;
    return labelText(QStringView(text), limit);
}

QString singleLineLabel(const QString& text, qsizetype limit)
{
    return singleLineText(labelText(text, limit));
}

QString multiLineLabel(const QString& text, qsizetype limit)
{
    return multiLineText(labelText(text, limit));
}

} // namespace tindral
