/*
 * Checks how EnergySampler turns tick counts and package energy into a JSON list of consumers,
 * without waiting in real time. The fixture owns a process map, a clock value and a queue of
 * deferred work. A test changes ticks, moves the clock with advance and reads the answers that ask
 * has stored. The order matters: usage has to be burned after the baseline is taken and before the
 * clock moves to the end of the interval. Package counters are read from files in a temporary
 * folder, and one test reads the real process table.
 */
#include "helper/EnergySampler.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tindral::helper;

namespace {

// Ticks are a running total, so usage is the difference between two samples, not the value itself.
struct FakeProcess {
    quint64 ticks = 0;
    QString cgroup;
    QString exe;
};

// Points at the test's own map and does not own it, so a change made between two samples shows in
// the next one. The map has to outlive the table.
class FakeTable : public ProcessTable {
public:
    explicit FakeTable(QMap<int, FakeProcess>* p) : procs(p) {}
    QList<int> pids() const override { return procs->keys(); }
    std::optional<quint64> cpuTicks(int pid) const override
    {
        // A missing process gives nullopt, which keeps "gone" apart from a process that has used 0
        // ticks.
        return procs->contains(pid) ? std::optional<quint64>(procs->value(pid).ticks) : std::nullopt;
    }
    // At 100 ticks per second, 25 ticks are 0.25 s of processor time, or 50 % over half a second.
    double ticksPerSecond() const override { return 100; }
    QString cgroup(int pid) const override { return procs->value(pid).cgroup; }
    QString executable(int pid) const override { return procs->value(pid).exe; }
    QMap<int, FakeProcess>* procs;
};

// The sampler on an injected process table and clock; work scheduled "later" runs when the
// test moves the clock past it.
class EnergySamplerTest : public ::testing::Test {
protected:
    // The lambdas read the clock and the queue through this, so the sampler sees each change a
    // test makes. A delay is stored as an absolute due time: 500 ms asked at 100 becomes 100.5.
    EnergySamplerTest()
        : sampler(std::make_unique<FakeTable>(&procs), [this] { return now; },
                  [this](int ms, std::function<void()> work) { later.push_back({now + ms / 1000.0, std::move(work)}); })
    {
    }
    // The clock moves first, so due work sees the new time and not its own due time: work due at
    // 100.5 runs at 101 after advance(1) from 100.
    void advance(double seconds)
    {
        now += seconds;
        // The queue is taken out before the loop because work may schedule more work. That goes
        // into the member, not into the vector being walked, and waits for the next advance.
        auto due = std::move(later);
        later.clear();
        for (auto& [at, work] : due) {
            // The tolerance absorbs rounding, as 0.49 and 0.01 added in turn need not give exactly
            // 0.5.
            if (at <= now + 1e-9)
                work();
            else
                later.push_back({at, std::move(work)});
        }
    }
    // One request; its answer ("none" when nothing), or "pending".
    std::string ask(qint64 limit)
    {
        answers.push_back("pending");
        // The callback keeps an index, not a reference, because a later request can make the
        // vector reallocate. The answers may therefore be cleared only when no request is pending.
        const size_t slot = answers.size() - 1;
        // Counts requests still waiting: a lost answer leaves it above zero and a repeated one
        // takes it below.
        ++replies;
        sampler.request(limit, [this, slot](std::optional<QByteArray> json) {
            answers[slot] = json ? json->toStdString() : "none";
            --replies;
        });
        return answers[slot];
    }
    // An unknown pid would be created here with an empty path, so set the process up first.
    void burn(int pid, quint64 ticks) { procs[pid].ticks += ticks; }

    // The map, clock and queue are declared before the sampler, so they are built earlier and
    // destroyed later than the object that uses them.
    QMap<int, FakeProcess> procs;
    double now = 100;
    std::vector<std::pair<double, std::function<void()>>> later;
    std::vector<std::string> answers;
    int replies = 0;
    EnergySampler sampler;
};

const QString terminal = QStringLiteral("0::/user.slice/user-1000.slice/session-2.scope");
const QString editorScope =
    QStringLiteral("0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.example.Editor-4242.scope");

} // namespace

