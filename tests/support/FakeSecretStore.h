#pragma once

#include "platform/SecretStore.h"

#include <QMap>

namespace tindral {

// A keyring in memory. Answers on the next turn of the event loop, like the real one.
// `failWrites` makes every save and delete fail and leaves the items as they were.
class FakeSecretStore : public SecretStore {
public:
    QMap<QPair<QString, QString>, QString> items;
    bool failWrites = false;
    int lookups = 0;
    int writes = 0;

    class Installed;

protected:
    void lookup(const QString& service, const QString& account, ReadDone done) override
    {
        ++lookups;
        auto it = items.constFind({service, account});
        std::optional<QString> value = it == items.constEnd() ? std::nullopt : std::optional<QString>(*it);
        QMetaObject::invokeMethod(this, [done, value] { done(value); }, Qt::QueuedConnection);
    }
    void store(const QString& service, const QString& account, const QString& value, WriteDone done) override
    {
        ++writes;
        if (!failWrites)
            items.insert({service, account}, value);
        QMetaObject::invokeMethod(this, [done, ok = !failWrites] { done(ok); }, Qt::QueuedConnection);
    }
    void clear(const QString& service, const QString& account, WriteDone done) override
    {
        ++writes;
        if (!failWrites)
            items.remove({service, account});
        QMetaObject::invokeMethod(this, [done, ok = !failWrites] { done(ok); }, Qt::QueuedConnection);
    }
};

class FakeSecretStore::Installed : public FakeSecretStore {
public:
    Installed() { SecretStore::setShared(this); }
    ~Installed() override { SecretStore::setShared(nullptr); }
};

} // namespace tindral
