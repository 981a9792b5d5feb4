#pragma once

#include "onboarding/ShortcutFormatter.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tindral {

// The finish page's tips: opening the notch (worded for "openDuvivOnHover"), dropping files,
// and the quick launcher's combination as it is now assigned (left out while the user has
// cleared it). A combination the service could not register (another application holds
// the key) is not promised: the tip says so and where to set another.
class FinishTips : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tips READ tips NOTIFY changed)
public:
    explicit FinishTips(QObject* parent = nullptr);
    // With a given layout and shortcut service (tests).
    FinishTips(std::unique_ptr<KeyboardLayout> layout, KeyboardShortcuts* service, QObject* parent = nullptr);
    ~FinishTips() override;

    struct Tip {
        QString symbol;
        QString title;
        QString detail;
    };
    QList<Tip> tipList() const;
    QVariantList tips() const;
    // The quick launcher tip's detail while its keys could not be registered.
    static QString unregisteredDetail(const QString& keys);

signals:
    void changed();

private:
    std::unique_ptr<KeyboardLayout> m_layout;
    KeyboardShortcuts* m_service;
    bool m_openOnHover = true;
};

} // namespace tindral