TEST_F(EnergySamplerTest, FirstAnswerAfterHalfASecondThenTooSoonGivesNothing)
{
    procs[10] = {1000, terminal, QStringLiteral("/usr/bin/busy")};
    EXPECT_EQ(ask(6), "pending");
    burn(10, 25);   // 25 ticks in 0.5 s: 50 % of a processor
    // The request was made at 100, so its answer is due at 100.5 and 100.49 is still too early.
    advance(0.49);
    EXPECT_EQ(answers[0], "pending");
    advance(0.01);
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(answers[0])).array();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject e = list[0].toObject();
    // QJsonObject returns its keys sorted, so this also fails if a field is added.
    EXPECT_EQ(e.keys(), (QStringList{"cpu", "name", "path", "pid", "watts"}));
    EXPECT_EQ(e["name"].toString(), "busy");
    EXPECT_EQ(e["path"].toString(), "/usr/bin/busy");
    EXPECT_EQ(e["pid"].toInt(), 10);
    // No PackageEnergy was set on this sampler; the field is still present, with zero.
    EXPECT_DOUBLE_EQ(e["watts"].toDouble(), 0);
    EXPECT_NEAR(e["cpu"].toDouble(), 50, 1e-9);

    // Within 0.1 s of the last: nothing, and the next one measures from this one.
    advance(0.1);
    EXPECT_EQ(ask(6), "none");
    // 100 ticks are 1 s of processor time. Over the 1 s since the refused request that is 100 %;
    // measured from the earlier answer, 1.1 s back, it would be about 91 %.
    burn(10, 100);
    advance(1);
    const QJsonArray next = QJsonDocument::fromJson(QByteArray::fromStdString(ask(6))).array();
    ASSERT_EQ(next.size(), 1);
    EXPECT_NEAR(next[0].toObject()["cpu"].toDouble(), 100, 1e-9);
    EXPECT_EQ(replies, 0);
}

// The two editor processes share an application scope and are summed: 10 + 20 ticks in 0.5 s are
// 60 %. The terminal's processes share a cgroup too but stay separate, at 80 % for cc and 10 % for
// make.
TEST_F(EnergySamplerTest, GroupsUnderTheApplicationScopeNeverTheTerminalSession)
{
    procs[300] = {0, editorScope, QStringLiteral("/opt/editor/editor")};
    procs[301] = {0, editorScope, QStringLiteral("/opt/editor/renderer")};
    procs[20] = {0, terminal, QStringLiteral("/usr/bin/make")};
    procs[21] = {0, terminal, QStringLiteral("/usr/bin/cc")};
    procs[22] = {0, terminal, QStringLiteral("/usr/bin/idle")};
    ask(6);
    burn(300, 10);
    burn(301, 20);
    burn(20, 5);
    burn(21, 40);
    advance(0.5);
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(answers[0])).array();
    ASSERT_EQ(list.size(), 3);   // the idle process is under the threshold
    EXPECT_EQ(list[0].toObject()["name"].toString(), "cc");
    EXPECT_NEAR(list[0].toObject()["cpu"].toDouble(), 80, 1e-9);
    EXPECT_EQ(list[1].toObject()["name"].toString(), "editor");
    // The group carries pid 300 although 301 used more ticks.
    EXPECT_EQ(list[1].toObject()["pid"].toInt(), 300);
    EXPECT_NEAR(list[1].toObject()["cpu"].toDouble(), 60, 1e-9);
    EXPECT_EQ(list[2].toObject()["name"].toString(), "make");
}

