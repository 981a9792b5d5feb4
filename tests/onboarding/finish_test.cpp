/*
 * Checks how a key combination is turned into text, and how the closing page's tips use that text.
 * The formatter is tested alone with a table of combinations and layouts. The tips are then tested
 * against a live shortcut service and the shell settings: a test changes one of these after the
 * tips object exists and reads the list again, so the tips must follow the change without being
 * rebuilt.
 */
#include "TestSupport.h"
#include "onboarding/FinishTips.h"
#include "onboarding/ShortcutFormatter.h"
#include "shell/GlobalShortcutNames.h"
#include "shell/ShellSettings.h"

#include <gtest/gtest.h>

using namespace tindral;

TEST(ShortcutFormatter, ModifiersInTheFixedOrderThenTheKey)
{
    auto us = KeyboardLayout::fromNames("us");
    auto de = KeyboardLayout::fromNames("de");
    // A null layout is itself a valid input, the no-layout case below, so a failed load must stop
    // the test here or the rows would exercise the wrong path.
    ASSERT_TRUE(us && de);
    // Modifiers are a bit set, so the order they are combined in is lost and the displayed order
    // comes from the formatter alone.
    const Qt::KeyboardModifiers all = Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    struct Case {
        KeyCombination combination;
        // Borrowed from the two layouts above, which have to outlive the table.
        const KeyboardLayout* layout;
        QString text;
    };
    // Shifted symbols are shown by the key's unshifted character. On the us layout # is Shift+3,
    // giving "Ctrl+Shift+3", and + sits on the = key, giving "Alt+Shift+="; on de both have keys
    // of their own, so "Alt++" is a separator followed by the plus key. An empty combination gives
    // empty text.
    const Case cases[] = {
        {KeyCombination(Qt::Key_Space, Qt::AltModifier), us.get(), "Alt+Space"},
        // However the modifiers were pressed, they show as Ctrl, Alt, Shift, Super.
        {KeyCombination(Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier), us.get(), "Shift+Super+K"},
        {KeyCombination(Qt::Key_K, all), us.get(), "Ctrl+Alt+Shift+Super+K"},
        {KeyCombination(Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier),
         de.get(), "Ctrl+Alt+Shift+Super+K"},
        // Named keys by their symbol or name.
        {KeyCombination(Qt::Key_Escape, Qt::ControlModifier), us.get(), "Ctrl+⎋"},
        {KeyCombination(Qt::Key_Backspace, Qt::MetaModifier), us.get(), "Super+⌫"},
        {KeyCombination(Qt::Key_F5, Qt::AltModifier), us.get(), "Alt+F5"},
        // Other keys: the layout's character for the key, capitalised.
        {KeyCombination(Qt::Key_Z, Qt::ControlModifier), de.get(), "Ctrl+Z"},
        {KeyCombination(Qt::Key_Odiaeresis, Qt::ControlModifier), de.get(), "Ctrl+Ö"},
        {KeyCombination(Qt::Key_NumberSign, Qt::ControlModifier), de.get(), "Ctrl+#"},
        {KeyCombination(Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier), us.get(), "Ctrl+Shift+3"},
        {KeyCombination(Qt::Key_Plus, Qt::AltModifier), de.get(), "Alt++"},
        {KeyCombination(Qt::Key_Plus, Qt::AltModifier | Qt::ShiftModifier), us.get(), "Alt+Shift+="},
        // No layout at hand: the key's own character.
        {KeyCombination(Qt::Key_Odiaeresis, Qt::AltModifier), nullptr, "Alt+Ö"},
        {KeyCombination(), us.get(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatShortcut(c.combination, c.layout), c.text) << c.text.toStdString();
}

namespace {
// Gives each test a fresh service with the global shortcuts declared and the quick launcher's
// enabled. The tips are handed a raw pointer to it; being locals of the test body, they are
// destroyed before the fixture releases the service.
class FinishTipsTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the shared setup has to be called explicitly,
        // before anything here relies on it.
        ShellFixture::SetUp();
        service = std::make_unique<KeyboardShortcuts>();
        shortcuts::declareGlobalShortcuts(*service);
        // As the application does when it installs the quick launcher's handler.
        service->enable({shortcuts::openQuickLauncher});
    }
    std::unique_ptr<KeyboardShortcuts> service;
    QStringList titles(const FinishTips& tips)
    {
        QStringList t;
        for (const FinishTips::Tip& tip : tips.tipList())
            t << tip.title;
        return t;
    }
};
} // namespace

TEST_F(FinishTipsTest, TheQuickLauncherTipShowsTheCombinationInForceAndGoesWhenCleared)
{
    FinishTips tips(KeyboardLayout::fromNames("us"), service.get());
    // Fatal, since the launcher tip is read at index 2 next. No combination has been set by the
    // test, so Alt+Space comes from the fixture's setup.
    ASSERT_EQ(tips.tipList().size(), 3);
    EXPECT_EQ(tips.tipList().at(2).detail, "Press Alt+Space from anywhere.");

    int changes = 0;
    QObject::connect(&tips, &FinishTips::changed, [&] { ++changes; });
    service->setCombination(shortcuts::openQuickLauncher,
                            KeyCombination(Qt::Key_L, Qt::ShiftModifier | Qt::ControlModifier));
    // Read straight after the call with no event loop run, so the signal has to arrive
    // synchronously, and once per change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tips.tipList().at(2).detail, "Press Ctrl+Shift+L from anywhere.");

    // An empty combination clears the shortcut. The whole tip then drops out, rather than staying
    // with a gap where the keys would be, and the other two keep their order.
    service->setCombination(shortcuts::openQuickLauncher, KeyCombination());
    EXPECT_EQ(titles(tips), QStringList({"Open the notch", "Drop files on it"}));
}

TEST_F(FinishTipsTest, TheFirstTipFollowsOpenOnHover)
{
    FinishTips tips(KeyboardLayout::fromNames("us"), service.get());
    EXPECT_EQ(tips.tipList().at(0).detail, "Move your pointer to it. It closes when you move away.");
    // Written after the tips were created, so a value captured at construction would fail the next
    // check. Only the opening sentence depends on the setting; the one about closing stays the
    // same.
    write(keys::openDuvivOnHover, false);
    EXPECT_EQ(tips.tipList().at(0).detail, "Click it. It closes when you move away.");
}
