/*
 * Reads typed text such as "5 ft to cm" into a value, a source unit and a target unit. parse
 * lower-cases the text, cuts off the target at a separator, takes the source unit from a leading
 * currency sign or a trailing word, and passes what is left to evaluate. That puts the operators
 * into one spelling and runs a recursive-descent Evaluator over the characters. Unit words are
 * resolved by lookup through an index built once from the unit tables. The three results are
 * independent: an unknown unit leaves its pointer null, an unreadable sum leaves the value empty.
 */
#include "UnitsParser.h"

#include <QTextBoundaryFinder>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tindral::UnitsParser {

namespace {

// The characters of a text, as the user sees them (a base character with its marks).
std::vector<QStringView> characters(QStringView text)
{
    std::vector<QStringView> out;
    if (text.isEmpty())
        return out;
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() >= 0x300) {
            plain = false;
            break;
        }
    out.reserve(size_t(text.size()));
    if (plain) {
        // Below U+0300 nothing combines except CR LF.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                out.push_back(text.mid(i, 2));
                ++i;
            } else {
                out.push_back(text.mid(i, 1));
            }
        }
        return out;
    }
    // Past U+0300 a visible character may span several code units, so Qt's grapheme boundaries
    // decide. A digit with a combining mark comes out as one view of two units and is then not
    // taken for the bare digit.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        out.push_back(text.mid(start, next - start));
        start = next;
    }
    return out;
}

// Judges by the first code point, joining a surrogate pair first. Unicode's number categories go
// beyond 0 to 9, so "½" is numeric here although number() cannot give it a value.
bool isNumeric(QStringView ch)
{
    if (ch.isEmpty())
        return false;
    const char32_t first = QChar::isHighSurrogate(ch[0].unicode()) && ch.size() > 1
                               ? QChar::surrogateToUcs4(ch[0], ch[1])
                               : ch[0].unicode();
    return QChar::isNumber(first);
}

bool is(QStringView ch, char16_t c)
{
    return ch.size() == 1 && ch[0] == c;
}

// Recursive descent over the characters, computing as it reads.
class Evaluator {
public:
    explicit Evaluator(std::vector<QStringView> chars) : m_c(std::move(chars)) {}

    std::optional<double> run()
    {
        if (m_c.empty())
            return std::nullopt;
        auto v = expression();
        // The whole text must be used up: "5)" stops before the parenthesis and is refused. The
        // finite check turns away 1/0 and overflow, which the steps before let through as
        // infinities.
        if (!v || m_pos != m_c.size() || !std::isfinite(*v))
            return std::nullopt;
        return v;
    }

private:
    bool atEnd() const { return m_pos >= m_c.size(); }
    bool peek(char16_t c) const { return !atEnd() && is(m_c[m_pos], c); }

    // Looping instead of recursing on the right groups from the left: "10-2-3" is 8 - 3 = 5.
    // Products are finished in term first, so "2+3*4" is 14.
    std::optional<double> expression()
    {
        auto value = term();
        if (!value)
            return std::nullopt;
        while (peek(u'+') || peek(u'-')) {
            const bool plus = peek(u'+');
            ++m_pos;
            auto rhs = term();
            if (!rhs)
                return std::nullopt;
            *value = plus ? *value + *rhs : *value - *rhs;
        }
        return value;
    }

    // Groups from the left as well: "12/3*2" is 4 * 2 = 8. There is no implied product, so "2(3)"
    // leaves the parenthesis unread and run refuses it.
    std::optional<double> term()
    {
        auto value = factor();
        if (!value)
            return std::nullopt;
        while (peek(u'*') || peek(u'/')) {
            const bool times = peek(u'*');
            ++m_pos;
            auto rhs = factor();
            if (!rhs)
                return std::nullopt;
            *value = times ? *value * *rhs : *value / *rhs;
        }
        return value;
    }

    std::optional<double> factor()
    {
        if (atEnd())
            return std::nullopt;
        // Each nested factor (a sign, a parenthesis, an exponent) goes one level deeper; a
        // pasted run of thousands would otherwise exhaust the stack.
        struct Depth {
            int& d;
            explicit Depth(int& depth) : d(depth) { ++d; }
            // Runs on each way out of factor, early returns included, so the depth counts only the
            // factors still open.
            ~Depth() { --d; }
        } depth(m_depth);
        if (m_depth > maxNesting)
            return std::nullopt;
        if (peek(u'-')) {
            ++m_pos;
            // The sign applies to the factor with its exponent: "-2^2" reads 2^2 first and gives
            // -4, while "(-2)^2" gives 4.
            auto v = factor();
            if (!v)
                return std::nullopt;
            return -*v;
        }
        if (peek(u'+')) {
            ++m_pos;
            return factor();
        }
        std::optional<double> value;
        if (peek(u'(')) {
            ++m_pos;
            value = expression();
            if (!value || !peek(u')'))
                return std::nullopt;
            ++m_pos;
        } else {
            value = number();
            if (!value)
                return std::nullopt;
        }
        return postfix(*value);
    }

