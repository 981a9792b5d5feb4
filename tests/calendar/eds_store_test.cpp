// The calendar database back end against a real Evolution Data Server (the CTest entry
// "CalendarDatabase.Eds"), and the choice between the back ends.
#include "StoreBackends.h"
#include "calendar/CalendarManager.h"
#include "calendar/CalendarService.h"
#include "calendar/EventEditorModel.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

namespace tindral::test {
namespace {

// A preference of "vdir" or "eds" wins whether or not the registry is there. An empty or unknown
// one leaves the choice to the registry: present gives the database, absent the folders.
TEST(CalendarBackendChoice, PreferenceThenRegistry)
{
    using B = CalendarStore::Backend;
    struct Row {
        const char* preference;
        bool registry;
        B chosen;
    } rows[] = {
        {"", true, B::eds},       {"", false, B::vdir},    {"vdir", true, B::vdir}, {"eds", false, B::eds},
        {"other", true, B::eds},  {"other", false, B::vdir},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.preference) + (r.registry ? " with registry" : " without"));
        EXPECT_EQ(CalendarStore::chooseBackend(QLatin1String(r.preference), r.registry), r.chosen);
    }
}

// A store that keeps the user's addresses, as the database does per account.
class AddressedStore : public VdirCalendarStore {
public:
    using VdirCalendarStore::VdirCalendarStore;
    // A bare address in lower case, while the attendee in the test below has "mailto:" and
    // capitals; the two must still match.
    QStringList userAddresses() override { return {QStringLiteral("me@work.example")}; }
};

// Adds nothing to ShellFixture. Its tests do not use EdsBackend, so they also run where the
// EdsStore ones are skipped.
class CalendarBackendStart : public ShellFixture {};

TEST_F(CalendarBackendStart, TheStoresAddressesCountAsTheUsersOwn)
{
    QTemporaryDir dir;
    AddressedStore store(dir.path());
    CalendarService service(&store);
    StoredItem item;
    item.attendees = {StoredParticipant{QString(), QStringLiteral("mailto:ME@work.example"), StoredParticipantStatus::accepted},
                      StoredParticipant{QString(), QStringLiteral("mailto:ann@example.org"), StoredParticipantStatus::accepted}};
    const QList<Participant> people = service.makeParticipants(item);
    ASSERT_EQ(people.size(), 2);
    EXPECT_TRUE(people[0].isCurrentUser);
    EXPECT_FALSE(people[1].isCurrentUser);
}

TEST_F(CalendarBackendStart, RegistryOnTheBusGivesTheDatabaseElseTheFolders)
{
    std::unique_ptr<CalendarStore> store(CalendarStore::createShared());
    // The expected class depends on the machine: either outcome is right, as long as the store
    // agrees with what registryPresent() says.
    if (CalendarStore::registryPresent())
        EXPECT_NE(dynamic_cast<EdsCalendarStore*>(store.get()), nullptr);
    else
        EXPECT_NE(dynamic_cast<VdirCalendarStore*>(store.get()), nullptr);
    // The preference forces the folders even then.
    SettingsStore::shared().setObject(QStringLiteral("calendarBackend"), QStringLiteral("vdir"));
    // A second store is made because the back end is chosen when a store is created.
    std::unique_ptr<CalendarStore> forced(CalendarStore::createShared());
    EXPECT_NE(dynamic_cast<VdirCalendarStore*>(forced.get()), nullptr);
}

class EdsStore : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A skip in SetUp() keeps the test body from running, so the tests below can count on a
        // working database.
        if (const QString why = backend.skipReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }

    EdsBackend backend;
};

TEST_F(EdsStore, StartsWithTheDatabaseWhileItsRegistryIsOnTheBus)
{
    EXPECT_TRUE(CalendarStore::registryPresent());
    std::unique_ptr<CalendarStore> store(CalendarStore::createShared());
    EXPECT_NE(dynamic_cast<EdsCalendarStore*>(store.get()), nullptr);
}