TEST_F(EnergySamplerTest, LimitsUnreadablePathsNewAndRecycledProcesses)
{
    struct Row {
        const char* what;
        qint64 limit;
        std::string expectedNames;
    };
    // In the measured interval pid 1 uses 30 ticks, pid 2 uses 20 and pid 3 uses 10. Limit 2
    // therefore picks pids 1 and 2 first and drops the unreadable one afterwards, which leaves
    // only "a".
    const Row rows[] = {
        {"limit 0", 0, ""},
        {"a negative limit is clamped to 0", -5, ""},
        {"a limit above the count takes all", 99, "a,c"},
        {"limit 2: the unreadable second is dropped, nothing moves up", 2, "a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        procs.clear();
        answers.clear();
        procs[1] = {0, {}, QStringLiteral("/bin/a")};
        procs[2] = {0, {}, QString()};   // path unreadable
        procs[3] = {0, {}, QStringLiteral("/bin/c")};
        procs[4] = {500, {}, QStringLiteral("/bin/recycled")};
        advance(1);
        // In the first row this starts the half-second measurement; later rows already have a
        // baseline and are answered at once. The last interval is thus 1 s or 1.5 s long, which is
        // why only names are compared.
        ask(r.limit);
        advance(0.5);   // the first request's baseline, or a plain measurement
        burn(1, 30);
        burn(2, 20);
        burn(3, 10);
        // The count falls from 500 to 10. An unsigned subtraction would wrap to a huge number and
        // put this process at the top.
        procs[4].ticks = 10;   // the id now names a younger process: counters went back
        // This pid has no baseline. Counting its 900 ticks as usage would put it first, so it has
        // to stay out until it has been sampled once.
        procs[5] = {900, {}, QStringLiteral("/bin/new")};
        advance(1);
        const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(ask(r.limit))).array();
        QStringList names;
        for (const auto& e : list)
            names.append(e.toObject()["name"].toString());
        EXPECT_EQ(names.join(',').toStdString(), r.expectedNames);
        // An empty list is still an answer, unlike the "none" of a request made too soon.
        if (r.limit <= 0)
            EXPECT_EQ(answers.back(), "[]");
    }
}