    // Takes at most one percent sign and then at most one exponent: "50%^2" is 0.5 squared, 0.25.
    // The percent is a plain division by 100, so "200+10%" is 200.1 and not 220.
    std::optional<double> postfix(double value)
    {
        if (peek(u'%')) {
            ++m_pos;
            value /= 100;
        }
        if (peek(u'^')) {
            ++m_pos;
            // Reading the exponent as a factor allows a sign, as in "2^-1" = 0.5, and groups
            // powers from the right: "2^3^2" is 2^9 = 512.
            auto exponent = factor();
            if (!exponent)
                return std::nullopt;
            value = std::pow(value, *exponent);
        }
        return value;
    }

    // Gathers the run of digits and dots, then an exponent if digits follow it, and converts it
    // all at once. A second dot, as in "1.2.3", is gathered too, but from_chars stops before it
    // and the number is refused.
    std::optional<double> number()
    {
        std::string collected;
        bool unreadable = false;
        auto take = [&](QStringView ch) {
            if (ch.size() == 1 && ch[0].unicode() < 0x80)
                collected.push_back(char(ch[0].unicode()));
            else
                unreadable = true;   // a numeric character other than 0-9: part of the run, never a value
        };
        while (!atEnd() && (isNumeric(m_c[m_pos]) || is(m_c[m_pos], u'.')))
            take(m_c[m_pos++]);
        if (!atEnd() && (is(m_c[m_pos], u'e') || is(m_c[m_pos], u'E'))) {
            const size_t letter = m_pos;
            // Starts with a small e even when E was typed, which the search for "e-" below relies
            // on.
            std::string exponent = "e";
            bool exponentUnreadable = false;
            ++m_pos;
            if (peek(u'+') || peek(u'-'))
                exponent.push_back(char(m_c[m_pos++][0].unicode()));
            size_t digits = 0;
            while (!atEnd() && isNumeric(m_c[m_pos])) {
                const QStringView ch = m_c[m_pos++];
                if (ch.size() == 1 && ch[0].unicode() < 0x80)
                    exponent.push_back(char(ch[0].unicode()));
                else
                    exponentUnreadable = true;
                ++digits;
            }
            if (digits == 0) {
                // Without digits the letter is no exponent, so the position goes back to it and it
                // stays unread for the caller.
                m_pos = letter;
            } else {
                collected += exponent;
                unreadable = unreadable || exponentUnreadable;
            }
        }
        if (collected.empty() || unreadable)
            return std::nullopt;
        // The C locale's reading, whatever LC_NUMERIC says.
        double value = 0;
        const char* first = collected.data();
        const char* last = first + collected.size();
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (end != last)
            return std::nullopt;
        if (ec == std::errc::result_out_of_range) {
            // Too large reads as an infinity (refused later), too small as zero.
            const bool tiny = collected.find("e-") != std::string::npos;
            return tiny ? 0.0 : HUGE_VAL;
        }
        if (ec != std::errc())
            return std::nullopt;
        return value;
    }

