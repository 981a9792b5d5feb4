// GLib's headers name struct members "signals": read them before Qt's keyword macros.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "SecretStore.h"

#include <QLoggingCategory>

namespace tindral {

namespace {
Q_LOGGING_CATEGORY(lcSecrets, "tindral.secrets")
}

SecretStore::SecretStore(QObject* parent) : QObject(parent) {}

SecretStore::~SecretStore()
{
    *m_alive = false;
}

SecretStore* SecretStore::createShared()
{
    return new LibsecretStore();
}

QString SecretStore::cacheKey(const QString& service, const QString& account)
{
    return service + QChar(u'\x1f') + account;
}

std::optional<std::optional<QString>> SecretStore::cached(const QString& service, const QString& account) const
{
    auto it = m_cache.constFind(cacheKey(service, account));
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

void SecretStore::read(const QString& service, const QString& account, ReadDone done)
{
    const QString key = cacheKey(service, account);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd()) {
        if (done)
            done(*it);
        return;
    }
    auto pending = m_pendingReads.find(key);
    if (pending != m_pendingReads.end()) {
        pending->append(std::move(done));
        return;
    }
    m_pendingReads.insert(key, {std::move(done)});
    std::weak_ptr<bool> alive = m_alive;
    lookup(service, account, [this, alive, key](std::optional<QString> value) {
        if (alive.expired())
            return;
        // A write that finished meanwhile knows better than this lookup.
        if (!m_cache.contains(key))
            m_cache.insert(key, value);
        const std::optional<QString> known = m_cache.value(key);
        const QList<ReadDone> waiting = m_pendingReads.take(key);
        for (const ReadDone& d : waiting)
            if (d)
                d(known);
    });
}

void SecretStore::write(const QString& service, const QString& account, const QString& value, WriteDone done)
{
    const QString key = cacheKey(service, account);
    std::weak_ptr<bool> alive = m_alive;
    auto finish = [this, alive, key, service, account, value, done = std::move(done)](bool ok) {
        if (alive.expired())
            return;
        if (ok) {
            m_cache.insert(key, value.isEmpty() ? std::nullopt : std::optional<QString>(value));
            emit changed(service, account);
        } else {
            // The names only: the value never reaches a log.
            qCWarning(lcSecrets) << "The keyring refused to" << (value.isEmpty() ? "delete" : "save") << "the item" << account
                                 << "of" << service;
        }
        if (done)
            done(ok);
    };
    if (value.isEmpty())
        clear(service, account, std::move(finish));
    else
        store(service, account, value, std::move(finish));
}

// The base keeps nothing anywhere: a store without a keyring.
void SecretStore::lookup(const QString&, const QString&, ReadDone done)
{
    QMetaObject::invokeMethod(this, [done] { done(std::nullopt); }, Qt::QueuedConnection);
}

void SecretStore::store(const QString&, const QString&, const QString&, WriteDone done)
{
    QMetaObject::invokeMethod(this, [done] { done(false); }, Qt::QueuedConnection);
}

void SecretStore::clear(const QString&, const QString&, WriteDone done)
{
    QMetaObject::invokeMethod(this, [done] { done(false); }, Qt::QueuedConnection);
}

// ---- libsecret ----

namespace {

const SecretSchema* tindralSchema()
{
    static const SecretSchema schema = {
        "com.tindral.Tindral.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// One call in flight: its callback, run once on the main thread (GLib's default context,
// which Qt's event loop runs).
template<typename Done>
struct Call {
    Done done;
};

} // namespace

LibsecretStore::~LibsecretStore() = default;

void LibsecretStore::lookup(const QString& service, const QString& account, ReadDone done)
{
    auto* call = new Call<ReadDone>{std::move(done)};
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    secret_password_lookup(
        tindralSchema(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call<ReadDone>> call(static_cast<Call<ReadDone>*>(data));
            GError* error = nullptr;
            gchar* password = secret_password_lookup_finish(result, &error);
            std::optional<QString> value;
            if (error) {
                qCInfo(lcSecrets) << "Keyring lookup failed:" << error->message;
                g_error_free(error);
            } else if (password) {
                const QByteArray bytes(password);
                // Bytes that are not UTF-8 read as no item.
                QString text = QString::fromUtf8(bytes);
                if (text.toUtf8() == bytes && !text.isEmpty())
                    value = text;
            }
            if (password)
                secret_password_free(password);
            call->done(value);
        },
        call, "service", s.constData(), "account", a.constData(), nullptr);
}

void LibsecretStore::store(const QString& service, const QString& account, const QString& value, WriteDone done)
{
    auto* call = new Call<WriteDone>{std::move(done)};
    const QByteArray s = service.toUtf8(), a = account.toUtf8(), v = value.toUtf8();
    const QByteArray label = QStringLiteral("Tindral: %1").arg(account).toUtf8();
    // Replaces an item with the same attributes in place: a failed save keeps the old one.
    secret_password_store(
        tindralSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), v.constData(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call<WriteDone>> call(static_cast<Call<WriteDone>*>(data));
            GError* error = nullptr;
            const bool ok = secret_password_store_finish(result, &error);
            if (error) {
                qCInfo(lcSecrets) << "Keyring save failed:" << error->message;
                g_error_free(error);
            }
            call->done(ok);
        },
        call, "service", s.constData(), "account", a.constData(), nullptr);
}

void LibsecretStore::clear(const QString& service, const QString& account, WriteDone done)
{
    auto* call = new Call<WriteDone>{std::move(done)};
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    secret_password_clear(
        tindralSchema(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call<WriteDone>> call(static_cast<Call<WriteDone>*>(data));
            GError* error = nullptr;
            secret_password_clear_finish(result, &error);
            // Nothing to delete is a success; a failure to reach the keyring is not.
            const bool ok = error == nullptr;
            if (error) {
                qCInfo(lcSecrets) << "Keyring delete failed:" << error->message;
                g_error_free(error);
            }
            call->done(ok);
        },
        call, "service", s.constData(), "account", a.constData(), nullptr);
}

} // namespace tindral
