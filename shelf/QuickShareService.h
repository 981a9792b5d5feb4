#pragma once

#include "platform/SharedInstance.h"
#include "shell/ItemProvider.h"
#include "shelf/ShareProvider.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tindral {

// One offered share target as the settings and the share tile know it. Equal only when all
// three fields are.
struct QuickShareProvider {
    QString id;
    std::optional<QByteArray> imageData;
    bool supportsRawText = false;
    bool operator==(const QuickShareProvider&) const = default;

    static QuickShareProvider systemShareMenu() { return {QStringLiteral("System Share Menu"), std::nullopt, true}; }
};

// Shares files, links and texts through the target chosen in advance (the setting
// "quickShareProvider"): a target it knows and that takes the items is performed at once;
// anything else, "System Share Menu" among them, goes through our picker at the anchor.
// Keeps file access open and the notch open (a share session) until the share ends. Main
// thread only.
class QuickShareService : public QObject, public SharedInstance<QuickShareService> {
    Q_OBJECT
    Q_PROPERTY(bool isPickerOpen READ isPickerOpen NOTIFY isPickerOpenChanged)
public:
    // Asks for the files to share; empty when cancelled. Runs modally.
    using ChooseFiles = std::function<QStringList(const QString& title, const QString& message)>;

    QuickShareService(QList<ShareBackendPtr> backends, std::shared_ptr<SharePicker> picker, ChooseFiles chooseFiles,
                      QObject* parent = nullptr);
    ~QuickShareService() override;
    // The application's: the desktop's back ends, a menu picker, a non-native file dialog;
    // its first refresh starts on the next turn of the loop.
    static QuickShareService* createShared();

    static inline const QString kProbeURL = QStringLiteral("https://example.com/");
    static inline const QString kProbeText = QStringLiteral("Test Text");
    static constexpr double kProbeTimeout = 2.0;

    const QList<QuickShareProvider>& availableProviders() const { return m_providers; }
    void setAvailableProviders(QList<QuickShareProvider> providers);
    bool isPickerOpen() const { return m_pickerOpen; }

    // Rebuilds the offered targets with a new finder; `done` runs after the list changed.
    void refreshProviders(std::function<void()> done = {});
    // The target behind an offered id, when a refresh found one.
    ShareProviderPtr cachedService(const QString& id) const { return m_cachedServices.value(id); }

    void pickFilesAndShare(const QuickShareProvider& provider, const std::optional<ShareAnchor>& anchor);

    // Returns once the target was started or the picker shown; the session (null when
    // nothing was shared) ends later.
    SharingSession share(const ShareItems& items, const QuickShareProvider& provider,
                         const std::optional<ShareAnchor>& anchor);
    void stopSharingAccess();
    // Our picker for a begun session: the targets that take the items; the choice performs.
    void presentPicker(const ShareItems& items, const SharingSession& session, const ShareAnchor& anchor);
    const QList<QUrl>& sharingAccessingURLs() const { return m_accessingURLs; }
    const SharingSession& lifecycleDelegate() const { return m_lifecycleDelegate; }

    // A drop on the share tile: links and files as locations, the first text alone (as a
    // ".txt" in the temporary storage when the target takes no text); raw data written
    // there first. Files made for the share are deleted once its session has ended and no
    // program of the target still reads them.
    void shareDroppedItems(const QList<ItemProvider>& providers, const QuickShareProvider& provider,
                           const std::optional<ShareAnchor>& anchor);
    // The location of the shelf file item whose file is `url`'s, resolved from its bookmark
    // (stale bookmarks met on the way are refreshed in the shelf).
    std::optional<QUrl> resolveShelfURL(const QUrl& url);

    // The "AirDrop" provider when offered, else the first, else "System Share Menu".
    static QuickShareProvider defaultProvider();

signals:
    void availableProvidersChanged();
    void isPickerOpenChanged();

private:
    void setPickerOpen(bool open);
    void deleteWhenDone(const SharingSession& session, const QString& path);

    QList<ShareBackendPtr> m_backends;
    std::shared_ptr<SharePicker> m_picker;
    ChooseFiles m_chooseFiles;
    QList<QuickShareProvider> m_providers;
    QHash<QString, ShareProviderPtr> m_cachedServices;
    QList<ShareProviderPtr> m_services;   // the latest refresh's, in order
    bool m_pickerOpen = false;
    QList<QUrl> m_accessingURLs;
    SharingSession m_lifecycleDelegate;
};

} // namespace tindral
