/*
 * Runs the adapter program as a child process and checks its output, its exit codes and the calls
 * it makes on fake players. The players live in this process, so waiting has to run the event
 * loop, or the adapter's requests would go unanswered. Stream output passes from the pipe into
 * `buffered`, is split into `lines` and is handed out by nextLine(). A streaming test creates its
 * first player, calls startStream() and then takes lines; one-shot commands go through
 * runAdapter().
 */
#include "FakeMprisPlayer.h"
#include "PrivateSessionBus.h"
#include "TestSupport.h"

#include "media/NowPlayingController.h"
#include "media/NowPlayingUpdate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tindral;
using tindral::test::FakeMprisPlayer;

// The adapter program against fake MPRIS players on a private session bus.
class AdapterTest : public ::testing::Test {
protected:
    // A missing program or bus daemon skips the test instead of failing it; a skip raised here
    // keeps the test body from running.
    void SetUp() override
    {
        adapter = nowPlayingAdapterPath();
        if (!QFileInfo(adapter).isExecutable())
            GTEST_SKIP() << "no adapter program at " << adapter.toStdString();
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon for a private session bus";
    }
    // Runs before the members are destroyed, so the adapter is asked to stop while its bus is
    // still up.
    void TearDown() override
    {
        if (stream.state() != QProcess::NotRunning) {
            stream.terminate();
            stream.waitForFinished(3000);
        }
    }

    void startStream()
    {
        stream.setProgram(adapter);
        stream.setArguments({QStringLiteral("stream")});
        // Connected before start(), so no output is missed. A read may end in the middle of a
        // line: "ab\ncd" gives the line "ab" and leaves "cd" buffered until its newline arrives.
        QObject::connect(&stream, &QProcess::readyReadStandardOutput, [this] {
            buffered += stream.readAllStandardOutput();
            qsizetype nl;
            while ((nl = buffered.indexOf('\n')) >= 0) {
                lines << buffered.left(nl);
                buffered.remove(0, nl + 1);
            }
        });
        stream.start();
        // A failure returns from this helper only; the calling test carries on.
        ASSERT_TRUE(stream.waitForStarted(5000));
    }
    // Waits (serving the fake players meanwhile) for the next line.
    QJsonObject nextLine()
    {
        // Lines that arrived earlier are returned at once and in order, because the check compares
        // with `taken` instead of waiting for new output.
        const bool arrived = QTest::qWaitFor([this] { return taken < lines.size(); }, 10000);
        EXPECT_TRUE(arrived) << "no line from the adapter";
        if (!arrived)
            return {};
        // Text that is not a JSON object comes back as an empty object, just like a timeout.
        return QJsonDocument::fromJson(lines.at(taken++)).object();
    }
    // The default environment is read anew at each call, so it holds the address that `bus` has
    // put into DBUS_SESSION_BUS_ADDRESS. A crash of the program is returned as -1, apart from its
    // own exit codes.
    int runAdapter(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(adapter, args);
        // Serve the fake players while the one-shot job runs.
        QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Declared first and so destroyed last, after the stream's process object.
    test::PrivateSessionBus bus;
    QString adapter;
    QProcess stream;
    QByteArray buffered;
    QList<QByteArray> lines;
    // Index in `lines` of the next line to hand out. Lines already taken stay in the list, so a
    // test can still look at the raw bytes.
    int taken = 0;
};

TEST_F(AdapterTest, StreamsAFullLineThenDiffsAndFollowsTheActivePlayer)
{
    FakeMprisPlayer first(bus.address(), QStringLiteral("fakeone"), QStringLiteral("First Song"), true);
    ASSERT_TRUE(first.registered());
    startStream();

    QJsonObject line = nextLine();
    // The default of true makes a missing key fail here: the line has to say outright that it is
    // no diff.
    EXPECT_FALSE(line.value("diff").toBool(true));
    QJsonObject p = line.value("payload").toObject();
    EXPECT_EQ(p.value("title").toString(), "First Song");
    // The fake sends a list of two artists, which is expected as one joined string.
    EXPECT_EQ(p.value("artist").toString(), "Fake Band, Guest");
    EXPECT_EQ(p.value("album").toString(), "Fakes");
    // The fake uses this name both at the end of its bus name and as its DesktopEntry, so the
    // check does not tell which one was read.
    EXPECT_EQ(p.value("bundleIdentifier").toString(), "fakeone");
    EXPECT_EQ(p.value("duration").toDouble(), 180);
    EXPECT_TRUE(p.value("playing").toBool());
    // The fake stands at 3'000'000 microseconds; the tolerance accepts 1.9 to 4.1 seconds.
    EXPECT_NEAR(p.value("elapsedTime").toDouble(), 3, 1.1);   // given at a whole second
    EXPECT_TRUE(parseAdapterTimestamp(p.value("timestamp").toString()));
    EXPECT_TRUE(NowPlayingUpdate::decode(lines.first()));   // our own reader takes it

    first.setPlaying(false);
    line = nextLine();
    EXPECT_TRUE(line.value("diff").toBool());
    p = line.value("payload").toObject();
    EXPECT_FALSE(p.value("playing").toBool(true));
    EXPECT_FALSE(p.contains("title"));   // unchanged keys are left out

    // A second player that is paused does not take over from... nothing playing: it changed
    // last, so it is followed (a whole line for the new player).
    FakeMprisPlayer second(bus.address(), QStringLiteral("faketwo"), QStringLiteral("Second Song"), false);
    ASSERT_TRUE(second.registered());
    line = nextLine();
    EXPECT_FALSE(line.value("diff").toBool(true));
    EXPECT_EQ(line.value("payload").toObject().value("title").toString(), "Second Song");

    // The first one plays again: playing beats paused.
    first.setPlaying(true);
    line = nextLine();
    EXPECT_FALSE(line.value("diff").toBool(true));
    EXPECT_EQ(line.value("payload").toObject().value("title").toString(), "First Song");

    // The second starts playing too: it changed last, it takes over.
    second.setPlaying(true);
    line = nextLine();
    EXPECT_FALSE(line.value("diff").toBool(true));
    EXPECT_EQ(line.value("payload").toObject().value("title").toString(), "Second Song");
    EXPECT_TRUE(line.value("payload").toObject().value("playing").toBool());

    // A new title of the followed player is a diff.
    second.setTitle(QStringLiteral("Third Song"));
    line = nextLine();
    EXPECT_TRUE(line.value("diff").toBool());
    EXPECT_EQ(line.value("payload").toObject().value("title").toString(), "Third Song");

    // "seek" in microseconds reaches the playing player as SetPosition of its track.
    EXPECT_EQ(runAdapter({QStringLiteral("seek"), QStringLiteral("12345678")}), 0);
    // The position arrives unchanged, still in microseconds (about 12.3 seconds). The fake could
    // record it because runAdapter() runs the event loop while it waits.
    EXPECT_EQ(second.positionsSet, QList<qlonglong>{12345678});
    EXPECT_EQ(second.trackIdSet, "/org/tindral/track/faketwo");
    EXPECT_TRUE(first.positionsSet.isEmpty());
    // A position that is not a number has to be reported as a failure.
    EXPECT_NE(runAdapter({QStringLiteral("seek"), QStringLiteral("soon")}), 0);
}

TEST_F(AdapterTest, ArtworkOnlyFromFilesAndWebAddressesAndSizeCapped)
{
    QTemporaryDir dir;
    auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QUrl::fromLocalFile(f.fileName()).toString();
    };
    const QByteArray cover("small cover bytes");
    const QString small = file(QStringLiteral("cover.png"), cover);
    // 9 * 1024 * 1024 is 9'437'184 bytes, which is expected to exceed the adapter's limit.
    const QString large = file(QStringLiteral("large.png"), QByteArray(9 * 1024 * 1024, 'x'));

