// The history file: its round trip, the strict reading that refuses a whole damaged file and
// sets it aside as it was, the 400-day bound, the days of an interval and the categories.
#include "ScreenTimeFixture.h"

#include "tools/screentime/ScreenTimeCategories.h"

#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tindral;
using namespace tindral::test;
using screentime::History;

namespace {

// Fills one day with two deliberately different applications. The first sets a path, a category
// and a count of opens; the second leaves these at their defaults, so encoding meets both present
// and absent values. Noon is passed to emptyDay so that the date is clear of the midnight on
// either side.
ScreenTimeDay sampleDay(QDate date)
{
    ScreenTimeDay day = screentime::emptyDay(QDateTime(date, QTime(12, 0), berlin()), berlin());
    ScreenTimeApp app;
    app.bundleID = QStringLiteral("firefox-esr");
    app.name = QStringLiteral("Firefox ESR");
    app.path = QStringLiteral("/usr/share/applications/firefox-esr.desktop");
    app.category = ScreenTimeCategory::browsing;
    // The half second matters: a writer that rounded to whole seconds would turn 1800.5 into
    // another value, and the comparison of `apps` in the round trip would fail.
    app.hourly[9] = 1800.5;
    app.opens = 3;
    day.apps.insert(app.bundleID, app);
    ScreenTimeApp other;
    other.bundleID = QStringLiteral("XTerm");
    other.name = QStringLiteral("XTerm");
    other.hourly[10] = 60;
    day.apps.insert(other.bundleID, other);
    day.unlocks = 2;
    day.switches = 3;
    day.firstUse = QDateTime(date, QTime(9, 0), berlin());
    day.longestRun = 1800.5;
    day.longestRunApp = QStringLiteral("Firefox ESR");
    return day;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers must
// compare with known bytes or decode the result to tell them apart.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because a fatal googletest assertion needs that. A failed ASSERT leaves this helper
// alone, and the calling test goes on.
void write(const QString& path, const QByteArray& bytes)
{
    // The paths used by the tests name folders inside a fresh temporary directory, and opening a
    // QFile for writing does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file is closed when `f` goes out of scope, so the bytes are flushed before the caller
    // loads or reads the path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The file's text with one member of the first day changed by `edit`.
QByteArray edited(const std::function<void(QJsonObject& day)>& edit)
{
    // Two days are encoded but one is edited, so the second stays valid. A refusal therefore shows
    // that one bad member costs the whole file, not just its own day.
    QJsonArray days = QJsonDocument::fromJson(screentime::encode({sampleDay(QDate(2026, 3, 3)), sampleDay(QDate(2026, 3, 4))})).array();
    // toObject() returns a copy, so the changed object has to be put back into the array. The
    // nested edits in the cases below follow the same pattern at each level.
    QJsonObject first = days.at(0).toObject();
    edit(first);
    days.replace(0, first);
    return QJsonDocument(days).toJson(QJsonDocument::Compact);
}

} // namespace

// Encodes two days with awkward values, checks the text itself, then decodes it and compares field
// by field. The checks on the text pin the stored form, which a comparison of decoded days alone
// would not notice changing.
TEST(ScreenTimeHistory, RoundTripKeepsEveryFieldAndWholeSeconds)
{
    QList<ScreenTimeDay> days = {sampleDay(QDate(2026, 3, 3)), sampleDay(QDate(2026, 3, 4))};
    // The 750 ms are dropped when written: 08:00:00.750 in Berlin, one hour ahead of UTC in
    // winter, becomes 07:00:00Z. The expected value is cut to the whole second before the
    // comparison further down.
    days[1].firstUse = QDateTime(QDate(2026, 3, 4), QTime(8, 0, 0, 750), berlin());
    // One day has no application for its longest run and the other has a difficult name, so both
    // states of the optional value go through the file.
    days[1].longestRunApp.reset();
    // The quote, the backslash and the control characters have to be escaped in JSON. The rest
    // checks that text outside ASCII, including a direction override, comes back unchanged.
    days[0].longestRunApp = QString::fromUtf8("Quote \" back\\slash \x01\n\t é 名 \u202e");
    // The sum is 0.30000000000000004 as a double, not 0.3, so a writer that rounded to 15 digits
    // would change it.
    days[0].apps["XTerm"].hourly[3] = 0.1 + 0.2;   // shortest form still reads back exactly
    const QByteArray text = screentime::encode(days);
    // The history is written on one line. The name above holds a real line break, so this also
    // shows that it was escaped.
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.contains("\"firstUse\":\"2026-03-04T07:00:00Z\""));
    // Midnight of 3 March in Berlin is 23:00 UTC on 2 March, so the stored start shows the date
    // before the day's own key.
    EXPECT_TRUE(text.contains("\"start\":\"2026-03-02T23:00:00Z\""));
    // XTerm has no path. An absent value is left out of the text rather than written as null, and
    // the last check of this test sees it come back empty.
    EXPECT_FALSE(text.contains("\"path\":null"));
    const auto back = screentime::decode(text);
    // Fatal on purpose, because the lines below dereference the optional. The size is asserted for
    // the same reason before the loop indexes into the list.
    ASSERT_TRUE(back);
    days[1].firstUse = QDateTime(QDate(2026, 3, 4), QTime(8, 0, 0), berlin());
    ASSERT_EQ(back->size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back->at(i).start, days.at(i).start);
        EXPECT_EQ(back->at(i).firstUse, days.at(i).firstUse);
        EXPECT_EQ(back->at(i).apps, days.at(i).apps);
        EXPECT_EQ(back->at(i).longestRunApp, days.at(i).longestRunApp);
        EXPECT_EQ(back->at(i).longestRun, days.at(i).longestRun);
        EXPECT_EQ(back->at(i).unlocks, days.at(i).unlocks);
        EXPECT_EQ(back->at(i).day, days.at(i).day);
    }
    EXPECT_FALSE(back->at(0).apps.value("XTerm").path);
}

