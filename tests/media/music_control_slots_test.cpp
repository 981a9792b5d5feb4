/*
 * Checks the editor for the row of music control buttons: how a stored list is read, how palette
 * taps and drag texts change it, and what is written back. MusicControlSlots works directly on the
 * settings store, so a case is a stored value, an operation and the list read afterwards. Drops
 * can be applied at once or scheduled for a later turn of the clock; the last test covers that
 * second path and the case where the model is destroyed first.
 */
#include "TestSupport.h"

#include "media/MediaSettings.h"
#include "media/MusicControlSlots.h"

using namespace tindral;
using B = MusicControlButton;

namespace {

// Turns the buttons into their raw texts, so that lists compare with plain strings and a failed
// check prints readable names.
QStringList names(const QList<B>& list)
{
    QStringList out;
    for (B b : list)
        out << MusicControlSlots::raw(b);
    return out;
}

} // namespace

class MusicControlSlotsTest : public test::ShellFixture {};

// Every rule of the editor as one table: a stored starting value (absent: a fresh install),
// the operations, and the list read back.
TEST_F(MusicControlSlotsTest, Rules)
{
    struct Case {
        const char* name;
        QVariant stored;   // invalid: nothing stored
        // Two kinds of drag text reach the editor. "control:next" dropped on slot 0 moves the
        // button there and leaves "none" in slot 3, where it was, while a control not yet in the
        // row simply overwrites the target. "slot:1" dropped on slot 3 swaps the two. An unknown
        // name, an index outside 0 to 4 or trailing letters change nothing, yet "+1" is read as 1.
        std::function<void(MusicControlSlots&)> act;
        QStringList expected;
    };
    // An invalid QVariant: the loop below then stores nothing, which stands for a fresh install.
    const QVariant defaults;
    // Also the expected list for operations that must leave a fresh install unchanged.
    const QStringList def{"none", "previous", "playPause", "next", "none"};
    auto nothing = [](MusicControlSlots&) {};
    // Each stored element carries its own quotation marks inside the string. An element that
    // cannot be read, such as a bare word, is dropped and the rest is kept; a value of the wrong
    // shape, such as a single text or a list with a number in it, is replaced by the defaults.
    // Reading never pads, so one good and one bad element give a list of one until
    // ensureSlotCount() fills it up to five with "none".
    const QList<Case> cases{
        {"fresh install", defaults, nothing, def},
        {"invalid element dropped, then padded", QVariantList{"\"next\"", "\"bogus\""},
         [](auto& s) { s.ensureSlotCount(); }, {"next", "none", "none", "none", "none"}},
        {"invalid element dropped", QVariantList{"\"next\"", "\"bogus\""}, nothing, {"next"}},
        {"bare raw values read as empty", QVariantList{"next", "previous"}, nothing, {}},
        {"bare raw values padded", QVariantList{"next"}, [](auto& s) { s.ensureSlotCount(); },
         {"none", "none", "none", "none", "none"}},
        {"single text reads as default", QVariant("\"next\""), nothing, def},
        {"list with a number reads as default", QVariantList{"\"next\"", 3}, nothing, def},
        {"tap shuffle, volume, repeat", defaults,
         [](auto& s) {
             // A tap takes the first empty slot. Shuffle goes to slot 0 and volume to slot 4; the
             // row is then full, so repeatMode replaces the first slot and shuffle is gone.
             s.addFromPalette(B::shuffle);
             s.addFromPalette(B::volume);
             s.addFromPalette(B::repeatMode);
         },
         {"repeatMode", "previous", "playPause", "next", "volume"}},
        {"same tap twice fills two editor", defaults,
         [](auto& s) {
             // A tap does not look for a copy already in the row, so two taps fill slots 0 and 4
             // with the same button. A dropped control moves instead.
             s.addFromPalette(B::favorite);
             s.addFromPalette(B::favorite);
         },
         {"favorite", "previous", "playPause", "next", "favorite"}},
        {"tap by raw value from the view", defaults, [](auto& s) { s.addFromPalette(QStringLiteral("goForward")); },
         {"goForward", "previous", "playPause", "next", "none"}},
        {"tap of an unknown raw value", defaults, [](auto& s) { s.addFromPalette(QStringLiteral("Shuffle")); }, def},
        {"drop control moves it", defaults, [](auto& s) { s.applyDrop("control:next", 0); },
         {"next", "previous", "playPause", "none", "none"}},
        {"drop control on its own slot", defaults, [](auto& s) { s.applyDrop("control:previous", 1); }, def},
        {"drop volume from elsewhere on slot 4", defaults, [](auto& s) { s.applyDrop("control:volume", 4); },
         {"none", "previous", "playPause", "next", "volume"}},
        {"drop unknown control", defaults, [](auto& s) { s.applyDrop("control:Next", 4); }, def},
        {"drop a file name", defaults, [](auto& s) { s.applyDrop("/home/me/song.mp3", 4); }, def},
        {"swap editor", defaults, [](auto& s) { s.applyDrop("slot:1", 3); },
         {"none", "next", "playPause", "previous", "none"}},
        {"slot onto itself", defaults, [](auto& s) { s.applyDrop("slot:2", 2); }, def},
        {"slot 5 is not usable", defaults, [](auto& s) { s.applyDrop("slot:5", 0); }, def},
        {"slot -1", defaults, [](auto& s) { s.applyDrop("slot:-1", 0); }, def},
        {"slot empty", defaults, [](auto& s) { s.applyDrop("slot:", 0); }, def},
        {"slot digit and letter", defaults, [](auto& s) { s.applyDrop("slot:1a", 0); }, def},
        {"slot with a space", defaults, [](auto& s) { s.applyDrop("slot: 1", 0); }, def},
        {"slot beyond 64 bits", defaults, [](auto& s) { s.applyDrop("slot:99999999999999999999", 0); }, def},
        {"slot with plus sign", defaults, [](auto& s) { s.applyDrop("slot:+1", 3); },
         {"none", "next", "playPause", "previous", "none"}},
        {"clear slot 2", defaults, [](auto& s) { s.applyClearDrop("slot:2"); },
         {"none", "previous", "none", "next", "none"}},
        {"clear with a control does nothing", defaults, [](auto& s) { s.applyClearDrop("control:shuffle"); }, def},
        {"clear with a bad index", defaults, [](auto& s) { s.applyClearDrop("slot:7"); }, def},
        {"reset from seven entries", QVariantList{"\"next\"", "\"next\"", "\"next\"", "\"next\"", "\"next\"",
                                                  "\"shuffle\"", "\"volume\""},
         [](auto& s) { s.resetToDefaults(); }, def},
        {"full row: tap replaces the first", QVariantList{"\"next\"", "\"next\"", "\"next\"", "\"next\"", "\"next\""},
         [](auto& s) { s.addFromPalette(B::shuffle); }, {"shuffle", "next", "next", "next", "next"}},
        {"empty beyond the fifth counts for taps", QVariantList{"\"next\"", "\"next\"", "\"next\"", "\"next\"",
                                                               "\"next\"", "\"none\""},
         [](auto& s) { s.addFromPalette(B::shuffle); }, {"next", "next", "next", "next", "next", "shuffle"}},
        {"three entries padded", QVariantList{"\"next\"", "\"none\"", "\"shuffle\""},
         [](auto& s) { s.ensureSlotCount(); }, {"next", "none", "shuffle", "none", "none"}},
    };
    for (const auto& c : cases) {
        // A new store for each case keeps one case's writes out of the next. The shared pointer
        // has to follow at once, because the previous store is destroyed by this assignment.
        store = std::make_unique<SettingsStore>();
        SettingsStore::setShared(store.get());
        if (c.stored.isValid())
            store->setObject(QStringLiteral("musicControlSlots"), c.stored);
        // Created after the value is stored and destroyed at the end of the round, before its
        // store is replaced.
        MusicControlSlots editor(*store);
        c.act(editor);
        EXPECT_EQ(names(editor.current()), c.expected) << c.name;
    }
}

