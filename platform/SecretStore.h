#pragma once

#include "SharedInstance.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tindral {

// Small secrets (tokens, client secrets, API keys) kept in the desktop's keyring through the
// Secret Service, never in the settings or any file of ours. Items are named by a service
// ("com.tindral.Tindral.analytics") and an account ("google.refreshToken").
//
// Every keyring call is asynchronous (an unlock prompt never blocks the panel); results come
// back on the main thread. A write-through cache keeps what this run has read or written, so
// callers that need a value at once read `cached()` after the first read.
//
// Without a Secret Service on the session bus reads find nothing and writes fail; nothing is
// ever written anywhere else.
class SecretStore : public QObject, public SharedInstance<SecretStore> {
    Q_OBJECT
public:
    using ReadDone = std::function<void(std::optional<QString>)>;
    using WriteDone = std::function<void(bool)>;

    explicit SecretStore(QObject* parent = nullptr);
    ~SecretStore() override;

    // The item of `account` under `service`, or nothing. Comes from the cache when this run
    // already knows the item (then `done` runs inside the call), else from the keyring (then
    // later, on the main thread). Reads of one item in flight together share one lookup.
    void read(const QString& service, const QString& account, ReadDone done);
    // Replaces the item in place with `value`; an empty value deletes it (deleting what is
    // not there succeeds). `done` (may be empty) hears whether the keyring took it. A failed
    // write leaves the item, and the cache, as they were.
    void write(const QString& service, const QString& account, const QString& value, WriteDone done = {});

    // What this run knows of an item: nothing when it has not been read or written yet;
    // otherwise the stored text, or nothing inside when there is no item.
    std::optional<std::optional<QString>> cached(const QString& service, const QString& account) const;

    // Forgets the cache, so the next read asks the keyring again.
    void forgetCache() { m_cache.clear(); }

    // The Secret Service store (libsecret) that the application uses.
    static SecretStore* createShared();

signals:
    // An item was written (or deleted) successfully.
    void changed(const QString& service, const QString& account);

protected:
    // The back end. Each must call its `done` exactly once, later, on the main thread.
    virtual void lookup(const QString& service, const QString& account, ReadDone done);
    virtual void store(const QString& service, const QString& account, const QString& value, WriteDone done);
    virtual void clear(const QString& service, const QString& account, WriteDone done);

private:
    static QString cacheKey(const QString& service, const QString& account);
    QHash<QString, std::optional<QString>> m_cache;
    QHash<QString, QList<ReadDone>> m_pendingReads;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The libsecret back end: schema "com.tindral.Tindral.Secret" with the attributes "service"
// and "account", items in the default collection.
class LibsecretStore : public SecretStore {
    Q_OBJECT
public:
    using SecretStore::SecretStore;
    ~LibsecretStore() override;

protected:
    void lookup(const QString& service, const QString& account, ReadDone done) override;
    void store(const QString& service, const QString& account, const QString& value, WriteDone done) override;
    void clear(const QString& service, const QString& account, WriteDone done) override;
};

} // namespace tindral
