#pragma once

#include "settings/PaneModel.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The Shelf pane's rules: the share targets offered for "Quick Share Service" (asked for
// once per pane), each with its picture or, when it has none that decodes, the share symbol;
// the stored target among them ("Currently selected"), and "expandedDragDetectionChanged",
// posted on every change of that key while the pane is shown.
class ShelfPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList providers READ providers NOTIFY providersChanged)
    Q_PROPERTY(int providerIndex READ providerIndex NOTIFY providersChanged)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY providersChanged)
public:
    static inline const QString kFallbackSymbol = QStringLiteral("square.and.arrow.up");

    explicit ShelfPaneModel(QObject* parent = nullptr);
    ~ShelfPaneModel() override;

    // {id, image} of each offered target, in order; image is a data address, or empty when
    // the target has no picture that decodes.
    QVariantList providers() const { return m_providers; }
    // The stored target's place among them; -1 when it is not offered.
    int providerIndex() const;
    // The offered target whose id is stored (the first), or an empty map.
    QVariantMap selected() const;
    Q_INVOKABLE void chooseProvider(int index);

signals:
    void providersChanged();

protected:
    void keyChanged(const QString& key, const QVariant& value) override;

private:
    void readProviders();

    QVariantList m_providers;
    QMetaObject::Connection m_connection;
};

} // namespace tindral
