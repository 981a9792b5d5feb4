#pragma once

#include "shell/DuvivViews.h"
#include "shell/SneakPeek.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "shell/ItemProvider.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// What every notch window shares: the page the open panel shows, how long the panel stays
// open by itself, the closed notch's sneak peek and expanding item, the preferred display,
// search-focus requests, the channels that carry dropped items to the shelf and the home
// page, a few stored interface preferences, and keeping the media-key interception in step
// with "hudReplacement". One shared instance; main thread only.
class VessaViewCoordinator : public QObject, public SharedInstance<VessaViewCoordinator> {
    Q_OBJECT

    Q_PROPERTY(QString currentView READ currentViewRaw WRITE setCurrentViewRaw NOTIFY currentViewChanged)
    Q_PROPERTY(QDateTime suppressAutoCloseUntil READ suppressAutoCloseUntil NOTIFY suppressAutoCloseUntilChanged)
    Q_PROPERTY(bool helloAnimationRunning READ helloAnimationRunning WRITE setHelloAnimationRunning NOTIFY helloAnimationRunningChanged)
    Q_PROPERTY(bool homeInnerScrollActive READ homeInnerScrollActive WRITE setHomeInnerScrollActive NOTIFY homeInnerScrollActiveChanged)

    // Stored preferences (plain preferences of the settings store).
    Q_PROPERTY(bool firstLaunch READ firstLaunch WRITE setFirstLaunch NOTIFY firstLaunchChanged)
    Q_PROPERTY(bool musicLiveActivityEnabled READ musicLiveActivityEnabled WRITE setMusicLiveActivityEnabled NOTIFY musicLiveActivityEnabledChanged)
    Q_PROPERTY(bool protoDockVertical READ protoDockVertical WRITE setProtoDockVertical NOTIFY protoDockVerticalChanged)
    Q_PROPERTY(bool protoDarkMode READ protoDarkMode WRITE setProtoDarkMode NOTIFY protoDarkModeChanged)
    Q_PROPERTY(bool alwaysShowTabs READ alwaysShowTabs WRITE setAlwaysShowTabs NOTIFY alwaysShowTabsChanged)
    Q_PROPERTY(bool openLastTabByDefault READ openLastTabByDefault WRITE setOpenLastTabByDefault NOTIFY openLastTabByDefaultChanged)
    // Empty text stands for none.
    Q_PROPERTY(QString preferredScreenUUID READ preferredScreenUUIDText WRITE setPreferredScreenUUIDText NOTIFY preferredScreenUUIDChanged)
    Q_PROPERTY(QString selectedScreenUUID READ selectedScreenUUID WRITE setSelectedScreenUUID NOTIFY selectedScreenUUIDChanged)

    // The sneak peek and the expanding item, member by member (types by case name).
    Q_PROPERTY(bool sneakPeekShow READ sneakPeekShow NOTIFY sneakPeekChanged)
    Q_PROPERTY(QString sneakPeekType READ sneakPeekTypeName NOTIFY sneakPeekChanged)
    Q_PROPERTY(double sneakPeekValue READ sneakPeekValue NOTIFY sneakPeekChanged)
    Q_PROPERTY(QString sneakPeekIcon READ sneakPeekIcon NOTIFY sneakPeekChanged)
    Q_PROPERTY(double sneakPeekDuration READ sneakPeekDuration NOTIFY sneakPeekDurationChanged)
    Q_PROPERTY(bool expandingViewShow READ expandingViewShow NOTIFY expandingViewChanged)
    Q_PROPERTY(QString expandingViewType READ expandingViewTypeName NOTIFY expandingViewChanged)
    Q_PROPERTY(double expandingViewValue READ expandingViewValue NOTIFY expandingViewChanged)
    Q_PROPERTY(QString expandingViewBrowser READ expandingViewBrowserName NOTIFY expandingViewChanged)

