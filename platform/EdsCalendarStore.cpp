// GLib's headers name struct members "signals": read them before Qt's keyword macros.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include "EdsCalendarStore.h"

#include "CalendarStoreIcal.h"
#include "Diagnostics.h"
#include "Scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>
#include <algorithm>
#include <dlfcn.h>

// libecal (with libedataserver and libical-glib under it) is opened when the first database
// store starts, not with the program: an application that keeps its calendars in folders,
// or has not opened them yet, never maps it. Every call into those libraries below goes
// through this table, resolved once.
#define TINDRAL_EDS_SYMBOLS(X) \
    X(e_cal_client_add_timezone) \
    X(e_cal_client_add_timezone_finish) \
    X(e_cal_client_connect) \
    X(e_cal_client_connect_finish) \
    X(e_cal_client_create_object) \
    X(e_cal_client_create_object_finish) \
    X(e_cal_client_get_objects_for_uid) \
    X(e_cal_client_get_objects_for_uid_finish) \
    X(e_cal_client_get_timezone) \
    X(e_cal_client_get_timezone_finish) \
    X(e_cal_client_get_type) \
    X(e_cal_client_get_view) \
    X(e_cal_client_get_view_finish) \
    X(e_cal_client_modify_object) \
    X(e_cal_client_modify_object_finish) \
    X(e_cal_client_remove_object) \
    X(e_cal_client_remove_object_finish) \
    X(e_cal_client_view_start) \
    X(e_cal_component_get_icalcomponent) \
    X(e_cal_component_get_type) \
    X(e_cal_component_id_get_rid) \
    X(e_cal_component_id_get_uid) \
    X(e_client_get_backend_property) \
    X(e_client_get_backend_property_finish) \
    X(e_client_get_type) \
    X(e_client_is_readonly) \
    X(e_source_backend_get_backend_name) \
    X(e_source_backend_get_type) \
    X(e_source_backend_set_backend_name) \
    X(e_source_dup_display_name) \
    X(e_source_get_extension) \
    X(e_source_get_parent) \
    X(e_source_get_remote_creatable) \
    X(e_source_get_type) \
    X(e_source_get_uid) \
    X(e_source_new) \
    X(e_source_registry_create_sources) \
    X(e_source_registry_create_sources_finish) \
    X(e_source_registry_get_type) \
    X(e_source_registry_list_enabled) \
    X(e_source_registry_new) \
    X(e_source_registry_new_finish) \
    X(e_source_registry_ref_default_calendar) \
    X(e_source_registry_ref_default_task_list) \
    X(e_source_registry_ref_source) \
    X(e_source_remote_create) \
    X(e_source_remote_create_finish) \
    X(e_source_selectable_dup_color) \
    X(e_source_selectable_get_type) \
    X(e_source_selectable_set_color) \
    X(e_source_set_display_name) \
    X(e_source_set_parent) \
    X(i_cal_component_new_from_string) \
    X(i_cal_object_get_native) \
    X(i_cal_object_get_type) \
    X(i_cal_timezone_get_component) \
    X(i_cal_timezone_new) \
    X(i_cal_timezone_set_component)

