#pragma once

// The two calendar back ends as the store conformance suite drives them: each makes
// calendars holding given iCalendar items, opens its store over them, and shows an item as
// the back end keeps it.
//
// The calendar database's runs need a database of their own: they run in the CTest entry
// "CalendarDatabase.Eds" (tests/calendar/eds-session.sh), which starts one on a private bus
// and sets TINDRAL_EDS_SESSION; elsewhere they are skipped.

// GLib's headers name struct members "signals": read them before Qt's keyword macros.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include "CalendarFixture.h"
#include "platform/EdsCalendarStore.h"
#include "support/PrivateServices.h"

#include <QDirIterator>
#include <QUuid>

namespace tindral::test {

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Why this back end cannot run here; empty when it can.
    virtual QString skipReason() const { return {}; }
    // A calendar (or reminders list) holding these items, each the lines of one iCalendar
    // object (a series and its changed occurrences together); its id.
    virtual QString makeCalendar(const QString& title, bool reminders, const QList<QStringList>& items) = 0;
    // The store over what was made, once it has read it.
    virtual CalendarStore* open() = 0;
    // The item as the back end keeps it, in iCalendar text.
    virtual QByteArray rawText(const QString& calendarId, const QString& uid) = 0;
};

class VdirBackend : public StoreBackend {
public:
    VdirBackend() { QDir().mkpath(root()); }
    QString makeCalendar(const QString& title, bool reminders, const QList<QStringList>& items) override
    {
        const QString id = QStringLiteral("cal%1").arg(++m_count);
        const QString path = root() + QLatin1Char('/') + id;
        QDir().mkpath(path);
        write(path + QStringLiteral("/displayname"), title.toUtf8());
        write(path + QStringLiteral("/components"), reminders ? "VTODO" : "VEVENT");
        int n = 0;
        for (const QStringList& lines : items)
            write(path + QStringLiteral("/item%1.ics").arg(++n), ics(lines));
        return id;
    }
    CalendarStore* open() override
    {
        m_store = std::make_unique<VdirCalendarStore>(root());
        m_store->requestAccess();
        return m_store.get();
    }
    QByteArray rawText(const QString& calendarId, const QString& uid) override
    {
        QDirIterator it(root() + QLatin1Char('/') + calendarId, {QStringLiteral("*.ics")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray text = f.readAll();
                if (text.contains("UID:" + uid.toUtf8() + "\r\n"))
                    return text;
            }
        }
        return {};
    }

private:
    QString root() const { return m_dir.path() + QStringLiteral("/calendars"); }
    static void write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }
    QTemporaryDir m_dir;
    int m_count = 0;
    std::unique_ptr<VdirCalendarStore> m_store;
};

// Drives the database directly, as another program would (blocking calls are fine here: the
// store under test makes none).
class EdsBackend : public StoreBackend {
public:
    static bool sessionRunning() { return qEnvironmentVariableIsSet("TINDRAL_EDS_SESSION"); }

    EdsBackend()
    {
        if (!sessionRunning())
            return;
        GError* error = nullptr;
        m_registry = e_source_registry_new_sync(nullptr, &error);
        if (!m_registry)
            m_error = take(error);
    }
    ~EdsBackend() override
    {
        m_store.reset();
        for (ECalClient* c : m_clients)
            g_object_unref(c);
        // The calendars made are switched off rather than removed: the registry of this
        // version can fall over when a source goes while the factory still reports on it.
        for (ESource* s : m_sources) {
            e_source_set_enabled(s, FALSE);
            GError* error = nullptr;
            if (!e_source_write_sync(s, nullptr, &error))
                ADD_FAILURE() << take(error).toStdString();
            g_object_unref(s);
        }
        if (m_registry)
            g_object_unref(m_registry);
    }
    QString skipReason() const override
    {
        if (!sessionRunning())
            return QStringLiteral("runs in CalendarDatabase.Eds, on a calendar database of its own");
        return m_error;
    }
    ESourceRegistry* registry() const { return m_registry; }

