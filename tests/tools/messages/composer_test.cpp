#include "tools/messages/MessageComposerModel.h"

#include "TestSupport.h"
#include "platform/TypedSettings.h"
#include "tools/messages/MessagesSettings.h"
#include "platform/Haptics.h"
#include "shell/ShellServices.h"

#include <QSignalSpy>

using namespace tindral;

namespace {

// A notch window's view model as the page reaches it: counts its closes.
class WindowModel : public QObject {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the close be called by name through the meta-object, with no need to know
    // this class. Having Q_OBJECT in a .cpp file is why the .moc is included at the end.
    Q_INVOKABLE void close() { ++closes; }
    int closes = 0;
};

class MessageComposerTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        messages = std::make_unique<MessageStore>();
        // Shared before the model is built, so the model works on this test's store.
        MessageStore::setShared(messages.get());
        model = std::make_unique<MessageComposerModel>();
        model->setVm(&window);
    }
    void TearDown() override
    {
        // Taken down in reverse: the model goes while its store still exists, and the shared
        // pointer is cleared before the store it points to is destroyed. A test may already have
        // reset the model; a second reset does nothing.
        model.reset();
        MessageStore::setShared(nullptr);
        messages.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<MessageStore> messages;
    std::unique_ptr<MessageComposerModel> model;
    WindowModel window;
};

} // namespace

TEST_F(MessageComposerTest, SendButtonStatesInTheirPrecedence)
{
    using S = MessageComposerModel::SendState;
    model->setDraft(QStringLiteral("Lunch"));
    EXPECT_EQ(model->sendState(), S::noneLive);
    EXPECT_EQ(model->sendTitle(), QStringLiteral("Show on notch"));
    EXPECT_TRUE(model->sendShowsReturn());

    model->pressSend();
    EXPECT_EQ(model->sendState(), S::justSent);
    EXPECT_EQ(model->sendTitle(), QStringLiteral("On the notch"));
    EXPECT_EQ(model->sendColor(), QStringLiteral("green"));
    EXPECT_EQ(model->sendHelp(), QStringLiteral("Take the banner down"));
    // A press during "On the notch" sends again rather than stopping.
    const QUuid first = messages->live()->id;
    // The id is kept from before this press, because a new one is the proof that a second banner
    // replaced the first.
    model->pressSend();
    EXPECT_TRUE(messages->hasLive());
    EXPECT_NE(messages->live()->id, first);
    EXPECT_EQ(model->sentCount(), 2);

    // Past the confirmation, which ends between 0.6 and 0.7 seconds after a send. Until then it
    // outranks the comparison of the draft with the live banner.
    clock.advance(0.7);
    EXPECT_EQ(model->sendState(), S::upToDate);
    EXPECT_EQ(model->sendTitle(), QStringLiteral("Stop banner"));
    EXPECT_EQ(model->sendSymbol(), QStringLiteral("stop.fill"));
    EXPECT_FALSE(model->sendShowsReturn());
    model->setDuration(900);   // the duration is not compared
    EXPECT_EQ(model->sendTitle(), QStringLiteral("Stop banner"));
    model->setEffect(QStringLiteral("bounce"));
    EXPECT_EQ(model->sendTitle(), QStringLiteral("Update notch"));
    EXPECT_EQ(model->sendColor(), QStringLiteral("blue"));
    // Wave is the effect the banner was sent with, so going back to it makes the draft match again
    // and turns the button from update to stop.
    model->setEffect(QStringLiteral("wave"));
    model->pressSend();   // "Stop banner": takes it down and leaves the notch open
    EXPECT_FALSE(messages->hasLive());
    EXPECT_EQ(model->sendTitle(), QStringLiteral("Show on notch"));
    // One close for each of the two sends: the second send did not cancel the first one's.
    // Stopping adds none, even five seconds later.
    EXPECT_EQ(window.closes, 2);
    clock.advance(5);
    EXPECT_EQ(window.closes, 2);
}

TEST_F(MessageComposerTest, ARefusedSendShakesAndNeverCloses)
{
    Haptics haptics;
    // Shared only for this test and cleared at its end, since the object lives on the stack.
    Haptics::setShared(&haptics);
    model->setDraft(QStringLiteral("   "));
    EXPECT_TRUE(model->trimmedEmpty());
    EXPECT_EQ(model->previewText(), QStringLiteral("Type something…"));
    // With nothing but spaces typed, the preview shows a prompt with its own effect.
    EXPECT_EQ(model->previewEffect(), QStringLiteral("pulse"));
    model->submit();
    EXPECT_EQ(model->shakeCount(), 1);
    EXPECT_EQ(model->lastHaptic(), QStringLiteral("generic"));
    EXPECT_FALSE(model->justSent());
    EXPECT_EQ(model->sentCount(), 0);
    // Well past the closing delay, so a close wrongly scheduled by the refused send would have
    // shown up.
    clock.advance(2);
    EXPECT_EQ(window.closes, 0);
    EXPECT_FALSE(messages->hasLive());
    EXPECT_EQ(haptics.count(Haptics::Pattern::generic), 1);
    model->setDraft(QStringLiteral("Sent"));
    model->submit();
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 1);
    model->chooseEffect(QStringLiteral("rainbow"));
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 1);
    Haptics::setShared(nullptr);
}

