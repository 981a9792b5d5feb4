/*
 * Drives the message store through its setters, send and stop, then checks the live banner, the
 * recent texts and the settings it leaves behind. Settings outlive a store within a test, so
 * values written before a store is built test its reading, and a second store shows what was kept.
 * Time moves through the fixture's clock, which makes expiry exact. The last test needs no store
 * and checks the label functions on plain values.
 */
#include "tools/messages/MessageStore.h"

#include "TestSupport.h"
#include "platform/TypedSettings.h"
#include "tools/messages/MessagesSettings.h"

#include <QSignalSpy>

using namespace tindral;

namespace {

class MessageStoreTest : public test::ShellFixture {
protected:
    std::unique_ptr<MessageStore> makeStore() { return std::make_unique<MessageStore>(); }
};

} // namespace

TEST_F(MessageStoreTest, ReadsItsKeysOnceWithDefaultsAndFallbacks)
{
    {
        // This store reads settings nobody has written, and the block ends its life before the
        // cases below write other values.
        auto store = makeStore();
        EXPECT_EQ(store->draft(), QStringLiteral("Hello from the notch ✨"));
        EXPECT_EQ(store->effect(), MessageEffect::wave);
        EXPECT_EQ(store->speed(), MessageSpeed::normal);
        EXPECT_EQ(store->duration(), 60);
        EXPECT_TRUE(store->recents().isEmpty());
        EXPECT_FALSE(store->hasLive());
    }
    struct Case {
        qint64 speed;
        QString effect;
        MessageSpeed wantSpeed;
        MessageEffect wantEffect;
    };
    // Speeds 0 and 2 are read as slow and fast, while 7 and -1 fall outside the range and give
    // normal. Effect names match by case, so "Rainbow" falls back to wave. The two keys fall back
    // separately: 2 with "Rainbow" still gives fast.
    const Case cases[] = {
        {7, QStringLiteral("fireworks"), MessageSpeed::normal, MessageEffect::wave},
        {0, QStringLiteral("sparkle"), MessageSpeed::slow, MessageEffect::sparkle},
        {2, QStringLiteral("Rainbow"), MessageSpeed::fast, MessageEffect::wave},
        {-1, QStringLiteral("rainbow"), MessageSpeed::normal, MessageEffect::rainbow},
    };
    for (const Case& c : cases) {
        write(keys::messageSpeed, c.speed);
        write(keys::messageEffect, c.effect);
        auto store = makeStore();
        EXPECT_EQ(store->speed(), c.wantSpeed) << c.speed;
        EXPECT_EQ(store->effect(), c.wantEffect) << c.effect.toStdString();
    }
}

TEST_F(MessageStoreTest, ChangesAreWrittenAndTheLiveBannerIsNever)
{
    auto store = makeStore();
    store->setDraft(QStringLiteral("Lunch"));
    store->setEffect(MessageEffect::rainbow);
    store->setSpeed(MessageSpeed::fast);
    store->setDuration(300);
    ASSERT_TRUE(store->send());
    EXPECT_EQ(read(keys::messageDraft), QStringLiteral("Lunch"));
    EXPECT_EQ(read(keys::messageEffect), QStringLiteral("rainbow"));
    // Speed is stored as a number and effect as a name, so renumbering the speeds would change the
    // meaning of saved settings.
    EXPECT_EQ(read(keys::messageSpeed), 2);
    EXPECT_EQ(read(keys::messageDuration), 300);
    EXPECT_EQ(read(keys::messageRecents), QStringList{QStringLiteral("Lunch")});
    // Built while the first store still has its banner live, over the same settings: the effect
    // comes back, the banner does not.
    auto again = makeStore();
    EXPECT_FALSE(again->hasLive());
    EXPECT_EQ(again->effect(), MessageEffect::rainbow);
}

