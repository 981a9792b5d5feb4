// Decoding of the agent's files: timestamps, numbers, log records, the statistics cache and
// the two rate-limit sources. Outside JSON is read leniently: a value of another type counts
// as missing, and nothing of it is logged.

#include "tools/agentusage/ClaudeLogScanner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace tindral::claudelog {

namespace {

// 2^63 is exact as a double, while the largest qint64 is not, so range checks use it as an
// excluded upper bound.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Digits at s[pos..pos+n) as a number; -1 when any is not a digit.
int digits(QStringView s, qsizetype pos, int n)
{
    // Text that ends too early counts as unreadable, which lets callers ask for positions past the
    // end. Only the upper end is checked, so pos must not be negative.
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// "YYYY-MM-DDTHH:MM:SS", then a fraction of 1–3 digits when `fraction`, then the zone.
std::optional<QDateTime> parseTimestamp(QStringView s, bool fraction)
{
    // Date and time take 19 characters and the zone at least one more. The fixed positions read
    // below rely on this check.
    if (s.size() < 20)
        return std::nullopt;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-') || s[10] != QLatin1Char('T')
        || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
    qsizetype pos = 19;
    int millis = 0;
    if (fraction) {
        if (pos >= s.size() || s[pos] != QLatin1Char('.'))
            return std::nullopt;
        ++pos;
        int n = 0;
        // isDigit also accepts digits of other scripts, so the second test keeps the run to the
        // ASCII digits that digits() can read.
        while (pos + n < s.size() && s[pos + n].isDigit() && s[pos + n].unicode() < 128)
            ++n;
        if (n < 1 || n > 3)
            return std::nullopt;
        millis = digits(s, pos, n);
        // Scales the fraction to milliseconds: ".5" is read as 5 and becomes 500, ".25" becomes
        // 250.
        for (int i = n; i < 3; ++i)
            millis *= 10;
        pos += n;
    }
    if (pos >= s.size())
        return std::nullopt;   // no zone: unreadable
    int offsetSeconds = 0;
    const QChar z = s[pos];
    if (z == QLatin1Char('Z')) {
        ++pos;
    } else if (z == QLatin1Char('+') || z == QLatin1Char('-')) {
        // The hour of the offset is required and its minutes are optional, with or without a
        // colon: "+02", "+0230" and "+02:30" are accepted, "+02:" is not.
        const int oh = digits(s, pos + 1, 2);
        if (oh < 0 || oh > 23)
            return std::nullopt;
        qsizetype end = pos + 3;
        int om = 0;
        if (end < s.size()) {
            if (s[end] == QLatin1Char(':'))
                ++end;
            om = digits(s, end, 2);
            if (om < 0 || om > 59)
                return std::nullopt;
            end += 2;
        }
        offsetSeconds = (oh * 3600 + om * 60) * (z == QLatin1Char('-') ? -1 : 1);
        pos = end;
    } else {
        return std::nullopt;
    }
    // Anything after the zone makes the whole text unreadable.
    if (pos != s.size())
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    // The digit checks let through values such as month 13, February 30 or second 60; they are
    // refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The offset is subtracted to reach UTC: 12:00 at +02:00 is stored as 10:00.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
}

// Trailing slashes are dropped first, so "/home/app/" gives "app". A path of nothing but slashes
// gives "/", a text without a slash is returned whole, and an empty one stays empty.
QString lastPathComponent(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    QStringView v(path);
    while (v.size() > 1 && v.endsWith(QLatin1Char('/')))
        v.chop(1);
    if (v == QLatin1String("/"))
        return QStringLiteral("/");
    const qsizetype slash = v.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 ? v : v.mid(slash + 1)).toString();
}

// A list counts as a list of objects only when every element is one.
std::optional<QJsonArray> objectList(const QJsonValue& value)
{
    // An empty array passes and gives an empty list, which callers can tell apart from a value
    // that is no list at all.
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray list = value.toArray();
    for (const QJsonValue& v : list)
        if (!v.isObject())
            return std::nullopt;
    return list;
}

// A finite number; non-finite reads as 0, other types as missing.
std::optional<double> numberValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    return std::isfinite(d) ? d : 0.0;
}

