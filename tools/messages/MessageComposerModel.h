#pragma once

#include "platform/Scheduler.h"
#include "tools/messages/MessageStore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {



// The Message page's state and rules: the draft, effect, speed and duration edited in the
// message store, the send button's four states, the header's live status, the counter, the
// chips, and what a send does (the haptic, the "On the notch" moment, the notch closing
// 0.65 s later). The page's QML lays this out.
class MessageComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The view model of the page's notch window; the close after a send goes to it while the
    // window lives, never through a window that has gone.
    Q_PROPERTY(QObject* vm READ vm WRITE setVm NOTIFY vmChanged)
    // A measured copy of the page: shows, never ticks.
    Q_PROPERTY(bool offScreen READ offScreen WRITE setOffScreen NOTIFY offScreenChanged)

    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY storeChanged)
    Q_PROPERTY(QString effect READ effect WRITE setEffect NOTIFY storeChanged)
    Q_PROPERTY(int speed READ speed WRITE setSpeed NOTIFY storeChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY storeChanged)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY storeChanged)
    Q_PROPERTY(bool trimmedEmpty READ trimmedEmpty NOTIFY storeChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY storeChanged)
    Q_PROPERTY(QString previewEffect READ previewEffect NOTIFY storeChanged)
    Q_PROPERTY(bool upToDate READ upToDate NOTIFY storeChanged)
    Q_PROPERTY(bool hasLive READ hasLive NOTIFY storeChanged)
    Q_PROPERTY(QString liveId READ liveId NOTIFY storeChanged)
    Q_PROPERTY(QString liveStatus READ liveStatus NOTIFY liveStatusChanged)

    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY storeChanged)
    Q_PROPERTY(QString sendColor READ sendColor NOTIFY storeChanged)
    Q_PROPERTY(QString sendSymbol READ sendSymbol NOTIFY storeChanged)
    Q_PROPERTY(bool sendShowsReturn READ sendShowsReturn NOTIFY storeChanged)
    Q_PROPERTY(QString sendHelp READ sendHelp NOTIFY storeChanged)
    Q_PROPERTY(bool justSent READ justSent NOTIFY storeChanged)
    Q_PROPERTY(int sentCount READ sentCount NOTIFY sentCountChanged)
    Q_PROPERTY(int shakeCount READ shakeCount NOTIFY shakeCountChanged)
    Q_PROPERTY(int hapticCount READ hapticCount NOTIFY hapticCountChanged)
    Q_PROPERTY(QString lastHaptic READ lastHaptic NOTIFY hapticCountChanged)

    Q_PROPERTY(int characterCount READ characterCount NOTIFY storeChanged)
    Q_PROPERTY(int characterLimit READ characterLimit CONSTANT)
    Q_PROPERTY(int remaining READ remaining NOTIFY storeChanged)
    Q_PROPERTY(bool counterNear READ counterNear NOTIFY storeChanged)
    Q_PROPERTY(double counterProgress READ counterProgress NOTIFY storeChanged)
    Q_PROPERTY(QString counterHelp READ counterHelp NOTIFY storeChanged)

    Q_PROPERTY(QStringList extraRecents READ extraRecents NOTIFY storeChanged)
    Q_PROPERTY(QStringList quickTexts READ quickTexts CONSTANT)
    Q_PROPERTY(QVariantList durations READ durations CONSTANT)
    Q_PROPERTY(QVariantList effects READ effects CONSTANT)
    Q_PROPERTY(QVariantList speeds READ speeds CONSTANT)
    // The desktop's character picker; the emoji button hides when none is installed.
    Q_PROPERTY(bool characterViewerAvailable READ characterViewerAvailable CONSTANT)
public:
    explicit MessageComposerModel(QObject* parent = nullptr);
    ~MessageComposerModel() override;

    QObject* vm() const;
    void setVm(QObject* vm);
    bool offScreen() const { return m_offScreen; }
    void setOffScreen(bool offScreen);

    QString draft() const;
    void setDraft(const QString& draft);
    QString effect() const;
    void setEffect(const QString& effect);
    int speed() const;
    void setSpeed(int speed);
    int duration() const;
    void setDuration(int seconds);
    QString durationLabel() const;
    bool trimmedEmpty() const;
    QString previewText() const;
    QString previewEffect() const;
    bool upToDate() const;
    bool hasLive() const;
    QString liveId() const;
    QString liveStatus() const;

    enum class SendState { justSent, upToDate, noneLive, differs };
    SendState sendState() const;
    QString sendTitle() const;
    QString sendColor() const;
    QString sendSymbol() const;
    bool sendShowsReturn() const;
    QString sendHelp() const;
    bool justSent() const { return m_justSent; }
    int sentCount() const { return m_sent; }
    int shakeCount() const { return m_shake; }
    int hapticCount() const { return m_haptics; }
    QString lastHaptic() const { return m_lastHaptic; }

    int characterCount() const;
    int characterLimit() const { return messageCharacterLimit; }
    int remaining() const { return characterLimit() - characterCount(); }
    bool counterNear() const { return remaining() < 11; }
    double counterProgress() const;
    QString counterHelp() const;

    QStringList extraRecents() const;
    static QStringList quickTexts();
    static QVariantList durations();
    static QVariantList effects();
    static QVariantList speeds();
    bool characterViewerAvailable() const;

    // Return in the field, and the send button but while it reads "Stop banner": sends; a
    // refused send (a blank draft) shakes the input row.
    Q_INVOKABLE void submit();
    // The send button: stops an up-to-date banner, else submits.
    Q_INVOKABLE void pressSend();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void pick(const QString& text);
    Q_INVOKABLE void forget(const QString& text);
    Q_INVOKABLE void chooseEffect(const QString& effect);
    // Escape in the field: clears a draft that is not empty (spaces too) and reports it handled.
    Q_INVOKABLE bool escape();
    // The field took the keyboard focus: the window under the pointer becomes key.
    Q_INVOKABLE void fieldFocused();
    Q_INVOKABLE bool isActive(const QString& text) const;
    // A text as a chip shows it: one line, no control characters.
    Q_INVOKABLE QString display(const QString& text) const;
    Q_INVOKABLE QString durationText(int seconds) const { return messageDurationLabel(seconds); }
    // The emoji button: the field takes the focus and the desktop's character picker opens.
    Q_INVOKABLE void openCharacterViewer();
    // The page came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

signals:
    void vmChanged();
    void offScreenChanged();
    void storeChanged();
    void liveStatusChanged();
    void sentCountChanged();
    void shakeCountChanged();
    void hapticCountChanged();
    // The field should take the keyboard focus (after a chip pick, 0.15 s after appearing).
    void focusRequested();

private:
    void haptic(const QString& pattern);
    void updateTicker();

    MessageStore& m_store;
    QPointer<QObject> m_vm;
    bool m_offScreen = false;
    bool m_onScreen = false;
    bool m_justSent = false;
    int m_sent = 0;
    int m_shake = 0;
    int m_haptics = 0;
    QString m_lastHaptic;
    ScheduledWork m_ticker;
    ScheduledWork m_focusSoon;
};

} // namespace tindral
