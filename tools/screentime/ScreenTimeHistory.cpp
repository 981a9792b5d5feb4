/*
 * Keeps the recorded days of application use in memory and stores them as one JSON array. A file's
 * bytes go through decode() into a list of days, and encode() writes the same member names back,
 * so the two must change together. History owns the list, sorted by start and cut to maxDays after
 * each change of its order. It is filled either by load() at once, or by running the function from
 * reader() and handing its result to adopt(), which adds in what was recorded meanwhile. A read
 * that ends as unreadable turns saving off.
 */
#include "ScreenTimeHistory.h"

#include "platform/BackgroundFileWriter.h"
#include "platform/JsonFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>
#include <charconv>
#include <cstdio>
#include <QLocale>

namespace tindral {

// These names are stored in the file and read back by categoryFromName(). Renaming one would make
// decode() refuse every history that holds the old name, as one unknown category fails the whole
// text.
QString categoryName(ScreenTimeCategory category)
{
    switch (category) {
    case ScreenTimeCategory::productivity: return QStringLiteral("productivity");
    case ScreenTimeCategory::social: return QStringLiteral("social");
    case ScreenTimeCategory::browsing: return QStringLiteral("browsing");
    case ScreenTimeCategory::entertainment: return QStringLiteral("entertainment");
    case ScreenTimeCategory::other: break;
    }
    return QStringLiteral("other");
}

// Searches by categoryName(), so the two cannot drift apart. The match is exact, and a category
// absent from allScreenTimeCategories could be written but not read back.
std::optional<ScreenTimeCategory> categoryFromName(const QString& name)
{
    for (ScreenTimeCategory c : allScreenTimeCategories)
        if (categoryName(c) == name)
            return c;
    return std::nullopt;
}

QColor categoryColor(ScreenTimeCategory category)
{
    switch (category) {
    case ScreenTimeCategory::productivity: return QColor(0x30, 0xb0, 0xc7);
    case ScreenTimeCategory::social: return QColor(0x0a, 0x84, 0xff);
    case ScreenTimeCategory::browsing: return QColor(0xbf, 0x5a, 0xf2);
    case ScreenTimeCategory::entertainment: return QColor(0xff, 0x9f, 0x0a);
    case ScreenTimeCategory::other: break;
    }
    return QColor(0x8e, 0x8e, 0x93);
}

QString categoryTitle(ScreenTimeCategory category)
{
    switch (category) {
    case ScreenTimeCategory::productivity: return QStringLiteral("Productivity");
    case ScreenTimeCategory::social: return QStringLiteral("Social");
    case ScreenTimeCategory::browsing: return QStringLiteral("Browsing");
    case ScreenTimeCategory::entertainment: return QStringLiteral("Entertainment");
    case ScreenTimeCategory::other: break;
    }
    return QStringLiteral("Other");
}

QString categoryShortTitle(ScreenTimeCategory category)
{
    switch (category) {
    case ScreenTimeCategory::productivity: return QStringLiteral("Work");
    case ScreenTimeCategory::social: return QStringLiteral("Social");
    case ScreenTimeCategory::browsing: return QStringLiteral("Web");
    case ScreenTimeCategory::entertainment: return QStringLiteral("Play");
    case ScreenTimeCategory::other: break;
    }
    return QStringLiteral("Other");
}

QString categorySymbol(ScreenTimeCategory category)
{
    switch (category) {
    case ScreenTimeCategory::productivity: return QStringLiteral("hammer.fill");
    case ScreenTimeCategory::social: return QStringLiteral("bubble.left.and.bubble.right.fill");
    case ScreenTimeCategory::browsing: return QStringLiteral("safari.fill");
    case ScreenTimeCategory::entertainment: return QStringLiteral("play.rectangle.fill");
    case ScreenTimeCategory::other: break;
    }
    return QStringLiteral("square.grid.2x2.fill");
}

double ScreenTimeApp::total() const
{
    double sum = 0;
    for (double s : hourly)
        sum += s;
    return sum;
}

double ScreenTimeDay::total() const
{
    double sum = 0;
    for (const ScreenTimeApp& app : apps)
        sum += app.total();
    return sum;
}

namespace screentime {

// The key is the calendar date in the given zone, not in UTC: 23:30 UTC on March 3 is 2024-03-04
// in a zone two hours ahead. An invalid date gives 0000-00-00.
QString dayKey(const QDateTime& date, const QTimeZone& zone)
{
    const QDate d = date.toTimeZone(zone).date();
    return QString::asprintf("%04d-%02d-%02d", d.isValid() ? d.year() : 0, d.isValid() ? d.month() : 0,
                             d.isValid() ? d.day() : 0);
}

ScreenTimeDay emptyDay(const QDateTime& date, const QTimeZone& zone)
{
    ScreenTimeDay day;
    day.day = dayKey(date, zone);
    // The first instant of the date, which is not 00:00 where a clock change skips midnight.
    day.start = date.toTimeZone(zone).date().startOfDay(zone);
    return day;
}

// Fractions of a second are lost: 12:00:05.900 is stored as 12:00:05Z and reads back 900 ms
// earlier.
QString dateText(const QDateTime& date)
{
    QDateTime utc = date.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> parseDate(const QString& text)
{
    // The pattern fixes the shape, which makes the offsets 10 and 11 below valid. It does not
    // check ranges: 2024-02-30T00:00:00Z passes here and is refused by QDate.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, QTimeZone::utc());
}

namespace {

// A date member in the stored form; nullopt when it is missing or of another form.
std::optional<QDateTime> date(const QJsonObject& o, const char* key)
{
    const auto t = json::field<QString>(o, key);
    return t ? parseDate(*t) : std::nullopt;
}

// Refuses the application when a required member is missing or of another type, and decodeDay()
// and decode() pass that refusal up. A missing path is accepted, but one that is present must be
// text.
std::optional<ScreenTimeApp> decodeApp(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    ScreenTimeApp app;
    const auto bundleID = json::field<QString>(o, "bundleID");
    const auto name = json::field<QString>(o, "name");
    const auto category = json::field<QString>(o, "category");
    const auto opens = json::field<qint64>(o, "opens");
    const QJsonValue hourly = o.value(QLatin1String("hourly"));
    if (!bundleID || !name || !category || !opens || !hourly.isArray())
        return std::nullopt;
    if (o.contains(QLatin1String("path"))) {
        const auto path = json::field<QString>(o, "path");
        if (!path)
            return std::nullopt;
        app.path = *path;
    }
    const auto c = categoryFromName(*category);
    if (!c)
        return std::nullopt;
    app.bundleID = *bundleID;
    app.name = *name;
    app.category = *c;
    app.opens = *opens;
    // Emptied first so that the stored values start at index 0. Their number is not checked, which
    // is why mergeInto() copes with lists of different lengths.
    app.hourly.clear();
    for (const QJsonValue& h : hourly.toArray()) {
        const auto hour = json::as<double>(h);
        if (!hour)
            return std::nullopt;
        app.hourly.append(*hour);
    }
    return app;
}

std::optional<ScreenTimeDay> decodeDay(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    ScreenTimeDay day;
    const auto key = json::field<QString>(o, "day");
    const auto start = date(o, "start");
    const auto unlocks = json::field<qint64>(o, "unlocks");
    const auto switches = json::field<qint64>(o, "switches");
    const auto longestRun = json::field<double>(o, "longestRun");
    const QJsonValue apps = o.value(QLatin1String("apps"));
    if (!key || !start || !unlocks || !switches || !longestRun || !apps.isObject())
        return std::nullopt;
    // The optional members may be absent, but a present one that does not decode fails the day
    // instead of being ignored.
    if (o.contains(QLatin1String("firstUse"))) {
        const auto firstUse = date(o, "firstUse");
        if (!firstUse)
            return std::nullopt;
        day.firstUse = *firstUse;
    }
    if (o.contains(QLatin1String("longestRunApp"))) {
        const auto runApp = json::field<QString>(o, "longestRunApp");
        if (!runApp)
            return std::nullopt;
        day.longestRunApp = *runApp;
    }
    const QJsonObject appObject = apps.toObject();
    for (auto it = appObject.constBegin(); it != appObject.constEnd(); ++it) {
        auto app = decodeApp(it.value());
        if (!app)
            return std::nullopt;
        day.apps.insert(it.key(), std::move(*app));
    }
    day.day = *key;
    day.start = *start;
    day.unlocks = *unlocks;
    day.switches = *switches;
    day.longestRun = *longestRun;
    return day;
}

void sortAndBound(QList<ScreenTimeDay>& days)
{
    // The sort is stable, so of two days with an equal start the one added later stays later, and
    // searches from the end meet it first. The cut takes the front, which is the oldest days;
    // indexes into the list are stale afterwards.
    std::stable_sort(days.begin(), days.end(),
                     [](const ScreenTimeDay& a, const ScreenTimeDay& b) { return a.start < b.start; });
    if (days.size() > maxDays)
        days.remove(0, days.size() - maxDays);
}

} // namespace

namespace {

// The history is written straight into one buffer: the document model costs several times
// more for a year of days.
void appendString(QByteArray& out, const QString& text)
{
    out.append('"');
    // Ids, dates and most names are plain ASCII: written without a conversion.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
    if (ascii) {
        for (const QChar c : text)
            out.append(char(c.unicode()));
        out.append('"');
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        // Where char is signed, the bytes of a non-ASCII letter are negative and would pass the
        // test for control characters below; as unsigned they are 0x80 or more and are copied as
        // they are.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out.append(escaped);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

void appendNumber(QByteArray& out, double v)
{
    // JSON has no text for NaN or infinity, and writing one would make the whole file undecodable.
    if (!std::isfinite(v))
        v = 0;
    // The shortest text that reads back as the same number.
    char buffer[32];
    // Whole numbers go out as integers: 3600.0 becomes 3600. The limit 9.0e15 lies below 2^53, up
    // to which a double holds every integer exactly, so the cast loses nothing. Other values take
    // the shortest form, at most 24 characters, which fits the buffer. Neither form depends on the
    // locale.
    const auto [end, error] = v == std::trunc(v) && std::fabs(v) < 9.0e15
                                  ? std::to_chars(buffer, buffer + sizeof buffer, qint64(v))
                                  : std::to_chars(buffer, buffer + sizeof buffer, v);
    if (error == std::errc())
        out.append(buffer, end - buffer);
    else
        out.append('0');
}

// The key is written without escaping, so it must be a plain literal with no quote or backslash.
void appendKey(QByteArray& out, const char* key)
{
    out.append('"').append(key).append("\":");
}

} // namespace

QByteArray encode(const QList<ScreenTimeDay>& days)
{
    QByteArray out;
    // Only a starting size to save reallocations; the buffer grows when a day needs more than 4096
    // bytes.
    out.reserve(qsizetype(days.size()) * 4096);
    out.append('[');
    bool firstDay = true;
    for (const ScreenTimeDay& day : days) {
        if (!firstDay)
            out.append(',');
        firstDay = false;
        out.append('{');
        appendKey(out, "day");
        appendString(out, day.day);
        out.append(',');
        appendKey(out, "start");
        appendString(out, dateText(day.start));
        out.append(',');
        appendKey(out, "apps");
        out.append('{');
        bool firstApp = true;
        for (auto it = day.apps.cbegin(); it != day.apps.cend(); ++it) {
            const ScreenTimeApp& app = it.value();
            if (!firstApp)
                out.append(',');
            firstApp = false;
            appendString(out, it.key());
            out.append(":{");
            appendKey(out, "bundleID");
            appendString(out, app.bundleID);
            out.append(',');
            appendKey(out, "name");
            appendString(out, app.name);
            // An unset optional is left out altogether, which decodeApp() reads as unset. It
            // brings its own leading comma, so the text stays valid with or without it; firstUse
            // and longestRunApp work the same way.
            if (app.path) {
                out.append(',');
                appendKey(out, "path");
                appendString(out, *app.path);
            }
            out.append(',');
            appendKey(out, "category");
            appendString(out, categoryName(app.category));
            out.append(',');
            appendKey(out, "hourly");
            out.append('[');
            for (qsizetype h = 0; h < app.hourly.size(); ++h) {
                if (h > 0)
                    out.append(',');
                appendNumber(out, app.hourly.at(h));
            }
            out.append("],");
            appendKey(out, "opens");
            out.append(QByteArray::number(app.opens));
            out.append('}');
        }
        out.append("},");
        appendKey(out, "unlocks");
        out.append(QByteArray::number(day.unlocks));
        out.append(',');
        appendKey(out, "switches");
        out.append(QByteArray::number(day.switches));
        if (day.firstUse) {
            out.append(',');
            appendKey(out, "firstUse");
            appendString(out, dateText(*day.firstUse));
        }
        out.append(',');
        appendKey(out, "longestRun");
        appendNumber(out, day.longestRun);
        if (day.longestRunApp) {
            out.append(',');
            appendKey(out, "longestRunApp");
            appendString(out, *day.longestRunApp);
        }
        out.append('}');
    }
    out.append(']');
    return out;
}

// One bad day fails the whole text, so a partly read history is never returned. An empty array is
// a success with no days, which differs from nullopt.
std::optional<QList<ScreenTimeDay>> decode(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<ScreenTimeDay> days;
    const QJsonArray array = doc.array();
    days.reserve(array.size());
    for (const QJsonValue& v : array) {
        auto day = decodeDay(v);
        if (!day)
            return std::nullopt;
        days.append(std::move(*day));
    }
    sortAndBound(days);
    return days;
}

History::History(QString path, QTimeZone zone)
    : m_path(std::move(path)), m_zone(std::move(zone))
{
}

namespace {

// Works from its arguments alone, without a History. An empty path or a missing file returns the
// Read as it was constructed, with no days added.
History::Read readFile(const QString& path, bool tidyTemporaries)
{
    using Result = History::LoadResult;
    History::Read read;
    if (!path.isEmpty() && tidyTemporaries)
        json::tidyTemporaries(path);
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return read;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable now, perhaps readable later: never written over in this run.
        read.result = Result::unreadable;
        return read;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (auto days = decode(bytes)) {
        read.days = std::move(*days);
        read.result = Result::loaded;
        return read;
    }
    // All or nothing: the history starts empty, and the damaged file is kept as it was.
    read.setAsidePath = json::setAside(path);
    // When the damaged file could not be set aside it is still in its place, so the result is
    // unreadable: adopt() then forbids saving and the file is not overwritten.
    read.result = read.setAsidePath.isEmpty() ? Result::unreadable : Result::setAside;
    return read;
}

// Adds a day recorded while the file was read onto the stored one of the same calendar day.
void mergeInto(ScreenTimeDay& stored, const ScreenTimeDay& recorded)
{
    for (auto it = recorded.apps.cbegin(); it != recorded.apps.cend(); ++it) {
        auto found = stored.apps.find(it.key());
        if (found == stored.apps.end()) {
            stored.apps.insert(it.key(), it.value());
            continue;
        }
        ScreenTimeApp& app = found.value();
        const ScreenTimeApp& more = it.value();
        // The longer list sets the length: stored 600, 0 and recorded 0, 300, 60 give 600, 300,
        // 60.
        if (app.hourly.size() < more.hourly.size())
            app.hourly.resize(more.hourly.size(), 0.0);
        for (qsizetype h = 0; h < more.hourly.size(); ++h)
            app.hourly[h] += more.hourly.at(h);
        app.opens += more.opens;
        // The record as the application is now.
        app.name = more.name;
        // Replaced even when the newer record has no path.
        app.path = more.path;
        app.category = more.category;
    }
    stored.unlocks += recorded.unlocks;
    stored.switches += recorded.switches;
    if (recorded.firstUse && (!stored.firstUse || *recorded.firstUse < *stored.firstUse))
        stored.firstUse = recorded.firstUse;
    // Runs are compared, not added: 1200 stored and 900 recorded stay 1200. The application moves
    // together with its run, and a tie keeps the stored pair.
    if (recorded.longestRun > stored.longestRun) {
        stored.longestRun = recorded.longestRun;
        stored.longestRunApp = recorded.longestRunApp;
    }
}

} // namespace

History::LoadResult History::load()
{
    // Without this, adopt() would take the days already held as newly recorded and, on a second
    // load, add them to the same days from the file, doubling their times.
    m_days.clear();
    return adopt(reader()());
}

std::function<History::Read()> History::reader()
{
    // Temporaries are tidied by the first reader only. With an empty path the exchange is not
    // reached and the flag stays as it was.
    const bool tidy = !m_path.isEmpty() && !std::exchange(m_temporariesTidied, true);
    // Captures copies and not this, so the function does not touch the history, which can go on
    // recording while the file is read.
    return [path = m_path, tidy] { return readFile(path, tidy); };
}

// The read days become the list and the days held until now are added onto them. Adopt a file's
// content once: a second read of it would find the first one's days in the list and count them
// twice.
History::LoadResult History::adopt(Read read)
{
    // No method here turns saving on again, so a later good read does not lift this.
    if (read.result == LoadResult::unreadable)
        m_saveAllowed = false;
    if (!read.setAsidePath.isEmpty())
        m_setAsidePath = read.setAsidePath;
    QList<ScreenTimeDay> recorded = std::exchange(m_days, std::move(read.days));
    for (const ScreenTimeDay& day : std::as_const(recorded)) {
        // The newest stored day of the key, as dayIndex() finds it.
        qsizetype at = -1;
        for (qsizetype i = m_days.size() - 1; i >= 0 && at < 0; --i)
            if (m_days.at(i).day == day.day)
                at = i;
        if (at < 0)
            m_days.append(day);
        else
            mergeInto(m_days[at], day);
    }
    // The read days come sorted from decode(); only appended ones can break the order.
    if (!recorded.isEmpty())
        sortAndTrim();
    return read.result;
}

bool History::save() const
{
    if (!m_saveAllowed || m_path.isEmpty())
        return false;
    // An older background write still under way for this path must finish first, or it could land
    // after this one and bring back older days.
    BackgroundFileWriter::shared().wait(m_path);
    return json::writeAtomic(m_path, encode(m_days));
}

// True means only that the write was handed over; waitForSaves() tells how it ended. The lambda
// holds its own list, so later changes to m_days do not reach it, and the encoding is left to the
// writer. The list is implicitly shared, which makes the copy cheap.
bool History::saveInBackground() const
{
    if (!m_saveAllowed || m_path.isEmpty())
        return false;
    // The process's writer, which quitting, and a signal while the main thread is busy,
    // finish: a save asked for is never only this history's to finish.
    BackgroundFileWriter::shared().write(m_path, [days = m_days]() -> std::optional<QByteArray> { return encode(days); });
    return true;
}

bool History::waitForSaves() const
{
    BackgroundFileWriter& writer = BackgroundFileWriter::shared();
    writer.wait(m_path);
    return writer.lastSucceeded(m_path);
}

void History::setDays(QList<ScreenTimeDay> days)
{
    m_days = std::move(days);
    sortAndTrim();
}

void History::sortAndTrim()
{
    sortAndBound(m_days);
}

// Adds an empty day when the date has none, so even a lookup can change the list. The index holds
// only until the list next changes.
std::optional<qsizetype> History::dayIndex(const QDateTime& date)
{
    const QString key = dayKey(date, m_zone);
    auto find = [&]() -> std::optional<qsizetype> {
        for (qsizetype i = m_days.size() - 1; i >= 0; --i)
            if (m_days.at(i).day == key)
                return i;
        return std::nullopt;
    };
    if (auto found = find())
        return found;
    m_days.append(emptyDay(date, m_zone));
    sortAndTrim();
    // Searched again because sorting may have moved the new day: with March 3 and 5 stored, March
    // 4 is appended at index 2 and ends at 1. In a full list a day older than all the others is
    // cut at once, and the result is nullopt.
    return find();
}

// Gives one entry for each calendar day from the one holding start up to, but not including, end,
// with an empty record where nothing is stored. From March 3 15:00 to March 6 00:00 that is March
// 3, 4 and 5.
QList<ScreenTimeDay> History::daysIn(const QDateTime& start, const QDateTime& end) const
{
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < m_days.size(); ++i)
        if (!byKey.contains(m_days.at(i).day))
            byKey.insert(m_days.at(i).day, i);
    QList<ScreenTimeDay> out;
    QDate d = start.toTimeZone(m_zone).date();
    QDateTime cursor = d.startOfDay(m_zone);
    // An invalid start yields an empty list, and the size limit bounds the work for a very distant
    // end.
    while (cursor.isValid() && cursor < end && out.size() < 10000) {
        const QString key = dayKey(cursor, m_zone);
        if (auto it = byKey.constFind(key); it != byKey.constEnd()) {
            out.append(m_days.at(it.value()));
        } else {
            ScreenTimeDay day;
            day.day = key;
            day.start = cursor;
            out.append(day);
        }
        // Steps by date and not by 24 hours, since a day with a clock change can last 23 or 25
        // hours and the cursor would drift off the day's start.
        d = d.addDays(1);
        cursor = d.startOfDay(m_zone);
    }
    return out;
}

// The newest stored day, whatever its date; now counts only when the list is empty.
ScreenTimeDay History::currentDay(const QDateTime& now) const
{
    return m_days.isEmpty() ? emptyDay(now, m_zone) : m_days.last();
}

std::optional<QDateTime> History::firstDayStart() const
{
    if (m_days.isEmpty())
        return std::nullopt;
    // The list is sorted by start, so the first day is the oldest kept.
    return m_days.first().start;
}

} // namespace screentime

} // namespace tindral