// Runs each damaged text through the same steps: load, confirm that the original bytes were moved
// aside, then save in the foreground and in the background. Neither save may touch the file that
// was set aside.
TEST(ScreenTimeHistory, ADamagedFileLoadsEmptyAndIsSetAsideAsItWas)
{
    // The edited cases are still well-formed JSON, so it is the rules about members and types that
    // refuse them, not the parser. The last two are a cut-off text and a top level that is not an
    // array.
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"a fraction of a second", edited([](QJsonObject& d) { d["start"] = "2026-03-02T23:00:00.500Z"; })},
        {"another offset", edited([](QJsonObject& d) { d["start"] = "2026-03-03T00:00:00+01:00"; })},
        {"an unknown category", edited([](QJsonObject& d) {
             // Qt hands out JSON values as copies, so the application is taken out, changed and
             // stored back through `apps` into the day. Leaving out a step would give undamaged
             // text, and the case would fail.
             QJsonObject apps = d["apps"].toObject();
             QJsonObject app = apps["firefox-esr"].toObject();
             app["category"] = "games";
             apps["firefox-esr"] = app;
             d["apps"] = apps;
         })},
        {"a missing member", edited([](QJsonObject& d) { d.remove("switches"); })},
        {"a missing member of an application", edited([](QJsonObject& d) {
             QJsonObject apps = d["apps"].toObject();
             QJsonObject app = apps["firefox-esr"].toObject();
             app.remove("opens");
             apps["firefox-esr"] = app;
             d["apps"] = apps;
         })},
        {"a wrong type", edited([](QJsonObject& d) { d["unlocks"] = "2"; })},
        {"a count with a fraction", edited([](QJsonObject& d) { d["unlocks"] = 2.5; })},
        {"a count past what a double holds exactly", edited([](QJsonObject& d) { d["unlocks"] = 1e16; })},
        {"an hour that is not a number", edited([](QJsonObject& d) {
             QJsonObject apps = d["apps"].toObject();
             QJsonObject app = apps["firefox-esr"].toObject();
             QJsonArray hourly = app["hourly"].toArray();
             // The text "60" looks like a number but is a JSON string. Reading goes by type and
             // does not convert it.
             hourly.replace(3, "60");
             app["hourly"] = hourly;
             apps["firefox-esr"] = app;
             d["apps"] = apps;
         })},
        {"an optional member of a wrong type", edited([](QJsonObject& d) { d["longestRunApp"] = 3; })},
        {"no JSON", QByteArray("[{\"day\":")},
        {"an object", QByteArray("{}")},
    };
    for (const auto& [what, bytes] : cases) {
        // Adds the name of the case to the failure messages of this round; without it the checks
        // would not tell which text failed.
        SCOPED_TRACE(what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ScreenTime/history.json"));
        write(path, bytes);
        History history(path, berlin());
        EXPECT_EQ(history.load(), History::LoadResult::setAside);
        // The second day in the edited texts was fine, yet nothing is kept from it.
        EXPECT_TRUE(history.days().isEmpty());
        ASSERT_FALSE(history.setAsidePath().isEmpty());
        EXPECT_TRUE(history.setAsidePath().contains(QStringLiteral(".corrupt-")));
        // Compared byte for byte, so reading the file and writing it again in a tidier form would
        // not pass.
        EXPECT_EQ(readAll(history.setAsidePath()), bytes);
        // The next save writes a new file and leaves the old one alone.
        history.dayIndex(QDateTime(QDate(2026, 3, 5), QTime(10, 0), berlin()));
        EXPECT_TRUE(history.save());
        EXPECT_EQ(readAll(history.setAsidePath()), bytes);
        // dayIndex added 5 March to an empty history, so one day is stored and nothing of the
        // damaged text returns.
        EXPECT_EQ(screentime::decode(readAll(path))->size(), 1);
        // Saves in the background too.
        history.dayIndex(QDateTime(QDate(2026, 3, 6), QTime(10, 0), berlin()));
        EXPECT_TRUE(history.saveInBackground());
        // The wait has to come before the file is read. Until the background write is done, the
        // path may still hold the single day of the earlier save.
        EXPECT_TRUE(history.waitForSaves());
        EXPECT_EQ(readAll(history.setAsidePath()), bytes);
        EXPECT_EQ(screentime::decode(readAll(path))->size(), 2);
    }
    // The untouched text loads.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    // An edit that does nothing passes through the same parsing and writing as the cases above.
    // That it loads shows that they were refused for their edits and not for the helper's own
    // rewriting.
    write(path, edited([](QJsonObject&) {}));
    History history(path, berlin());
    EXPECT_EQ(history.load(), History::LoadResult::loaded);
    EXPECT_EQ(history.days().size(), 2);
}

