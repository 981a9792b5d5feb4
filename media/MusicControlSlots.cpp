/*
 * Edits the stored list of player controls in response to palette clicks, drags and resets. An
 * edit reads the list with current(), changes the copy and hands it to write(); the observer set
 * up in the constructor then emits slotsChanged, so the editing methods do not emit it themselves.
 * Drops arrive as text, "slot:N" for a slot being moved and "control:name" for a palette entry,
 * and the schedule methods postpone them to a later turn of the main loop. The stored list may be
 * shorter or longer than the five slots shown, so indexes are checked against its real size.
 */
#include "MusicControlSlots.h"

#include "media/MediaSettings.h"
#include "platform/Scheduler.h"
#include "platform/SettingsStore.h"

#include <QPointer>

namespace tindral {

MusicControlSlots::MusicControlSlots(QObject* parent) : MusicControlSlots(SettingsStore::shared(), parent) {}

MusicControlSlots::MusicControlSlots(SettingsStore& store, QObject* parent) : QObject(parent), m_store(&store)
{
    // Observing the store, not the edits, means that a change made elsewhere in the program also
    // reaches the QML side.
    observe<QList<MusicControlButton>>(keys::musicControlSlots, this,
                                       [this](const auto&, const auto&) { emit slotsChanged(); }, *m_store);
}

QString MusicControlSlots::icon(MusicControlButton b)
{
    switch (b) {
    case MusicControlButton::shuffle: return QStringLiteral("shuffle");
    case MusicControlButton::previous: return QStringLiteral("backward.fill");
    case MusicControlButton::playPause: return QStringLiteral("playpause");
    case MusicControlButton::next: return QStringLiteral("forward.fill");
    case MusicControlButton::repeatMode: return QStringLiteral("repeat");
    case MusicControlButton::volume: return QStringLiteral("speaker.wave.2.fill");
    case MusicControlButton::favorite: return QStringLiteral("heart");
    case MusicControlButton::goBackward: return QStringLiteral("gobackward.15");
    case MusicControlButton::goForward: return QStringLiteral("goforward.15");
    case MusicControlButton::none: return QString();
    }
    // Reached only by a value outside the enum. The switch has no default label, so compilers can
    // warn when a new control is left out.
    return {};
}

QString MusicControlSlots::title(MusicControlButton b)
{
    switch (b) {
    case MusicControlButton::shuffle: return QStringLiteral("Shuffle");
    case MusicControlButton::previous: return QStringLiteral("Previous");
    case MusicControlButton::playPause: return QStringLiteral("Play/Pause");
    case MusicControlButton::next: return QStringLiteral("Next");
    case MusicControlButton::repeatMode: return QStringLiteral("Repeat");
    case MusicControlButton::volume: return QStringLiteral("Volume");
    case MusicControlButton::favorite: return QStringLiteral("Favorite");
    case MusicControlButton::goBackward: return QStringLiteral("Backward 15s");
    case MusicControlButton::goForward: return QStringLiteral("Forward 15s");
    case MusicControlButton::none: return QStringLiteral("Empty slot");
    }
    return {};
}

// The order here is the palette's own and differs from the enum: favorite comes before volume. The
// empty slot is left out, as it is not something to add.
const QList<MusicControlButton>& MusicControlSlots::paletteButtons()
{
    static const QList<MusicControlButton> list{
        MusicControlButton::shuffle,    MusicControlButton::previous, MusicControlButton::playPause,
        MusicControlButton::next,       MusicControlButton::repeatMode, MusicControlButton::favorite,
        MusicControlButton::volume,     MusicControlButton::goBackward, MusicControlButton::goForward};
    return list;
}

QStringList MusicControlSlots::paletteNames()
{
    QStringList names;
    for (MusicControlButton b : paletteButtons())
        names << raw(b);
    return names;
}

std::optional<MusicControlButton> MusicControlSlots::fromRaw(const QString& raw)
{
    for (const auto& [b, r] : EnumInfo<MusicControlButton>::cases()) {
        if (r == raw)
            return b;
    }
    return std::nullopt;
}

QString MusicControlSlots::raw(MusicControlButton button)
{
    for (const auto& [b, r] : EnumInfo<MusicControlButton>::cases()) {
        if (b == button)
            return r;
    }
    return {};
}

// Accepts "slot:3" and "slot:+2"; "slot:", "slot:5" and "slot:x" give nothing. The prefix is not
// required here, so callers test for it first.
std::optional<int> MusicControlSlots::slotIndex(const QString& text)
{
    QString rest = text;
    rest.remove(QStringLiteral("slot:"));
    // An optional sign, then digits only.
    qsizetype start = (rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (rest.size() <= start)
        return std::nullopt;
    // Checked by hand because toLongLong would also accept surrounding spaces.
    for (qsizetype i = start; i < rest.size(); ++i) {
        if (rest[i] < QLatin1Char('0') || rest[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong v = rest.toLongLong(&ok, 10);
    // A number too long for 64 bits clears ok and is refused like one out of range.
    if (!ok || v < 0 || v >= fixedSlotCount)
        return std::nullopt;
    return int(v);
}

QList<MusicControlButton> MusicControlSlots::current() const
{
    return read(keys::musicControlSlots, *m_store);
}

// An index outside the stored list reads as an empty slot, so slotNames gives five names even when
// fewer are stored.
MusicControlButton MusicControlSlots::slotButton(int index) const
{
    const auto list = current();
    return index >= 0 && index < list.size() ? list[index] : MusicControlButton::none;
}

QStringList MusicControlSlots::slotNames() const
{
    QStringList names;
    for (int i = 0; i < fixedSlotCount; ++i)
        names << raw(slotButton(i));
    return names;
}

void MusicControlSlots::write(const QList<MusicControlButton>& list)
{
    // The namespace is needed: this method's name hides the free function that writes a setting.
    tindral::write(keys::musicControlSlots, list, *m_store);
}

// Only lengthens: three stored controls get two empty slots behind them, while a longer list is
// left alone and not written.
void MusicControlSlots::ensureSlotCount(int count)
{
    auto list = current();
    if (list.size() >= count)
        return;
    while (list.size() < count)
        list.append(MusicControlButton::none);
    write(list);
}

// Fills the gap when the index lies past the end: with two controls stored, index 4 adds three
// empty entries and then sets the last.
void MusicControlSlots::setSlot(MusicControlButton button, int index)
{
    if (index < 0)
        return;
    auto list = current();
    while (list.size() <= index)
        list.append(MusicControlButton::none);
    list[index] = button;
    write(list);
}

void MusicControlSlots::swapSlots(QList<MusicControlButton>& list, int a, int b)
{
    if (a != b && a >= 0 && b >= 0 && a < list.size() && b < list.size())
        std::swap(list[a], list[b]);
}

void MusicControlSlots::addFromPalette(const QString& rawValue)
{
    if (const auto b = fromRaw(rawValue); b && *b != MusicControlButton::none)
        addFromPalette(*b);
}

void MusicControlSlots::addFromPalette(MusicControlButton button)
{
    const qsizetype empty = current().indexOf(MusicControlButton::none);
    // The first empty slot is used; with none, slot 0 is overwritten. Slots missing from a short
    // list do not count as empty until ensureSlotCount has added them.
    setSlot(button, empty >= 0 ? int(empty) : 0);
}

void MusicControlSlots::applyDrop(const QString& text, int target)
{
    if (text.startsWith(QLatin1String("slot:"))) {
        const auto source = slotIndex(text);
        if (!source)
            return;
        auto list = current();
        // Both ends must lie inside the stored list; a swap never lengthens it.
        if (*source < list.size() && target >= 0 && target < list.size()) {
            swapSlots(list, *source, target);
            write(list);
        }
        return;
    }
    if (text.startsWith(QLatin1String("control:"))) {
        QString rest = text;
        rest.remove(QStringLiteral("control:"));
        const auto button = fromRaw(rest);
        if (!button || target < 0)
            return;
        auto list = current();
        const qsizetype at = list.indexOf(*button);
        // A control already placed is moved, not doubled. With shuffle, previous, playPause, next
        // and an empty slot, dropping next on slot 0 empties slot 3 and replaces shuffle.
        if (at >= 0 && at != target) {
            list[at] = MusicControlButton::none;
            // This write must come before setSlot, which reads the stored list again and would
            // otherwise bring the old position back.
            write(list);
        }
        setSlot(*button, target);
    }
}

void MusicControlSlots::scheduleDrop(const QString& text, int target)
{
    // The text is captured by value because it must outlive the drag, and the pointer turns the
    // drop into nothing if this object is destroyed first.
    QPointer<MusicControlSlots> self(this);
    Scheduler::shared().soon([self, text, target] {
        if (self)
            self->applyDrop(text, target);
    });
}

void MusicControlSlots::scheduleClearDrop(const QString& text)
{
    QPointer<MusicControlSlots> self(this);
    Scheduler::shared().soon([self, text] {
        if (self)
            self->applyClearDrop(text);
    });
}

// Only a slot's payload empties something; a palette entry dropped here is ignored. The slot
// becomes empty in place, so the controls after it keep their positions.
void MusicControlSlots::applyClearDrop(const QString& text)
{
    if (!text.startsWith(QLatin1String("slot:")))
        return;
    const auto index = slotIndex(text);
    if (!index)
        return;
    auto list = current();
    if (*index < list.size()) {
        list[*index] = MusicControlButton::none;
        write(list);
    }
}

void MusicControlSlots::resetToDefaults()
{
    // The default is written as an ordinary list, so a reset takes the same path as the other
    // edits.
    write(keyDefault(keys::musicControlSlots, *m_store));
}

} // namespace tindral