    std::vector<QStringView> m_c;
    size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

// Covers the tab and Unicode's space separators, the no-break space among them, but not line
// breaks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// The order is the priority parse uses, not the order in the text: "5 in to cm" is cut at " to ",
// leaving "5 in" as inches. The spaces around the words keep them from matching inside a unit
// name.
const QStringList& separators()
{
    static const QStringList list{QStringLiteral(" to "), QStringLiteral(" in "), QStringLiteral(" as "),
                                  QStringLiteral("->"), QStringLiteral("→"), QStringLiteral("=")};
    return list;
}

// Maps lower-case keys to units and is built on first use. The values point into what
// UnitDef::all() returns, so those tables must stay in place as long as the index is used. The
// three passes must keep their order, as each later one may overwrite the one before.
const QHash<QString, const UnitDef*>& keyIndex()
{
    static const QHash<QString, const UnitDef*> index = [] {
        QHash<QString, const UnitDef*> keys;
        // 1. Symbols, names and aliases: the first claim wins.
        for (const auto& [category, units] : UnitDef::all())
            for (const UnitDef& u : units) {
                QStringList candidates{u.symbol.toLower(), u.name.toLower()};
                // Aliases go in as written, while lookup lower-cases its key, so an alias can only
                // be found if the table has it in lower case.
                candidates += u.aliases;
                for (const QString& key : candidates)
                    if (!keys.contains(key))
                        keys.insert(key, &u);
            }
        // 2. A symbol always wins over another unit's name or alias.
        for (const auto& [category, units] : UnitDef::all())
            for (const UnitDef& u : units)
                keys.insert(u.symbol.toLower(), &u);
        // 3. The two keys that read differently in other contexts.
        auto pin = [&](const QString& key, UnitCategory category, const QString& symbol) {
            if (const UnitDef* u = UnitDef::find(category, symbol))
                keys.insert(key, u);
            else
                keys.remove(key);
        };
        pin(QStringLiteral("m"), UnitCategory::length, QStringLiteral("m"));
        pin(QStringLiteral("mb"), UnitCategory::data, QStringLiteral("MB"));
        return keys;
    }();
    return index;
}

const UnitDef* lookup(QStringView token)
{
    const QString key = trimmed(token).toLower();
    if (key.isEmpty())
        return nullptr;
    const auto& index = keyIndex();
    if (auto it = index.constFind(key); it != index.cend())
        return it.value();
    // Tried only after the exact key, so a key that itself ends in s keeps its own unit. Just one
    // s is dropped, for simple plurals.
    if (key.endsWith(u's')) {
        if (auto it = index.constFind(key.chopped(1)); it != index.cend())
            return it.value();
    }
    return nullptr;
}

// Spaces vanish before reading, so "1 000" is 1000 as well as "12 * 3" being 36. Only a small x
// means times; parse has lower-cased its text by then.
std::optional<double> evaluate(const QString& input)
{
    QString text;
    text.reserve(input.size());
    for (QChar c : input) {
        switch (c.unicode()) {
        case u' ': continue;
        case u'×':
        case u'x': text.append(u'*'); break;
        case u'÷': text.append(u'/'); break;
        case u'−': text.append(u'-'); break;
        default: text.append(c);
        }
    }
    // The characters are views into the local text, which lives until run has returned.
    return Evaluator(characters(text)).run();
}

Parsed parse(const QString& input)
{
    Parsed result;
    QString text = trimmed(input).toLower();

    // The first separator of the list that occurs splits off the target.
    for (const QString& separator : separators()) {
        const qsizetype at = text.indexOf(separator);
        if (at < 0)
            continue;
        // The text is cut even when the target is unknown: "5 ft to" with an unknown word still
        // gives 5 and ft, with a null target.
        result.to = lookup(QStringView(text).mid(at + separator.size()));
        text = trimmed(QStringView(text).left(at));
        break;
    }

    std::vector<QStringView> chars = characters(text);

    // A leading currency sign.
    if (!chars.empty()) {
        static const QHash<QString, QString> currencySymbols{
            {QStringLiteral("$"), QStringLiteral("USD")}, {QStringLiteral("€"), QStringLiteral("EUR")},
            {QStringLiteral("£"), QStringLiteral("GBP")}, {QStringLiteral("₹"), QStringLiteral("INR")},
            {QStringLiteral("¥"), QStringLiteral("JPY")}};
        if (auto it = currencySymbols.constFind(chars.front().toString()); it != currencySymbols.cend()) {
            result.from = lookup(it.value());
            text = text.mid(chars.front().size());
            // The old views refer to the string just replaced, so they must be built again before
            // the scan below.
            chars = characters(text);
        }
    }

    // A trailing unit after the last character of the number. A "." counts only after a digit
    // or ")", so a unit word with a dot of its own ("fl.oz") stays whole.
    qsizetype found = -1;   // offset just past the found character
    // Counts code units while i counts visible characters; the two differ when a character takes
    // more than one unit, and truncate needs the former.
    qsizetype offset = text.size();
    for (size_t i = chars.size(); i-- > 0;) {
        const QStringView ch = chars[i];
        offset -= ch.size();
        bool ends = isNumeric(ch) || is(ch, u')');
        if (!ends && is(ch, u'.'))
            ends = i > 0 && (isNumeric(chars[i - 1]) || is(chars[i - 1], u')'));
        if (ends) {
            found = offset + ch.size();
            break;
        }
    }
    if (found >= 0) {
        const QString unitText = trimmed(QStringView(text).mid(found));
        if (!unitText.isEmpty()) {
            // Only a known unit is cut off, and it replaces one set by a currency sign. Any other
            // tail stays for evaluate, which reads the "%" in "50%" if no unit claims it and
            // refuses a word.
            if (const UnitDef* u = lookup(unitText)) {
                result.from = u;
                text.truncate(found);
            }
        }
    } else if (!result.from) {
        if (const UnitDef* u = lookup(text)) {
            result.from = u;
            text = QStringLiteral("1");
        }
    }

    // Commas only group digits and are not decimal marks: "1,200" is 1200, and "1,5" is 15.
    text.remove(u',');
    result.value = evaluate(text);
    return result;
}

} // namespace tindral::UnitsParser