    Q_PROPERTY(QString focusSearchToken READ focusSearchTokenText NOTIFY focusSearchTokenChanged)
    Q_PROPERTY(bool pendingSearchFocus READ pendingSearchFocus WRITE setPendingSearchFocus NOTIFY pendingSearchFocusChanged)
    Q_PROPERTY(QDateTime filesLastVisible READ filesLastVisible WRITE setFilesLastVisible NOTIFY filesLastVisibleChanged)
    Q_PROPERTY(QRectF shelfShareFrame READ shelfShareFrame WRITE setShelfShareFrame NOTIFY shelfShareFrameChanged)
    Q_PROPERTY(QString clipboardFocusToken READ clipboardFocusTokenText NOTIFY clipboardFocusTokenChanged)
    Q_PROPERTY(bool headerSearchOpen READ headerSearchOpen WRITE setHeaderSearchOpen NOTIFY headerSearchOpenChanged)
    Q_PROPERTY(bool acceptsShelfDrops READ acceptsShelfDrops NOTIFY acceptsShelfDropsChanged)

public:
    // Builds the state: reads the stored preferences, migrates the old display preference,
    // picks the selected display, follows "hudReplacement" and the trust notification, and
    // starts the start-up task. The application uses shared(); tests make their own.
    explicit VessaViewCoordinator(QObject* parent = nullptr);
    ~VessaViewCoordinator() override;


    // Dates before anything: the value of the hold-open time and of filesLastVisible at creation.
    static QDateTime distantPast();

    // ---- page ----
    DuvivViews currentView() const { return m_currentView; }
    void setCurrentView(DuvivViews view);
    QString currentViewRaw() const { return m_currentView.rawValue(); }
    void setCurrentViewRaw(const QString& raw);   // unknown raw values are ignored

    // Switches to a page and holds the panel open for `seconds`; revenue and analytics
    // change nothing at all. A page other than home and the current one counts as a use
    // for the quick access tiles.
    void showView(DuvivViews view, double seconds);
    Q_INVOKABLE void showView(const QString& raw, double seconds);

    QDateTime suppressAutoCloseUntil() const { return m_suppressAutoCloseUntil; }
    void setSuppressAutoCloseUntil(const QDateTime& until);

    // The page a file drag arriving over the notch should show, or none to leave it alone.
    std::optional<DuvivViews> dropTargetView(bool duvivIsOpen) const;
    bool acceptsShelfDrops() const;
    // Delivers items dropped on the open notch; `point` is in the notch body's coordinates.
    // Whether the drop was taken: false when the current page takes nothing of it.
    bool routeShelfDrop(const QList<ItemProvider>& providers, QPointF point);
    Q_INVOKABLE bool routeShelfDrop(const QList<QUrl>& urls, const QString& text, QPointF point);

    // ---- search focus ----
    Q_INVOKABLE void openHeaderSearch();
    Q_INVOKABLE void focusHomeSearch();
    QUuid focusSearchToken() const { return m_focusSearchToken; }
    QString focusSearchTokenText() const { return m_focusSearchToken.toString(QUuid::WithoutBraces); }
    bool pendingSearchFocus() const { return m_pendingSearchFocus; }
    void setPendingSearchFocus(bool pending);
    QUuid clipboardFocusToken() const { return m_clipboardFocusToken; }
    QString clipboardFocusTokenText() const { return m_clipboardFocusToken.toString(QUuid::WithoutBraces); }
    // A new token: the clipboard page focuses its search field.
    Q_INVOKABLE void renewClipboardFocusToken();
    bool headerSearchOpen() const { return m_headerSearchOpen; }
    void setHeaderSearchOpen(bool open);