// Callers must rule out non-finite input first, since a NaN would pass through the clamp and reach
// the integer cast.
QDateTime fromSeconds(double seconds)
{
    // Beyond what a date holds the value is clamped to the representable span.
    const double ms = std::clamp(seconds * 1000.0, -8.64e18, 8.64e18);
    // The clamped bound of 8.64e18 lies below 2^63, about 9.22e18, so this cast cannot overflow.
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc());
}

// Ties the two spellings of a limit window to one kind: `name` is the key of an object that holds
// one entry per window, `kindText` is the "kind" value of an item in a list.
struct WindowName {
    const char* name;
    const char* kindText;
    ClaudeLimitWindow::Kind kind;
};
// readLimitsFile appends windows in the order of this table, and readCachedUsage matches against
// both text columns. A window missing here is ignored by both readers.
constexpr WindowName kWindows[] = {
    {"five_hour", "session", ClaudeLimitWindow::Kind::session},
    {"seven_day", "weekly_all", ClaudeLimitWindow::Kind::weekly},
    {"seven_day_opus", "weekly_opus", ClaudeLimitWindow::Kind::weeklyOpus},
    {"seven_day_sonnet", "weekly_sonnet", ClaudeLimitWindow::Kind::weeklySonnet},
};

// Broken JSON and a top level that is not an object give the same result, none, so the readers
// need a single check.
std::optional<QJsonObject> topObject(const QByteArray& contents)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

// Keeps the nanoseconds, so two writes within one second can still be told apart where the file
// system records them. Links are followed, and a failing stat, for instance on a file that does
// not exist, gives none.
std::optional<FileTime> modificationTime(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileTime{qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

// Requires a fraction, just as parsePlain refuses one, so code that must accept both forms tries
// the two in turn.
std::optional<QDateTime> parseFractional(QStringView text)
{
    return parseTimestamp(text, true);
}

std::optional<QDateTime> parsePlain(QStringView text)
{
    return parseTimestamp(text, false);
}

// Handles fractions the strict parser refuses, such as six digits: "2025-01-02T03:04:05.123456Z"
// is cut to "2025-01-02T03:04:05Z" and parsed again. The part of a second is lost, and a text
// without a dot or without a zone gives none.
std::optional<QDateTime> parseDateDroppingFraction(QStringView text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    qsizetype zone = -1;
    // The search starts at the dot because the date part contains hyphens that would otherwise be
    // taken for the sign of the zone.
    for (qsizetype i = dot; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('Z')) {
            zone = i;
            break;
        }
    }
    if (zone < 0)
        return std::nullopt;
    const QString joined = text.left(dot).toString() + text.mid(zone).toString();
    return parsePlain(joined);
}

std::optional<QDateTime> parseLimitDate(const QJsonValue& value)
{
    if (value.isDouble()) {
        double v = value.toDouble();
        if (!std::isfinite(v))
            return std::nullopt;
        // Tells milliseconds from seconds by size: 1'700'000'000'000 is divided down to
        // 1'700'000'000 seconds, while a value of that size already is left alone.
        if (v > 1'000'000'000'000.0)
            v /= 1000.0;
        return fromSeconds(v);
    }
    if (value.isString()) {
        const QString text = value.toString();
        // The order goes from exact to lossy: a fraction of up to three digits keeps its
        // milliseconds, and dropping the fraction is the last resort.
        if (auto d = parseFractional(text))
            return d;
        if (auto d = parsePlain(text))
            return d;
        return parseDateDroppingFraction(text);
    }
    return std::nullopt;
}

std::optional<qint64> integerValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // 5.0 counts as the integer 5, while 5.5 is refused rather than rounded. The upper bound is
    // excluded because 2^63 itself does not fit in a qint64.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -kTwoTo63 || d >= kTwoTo63)
        return std::nullopt;
    // Reads the stored integer instead of converting `d`, since a double cannot hold each integer
    // above 2^53 exactly.
    return value.toInteger();
}

