// The session logs read incrementally: torn lines, files cut, replaced or rewritten, failed
// reads, over-long lines, links out of the folder, and the records' decoding.

#include "ClaudeFixture.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::test;

namespace {

// The records are dated relative to this moment, which the scans also receive as the current time.
const QDateTime kNow(QDate(2026, 3, 11), QTime(14, 30), QTimeZone::utc());

struct Counts {
    qint64 events = 0, messages = 0, tokens = 0, toolCalls = 0;
};

// Sums the decoded events of the files the scanner holds, not the snapshot, so a record decoded
// twice shows up at once, even where the snapshot was reused.
Counts counts(const ClaudeLogScanner& s)
{
    Counts c;
    for (const auto& f : s.files()) {
        c.events += f.events.size();
        for (const auto& e : f.events) {
            c.messages += e.messages;
            c.tokens += e.tokens;
            c.toolCalls += e.toolCalls;
        }
    }
    return c;
}

// Needs at least one file: the EXPECT reports a wrong count but does not stop, and begin() is read
// next. The reference points into the scanner, so call this again after a scan.
const claudelog::FileState& only(const ClaudeLogScanner& s)
{
    EXPECT_EQ(s.files().size(), 1);
    return s.files().begin().value();
}

// Fails the reads of session logs while `fail` is set; other files go to the real reader. Tests
// keep the shared pointer and switch the flag between scans.
class FailingReader : public ClaudeFileReader {
public:
    std::optional<QByteArray> read(const QString& path, qint64 offset, qint64 maxBytes) override
    {
        if (fail && path.endsWith(QLatin1String(".jsonl")))
            return std::nullopt;
        return ClaudeFileReader::read(path, offset, maxBytes);
    }
    bool fail = true;
};

// Rewrites the file in place (same inode, more bytes) just after reading it once.
class RewritingReader : public ClaudeFileReader {
public:
    std::optional<QByteArray> read(const QString& path, qint64 offset, qint64 maxBytes) override
    {
        // Read before the rewrite, so the scanner gets the old bytes while the file on disk
        // already holds the new ones.
        auto data = ClaudeFileReader::read(path, offset, maxBytes);
        if (rewrite && path.endsWith(QLatin1String(".jsonl"))) {
            // Cleared first, so the rewrite happens once and later scans meet a file that stays as
            // it is.
            rewrite = false;
            QFile f(path);
            f.open(QIODevice::ReadWrite);   // no truncation: same inode
            // Without truncation a shorter replacement would leave the end of the old content
            // behind, so it has to be at least as long as that content.
            f.write(replacement);
            f.close();
        }
        return data;
    }
    bool rewrite = true;
    QByteArray replacement;
};

} // namespace

TEST(ClaudeLogReading, TornLastLineIsDecodedOnceWhenFinished)
{
    ClaudeTree tree;
    const QByteArray first = assistantLine(kNow.addSecs(-600), "m1", 1, 2);
    const QByteArray second = assistantLine(kNow.addSecs(-500), "m2", 10, 20);
    // The second record is cut after 30 bytes, as when the scan comes in the middle of a write.
    tree.write("-home-dev-shop/a.jsonl", first + second.left(30));
    ClaudeLogScanner scanner;
    ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    // The offset stops behind the last line feed, so the 30 torn bytes will be read again together
    // with the rest.
    EXPECT_EQ(only(scanner).offset, quint64(first.size()));
    EXPECT_EQ(counts(scanner).tokens, 3);
    tree.append("-home-dev-shop/a.jsonl", second.mid(30));
    ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    EXPECT_EQ(only(scanner).offset, quint64(first.size() + second.size()));
    EXPECT_EQ(counts(scanner).events, 2);
    // 1 + 2 from the first record and 10 + 20 from the second. Had the scan resumed behind the
    // torn bytes, the second record could not have been decoded.
    EXPECT_EQ(counts(scanner).tokens, 33);
    // Nothing new: nothing read again.
    ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    EXPECT_EQ(counts(scanner).events, 2);
}

TEST(ClaudeLogReading, NoLineFeedLeavesTheOffsetAtZero)
{
    ClaudeTree tree;
    // Only the line feed is missing: the JSON is whole, but a line counts as finished by its line
    // feed and not by being readable.
    tree.write("-p/a.jsonl", assistantLine(kNow, "m1", 1, 2).chopped(1));
    ClaudeLogScanner scanner;
    ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    EXPECT_EQ(only(scanner).offset, 0u);
    EXPECT_EQ(counts(scanner).events, 0);
}