    // A local calendar or task list, or with `webcal` the address of a published calendar
    // (on this machine, where nothing answers); its client (kept) in `client`.
    ESource* makeSource(const QString& title, bool reminders, ECalClient** client = nullptr, const char* webcal = nullptr)
    {
        GError* error = nullptr;
        ESource* scratch = e_source_new(nullptr, nullptr, &error);
        e_source_set_display_name(scratch, title.toUtf8().constData());
        e_source_set_parent(scratch, webcal ? "webcal-stub" : "local-stub");
        auto* ext = E_SOURCE_SELECTABLE(
            e_source_get_extension(scratch, reminders ? E_SOURCE_EXTENSION_TASK_LIST : E_SOURCE_EXTENSION_CALENDAR));
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(ext), webcal ? "webcal" : "local");
        if (webcal) {
            auto* webdav = E_SOURCE_WEBDAV(e_source_get_extension(scratch, E_SOURCE_EXTENSION_WEBDAV_BACKEND));
            GUri* uri = g_uri_parse(webcal, G_URI_FLAGS_NONE, nullptr);
            e_source_webdav_set_uri(webdav, uri);
            g_uri_unref(uri);
        }
        e_source_selectable_set_color(ext, "#ff3b30");
        const QByteArray uid = e_source_get_uid(scratch);
        GList* list = g_list_append(nullptr, scratch);
        const gboolean made = e_source_registry_create_sources_sync(m_registry, list, nullptr, &error);
        g_list_free(list);
        g_object_unref(scratch);
        if (!made) {
            ADD_FAILURE() << take(error).toStdString();
            return nullptr;
        }
        ESource* source = nullptr;
        waitUntil([&] { return (source = e_source_registry_ref_source(m_registry, uid.constData())) != nullptr; }, 30);
        if (!source) {
            ADD_FAILURE() << "the new source did not appear";
            return nullptr;
        }
        m_sources.push_back(source);
        // The calendar factory may learn of the source a moment after the registry.
        EClient* c = nullptr;
        waitUntil([&] {
            g_clear_error(&error);
            c = e_cal_client_connect_sync(source, reminders ? E_CAL_CLIENT_SOURCE_TYPE_TASKS : E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                          guint32(-1), nullptr, &error);
            return c || !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
        }, 30);
        if (!c) {
            ADD_FAILURE() << take(error).toStdString();
            return source;
        }
        m_clients.push_back(E_CAL_CLIENT(c));
        if (client)
            *client = E_CAL_CLIENT(c);
        return source;
    }

    QString makeCalendar(const QString& title, bool reminders, const QList<QStringList>& items) override
    {
        ECalClient* client = nullptr;
        ESource* source = makeSource(title, reminders, &client);
        if (!source || !client)
            return {};
        for (const QStringList& lines : items)
            put(client, lines);
        const QString id = QString::fromUtf8(e_source_get_uid(source));
        m_clientOf.insert(id, client);
        return id;
    }

    // Writes one iCalendar object: its zones, the series, then each changed occurrence.
    static void put(ECalClient* client, const QStringList& lines)
    {
        ICalComponent* vcal = i_cal_component_new_from_string(ics(lines).constData());
        ASSERT_NE(vcal, nullptr);
        GError* error = nullptr;
        QSet<QString> zones;
        for (const QString& line : lines)
            if (const int at = line.indexOf(QLatin1String("TZID=")); at >= 0)
                zones.insert(line.mid(at + 5).section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0));
        for (const QString& tzid : zones) {
            ICalTimezone* zone = i_cal_timezone_get_builtin_timezone(tzid.toUtf8().constData());
            ASSERT_NE(zone, nullptr);
            ASSERT_TRUE(e_cal_client_add_timezone_sync(client, zone, nullptr, &error)) << take(error).toStdString();
        }
        QList<ICalComponent*> masters, overrides;
        for (ICalComponent* c = i_cal_component_get_first_component(vcal, I_CAL_ANY_COMPONENT); c;
             c = i_cal_component_get_next_component(vcal, I_CAL_ANY_COMPONENT)) {
            const ICalComponentKind kind = i_cal_component_isa(c);
            if (kind != I_CAL_VEVENT_COMPONENT && kind != I_CAL_VTODO_COMPONENT) {
                g_object_unref(c);
                continue;
            }
            ICalProperty* rid = i_cal_component_get_first_property(c, I_CAL_RECURRENCEID_PROPERTY);
            (rid ? overrides : masters).append(c);
            if (rid)
                g_object_unref(rid);
        }
        for (ICalComponent* c : masters) {
            EXPECT_TRUE(e_cal_client_create_object_sync(client, c, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error))
                << take(error).toStdString();
            g_object_unref(c);
        }
        for (ICalComponent* c : overrides) {
            EXPECT_TRUE(e_cal_client_modify_object_sync(client, c, E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE, nullptr, &error))
                << take(error).toStdString();
            g_object_unref(c);
        }
        g_object_unref(vcal);
    }

    CalendarStore* open() override
    {
        m_store = std::make_unique<EdsCalendarStore>();
        EXPECT_EQ(m_store->requestAccess(), CalendarAccess::fullAccess) << m_store->diagnostic().toStdString();
        // Sources made just now may reach the store's registry a moment later.
        const QStringList ids = m_clientOf.keys();
        EXPECT_TRUE(waitUntil([&] {
            QStringList seen;
            for (const StoredCalendar& c : m_store->calendars())
                seen.append(c.id);
            return m_store->isLoaded() && std::all_of(ids.cbegin(), ids.cend(), [&](const QString& id) { return seen.contains(id); });
        }, 30));
        return m_store.get();
    }

    QByteArray rawText(const QString& calendarId, const QString& uid) override
    {
        ECalClient* client = m_clientOf.value(calendarId);
        if (!client)
            return {};
        GSList* comps = nullptr;
        if (!e_cal_client_get_objects_for_uid_sync(client, uid.toUtf8().constData(), &comps, nullptr, nullptr))
            return {};
        QByteArray out;
        for (GSList* l = comps; l; l = l->next) {
            gchar* text = e_cal_component_get_as_string(E_CAL_COMPONENT(l->data));
            out += text;
            g_free(text);
        }
        g_slist_free_full(comps, g_object_unref);
        return out;
    }

    EdsCalendarStore* store() const { return m_store.get(); }
    ECalClient* clientOf(const QString& id) const { return m_clientOf.value(id); }

    static QString take(GError* error)
    {
        if (!error)
            return QStringLiteral("(no error given)");
        const QString text = QString::fromUtf8(error->message);
        g_error_free(error);
        return text;
    }

private:
    ESourceRegistry* m_registry = nullptr;
    QString m_error;
    std::vector<ESource*> m_sources;
    std::vector<ECalClient*> m_clients;
    QHash<QString, ECalClient*> m_clientOf;
    std::unique_ptr<EdsCalendarStore> m_store;
};

} // namespace tindral::test
