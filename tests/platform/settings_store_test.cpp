#include "TestSupport.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QSignalSpy>
#include <QTest>

using namespace tindral;

TEST(SettingsStore, EveryKindSurvivesASaveAndReload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const QDateTime when(QDate(2026, 12, 1), QTime(10, 30, 0, 250), Qt::UTC);
    const QVariantMap values{
        {"b", true},
        {"i", qlonglong(9007199254740993LL)},
        {"r", 2.0},
        {"s", QStringLiteral("Hello from the notch ✨")},
        {"d", QByteArray("\x00\xff", 2)},
        {"t", when},
        {"a", QVariantList{QStringLiteral("x"), qlonglong(1), 1.5}},
        {"m", QVariantMap{{"k", QVariantList{1.0, 2.0}}}},
    };
    {
        SettingsStore store(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ASSERT_TRUE(store.setObject(it.key(), *it));
    }
    SettingsStore reloaded(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant v = reloaded.storedObject(it.key());
        EXPECT_EQ(v.typeId(), it->typeId()) << it.key().toStdString();
        EXPECT_EQ(v, *it) << it.key().toStdString();
    }
    // A real that happens to be whole stays a real.
    EXPECT_EQ(reloaded.storedObject("r").typeId(), QMetaType::Double);
}

TEST(SettingsStore, RegisteredDefaultsAreSeenButNotSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        SettingsStore store(path);
        store.registerDefault("x", qlonglong(1));
        EXPECT_EQ(store.object("x"), QVariant(qlonglong(1)));
        store.setObject("y", true);
    }
    SettingsStore reloaded(path);
    EXPECT_FALSE(reloaded.object("x").isValid());
    EXPECT_TRUE(reloaded.object("y").toBool());
}

TEST(SettingsStore, RefusesKindsItCannotStore)
{
    SettingsStore store;
    EXPECT_FALSE(store.setObject("p", QPointF(1, 2)));
    EXPECT_FALSE(store.setObject("l", QVariantList{QVariant(QPointF())}));
    EXPECT_FALSE(store.hasStored("p"));
}

TEST(SettingsStore, DamagedFileIsSetAsideAndEntriesItCannotReadAreKept)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"version\":1,\"values\":{\"a\":{\"bool\":true},\"future\":{\"colour\":\"red\"}}}");
    }
    {
        SettingsStore store(path);
        EXPECT_TRUE(store.object("a").toBool());
        store.setObject("b", false);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\"colour\": \"red\""));

    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{\"version\":1,\"values\":{");
    broken.close();
    SettingsStore store(path);
    EXPECT_FALSE(store.object("a").isValid());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList({"settings.json.corrupt-*"}).size(), 1);
}

TEST(SettingsStore, ChangesAreSignalledAfterTheyAreMade)
{
    SettingsStore store;
    QSignalSpy spy(&store, &SettingsStore::valueChanged);
    store.setObject("k", true);
    store.removeObject("k");
    store.removeObject("k");   // nothing there: no signal
    EXPECT_EQ(spy.count(), 2);
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList corruptCopies(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({"settings.json.corrupt-*"});
}

int linesNaming(const test::DiagCapture& diag, const QString& part)
{
    int n = 0;
    for (const QString& l : diag.lines)
        n += l.contains(part) ? 1 : 0;
    return n;
}

} // namespace

// A file that parses but is not the settings object goes aside whole, with a line saying so;
// the store starts empty and its first write makes a new file beside the kept one.
TEST(SettingsStore, AFileOfAnotherShapeIsSetAsideBeforeAnythingIsWritten)
{
    const std::vector<std::pair<const char*, QByteArray>> shapes{
        {"array", R"(["firstLaunch", false])"},
        {"number", "42"},
        {"values as an array", R"({"values": []})"},
        {"values as a string", R"({"version": 1, "values": "firstLaunch"})"},
        {"members without values", R"({"firstLaunch": {"bool": false}})"},
    };
    for (const auto& [what, bytes] : shapes) {
        SCOPED_TRACE(what);
        test::DiagCapture diag;
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        writeFile(path, bytes);
        SettingsStore store(path);
        EXPECT_FALSE(store.hasStored("firstLaunch"));
        ASSERT_EQ(corruptCopies(dir).size(), 1);
        EXPECT_EQ(readAll(dir.filePath(corruptCopies(dir).first())), bytes);
        EXPECT_EQ(linesNaming(diag, "and the settings start empty"), 1);
        store.setObject("firstLaunch", true);
        store.flush();
        EXPECT_TRUE(readAll(path).contains("\"values\""));
        EXPECT_EQ(corruptCopies(dir).size(), 1);
    }
    // An empty object, or one with only its version, is simply empty settings.
    for (const QByteArray bytes : {QByteArray("{}"), QByteArray(R"({"version": 1})")}) {
        QTemporaryDir dir;
        writeFile(dir.filePath("settings.json"), bytes);
        SettingsStore store(dir.filePath("settings.json"));
        EXPECT_TRUE(corruptCopies(dir).isEmpty()) << bytes.constData();
    }
}