TEST(ClaudeLogReading, AFileCutReplacedOrRewrittenIsReadAgainOnce)
{
    // The token counts are powers of ten, so a sum names the records behind it: 111 is a, b and c
    // once each, and a record counted twice would show as a 2.
    const QByteArray a = assistantLine(kNow.addSecs(-900), "a", 1, 0);
    const QByteArray b = assistantLine(kNow.addSecs(-800), "b", 10, 0);
    const QByteArray c = assistantLine(kNow.addSecs(-700), "c", 100, 0);
    const QByteArray d = assistantLine(kNow.addSecs(-600), "d", 1000, 0);
    {   // Cut shorter.
        ClaudeTree tree;
        tree.write("-p/a.jsonl", a + b + c);
        ClaudeLogScanner scanner;
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        EXPECT_EQ(counts(scanner).tokens, 111);
        // One record in place of three: the file is now shorter than the stored offset, so it has
        // to be read from the start with its old events dropped.
        tree.write("-p/a.jsonl", d);
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        EXPECT_EQ(counts(scanner).tokens, 1000);
        // The ids seen go with the old events; otherwise an id that returns in the new content
        // would be taken for a repeat and give no tokens.
        EXPECT_EQ(only(scanner).seenMessageIDs, QSet<QString>{"d"});
    }
    {   // Replaced by a rename with more bytes: another inode.
        ClaudeTree tree;
        tree.write("-p/a.jsonl", a + b);
        ClaudeLogScanner scanner;
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        const QString next = tree.write("-p/next.tmp", c + d + a);
        // rename puts the new file under the old name with its own inode. It is longer than the
        // old one, so the size alone would look like an append.
        ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(tree.path("-p/a.jsonl")).constData()), 0);
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        // 100 + 1000 + 1: record a is in both versions and counts again, once, because the file
        // started over.
        EXPECT_EQ(counts(scanner).tokens, 1101);
        EXPECT_EQ(counts(scanner).events, 3);
        // A further scan must find nothing to do; this catches a replaced file that is read anew
        // on each scan.
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        EXPECT_EQ(counts(scanner).events, 3);
    }
    {   // Rewritten in place, with more bytes, while a scan reads it.
        ClaudeTree tree;
        tree.write("-p/a.jsonl", a + b);
        auto reader = std::make_shared<RewritingReader>();
        reader->replacement = c + d + b;
        ClaudeLogScanner scanner;
        scanner.setReader(reader);
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        // The first scan still reports the old records, 1 + 10, because those are the bytes it was
        // handed.
        EXPECT_EQ(counts(scanner).tokens, 11);
        // Gives the rewritten file a time the scanner has not seen. Inode and growth look like an
        // append, so the content itself must have changed for the scanner to start over.
        tree.bumpTime(tree.path("-p/a.jsonl"));
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        // 100 + 1000 + 10: the old a is gone and b, present in both versions, counts once.
        EXPECT_EQ(counts(scanner).tokens, 1110);
        EXPECT_EQ(counts(scanner).events, 3);
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        EXPECT_EQ(counts(scanner).events, 3);
    }
    {   // Rewritten in place at the same length.
        ClaudeTree tree;
        tree.write("-p/a.jsonl", a);
        ClaudeLogScanner scanner;
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        // The timestamp lies in the last 64 bytes of the line.
        const QByteArray same = assistantLine(kNow.addSecs(-899), "a", 1, 0);
        // Same inode and same length, so neither can reveal the change. QJsonObject writes its
        // keys in sorted order, which puts the timestamp behind the message, near the end of the
        // line.
        ASSERT_EQ(same.size(), a.size());
        tree.write("-p/a.jsonl", same);
        scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        ASSERT_EQ(counts(scanner).events, 1);
        // The id and tokens are equal in both versions, so the event's date is what proves that
        // the new line was read.
        EXPECT_EQ(only(scanner).events[0].dateMs, kNow.addSecs(-899).toMSecsSinceEpoch());
    }
}

