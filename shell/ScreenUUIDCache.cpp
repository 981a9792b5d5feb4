#include "ScreenUUIDCache.h"

#include <QUuid>

namespace tindral {

namespace {
// Namespace of the name-based display UUIDs; never change it, or every stored display
// identity ("preferred_screen_uuid") stops matching.
const QUuid kDisplayNamespace(QStringLiteral("d13dc722-fb30-44b8-b627-2ad16e2681ff"));
} // namespace

std::optional<QString> displayUUID(const ScreenDescription& screen)
{
    const QString manufacturer = screen.manufacturer.trimmed();
    const QString model = screen.model.trimmed();
    const QString serial = screen.serialNumber.trimmed();
    // Without a serial number two identical monitors differ only by the port they use.
    const QString distinguisher = serial.isEmpty() ? QStringLiteral("connector:") + screen.name.trimmed()
                                                   : QStringLiteral("serial:") + serial;
    if (manufacturer.isEmpty() && model.isEmpty() && serial.isEmpty() && screen.name.trimmed().isEmpty())
        return std::nullopt;
    // Unit separators keep "AB"+"C" apart from "A"+"BC".
    const QString name = manufacturer + QChar(0x1F) + model + QChar(0x1F) + distinguisher;
    return QUuid::createUuidV5(kDisplayNamespace, name).toString(QUuid::WithoutBraces).toUpper();
}

ScreenUUIDCache& ScreenUUIDCache::shared()
{
    static ScreenUUIDCache* cache = new ScreenUUIDCache();   // lives for the whole run
    return *cache;
}

ScreenUUIDCache::ScreenUUIDCache()
{
    attachIfNeeded();
    rebuild();
}

void ScreenUUIDCache::attachIfNeeded()
{
    ScreenProvider* current = &ScreenProvider::shared();
    if (m_provider == current)
        return;
    disconnect(m_connection);
    m_provider = current;
    m_connection = connect(current, &ScreenProvider::screensChanged, this, &ScreenUUIDCache::rebuild);
    m_builtGeneration = current->generation() - 1;   // whatever was built is stale
}

void ScreenUUIDCache::rebuild()
{
    attachIfNeeded();
    QHash<QString, ScreenDescription> map;
    for (const ScreenDescription& s : m_provider->screens()) {
        if (auto uuid = displayUUID(s))
            map.insert(*uuid, s);
    }
    m_cache = std::move(map);
    m_builtGeneration = m_provider->generation();
}

void ScreenUUIDCache::catchUp()
{
    attachIfNeeded();
    if (m_builtGeneration != m_provider->generation())
        rebuild();
}

void ScreenUUIDCache::resetForTesting()
{
    disconnect(m_connection);
    m_provider = nullptr;
    m_cache.clear();
    rebuild();
}

std::optional<ScreenDescription> ScreenUUIDCache::screen(const QString& uuid) const
{
    // Catching up with an announced change is not a rebuild on a miss: it happens whether
    // or not the UUID is known, and only when the provider has said the list changed.
    const_cast<ScreenUUIDCache*>(this)->catchUp();
    auto it = m_cache.constFind(uuid);
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<ScreenDescription> screenWithUUID(const QString& uuid)
{
    return ScreenUUIDCache::shared().screen(uuid);
}

} // namespace tindral