// Numbers the saves through `unlocks` on the last day, so the count found in the file tells which
// save landed last.
TEST(ScreenTimeHistory, BackgroundSavesLandInTheOrderAskedFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScreenTime/history.json"));
    // Gives -1 for a missing file, for text that does not decode and for a history without exactly
    // 400 days. A partly written file thus cannot pass for one of the numbered saves.
    auto storedUnlocks = [&path] {
        const auto days = screentime::decode(readAll(path));
        return days && days->size() == 400 ? days->last().unlocks : -1;
    };
    History history(path, berlin());
    history.setDays(largeHistory(QDate(2026, 3, 4)));
    // Asked for faster than they are written: each later one lands after the earlier ones.
    for (int i = 1; i <= 12; ++i) {
        history.days().last().unlocks = i;
        // True means that the save was taken on, not that it succeeded: the blocked history at the
        // end gets true here as well and learns of the failure in waitForSaves().
        ASSERT_TRUE(history.saveInBackground());
        // Half way through, up to six background saves may be pending. If the direct save did not
        // come after them, a late one could put 6 back over 100.
        if (i == 6) {
            // A save on the calling thread comes after the ones in flight.
            history.days().last().unlocks = 100;
            ASSERT_TRUE(history.save());
            EXPECT_EQ(storedUnlocks(), 100);
        }
    }
    // A copy (the tracker makes one for each change) shares the writer: its save lands last.
    History copy = history;
    copy.days().last().unlocks = 13;
    ASSERT_TRUE(copy.saveInBackground());
    // The save was asked for through `copy` but is waited for through `history`, which works
    // because the two share one writer.
    EXPECT_TRUE(history.waitForSaves());
    EXPECT_EQ(storedUnlocks(), 13);
    EXPECT_EQ(history.days().last().unlocks, 12);   // the writer's copies are its own
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    // The one entry left is the history itself.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("ScreenTime"))).entryList(QDir::Files | QDir::Hidden).size() == 1)
        << "a temporary file was left behind";

    // A write that fails is reported by the wait, and leaves nothing.
    write(dir.filePath(QStringLiteral("plain")), "a file, not a folder");
    // `plain` is a regular file, so no folder can be made at that place whatever the user's
    // permissions. That makes the failure dependable.
    History blocked(dir.filePath(QStringLiteral("plain/history.json")), berlin());
    // The last ten of the 400 days are enough, as this part is about the failure and not about the
    // time a write takes.
    blocked.setDays(largeHistory(QDate(2026, 3, 4)).mid(390));
    EXPECT_TRUE(blocked.saveInBackground());
    EXPECT_FALSE(blocked.waitForSaves());
}

