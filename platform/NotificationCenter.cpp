#include "NotificationCenter.h"

#include <algorithm>

namespace tindral {

NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter centre;
    return centre;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const QObject* context, Handler handler,
                                              const QObject* sender)
{
    std::lock_guard lock(m_mutex);
    const quint64 id = m_next++;
    m_entries.push_back(Entry{id, name, QPointer<const QObject>(context), context != nullptr, sender,
                              std::make_shared<Handler>(std::move(handler))});
    return ObserverToken(id);
}

void NotificationCenter::removeObserver(const ObserverToken& token)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.id == token.id(); }),
                    m_entries.end());
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, {}, userInfo});
}

void NotificationCenter::post(const Notification& n)
{
    std::vector<std::pair<quint64, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(m_mutex);
        // Drop observers whose context has gone.
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [](const Entry& e) { return e.hasContext && !e.context; }),
                        m_entries.end());
        for (const Entry& e : m_entries) {
            if (!e.name.isEmpty() && e.name != n.name)
                continue;
            if (e.sender && e.sender != n.object)
                continue;
            targets.emplace_back(e.id, e.handler);
        }
    }
    for (auto& [id, handler] : targets) {
        // An earlier handler may have removed this observer.
        bool stillThere;
        {
            std::lock_guard lock(m_mutex);
            stillThere = std::any_of(m_entries.begin(), m_entries.end(), [&, id = id](const Entry& e) {
                return e.id == id && (!e.hasContext || e.context);
            });
        }
        if (stillThere)
            (*handler)(n);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.name == name && (!e.hasContext || e.context);
    }));
}

} // namespace tindral