    // ---- flags ----
    bool helloAnimationRunning() const { return m_helloAnimationRunning; }
    void setHelloAnimationRunning(bool running);
    bool homeInnerScrollActive() const { return m_homeInnerScrollActive; }
    void setHomeInnerScrollActive(bool active);
    QDateTime filesLastVisible() const { return m_filesLastVisible; }
    void setFilesLastVisible(const QDateTime& when);
    // The file press page was just shown.
    Q_INVOKABLE void noteFilesVisible();
    QRectF shelfShareFrame() const { return m_shelfShareFrame; }
    void setShelfShareFrame(const QRectF& frame);

    // ---- stored preferences ----
    bool firstLaunch() const;
    void setFirstLaunch(bool value);
    bool musicLiveActivityEnabled() const;
    void setMusicLiveActivityEnabled(bool value);
    bool protoDockVertical() const;
    void setProtoDockVertical(bool value);
    bool protoDarkMode() const;
    void setProtoDarkMode(bool value);
    bool alwaysShowTabs() const;
    // Stores; turning it off also turns "openLastTabByDefault" off and, unless the shelf
    // holds items and "openShelfByDefault" is on, returns to home.
    void setAlwaysShowTabs(bool value);
    bool openLastTabByDefault() const;
    // Stores; turning it on turns "alwaysShowTabs" on.
    void setOpenLastTabByDefault(bool value);
    std::optional<QString> preferredScreenUUID() const;
    // Stores (none removes the key); a value becomes the selected display; then
    // "SelectedScreenChanged" is posted in every case.
    void setPreferredScreenUUID(const std::optional<QString>& uuid);
    QString preferredScreenUUIDText() const { return preferredScreenUUID().value_or(QString()); }
    void setPreferredScreenUUIDText(const QString& uuid);
    QString selectedScreenUUID() const { return m_selectedScreenUUID; }
    void setSelectedScreenUUID(const QString& uuid);

    // ---- sneak peek and expanding item ----
    const SneakPeek& sneakPeek() const { return m_sneakPeek; }
    // Stores and publishes the whole peek, then runs the peek observer: a shown peek is
    // dismissed sneakPeekDuration seconds later, a hidden one cancels the dismissal.
    void assignSneakPeek(const SneakPeek& peek);
    // Asks for the peek to be shown or hidden, subject to the Focus switch (music, battery,
    // download and wellness are dropped while it is on) and, for the level kinds, to
    // "hudReplacement". Sets sneakPeekDuration in every case; the change itself happens on
    // the next turn of the main loop.
    void toggleSneakPeek(bool status, SneakContentType type, double duration = 1.5, double value = 0,
                         const QString& icon = {});
    // Assigns show, type, value and icon one after the other, each through the observer;
    // no gates, and sneakPeekDuration is left as it is.
    void setSneakPeek(bool show, SneakContentType type, double value, const QString& icon);
    // Replaces the pending dismissal by one `seconds` from now.
    void scheduleSneakPeekDismissal(double seconds);
    double sneakPeekDuration() const { return m_sneakPeekDuration; }
    void setSneakPeekDuration(double seconds);

    const ExpandedItem& expandingView() const { return m_expandingView; }
    // Stores and publishes, then runs the observer: a shown item collapses after 3 s
    // (2 s for download), keeping its type.
    void assignExpandingView(const ExpandedItem& item);
    // Asks for the item to be shown or hidden (Focus switch gate as for the peek); the
    // change happens on the next turn.
    void toggleExpandingView(bool status, SneakContentType type, double value = 0,
                             BrowserType browser = BrowserType::chromium);

    bool sneakPeekShow() const { return m_sneakPeek.show; }
    QString sneakPeekTypeName() const { return caseName(m_sneakPeek.type); }
    double sneakPeekValue() const { return m_sneakPeek.value; }
    QString sneakPeekIcon() const { return m_sneakPeek.icon; }
    bool expandingViewShow() const { return m_expandingView.show; }
    QString expandingViewTypeName() const { return caseName(m_expandingView.type); }
    double expandingViewValue() const { return m_expandingView.value; }
    QString expandingViewBrowserName() const { return caseName(m_expandingView.browser); }