// A first run has no file, which is a result of its own and not the same as a damaged one.
TEST(ScreenTimeHistory, AMissingFileIsAnEmptyHistory)
{
    QTemporaryDir dir;
    History history(dir.filePath(QStringLiteral("none/history.json")), berlin());
    EXPECT_EQ(history.load(), History::LoadResult::missing);
    EXPECT_FALSE(history.firstDayStart());
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0), berlin());
    // currentDay answers with a day for `now` without storing it, unlike dayIndex, which adds the
    // day. The empty list checked below depends on that difference.
    const ScreenTimeDay current = history.currentDay(now);
    EXPECT_EQ(current.day, "2026-03-04");
    EXPECT_TRUE(history.days().isEmpty());
}

// Checks the bound twice: over a round trip of 450 days, and again when a full history is given
// one more day.
TEST(ScreenTimeHistory, KeepsTheNewestFourHundredDays)
{
    QList<ScreenTimeDay> days;
    const QDate first(2025, 1, 1);
    for (int i = 449; i >= 0; --i)   // newest first in the file: sorted on reading
        days.append(screentime::emptyDay(QDateTime(first.addDays(i), QTime(12, 0), berlin()), berlin()));
    const auto loaded = screentime::decode(screentime::encode(days));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 400);
    // 450 days less 400 leaves 50 to drop, so the first one kept is 50 days after 1 January 2025,
    // which is 20 February. The last is offset 449, or 26 March 2026.
    EXPECT_EQ(loaded->first().day, screentime::dayKey(QDateTime(first.addDays(50), QTime(12, 0), berlin()), berlin()));
    EXPECT_EQ(loaded->last().day, screentime::dayKey(QDateTime(first.addDays(449), QTime(12, 0), berlin()), berlin()));

    // An empty path will do, since this history is neither loaded nor saved.
    History history({}, berlin());
    history.setDays(*loaded);
    // The key is copied before the call, because the day it belongs to is removed by it.
    const QString oldest = history.days().first().day;
    // The 401st day drops the oldest in the same call.
    const auto index = history.dayIndex(QDateTime(first.addDays(450), QTime(8, 0), berlin()));
    ASSERT_TRUE(index);
    // The new day would come at index 400. Dropping the oldest moves it to 399, and the index
    // returned already allows for that.
    EXPECT_EQ(*index, 399);
    EXPECT_EQ(history.days().size(), 400);
    EXPECT_NE(history.days().first().day, oldest);
    // A day older than all 400 is made and dropped at once: no index.
    EXPECT_FALSE(history.dayIndex(QDateTime(first, QTime(8, 0), berlin())));
    EXPECT_EQ(history.days().size(), 400);
}