qint64 addSaturating(qint64 a, qint64 b)
{
    qint64 r;
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which end to stop at.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

// The first piece after the prefix becomes the name, and later pieces of one or two characters
// become the version. "claude-opus-4-1-20250805" gives "Opus 4.1", the long date piece being
// dropped. An id with nothing left after the prefix is returned unchanged.
QString shortModelName(const QString& id)
{
    QString rest = id;
    rest.remove(QStringLiteral("claude-"));
    const QStringList pieces = rest.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return id;
    QString family = pieces.first().toLower();
    // Each word's first letter in upper case.
    bool start = true;
    for (QChar& c : family) {
        if (c.isSpace()) {
            start = true;
            continue;
        }
        if (start)
            c = c.toUpper();
        start = false;
    }
    QStringList version;
    for (qsizetype i = 1; i < pieces.size(); ++i)
        if (pieces[i].size() < 3)
            version.append(pieces[i]);
    return version.isEmpty() ? family : family + QLatin1Char(' ') + version.join(QLatin1Char('.'));
}

// Derives a project name from the folder alone: below the projects path, "-home-me-app/x.jsonl"
// has the first part "-home-me-app", whose last word is "app". A folder name made only of dashes
// is returned as it is, and a path with no parts left gives an empty text.
QString projectFromPath(const QString& filePath, const QString& projectsPath)
{
    QString rest = filePath;
    rest.remove(projectsPath + QLatin1Char('/'));
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    const QStringList dashed = parts.first().split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return dashed.isEmpty() ? parts.first() : dashed.last();
}

// Decides in order of weight: a sidechain record is never a prompt, then an explicit origin
// settles the matter, and only without one is the content examined.
bool isHumanPrompt(const QJsonObject& record, const QJsonObject& message)
{
    const QJsonValue sidechain = record.value(QLatin1String("isSidechain"));
    if (sidechain.isBool() && sidechain.toBool())
        return false;
    const QJsonValue origin = record.value(QLatin1String("origin"));
    if (origin.isObject()) {
        const QJsonValue kind = origin.toObject().value(QLatin1String("kind"));
        // A readable kind is final either way, whatever the content says. A missing or non-text
        // kind falls through to the content checks.
        if (kind.isString())
            return kind.toString() == QLatin1String("human");
    }
    if (message.isEmpty())
        return false;
    QString text;
    const QJsonValue content = message.value(QLatin1String("content"));
    if (content.isString()) {
        text = content.toString();
    } else if (const auto items = objectList(content)) {
        // One tool result anywhere in the list rules the record out, even when other items carry
        // text.
        for (const QJsonValue& v : *items) {
            const QJsonObject item = v.toObject();
            const QJsonValue type = item.value(QLatin1String("type"));
            if (type.isString() && type.toString() == QLatin1String("tool_result"))
                return false;
        }
        // The pieces are joined without a separator because only two things are asked of the
        // result: whether it is empty and what its first character is.
        for (const QJsonValue& v : *items) {
            const QJsonValue t = v.toObject().value(QLatin1String("text"));
            if (t.isString())
                text += t.toString();
        }
    } else {
        return false;
    }
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    // Text that opens with '<' is taken as markup rather than typed words, so a record such as
    // "<note>…" does not count as a prompt.
    return !text.startsWith(QLatin1Char('<'));
}

// Adds at most one event to the state. The timestamp, the message object and the meta flag are
// checked before the state is touched, so a record refused for one of them leaves no trace, not
// even its session or folder.
void parseRecord(const QJsonObject& record, bool assistant, FileState& state)
{
    const QJsonValue stampValue = record.value(QLatin1String("timestamp"));
    if (!stampValue.isString())
        return;
    const QString stamp = stampValue.toString();
    std::optional<QDateTime> date = parseFractional(stamp);
    if (!date)
        date = parsePlain(stamp);
    if (!date)
        return;
    const QJsonValue messageValue = record.value(QLatin1String("message"));
    if (!messageValue.isObject())
        return;
    const QJsonValue meta = record.value(QLatin1String("isMeta"));
    if (meta.isBool() && meta.toBool())
        return;
    const QJsonObject message = messageValue.toObject();

    const QJsonValue sessionId = record.value(QLatin1String("sessionId"));
    // The first session id found is kept for the rest of the state's life, while the project below
    // follows each new working directory.
    if (sessionId.isString() && state.session.isEmpty())
        state.session = sessionId.toString();
    const QJsonValue cwd = record.value(QLatin1String("cwd"));
    if (cwd.isString() && !cwd.toString().isEmpty()) {
        const QString project = lastPathComponent(cwd.toString());
        if (project != state.project)
            state.project = project;
    }
    const qint64 ms = date->toMSecsSinceEpoch();
    // Keeps the latest time seen, not that of the last line, so records out of order cannot move
    // it back.
    if (!state.lastDateMs || ms > *state.lastDateMs)
        state.lastDateMs = ms;

    Event event;
    event.dateMs = ms;
    // The event copies the session and project as they stand now. Both are therefore updated
    // above, and a later change of directory leaves earlier events with their old project.
    event.session = state.session;
    event.project = state.project;
    // User records end here, so tokens, tool calls and message ids are handled for assistant
    // records only.
    if (!assistant) {
        event.isPrompt = isHumanPrompt(record, message);
        state.events.append(std::move(event));
        return;
    }
    // Tool calls are counted before the check for repeated ids, because a record that repeats an
    // id still contributes the calls in its own content.
    if (const auto items = objectList(message.value(QLatin1String("content")))) {
        for (const QJsonValue& v : *items) {
            const QJsonValue type = v.toObject().value(QLatin1String("type"));
            if (type.isString() && type.toString() == QLatin1String("tool_use"))
                ++event.toolCalls;
        }
    }
    const QJsonValue idValue = message.value(QLatin1String("id"));
    // A message without an id gets a random one, so two such messages are not mistaken for repeats
    // of each other.
    const QString id = idValue.isString() ? idValue.toString() : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Several records can share one message id. Only the first counts as a message and brings
    // tokens: three records with the same id and 100 tokens each add 100, not 300. The repeats are
    // still stored for their date and tool calls.
    if (state.seenMessageIDs.contains(id)) {
        event.messages = 0;
        state.events.append(std::move(event));
        return;
    }
    state.seenMessageIDs.insert(id);
    const QJsonValue usageValue = message.value(QLatin1String("usage"));
    if (!usageValue.isObject()) {
        state.events.append(std::move(event));
        return;
    }
    const QJsonObject usage = usageValue.toObject();
    // A count that is missing, fractional or of another type reads as 0, so the remaining counts
    // stay usable.
    auto count = [&](const char* key) {
        return integerValue(usage.value(QLatin1String(key))).value_or(0);
    };
    const qint64 input = count("input_tokens");
    const qint64 output = count("output_tokens");
    const qint64 cacheRead = count("cache_read_input_tokens");
    const qint64 cacheCreation = count("cache_creation_input_tokens");
    // The total covers all four kinds, and output is also kept apart: 10 input, 20 output, 300
    // cache read and 40 cache creation give 370 tokens, 20 of them output.
    event.tokens = addSaturating(addSaturating(addSaturating(input, output), cacheRead), cacheCreation);
    event.outputTokens = output;
    const QJsonValue model = message.value(QLatin1String("model"));
    // Models with other names are left out of the per-model tally, but their tokens remain in the
    // event and so in the totals.
    if (model.isString() && model.toString().startsWith(QLatin1String("claude"))) {
        qint64& tally = state.models[model.toString()];
        tally = addSaturating(tally, event.tokens);
    }
    state.events.append(std::move(event));
}

// Feeds each line of the chunk to the state, in order. Text after the last newline is parsed as a
// line too, so the chunk should end at a line boundary: a record cut in half fails to parse and is
// skipped.
void parseLines(const QByteArray& chunk, FileState& state)
{
    const char* data = chunk.constData();
    const qsizetype size = chunk.size();
    qsizetype start = 0;
    while (start < size) {
        const char* nl = static_cast<const char*>(memchr(data + start, '\n', size_t(size - start)));
        const qsizetype end = nl ? qsizetype(nl - data) : size;
        if (end > start) {
            QJsonParseError error;
            // The line is wrapped without copying its bytes, which is sound because the chunk
            // outlives the parse. A line that does not parse is passed over and the next one is
            // still read.
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(data + start, end - start), &error);
            if (error.error == QJsonParseError::NoError && doc.isObject()) {
                const QJsonObject record = doc.object();
                const QJsonValue typeValue = record.value(QLatin1String("type"));
                if (typeValue.isString()) {
                    const QString type = typeValue.toString();
                    if (type == QLatin1String("user") || type == QLatin1String("assistant")) {
                        parseRecord(record, type == QLatin1String("assistant"), state);
                    } else if (type == QLatin1String("cost-state")) {
                        // These are running totals, so each one replaces the value before it
                        // instead of being added, and the last readable line wins. A field that
                        // cannot be read leaves the earlier value standing.
                        if (const auto cost = numberValue(record.value(QLatin1String("totalCostUSD"))))
                            state.cost = *cost;
                        if (const auto lines = integerValue(record.value(QLatin1String("totalLinesAdded"))))
                            state.linesAdded = *lines;
                    }
                }
            }
        }
        start = end + 1;
    }
}