TEST_F(MessageStoreTest, ABlankDraftChangesNothing)
{
    auto store = makeStore();
    store->setDraft(QStringLiteral("First"));
    ASSERT_TRUE(store->send());
    // A copy, so the later comparison is with the state before the refused send.
    const LiveMessage before = *store->live();
    const QStringList recents = store->recents();
    store->setDraft(QStringLiteral("  \n\t "));
    // Attached after the draft is set, so it counts only what the refused send emits.
    QSignalSpy live(store.get(), &MessageStore::liveChanged);
    EXPECT_FALSE(store->send());
    EXPECT_EQ(live.count(), 0);
    EXPECT_EQ(*store->live(), before);
    EXPECT_EQ(store->recents(), recents);
    // Its expiry still runs.
    clock.advance(60);
    EXPECT_FALSE(store->hasLive());
}

TEST_F(MessageStoreTest, SendsTheTrimmedTextAndStaysUpToDate)
{
    auto store = makeStore();
    store->setDraft(QStringLiteral("  word  "));
    ASSERT_TRUE(store->send());
    EXPECT_EQ(store->live()->text, QStringLiteral("word"));
    EXPECT_EQ(store->recents().first(), QStringLiteral("word"));
    EXPECT_EQ(store->live()->startedAt, clock.wallNow());
    EXPECT_EQ(store->live()->endsAt, clock.wallNow().addSecs(60));
    EXPECT_TRUE(store->isLiveUpToDate());
    // Only the trailing spaces differ; trimmed, the draft is still the "word" that is live.
    store->setDraft(QStringLiteral("  word    "));
    EXPECT_TRUE(store->isLiveUpToDate());
    // Duration takes no part in the comparison, and the running banner keeps its 60 s end; the new
    // value waits for the next send.
    store->setDuration(900);
    EXPECT_TRUE(store->isLiveUpToDate());
    EXPECT_EQ(store->live()->endsAt, clock.wallNow().addSecs(60));
    store->setSpeed(MessageSpeed::slow);
    EXPECT_FALSE(store->isLiveUpToDate());
    // Each change is put back before the next, so every false below comes from one difference
    // alone.
    store->setSpeed(MessageSpeed::normal);
    store->setEffect(MessageEffect::bounce);
    EXPECT_FALSE(store->isLiveUpToDate());
    store->setEffect(MessageEffect::wave);
    store->setDraft(QStringLiteral("words"));
    EXPECT_FALSE(store->isLiveUpToDate());
}

TEST_F(MessageStoreTest, ExpiryRestartsWithEachSendAndNeverEndsANewerBanner)
{
    auto store = makeStore();
    store->setDraft(QStringLiteral("one"));
    ASSERT_TRUE(store->send());
    const QUuid first = store->live()->id;
    clock.advance(30);
    // The same draft sent again at 30 s is a new banner with its own id, and its end moves from 60
    // s to 90 s.
    ASSERT_TRUE(store->send());
    EXPECT_NE(store->live()->id, first);
    EXPECT_NE(store->live()->startedAt, QDateTime());
    clock.advance(45);   // 75 s after the first send
    ASSERT_TRUE(store->hasLive());
    // 30 + 45 + 15 = 90 s, exactly 60 s after the second send: a banner is already gone at its end
    // time.
    clock.advance(15);
    EXPECT_FALSE(store->hasLive());

    // A send until stopped cancels the earlier banner's end.
    ASSERT_TRUE(store->send());
    // Zero means no end, but only from the next send on; the banner now running still has its 60
    // s.
    store->setDuration(0);
    clock.advance(10);
    ASSERT_TRUE(store->send());
    EXPECT_FALSE(store->live()->endsAt.has_value());
    clock.advance(3600);
    EXPECT_TRUE(store->hasLive());
    QSignalSpy live(store.get(), &MessageStore::liveChanged);
    store->stop();
    EXPECT_FALSE(store->hasLive());
    store->stop();
    // Two signals over both stops, although the second found no banner.
    EXPECT_EQ(live.count(), 2);

    // A stopped banner's end does not end the next one.
    store->setDuration(30);
    ASSERT_TRUE(store->send());
    clock.advance(20);
    store->stop();
    store->setDuration(60);
    ASSERT_TRUE(store->send());
    // 20 + 15 = 35 s after the first send, past that banner's 30 s end, while the new one is 15 s
    // into its 60.
    clock.advance(15);
    EXPECT_TRUE(store->hasLive());
}