// Stores a single Tuesday, so the other days of each interval have to be made up on request, and
// then puts two days under one key.
TEST(ScreenTimeHistory, DaysOfAnIntervalFillTheGapsAndDuplicateKeysFollowTheirRule)
{
    History history({}, berlin());
    ScreenTimeDay tuesday = sampleDay(QDate(2026, 3, 3));
    history.setDays({tuesday});
    const QDateTime monday(QDate(2026, 3, 2), QTime(0, 0), berlin());
    // The end is not part of the interval: midnight Monday to midnight Monday gives seven days,
    // not eight.
    const QList<ScreenTimeDay> week = history.daysIn(monday, monday.addDays(7));
    ASSERT_EQ(week.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const QDate d = QDate(2026, 3, 2).addDays(i);
        EXPECT_EQ(week.at(i).day, d.toString(Qt::ISODate));
        EXPECT_EQ(week.at(i).start, d.startOfDay(berlin()));
        // Index 1 is Tuesday, the one stored day. Comparing with i != 1 checks in one line that it
        // has its applications and that the six filled-in days have none.
        EXPECT_EQ(week.at(i).apps.isEmpty(), i != 1);
    }
    // Over the change to summer time (29 March) the days still start at midnight.
    const QList<ScreenTimeDay> spring = history.daysIn(QDateTime(QDate(2026, 3, 28), QTime(0, 0), berlin()),
                                                       QDateTime(QDate(2026, 3, 31), QTime(0, 0), berlin()));
    // 29 March has 23 hours. Stepping by 24 hours from the 28th would put the third day at 01:00
    // on the 30th instead of midnight.
    ASSERT_EQ(spring.size(), 3);
    EXPECT_EQ(spring.at(2).start, QDateTime(QDate(2026, 3, 30), QTime(0, 0), berlin()));

    // Two days under one key: the newer is changed, the older is shown.
    ScreenTimeDay older = screentime::emptyDay(QDateTime(QDate(2026, 3, 5), QTime(1, 0), berlin()), berlin());
    older.unlocks = 1;
    ScreenTimeDay newer = older;
    newer.unlocks = 2;
    // The key stays 2026-03-05 and the start moves by a minute. The start is thus what makes one
    // of the two the later day.
    newer.start = newer.start.addSecs(60);
    history.setDays({tuesday, older, newer});
    const auto index = history.dayIndex(QDateTime(QDate(2026, 3, 5), QTime(9, 0), berlin()));
    ASSERT_TRUE(index);
    EXPECT_EQ(history.days().at(*index).unlocks, 2);
    const QList<ScreenTimeDay> shown = history.daysIn(QDateTime(QDate(2026, 3, 5), QTime(0, 0), berlin()),
                                                      QDateTime(QDate(2026, 3, 6), QTime(0, 0), berlin()));
    // Two days are stored for the date but one is returned, so a list of days has no repeated key.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().unlocks, 1);
}

