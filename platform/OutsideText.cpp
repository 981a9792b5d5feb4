#include "OutsideText.h"

namespace tindral {

namespace {

constexpr char16_t esc = 0x1B;
constexpr char16_t bel = 0x07;
constexpr char16_t st = 0x9C;   // string terminator (C1)

bool isBreakLike(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == 0x0B || c == 0x0C || c == u'\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool needsWork(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isControl(c) || isBreakLike(c) || isBidiControl(c))
            return true;
    }
    return false;
}

// Skips a control string (OSC, DCS, SOS, PM, APC) that starts at `i`: up to and with BEL,
// ST or ESC \, or to the end when it is never closed.
qsizetype skipControlString(const QString& t, qsizetype i)
{
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c == bel || c == st)
            return i + 1;
        if (c == esc && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('\\'))
            return i + 2;
    }
    return i;
}

// Skips the parameters, intermediates and final byte of a CSI sequence that starts at `i`.
qsizetype skipCsi(const QString& t, qsizetype i)
{
    while (i < t.size() && t.at(i).unicode() >= 0x30 && t.at(i).unicode() <= 0x3F)
        ++i;
    while (i < t.size() && t.at(i).unicode() >= 0x20 && t.at(i).unicode() <= 0x2F)
        ++i;
    if (i < t.size() && t.at(i).unicode() >= 0x40 && t.at(i).unicode() <= 0x7E)
        ++i;
    return i;
}

QString clean(const QString& text, bool multiLine)
{
    if (!needsWork(text))
        return text;
    QString out;
    out.reserve(text.size());
    const auto space = [&out] {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
    };
    const auto lineBreak = [&](char16_t c, qsizetype next) {
        if (c == u'\t')
            out += QLatin1Char('\t');
        else if (!(c == u'\r' && next < text.size() && text.at(next) == QLatin1Char('\n')))
            out += QLatin1Char('\n');   // CR LF, CR, LF, NEL and the separators: one line feed
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        if (c == esc) {
            ++i;
            if (i >= text.size())
                break;
            const char16_t next = text.at(i).unicode();
            if (next == u'[') {
                i = skipCsi(text, i + 1);
            } else if (next == u']' || next == u'P' || next == u'X' || next == u'^' || next == u'_') {
                i = skipControlString(text, i + 1);
            } else {
                // ESC, intermediates, one final character (ESC ( B, ESC 7 …).
                while (i < text.size() && text.at(i).unicode() >= 0x20 && text.at(i).unicode() <= 0x2F)
                    ++i;
                if (i < text.size() && text.at(i).unicode() >= 0x30 && text.at(i).unicode() <= 0x7E)
                    ++i;
            }
            continue;
        }
        if (c == 0x9B) {   // CSI in one character
            i = skipCsi(text, i + 1);
            continue;
        }
        if (c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F) {
            i = skipControlString(text, i + 1);
            continue;
        }
        ++i;
        if (isBreakLike(c) && multiLine && c != 0x0B && c != 0x0C)
            lineBreak(c, i);
        else if (isBreakLike(c))
            space();
        else if (!isControl(c) && !isBidiControl(c))
            out += QChar(c);
    }
    return out;
}

} // namespace

QString singleLineText(const QString& text)
{
    return clean(text, false);
}

QString multiLineText(const QString& text)
{
    return clean(text, true);
}

} // namespace tindral