// One element of a kind the file form does not know drops that element only: the rest of the
// list (and of a dictionary) stays, the key is named once, and the file as it was is copied
// aside before the first write.
TEST(SettingsStore, AnUnreadableElementIsLeftOutAndTheFileAsItWasIsKept)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const QByteArray bytes = R"({"version":1,"values":{
        "timerItems":{"array":[{"string":"a"},{"integer":"not-a-number"},{"string":"b"}]},
        "wellnessDoneCount":{"dictionary":{"walk":{"integer":"3"},"bad":{"colour":"red"}}},
        "menubarIcon":{"bool":false}}})";
    writeFile(path, bytes);
    SettingsStore store(path);
    EXPECT_EQ(store.object("timerItems"), QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(store.object("wellnessDoneCount"), QVariant(QVariantMap{{"walk", qlonglong(3)}}));
    EXPECT_EQ(linesNaming(diag, "\"timerItems\": 1 unreadable element left out"), 1);
    EXPECT_EQ(linesNaming(diag, "\"wellnessDoneCount\""), 1);
    ASSERT_EQ(corruptCopies(dir).size(), 1);
    EXPECT_EQ(readAll(dir.filePath(corruptCopies(dir).first())), bytes);
    EXPECT_EQ(store.rawCopyPath(), dir.filePath(corruptCopies(dir).first()));

    store.setObject("menubarIcon", true);
    SettingsStore reloaded(path);
    EXPECT_EQ(reloaded.object("timerItems").toList().size(), 2);
    EXPECT_EQ(corruptCopies(dir).size(), 1);   // one copy per run
}

// An entry this build cannot read at all is kept as it was; writing over it keeps a copy of
// the file first.
TEST(SettingsStore, WritingOverAnEntryItCannotReadKeepsACopyFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const QByteArray bytes = R"({"version":1,"values":{"future":{"colour":"red"},"a":{"bool":true}}})";
    writeFile(path, bytes);
    SettingsStore store(path);
    store.setObject("a", false);
    EXPECT_TRUE(corruptCopies(dir).isEmpty());   // still in the file
    store.setObject("future", QStringLiteral("blue"));
    ASSERT_EQ(corruptCopies(dir).size(), 1);
    EXPECT_TRUE(readAll(dir.filePath(corruptCopies(dir).first())).contains("\"colour\""));
}

namespace {

// A shared instance whose start-up moves an older entry, observed by something that asks for
// the instance again when the settings change, as the closed notch's refresh does.
struct Migrating : QObject, SharedInstance<Migrating> {
    static inline SettingsStore* store = nullptr;
    Migrating() { store->removeObject(QStringLiteral("older")); }
};

} // namespace

TEST(SettingsStore, ChangesMadeWhileASharedInstanceIsMadeAreAnnouncedOnceItIsInPlace)
{
    SettingsStore store;
    store.setObject("older", true);
    Migrating::store = &store;
    int seen = 0;
    QObject context;
    QObject::connect(&store, &SettingsStore::valueChanged, &context, [&](const QString& name) {
        EXPECT_EQ(name, QStringLiteral("older"));
        (void)Migrating::shared();   // reaching the instance from the signal is safe
        ++seen;
    });
    (void)Migrating::shared();
    EXPECT_FALSE(store.hasStored("older"));
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen == 1; }, 10000));
    // Outside any making, a change is announced at once.
    store.setObject("older", false);
    EXPECT_EQ(seen, 2);
}

// The copy the log calls "the file as it was" holds the file's bytes as they were read, even
// after a key was written at start, before the unreadable value was first read.
TEST(SettingsStore, TheCopyOfTheFileAsItWasHoldsTheBytesReadAtStart)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const QByteArray bytes = R"({"version": 1, "values": {"menubarIcon": {"string": "yes"}, "a": {"bool": true}}})";
    writeFile(path, bytes);
    SettingsStore store(path);
    store.setObject("writtenAtStart", true);
    store.flush();
    ASSERT_NE(readAll(path), bytes);
    // A typed key finds the string where it wants a boolean.
    store.noteUnreadable("menubarIcon", 0);
    ASSERT_EQ(corruptCopies(dir).size(), 1);
    EXPECT_EQ(readAll(dir.filePath(corruptCopies(dir).first())), bytes);
    EXPECT_EQ(linesNaming(diag, "the file as it was is kept at " + dir.filePath(corruptCopies(dir).first())), 1);
}

