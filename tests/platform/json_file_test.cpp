#include "TestSupport.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"
#include "support/KilledWrite.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace tindral;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(JsonFile, DamagedFileIsSetAsideAndNeverOverwritten)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("Notes/notes.json");
    QDir().mkpath(dir.filePath("Notes"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"notes\": [1, 2,");   // cut off mid-write
    }
    json::Loaded loaded = json::load(path);
    EXPECT_EQ(loaded.status, json::LoadStatus::SetAside);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(loaded.setAsidePath.startsWith(path + ".corrupt-"));
    EXPECT_EQ(readAll(loaded.setAsidePath), QByteArray("{\"notes\": [1, 2,"));

    // A save after the damaged load leaves the set-aside copy alone.
    ASSERT_TRUE(json::writeAtomic(path, QJsonDocument(QJsonObject{{"notes", QJsonArray{}}})));
    EXPECT_EQ(readAll(loaded.setAsidePath), QByteArray("{\"notes\": [1, 2,"));
    EXPECT_TRUE(diag.contains("moved aside"));
}

TEST(JsonFile, MissingFileLoadsAsMissing)
{
    QTemporaryDir dir;
    EXPECT_EQ(json::load(dir.filePath("none.json")).status, json::LoadStatus::Missing);
}

TEST(JsonFile, AnInterruptedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history.json");
    ASSERT_TRUE(json::writeAtomic(path, QByteArray("[1]")));
    {
        // What a save looks like when the process stops half-way: written, never committed.
        QSaveFile partial(path);
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write("[1,2,");
    }
    EXPECT_EQ(readAll(path), QByteArray("[1]"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"history.json"});
}

TEST(JsonFile, FailedSaveKeepsTheOldFileWhole)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("history.json");
    ASSERT_TRUE(json::writeAtomic(path, QByteArray("[1]")));
    // Make the folder read-only: the temporary file cannot be created, the old file stays.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool wrote = json::writeAtomic(path, QByteArray("[1,2,3]"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (wrote)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_EQ(readAll(path), QByteArray("[1]"));
    EXPECT_TRUE(diag.contains("❌"));
}

namespace {
QStringList strayTemporaries(const QTemporaryDir& dir, const QString& name)
{
    return QDir(dir.path()).entryList({name + ".??????"}, QDir::Files | QDir::Hidden);
}

void writeAt(const QString& path, const QByteArray& bytes, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}
} // namespace

// A kill between the atomic write's link of its finished temporary and its rename leaves
// "history.json.XXXXXX" holding the new text; the store's next start reads that text, and
// nothing is left beside the file.
TEST(JsonFile, ASaveAKillInterruptedIsTakenUpAtTheNextStart)
{
    test::DiagCapture diag;
    QTemporaryDir dir;
    const QString path = dir.filePath("history.json");
    ASSERT_TRUE(json::writeAtomic(path, QByteArray("[1]")));
    ASSERT_TRUE(test::killedBeforeRename([&] { json::writeAtomic(path, QByteArray("[1,2]")); }, "history.json"));
    ASSERT_EQ(strayTemporaries(dir, "history.json").size(), 1);
    EXPECT_EQ(readAll(path), QByteArray("[1]"));

    const json::Loaded loaded = json::load(path);
    ASSERT_EQ(loaded.status, json::LoadStatus::Loaded);
    EXPECT_EQ(loaded.document.array(), (QJsonArray{1, 2}));
    EXPECT_EQ(readAll(path), QByteArray("[1,2]"));
    EXPECT_TRUE(strayTemporaries(dir, "history.json").isEmpty());
    EXPECT_EQ(diag.lines.size(), 1);
    EXPECT_TRUE(diag.contains("the save a stop interrupted is taken from history.json."));
}