TEST(ClaudeLogReading, ADeletedFileGoesWithItsFigures)
{
    ClaudeTree tree;
    tree.write("-p/a.jsonl", assistantLine(kNow.addSecs(-60), "a", 5, 0));
    tree.write("-q/b.jsonl", assistantLine(kNow.addSecs(-60), "b", 7, 0));
    ClaudeLogScanner scanner;
    auto first = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ranges.at(ClaudeRange::day).current.tokens, 12);
    QFile::remove(tree.path("-q/b.jsonl"));
    // One second later is well within the 60 seconds in which an unchanged tree reuses its
    // snapshot; the drop from 12 to 5 shows that a deleted file forces a new one.
    auto second = scanner.scan(tree.folder(), tree.settingsFile(), kNow.addSecs(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(scanner.files().size(), 1);
    EXPECT_EQ(second->ranges.at(ClaudeRange::day).current.tokens, 5);
}

TEST(ClaudeLogReading, AFailedReadConsumesNothing)
{
    ClaudeTree tree;
    tree.write("-p/a.jsonl", assistantLine(kNow.addSecs(-60), "a", 5, 0));
    auto reader = std::make_shared<FailingReader>();
    ClaudeLogScanner scanner;
    scanner.setReader(reader);
    // A log that cannot be read does not fail the scan: there is still a snapshot, and the file is
    // known with offset 0.
    ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    EXPECT_EQ(only(scanner).offset, 0u);
    EXPECT_EQ(counts(scanner).events, 0);
    reader->fail = false;
    // The file has not changed since the failed scan, so its size and time must not have been
    // noted as read, or this scan would skip it.
    ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    EXPECT_EQ(counts(scanner).tokens, 5);
    // A failure after a read leaves what was read, once.
    tree.append("-p/a.jsonl", assistantLine(kNow.addSecs(-30), "b", 6, 0));
    reader->fail = true;
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    // The new record is missing for now, but the 5 tokens read earlier stay.
    EXPECT_EQ(counts(scanner).tokens, 5);
    reader->fail = false;
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_EQ(counts(scanner).tokens, 11);
    // Two events, 5 + 6 tokens: the retry went on from the kept offset and did not decode the
    // first record again.
    EXPECT_EQ(counts(scanner).events, 2);
}

TEST(ClaudeLogReading, AnOverLongLineIsSkippedAndTheNextLineCounts)
{
    ClaudeTree tree;
    // 3 MiB of padding against a cap of 1 MiB, so no single read can reach the end of this line.
    QJsonObject huge{{"type", "user"}, {"timestamp", isoMs(kNow)}, {"pad", QString(3 * 1024 * 1024, QLatin1Char('x'))},
                     {"message", QJsonObject{{"content", "hello"}}}};
    tree.write("-p/a.jsonl", jsonLine(huge) + assistantLine(kNow.addSecs(-10), "after", 42, 0));
    ClaudeLogScanner scanner;
    scanner.setReadCap(1024 * 1024);
    // One scan need not get through the long line, so up to six are allowed, ending as soon as an
    // event appears.
    for (int i = 0; i < 6 && counts(scanner).events == 0; ++i)
        ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    // The long record would have been an event of its own; a single event shows that it was
    // skipped and not decoded in pieces.
    EXPECT_EQ(counts(scanner).events, 1);
    EXPECT_EQ(counts(scanner).tokens, 42);
    // The offset reaches the end of the file, so the skipped line is not read again by later
    // scans.
    EXPECT_EQ(only(scanner).offset, quint64(QFileInfo(tree.path("-p/a.jsonl")).size()));
}

TEST(ClaudeLogReading, LinksAndHiddenFoldersAreNotFollowed)
{
    ClaudeTree tree;
    tree.write("-p/a.jsonl", assistantLine(kNow.addSecs(-60), "a", 5, 0));
    QTemporaryDir outside;
    QDir().mkpath(outside.path() + "/-x");
    {
        // The inner block closes the file, and so writes it out, before the links and the scan use
        // it.
        QFile f(outside.path() + "/-x/b.jsonl");
        f.open(QIODevice::WriteOnly);
        f.write(assistantLine(kNow.addSecs(-60), "b", 1000, 0));
    }
    // A linked folder first, then a linked file inside a real folder: both ways out of the
    // projects folder are covered.
    ASSERT_TRUE(QFile::link(outside.path() + "/-x", tree.path("linked")));
    ASSERT_TRUE(QFile::link(outside.path() + "/-x/b.jsonl", tree.path("-p/link.jsonl")));
    tree.write(".hidden/c.jsonl", assistantLine(kNow.addSecs(-60), "c", 100, 0));
    // The extension is matched with its case, so this file is not a session log.
    tree.write("-p/notes.JSONL", assistantLine(kNow.addSecs(-60), "d", 100, 0));
    ClaudeLogScanner scanner;
    ASSERT_TRUE(scanner.scan(tree.folder(), tree.settingsFile(), kNow));
    EXPECT_EQ(scanner.files().size(), 1);
    EXPECT_EQ(counts(scanner).tokens, 5);
}

TEST(ClaudeLogReading, MissingProjectsFolderGivesNoneAndAnEmptyOneAnEmptySnapshot)
{
    QTemporaryDir dir;
    ClaudeLogScanner scanner;
    // Without a projects folder there is no snapshot at all, which a caller can tell from the
    // empty one below.
    EXPECT_FALSE(scanner.scan(dir.path(), dir.path() + "/none.json", kNow));
    QDir(dir.path()).mkpath("projects");
    const auto snapshot = scanner.scan(dir.path(), dir.path() + "/none.json", kNow);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->isEmpty);
    // An empty snapshot still has its four ranges and the 30 buckets of the month, so its reader
    // need not handle missing ones.
    EXPECT_EQ(snapshot->ranges.size(), 4u);
    EXPECT_EQ(snapshot->ranges.at(ClaudeRange::month).buckets.size(), 30);
}