    FakeMprisPlayer player(bus.address(), QStringLiteral("artplayer"), QStringLiteral("Song"), true);
    // Put straight into the map before the stream starts, so the adapter can find it on its first
    // read and no signal is needed.
    player.metadata.insert(QStringLiteral("mpris:artUrl"), small);
    ASSERT_TRUE(player.registered());
    startStream();
    QJsonObject p = nextLine().value("payload").toObject();
    EXPECT_EQ(QByteArray::fromBase64(p.value("artworkData").toString().toLatin1()), cover);
    // Our reader decodes it strictly.
    EXPECT_EQ(decodeArtwork(p.value("artworkData").toString()), cover);

    struct Row {
        const char* what;
        QString address;
    };
    // The last row has a web address, so it covers a download that fails, not a scheme that is
    // refused.
    const Row refused[] = {
        {"over the size cap", large},
        {"another scheme", QStringLiteral("ftp://example.org/cover.png")},
        {"a data address", QStringLiteral("data:image/png;base64,iVBORw0KGgo=")},
        {"a relative path", QStringLiteral("cover.png")},
        {"a folder", QUrl::fromLocalFile(dir.path()).toString()},
        {"nothing listening", QStringLiteral("http://127.0.0.1:9/cover.png")},
    };
    int n = 0;
    for (const Row& r : refused) {
        SCOPED_TRACE(r.what);
        player.setMetadataValue(QStringLiteral("mpris:artUrl"), r.address);
        // The title marks the row: the numbers run from 0 to 5, and n - 1 below is the one just
        // used.
        player.setMetadataValue(QStringLiteral("xesam:title"), QStringLiteral("Song %1").arg(n++));
        // The line of this title (written after the address changed) carries no artwork.
        QJsonObject line;
        // Passes over lines with an older title or none. A timeout gives an empty object, which
        // ends the loop; nextLine() has already recorded the failure.
        do {
            line = nextLine();
        } while (!line.isEmpty() && line.value("payload").toObject().value("title").toString() != QStringLiteral("Song %1").arg(n - 1));
        EXPECT_FALSE(line.value("payload").toObject().contains("artworkData"));
    }
}

TEST_F(AdapterTest, SelfTestExitCodes)
{
    // No player exists in this test, so the self-test has to succeed with a reachable bus alone.
    EXPECT_EQ(runAdapter({QStringLiteral("test")}), 0);
    QProcessEnvironment noBus = QProcessEnvironment::systemEnvironment();
    // Replaces the address for this one child; the bus of the test stays as it is.
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    EXPECT_EQ(runAdapter({QStringLiteral("test")}, noBus), 1);
    // Nothing to seek without players.
    EXPECT_NE(runAdapter({QStringLiteral("seek"), QStringLiteral("1000")}), 0);
    EXPECT_EQ(runAdapter({QStringLiteral("nonsense")}), 2);
}
