#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The settings window's colours, light or dark as the desktop asks (its colour scheme, else
// the application palette), and its accent: the effective accent colour of now playing.
// Read again each time the window is shown (`refresh()`).
class SettingsTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor window READ window NOTIFY changed)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY changed)
    Q_PROPERTY(QColor group READ group NOTIFY changed)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor control READ control NOTIFY changed)
public:
    explicit SettingsTheme(QObject* parent = nullptr);

    bool isDark() const { return m_dark; }
    QColor accent() const { return m_accent; }
    QColor window() const { return m_dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xec, 0xec, 0xec); }
    QColor sidebar() const { return m_dark ? QColor(0x28, 0x28, 0x28) : QColor(0xe2, 0xe2, 0xe2); }
    QColor group() const { return m_dark ? QColor(0x2c, 0x2c, 0x2e) : QColor(0xff, 0xff, 0xff); }
    QColor separator() const { return m_dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 24); }
    QColor text() const { return m_dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1d, 0x1d, 0x1f); }
    QColor secondaryText() const { return m_dark ? QColor(0x98, 0x98, 0x9d) : QColor(0x6e, 0x6e, 0x73); }
    QColor fill() const { return m_dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 18); }
    QColor control() const { return m_dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xf6, 0xf6, 0xf6); }

    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    bool m_dark = false;
    QColor m_accent;
};

} // namespace tindral