TEST(ClaudeLogReading, ReuseWithin60SecondsAndRebuildAfter)
{
    ClaudeTree tree;
    // 150 s old at the first scan, 180 s at the second and 210 s at the third: the file stays the
    // same and the passing time alone changes which project is active.
    tree.write("-p/a.jsonl", assistantLine(kNow.addSecs(-150), "a", 5, 0));
    ClaudeLogScanner scanner;
    const auto first = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->activeProject, QStringLiteral("p"));
    // 30 s later nothing changed: the kept snapshot, though the project would no longer be active.
    const auto reused = scanner.scan(tree.folder(), tree.settingsFile(), kNow.addSecs(30));
    EXPECT_EQ(*reused, *first);
    // Exactly 60 s after the first scan is already too late for reuse.
    const auto rebuilt = scanner.scan(tree.folder(), tree.settingsFile(), kNow.addSecs(60));
    EXPECT_FALSE(rebuilt->activeProject.has_value());
}

// ---------------------------------------------------------------------------------------
// Records.

TEST(ClaudeRecords, OneMessageIdThreeTimes)
{
    ClaudeTree tree;
    QByteArray lines;
    for (int i = 0; i < 3; ++i)
        lines += assistantLine(kNow.addSecs(-60 + i), "msg", 10, 20, 30, 40, 1);
    tree.write("-p/a.jsonl", lines);
    ClaudeLogScanner scanner;
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    const auto& events = only(scanner).events;
    ASSERT_EQ(events.size(), 3);
    struct Row { qint64 messages, tokens, output, tools; };
    // The first record with an id brings the message and its 10 + 20 + 30 + 40 = 100 tokens.
    // Repeats add none of these, but their tool calls count, since the records of one message can
    // hold different calls.
    const Row expected[] = {{1, 100, 20, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].messages, expected[i].messages) << i;
        EXPECT_EQ(events[i].tokens, expected[i].tokens) << i;
        EXPECT_EQ(events[i].outputTokens, expected[i].output) << i;
        EXPECT_EQ(events[i].toolCalls, expected[i].tools) << i;
    }
}