// Only the newest whole temporary newer than the file is taken; every other one goes.
TEST(JsonFile, StrayTemporariesAreRemovedOrTheNewestWholeOneTaken)
{
    const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-600);
    struct Stray {
        const char* name;
        QByteArray bytes;
        int secondsAfterFile;
    };
    struct Case {
        const char* what;
        std::optional<QByteArray> file;   // none: no file
        std::vector<Stray> strays;
        QByteArray expected;              // the file afterwards (empty: none)
        json::StrayOutcome outcome;
    };
    const Case cases[] = {
        {"newer and whole", QByteArray("[1]"), {{"history.json.aBcDeF", "[2]", 5}}, "[2]", json::StrayOutcome::Recovered},
        {"older than the file", QByteArray("[1]"), {{"history.json.aBcDeF", "[2]", -5}}, "[1]", json::StrayOutcome::Removed},
        {"newer but torn", QByteArray("[1]"), {{"history.json.aBcDeF", "[2,", 5}}, "[1]", json::StrayOutcome::Removed},
        {"no file", std::nullopt, {{"history.json.aBcDeF", "[2]", 5}}, "[2]", json::StrayOutcome::Recovered},
        {"three, the newest taken",
         QByteArray("[1]"),
         {{"history.json.AAAAAA", "[2]", 5}, {"history.json.BBBBBB", "[3]", 9}, {"history.json.CCCCCC", "[4]", -9}},
         "[3]",
         json::StrayOutcome::Recovered},
        {"the newest torn: nothing taken",
         QByteArray("[1]"),
         {{"history.json.AAAAAA", "[2]", 5}, {"history.json.BBBBBB", "[3", 9}},
         "[1]",
         json::StrayOutcome::Removed},
        {"none", QByteArray("[1]"), {}, "[1]", json::StrayOutcome::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DiagCapture diag;
        QTemporaryDir dir;
        const QString path = dir.filePath("history.json");
        if (c.file)
            writeAt(path, *c.file, t0);
        for (const Stray& s : c.strays)
            writeAt(dir.filePath(s.name), s.bytes, t0.addSecs(s.secondsAfterFile));
        // Not theirs: another file's temporary, a set-aside copy, a longer name.
        for (const char* other : {"history.jsonx.aBcDeF", "history.json.corrupt-20260101T000000", "history.json.aBcDeFg"})
            writeAt(dir.filePath(other), "[9]", t0.addSecs(60));
        EXPECT_EQ(json::tidyTemporaries(path), c.outcome);
        EXPECT_EQ(readAll(path), c.expected);
        EXPECT_TRUE(strayTemporaries(dir, "history.json").isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), (c.expected.isEmpty() ? 0 : 1) + 3);
        EXPECT_EQ(diag.lines.size(), c.outcome == json::StrayOutcome::None ? 0 : 1);
    }
}

TEST(JsonFile, DecodeEachDropsOnlyTheBadElements)
{
    const QJsonArray a{1, "two", 3, QJsonObject{}, 5};
    const QList<int> ints = json::decodeEach<int>(a, [](const QJsonValue& v) -> std::optional<int> {
        if (!v.isDouble())
            return std::nullopt;
        return v.toInt();
    });
    EXPECT_EQ(ints, (QList<int>{1, 3, 5}));
}