// Reads the source marked as live. It gives none unless the "rate_limits" object holds at least
// one window with a usable percentage.
std::optional<ClaudeLimits> readLimitsFile(const QByteArray& contents)
{
    const auto top = topObject(contents);
    if (!top)
        return std::nullopt;
    const QJsonValue rates = top->value(QLatin1String("rate_limits"));
    if (!rates.isObject())
        return std::nullopt;
    ClaudeLimits limits;
    limits.isLive = true;
    const QJsonValue updated = top->value(QLatin1String("updated_at"));
    // This stamp is always taken as seconds, without the guess by size that parseLimitDate makes
    // for reset times.
    if (updated.isDouble() && std::isfinite(updated.toDouble()))
        limits.fetchedAt = fromSeconds(updated.toDouble());
    const QJsonObject rateObject = rates.toObject();
    for (const WindowName& w : kWindows) {
        const QJsonValue entry = rateObject.value(QLatin1String(w.name));
        if (!entry.isObject())
            continue;
        // The percentage is what makes a window usable. A reset time that is missing or unreadable
        // still lets the window through, just without a time.
        const auto percent = numberValue(entry.toObject().value(QLatin1String("used_percentage")));
        if (!percent)
            continue;
        limits.windows.append({w.kind, *percent, parseLimitDate(entry.toObject().value(QLatin1String("resets_at")))});
    }
    if (limits.windows.isEmpty())
        return std::nullopt;
    return limits;
}