namespace tindral {
namespace {

struct EdsLibrary {
#define TINDRAL_EDS_POINTER(name) decltype(&::name) name = nullptr;
    TINDRAL_EDS_SYMBOLS(TINDRAL_EDS_POINTER)
#undef TINDRAL_EDS_POINTER
    QString error;   // empty when the library and every function were found
};

const EdsLibrary& edsLibrary()
{
    static const EdsLibrary library = [] {
        EdsLibrary l;
        void* handle = nullptr;
        for (const char* name : {"libecal-2.0.so.2", "libecal-2.0.so"}) {
            if ((handle = dlopen(name, RTLD_NOW | RTLD_GLOBAL)))
                break;
        }
        if (!handle) {
            l.error = QString::fromLocal8Bit(dlerror());
            return l;
        }
#define TINDRAL_EDS_RESOLVE(name)                                                  \
    l.name = reinterpret_cast<decltype(l.name)>(dlsym(handle, #name));             \
    if (!l.name && l.error.isEmpty())                                              \
        l.error = QStringLiteral("libecal-2.0 has no " #name);
        TINDRAL_EDS_SYMBOLS(TINDRAL_EDS_RESOLVE)
#undef TINDRAL_EDS_RESOLVE
        return l;
    }();
    return library;
}

} // namespace
} // namespace tindral

#define e_cal_client_add_timezone (::tindral::edsLibrary().e_cal_client_add_timezone)
#define e_cal_client_add_timezone_finish (::tindral::edsLibrary().e_cal_client_add_timezone_finish)
#define e_cal_client_connect (::tindral::edsLibrary().e_cal_client_connect)
#define e_cal_client_connect_finish (::tindral::edsLibrary().e_cal_client_connect_finish)
#define e_cal_client_create_object (::tindral::edsLibrary().e_cal_client_create_object)
#define e_cal_client_create_object_finish (::tindral::edsLibrary().e_cal_client_create_object_finish)
#define e_cal_client_get_objects_for_uid (::tindral::edsLibrary().e_cal_client_get_objects_for_uid)
#define e_cal_client_get_objects_for_uid_finish (::tindral::edsLibrary().e_cal_client_get_objects_for_uid_finish)
#define e_cal_client_get_timezone (::tindral::edsLibrary().e_cal_client_get_timezone)
#define e_cal_client_get_timezone_finish (::tindral::edsLibrary().e_cal_client_get_timezone_finish)
#define e_cal_client_get_type (::tindral::edsLibrary().e_cal_client_get_type)
#define e_cal_client_get_view (::tindral::edsLibrary().e_cal_client_get_view)
#define e_cal_client_get_view_finish (::tindral::edsLibrary().e_cal_client_get_view_finish)
#define e_cal_client_modify_object (::tindral::edsLibrary().e_cal_client_modify_object)
#define e_cal_client_modify_object_finish (::tindral::edsLibrary().e_cal_client_modify_object_finish)
#define e_cal_client_remove_object (::tindral::edsLibrary().e_cal_client_remove_object)
#define e_cal_client_remove_object_finish (::tindral::edsLibrary().e_cal_client_remove_object_finish)
#define e_cal_client_view_start (::tindral::edsLibrary().e_cal_client_view_start)
#define e_cal_component_get_icalcomponent (::tindral::edsLibrary().e_cal_component_get_icalcomponent)
#define e_cal_component_get_type (::tindral::edsLibrary().e_cal_component_get_type)
#define e_cal_component_id_get_rid (::tindral::edsLibrary().e_cal_component_id_get_rid)
#define e_cal_component_id_get_uid (::tindral::edsLibrary().e_cal_component_id_get_uid)
#define e_client_get_backend_property (::tindral::edsLibrary().e_client_get_backend_property)
#define e_client_get_backend_property_finish (::tindral::edsLibrary().e_client_get_backend_property_finish)
#define e_client_get_type (::tindral::edsLibrary().e_client_get_type)
#define e_client_is_readonly (::tindral::edsLibrary().e_client_is_readonly)
#define e_source_backend_get_backend_name (::tindral::edsLibrary().e_source_backend_get_backend_name)
#define e_source_backend_get_type (::tindral::edsLibrary().e_source_backend_get_type)
#define e_source_backend_set_backend_name (::tindral::edsLibrary().e_source_backend_set_backend_name)
#define e_source_dup_display_name (::tindral::edsLibrary().e_source_dup_display_name)
#define e_source_get_extension (::tindral::edsLibrary().e_source_get_extension)
#define e_source_get_parent (::tindral::edsLibrary().e_source_get_parent)
#define e_source_get_remote_creatable (::tindral::edsLibrary().e_source_get_remote_creatable)
#define e_source_get_type (::tindral::edsLibrary().e_source_get_type)
#define e_source_get_uid (::tindral::edsLibrary().e_source_get_uid)
#define e_source_new (::tindral::edsLibrary().e_source_new)
#define e_source_registry_create_sources (::tindral::edsLibrary().e_source_registry_create_sources)
#define e_source_registry_create_sources_finish (::tindral::edsLibrary().e_source_registry_create_sources_finish)
#define e_source_registry_get_type (::tindral::edsLibrary().e_source_registry_get_type)
#define e_source_registry_list_enabled (::tindral::edsLibrary().e_source_registry_list_enabled)
#define e_source_registry_new (::tindral::edsLibrary().e_source_registry_new)
#define e_source_registry_new_finish (::tindral::edsLibrary().e_source_registry_new_finish)
#define e_source_registry_ref_default_calendar (::tindral::edsLibrary().e_source_registry_ref_default_calendar)
#define e_source_registry_ref_default_task_list (::tindral::edsLibrary().e_source_registry_ref_default_task_list)
#define e_source_registry_ref_source (::tindral::edsLibrary().e_source_registry_ref_source)
#define e_source_remote_create (::tindral::edsLibrary().e_source_remote_create)
#define e_source_remote_create_finish (::tindral::edsLibrary().e_source_remote_create_finish)
#define e_source_selectable_dup_color (::tindral::edsLibrary().e_source_selectable_dup_color)
#define e_source_selectable_get_type (::tindral::edsLibrary().e_source_selectable_get_type)
#define e_source_selectable_set_color (::tindral::edsLibrary().e_source_selectable_set_color)
#define e_source_set_display_name (::tindral::edsLibrary().e_source_set_display_name)
#define e_source_set_parent (::tindral::edsLibrary().e_source_set_parent)
#define i_cal_component_new_from_string (::tindral::edsLibrary().i_cal_component_new_from_string)
#define i_cal_object_get_native (::tindral::edsLibrary().i_cal_object_get_native)
#define i_cal_object_get_type (::tindral::edsLibrary().i_cal_object_get_type)
#define i_cal_timezone_get_component (::tindral::edsLibrary().i_cal_timezone_get_component)
#define i_cal_timezone_new (::tindral::edsLibrary().i_cal_timezone_new)
#define i_cal_timezone_set_component (::tindral::edsLibrary().i_cal_timezone_set_component)

namespace tindral {

using namespace ical;

namespace {

const char kRegistryName[] = "org.gnome.evolution.dataserver.Sources5";
const QString kOther = QStringLiteral("Other");
// How long a caller waits for the database before it gives up (a guard; it answers at once).
constexpr int kAnswerTimeoutMs = 60000;

struct GObjectUnref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template<typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;
template<typename T>
std::shared_ptr<T> sharedRef(T* adopted)
{
    return std::shared_ptr<T>(adopted, GObjectUnref());
}

// An asynchronous call's continuation, handed to GIO as the callback's data.
using AsyncDone = std::function<void(GObject*, GAsyncResult*)>;
void trampoline(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<AsyncDone> done(static_cast<AsyncDone*>(data));
    (*done)(source, result);
}
gpointer continuation(AsyncDone done)
{
    return new AsyncDone(std::move(done));
}

// The error's text (freeing it), or `fallback` without one.
QString takeError(GError* error, const QString& fallback = {})
{
    if (!error)
        return fallback;
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

bool isCancelled(const GError* error)
{
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

StoreResult resultOf(gboolean ok, GError* error, const QString& value = {})
{
    if (ok)
        return StoreResult::success(value);
    return StoreResult::failure(takeError(error, QStringLiteral("The calendar database refused the change.")));
}

// The libical-glib form of a component (a copy).
std::shared_ptr<ICalComponent> toGlib(icalcomponent* comp)
{
    char* text = icalcomponent_as_ical_string_r(comp);
    ICalComponent* out = i_cal_component_new_from_string(text);
    free(text);
    return sharedRef(out);
}

// A copy of the plain libical component under a libical-glib one.
icalcomponent* nativeCopy(ICalComponent* comp)
{
    auto* native = static_cast<icalcomponent*>(i_cal_object_get_native(I_CAL_OBJECT(comp)));
    return native ? icalcomponent_new_clone(native) : nullptr;
}

// The RECURRENCE-ID of a component as text; empty for a series itself.
QString ridOf(icalcomponent* comp)
{
    icalproperty* p = icalcomponent_get_first_property(comp, ICAL_RECURRENCEID_PROPERTY);
    return p ? QString::fromUtf8(icaltime_as_ical_string(icalproperty_get_recurrenceid(p))) : QString();
}

// The TZIDs a component's times name.
QSet<QString> zoneIdsOf(icalcomponent* comp)
{
    QSet<QString> out;
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY, ICAL_RECURRENCEID_PROPERTY,
                                   ICAL_EXDATE_PROPERTY, ICAL_RDATE_PROPERTY}) {
        for (icalproperty* p = icalcomponent_get_first_property(comp, kind); p;
             p = icalcomponent_get_next_property(comp, kind)) {
            const QString tzid = paramText(p, ICAL_TZID_PARAMETER);
            if (!tzid.isEmpty())
                out.insert(tzid);
        }
    }
    return out;
}

QString mailtoFree(QString address)
{
    address = address.trimmed();
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    return address.toLower();
}

} // namespace

struct EdsCalendarStore::Impl : std::enable_shared_from_this<Impl> {
    struct Source {
        Impl* impl = nullptr;
        QString uid;
        QString parent;
        QString backend;
        bool taskList = false;
        bool settled = false;   // its view has delivered every object, or it failed
        StoredCalendar calendar;
        GRef<ESource> source;
        GRef<ECalClient> client;
        GRef<ECalClientView> view;
        // The objects by UID: a series and its changed occurrences, or a reminder.
        QHash<QString, QList<std::shared_ptr<icalcomponent>>> items;
        // The VTIMEZONEs of zones the database names that libical does not know.
        std::shared_ptr<icalcomponent> zones{newCalendar(), ComponentDeleter()};
        QSet<QString> askedZones;
        QStringList addresses;

        ~Source()
        {
            if (view)
                g_signal_handlers_disconnect_matched(view.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
            if (client)
                g_signal_handlers_disconnect_matched(client.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        }
    };
    enum class Registry { unknown, present, gone };

    EdsCalendarStore* q = nullptr;
    mutable QMutex mutex;
    QWaitCondition stateChanged;
    GRef<GCancellable> cancellable{g_cancellable_new()};
    guint watch = 0;
    Registry registryState = Registry::unknown;
    bool registryPending = false;
    GRef<ESourceRegistry> registry;
    QString defaultCalendar;
    QString defaultTaskList;
    QHash<QString, std::shared_ptr<Source>> sources;
    QString diagnostic;
    ScheduledWork burst;

    ~Impl()
    {
        burst.cancel();
        g_cancellable_cancel(cancellable.get());
        if (watch)
            g_bus_unwatch_name(watch);
        dropRegistry();
    }

    bool onStoreThread() const { return QThread::currentThread() == q->thread(); }

    // Wakes callers waiting on another thread for the state to move.
    void wake()
    {
        QMutexLocker lock(&mutex);
        stateChanged.wakeAll();
    }

    bool loadedLocked() const
    {
        if (registryState == Registry::unknown)
            return false;
        return std::all_of(sources.cbegin(), sources.cend(), [](const std::shared_ptr<Source>& s) { return s->settled; });
    }

    // Waits until `done()` holds (checked under the lock) or the guard runs out: on the
    // store's thread by running its event loop, elsewhere by blocking until it moves.
    bool waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(kAnswerTimeoutMs);
        if (onStoreThread()) {
            bool expired = false;
            ScheduledWork guard = Scheduler::shared().after(kAnswerTimeoutMs / 1000.0, q, [&expired] { expired = true; });
            for (;;) {
                {
                    QMutexLocker lock(&mutex);
                    if (done())
                        break;
                }
                if (expired || deadline.hasExpired()) {
                    guard.cancel();
                    return false;
                }
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            guard.cancel();
            return true;
        }
        QMutexLocker lock(&mutex);
        while (!done()) {
            if (!stateChanged.wait(&mutex, deadline))
                return done();
        }
        return true;
    }

    using Done = std::function<void(StoreResult)>;
    // Runs one asynchronous call on the store's thread and waits for its outcome.
    StoreResult await(std::function<void(Done)> start)
    {
        struct State {
            std::optional<StoreResult> result;
        };
        auto state = std::make_shared<State>();
        std::weak_ptr<Impl> self = weak_from_this();
        Done done = [state, self](StoreResult r) {
            auto impl = self.lock();
            if (!impl)
                return;
            {
                QMutexLocker lock(&impl->mutex);
                state->result = std::move(r);
            }
            impl->wake();
        };
        if (onStoreThread())
            start(done);
        else
            QMetaObject::invokeMethod(q, [start, done] { start(done); }, Qt::QueuedConnection);
        if (!waitFor([&] { return state->result.has_value(); }))
            return StoreResult::failure(QStringLiteral("The calendar database did not answer."));
        QMutexLocker lock(&mutex);
        return *state->result;
    }

    // One announcement per burst of changes, ours and others'.
    void noteChange()
    {
        if (!onStoreThread()) {
            QMetaObject::invokeMethod(q, [self = weak_from_this()] {
                if (auto impl = self.lock())
                    impl->noteChange();
            }, Qt::QueuedConnection);
            return;
        }
        burst.cancel();
        burst = Scheduler::shared().after(burstDelay, q, [this] { emit q->changed(); });
    }

    // --- The registry -----------------------------------------------------------------

    void start()
    {
        if (const QString& error = edsLibrary().error; !error.isEmpty()) {
            setGone(QStringLiteral("The calendar database's library cannot be loaded: ") + error);
            return;
        }
        watch = g_bus_watch_name(G_BUS_TYPE_SESSION, kRegistryName, G_BUS_NAME_WATCHER_FLAGS_AUTO_START, &Impl::appeared,
                                 &Impl::vanished, this, nullptr);
    }

    static void appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data)
    {
        auto* impl = static_cast<Impl*>(data);
        if (impl->registry || impl->registryPending)
            return;
        impl->registryPending = true;
        std::weak_ptr<Impl> self = impl->weak_from_this();
        e_source_registry_new(impl->cancellable.get(), trampoline, continuation([self](GObject*, GAsyncResult* result) {
            GError* error = nullptr;
            ESourceRegistry* registry = e_source_registry_new_finish(result, &error);
            auto impl = self.lock();
            if (!impl) {
                if (registry)
                    g_object_unref(registry);
                g_clear_error(&error);
                return;
            }
            impl->registryPending = false;
            if (!registry) {
                const QString why = takeError(error);
                impl->setGone(QStringLiteral("The calendar database cannot be reached: ") + why);
                return;
            }
            impl->adoptRegistry(registry);
        }));
    }

    static void vanished(GDBusConnection*, const gchar*, gpointer data)
    {
        static_cast<Impl*>(data)->setGone(QStringLiteral("The calendar database is not running."));
    }

    void setGone(const QString& why)
    {
        dropRegistry();
        {
            QMutexLocker lock(&mutex);
            registryState = Registry::gone;
            diagnostic = why;
        }
        diag::warning(why);
        wake();
        noteChange();
    }

    void dropRegistry()
    {
        if (registry)
            g_signal_handlers_disconnect_matched(registry.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        QHash<QString, std::shared_ptr<Source>> old;
        {
            QMutexLocker lock(&mutex);
            old.swap(sources);
        }
        old.clear();
        registry.reset();
    }

    void adoptRegistry(ESourceRegistry* r)
    {
        registry.reset(r);
        for (const char* signal : {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
            g_signal_connect(r, signal, G_CALLBACK(&Impl::registryChanged), this);
        {
            QMutexLocker lock(&mutex);
            registryState = Registry::present;
            diagnostic.clear();
        }
        syncSources();
    }

    static void registryChanged(ESourceRegistry*, ESource*, gpointer data) { static_cast<Impl*>(data)->syncSources(); }

    // The calendar a source stands for.
    StoredCalendar calendarOf(ESource* source, const char* extensionName, QString* parent, QString* backend) const
    {
        StoredCalendar c;
        c.id = QString::fromUtf8(e_source_get_uid(source));
        gchar* name = e_source_dup_display_name(source);
        c.title = QString::fromUtf8(name);
        g_free(name);
        auto* ext = E_SOURCE_SELECTABLE(e_source_get_extension(source, extensionName));
        gchar* color = e_source_selectable_dup_color(ext);
        c.color = QColor(QString::fromUtf8(color));
        g_free(color);
        if (!c.color.isValid())
            c.color = QColor(QStringLiteral("#3a87f2"));
        *backend = QString::fromUtf8(e_source_backend_get_backend_name(E_SOURCE_BACKEND(ext)));
        *parent = QString::fromUtf8(e_source_get_parent(source));
        c.account = kOther;
        static const QStringList stubs{QStringLiteral("local-stub"), QStringLiteral("webcal-stub"),
                                       QStringLiteral("contacts-stub")};
        if (!parent->isEmpty() && !stubs.contains(*parent)) {
            if (ESource* p = e_source_registry_ref_source(registry.get(), parent->toUtf8().constData())) {
                gchar* account = e_source_dup_display_name(p);
                if (account && *account)
                    c.account = QString::fromUtf8(account);
                g_free(account);
                g_object_unref(p);
            }
        }
        c.isSubscribed = *backend == QLatin1String("webcal");
        c.isReminderList = qstrcmp(extensionName, E_SOURCE_EXTENSION_TASK_LIST) == 0;
        return c;
    }

    // Brings the sources in line with the registry's enabled calendars and task lists.
    void syncSources()
    {
        if (!registry)
            return;
        bool changed = false;
        QList<std::shared_ptr<Source>> added;
        QList<std::shared_ptr<Source>> removed;
        {
            QMutexLocker lock(&mutex);
            QSet<QString> seen;
            for (const char* ext : {E_SOURCE_EXTENSION_CALENDAR, E_SOURCE_EXTENSION_TASK_LIST}) {
                GList* list = e_source_registry_list_enabled(registry.get(), ext);
                for (GList* l = list; l; l = l->next) {
                    auto* source = static_cast<ESource*>(l->data);
                    QString parent, backend;
                    StoredCalendar c = calendarOf(source, ext, &parent, &backend);
                    if (seen.contains(c.id))
                        continue;
                    seen.insert(c.id);
                    std::shared_ptr<Source>& s = sources[c.id];
                    if (!s) {
                        s = std::make_shared<Source>();
                        s->impl = this;
                        s->uid = c.id;
                        s->source.reset(E_SOURCE(g_object_ref(source)));
                        c.writable = false;   // until its client says otherwise
                        added.append(s);
                    } else {
                        c.writable = s->calendar.writable;
                    }
                    const StoredCalendar& o = s->calendar;
                    if (o.id != c.id || o.title != c.title || o.color != c.color || o.account != c.account ||
                        o.isSubscribed != c.isSubscribed || o.isReminderList != c.isReminderList)
                        changed = true;
                    s->calendar = c;
                    s->parent = parent;
                    s->backend = backend;
                    s->taskList = c.isReminderList;
                }
                g_list_free_full(list, g_object_unref);
            }
            for (auto it = sources.begin(); it != sources.end();) {
                if (!seen.contains(it.key())) {
                    removed.append(it.value());
                    it = sources.erase(it);
                    changed = true;
                } else {
                    ++it;
                }
            }
            const auto uidOf = [](ESource* s) {
                const QString uid = s ? QString::fromUtf8(e_source_get_uid(s)) : QString();
                if (s)
                    g_object_unref(s);
                return uid;
            };
            const QString cal = uidOf(e_source_registry_ref_default_calendar(registry.get()));
            const QString tasks = uidOf(e_source_registry_ref_default_task_list(registry.get()));
            changed = changed || cal != defaultCalendar || tasks != defaultTaskList;
            defaultCalendar = cal;
            defaultTaskList = tasks;
        }
        removed.clear();
        for (const std::shared_ptr<Source>& s : added)
            connectClient(s);
        wake();
        if (changed)
            noteChange();
    }

    // --- One source's client and view --------------------------------------------------

    void settle(Source& s)
    {
        {
            QMutexLocker lock(&mutex);
            s.settled = true;
        }
        wake();
        noteChange();
    }

    // A source just added may not have reached the calendar factory yet: it is asked again,
    // at most this many times.
    static constexpr int kConnectAttempts = 50;

    void connectClient(const std::shared_ptr<Source>& s, int attempt = 1)
    {
        std::weak_ptr<Impl> self = weak_from_this();
        std::weak_ptr<Source> weak = s;
        const auto type = s->taskList ? E_CAL_CLIENT_SOURCE_TYPE_TASKS : E_CAL_CLIENT_SOURCE_TYPE_EVENTS;
        // Not waiting for the backend to go online: its view fills in as it does.
        e_cal_client_connect(s->source.get(), type, guint32(-1), cancellable.get(), trampoline,
                             continuation([self, weak, attempt](GObject*, GAsyncResult* result) {
            GError* error = nullptr;
            EClient* client = e_cal_client_connect_finish(result, &error);
            auto impl = self.lock();
            auto s = weak.lock();
            if (!impl || !s) {
                if (client)
                    g_object_unref(client);
                g_clear_error(&error);
                return;
            }
            if (!client && !isCancelled(error) && attempt < kConnectAttempts &&
                g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {
                g_clear_error(&error);
                impl->connectClient(s, attempt + 1);
                return;
            }
            if (!client) {
                diag::warning(QStringLiteral("Calendar \"%1\" cannot be opened: %2").arg(s->calendar.title, takeError(error)));
                impl->settle(*s);
                return;
            }
            s->client.reset(E_CAL_CLIENT(client));
            impl->updateWritable(*s);
            g_signal_connect(client, "notify::readonly", G_CALLBACK(&Impl::readOnlyChanged), s.get());
            impl->readAddress(s);
            impl->startView(s);
        }));
    }

    static void readOnlyChanged(GObject*, GParamSpec*, gpointer data)
    {
        auto* s = static_cast<Source*>(data);
        s->impl->updateWritable(*s);
        s->impl->noteChange();
    }

    void updateWritable(Source& s)
    {
        QMutexLocker lock(&mutex);
        // A web subscription is read-only whatever its client says before it has loaded:
        // the next refresh would replace our edits with the published calendar.
        s.calendar.writable = s.client && !e_client_is_readonly(E_CLIENT(s.client.get())) &&
                              s.backend != QLatin1String("contacts") && s.backend != QLatin1String("webcal");
    }

    void readAddress(const std::shared_ptr<Source>& s)
    {
        std::weak_ptr<Impl> self = weak_from_this();
        std::weak_ptr<Source> weak = s;
        e_client_get_backend_property(E_CLIENT(s->client.get()), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, cancellable.get(),
                                      trampoline, continuation([self, weak](GObject* client, GAsyncResult* result) {
            gchar* value = nullptr;
            GError* error = nullptr;
            e_client_get_backend_property_finish(E_CLIENT(client), result, &value, &error);
            g_clear_error(&error);
            auto impl = self.lock();
            auto s = weak.lock();
            if (impl && s && value && *value) {
                QMutexLocker lock(&impl->mutex);
                s->addresses.clear();
                for (const QString& a : QString::fromUtf8(value).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    if (const QString clean = mailtoFree(a); !clean.isEmpty())
                        s->addresses.append(clean);
            }
            g_free(value);
        }));
    }

    void startView(const std::shared_ptr<Source>& s)
    {
        std::weak_ptr<Impl> self = weak_from_this();
        std::weak_ptr<Source> weak = s;
        e_cal_client_get_view(s->client.get(), "#t", cancellable.get(), trampoline,
                              continuation([self, weak](GObject* client, GAsyncResult* result) {
            ECalClientView* view = nullptr;
            GError* error = nullptr;
            const gboolean ok = e_cal_client_get_view_finish(E_CAL_CLIENT(client), result, &view, &error);
            auto impl = self.lock();
            auto s = weak.lock();
            if (!impl || !s) {
                if (view)
                    g_object_unref(view);
                g_clear_error(&error);
                return;
            }
            if (!ok || !view) {
                diag::warning(QStringLiteral("Calendar \"%1\" cannot be read: %2").arg(s->calendar.title, takeError(error)));
                impl->settle(*s);
                return;
            }
            s->view.reset(view);
            g_signal_connect(view, "objects-added", G_CALLBACK(&Impl::objectsChanged), s.get());
            g_signal_connect(view, "objects-modified", G_CALLBACK(&Impl::objectsChanged), s.get());
            g_signal_connect(view, "objects-removed", G_CALLBACK(&Impl::objectsRemoved), s.get());
            g_signal_connect(view, "complete", G_CALLBACK(&Impl::viewComplete), s.get());
            e_cal_client_view_start(view, &error);
            if (error) {
                diag::warning(QStringLiteral("Calendar \"%1\" cannot be watched: %2").arg(s->calendar.title, takeError(error)));
                impl->settle(*s);
            }
        }));
    }

    static void objectsChanged(ECalClientView*, const GSList* objects, gpointer data)
    {
        auto* s = static_cast<Source*>(data);
        QList<icalcomponent*> comps;
        for (const GSList* l = objects; l; l = l->next)
            if (icalcomponent* c = nativeCopy(static_cast<ICalComponent*>(l->data)))
                comps.append(c);
        s->impl->store(*s, comps);
        s->impl->noteChange();
    }

    static void objectsRemoved(ECalClientView*, const GSList* ids, gpointer data)
    {
        auto* s = static_cast<Source*>(data);
        Impl* impl = s->impl;
        QStringList refetch;
        {
            QMutexLocker lock(&impl->mutex);
            for (const GSList* l = ids; l; l = l->next) {
                const auto* id = static_cast<const ECalComponentId*>(l->data);
                const QString uid = QString::fromUtf8(e_cal_component_id_get_uid(id));
                const char* rid = e_cal_component_id_get_rid(id);
                if (!rid || !*rid) {
                    s->items.remove(uid);
                    continue;
                }
                // One changed occurrence; the series itself is sent again when it changes.
                auto it = s->items.find(uid);
                if (it == s->items.end())
                    continue;
                const qsizetype before = it->size();
                it->removeIf([&](const std::shared_ptr<icalcomponent>& c) { return ridOf(c.get()) == QLatin1String(rid); });
                if (it->size() == before)
                    refetch.append(uid);   // written in another form: read the item again
                if (it->isEmpty())
                    s->items.erase(it);
            }
        }
        for (const QString& uid : refetch)
            impl->refetch(*s, uid, [](StoreResult) {});
        impl->noteChange();
    }

    static void viewComplete(ECalClientView*, const GError* error, gpointer data)
    {
        auto* s = static_cast<Source*>(data);
        if (error)
            diag::warning(QStringLiteral("Calendar \"%1\" was read in part: %2")
                              .arg(s->calendar.title, QString::fromUtf8(error->message)));
        s->impl->settle(*s);
    }

    // Takes these components (owned from here on) into the source's objects, each in place
    // of the one of its UID and RECURRENCE-ID.
    // With `replacing`, the item of that UID goes first, in the same step.
    void store(Source& s, const QList<icalcomponent*>& comps, const QString& replacing = {})
    {
        QSet<QString> zonesToAsk;
        {
            QMutexLocker lock(&mutex);
            if (!replacing.isEmpty())
                s.items.remove(replacing);
            for (icalcomponent* raw : comps) {
                std::shared_ptr<icalcomponent> c(raw, ComponentDeleter());
                const QString uid = propText(raw, ICAL_UID_PROPERTY);
                if (uid.isEmpty())
                    continue;
                const QString rid = ridOf(raw);
                QList<std::shared_ptr<icalcomponent>>& list = s.items[uid];
                list.removeIf([&](const std::shared_ptr<icalcomponent>& o) { return ridOf(o.get()) == rid; });
                list.append(c);
                for (const QString& tzid : zoneIdsOf(raw)) {
                    const QByteArray id = tzid.toUtf8();
                    if (s.askedZones.contains(tzid) || icaltimezone_get_builtin_timezone(id.constData()) ||
                        icaltimezone_get_builtin_timezone_from_tzid(id.constData()))
                        continue;
                    s.askedZones.insert(tzid);
                    zonesToAsk.insert(tzid);
                }
            }
        }
        for (const QString& tzid : zonesToAsk)
            fetchZone(s, tzid);
    }

    // Fetches a zone the database knows and libical does not, for the times that name it.
    void fetchZone(Source& s, const QString& tzid)
    {
        if (!s.client)
            return;
        std::weak_ptr<Impl> self = weak_from_this();
        const QString uid = s.uid;
        e_cal_client_get_timezone(s.client.get(), tzid.toUtf8().constData(), cancellable.get(), trampoline,
                                  continuation([self, uid](GObject* client, GAsyncResult* result) {
            ICalTimezone* zone = nullptr;
            GError* error = nullptr;
            e_cal_client_get_timezone_finish(E_CAL_CLIENT(client), result, &zone, &error);
            g_clear_error(&error);
            auto impl = self.lock();
            if (!impl || !zone)
                return;
            // The zone belongs to the client's cache.
            ICalComponent* vtz = i_cal_timezone_get_component(zone);
            if (!vtz)
                return;
            {
                QMutexLocker lock(&impl->mutex);
                if (auto s = impl->sources.value(uid); s)
                    if (icalcomponent* copy = nativeCopy(vtz))
                        icalcomponent_add_component(s->zones.get(), copy);
            }
            g_object_unref(vtz);
            impl->noteChange();
        }));
    }

    // Reads one item again from the database into the source's objects.
    void refetch(Source& s, const QString& uid, Done done)
    {
        if (!s.client) {
            done(StoreResult::failure(QStringLiteral("The calendar is not open.")));
            return;
        }
        std::weak_ptr<Impl> self = weak_from_this();
        const QString sourceUid = s.uid;
        e_cal_client_get_objects_for_uid(s.client.get(), uid.toUtf8().constData(), cancellable.get(), trampoline,
                                         continuation([self, sourceUid, uid, done](GObject* client, GAsyncResult* result) {
            GSList* comps = nullptr;
            GError* error = nullptr;
            const gboolean ok = e_cal_client_get_objects_for_uid_finish(E_CAL_CLIENT(client), result, &comps, &error);
            auto impl = self.lock();
            std::shared_ptr<Source> s = impl ? impl->sources.value(sourceUid) : nullptr;
            if (!impl || !s || isCancelled(error)) {
                g_slist_free_full(comps, g_object_unref);
                g_clear_error(&error);
                done(StoreResult::failure(QStringLiteral("The calendar is gone.")));
                return;
            }
            g_clear_error(&error);
            QList<icalcomponent*> fresh;
            for (GSList* l = comps; l; l = l->next)
                if (icalcomponent* c = nativeCopy(e_cal_component_get_icalcomponent(E_CAL_COMPONENT(l->data))))
                    fresh.append(c);
            g_slist_free_full(comps, g_object_unref);
            // Not found: the item is gone.
            if (!ok)
                qDeleteAll_ical(fresh), fresh.clear();
            impl->store(*s, fresh, uid);
            impl->noteChange();
            done(StoreResult::success(uid));
        }));
    }

    static void qDeleteAll_ical(const QList<icalcomponent*>& comps)
    {
        for (icalcomponent* c : comps)
            icalcomponent_free(c);
    }

    // --- Reads -----------------------------------------------------------------------

    std::shared_ptr<Source> sourceOfItem(const QString& uid) const
    {
        for (const std::shared_ptr<Source>& s : sources)
            if (s->items.contains(uid))
                return s;
        return nullptr;
    }

    static Series seriesOfItem(const QList<std::shared_ptr<icalcomponent>>& comps)
    {
        Series series;
        for (const std::shared_ptr<icalcomponent>& c : comps) {
            if (icalcomponent_get_first_property(c.get(), ICAL_RECURRENCEID_PROPERTY))
                series.overrides.append(c.get());
            else if (!series.master)
                series.master = c.get();
        }
        return series;
    }

    // --- Writes ----------------------------------------------------------------------

    // Hands the zones a change names to the source's database, then creates or changes the
    // component, then reads the item back so that the next read sees what was written.
    enum class Write { create, modifyAll, modifyThis };
    StoreResult write(const std::shared_ptr<Source>& s, icalcomponent* comp, icalcomponent* scratch, Write how)
    {
        QList<std::shared_ptr<ICalComponent>> zones;
        for (icalcomponent* z = icalcomponent_get_first_component(scratch, ICAL_VTIMEZONE_COMPONENT); z;
             z = icalcomponent_get_next_component(scratch, ICAL_VTIMEZONE_COMPONENT))
            zones.append(toGlib(z));
        std::weak_ptr<Impl> self = weak_from_this();
        std::weak_ptr<Source> weak = s;
        for (const std::shared_ptr<ICalComponent>& z : zones) {
            const StoreResult added = await([self, weak, z](Done done) {
                auto src = weak.lock();
                auto impl = self.lock();
                if (!src || !impl || !src->client)
                    return done(StoreResult::failure(QStringLiteral("The calendar is gone.")));
                auto zone = sharedRef(i_cal_timezone_new());
                i_cal_timezone_set_component(zone.get(), z.get());
                e_cal_client_add_timezone(src->client.get(), zone.get(), impl->cancellable.get(), trampoline,
                                          continuation([done, zone](GObject* client, GAsyncResult* result) {
                    GError* error = nullptr;
                    const gboolean ok = e_cal_client_add_timezone_finish(E_CAL_CLIENT(client), result, &error);
                    done(resultOf(ok, error));
                }));
            });
            if (!added.ok)
                return added;
        }
        const std::shared_ptr<ICalComponent> glib = toGlib(comp);
        const QString uid = propText(comp, ICAL_UID_PROPERTY);
        StoreResult r = await([self, weak, glib, how](Done done) {
            auto src = weak.lock();
            auto impl = self.lock();
            if (!src || !impl || !src->client)
                return done(StoreResult::failure(QStringLiteral("The calendar is gone.")));
            if (how == Write::create) {
                e_cal_client_create_object(src->client.get(), glib.get(), E_CAL_OPERATION_FLAG_NONE, impl->cancellable.get(),
                                           trampoline, continuation([done](GObject* client, GAsyncResult* result) {
                    gchar* uid = nullptr;
                    GError* error = nullptr;
                    const gboolean ok = e_cal_client_create_object_finish(E_CAL_CLIENT(client), result, &uid, &error);
                    done(resultOf(ok, error, QString::fromUtf8(uid)));
                    g_free(uid);
                }));
                return;
            }
            e_cal_client_modify_object(src->client.get(), glib.get(), how == Write::modifyThis ? E_CAL_OBJ_MOD_THIS : E_CAL_OBJ_MOD_ALL,
                                       E_CAL_OPERATION_FLAG_NONE, impl->cancellable.get(), trampoline,
                                       continuation([done](GObject* client, GAsyncResult* result) {
                GError* error = nullptr;
                const gboolean ok = e_cal_client_modify_object_finish(E_CAL_CLIENT(client), result, &error);
                done(resultOf(ok, error));
            }));
        });
        if (!r.ok)
            return r;
        reread(s, uid);
        return StoreResult::success(uid);
    }

    StoreResult remove(const std::shared_ptr<Source>& s, const QString& uid, const QString& rid, ECalObjModType mod)
    {
        std::weak_ptr<Impl> self = weak_from_this();
        std::weak_ptr<Source> weak = s;
        const StoreResult r = await([self, weak, uid, rid, mod](Done done) {
            auto src = weak.lock();
            auto impl = self.lock();
            if (!src || !impl || !src->client)
                return done(StoreResult::failure(QStringLiteral("The calendar is gone.")));
            const QByteArray u = uid.toUtf8(), r = rid.toUtf8();
            e_cal_client_remove_object(src->client.get(), u.constData(), rid.isEmpty() ? nullptr : r.constData(),
                                       mod, E_CAL_OPERATION_FLAG_NONE,
                                       impl->cancellable.get(), trampoline,
                                       continuation([done](GObject* client, GAsyncResult* result) {
                GError* error = nullptr;
                const gboolean ok = e_cal_client_remove_object_finish(E_CAL_CLIENT(client), result, &error);
                done(resultOf(ok, error));
            }));
        });
        if (!r.ok)
            return r;
        reread(s, uid);
        return StoreResult::success();
    }

    void reread(const std::shared_ptr<Source>& s, const QString& uid)
    {
        std::weak_ptr<Impl> self = weak_from_this();
        std::weak_ptr<Source> weak = s;
        await([self, weak, uid](Done done) {
            auto src = weak.lock();
            auto impl = self.lock();
            if (!src || !impl)
                return done(StoreResult::failure(QString()));
            impl->refetch(*src, uid, done);
        });
    }
};

EdsCalendarStore::EdsCalendarStore(QObject* parent)
    : CalendarStore(parent)
    , d(std::make_shared<Impl>())
{
    d->q = this;
    d->start();
}

EdsCalendarStore::~EdsCalendarStore() = default;

QString EdsCalendarStore::registryBusName()
{
    return QString::fromLatin1(kRegistryName);
}

bool EdsCalendarStore::isLoaded() const
{
    QMutexLocker lock(&d->mutex);
    return d->loadedLocked();
}

CalendarAccess EdsCalendarStore::access()
{
    QMutexLocker lock(&d->mutex);
    switch (d->registryState) {
    case Impl::Registry::present: return CalendarAccess::fullAccess;
    case Impl::Registry::gone: return CalendarAccess::denied;
    case Impl::Registry::unknown: break;
    }
    return CalendarAccess::notDetermined;
}

CalendarAccess EdsCalendarStore::requestAccess()
{
    // The database never prompts: the answer is whether its registry answers, once every
    // calendar has been read.
    d->waitFor([this] { return d->loadedLocked(); });
    return access();
}

QString EdsCalendarStore::diagnostic() const
{
    QMutexLocker lock(&d->mutex);
    return d->diagnostic;
}

QStringList EdsCalendarStore::userAddresses()
{
    QMutexLocker lock(&d->mutex);
    QStringList out;
    for (const auto& s : std::as_const(d->sources))
        for (const QString& a : s->addresses)
            if (!out.contains(a))
                out.append(a);
    return out;
}

QList<StoredCalendar> EdsCalendarStore::calendars()
{
    QMutexLocker lock(&d->mutex);
    QList<StoredCalendar> out;
    if (d->registryState != Impl::Registry::present)
        return out;
    for (const auto& s : std::as_const(d->sources))
        out.append(s->calendar);
    // Event calendars first, then task lists; the registry's default first in each, so that
    // it is the one new items go to; then by name.
    const QString defCal = d->defaultCalendar, defTasks = d->defaultTaskList;
    std::sort(out.begin(), out.end(), [&](const StoredCalendar& a, const StoredCalendar& b) {
        if (a.isReminderList != b.isReminderList)
            return !a.isReminderList;
        const QString& def = a.isReminderList ? defTasks : defCal;
        if ((a.id == def) != (b.id == def))
            return a.id == def;
        const int byTitle = a.title.localeAwareCompare(b.title);
        return byTitle != 0 ? byTitle < 0 : a.id < b.id;
    });
    return out;
}

QList<StoredItem> EdsCalendarStore::events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIds)
{
    QMutexLocker lock(&d->mutex);
    QList<StoredItem> out;
    if (calendarIds.isEmpty() || !from.isValid() || !to.isValid() || d->registryState != Impl::Registry::present)
        return out;
    const qint64 f = from.toSecsSinceEpoch(), t = to.toSecsSinceEpoch();
    ExpansionBudget budget;
    budget.maxOccurrences = maxOccurrencesPerSeries;
    WindowExpansion expansion(f, t, maxOccurrencesPerQuery, budget);
    for (const QString& id : QSet<QString>(calendarIds.cbegin(), calendarIds.cend())) {
        const std::shared_ptr<Impl::Source> s = d->sources.value(id);
        if (!s || s->taskList)
            continue;
        const bool birthdays = s->backend == QLatin1String("contacts");
        const qsizetype first = out.size();
        // A calendar's objects share the zones of their calendar, and its time allowance.
        QList<Series> series;
        series.reserve(s->items.size());
        for (const auto& comps : std::as_const(s->items))
            series.append(Impl::seriesOfItem(comps));
        expansion.addFile(series, s->zones.get(), s->uid, out);
        if (birthdays)
            for (qsizetype i = first; i < out.size(); ++i)
                out[i].birthday = true;
        if (expansion.full())
            break;
    }
    if (out.size() > maxOccurrencesPerQuery)
        out.resize(maxOccurrencesPerQuery);
    std::stable_sort(out.begin(), out.end(), [](const StoredItem& a, const StoredItem& b) {
        return a.start != b.start ? a.start < b.start : a.uid < b.uid;
    });
    return out;
}

QList<StoredItem> EdsCalendarStore::todos(const QStringList& calendarIds)
{
    QMutexLocker lock(&d->mutex);
    QList<StoredItem> out;
    if (d->registryState != Impl::Registry::present)
        return out;
    for (const QString& id : calendarIds) {
        const std::shared_ptr<Impl::Source> s = d->sources.value(id);
        if (!s || !s->taskList)
            continue;
        QList<StoredItem> items;
        for (const auto& comps : std::as_const(s->items)) {
            const Series series = Impl::seriesOfItem(comps);
            if (series.master && icalcomponent_isa(series.master) == ICAL_VTODO_COMPONENT)
                items.append(todoItem(series.master, s->uid, s->zones.get()));
        }
        std::sort(items.begin(), items.end(), [](const StoredItem& a, const StoredItem& b) { return a.uid < b.uid; });
        out += items;
    }
    return out;
}

std::optional<StoredItem> EdsCalendarStore::item(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    QMutexLocker lock(&d->mutex);
    const std::shared_ptr<Impl::Source> s = d->sourceOfItem(uid);
    if (!s)
        return std::nullopt;
    const Series series = Impl::seriesOfItem(s->items.value(uid));
    icalcomponent* vcal = s->zones.get();
    if (series.master && icalcomponent_isa(series.master) == ICAL_VTODO_COMPONENT)
        return todoItem(series.master, s->uid, vcal);
    if (originalStart)
        return occurrenceAt(series, vcal, s->uid, *originalStart);
    if (!series.master)
        return std::nullopt;
    const icaltimetype start = dtstartOf(series.master, vcal);
    StoredItem item = eventItem(series.master, vcal, s->uid, start, durationOf(series.master, vcal, start));
    item.recurring = isRecurringMaster(series.master);
    item.birthday = s->backend == QLatin1String("contacts");
    return item;
}

StoreResult EdsCalendarStore::saveEvent(const StoredEventChange& change)
{
    std::shared_ptr<Impl::Source> target, existing;
    ComponentPtr comp;
    ComponentPtr scratch(newCalendar());
    Impl::Write how = Impl::Write::create;
    std::vector<ComponentPtr> movedOverrides;
    {
        QMutexLocker lock(&d->mutex);
        target = d->sources.value(change.calendarId);
        if (!target || target->taskList || !target->calendar.writable || !target->client)
            return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
        existing = change.uid ? d->sourceOfItem(*change.uid) : nullptr;
        if (!existing) {
            comp.reset(icalcomponent_new(ICAL_VEVENT_COMPONENT));
            const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            icalcomponent_add_property(comp.get(), icalproperty_new_uid(uid.toUtf8().constData()));
            setStamp(comp.get(), ICAL_CREATED_PROPERTY);
            applyEventFields(comp.get(), scratch.get(), change, zoneForWriting(nullptr, nullptr));
        } else {
            if (!existing->calendar.writable)
                return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
            const Series series = Impl::seriesOfItem(existing->items.value(*change.uid));
            icalcomponent* zones = existing->zones.get();
            if (series.master && icalcomponent_isa(series.master) != ICAL_VEVENT_COMPONENT)
                return StoreResult::failure(QStringLiteral("The item is not an event."));
            const bool occurrence = change.originalStart && series.master && isRecurringMaster(series.master);
            icalcomponent* base = nullptr;
            if (occurrence || (change.originalStart && !series.master)) {
                // One occurrence: its changed form, made from the series when there is none.
                for (icalcomponent* o : series.overrides)
                    if (toDateTime(recurrenceIdOf(o, zones)) == *change.originalStart)
                        base = o;
                if (base) {
                    comp.reset(icalcomponent_new_clone(base));
                } else if (series.master) {
                    comp.reset(icalcomponent_new_clone(series.master));
                    removeAll(comp.get(), ICAL_RRULE_PROPERTY);
                    removeAll(comp.get(), ICAL_RDATE_PROPERTY);
                    removeAll(comp.get(), ICAL_EXDATE_PROPERTY);
                    const icaltimetype like = dtstartOf(series.master, zones);
                    icalcomponent_add_property(comp.get(), timeProperty(ICAL_RECURRENCEID_PROPERTY,
                                                                        fromDateTime(*change.originalStart, like)));
                } else {
                    return StoreResult::failure(QStringLiteral("The occurrence is not in the calendar."));
                }
                how = Impl::Write::modifyThis;
            } else {
                base = series.master ? series.master : series.overrides.value(0);
                if (!base)
                    return StoreResult::failure(QStringLiteral("The event is not in the calendar."));
                comp.reset(icalcomponent_new_clone(base));
                how = series.master ? Impl::Write::modifyAll : Impl::Write::modifyThis;
                if (existing != target) {
                    // To another calendar: made there whole, then removed here.
                    how = Impl::Write::create;
                    for (icalcomponent* o : series.overrides)
                        movedOverrides.emplace_back(icalcomponent_new_clone(o));
                }
            }
            applyEventFields(comp.get(), scratch.get(), change, zoneForWriting(comp.get(), zones));
            if (icalproperty* seq = icalcomponent_get_first_property(comp.get(), ICAL_SEQUENCE_PROPERTY))
                icalproperty_set_sequence(seq, icalproperty_get_sequence(seq) + 1);
        }
    }
    if (!existing || existing == target || how != Impl::Write::create)
        return d->write(existing && how != Impl::Write::create ? existing : target, comp.get(), scratch.get(), how);
    // A move: the series and its changed occurrences in the target, then gone from here.
    const StoreResult made = d->write(target, comp.get(), scratch.get(), Impl::Write::create);
    if (!made.ok)
        return made;
    for (const ComponentPtr& o : movedOverrides) {
        const StoreResult r = d->write(target, o.get(), scratch.get(), Impl::Write::modifyThis);
        if (!r.ok)
            return r;
    }
    const StoreResult gone = d->remove(existing, *change.uid, QString(), E_CAL_OBJ_MOD_ALL);
    return gone.ok ? made : gone;
}

StoreResult EdsCalendarStore::deleteItem(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    std::shared_ptr<Impl::Source> s;
    QString rid;
    QString changedForm;
    {
        QMutexLocker lock(&d->mutex);
        s = d->sourceOfItem(uid);
        if (!s)
            return StoreResult::failure(QStringLiteral("The item is not in the calendar."));
        if (!s->calendar.writable)
            return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
        const Series series = Impl::seriesOfItem(s->items.value(uid));
        icalcomponent* zones = s->zones.get();
        if (originalStart && series.master && isRecurringMaster(series.master)) {
            // One occurrence: the database excludes it from its series (and drops its changed
            // form). The occurrence is named in UTC (or by its day), which no zone can misread.
            // Its changed form, if any, goes first, named as the database keeps it.
            for (icalcomponent* o : series.overrides)
                if (toDateTime(recurrenceIdOf(o, zones)) == *originalStart)
                    changedForm = ridOf(o);
            const icaltimetype like = dtstartOf(series.master, zones);
            rid = QString::fromUtf8(icaltime_as_ical_string(fromDateTime(
                *originalStart, like.is_date ? like : icaltime_from_timet_with_zone(0, 0, icaltimezone_get_utc_timezone()))));
        } else if (originalStart && !series.master) {
            for (icalcomponent* o : series.overrides)
                if (toDateTime(recurrenceIdOf(o, zones)) == *originalStart)
                    rid = ridOf(o);
            if (rid.isEmpty())
                return StoreResult::failure(QStringLiteral("The occurrence is not in the calendar."));
        }
    }
    if (!changedForm.isEmpty()) {
        const StoreResult r = d->remove(s, uid, changedForm, E_CAL_OBJ_MOD_ONLY_THIS);
        if (!r.ok)
            return r;
    }
    return d->remove(s, uid, rid, rid.isEmpty() ? E_CAL_OBJ_MOD_ALL : E_CAL_OBJ_MOD_THIS);
}

StoreResult EdsCalendarStore::saveTodo(const StoredTodoChange& change)
{
    std::shared_ptr<Impl::Source> s;
    ComponentPtr todo;
    Impl::Write how = Impl::Write::create;
    {
        QMutexLocker lock(&d->mutex);
        std::shared_ptr<Impl::Source> holder = change.uid ? d->sourceOfItem(*change.uid) : nullptr;
        if (holder) {
            const Series series = Impl::seriesOfItem(holder->items.value(*change.uid));
            if (!series.master || icalcomponent_isa(series.master) != ICAL_VTODO_COMPONENT)
                return StoreResult::failure(QStringLiteral("The item is not a reminder."));
            if (!holder->calendar.writable)
                return StoreResult::failure(QStringLiteral("The list cannot be written."));
            s = holder;
            todo.reset(icalcomponent_new_clone(series.master));
            how = Impl::Write::modifyAll;
        } else {
            s = d->sources.value(change.calendarId);
            if (!s || !s->taskList || !s->calendar.writable || !s->client)
                return StoreResult::failure(QStringLiteral("The list cannot be written."));
            todo.reset(icalcomponent_new(ICAL_VTODO_COMPONENT));
            const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            icalcomponent_add_property(todo.get(), icalproperty_new_uid(uid.toUtf8().constData()));
            setStamp(todo.get(), ICAL_CREATED_PROPERTY);
        }
        applyTodoChange(todo.get(), s->zones.get(), change);
    }
    ComponentPtr scratch(newCalendar());
    return d->write(s, todo.get(), scratch.get(), how);
}

StoreResult EdsCalendarStore::createCalendar(const QString& title, bool reminders, const QString& besideCalendarId)
{
    QString parent, backend;
    QSet<QString> before;
    {
        QMutexLocker lock(&d->mutex);
        const std::shared_ptr<Impl::Source> beside = d->sources.value(besideCalendarId);
        if (!beside)
            return StoreResult::failure(QStringLiteral("The calendar to place it beside is not known."));
        parent = beside->parent;
        backend = beside->backend;
        for (auto it = d->sources.cbegin(); it != d->sources.cend(); ++it)
            before.insert(it.key());
    }
    std::weak_ptr<Impl> self = d->weak_from_this();
    auto madeUid = std::make_shared<QString>();
    const StoreResult r = d->await([self, title, reminders, parent, backend, madeUid](Impl::Done done) {
        auto impl = self.lock();
        if (!impl || !impl->registry)
            return done(StoreResult::failure(QStringLiteral("The calendar database is not running.")));
        GError* error = nullptr;
        auto scratch = sharedRef(e_source_new(nullptr, nullptr, &error));
        if (!scratch)
            return done(StoreResult::failure(takeError(error)));
        e_source_set_display_name(scratch.get(), title.toUtf8().constData());
        e_source_set_parent(scratch.get(), parent.toUtf8().constData());
        auto* ext = E_SOURCE_SELECTABLE(
            e_source_get_extension(scratch.get(), reminders ? E_SOURCE_EXTENSION_TASK_LIST : E_SOURCE_EXTENSION_CALENDAR));
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(ext), backend.toUtf8().constData());
        e_source_selectable_set_color(ext, "#3a87f2");
        *madeUid = QString::fromUtf8(e_source_get_uid(scratch.get()));
        if (parent == QLatin1String("local-stub")) {
            GList* list = g_list_append(nullptr, scratch.get());
            e_source_registry_create_sources(impl->registry.get(), list, impl->cancellable.get(), trampoline,
                                             continuation([done, scratch](GObject* registry, GAsyncResult* result) {
                GError* error = nullptr;
                const gboolean ok = e_source_registry_create_sources_finish(E_SOURCE_REGISTRY(registry), result, &error);
                done(resultOf(ok, error));
            }));
            g_list_free(list);
            return;
        }
        GRef<ESource> account(parent.isEmpty() ? nullptr
                                               : e_source_registry_ref_source(impl->registry.get(), parent.toUtf8().constData()));
        if (!account || !e_source_get_remote_creatable(account.get()))
            return done(StoreResult::failure(QStringLiteral("The account of that calendar does not take new lists.")));
        e_source_remote_create(account.get(), scratch.get(), impl->cancellable.get(), trampoline,
                               continuation([done, scratch](GObject* account, GAsyncResult* result) {
            GError* error = nullptr;
            const gboolean ok = e_source_remote_create_finish(E_SOURCE(account), result, &error);
            done(resultOf(ok, error));
        }));
    });
    if (!r.ok)
        return r;
    // The registry announces the new source; it counts once its client has read it. An
    // account may name it anew: then it is the new source of that title under the account.
    QString id;
    d->waitFor([&] {
        for (auto it = d->sources.cbegin(); it != d->sources.cend(); ++it) {
            const auto& s = it.value();
            if (s->uid == *madeUid ||
                (!before.contains(s->uid) && s->parent == parent && s->calendar.title == title && s->taskList == reminders)) {
                id = s->uid;
                return s->settled;
            }
        }
        return false;
    });
    if (id.isEmpty())
        return StoreResult::failure(QStringLiteral("The new list did not appear in the calendar database."));
    return StoreResult::success(id);
}

} // namespace tindral
