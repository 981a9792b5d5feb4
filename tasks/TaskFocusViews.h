#pragma once

#include "shell/LiveActivityState.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The closed notch's focus countdown: the primary session's title, ring and time left at
// each second while `active`, and the colour scheme it forces.
class TaskFocusActivityModel : public LiveActivityState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(bool urgent READ urgent NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool darkScheme READ darkScheme NOTIFY changed)
    Q_PROPERTY(QString helpText READ helpText NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
public:
    explicit TaskFocusActivityModel(QObject* parent = nullptr);

    QString title() const { return m_title; }
    QString timerText() const { return m_timerText; }
    double progress() const { return m_progress; }
    bool expired() const { return m_expired; }
    bool urgent() const { return m_urgent; }
    bool paused() const { return m_paused; }
    bool darkScheme() const { return m_dark; }
    QString helpText() const { return m_help; }
    QString accessibleName() const { return m_accessible; }
    void refresh() override;

    // The ring's side in an activity `height` points high: height − 16, at least 0.
    Q_INVOKABLE static double ringSide(double height);

private:
    QString m_title;
    QString m_timerText;
    double m_progress = 0;
    bool m_expired = false;
    bool m_urgent = false;
    bool m_paused = false;
    bool m_dark = true;
    QString m_help;
    QString m_accessible;
};

// The task peek's text (`TaskFocusManager.peekText`) and its symbol.
class TaskPeekModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit TaskPeekModel(QObject* parent = nullptr);
    QString text() const;
    // "checklist" for an empty name.
    Q_INVOKABLE static QString symbolFor(const QString& icon);

signals:
    void textChanged();
};

// Colours of the focus views, by the session's state.
class TaskFocusStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The ring's arc: green when over, else gray when paused, else red when urgent, else orange.
    Q_INVOKABLE static QColor ringColor(bool expired, bool paused, bool urgent);
    // The countdown: gray when paused, else red when urgent, else the primary colour.
    Q_INVOKABLE static QColor countdownColor(bool paused, bool urgent, const QColor& primary);
    // A focused row's background: green 0.12 when over, else red 0.16 when urgent, else orange 0.1.
    Q_INVOKABLE static QColor rowBackground(bool expired, bool urgent);
};

} // namespace tindral

namespace tindral {

// The hand-off button's confirmation: `confirm` shows "Sent" and a check mark, and each
// click takes it away again 1.1 s later (a later click does not cancel an earlier reset).
class AgentHandoffButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)
public:
    static constexpr double kConfirmation = 1.1;
    explicit AgentHandoffButtonState(QObject* parent = nullptr) : QObject(parent) {}
    bool sent() const { return m_sent; }
    Q_INVOKABLE void confirm();

signals:
    void sentChanged();

private:
    void setSent(bool sent);
    bool m_sent = false;
};

} // namespace tindral