TEST_F(EdsStore, SourcesBecomeCalendarsAndLists)
{
    const QString work = backend.makeCalendar(QStringLiteral("Work"), false, {});
    const QString errands = backend.makeCalendar(QStringLiteral("Errands"), true, {});
    const QList<StoredCalendar> cals = backend.open()->calendars();
    // birthdays stays empty where no calendar has that id, which is why its check is conditional;
    // the other two must be found.
    std::optional<StoredCalendar> w, e, birthdays;
    // One pass notes the last event calendar and the first list; if the former comes before the
    // latter, the two kinds are not mixed. The list made above has to set firstList, since left at
    // -1 it would make the comparison fail.
    int firstList = -1, lastCalendar = -1;
    for (int i = 0; i < cals.size(); ++i) {
        const StoredCalendar& c = cals[i];
        if (!c.isReminderList)
            lastCalendar = i;
        else if (firstList < 0)
            firstList = i;
        if (c.id == work)
            w = c;
        else if (c.id == errands)
            e = c;
        else if (c.id == QLatin1String("birthdays"))
            birthdays = c;
    }
    // The checks below dereference both, so the test stops here if either is missing.
    ASSERT_TRUE(w && e);
    EXPECT_LT(lastCalendar, firstList);   // event calendars, then task lists
    EXPECT_EQ(w->title, QStringLiteral("Work"));
    EXPECT_EQ(w->account, QStringLiteral("Other"));
    EXPECT_EQ(w->color, QColor(QStringLiteral("#ff3b30")));
    EXPECT_TRUE(w->writable);
    EXPECT_FALSE(w->isReminderList);
    EXPECT_FALSE(w->isSubscribed);
    EXPECT_TRUE(e->isReminderList);
    EXPECT_TRUE(e->writable);
    // The database's own birthdays calendar: read-only.
    if (birthdays)
        EXPECT_FALSE(birthdays->writable);
    // The registry's default calendar comes first, so new events go there.
    ESource* def = e_source_registry_ref_default_calendar(backend.registry());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(cals.first().id, QString::fromUtf8(e_source_get_uid(def)));
    // The registry call handed over a reference of its own, which is given back here.
    g_object_unref(def);
}

