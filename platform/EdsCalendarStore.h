#pragma once

#include "CalendarStore.h"

#include <memory>

namespace tindral {

// The calendar store over the desktop's calendar database, Evolution Data Server, where the
// desktop's online accounts put their calendars and task lists.
//
// Calendars are the registry's enabled sources with a Calendar or Task List extension (id:
// the source UID). One client per source keeps one running view of all its objects, and the
// objects are kept here, so that reads (from any thread) never wait on the bus; occurrences
// are expanded from them with the same code as the folder store, zones the database names
// fetched from it. Every call to the database is asynchronous and made on the store's
// thread, whose event loop runs GLib's main context; a write from another thread waits for
// the store's thread to finish it.
//
// Access is full while the registry answers and denied while it is gone.
class EdsCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    explicit EdsCalendarStore(QObject* parent = nullptr);
    ~EdsCalendarStore() override;

    // The source registry's name on the session bus.
    static QString registryBusName();

    static constexpr int maxOccurrencesPerSeries = 5000;
    static constexpr int maxOccurrencesPerQuery = 20000;
    // The quiet time that ends a burst of changes before `changed` is emitted.
    static constexpr double burstDelay = 0.1;

    // Whether the registry has answered and every source has delivered its objects (or
    // failed to). `requestAccess` waits for this.
    bool isLoaded() const;

    CalendarAccess access() override;
    CalendarAccess requestAccess() override;
    QString diagnostic() const override;
    QStringList userAddresses() override;
    QList<StoredCalendar> calendars() override;
    QList<StoredItem> events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIds) override;
    QList<StoredItem> todos(const QStringList& calendarIds) override;
    std::optional<StoredItem> item(const QString& uid, const std::optional<QDateTime>& originalStart = {}) override;
    StoreResult saveEvent(const StoredEventChange& change) override;
    StoreResult deleteItem(const QString& uid, const std::optional<QDateTime>& originalStart = {}) override;
    StoreResult saveTodo(const StoredTodoChange& change) override;
    StoreResult createCalendar(const QString& title, bool reminders, const QString& besideCalendarId) override;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace tindral