    // Stored-preference keys.
    static constexpr const char* firstLaunchKey = "firstLaunch";
    static constexpr const char* musicLiveActivityEnabledKey = "musicLiveActivityEnabled";
    static constexpr const char* protoDockVerticalKey = "protoDockVertical";
    static constexpr const char* protoDarkModeKey = "protoDarkMode";
    static constexpr const char* alwaysShowTabsKey = "alwaysShowTabs";
    static constexpr const char* openLastTabByDefaultKey = "openLastTabByDefault";
    static constexpr const char* preferredScreenUUIDKey = "preferred_screen_uuid";
    static constexpr const char* legacyPreferredScreenNameKey = "preferred_screen_name";

signals:
    void currentViewChanged();
    void suppressAutoCloseUntilChanged();
    void helloAnimationRunningChanged();
    void homeInnerScrollActiveChanged();
    void firstLaunchChanged();
    void musicLiveActivityEnabledChanged();
    void protoDockVerticalChanged();
    void protoDarkModeChanged();
    void alwaysShowTabsChanged();
    void openLastTabByDefaultChanged();
    void preferredScreenUUIDChanged();
    void selectedScreenUUIDChanged();
    void sneakPeekChanged();
    void sneakPeekDurationChanged();
    void expandingViewChanged();
    void focusSearchTokenChanged();
    void pendingSearchFocusChanged();
    void filesLastVisibleChanged();
    void shelfShareFrameChanged();
    void clipboardFocusTokenChanged();
    void headerSearchOpenChanged();
    void acceptsShelfDropsChanged();

    // Items dropped on the shelf page's share zone, for that zone to share.
    void shelfShareDropped(const QList<tindral::ItemProvider>& providers);
    // The number of items dropped on the home page into the shelf.
    void homeShelfDropped(int count);

private:
    struct PendingTask {
        ScheduledWork work;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
        void cancel()
        {
            work.cancel();
            *cancelled = true;
        }
    };

    // Assigns show, type, value and browser one after the other, each through the observer.
    void setExpandingViewMembers(bool show, SneakContentType type, double value, BrowserType browser);
    void migrateDisplayPreference();
    void installHudReplacementFollowers();
    void followHudReplacement(bool on);
    void runStartupTask();
    void requestSearchFocus(const std::function<void()>& change);
    void setBoolPreference(const char* key, bool value);
    void emitPreferenceChanged(const QString& key);
    void runOnMain(std::function<void()> work);

    DuvivViews m_currentView = DuvivViews::home;
    QDateTime m_suppressAutoCloseUntil;
    bool m_helloAnimationRunning = false;
    bool m_homeInnerScrollActive = false;
    std::optional<PendingTask> m_hudEnableTask;
    QString m_selectedScreenUUID;
    ObserverToken m_accessibilityObserver;
    QMetaObject::Connection m_hudReplacementSubscription;

    double m_sneakPeekDuration = 1.5;
    ScheduledWork m_sneakPeekTask;
    SneakPeek m_sneakPeek;
    ScheduledWork m_expandingViewTask;
    ExpandedItem m_expandingView;

    QUuid m_focusSearchToken = QUuid::createUuid();
    bool m_pendingSearchFocus = false;
    QDateTime m_filesLastVisible;
    QRectF m_shelfShareFrame;
    QUuid m_clipboardFocusToken = QUuid::createUuid();
    bool m_headerSearchOpen = false;
};

// QML's VessaViewCoordinator singleton: always the shared instance (never one of its own).
struct VessaViewCoordinatorForeign {
    Q_GADGET
    QML_FOREIGN(tindral::VessaViewCoordinator)
    QML_NAMED_ELEMENT(VessaViewCoordinator)
    QML_SINGLETON
public:
    static VessaViewCoordinator* create(QQmlEngine*, QJSEngine*);
};

} // namespace tindral