TEST_F(EdsStore, AChangeByAnotherClientIsAnnouncedOnce)
{
    const QString work = backend.makeCalendar(
        QStringLiteral("Work"), false,
        {{"BEGIN:VEVENT", "UID:review", "SUMMARY:Review", "DTSTART:20240103T090000Z", "DTEND:20240103T100000Z", "END:VEVENT"}});
    EdsCalendarStore& store = *static_cast<EdsCalendarStore*>(backend.open());
    ASSERT_EQ(store.item(QStringLiteral("review"))->title, QStringLiteral("Review"));
    // Lets that announcement out before the spy is attached, so the counts below belong to the
    // other client's change.
    clock.advance(EdsCalendarStore::burstDelay);   // what the first read announced
    QSignalSpy spy(&store, &CalendarStore::changed);

    // Another program edits the event through a client of its own.
    ESource* source = e_source_registry_ref_source(backend.registry(), work.toUtf8().constData());
    ASSERT_NE(source, nullptr);
    GError* error = nullptr;
    // The -1 means not to wait until the client is fully connected. A second client makes the
    // change reach the store from outside.
    EClient* other = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error);
    // The client holds its own reference to the source, so this one can go, before an assertion
    // that may leave the test.
    g_object_unref(source);
    ASSERT_NE(other, nullptr) << EdsBackend::take(error).toStdString();
    ICalComponent* comp = nullptr;
    ASSERT_TRUE(e_cal_client_get_object_sync(E_CAL_CLIENT(other), "review", nullptr, &comp, nullptr, &error));
    i_cal_component_set_summary(comp, "Review (moved)");
    EXPECT_TRUE(e_cal_client_modify_object_sync(E_CAL_CLIENT(other), comp, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE,
                                                nullptr, &error));
    g_object_unref(comp);
    g_object_unref(other);

    // The store's view delivers it (bounded wait; no timing is asserted).
    ASSERT_TRUE(waitUntil([&] {
        // Besides the new title, this waits for a timer pending on the test clock. That timer is
        // the announcement being held back, so the zero count afterwards means the store is
        // delaying it, not that no change has arrived.
        const auto item = store.item(QStringLiteral("review"));
        return item && item->title == QLatin1String("Review (moved)") && clock.pendingCount() > 0;
    }, 30));
    EXPECT_EQ(spy.count(), 0);
    // The test clock ends the delay, not real time, so the signal comes within this call. The
    // further step below would let out a second one if the change had queued it.
    clock.advance(EdsCalendarStore::burstDelay);
    EXPECT_EQ(spy.count(), 1);
    clock.advance(1);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(EdsStore, WritesFromAWorkerThreadWaitForTheStoresThread)
{
    const QString work = backend.makeCalendar(QStringLiteral("Work"), false, {});
    CalendarStore* store = backend.open();
    StoredEventChange change;
    change.calendarId = work;
    change.title = QStringLiteral("From a worker");
    change.start = utc(2024, 1, 5, 10);
    change.end = utc(2024, 1, 5, 11);
    // Written by the worker and read here after the thread has finished, so it needs no lock. If
    // it is still empty, saveEvent() gave no answer.
    std::optional<StoreResult> result;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = store->saveEvent(change); }));
    worker->start();
    // Polling with a limit, unlike QThread::wait(), leaves this thread able to serve the worker's
    // write.
    ASSERT_TRUE(waitUntil([&] { return worker->isFinished(); }, 30));
    ASSERT_TRUE(result && result->ok) << (result ? result->error.toStdString() : "no answer");
    // A successful save returns the new item's id as its value, and the event is read back by it.
    const auto item = store->item(result->value);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("From a worker"));
    EXPECT_EQ(item->start, utc(2024, 1, 5, 10));
}