// A {"data": …} value that is not base64 is not read as some other bytes: it stays in the
// file exactly as it was through later writes.
TEST(SettingsStore, AValueItCannotReadIsKeptAsItWasThroughLaterWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const QByteArray range = R"({"data":"last 7 days!"})";
    writeFile(path, R"({"version": 1, "values": {"analyticsRange": )" + range + R"(, "a": {"bool": true}}})");
    {
        SettingsStore store(path);
        EXPECT_FALSE(store.hasStored("analyticsRange"));
        EXPECT_TRUE(store.object("a").toBool());
        store.setObject("a", false);
        store.setObject("b", QByteArray("\x00\xff", 2));
    }
    const QJsonObject values = QJsonDocument::fromJson(readAll(path)).object().value("values").toObject();
    EXPECT_EQ(QJsonDocument(values.value("analyticsRange").toObject()).toJson(QJsonDocument::Compact), range);
    // What this build writes still reads.
    EXPECT_EQ(SettingsStore(path).storedObject("b"), QVariant(QByteArray("\x00\xff", 2)));
}

// A settings file far over any real size is set aside whole, unread, with one line; the
// defaults are used and the next write starts a new file.
TEST(SettingsStore, AFileOverTheLimitIsSetAsideWhole)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    QByteArray bytes = R"({"version": 1, "values": {"menubarIcon": {"bool": false}, "rates": {"dictionary": {)";
    for (int i = 0; bytes.size() <= SettingsStore::maxFileBytes; ++i)
        bytes += "\"C" + QByteArray::number(i) + "\": {\"real\": 1.25}, ";
    bytes += R"("end": {"real": 1}}}}})";
    writeFile(path, bytes);
    SettingsStore store(path);
    EXPECT_FALSE(store.hasStored("menubarIcon"));
    EXPECT_FALSE(store.hasStored("rates"));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(corruptCopies(dir).size(), 1);
    EXPECT_TRUE(readAll(dir.filePath(corruptCopies(dir).first())) == bytes);
    EXPECT_EQ(diag.lines.size(), 1);
    EXPECT_EQ(linesNaming(diag, "the defaults are used"), 1);
    store.setObject("menubarIcon", true);
    store.flush();
    EXPECT_LT(QFileInfo(path).size(), 1000);
    EXPECT_EQ(corruptCopies(dir).size(), 1);
}

// One value far over any real size is left out and read as its default, with one line; the
// file as it was is kept whole, and the next write no longer carries the value.
TEST(SettingsStore, AValueOverTheLimitIsLeftOutAndTheFileKept)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    QByteArray bytes = R"({"version": 1, "values": {"menubarIcon": {"bool": false}, "rates": {"dictionary": {)";
    for (int i = 0; bytes.size() <= SettingsStore::maxValueBytes + 1000; ++i)
        bytes += "\"C" + QByteArray::number(i) + "\": {\"real\": 1.25}, ";
    bytes += R"("end": {"real": 1}}}}})";
    writeFile(path, bytes);
    SettingsStore store(path);
    EXPECT_FALSE(store.object("menubarIcon").toBool());
    EXPECT_TRUE(store.hasStored("menubarIcon"));
    EXPECT_FALSE(store.hasStored("rates"));
    ASSERT_EQ(corruptCopies(dir).size(), 1);
    EXPECT_TRUE(readAll(dir.filePath(corruptCopies(dir).first())) == bytes);
    EXPECT_EQ(diag.lines.size(), 1);
    EXPECT_EQ(linesNaming(diag, "\"rates\" is over"), 1);
    store.setObject("menubarIcon", true);
    store.flush();
    EXPECT_LT(QFileInfo(path).size(), 1000);
    // A value under the limit is read as always.
    store.setObject("rates", QVariantMap{{"EUR", 1.0}});
    store.flush();
    EXPECT_EQ(SettingsStore(path).storedObject("rates"), QVariant(QVariantMap{{"EUR", 1.0}}));
}

// Writes go to the file in the background: many changes in a row end in a file that holds the
// last of each, and a store made over the file while it is being written reads that.
TEST(SettingsStore, ChangesInARowEndInTheFileAsTheLastOneLeftIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    SettingsStore store(path);
    QVariantMap big;
    for (int i = 0; i < 20000; ++i)
        big.insert(QStringLiteral("C%1").arg(i), double(i));
    store.setObject("rates", big);
    for (int i = 0; i < 200; ++i)
        store.setObject("count", qlonglong(i));
    SettingsStore reader(path);
    EXPECT_EQ(reader.storedObject("count"), QVariant(qlonglong(199)));
    EXPECT_EQ(reader.storedObject("rates").toMap().size(), 20000);
}
