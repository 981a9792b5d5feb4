#pragma once

#include "platform/Scheduler.h"
#include "shell/ItemProvider.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tindral {

// What the home page wakes and asks for while it is shown. `standard()` wires the shared
// stores; tests give their own.
struct HomePageWork {
    using Then = std::function<void()>;

    // On appearing, in this order.
    std::function<void()> refreshPlayback;
    std::function<void()> recomputeQuickAccess;
    std::function<void()> startStats;            // one more viewer of the statistics sampler
    std::function<void()> startActivity;
    std::function<void(const QDateTime&)> evaluateWellness;
    // On disappearing: balances startStats.
    std::function<void()> stopStats;

    // The background task while the page is shown.
    std::function<void(Then)> requestCalendarAccess;
    std::function<void(Then)> requestReminderAccess;
    // Today's events and the coming days', each read again only when what was read of it
    // is older than the calendar store's last change (an opening of a settled panel reads
    // nothing, and publishes nothing again).
    std::function<void(const QDateTime&, Then)> readDay;
    // Once per appearance, with the calendar's events and the shelf as they are then.
    std::function<void(const QDateTime&)> refreshSuggestions;
    // Every 300 s: the week from the start of today, then the upcoming events.
    std::function<void(const QDateTime&, Then)> reloadCalendar;

    // The shelf: whether it takes drops ("vessaShelf"), and handing it a drop (false for
    // an empty one). The shelf reports each finished load through `onShelfLoaded`.
    std::function<bool()> shelfEnabled;
    std::function<bool(const QList<ItemProvider>&)> addToShelf;
    std::function<QMetaObject::Connection(QObject*, std::function<void(int added)>)> onShelfLoaded;

    static HomePageWork standard();
};

// The home page's work beside its layout: the appear and disappear work, the background
// task on the shared scheduler, the drops and the shelf toast.
//   HomePageController { id: home; shown: page.visible && !page.isDuvivMeasuring }
// `shown` true runs the appear work and starts the background task; false (or the page
// going away while shown) stops the statistics viewer again and ends the task.
class HomePageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString shelfToast READ shelfToast NOTIFY shelfToastChanged)
    Q_PROPERTY(bool shelfEnabled READ shelfEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool dropTargeted READ dropTargeted NOTIFY dropTargetedChanged)
    Q_PROPERTY(bool showStatusChips READ showStatusChips NOTIFY settingsChanged)
    Q_PROPERTY(bool showThought READ showThought NOTIFY settingsChanged)
    Q_PROPERTY(bool showTasks READ showTasks NOTIFY settingsChanged)
    Q_PROPERTY(bool showCPU READ showCPU NOTIFY settingsChanged)

public:
    static constexpr double kReloadInterval = 300;
    static constexpr double kToastSeconds = 2.5;
    static constexpr double kToastHoldSeconds = 3;
    static constexpr double kViewHoldSeconds = 2.5;

    explicit HomePageController(QObject* parent = nullptr);
    HomePageController(HomePageWork work, QObject* parent = nullptr);
    ~HomePageController() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    QString shelfToast() const { return m_toast; }
    bool shelfEnabled() const;
    bool dropTargeted() const { return m_dropTargeted; }
    bool showStatusChips() const;
    bool showThought() const;
    bool showTasks() const;
    bool showCPU() const;

    // The file of a QML type of a module ("Tindral/Tasks", "HomeTasksCard"), or an empty
    // address while that type is not built; the page leaves its place empty then.
    Q_INVOKABLE static QUrl componentUrl(const QString& module, const QString& type);

    // "Added to Shelf" for one, else "Added <n> items to Shelf".
    static QString toastText(int count);

    // A drag enters (true) or leaves (false) the page: targeted only while the shelf is on.
    Q_INVOKABLE void setDropHover(bool hovering);
    // A drop on the page: refused (false) while the shelf is off; otherwise handed to the
    // shelf as it is, and the toast follows with the number of items the shelf added.
    Q_INVOKABLE bool drop(const QList<QUrl>& urls, const QString& text);
    // A drop area's drag event, read as every drop of the notch reads it (files, links,
    // text, and raw data such as a picture).
    Q_INVOKABLE bool dropEvent(QObject* dragEvent);
    bool dropProviders(const QList<ItemProvider>& providers);
    // The toast's "View": no toast, and the shelf page held open 2.5 s.
    Q_INVOKABLE void viewShelf();
    void showShelfToast(int count);

signals:
    void shownChanged();
    void shelfToastChanged();
    void settingsChanged();
    void dropTargetedChanged();

private:
    void appear();
    void disappear();
    void startBackground();
    void scheduleReload();
    void reload();
    void shelfLoaded(int added);
    void setToast(const QString& text);

    HomePageWork m_work;
    bool m_shown = false;
    bool m_statsRunning = false;
    quint64 m_generation = 0;   // the running background task; a new value ends the old one
    bool m_inReloadLoop = false;
    ScheduledWork m_reload;
    QString m_toast;
    ScheduledWork m_toastTimer;
    bool m_dropTargeted = false;
    int m_pendingLoads = 0;
    QMetaObject::Connection m_shelfConnection;
    QMetaObject::Connection m_homeDropConnection;
    QMetaObject::Connection m_settingsConnection;
};

} // namespace tindral