TEST(ClaudeRecords, IdsUsageModelsAndOddNumbers)
{
    ClaudeTree tree;
    QByteArray lines;
    lines += assistantLine(kNow.addSecs(-50), "", 1, 1);   // no id: counted each time
    lines += assistantLine(kNow.addSecs(-49), "", 1, 1);
    lines += assistantLine(kNow.addSecs(-48), "bare", 0, 0, 0, 0, 0, "claude-x", "s1", false);   // no usage
    // The id was already used by the record without usage, so these 500 tokens are not counted and
    // the event stays at 0.
    lines += assistantLine(kNow.addSecs(-47), "bare", 500, 0);
    lines += assistantLine(kNow.addSecs(-46), "upper", 7, 0, 0, 0, 0, "Claude-opus");
    lines += assistantLine(kNow.addSecs(-45), "zero", 0, 0, 0, 0, 0, "claude-zero");
    // Non-finite, fractional and huge counts read as 0; a whole 3.0 counts.
    lines += R"({"type":"assistant","timestamp":"2026-03-11T14:29:20Z","message":{"id":"odd","model":"claude-odd","usage":{"input_tokens":-1e300,"output_tokens":2.5,"cache_read_input_tokens":3.0,"cache_creation_input_tokens":1e30}}})" "\n";
    // Sums saturate instead of overflowing.
    lines += R"({"type":"assistant","timestamp":"2026-03-11T14:29:21Z","message":{"id":"big","usage":{"input_tokens":9223372036854775000,"output_tokens":9223372036854775000}}})" "\n";
    // A timestamp without a zone cannot be placed in time, so the record gives no event.
    lines += R"({"type":"assistant","timestamp":"2026-03-11T14:29:22","message":{"id":"nozone","usage":{"input_tokens":5}}})" "\n";
    // Records marked as meta give no event either, even with a usable time and usage.
    lines += R"({"type":"assistant","timestamp":"2026-03-11T14:29:23Z","isMeta":true,"message":{"id":"meta","usage":{"input_tokens":5}}})" "\n";
    lines += R"({"type":"cost-state","totalCostUSD":1.25,"totalLinesAdded":12})" "\n";
    // A later state replaces the cost, 2.5 and not 3.75, and leaves the added lines at 12 because
    // it does not mention them.
    lines += R"({"type":"cost-state","totalCostUSD":2.5})" "\n";
    tree.write("-p/a.jsonl", lines);
    ClaudeLogScanner scanner;
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    const auto& f = only(scanner);
    // Six from assistantLine plus "odd" and "big"; "nozone", "meta" and the two cost records add
    // none.
    ASSERT_EQ(f.events.size(), 8);
    EXPECT_EQ(f.events[0].messages, 1);
    EXPECT_EQ(f.events[1].messages, 1);
    EXPECT_EQ(f.events[2].tokens, 0);
    EXPECT_EQ(f.events[3].messages, 0);
    EXPECT_EQ(f.events[3].tokens, 0);
    // Only the 3.0 is a usable count; the other three fields of that record read as 0.
    EXPECT_EQ(f.events[6].tokens, 3);
    // Two counts just below the qint64 limit: their plain sum would overflow, so it stops at the
    // maximum.
    EXPECT_EQ(f.events[7].tokens, std::numeric_limits<qint64>::max());
    EXPECT_FALSE(f.models.contains("claude-x"));   // no usage: no tally
    EXPECT_TRUE(f.models.contains("claude-zero"));
    EXPECT_EQ(f.models.value("claude-zero"), 0);
    // The model's name is matched with its case, so a capital first letter gets no tally.
    EXPECT_FALSE(f.models.contains("Claude-opus"));
    EXPECT_EQ(f.cost, 2.5);
    EXPECT_EQ(f.linesAdded, 12);
}

TEST(ClaudeRecords, HumanPrompts)
{
    // The cases follow an order of precedence: a sidechain is refused whatever else is set, then a
    // textual origin kind decides, and without one the content does. Content counts when its text
    // is neither blank nor markup; a tool result does not.
    struct Case {
        const char* name;
        QJsonValue content;
        QJsonObject extra;
        bool prompt;
    };
    const QJsonArray toolResult{QJsonObject{{"type", "tool_result"}, {"content", "x"}}};
    const QJsonArray texts{QJsonObject{{"type", "text"}, {"text", "  fix "}}, QJsonObject{{"type", "text"}, {"text", "it\n"}}};
    const Case cases[] = {
        {"plain text", "fix the build", {}, true},
        {"sidechain", "fix the build", {{"isSidechain", true}}, false},
        {"sidechain beats human origin", "x", {{"isSidechain", true}, {"origin", QJsonObject{{"kind", "human"}}}}, false},
        {"human origin over a tool result", toolResult, {{"origin", QJsonObject{{"kind", "human"}}}}, true},
        {"other origin over text", "fix", {{"origin", QJsonObject{{"kind", "task"}}}}, false},
        {"origin without kind text", "fix", {{"origin", QJsonObject{{"kind", 3}}}}, true},
        {"tool result", toolResult, {}, false},
        {"joined text items", texts, {}, true},
        {"markup", "<command-name>/clear</command-name>", {}, false},
        {"blanks", " \n\t ", {}, false},
        {"empty list", QJsonArray(), {}, false},
        {"number content", 5, {}, false},
    };
    for (const Case& c : cases) {
        QJsonObject record{{"type", "user"}};
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
            record[it.key()] = it.value();
        const QJsonObject message{{"content", c.content}};
        EXPECT_EQ(claudelog::isHumanPrompt(record, message), c.prompt) << c.name;
    }
    // A record without a type is not a prompt.
    EXPECT_FALSE(claudelog::isHumanPrompt(QJsonObject{}, QJsonObject{}));
}

