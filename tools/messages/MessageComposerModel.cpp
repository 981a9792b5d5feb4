/*
 * Puts the shared message store behind properties and actions that a QML page can bind to. Getters
 * read the store afresh and setters write to it, and the store's signals come back as
 * storeChanged, so the draft and its settings are never copied here. The model itself keeps only
 * the page's passing state: whether it is on screen, the moment after a send, and counters that
 * QML can watch. A press of the send button goes through pressSend() to stop() or submit(), and a
 * successful submit() schedules the notch to close. A one-second ticker refreshes the live status
 * while the page is showing and the banner has an end time.
 */
#include "MessageComposerModel.h"

#include "platform/CharacterViewer.h"
#include "platform/Diagnostics.h"
#include "platform/Haptics.h"
#include "platform/OutsideText.h"
#include "shell/LabelText.h"
#include "shell/ShellServices.h"

#include <QMetaObject>
#include <algorithm>

namespace tindral {

namespace {

// In seconds; also how long the button keeps its just-sent look.
constexpr double closeDelay = 0.65;
constexpr double focusDelay = 0.15;

struct EffectPresentation {
    MessageEffect effect;
    const char* title;
    const char* symbol;
};
// The table's order is the order QML receives. The strings are read as Latin-1, so other
// characters would come out garbled.
constexpr EffectPresentation effectPresentations[] = {
    {MessageEffect::scroll, "Scroll", "arrow.left"},
    {MessageEffect::wave, "Wave", "water.waves"},
    {MessageEffect::bounce, "Bounce", "arrow.up.and.down"},
    {MessageEffect::pulse, "Pulse", "waveform.path.ecg"},
    {MessageEffect::sparkle, "Sparkle", "sparkles"},
    {MessageEffect::rainbow, "Rainbow", "rainbow"},
};

struct SpeedPresentation {
    MessageSpeed speed;
    const char* title;
    const char* symbol;
};
constexpr SpeedPresentation speedPresentations[] = {
    {MessageSpeed::slow, "Slow", "tortoise.fill"},
    {MessageSpeed::normal, "Normal", "figure.walk"},
    {MessageSpeed::fast, "Fast", "hare.fill"},
};

// speeds() gives QML the enum's integer and it comes back through here, so slow and fast must keep
// the values 0 and 2. Any other number counts as normal.
MessageSpeed speedFrom(int raw)
{
    return raw == 0 ? MessageSpeed::slow : raw == 2 ? MessageSpeed::fast : MessageSpeed::normal;
}

} // namespace

MessageComposerModel::MessageComposerModel(QObject* parent) : QObject(parent), m_store(MessageStore::shared())
{
    // Five store signals share one notification, so a change to any of them makes QML read all the
    // storeChanged properties again.
    for (auto signal : {&MessageStore::draftChanged, &MessageStore::effectChanged, &MessageStore::speedChanged,
                        &MessageStore::durationChanged, &MessageStore::recentsChanged})
        connect(&m_store, signal, this, &MessageComposerModel::storeChanged);
    // Handled apart from the others because a new or ended banner also changes the status line and
    // may start or stop the ticker.
    connect(&m_store, &MessageStore::liveChanged, this, [this] {
        emit storeChanged();
        emit liveStatusChanged();
        updateTicker();
    });
}

MessageComposerModel::~MessageComposerModel()
{
    m_ticker.cancel();
    m_focusSoon.cancel();
}

QObject* MessageComposerModel::vm() const
{
    // Null once the view model has been destroyed, since the pointer is guarded.
    return m_vm.data();
}

void MessageComposerModel::setVm(QObject* vm)
{
    if (vm == m_vm)
        return;
    m_vm = vm;
    emit vmChanged();
}

void MessageComposerModel::setOffScreen(bool offScreen)
{
    if (offScreen == m_offScreen)
        return;
    m_offScreen = offScreen;
    // Becoming a measured copy must stop a ticker that is already running.
    updateTicker();
    emit offScreenChanged();
}

QString MessageComposerModel::draft() const
{
    return m_store.draft();
}

void MessageComposerModel::setDraft(const QString& draft)
{
    m_store.setDraft(draft);
}

QString MessageComposerModel::effect() const
{
    return messageEffectRawValue(m_store.effect());
}

void MessageComposerModel::setEffect(const QString& effect)
{
    // An unknown name is ignored and the store keeps its effect.
    if (auto e = messageEffectFromRawValue(effect))
        m_store.setEffect(*e);
}

int MessageComposerModel::speed() const
{
    return int(m_store.speed());
}

void MessageComposerModel::setSpeed(int speed)
{
    m_store.setSpeed(speedFrom(speed));
}

int MessageComposerModel::duration() const
{
    return int(m_store.duration());
}

void MessageComposerModel::setDuration(int seconds)
{
    // Negative values become 0, which is itself one of the offered durations.
    m_store.setDuration(std::max(0, seconds));
}

QString MessageComposerModel::durationLabel() const
{
    return messageDurationLabel(m_store.duration());
}

bool MessageComposerModel::trimmedEmpty() const
{
    return messageTrimmed(m_store.draft()).isEmpty();
}

QString MessageComposerModel::previewText() const
{
    const QString trimmed = singleLineText(messageTrimmed(m_store.draft()));
    // The placeholder also stands in for a draft of nothing but spaces, because the text is
    // trimmed first.
    return trimmed.isEmpty() ? QStringLiteral("Type something…") : trimmed;
}

QString MessageComposerModel::previewEffect() const
{
    // The placeholder always pulses, whatever effect is chosen; the choice itself is left alone.
    return trimmedEmpty() ? QStringLiteral("pulse") : effect();
}

bool MessageComposerModel::upToDate() const
{
    return m_store.isLiveUpToDate();
}

bool MessageComposerModel::hasLive() const
{
    return m_store.hasLive();
}

QString MessageComposerModel::liveId() const
{
    return m_store.live() ? m_store.live()->id.toString(QUuid::WithoutBraces) : QString();
}

QString MessageComposerModel::liveStatus() const
{
    if (!m_store.live())
        return QStringLiteral("Not on notch");
    return liveStatusLabel(*m_store.live(), Scheduler::shared().wallNow());
}

MessageComposerModel::SendState MessageComposerModel::sendState() const
{
    // Tested first so that the button confirms a send before it offers to stop the banner. The
    // live check comes last, which leaves "differs" to mean a banner is up but does not match what
    // is being edited.
    if (m_justSent)
        return SendState::justSent;
    if (upToDate())
        return SendState::upToDate;
    if (!hasLive())
        return SendState::noneLive;
    return SendState::differs;
}

QString MessageComposerModel::sendTitle() const
{
    switch (sendState()) {
    case SendState::justSent: return QStringLiteral("On the notch");
    case SendState::upToDate: return QStringLiteral("Stop banner");
    case SendState::noneLive: return QStringLiteral("Show on notch");
    case SendState::differs: return QStringLiteral("Update notch");
    }
    return {};
}

QString MessageComposerModel::sendColor() const
{
    switch (sendState()) {
    case SendState::justSent: return QStringLiteral("green");
    case SendState::upToDate: return QStringLiteral("red");
    default: return QStringLiteral("blue");
    }
}

QString MessageComposerModel::sendSymbol() const
{
    switch (sendState()) {
    case SendState::justSent: return QStringLiteral("checkmark");
    case SendState::upToDate: return QStringLiteral("stop.fill");
    default: return QStringLiteral("paperplane.fill");
    }
}

bool MessageComposerModel::sendShowsReturn() const
{
    const SendState s = sendState();
    return s == SendState::noneLive || s == SendState::differs;
}

QString MessageComposerModel::sendHelp() const
{
    return upToDate() ? QStringLiteral("Take the banner down")
                      : QStringLiteral("Close the notch and show this message (Return)");
}

int MessageComposerModel::characterCount() const
{
    return messageCharacterCount(m_store.draft());
}

double MessageComposerModel::counterProgress() const
{
    // Half the limit gives 0.5. A draft over the limit stays at 1, and the cast avoids integer
    // division.
    return std::min(1.0, double(characterCount()) / characterLimit());
}

QString MessageComposerModel::counterHelp() const
{
    return QStringLiteral("%1 of %2 characters").arg(characterCount()).arg(characterLimit());
}

QStringList MessageComposerModel::extraRecents() const
{
    const QStringList quick = quickTexts();
    QStringList out;
    // Drops recents that already have a quick chip, so no text is offered twice. The match is
    // exact and the store's order is kept.
    for (const QString& r : m_store.recents())
        if (!quick.contains(r))
            out.append(r);
    return out;
}

QStringList MessageComposerModel::quickTexts()
{
    return {QStringLiteral("On a call 📞"),     QStringLiteral("Focus mode 🎧"),
            QStringLiteral("Back in 5 \u2615\uFE0F"), QStringLiteral("Ship it 🚀"),
            QStringLiteral("Do not disturb 🌙"), QStringLiteral("Recording 🔴")};
}

QVariantList MessageComposerModel::durations()
{
    // In seconds, as setDuration() takes them.
    return {30, 60, 300, 900, 0};
}

QVariantList MessageComposerModel::effects()
{
    QVariantList out;
    // The effect value is the raw name that setEffect() accepts, so QML can pass it straight back.
    for (const EffectPresentation& e : effectPresentations)
        out.append(QVariantMap{{QStringLiteral("effect"), messageEffectRawValue(e.effect)},
                               {QStringLiteral("title"), QString::fromLatin1(e.title)},
                               {QStringLiteral("symbol"), QString::fromLatin1(e.symbol)}});
    return out;
}

QVariantList MessageComposerModel::speeds()
{
    QVariantList out;
    for (const SpeedPresentation& s : speedPresentations)
        out.append(QVariantMap{{QStringLiteral("speed"), int(s.speed)},
                               {QStringLiteral("title"), QString::fromLatin1(s.title)},
                               {QStringLiteral("symbol"), QString::fromLatin1(s.symbol)},
                               {QStringLiteral("help"), QString::fromLatin1(s.title) + QStringLiteral(" scroll")}});
    return out;
}

void MessageComposerModel::submit()
{
    if (!m_store.send()) {
        // A running count rather than a flag, so that each refusal in a row is a change QML can
        // react to.
        ++m_shake;
        emit shakeCountChanged();
        haptic(QStringLiteral("generic"));
        return;
    }
    haptic(QStringLiteral("levelChange"));
    ++m_sent;
    emit sentCountChanged();
    m_justSent = true;
    // m_justSent is not part of the store, so the model must announce the change itself for the
    // button to be read again.
    emit storeChanged();
    // Each send closes the notch once, 0.65 s later, through its window while that window
    // lives; the page may have gone by then.
    QPointer<QObject> vm = m_vm;
    QPointer<MessageComposerModel> self(this);
    // Scheduled without an owner, unlike the work in appear(), so the notch still closes if this
    // model is destroyed first. Both pointers are guarded because either object may be gone when
    // the time comes.
    Scheduler::shared().after(closeDelay, [vm, self] {
        // The method is looked up by name at run time, so the view model must offer an invokable
        // close() without arguments.
        if (vm)
            QMetaObject::invokeMethod(vm.data(), "close");
        if (self) {
            self->m_justSent = false;
            emit self->storeChanged();
        }
    });
}

void MessageComposerModel::pressSend()
{
    // For 0.65 s after a send a second press sends again, so a double click does not take down the
    // banner it has just put up.
    if (upToDate() && !m_justSent)
        stop();
    else
        submit();
}

void MessageComposerModel::stop()
{
    // Nothing is emitted here: the page hears of the change through the store's signals.
    m_store.stop();
}

void MessageComposerModel::pick(const QString& text)
{
    // Only fills the draft; nothing is sent until the user submits.
    m_store.setDraft(text);
    emit focusRequested();
}

void MessageComposerModel::forget(const QString& text)
{
    m_store.forget(text);
}

void MessageComposerModel::chooseEffect(const QString& effect)
{
    setEffect(effect);
    // The haptic belongs to the user's choice, so writing the effect property directly stays
    // silent.
    haptic(QStringLiteral("alignment"));
}

bool MessageComposerModel::escape()
{
    // Tests the draft untrimmed. False tells the caller that there was nothing to clear.
    if (m_store.draft().isEmpty())
        return false;
    m_store.setDraft(QString());
    return true;
}

void MessageComposerModel::fieldFocused()
{
    // A measured copy must not change which window is active.
    if (!m_offScreen)
        ShellServices::shared().activateDuvivWindowUnderMouse();
}

bool MessageComposerModel::isActive(const QString& text) const
{
    // Only the draft is trimmed: spaces around a quick text in the field still mark its chip, but
    // the chip's own text must come without them.
    return messageTrimmed(m_store.draft()) == text;
}

QString MessageComposerModel::display(const QString& text) const
{
    return singleLineLabel(text);
}

void MessageComposerModel::appear()
{
    if (m_offScreen)
        return;
    m_onScreen = true;
    updateTicker();
    // Appearing twice in quick succession leaves one pending focus request, not two.
    m_focusSoon.cancel();
    m_focusSoon = Scheduler::shared().after(focusDelay, this, [this] { emit focusRequested(); });
}

void MessageComposerModel::disappear()
{
    m_onScreen = false;
    // Without this a page left within 0.15 s would still ask for the focus.
    m_focusSoon.cancel();
    updateTicker();
}

bool MessageComposerModel::characterViewerAvailable() const
{
    return characterviewer::isAvailable();
}

void MessageComposerModel::openCharacterViewer()
{
    // The focus is requested before the picker starts, and stays requested if none can be started;
    // that failure is only logged.
    emit focusRequested();
    if (!characterviewer::open())
        diag::warning(QStringLiteral("Message: no character picker could be started"));
}

void MessageComposerModel::haptic(const QString& pattern)
{
    // Any name but the first two plays the alignment pattern, yet lastHaptic reports the name as
    // given.
    Haptics::shared().perform(pattern == QLatin1String("generic")       ? Haptics::Pattern::generic
                              : pattern == QLatin1String("levelChange") ? Haptics::Pattern::levelChange
                                                                        : Haptics::Pattern::alignment);
    ++m_haptics;
    // Stored before the signal, because the count and the name share one notification and are read
    // together.
    m_lastHaptic = pattern;
    emit hapticCountChanged();
}

void MessageComposerModel::updateTicker()
{
    // Called after each change to one of these conditions. If the ticker already runs and should
    // go on, neither branch acts, so its rhythm is not restarted.
    const bool ticking = m_onScreen && !m_offScreen && m_store.live() && m_store.live()->endsAt;
    if (ticking && !m_ticker.isActive())
        m_ticker = Scheduler::shared().every(1.0, 0.05, this, [this] { emit liveStatusChanged(); });
    else if (!ticking) {
        m_ticker.cancel();
        m_ticker = {};
    }
}

} // namespace tindral