TEST_F(MessageStoreTest, TheDraftKeepsSixtyWholeCharacters)
{
    auto store = makeStore();
    QString flags;
    for (int i = 0; i < 61; ++i)
        flags += QStringLiteral("🇫🇷");
    // One flag is two code points of two UTF-16 units each, so a limit counted in units would keep
    // 15 flags instead of 60.
    ASSERT_EQ(QStringLiteral("🇫🇷").size(), 4);
    store->setDraft(flags);
    EXPECT_EQ(store->draft().size(), 60 * 4);
    EXPECT_EQ(messageCharacterCount(store->draft()), 60);
    // The setting holds the shortened draft, not the 61 flags passed in.
    EXPECT_EQ(read(keys::messageDraft), store->draft());

    QString letters(61, QLatin1Char('a'));
    store->setDraft(letters);
    EXPECT_EQ(store->draft(), QString(60, QLatin1Char('a')));
    // A family emoji and a skin tone count once each.
    EXPECT_EQ(messageCharacterCount(QStringLiteral("👨‍👩‍👧👍🏽a")), 3);
}

TEST_F(MessageStoreTest, RecentsDedupeNewestFirstAndCapAtEight)
{
    auto store = makeStore();
    for (int i = 1; i <= 9; ++i) {
        store->setDraft(QStringLiteral("text %1").arg(i));
        ASSERT_TRUE(store->send());
    }
    ASSERT_EQ(store->recents().size(), 8);
    EXPECT_EQ(store->recents().first(), QStringLiteral("text 9"));
    EXPECT_FALSE(store->recents().contains(QStringLiteral("text 1")));
    // Already in the full list, so it moves to the front and nothing drops out: 5, 9, 8, 7, 6, 4,
    // 3, 2.
    store->setDraft(QStringLiteral("text 5"));
    ASSERT_TRUE(store->send());
    EXPECT_EQ(store->recents().size(), 8);
    EXPECT_EQ(store->recents().first(), QStringLiteral("text 5"));
    EXPECT_EQ(store->recents().count(QStringLiteral("text 5")), 1);
    store->forget(QStringLiteral("text 7"));
    EXPECT_FALSE(store->recents().contains(QStringLiteral("text 7")));
    EXPECT_EQ(read(keys::messageRecents), store->recents());
}

TEST(MessageLabels, DurationAndLiveStatus)
{
    // Under a minute the label counts seconds; from 60 on it gives whole minutes rounded down, so
    // 119 is still "1 min".
    const std::pair<qint64, const char*> durations[] = {
        {0, "Until stopped"}, {30, "30 sec"}, {45, "45 sec"}, {60, "1 min"},
        {90, "1 min"},        {119, "1 min"}, {120, "2 min"}, {300, "5 min"},
    };
    for (const auto& [seconds, label] : durations)
        EXPECT_EQ(messageDurationLabel(seconds), QString::fromUtf8(label)) << seconds;

    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    LiveMessage live;
    live.startedAt = now;
    EXPECT_EQ(liveStatusLabel(live, now), QStringLiteral("Live"));
    // Time left rounds up to whole seconds: 61200 ms shows 1:02 and 400 ms shows 0:01, while an
    // exact 60000 stays 1:00. An end already past shows 0:00, not a negative time.
    const std::pair<qint64, const char*> left[] = {
        {61200, "Live · 1:02"}, {400, "Live · 0:01"}, {-5000, "Live · 0:00"}, {60000, "Live · 1:00"}, {0, "Live · 0:00"},
    };
    for (const auto& [ms, label] : left) {
        live.endsAt = now.addMSecs(ms);
        EXPECT_EQ(liveStatusLabel(live, now), QString::fromUtf8(label)) << ms;
    }
}
