/*
 * Turns key presses into a stored key combination for one named shortcut. Starting to record
 * suspends the shortcut service; handleKey then swallows lone modifiers, cancels, clears or
 * stores, and each of these endings goes through setRecording(false), which resumes the service.
 * The combination itself lives in the service, and the texts are read from it on demand.
 */
#include "ShortcutRecorder.h"

#include "GlobalShortcutNames.h"

namespace tindral {

ShortcutRecorder::ShortcutRecorder(QObject* parent) : QObject(parent) {}

ShortcutRecorder::ShortcutRecorder(KeyboardShortcuts& service, QObject* parent)
    : QObject(parent), m_service(&service)
{
}

ShortcutRecorder::~ShortcutRecorder()
{
    // A recorder destroyed in mid-recording would otherwise leave the service suspended with
    // nobody to resume it.
    if (m_recording)
        service().setSuspended(false);
}

KeyboardShortcuts& ShortcutRecorder::service() const
{
    return m_service ? *m_service : KeyboardShortcuts::shared();
}

void ShortcutRecorder::setName(const QString& name)
{
    if (name == m_name)
        return;
    // Ends a recording begun for the old name, so the next key can't land on the new one.
    setRecording(false);
    m_name = name;
    // The handler compares with the current m_name, so a connection left over from an earlier name
    // would announce each change twice.
    QObject::disconnect(m_connection);
    m_connection = connect(&service(), &KeyboardShortcuts::combinationChanged, this, [this](const QString& changed) {
        if (changed == m_name) {
            emit combinationChanged();
            emit displayTextChanged();
        }
    });
    emit nameChanged();
    emit combinationChanged();
    emit displayTextChanged();
}

QString ShortcutRecorder::label() const
{
    return shortcuts::recorderLabel(m_name);
}

QString ShortcutRecorder::combinationText() const
{
    return m_name.isEmpty() ? QString() : service().combination(m_name).text();
}

bool ShortcutRecorder::hasCombination() const
{
    return !combinationText().isEmpty();
}

void ShortcutRecorder::setRecording(bool recording)
{
    // Without a name there is nowhere to store a key, so recording doesn't start. The equality
    // test keeps suspend and resume calls paired.
    if (recording == m_recording || (recording && m_name.isEmpty()))
        return;
    m_recording = recording;
    service().setSuspended(recording);
    emit recordingChanged();
    emit displayTextChanged();
}

QString ShortcutRecorder::displayText() const
{
    if (m_recording)
        return QStringLiteral("Press Shortcut");
    const QString text = combinationText();
    return text.isEmpty() ? QStringLiteral("Record Shortcut") : text;
}

void ShortcutRecorder::clear()
{
    setRecording(false);
    if (!m_name.isEmpty())
        service().setCombination(m_name, KeyCombination{});
}

void ShortcutRecorder::resetToDefault()
{
    setRecording(false);
    if (!m_name.isEmpty())
        service().resetCombination(m_name);
}

bool ShortcutRecorder::handleKey(int key, int modifiers)
{
    if (!m_recording)
        return false;
    const auto k = Qt::Key(key);
    // Drops modifier bits that don't count, so the tests for no modifier below see only the
    // relevant ones.
    const Qt::KeyboardModifiers mods = Qt::KeyboardModifiers(modifiers) & KeyCombination::relevantModifiers();
    switch (k) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        return true;   // still waiting for the key itself
    default:
        break;
    }
    // Only the bare key cancels: Ctrl+Escape passes on and is recorded like other combinations.
    if (mods == Qt::NoModifier && k == Qt::Key_Escape) {
        setRecording(false);
        return true;
    }
    if (mods == Qt::NoModifier && (k == Qt::Key_Backspace || k == Qt::Key_Delete)) {
        clear();
        return true;
    }
    // F5 alone is accepted, while A or Shift+A is swallowed and recording goes on.
    const bool functionKey = k >= Qt::Key_F1 && k <= Qt::Key_F35;
    // Without Ctrl, Alt or Super a key would take away ordinary typing everywhere.
    if (!functionKey && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return true;
    // Copied first, because handlers of the signals from setRecording may change m_name.
    const QString name = m_name;
    setRecording(false);
    service().setCombination(name, KeyCombination(k, mods));
    return true;
}

} // namespace tindral