// Reads the cached source, marked as not live, which can describe windows in two ways: a "limits"
// list and one named object per window. The list is read first and takes precedence, and the named
// objects fill in the kinds it did not supply.
std::optional<ClaudeLimits> readCachedUsage(const QByteArray& contents)
{
    const auto top = topObject(contents);
    if (!top)
        return std::nullopt;
    const QJsonValue cached = top->value(QLatin1String("cachedUsageUtilization"));
    if (!cached.isObject())
        return std::nullopt;
    const QJsonObject cachedObject = cached.toObject();
    const QJsonValue utilizationValue = cachedObject.value(QLatin1String("utilization"));
    if (!utilizationValue.isObject())
        return std::nullopt;
    const QJsonObject utilization = utilizationValue.toObject();
    ClaudeLimits limits;
    limits.isLive = false;
    const QJsonValue fetched = cachedObject.value(QLatin1String("fetchedAtMs"));
    // The field holds milliseconds, so it is brought to seconds to share the clamping in
    // fromSeconds.
    if (fetched.isDouble() && std::isfinite(fetched.toDouble()))
        limits.fetchedAt = fromSeconds(fetched.toDouble() / 1000.0);
    // Looks at the windows gathered so far, by reference, so each append in the loops below is
    // seen by the next check.
    auto has = [&](ClaudeLimitWindow::Kind kind) {
        return std::any_of(limits.windows.cbegin(), limits.windows.cend(),
                           [&](const ClaudeLimitWindow& w) { return w.kind == kind; });
    };
    if (const auto list = objectList(utilization.value(QLatin1String("limits")))) {
        for (const QJsonValue& v : *list) {
            const QJsonObject item = v.toObject();
            const auto percent = numberValue(item.value(QLatin1String("percent")));
            const QJsonValue kindText = item.value(QLatin1String("kind"));
            if (!percent || !kindText.isString())
                continue;
            const WindowName* match = nullptr;
            for (const WindowName& w : kWindows)
                if (kindText.toString() == QLatin1String(w.kindText))
                    match = &w;
            // Unknown kinds are skipped, and when a kind appears twice the first usable item is
            // kept, so a kind occurs at most once in the result.
            if (!match || has(match->kind))
                continue;
            limits.windows.append({match->kind, *percent, parseLimitDate(item.value(QLatin1String("resets_at")))});
        }
    }
    // If the list gave only the weekly window, this pass can still add the session window from
    // "five_hour". An item skipped above for lack of a percentage gets its second chance here as
    // well.
    for (const WindowName& w : kWindows) {
        if (has(w.kind))
            continue;
        const QJsonValue entry = utilization.value(QLatin1String(w.name));
        if (!entry.isObject())
            continue;
        const auto percent = numberValue(entry.toObject().value(QLatin1String("utilization")));
        if (!percent)
            continue;
        limits.windows.append({w.kind, *percent, parseLimitDate(entry.toObject().value(QLatin1String("resets_at")))});
    }
    // The two passes can append kinds out of order, for example weekly from the list and then
    // session from the named objects. Sorting restores the order of the enumeration.
    std::stable_sort(limits.windows.begin(), limits.windows.end(),
                     [](const ClaudeLimitWindow& a, const ClaudeLimitWindow& b) { return a.kind < b.kind; });
    if (limits.windows.isEmpty())
        return std::nullopt;
    return limits;
}

