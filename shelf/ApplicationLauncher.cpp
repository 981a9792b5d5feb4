// GIO's headers use a word Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "ApplicationLauncher.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace tindral {

namespace {

// Takes ownership: the error is freed here, so the caller must not touch it afterwards. The
// message is copied out first because it is freed along with the error.
QString takeError(GError* error)
{
    if (!error)
        return QStringLiteral("unknown error");
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

// Borrows `info`; the caller still has to release it. GIO may return null for the id, which
// becomes an empty string, and the list builders below drop such applications because launch and
// setDefault need an id.
LaunchableApp appFrom(GAppInfo* info)
{
    LaunchableApp app;
    app.id = QString::fromUtf8(g_app_info_get_id(info) ? g_app_info_get_id(info) : "");
    app.name = QString::fromUtf8(g_app_info_get_display_name(info) ? g_app_info_get_display_name(info) : "");
    // The icon belongs to `info` and is not released here, but its text form is a new string that
    // must be freed. Some icons have no text form, and then iconName stays empty.
    if (GIcon* icon = g_app_info_get_icon(info)) {
        gchar* text = g_icon_to_string(icon);
        if (text) {
            app.iconName = QString::fromUtf8(text);
            g_free(text);
        }
    }
    return app;
}

// Consumes the list: both the nodes and the references they hold are released before returning, so
// callers can pass a GIO result straight in.
QList<LaunchableApp> takeList(GList* list)
{
    QList<LaunchableApp> out;
    for (GList* l = list; l; l = l->next) {
        auto* info = G_APP_INFO(l->data);
        // An application hidden from menus still counts here as long as it has an id, whereas
        // allApplications leaves it out.
        if (!g_app_info_should_show(info) && !g_app_info_get_id(info))
            continue;
        LaunchableApp app = appFrom(info);
        if (!app.id.isEmpty() && !out.contains(app))
            out << app;
    }
    g_list_free_full(list, g_object_unref);
    return out;
}

} // namespace

ApplicationLauncher* ApplicationLauncher::createShared()
{
    return new GioApplicationLauncher();
}

QString GioApplicationLauncher::contentType(const QUrl& url) const
{
    if (!url.isValid())
        return {};
    // Anything but a local file is typed by its scheme alone, so an https link gives
    // "x-scheme-handler/https" without any network access.
    if (!url.isLocalFile())
        return url.scheme().isEmpty() ? QString() : QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    const QFileInfo info(url.toLocalFile());
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("inode/directory");
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    return mime.isValid() ? mime.name() : QString();
}

QList<LaunchableApp> GioApplicationLauncher::applicationsFor(const QString& contentType) const
{
    if (contentType.isEmpty())
        return {};
    const QByteArray type = contentType.toUtf8();
    QList<LaunchableApp> out = takeList(g_app_info_get_recommended_for_type(type.constData()));
    // The full list repeats the recommended ones, so only new entries are appended. Recommended A,
    // B and full list B, C, A give A, B, C. Equality covers id, name and icon.
    for (const LaunchableApp& app : takeList(g_app_info_get_all_for_type(type.constData())))
        if (!out.contains(app))
            out << app;
    return out;
}

QList<LaunchableApp> GioApplicationLauncher::recommendedFor(const QString& contentType) const
{
    if (contentType.isEmpty())
        return {};
    return takeList(g_app_info_get_recommended_for_type(contentType.toUtf8().constData()));
}

QList<LaunchableApp> GioApplicationLauncher::allApplications() const
{
    QList<LaunchableApp> out;
    GList* all = g_app_info_get_all();
    // The loop only borrows the entries; list and references are released together after it.
    for (GList* l = all; l; l = l->next) {
        auto* info = G_APP_INFO(l->data);
        if (!g_app_info_should_show(info))
            continue;
        LaunchableApp app = appFrom(info);
        if (!app.id.isEmpty() && !out.contains(app))
            out << app;
    }
    g_list_free_full(all, g_object_unref);
    // Sorted by the user's locale. Applications with the same name come in no fixed order.
    std::sort(out.begin(), out.end(), [](const LaunchableApp& a, const LaunchableApp& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return out;
}

std::optional<LaunchableApp> GioApplicationLauncher::defaultFor(const QString& contentType) const
{
    if (contentType.isEmpty())
        return std::nullopt;
    // FALSE means the default need not accept URIs. The result is a reference of our own, released
    // after copying.
    GAppInfo* info = g_app_info_get_default_for_type(contentType.toUtf8().constData(), FALSE);
    if (!info)
        return std::nullopt;
    LaunchableApp app = appFrom(info);
    g_object_unref(info);
    return app;
}

bool GioApplicationLauncher::launch(const QString& appId, const QList<QUrl>& urls, QString* error)
{
    GDesktopAppInfo* info = g_desktop_app_info_new(appId.toUtf8().constData());
    if (!info) {
        if (error)
            *error = QStringLiteral("No application ") + appId;
        return false;
    }
    // These byte arrays own the text that the GList points to, so they must outlive the launch
    // call. That is also why g_list_free below frees just the nodes.
    QList<QByteArray> encoded;
    GList* list = nullptr;
    for (const QUrl& url : urls)
        encoded << url.toEncoded();
    for (const QByteArray& e : encoded)
        list = g_list_append(list, const_cast<char*>(e.constData()));
    GError* gerror = nullptr;
    // The locations go in a single call; GIO itself may start several processes when the
    // application's Exec line takes one file at a time.
    const bool ok = g_app_info_launch_uris(G_APP_INFO(info), list, nullptr, &gerror);
    g_list_free(list);
    g_object_unref(info);
    // Each error is freed exactly once: by takeError when the caller wants the message, otherwise
    // by the branch below.
    if (!ok && error)
        *error = takeError(gerror);
    else if (gerror)
        g_error_free(gerror);
    return ok;
}

bool GioApplicationLauncher::openDefault(const QUrl& url, QString* error)
{
    GError* gerror = nullptr;
    // GIO expects a URI, so the encoded form is passed, with a space as %20, not the display text.
    const bool ok = g_app_info_launch_default_for_uri(url.toEncoded().constData(), nullptr, &gerror);
    if (!ok && error)
        *error = takeError(gerror);
    else if (gerror)
        g_error_free(gerror);
    return ok;
}

bool GioApplicationLauncher::setDefault(const QString& appId, const QString& contentType, QString* error)
{
    // The id is resolved first, so an unknown application leaves the current default unchanged.
    GDesktopAppInfo* info = g_desktop_app_info_new(appId.toUtf8().constData());
    if (!info) {
        if (error)
            *error = QStringLiteral("No application ") + appId;
        return false;
    }
    GError* gerror = nullptr;
    const bool ok = g_app_info_set_as_default_for_type(G_APP_INFO(info), contentType.toUtf8().constData(), &gerror);
    g_object_unref(info);
    if (!ok && error)
        *error = takeError(gerror);
    else if (gerror)
        g_error_free(gerror);
    return ok;
}

} // namespace tindral