TEST_F(MusicControlSlotsTest, StoredFormAndViewFacts)
{
    MusicControlSlots editor(*store);
    int changes = 0;
    QObject::connect(&editor, &MusicControlSlots::slotsChanged, [&] { ++changes; });
    editor.applyDrop("control:next", 0);
    // At least one signal is required; the exact number is left open.
    EXPECT_GE(changes, 1);
    // The stored list keeps the inner quotation marks that reading requires, and slot 3 now holds
    // "none" because its button moved to slot 0.
    EXPECT_EQ(store->object(QStringLiteral("musicControlSlots")).toStringList(),
              (QStringList{"\"next\"", "\"previous\"", "\"playPause\"", "\"none\"", "\"none\""}));
    // Indexes outside the row give the empty button, so a view may ask for any position.
    EXPECT_EQ(editor.slotButton(-1), B::none);
    EXPECT_EQ(editor.slotButton(9), B::none);
    EXPECT_EQ(MusicControlSlots::paletteButtons().size(), 9);
    EXPECT_EQ(MusicControlSlots::paletteButtons()[5], B::favorite);
    EXPECT_FALSE(MusicControlSlots::paletteButtons().contains(B::none));
    EXPECT_EQ(MusicControlSlots::title(B::goBackward), "Backward 15s");
    EXPECT_EQ(MusicControlSlots::icon(B::none), "");
    // These two build the texts that applyDrop() and applyClearDrop() take apart, so both sides
    // must keep the same prefixes.
    EXPECT_EQ(MusicControlSlots::slotDragItem(2), "slot:2");
    EXPECT_EQ(MusicControlSlots::paletteDragItem("volume"), "control:volume");
}

// Drop targets hand the text over; it is applied on the next turn of the loop, after the
// drag that carried it has ended.
TEST_F(MusicControlSlotsTest, DropsAreAppliedAfterTheDrag)
{
    // Qt normally defines the word without the underscore as a macro, so it cannot serve as a
    // variable name.
    MusicControlSlots slots_(*store);
    slots_.ensureSlotCount();
    slots_.scheduleDrop(QStringLiteral("control:volume"), 4);
    slots_.scheduleClearDrop(QStringLiteral("slot:2"));
    // Still the old list, since nothing has run the clock yet. Once it runs, volume lands in slot
    // 4 and slot 2 is emptied.
    EXPECT_EQ(names(slots_.current()), QStringList({"none", "previous", "playPause", "next", "none"}));
    clock.runPending();
    EXPECT_EQ(names(slots_.current()), QStringList({"none", "previous", "none", "next", "volume"}));

    // A model gone before its turn changes nothing.
    auto gone = std::make_unique<MusicControlSlots>(*store);
    // Both models use the same store. If this drop were still applied after its model is gone,
    // slots_ would show "previous" and "next" swapped.
    gone->scheduleDrop(QStringLiteral("slot:1"), 3);
    gone.reset();
    clock.runPending();
    EXPECT_EQ(names(slots_.current()), QStringList({"none", "previous", "none", "next", "volume"}));
}
