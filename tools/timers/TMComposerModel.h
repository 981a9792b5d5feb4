#pragma once

#include "platform/Scheduler.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The new-countdown composer's state: the amount on the wheel and its unit (remembered in
// the stored preferences "timersComposerValue" and "timersComposerUnit"), the name typed
// for the next timer, the preset chips, the end-time preview and the start button's
// checkmark. Starting emits `startRequested(seconds, title)`; the page adds the countdown.
class TMComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString unit READ unit NOTIFY unitChanged)
    Q_PROPERTY(bool seconds READ isSeconds NOTIFY unitChanged)
    Q_PROPERTY(QString unitText READ unitText NOTIFY unitChanged)
    Q_PROPERTY(int wheelCount READ wheelCount NOTIFY unitChanged)
    Q_PROPERTY(double totalSeconds READ totalSeconds NOTIFY valueChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(int confirmed READ confirmed NOTIFY confirmedChanged)
    Q_PROPERTY(bool showingCheck READ showingCheck NOTIFY showingCheckChanged)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    Q_PROPERTY(int selectedPreset READ selectedPreset NOTIFY valueChanged)
    Q_PROPERTY(QString unitTooltip READ unitTooltip NOTIFY unitChanged)
    Q_PROPERTY(QString unitAccessibleName READ unitAccessibleName NOTIFY unitChanged)
    Q_PROPERTY(QString startAccessibleName READ startAccessibleName NOTIFY valueChanged)
    Q_PROPERTY(QString endsText READ endsText NOTIFY endsTextChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    static inline const QString valueKey = QStringLiteral("timersComposerValue");
    static inline const QString unitKey = QStringLiteral("timersComposerUnit");
    static constexpr int defaultValue = 25;
    static constexpr double checkSeconds = 1.1;
    static constexpr double previewInterval = 15;

    explicit TMComposerModel(QObject* parent = nullptr);
    ~TMComposerModel() override;

    // The stored amount (a stored number held to 1 … the wheel's count, else 25) and unit (only "seconds" counts as
    // seconds; anything else is minutes and stays stored until the switch is used).
    int value() const;
    void setValue(int value);
    QString unit() const { return isSeconds() ? QStringLiteral("seconds") : QStringLiteral("minutes"); }
    bool isSeconds() const;
    QString unitText() const { return unitText(isSeconds()); }
    int wheelCount() const { return wheelCount(isSeconds()); }
    double totalSeconds() const { return double(value()) * (isSeconds() ? 1 : 60); }

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    int confirmed() const { return m_confirmed; }
    bool showingCheck() const { return m_showingCheck; }

    QVariantList presets() const;
    // The preset whose chip is filled (the unit is minutes and the value is a preset), else 0.
    int selectedPreset() const;
    QString unitTooltip() const;
    QString unitAccessibleName() const;
    QString startAccessibleName() const;
    // The clock time at which a countdown started now would end, in the locale's short form.
    QString endsText() const { return m_endsText; }
    // While shown the preview moves on every 15 s.
    bool active() const { return m_active; }
    void setActive(bool active);

    Q_INVOKABLE void toggleUnit();
    Q_INVOKABLE void pickPreset(int minutes);
    Q_INVOKABLE void startCountdown();

    static QString unitText(bool seconds) { return seconds ? QStringLiteral("secs") : QStringLiteral("mins"); }
    static int wheelCount(bool seconds) { return seconds ? 60 : 120; }
    // The title of a new countdown: the name trimmed, or "25 min timer" / "40 sec timer".
    static QString title(const QString& label, int value, bool seconds);

signals:
    void valueChanged();
    void unitChanged();
    void labelChanged();
    void confirmedChanged();
    void showingCheckChanged();
    void endsTextChanged();
    void activeChanged();
    void startRequested(double seconds, const QString& title);

private:
    void setUnitRaw(const QString& raw);
    void setShowingCheck(bool on);
    void updateEnds();
    void storeChanged(const QString& name);

    QString m_label;
    int m_confirmed = 0;
    bool m_showingCheck = false;
    bool m_active = false;
    QString m_endsText;
    ScheduledWork m_preview;
};

} // namespace tindral
