/*
 * Keeps a list of share targets ready for display and ties it to the stored choice. The service's
 * observer calls readProviders(), which rebuilds the list and signals only on a real difference.
 * The selection is not cached: providerIndex() looks up the stored id each time, and selected()
 * builds on it.
 */
#include "ShelfPaneModel.h"

#include "platform/NotificationCenter.h"
#include "shell/SettingsServices.h"

#include <QImage>

namespace tindral {

namespace {
// A picture larger than this is not a share target's icon.
constexpr qsizetype kMaxImageBytes = 1 << 20;
}

ShelfPaneModel::ShelfPaneModel(QObject* parent)
    : PaneModel({QStringLiteral("quickShareProvider"), QStringLiteral("expandedDragDetection")}, parent)
{
    SettingsServices& services = SettingsServices::shared();
    // Observing comes before the refresh, so that its result cannot arrive unnoticed; the read in
    // between shows what the service already holds.
    m_connection = services.observeShareProviders(this, [this] { readProviders(); });
    readProviders();
    services.refreshShareProviders();
}

ShelfPaneModel::~ShelfPaneModel()
{
    disconnect(m_connection);
}

void ShelfPaneModel::readProviders()
{
    QVariantList list;
    for (const SettingsShareProvider& p : SettingsServices::shared().shareProviders()) {
        QString image;
        // The limit is inclusive: 1048576 bytes still pass, one more leaves the image empty. The
        // target itself stays in the list either way.
        if (!p.imageData.isEmpty() && p.imageData.size() <= kMaxImageBytes) {
            // Decoding is only a test; the original bytes are what gets encoded.
            QImage decoded;
            if (decoded.loadFromData(p.imageData) && !decoded.isNull())
                image = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(p.imageData.toBase64());
        }
        list.append(QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("image"), image}});
    }
    if (list == m_providers)
        return;
    m_providers = list;
    emit providersChanged();
}

int ShelfPaneModel::providerIndex() const
{
    const QString stored = stringValue(QStringLiteral("quickShareProvider"));
    for (int i = 0; i < m_providers.size(); ++i)
        if (m_providers.at(i).toMap().value(QStringLiteral("id")).toString() == stored)
            return i;
    return -1;
}

QVariantMap ShelfPaneModel::selected() const
{
    const int i = providerIndex();
    return i < 0 ? QVariantMap() : m_providers.at(i).toMap();
}

void ShelfPaneModel::chooseProvider(int index)
{
    // An index from a list that has since shrunk is ignored.
    if (index < 0 || index >= m_providers.size())
        return;
    setValue(QStringLiteral("quickShareProvider"), m_providers.at(index).toMap().value(QStringLiteral("id")));
}

void ShelfPaneModel::keyChanged(const QString& key, const QVariant&)
{
    // The index and the selected target share the providersChanged signal, so a new stored id must
    // raise it although the list is the same.
    if (key == QLatin1String("expandedDragDetection"))
        NotificationCenter::shared().post(QStringLiteral("expandedDragDetectionChanged"));
    else if (key == QLatin1String("quickShareProvider"))
        emit providersChanged();
}

} // namespace tindral