TEST(EnergyScopes, OnlyApplicationScopesGroup)
{
    // Each row is a path and its expected key; mid(3) cuts the leading "0::". A cgroup below an
    // application scope maps to that scope, while an empty key means the process is not grouped.
    const std::pair<QString, QString> rows[] = {
        {editorScope.mid(3), editorScope.mid(3)},
        {QStringLiteral("/user.slice/user-1000.slice/session-2.scope"), QString()},
        {QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/vte-spawn-1.scope"), QString()},
        {QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.konsole-77.scope/tab"),
         QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.konsole-77.scope")},
        {QString(), QString()},
    };
    for (const auto& [path, key] : rows)
        EXPECT_EQ(EnergySampler::applicationScope(path), key) << path.toStdString();
}

TEST(EnergyProcTable, ReadsTicksCgroupAndExecutableOfItself)
{
    ProcProcessTable table;
    const int self = int(QCoreApplication::applicationPid());
    EXPECT_TRUE(table.pids().contains(self));
    // Only the presence of a value is checked, since a young process may still have 0 ticks.
    EXPECT_TRUE(table.cpuTicks(self).has_value());
    EXPECT_FALSE(table.executable(self).isEmpty());
    EXPECT_FALSE(table.cpuTicks(-1).has_value());
}

namespace {

// A powercap folder of the test's own: package zones and a sub-zone that must not count.
struct Powercap {
    Powercap()
    {
        set(QStringLiteral("intel-rapl:0"), 1'000'000, 262'143'328'850);
        set(QStringLiteral("intel-rapl:0:0"), 7, 262'143'328'850);   // a core sub-zone
        // This zone gets no counter file, so it must not appear in a reading.
        QDir(dir.path()).mkpath(QStringLiteral("intel-rapl-mmio:0"));
    }
    // Both values are in microjoules. The files close when the function returns, so a read after
    // it sees the new numbers.
    void set(const QString& zone, quint64 energy, quint64 range)
    {
        QDir(dir.path()).mkpath(zone);
        QFile e(dir.filePath(zone + QStringLiteral("/energy_uj")));
        e.open(QIODevice::WriteOnly | QIODevice::Truncate);
        e.write(QByteArray::number(energy) + "\n");
        QFile r(dir.filePath(zone + QStringLiteral("/max_energy_range_uj")));
        r.open(QIODevice::WriteOnly | QIODevice::Truncate);
        r.write(QByteArray::number(range) + "\n");
    }
    QTemporaryDir dir;
};

} // namespace

// Energy is the difference of two readings: 3,500,000 - 1,000,000 microjoules are 2.5 J.
TEST(EnergyPackage, ReadsPackagesAndWrapsAtTheirRange)
{
    Powercap cap;
    const PackageEnergy energy(cap.dir.path());
    const PackageEnergy::Reading a = energy.read();
    EXPECT_EQ(a.keys(), QStringList{QStringLiteral("intel-rapl:0")});
    cap.set(QStringLiteral("intel-rapl:0"), 3'500'000, 262'143'328'850);
    EXPECT_DOUBLE_EQ(PackageEnergy::joules(a, energy.read()), 2.5);
    // The counter wrapped at its range: what was left to the top plus what came after.
    const PackageEnergy::Reading nearTop{{QStringLiteral("intel-rapl:0"), {1000 - 200, 1000}}};
    // From 800 there are 200 left up to the range of 1000, and 300 more follow, which makes 500
    // microjoules.
    const PackageEnergy::Reading wrapped{{QStringLiteral("intel-rapl:0"), {300, 1000}}};
    EXPECT_DOUBLE_EQ(PackageEnergy::joules(nearTop, wrapped), 500 / 1e6);
    // Without a range a smaller value counts nothing; a zone that appeared counts nothing.
    const PackageEnergy::Reading noRange{{QStringLiteral("intel-rapl:0"), {300, 0}}};
    EXPECT_DOUBLE_EQ(PackageEnergy::joules(nearTop, noRange), 0);
    EXPECT_DOUBLE_EQ(PackageEnergy::joules({}, wrapped), 0);
    EXPECT_TRUE(PackageEnergy(QStringLiteral("/nonexistent")).read().isEmpty());
}

// 4 J in 0.5 s are 8 W, shared out by ticks: 30 of 40 give the editor 6 W and 10 of 40 give cc 2
// W.
TEST_F(EnergySamplerTest, WattsAreThePackageEnergyByShareOfProcessorTime)
{
    Powercap cap;
    auto energy = std::make_unique<PackageEnergy>(cap.dir.path());
    // Set before the first request, so that the baseline holds an energy reading as well as ticks.
    sampler.setPackageEnergy(std::move(energy));
    procs[300] = {0, editorScope, QStringLiteral("/opt/editor/editor")};
    procs[20] = {0, terminal, QStringLiteral("/usr/bin/cc")};
    ask(6);
    burn(300, 30);   // 60 % of a processor
    burn(20, 10);    // 20 %
    cap.set(QStringLiteral("intel-rapl:0"), 1'000'000 + 4'000'000, 262'143'328'850);   // 4 J in 0.5 s: 8 W
    advance(0.5);
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(answers[0])).array();
    ASSERT_EQ(list.size(), 2);
    EXPECT_NEAR(list[0].toObject()["watts"].toDouble(), 6.0, 1e-9);
    EXPECT_NEAR(list[1].toObject()["watts"].toDouble(), 2.0, 1e-9);
    // The counter wraps between two requests: still the right small amount.
    cap.set(QStringLiteral("intel-rapl:0"), 262'143'328'850 - 1'000'000, 262'143'328'850);
    burn(300, 10);
    advance(1);
    // This answer is ignored; the request is made to take the reading near the top of the range as
    // the new baseline.
    ask(6);
    cap.set(QStringLiteral("intel-rapl:0"), 1'000'000, 262'143'328'850);   // 2 J after the wrap
    burn(300, 50);
    advance(1);
    const QJsonArray next = QJsonDocument::fromJson(QByteArray::fromStdString(ask(6))).array();
    // Only the editor used ticks in this interval, so cc is not listed and the editor gets the
    // full 2 J over 1 s.
    ASSERT_EQ(next.size(), 1);
    EXPECT_NEAR(next[0].toObject()["watts"].toDouble(), 2.0, 1e-9);
}
