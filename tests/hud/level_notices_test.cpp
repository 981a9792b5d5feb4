/*
 * Checks that a keyboard or display level changed outside the program is noticed and shown. The
 * table test puts a fake device behind a level manager, changes the device directly and emits the
 * notice by hand; the manager then reads the level again and the coordinator's sneak peek tells
 * whether it was shown. The second test covers the step before that, turning a UPower signal from
 * a mock on a private bus into keyboardBacklightChanged. The fixture installs shared objects in
 * SetUp and withdraws them before destroying them.
 */
#include "TestSupport.h"
#include "support/PrivateServices.h"
#include "support/TrustedHudServices.h"
#include "hud/BrightnessManager.h"
#include "platform/LevelChangeNotices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

using namespace tindral;
using tindral::test::DBusMock;
using tindral::test::PrivateBus;
using tindral::test::waitUntil;

namespace {

// A level device held in memory. It answers inside the call itself, and current is public so that
// a test can change the level without the manager taking part.
class ReadableLevel : public DisplayBacklight {
public:
    void readLevel(std::function<void(std::optional<float>)> done) override { done(current); }
    void setLevel(float level, std::function<void(bool)> done) override
    {
        current = level;
        done(true);
    }
    float current = 0.5f;
};

class LevelsChangedElsewhere : public tindral::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        trusted.emplace();
        write(keys::hudReplacement, true);
        // No bus was opened under this name, so the object is not connected and notices come only
        // from the test's own emit.
        notices = std::make_unique<LevelChangeNotices>(QDBusConnection(QStringLiteral("none")));
        // Installed before the test creates its managers, which are handed no pointer to the
        // notices.
        LevelChangeNotices::setShared(notices.get());
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
    }
    void TearDown() override
    {
        // Each shared pointer is cleared before its object is destroyed, so that it does not
        // dangle in between.
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        LevelChangeNotices::setShared(nullptr);
        notices.reset();
        trusted.reset();
        ShellFixture::TearDown();
    }
    std::optional<test::TrustedHudServices> trusted;
    std::unique_ptr<LevelChangeNotices> notices;
    std::unique_ptr<VessaViewCoordinator> coordinator;
};

} // namespace

TEST_F(LevelsChangedElsewhere, AChangedLevelIsShownAndAnUnchangedOneIsNot)
{
    struct Row {
        const char* what;
        bool keyboard;
        float before, after;
        bool peek;
    };
    const Row rows[] = {
        {"display brightness changed", false, 0.5f, 0.75f, true},
        {"display brightness unchanged (our own set)", false, 0.5f, 0.5f, false},
        {"keyboard backlight changed", true, 0.25f, 1.0f, true},
        {"keyboard backlight unchanged", true, 0.25f, 0.25f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto level = std::make_unique<ReadableLevel>();
        // The manager takes ownership of the device; this pointer stays valid as long as the
        // manager lives.
        ReadableLevel* device = level.get();
        device->current = row.before;
        std::unique_ptr<LevelManager> manager;
        if (row.keyboard)
            manager = std::make_unique<KeyboardBacklightManager>(std::move(level));
        else
            manager = std::make_unique<BrightnessManager>(std::move(level));
        // Gives the manager the level before the change, against which the next reading is
        // compared. For example, 0.5 followed by 0.75 is shown, and 0.5 followed by 0.5 is not.
        manager->refresh();
        clock.advance(0.1);
        // Clears the peek, so that one shown below stems from the notice and not from the first
        // reading or an earlier row.
        coordinator->assignSneakPeek(SneakPeek{});
        // Written straight to the device, past the manager, as another program would do it.
        device->current = row.after;
        if (row.keyboard)
            emit notices->keyboardBacklightChanged();
        else
            emit notices->displayBrightnessChanged();
        clock.advance(0.1);
        EXPECT_EQ(manager->brightness(), row.after);
        const SneakPeek& peek = coordinator->sneakPeek();
        EXPECT_EQ(peek.show, row.peek);
        // Kind and value are compared only where a peek is expected.
        if (row.peek) {
            EXPECT_EQ(peek.type, row.keyboard ? SneakContentType::backlight : SneakContentType::brightness);
            EXPECT_FLOAT_EQ(float(peek.value), row.after);
        }
    }
}

// UPower's keyboard backlight (python3-dbusmock, with the object Debian's template lacks)
// announcing a change made elsewhere.
TEST(LevelChangeNoticesUPower, KeyboardBacklightBrightnessChanged)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection system = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notices-test"));
    DBusMock upower(bus.address(), QStringLiteral("upower"));
    // The mock runs as a program of its own and needs time to claim the name; adding an object
    // earlier would find no one to call.
    ASSERT_TRUE(waitUntil([&] { return system.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")); }));
    const QString added = tindral::test::run(
        QStringLiteral("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--address"), bus.address(), QStringLiteral("-d"),
         QStringLiteral("org.freedesktop.UPower"), QStringLiteral("-o"), QStringLiteral("/org/freedesktop/UPower"),
         QStringLiteral("-m"), QStringLiteral("org.freedesktop.DBus.Mock.AddObject"),
         QStringLiteral("/org/freedesktop/UPower/KbdBacklight"), QStringLiteral("org.freedesktop.UPower.KbdBacklight"),
         QStringLiteral("{}"), QStringLiteral("[]")});
    // gdbus prints an empty reply as "()", so this confirms that the object was added.
    ASSERT_EQ(added, "()");
    {
        // Created before the signal is sent, because D-Bus does not keep signals for later
        // subscribers.
        LevelChangeNotices notices(system);
        QSignalSpy spy(&notices, &LevelChangeNotices::keyboardBacklightChanged);
        QDBusMessage emitSignal = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower/KbdBacklight"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        // The mock sends the signal with these parts: interface, name, the signature "i" for one
        // integer, and the value 3.
        emitSignal.setArguments({QStringLiteral("org.freedesktop.UPower.KbdBacklight"), QStringLiteral("BrightnessChanged"),
                                 QStringLiteral("i"), QVariantList{QVariant(3)}});
        const QDBusMessage r = system.call(emitSignal, QDBus::Block, 10000);
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
        // The reply confirms the request, but the signal is delivered separately, so it is waited
        // for.
        EXPECT_TRUE(waitUntil([&] { return spy.count() > 0; }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("notices-test"));
}