TEST(JsonFile, TypedFieldsTakeOnlyTheirOwnType)
{
    // Each member's text, and what each reader makes of it ("-" for nothing).
    struct Case {
        const char* json;
        const char* asText;
        const char* asBool;
        const char* asNumber;
        const char* asInteger;
    };
    const Case cases[] = {
        {R"("words")", "words", "-", "-", "-"},
        {R"("")", "", "-", "-", "-"},
        {R"("1")", "1", "-", "-", "-"},
        {"true", "-", "true", "-", "-"},
        {"false", "-", "false", "-", "-"},
        {"0", "-", "-", "0", "0"},
        {"-3", "-", "-", "-3", "-3"},
        {"2.5", "-", "-", "2.5", "-"},
        {"2.0", "-", "-", "2", "2"},
        {"9e15", "-", "-", "9e+15", "9000000000000000"},
        {"-9e15", "-", "-", "-9e+15", "-9000000000000000"},
        {"1e16", "-", "-", "1e+16", "-"},
        {"null", "-", "-", "-", "-"},
        {"[1]", "-", "-", "-", "-"},
        {R"({"a":1})", "-", "-", "-", "-"},
    };
    auto shown = [](const auto& v) -> QString {
        if (!v)
            return QStringLiteral("-");
        using T = std::decay_t<decltype(*v)>;
        if constexpr (std::is_same_v<T, QString>)
            return *v;
        else if constexpr (std::is_same_v<T, bool>)
            return *v ? QStringLiteral("true") : QStringLiteral("false");
        else
            return QString::number(*v);
    };
    for (const Case& c : cases) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(R"({"k":)") + c.json + "}").object();
        ASSERT_TRUE(o.contains("k")) << c.json;
        EXPECT_EQ(shown(json::field<QString>(o, "k")), c.asText) << c.json;
        EXPECT_EQ(shown(json::field<bool>(o, "k")), c.asBool) << c.json;
        EXPECT_EQ(shown(json::field<double>(o, "k")), c.asNumber) << c.json;
        EXPECT_EQ(shown(json::field<qint64>(o, "k")), c.asInteger) << c.json;
        EXPECT_EQ(shown(json::as<double>(o.value("k"))), c.asNumber) << c.json;
        // A member that may be left out: null counts as left out; a value of another type
        // refuses the whole.
        std::optional<QString> text;
        const bool accepted = json::optionalField(o, "k", text);
        EXPECT_EQ(accepted, c.json == QByteArray("null") || text.has_value()) << c.json;
        EXPECT_EQ(shown(text), c.asText) << c.json;
    }
    const QJsonObject empty;
    EXPECT_FALSE(json::field<QString>(empty, "k"));
    std::optional<qint64> kept = 7;
    EXPECT_TRUE(json::optionalField(empty, "k", kept));
    EXPECT_EQ(kept, 7);
    EXPECT_FALSE(json::optionalField(QJsonObject{{"k", 2.5}}, "k", kept));
    EXPECT_EQ(kept, 7);
    // JSON text holds no number out of a double's range: such text does not parse.
    EXPECT_FALSE(json::parse("1e400").has_value());
}

TEST(JsonFile, DatesInBothForms)
{
    const QDateTime t(QDate(2001, 1, 1), QTime(0, 1, 40, 500), Qt::UTC);
    EXPECT_DOUBLE_EQ(json::referenceSeconds(t), 100.5);
    EXPECT_EQ(json::fromReferenceSeconds(100.5), t);
    EXPECT_EQ(json::isoText(t), "2001-01-01T00:01:40.500Z");
    EXPECT_EQ(json::fromIso("2001-01-01T00:01:40.500Z"), t);
    EXPECT_EQ(json::fromIso("2001-01-01T01:01:40.500+01:00"), t);
    EXPECT_FALSE(json::fromIso("yesterday").has_value());
}

TEST(JsonFile, TextOfBareValues)
{
    EXPECT_EQ(json::text(QJsonValue("none")), QByteArray("\"none\""));
    EXPECT_EQ(json::text(QJsonValue(3840)), QByteArray("3840"));
    EXPECT_EQ(json::text(QJsonObject{{"b", 1}, {"a", 2}}), QByteArray("{\"a\":2,\"b\":1}"));
    EXPECT_EQ(json::parse("\"none\"")->toString(), "none");
    EXPECT_FALSE(json::parse("none").has_value());
}

TEST(Paths, FollowTheXdgFolders)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    EXPECT_EQ(paths::feature("Shelf"), dir.filePath("data/Tindral/Shelf"));
    EXPECT_TRUE(QDir(paths::feature("Shelf")).exists());
    EXPECT_EQ(paths::cache("artwork_cache"), dir.filePath("cache/Tindral/artwork_cache"));
}

TEST(Diagnostics, MessagesAreWrittenAsTheyAre)
{
    test::DiagCapture diag;
    diag::fileAccess("/tmp/100%s done %n.txt");
    diag::component("YouTubeMusicController", "Command failed: x");
    EXPECT_EQ(diag.lines, (QStringList{"🔐 /tmp/100%s done %n.txt", "[YouTubeMusicController] Command failed: x"}));
}