TEST_F(MessageComposerTest, ASendClosesOnceAndNotAfterItsWindowIsGone)
{
    model->setDraft(QStringLiteral("Back soon"));
    model->submit();
    EXPECT_EQ(model->lastHaptic(), QStringLiteral("levelChange"));
    // Brackets the delay: still open at 0.6 seconds, closed by 0.7, and the confirmation ends with
    // it.
    clock.advance(0.6);
    EXPECT_EQ(window.closes, 0);
    clock.advance(0.1);
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(model->justSent());
    clock.advance(5);
    EXPECT_EQ(window.closes, 1);

    // The windows are rebuilt within the delay: the old window's close never runs, and the
    // page going away does not stop anything else.
    auto gone = std::make_unique<WindowModel>();
    model->setVm(gone.get());
    model->submit();
    // The window goes first and the model second, both with the close still pending. When its time
    // comes it must neither touch the dead window nor close the fixture's one instead.
    gone.reset();
    model.reset();
    clock.advance(1);
    EXPECT_EQ(window.closes, 1);

    // The page gone but its window alive: the notch still closes.
    model = std::make_unique<MessageComposerModel>();
    model->setVm(&window);
    model->submit();
    // The pending close belongs to the window and not to the model, so it outlives the page that
    // asked for it.
    model.reset();
    clock.advance(1);
    EXPECT_EQ(window.closes, 2);
}

TEST_F(MessageComposerTest, EscapeCounterChipsAndStatus)
{
    model->setDraft(QStringLiteral("  "));
    // Escape clears a draft, even one of spaces, and returns true. With nothing to clear it
    // returns false, so the caller can tell that the key was not used.
    EXPECT_TRUE(model->escape());
    EXPECT_EQ(messages->draft(), QString());
    EXPECT_FALSE(model->escape());

    // The counter warns from ten characters left: 49 leaves 11 and stays calm, 50 leaves 10 and
    // warns.
    const std::pair<int, bool> counts[] = {{0, false}, {49, false}, {50, true}, {60, true}};
    for (const auto& [n, near] : counts) {
        model->setDraft(QString(n, QLatin1Char('x')));
        EXPECT_EQ(model->characterCount(), n);
        EXPECT_EQ(model->counterNear(), near) << n;
        EXPECT_EQ(model->remaining(), 60 - n);
    }
    EXPECT_DOUBLE_EQ(model->counterProgress(), 1.0);
    EXPECT_EQ(model->counterHelp(), QStringLiteral("60 of 60 characters"));

    // Recents that are quick texts show once, as quick texts.
    messages->remember(QStringLiteral("Ship it 🚀"));
    messages->remember(QStringLiteral("Gone fishing"));
    EXPECT_EQ(model->extraRecents(), QStringList{QStringLiteral("Gone fishing")});
    EXPECT_EQ(model->quickTexts().at(2), QStringLiteral("Back in 5 \u2615\uFE0F"));
    model->pick(QStringLiteral("Ship it 🚀"));
    EXPECT_TRUE(model->isActive(QStringLiteral("Ship it 🚀")));
    // Removes the text-direction override and the whole terminal colour sequence, not just its
    // escape character, which would leave [31m on show.
    EXPECT_EQ(model->display(QStringLiteral("a\u202Eb\x1b[31mc")), QStringLiteral("abc"));

    QSignalSpy status(model.get(), &MessageComposerModel::liveStatusChanged);
    EXPECT_EQ(model->liveStatus(), QStringLiteral("Not on notch"));
    model->setDuration(60);
    model->submit();
    model->appear();
    EXPECT_EQ(model->liveStatus(), QStringLiteral("Live · 1:00"));
    clock.advance(2.5);
    // Time left is rounded up to whole seconds: 60 − 2.5 = 57.5 reads 0:58.
    EXPECT_EQ(model->liveStatus(), QStringLiteral("Live · 0:58"));
    EXPECT_GE(status.count(), 2);
    model->disappear();
    // A duration of zero has no end, so the status carries no countdown.
    model->setDuration(0);
    model->submit();
    EXPECT_EQ(model->liveStatus(), QStringLiteral("Live"));
}

TEST_F(MessageComposerTest, FocusingTheFieldMakesTheWindowKey)
{
    int activations = 0;
    ShellServices::shared().activateDuvivWindowUnderMouse = [&] { ++activations; };
    model->fieldFocused();
    EXPECT_EQ(activations, 1);
    QSignalSpy focus(model.get(), &MessageComposerModel::focusRequested);
    model->appear();
    clock.advance(0.1);
    // Focus is asked for between 0.1 and 0.2 seconds after the page appears, not at once.
    EXPECT_EQ(focus.count(), 0);
    clock.advance(0.1);
    EXPECT_EQ(focus.count(), 1);
    // The services outlive this test, and the earlier function holds a reference to a local
    // counter, so an empty one takes its place.
    ShellServices::shared().activateDuvivWindowUnderMouse = [] {};
}

// A draft of megabytes in the settings file (written by hand or by another program) is held
// cut to the banner's characters: the field and the preview never lay out more. A typed
// paste of megabytes is cut the same way.
TEST_F(MessageComposerTest, AHugeStoredDraftIsHeldCut)
{
    model.reset();
    // Cleared now because assigning the new store below destroys the old one.
    MessageStore::setShared(nullptr);
    // Written before the new store is built, so that the store meets the long draft as it loads.
    write(keys::messageDraft, QString(4'000'000, QLatin1Char('d')));
    messages = std::make_unique<MessageStore>();
    MessageStore::setShared(messages.get());
    model = std::make_unique<MessageComposerModel>();
    EXPECT_EQ(model->draft(), QString(messageCharacterLimit, QLatin1Char('d')));
    EXPECT_EQ(model->previewText(), QString(messageCharacterLimit, QLatin1Char('d')));
    // The same limit applies on the way in from typing, not only when loading.
    model->setDraft(QString(3'000'000, QLatin1Char('p')));
    EXPECT_EQ(model->draft(), QString(messageCharacterLimit, QLatin1Char('p')));
}

#include "composer_test.moc"