// A calendar the database fills from a published web calendar is read-only: its events
// open for viewing only and it is never offered for a new event.
TEST_F(EdsStore, AWebSubscriptionIsReadOnly)
{
    const QString work = backend.makeCalendar(QStringLiteral("Work"), false, {});
    // What matters is that the source is backed by a web address; the checks below do not need the
    // feed to load.
    ESource* feed = backend.makeSource(QStringLiteral("Holidays"), false, nullptr, "http://127.0.0.1:9/holidays.ics");
    ASSERT_NE(feed, nullptr);
    const QString feedId = QString::fromUtf8(e_source_get_uid(feed));
    CalendarStore* store = backend.open();
    CalendarStore::setShared(store);
    // Runs when the test ends, also when an assertion leaves it early. Being declared before the
    // manager and the editors, it acts after they are destroyed, and it waits for background work
    // before taking the shared store away.
    auto restore = qScopeGuard([] {
        test::waitForBackgroundWork();
        CalendarStore::setShared(nullptr);
    });
    std::optional<StoredCalendar> stored;
    for (const StoredCalendar& c : store->calendars())
        if (c.id == feedId)
            stored = c;
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isSubscribed);
    EXPECT_FALSE(stored->writable);

    CalendarManager manager(nullptr, [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
    manager.requestCalendarAccess();
    QStringList writable;
    for (const CalendarModel& c : manager.writableEventCalendars())
        writable << c.id;
    // The writable calendar is checked as well, because an empty list would pass the check on the
    // feed alone.
    EXPECT_TRUE(writable.contains(work));
    EXPECT_FALSE(writable.contains(feedId));
    EventEditorModel maker(manager, CalendarEditorTarget::add(QDateTime::currentDateTime()));
    EXPECT_FALSE(maker.calendarIds().contains(feedId));

    // The event is built by hand and is not in the store, so what the viewer allows has to come
    // from its calendar.
    EventModel event;
    event.id = QStringLiteral("holiday");
    event.title = QStringLiteral("Holiday");
    event.start = QDateTime::currentDateTime();
    event.end = event.start.addSecs(3600);
    event.calendar = CalendarModel{feedId, QStringLiteral("Other"), QStringLiteral("Holidays"), Qt::red, true, false};
    EventEditorModel viewer(manager, CalendarEditorTarget::edit(event));
    EXPECT_TRUE(viewer.isReadOnly());
    EXPECT_EQ(viewer.headerTitle(), QStringLiteral("Event"));
    EXPECT_FALSE(viewer.canSave());
    EXPECT_FALSE(viewer.hasDelete());

    // The store has to refuse the write itself, so the rule does not depend on the editor leaving
    // the calendar out.
    StoredEventChange change;
    change.calendarId = feedId;
    change.title = QStringLiteral("Mine");
    change.start = utc(2024, 1, 5, 10);
    change.end = utc(2024, 1, 5, 11);
    EXPECT_FALSE(store->saveEvent(change).ok);
}

// The editor's save on the database returns at once: the write waits for the database's
// answer on a worker, never in an event loop nested in the caller's.
TEST_F(EdsStore, TheEditorsSaveRunsWithoutANestedEventLoop)
{
    const QString work = backend.makeCalendar(QStringLiteral("Work"), false, {});
    CalendarStore* store = backend.open();
    CalendarStore::setShared(store);
    auto restore = qScopeGuard([] {
        test::waitForBackgroundWork();
        CalendarStore::setShared(nullptr);
    });
    CalendarManager manager(nullptr, {}, false);   // the thread pool, as the application runs it
    manager.requestCalendarAccess();
    // The calendars arrive some time after the request, and the editor below is made once there is
    // a writable one.
    ASSERT_TRUE(waitUntil([&] { return !manager.writableEventCalendars().isEmpty(); }, 30));

    EventEditorModel editor(manager, CalendarEditorTarget::add(QDateTime::currentDateTime()));
    editor.setCalendarID(work);
    editor.setTitle(QStringLiteral("Planning"));
    QSignalSpy closed(&editor, &EventEditorModel::closeRequested);
    // A zero timer fires when this thread's event loop next turns. If it has fired by the time
    // save() returns, a loop was run inside the call. That it has fired after the later wait shows
    // that the probe works.
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    editor.save();
    EXPECT_FALSE(timerFired) << "the save ran the caller's event loop";
    EXPECT_TRUE(editor.isSaving());
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 60)) << editor.errorMessage().toStdString();
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(editor.isSaving());
    EXPECT_TRUE(editor.errorMessage().isEmpty());
    bool saved = false;
    // The window is wide enough to take in an event that starts soon after now, even if midnight
    // passes meanwhile.
    for (const StoredItem& i : store->events(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime().addDays(2), {work}))
        saved = saved || i.title == QLatin1String("Planning");
    EXPECT_TRUE(saved);
}

TEST_F(EdsStore, ANewListGoesBesideTheLocalOnes)
{
    const QString errands = backend.makeCalendar(QStringLiteral("Errands"), true, {});
    CalendarStore* store = backend.open();
    // The last argument names the calendar to put the new list beside; the new list is expected
    // under the local parent, like that one.
    const StoreResult made = store->createCalendar(QStringLiteral("Groceries"), true, errands);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    // Looked up in the registry and not through the store, so the check sees what the database
    // itself holds.
    ESource* source = e_source_registry_ref_source(backend.registry(), made.value.toUtf8().constData());
    ASSERT_NE(source, nullptr);
    // local-stub is the database's built-in parent for sources kept on this computer.
    EXPECT_STREQ(e_source_get_parent(source), "local-stub");
    EXPECT_TRUE(e_source_has_extension(source, E_SOURCE_EXTENSION_TASK_LIST));
    g_object_unref(source);
    // Beside an unknown calendar: refused, nothing made.
    EXPECT_FALSE(store->createCalendar(QStringLiteral("Nowhere"), true, QStringLiteral("../gone")).ok);
}

} // namespace
} // namespace tindral::test