TEST(ClaudeRecords, ProjectNamesSessionsAndCwd)
{
    // The folder name has dashes where the path had separators, so a dash of the project's own
    // name cannot be told apart: my-app gives app. A cwd in the records is better, as the second
    // half shows.
    EXPECT_EQ(claudelog::projectFromPath("/c/projects/-Users-dev-my-app/x.jsonl", "/c/projects"), "app");
    EXPECT_EQ(claudelog::projectFromPath("/c/projects/-Users-dev-code-shop/x.jsonl", "/c/projects"), "shop");
    // A log lying directly in the projects folder has no project folder, so its file name is used.
    EXPECT_EQ(claudelog::projectFromPath("/c/projects/loose.jsonl", "/c/projects"), "loose.jsonl");
    // Nothing is left after splitting at the dashes, so the whole name stays.
    EXPECT_EQ(claudelog::projectFromPath("/c/projects/---/x.jsonl", "/c/projects"), "---");

    ClaudeTree tree;
    QByteArray lines;
    // A meta record at the very start: neither its session nor its cwd may be taken over for the
    // records that follow.
    lines += R"({"type":"user","isMeta":true,"timestamp":"2026-03-11T10:00:00.000Z","sessionId":"meta","cwd":"/meta","message":{"content":"x"}})" "\n";
    for (int i = 0; i < 4; ++i)
        lines += userLine(kNow.addSecs(-600 + i), "hi", {}, i == 0 ? "first" : "second");
    // The slash at the end of the cwd must not lead to an empty project name.
    lines += userLine(kNow.addSecs(-500), "hi", {{"cwd", "/home/dev/real-name/"}});
    lines += userLine(kNow.addSecs(-400), "hi");
    tree.write("-Users-dev-my-app/a.jsonl", lines);
    ClaudeLogScanner scanner;
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    const auto& f = only(scanner);
    ASSERT_EQ(f.events.size(), 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.events[i].project, "app") << i;
    EXPECT_EQ(f.events[4].project, "real-name");
    // This record has no cwd of its own and keeps the one last seen.
    EXPECT_EQ(f.events[5].project, "real-name");
    for (const auto& e : f.events)
        EXPECT_EQ(e.session, "first");
}

TEST(ClaudeRecords, Timestamps)
{
    using namespace claudelog;
    const QDateTime base(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    EXPECT_EQ(parseFractional(u"2026-01-02T03:04:05.250Z"), base.addMSecs(250));
    EXPECT_EQ(parsePlain(u"2026-01-02T05:04:05+02:00"), base);
    // An offset without a colon is accepted too; 03:04:05 at -01:30 is 5400 s later in UTC.
    EXPECT_EQ(parsePlain(u"2026-01-02T03:04:05-0130"), base.addSecs(5400));
    EXPECT_FALSE(parsePlain(u"2026-01-02T03:04:05"));
    // The two parsers do not overlap: this one needs a fraction, and parsePlain takes times
    // without one.
    EXPECT_FALSE(parseFractional(u"2026-01-02T03:04:05Z"));
    EXPECT_FALSE(parsePlain(u"2026-02-30T03:04:05Z"));
    EXPECT_FALSE(parsePlain(u"2026-01-02 03:04:05Z"));
    // Six fraction digits: cut, to the whole second.
    EXPECT_FALSE(parseFractional(u"2026-01-02T03:04:05.123456+00:00"));
    // Limit dates accept what parseFractional refuses, by dropping the fraction.
    EXPECT_EQ(parseLimitDate(QJsonValue("2026-01-02T03:04:05.123456+00:00")), base);
    // The fraction is cut off and not rounded: .999 stays in the same second.
    EXPECT_EQ(parseDateDroppingFraction(u"2026-01-02T03:04:05.999Z"), base);
    EXPECT_FALSE(parseDateDroppingFraction(u"2026-01-02T03:04:05Z"));
}
