#pragma once

#include "platform/Scheduler.h"
#include "settings/PaneModel.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The Analytics pane's rules: the DataFast key and its connection, the Google OAuth client
// (ID in the settings, secret in the keyring, read once each time the pane is shown and never
// kept anywhere else), the sign-in, and the GA4 and Search Console site pickers. A client is
// saved only when its secret, trimmed, is not empty; the secret is written to the keyring
// first and the client stored only once the keyring took it, so a refused write keeps the old
// client and says so. No client is built in.
class AnalyticsPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool dataFastConnected READ dataFastConnected NOTIFY stateChanged)
    Q_PROPERTY(QString dataFastSite READ dataFastSite NOTIFY stateChanged)
    Q_PROPERTY(QString dataFastKey READ dataFastKey WRITE setDataFastKey NOTIFY fieldsChanged)
    Q_PROPERTY(QString dataFastError READ dataFastError NOTIFY fieldsChanged)
    Q_PROPERTY(bool connecting READ isConnecting NOTIFY fieldsChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY fieldsChanged)
    Q_PROPERTY(QString clientID READ clientID WRITE setClientID NOTIFY fieldsChanged)
    Q_PROPERTY(QString clientSecret READ clientSecret WRITE setClientSecret NOTIFY fieldsChanged)
    Q_PROPERTY(QString clientIDPrompt READ clientIDPrompt NOTIFY stateChanged)
    Q_PROPERTY(bool canSaveClient READ canSaveClient NOTIFY fieldsChanged)
    Q_PROPERTY(QString saveClientText READ saveClientText NOTIFY fieldsChanged)
    Q_PROPERTY(QString clientError READ clientError NOTIFY fieldsChanged)
    Q_PROPERTY(bool builtInClientButtonShown READ builtInClientButtonShown NOTIFY changed)
    Q_PROPERTY(int googleStatus READ googleStatus NOTIFY stateChanged)
    Q_PROPERTY(bool canSignIn READ canSignIn NOTIFY stateChanged)
    Q_PROPERTY(QString accountText READ accountText NOTIFY changed)
    Q_PROPERTY(QString signInError READ signInError NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap ga4Picker READ ga4Picker NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap searchConsolePicker READ searchConsolePicker NOTIFY stateChanged)
public:
    static constexpr double kSavedFor = 1.5;
    static inline const QString kClientSuffix = QStringLiteral(".apps.googleusercontent.com");
    static inline const QString kSecretAccount = QStringLiteral("google.clientSecret");
    static inline const QString kSaveFailed = QStringLiteral("Couldn't save the client secret to the keyring");
    static inline const QString kConsoleCredentials = QStringLiteral("https://console.cloud.google.com/apis/credentials");

    explicit AnalyticsPaneModel(QObject* parent = nullptr);
    ~AnalyticsPaneModel() override;

    // Each showing fills the client fields again (the secret read once from the keyring) and
    // loads the site lists the store does not hold.
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    bool dataFastConnected() const;
    QString dataFastSite() const;
    QString dataFastKey() const { return m_dataFastKey; }
    void setDataFastKey(const QString& key);
    QString dataFastError() const { return m_dataFastError; }
    bool isConnecting() const { return m_connecting; }
    bool canConnect() const { return !m_connecting && !m_dataFastKey.isEmpty(); }
    Q_INVOKABLE void connectKey();
    Q_INVOKABLE void disconnectDataFast();
    Q_INVOKABLE void openDataFastDashboard();

    QString clientID() const { return m_clientID; }
    void setClientID(const QString& id);
    QString clientSecret() const { return m_clientSecret; }
    void setClientSecret(const QString& secret);
    QString clientIDPrompt() const;
    // The fields, trimmed, differ from the stored client.
    bool clientChanged() const;
    // No ID at all, or an ID of a desktop client with a secret that is not blank.
    bool clientValid() const;
    bool canSaveClient() const { return !m_saving && clientChanged() && clientValid(); }
    QString saveClientText() const { return m_saved ? QStringLiteral("Saved") : QStringLiteral("Save"); }
    QString clientError() const { return m_clientError; }
    Q_INVOKABLE void saveClient();
    bool builtInClientButtonShown() const { return !stringValue(QStringLiteral("googleClientID")).isEmpty(); }
    // Removes the stored client and its secret.
    Q_INVOKABLE void useBuiltInClient();
    Q_INVOKABLE void openCloudConsole();

    int googleStatus() const;
    bool canSignIn() const;
    QString accountText() const;
    // The sign-in's failure, hidden while a sign-in runs.
    QString signInError() const;
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void signOut();

    // A site picker: {state: "loading" | "message" | "picker", message, entries: [{id, text}],
    // index}. "Choose…" (id "") leads the entries while nothing is stored.
    QVariantMap ga4Picker() const { return picker(QStringLiteral("ga4"), QStringLiteral("ga4Property")); }
    QVariantMap searchConsolePicker() const { return picker(QStringLiteral("searchConsole"), QStringLiteral("gscSite")); }
    Q_INVOKABLE void chooseSite(const QString& provider, int index);
    Q_INVOKABLE void reloadSites();

    // The keyring item of the client secret as this showing read it.
    QString storedSecret() const { return m_storedSecret; }
    bool secretLoaded() const { return m_secretLoaded; }

signals:
    void shownChanged();
    void stateChanged();
    void fieldsChanged();

private:
    QVariantMap picker(const QString& provider, const QString& key) const;
    void storeChanged();
    QString secretService() const;

    bool m_shown = false;
    QString m_dataFastKey;
    QString m_dataFastError;
    bool m_connecting = false;
    QString m_clientID;
    QString m_clientSecret;
    QString m_storedSecret;
    bool m_secretLoaded = false;
    bool m_saved = false;
    bool m_saving = false;
    QString m_clientError;
    int m_lastStatus = 0;
    quint64 m_showing = 0;
    ScheduledWork m_savedReset;
    QMetaObject::Connection m_connection;
};

} // namespace tindral