// Merges two lists into one entry per day, keyed by the date text exactly as written, without
// checking that it is a date. Contents that cannot be read give an empty table, and a day found in
// only one list keeps the defaults for the other's fields.
QHash<QString, History> readStatsCache(const QByteArray& contents)
{
    QHash<QString, History> history;
    const auto top = topObject(contents);
    if (!top)
        return history;
    if (const auto activity = objectList(top->value(QLatin1String("dailyActivity")))) {
        for (const QJsonValue& v : *activity) {
            const QJsonObject entry = v.toObject();
            const QJsonValue date = entry.value(QLatin1String("date"));
            if (!date.isString())
                continue;
            // Creates the day if it is new. The counts are assigned, not added, so when a date
            // appears twice the later entry wins.
            History& day = history[date.toString()];
            day.messages = integerValue(entry.value(QLatin1String("messageCount"))).value_or(0);
            day.toolCalls = integerValue(entry.value(QLatin1String("toolCallCount"))).value_or(0);
            day.sessions = integerValue(entry.value(QLatin1String("sessionCount"))).value_or(0);
        }
    }
    if (const auto tokens = objectList(top->value(QLatin1String("dailyModelTokens")))) {
        for (const QJsonValue& v : *tokens) {
            const QJsonObject entry = v.toObject();
            const QJsonValue date = entry.value(QLatin1String("date"));
            const QJsonValue byModel = entry.value(QLatin1String("tokensByModel"));
            if (!date.isString() || !byModel.isObject())
                continue;
            qint64 sum = 0;
            // One unreadable count discards the sum of the whole entry, so a partial total is
            // never stored: with 100 for one model and a text for another, the day's tokens stay
            // as they were. An entry with no models stores 0.
            bool whole = true;
            const QJsonObject models = byModel.toObject();
            for (auto it = models.begin(); it != models.end(); ++it) {
                const auto n = integerValue(it.value());
                if (!n) {
                    whole = false;
                    break;
                }
                sum = addSaturating(sum, *n);
            }
            if (whole)
                history[date.toString()].tokens = sum;
        }
    }
    return history;
}

} // namespace tindral::claudelog
