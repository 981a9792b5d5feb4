#pragma once

#include "platform/SharedInstance.h"

#include <QColor>
#include <QDBusMessage>
#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace tindral {

// The look of the onboarding pages and of the pages built from their pieces (the music source
// picker): dark or light from the desktop's colour scheme as the XDG settings portal publishes
// it ("org.freedesktop.appearance" "color-scheme": 1 prefers dark, 2 prefers light), else the
// application palette. The portal is asked once without waiting; its answer and later changes
// move every such page over. Colours follow from the scheme. The shared instance listens to
// the portal except under tests; QML reaches it as the OnboardingAppearance singleton.
class OnboardingAppearance : public QObject, public SharedInstance<OnboardingAppearance> {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor brandBlue READ brandBlue NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
public:
    // `listen`: ask the portal and follow its changes (false in tests).
    explicit OnboardingAppearance(bool listen = true, QObject* parent = nullptr);

    // The portal's value (0 no preference, 1 dark, 2 light), applied as the portal gives it.
    void setPortalScheme(std::optional<uint> scheme);
    // Overrides everything (the renders of both looks); nullopt gives the choice back.
    void setDark(std::optional<bool> dark);
    static OnboardingAppearance* createShared();

    bool dark() const;
    static QColor brandBlue(bool dark);
    QColor brandBlue() const { return brandBlue(dark()); }
    QColor primary() const;
    QColor secondary() const;
    QColor tertiary() const;
    QColor background() const;
    QColor green() const;
    // `color` at `opacity` times its own alpha.
    Q_INVOKABLE QColor fade(const QColor& color, double opacity) const;

signals:
    void changed();

private slots:
    // The portal's SettingChanged(s group, s key, v value), taken as the whole message: Qt's
    // bus refuses to connect a signal to a slot whose parameter is a variant.
    void portalSettingChanged(const QDBusMessage& message);

private:
    std::optional<uint> m_portalScheme;
    std::optional<bool> m_forced;
};

// QML's OnboardingAppearance singleton: always the shared instance.
struct OnboardingAppearanceForeign {
    Q_GADGET
    QML_FOREIGN(tindral::OnboardingAppearance)
    QML_NAMED_ELEMENT(OnboardingAppearance)
    QML_SINGLETON
public:
    static OnboardingAppearance* create(QQmlEngine*, QJSEngine*);
};

} // namespace tindral
