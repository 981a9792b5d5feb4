#pragma once

#include "platform/KeyboardShortcuts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The settings window's recorder of one global shortcut. Clicking starts recording; the
// next key press with Ctrl, Alt or Super (or a function key alone) becomes the name's
// combination; Escape cancels and Backspace (or Delete) clears the shortcut. While it
// records, the service registers no hot key, so every key reaches the recorder.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString label READ label NOTIFY nameChanged)
    Q_PROPERTY(QString combinationText READ combinationText NOTIFY combinationChanged)
    Q_PROPERTY(bool hasCombination READ hasCombination NOTIFY combinationChanged)
    Q_PROPERTY(bool recording READ isRecording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString displayText READ displayText NOTIFY displayTextChanged)
    QML_ELEMENT
public:
    explicit ShortcutRecorder(QObject* parent = nullptr);
    explicit ShortcutRecorder(KeyboardShortcuts& service, QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString label() const;
    QString combinationText() const;
    bool hasCombination() const;
    bool isRecording() const { return m_recording; }
    void setRecording(bool recording);
    // What the field shows: the combination, or a prompt.
    QString displayText() const;

    Q_INVOKABLE void startRecording() { setRecording(true); }
    Q_INVOKABLE void cancelRecording() { setRecording(false); }
    // Leaves the name without a combination.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void resetToDefault();
    // A key press of the focused field (Qt key code and modifiers). Returns whether the
    // recorder took it.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

signals:
    void nameChanged();
    void combinationChanged();
    void recordingChanged();
    void displayTextChanged();

private:
    KeyboardShortcuts& service() const;

    QPointer<KeyboardShortcuts> m_service;   // null: the shared service
    QString m_name;
    bool m_recording = false;
    QMetaObject::Connection m_connection;
};

} // namespace tindral
