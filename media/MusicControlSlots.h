#pragma once

#include "media/MusicControlButton.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

class SettingsStore;

// The rules by which the slot editor changes the stored arrangement of player controls
// ("musicControlSlots"). Nothing is kept in memory: every operation reads the setting,
// changes a copy and writes the whole list back. Main thread only.
class MusicControlSlots : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList slotNames READ slotNames NOTIFY slotsChanged)
public:
    static constexpr int fixedSlotCount = 5;

    explicit MusicControlSlots(QObject* parent = nullptr);
    MusicControlSlots(SettingsStore& store, QObject* parent = nullptr);

    static QString icon(MusicControlButton button);
    static QString title(MusicControlButton button);
    static const QList<MusicControlButton>& paletteButtons();
    static std::optional<MusicControlButton> fromRaw(const QString& raw);
    static QString raw(MusicControlButton button);
    // "slot:N" → N when it is a usable slot index (0 to 4).
    static std::optional<int> slotIndex(const QString& text);

    QList<MusicControlButton> current() const;
    MusicControlButton slotButton(int index) const;
    QStringList slotNames() const;   // the first five, as raw values
    Q_INVOKABLE static QString iconOf(const QString& raw) { return icon(fromRaw(raw).value_or(MusicControlButton::none)); }
    Q_INVOKABLE static QString titleOf(const QString& raw) { return title(fromRaw(raw).value_or(MusicControlButton::none)); }
    Q_INVOKABLE static QStringList paletteNames();

    Q_INVOKABLE void ensureSlotCount(int count = fixedSlotCount);
    void setSlot(MusicControlButton button, int index);
    static void swapSlots(QList<MusicControlButton>& list, int a, int b);
    Q_INVOKABLE void addFromPalette(const QString& raw);
    void addFromPalette(MusicControlButton button);
    Q_INVOKABLE void applyDrop(const QString& text, int target);
    Q_INVOKABLE void applyClearDrop(const QString& text);
    Q_INVOKABLE void resetToDefaults();
    // What a drop target does with the dropped text: applied on the next turn of the main
    // loop, after the drag that carried it has ended (its source may be redrawn by it).
    Q_INVOKABLE void scheduleDrop(const QString& text, int target);
    Q_INVOKABLE void scheduleClearDrop(const QString& text);

    // Drag payloads.
    Q_INVOKABLE static QString slotDragItem(int index) { return QStringLiteral("slot:%1").arg(index); }
    Q_INVOKABLE static QString paletteDragItem(const QString& raw) { return QStringLiteral("control:") + raw; }

signals:
    void slotsChanged();

private:
    void write(const QList<MusicControlButton>& list);
    SettingsStore* m_store;
};

} // namespace tindral
