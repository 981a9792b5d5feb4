#pragma once

#include "shell/DuvivViews.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// Which four pages the home page offers as quick access tiles: the pinned pages first (oldest
// pin first), then the pages opened most recently, then the built-in set (calendar, timers,
// clipboard, weather). Pins ("quickAccessPinned") and page openings ("quickAccessUsage",
// the last 50 per page) are kept in the settings; the tiles are derived on demand.
class QuickAccessStore : public QObject, public SharedInstance<QuickAccessStore> {
    Q_OBJECT
    // Raw page names, for QML.
    Q_PROPERTY(QStringList slotNames READ slotNames NOTIFY slotsChanged)
    Q_PROPERTY(QStringList pinnedNames READ pinnedNames NOTIFY pinnedChanged)
public:
    // Reads the stored pins (unknown names, revenue and analytics dropped) and works out
    // the tiles.
    explicit QuickAccessStore(QObject* parent = nullptr);

    // The tiles ("slots": a word Qt keeps for itself).
    QList<DuvivViews> slotList() const { return m_slots; }
    QList<DuvivViews> pinned() const { return m_pinned; }
    QStringList slotNames() const;
    QStringList pinnedNames() const;

    void recomputeSlots();
    bool isPinned(DuvivViews view) const { return m_pinned.contains(view); }
    // Pins at the end (the oldest of five pins goes) or unpins.
    void togglePin(DuvivViews view);
    // Puts `view` on tile `slot`: the tiles before it become pinned, so they keep their
    // places; the replaced page loses its pin. A slot outside the tiles changes nothing.
    void assign(DuvivViews view, int slot);
    // Forgets pins and openings.
    Q_INVOKABLE void reset();
    // One opening of a page (nothing for home), now or at `at` (seconds since 1970); the tiles
    // follow at the next recompute.
    void recordUse(DuvivViews view);
    void recordUse(DuvivViews view, double at);
    void save();

    Q_INVOKABLE bool isPinned(const QString& raw) const;
    Q_INVOKABLE void togglePin(const QString& raw);
    Q_INVOKABLE void assign(const QString& raw, int slot);
    Q_INVOKABLE void recomputeSlotsNow() { recomputeSlots(); }

    static constexpr int maximumUses = 50;
    static constexpr int slotCount = 4;

signals:
    void slotsChanged();
    void pinnedChanged();

private:
    void setPinned(const QList<DuvivViews>& pinned);

    QList<DuvivViews> m_slots;
    QList<DuvivViews> m_pinned;
};

// QML's QuickAccessStore: always the shared instance.
struct QuickAccessStoreForeign {
    Q_GADGET
    QML_FOREIGN(tindral::QuickAccessStore)
    QML_NAMED_ELEMENT(QuickAccessStore)
    QML_SINGLETON
public:
    static QuickAccessStore* create(QQmlEngine*, QJSEngine*);
};

} // namespace tindral