// Checks both ways to a category: from an application's ID with the categories of its desktop
// entry, and from a type string.
TEST(ScreenTimeCategories, TableTypesAndDesktopCategories)
{
    using C = ScreenTimeCategory;
    // `desktopCategories` holds what the desktop entry lists. It decides where the built-in table
    // has no answer for `id`; an empty list therefore leaves the ID on its own.
    struct Case {
        QString id;
        QStringList desktopCategories;
        C expected;
    };
    const QList<Case> cases = {
        {"com.spotify.client", {"Development"}, C::entertainment},   // the table first
        {"firefox-esr", {}, C::browsing},
        {"chromium", {}, C::browsing},
        {"com.slack.Slack", {}, C::social},
        {"org.telegram.desktop", {}, C::social},
        {"spotify", {}, C::entertainment},
        {"org.videolan.VLC", {}, C::entertainment},
        {"steam", {}, C::entertainment},
        {"org.gnome.Nautilus", {"Utility"}, C::other},
        {"code", {"TextEditor", "Development", "IDE"}, C::productivity},
        {"libreoffice-writer", {"Office", "WordProcessor"}, C::productivity},
        {"gimp", {"Graphics", "2DGraphics"}, C::productivity},
        {"stellarium", {"Science", "Astronomy"}, C::productivity},
        {"gnucash", {"Finance"}, C::productivity},
        {"hexchat", {"Network", "IRCClient"}, C::social},
        {"geary", {"Email"}, C::social},
        {"rhythmbox", {"AudioVideo", "Audio"}, C::entertainment},
        {"supertux", {"Game", "ArcadeGame"}, C::entertainment},
        {"epiphany", {"Network", "WebBrowser"}, C::browsing},
        {"nothing-known", {"System", "Settings"}, C::other},
        {"no-entry", {}, C::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screentime::categoryFor(c.id, c.desktopCategories), c.expected) << c.id.toStdString();

    // The type is accepted with its prefix or without, as "social-networking" shows. With a
    // capital P the prefix does not match, so the category behind it is not recognised.
    const QList<std::pair<QString, C>> types = {
        {"public.app-category.developer-tools", C::productivity},
        {"public.app-category.action-games", C::entertainment},
        {"public.app-category.games", C::entertainment},
        {"public.app-category.weather", C::other},
        {"Public.app-category.music", C::other},   // the prefix is matched case and all
        {"public.app-category.music", C::entertainment},
        {"social-networking", C::social},
        {"", C::other},
    };
    for (const auto& [type, expected] : types)
        EXPECT_EQ(screentime::categoryForType(type), expected) << type.toStdString();
    EXPECT_EQ(screentime::builtInCategories().value("org.gnome.Nautilus"), C::other);
    // A lower bound, so that adding entries to the table does not break the test.
    EXPECT_GE(screentime::builtInCategories().size(), 34);
}

// Changes an application's entry between two questions about it. The first answer must stand, and
// the second must not reach the registry.
TEST_F(TrackerFixture, ACategoryIsClassifiedOncePerRun)
{
    registry.add(QStringLiteral("alpha"), QStringLiteral("Alpha"), {QStringLiteral("Development")});
    EXPECT_EQ(tracker->category(QStringLiteral("alpha")), ScreenTimeCategory::productivity);
    // Classified afresh, "Game" would give entertainment, so an answer of productivity can be told
    // from a new classification.
    registry.add(QStringLiteral("alpha"), QStringLiteral("Alpha"), {QStringLiteral("Game")});
    // Taken after the entry is replaced and before the second question, so the comparison below
    // covers that question alone.
    const int lookups = registry.lookups;
    EXPECT_EQ(tracker->category(QStringLiteral("alpha")), ScreenTimeCategory::productivity);
    EXPECT_EQ(registry.lookups, lookups);
}

// Desktop entries of a private data folder give their Categories= to the registry.
TEST(ScreenTimeCategories, DesktopEntriesOfTheDataFolder)
{
    QTemporaryDir data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // Points the lookup of desktop entries at the temporary folder, so that the result does not
    // depend on the applications installed for the user. It has to be set before the registry is
    // asked.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    // left(4) cuts the names to "alph" and "beta". The lookups below go by the file names without
    // their ending, not by these.
    for (const auto& [file, categories] : {std::pair{"alpha.desktop", "Development;"}, std::pair{"beta.desktop", "Game;ArcadeGame;"}}) {
        QFile f(data.filePath(QStringLiteral("applications/") + QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + QByteArray(file).left(4)
                + "\nExec=xmessage -name x hello\nCategories=" + categories + "\n");
    }
    XdgApplicationRegistry registry(&DesktopEntryIndex::shared());
    const auto alpha = registry.application(QStringLiteral("alpha"));
    const auto beta = registry.application(QStringLiteral("beta"));
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(beta);
    // The semicolon that ends the list in the file does not produce an empty last category.
    EXPECT_EQ(alpha->categories, QStringList{"Development"});
    EXPECT_EQ(beta->categories, (QStringList{"Game", "ArcadeGame"}));
    EXPECT_EQ(screentime::categoryFor(alpha->id, alpha->categories), ScreenTimeCategory::productivity);
    EXPECT_EQ(screentime::categoryFor(beta->id, beta->categories), ScreenTimeCategory::entertainment);
    // Reads the same file directly, past the registry, to show that the two ways agree on the
    // categories.
    const auto read = desktopentry::readEntry(QStringLiteral("beta"), beta->path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->categories, beta->categories);
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that run later.
    qputenv("XDG_DATA_HOME", oldData);
}
