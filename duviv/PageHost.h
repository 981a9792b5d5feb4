#pragma once

#include "shell/DuvivViews.h"
#include "shell/VessaViewModel.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlComponent;
class QQmlContext;

namespace tindral {

// Builds the page of the open panel from the page table (PageRouter.h) and keeps it the
// size of this item:
//   PageHost { page: router.currentView; vm: panel.vm; darkMode: router.darkMode }
// A new `page` replaces the page item with a freshly built one (fresh view state). The
// page's root gets `vm`, `isDuvivMeasuring` (false), `darkMode` and its starting values,
// each only when it declares it; its context also carries `isDuvivMeasuring` for the
// items inside it.
//
// measure() reads the natural height (implicitHeight) a page reports at a given width. A
// page that declares `measuresInPlace: true` (its shown layout reports the height it needs,
// whatever it shows) is measured as it stands when it is the page shown at that width: laid
// out now, nothing built. Otherwise a second copy is built off screen (a hidden child, never
// drawn and never touching the shown page) with `isDuvivMeasuring` true, and dropped.
//
// When the panel opens on a page, or changes to one, that was built before or whose type was
// loaded ahead (see FeatureRegistry::loadAhead), the page is built over the frames that follow
// (the window's incubation), so the panel starts to grow, or the dock marks the page, at once;
// `pageArrived` is emitted when it is in place. Any other page is built at once.
// In a window, the shown page that does not measure in place is measured from a copy that is
// itself made over frames: measure() answers none meanwhile, and `pageArrived` is emitted again
// when the copy is ready, which the next measure() reads (laid out at the width asked) and drops.
//
// A page whose root declares `pageShown` (true as built, and never changed in a measuring
// copy) is kept built when the panel closes on it: hidden, its open popups closed, then
// `pageShown` set false, on which it does what it does when it goes (its model's
// disappear(), its timers and animations stopped). Opening again on it within
// kKeepClosedSeconds shows it again, nothing built: it is handed the current `vm`,
// `darkMode` and its row's starting values as a new build would be, then `pageShown` is set
// true, on which it does what a new build does as it arrives (its model's appear(), the
// resets of what every opening starts afresh). A kept page is destroyed hidden, told
// already (its Component.onDestruction checks `pageShown`). Opening on another page, or
// after that time, drops it and builds anew; a page without `pageShown` is never kept.
class PageHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(tindral::VessaViewModel* vm READ vm WRITE setVm NOTIFY vmChanged)
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY darkModeChanged)
    Q_PROPERTY(QQuickItem* pageItem READ pageItem NOTIFY pageItemChanged)
    Q_PROPERTY(bool isPlaceholder READ isPlaceholder NOTIFY pageItemChanged)
    Q_PROPERTY(double naturalHeight READ naturalHeight NOTIFY naturalHeightChanged)

public:
    // How long the compiled views of pages that were left are kept.
    static constexpr double kComponentKeepSeconds = 30;
    // How long a closed panel's page is kept built (when it declares `pageShown`).
    static constexpr double kKeepClosedSeconds = 12;
    // How long after start the pages registered to be prepared ahead are prepared; when a
    // page is shown then, they are prepared this long after none is.
    static constexpr double kPrepareAheadSeconds = 4;
    static constexpr double kPrepareAfterClosingSeconds = 2;
    // How long after start the types registered to be loaded ahead are loaded (on the engine's
    // loader thread: this thread only asks).
    static constexpr double kLoadAheadSeconds = 1;

    explicit PageHost(QQuickItem* parent = nullptr);
    ~PageHost() override;

    QString page() const { return m_page; }
    void setPage(const QString& raw);
    VessaViewModel* vm() const { return m_vm; }
    void setVm(VessaViewModel* vm);
    bool darkMode() const { return m_darkMode; }
    void setDarkMode(bool dark);

    QQuickItem* pageItem() const { return m_pageItem; }
    bool isPlaceholder() const { return m_isPlaceholder; }
    double naturalHeight() const;

    // The natural height of `view` laid out `width` wide: the shown page's own when it
    // measures in place, else an off-screen copy's with `isDuvivMeasuring` true; none when the
    // page cannot be built (no QML engine, a broken page file).
    std::optional<double> measure(DuvivViews view, double width);
    // The same from an off-screen copy, always.
    std::optional<double> measureCopy(DuvivViews view, double width);
    // How many copies have been built to be measured so far.
    int copiesBuilt() const { return m_copiesBuilt; }
    Q_INVOKABLE double measurePage(const QString& raw, double width);   // −1 for none
    // The pages prepared ahead so far (their off-screen copy built, compiled view kept).
    QList<DuvivViews> preparedPages() const { return m_preparedPages; }
    // The types loaded ahead, or prepared, that are loaded and ready to build.
    QList<QUrl> readyTypes() const;

    // Whether the shown page is still being built over the coming frames.
    bool isIncubating() const { return m_incubator != nullptr; }
    // Whether a copy of the shown page is being made, or is ready, to be measured.
    bool isMeasuringOverFrames() const { return m_measureIncubator != nullptr || m_measureCopy.item; }
    // The page kept built while the panel is closed, if any.
    QQuickItem* keptItem() const { return m_keptItem; }

signals:
    void pageChanged();
    void vmChanged();
    void darkModeChanged();
    void pageItemChanged();
    void naturalHeightChanged();
    // A page built over several frames (the panel opening) is in place.
    void pageArrived();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Built {
        QQuickItem* item = nullptr;
        QQmlContext* context = nullptr;
        bool placeholder = false;
        QUrl url;
    };
    Built build(DuvivViews view, bool measuring, QQuickItem* parent, double width);
    QVariantMap startingValues(DuvivViews view, const QString& type, bool measuring, double width) const;
    bool incubate(DuvivViews view);
    void incubated();
    void cancelIncubation();
    bool incubateMeasuringCopy(DuvivViews view, double width);
    void measuringCopyIncubated();
    void dropMeasuringCopy();
    QQmlComponent* componentFor(const QString& module, const QString& typeName);
    void rebuild(bool overFrames = false);
    void discardPage();
    bool keepPage(const QString& left);
    bool showKeptPage();
    void releaseKeptPage(bool trim);
    void scheduleComponentRelease();
    void releaseComponents();
    void layoutPage();
    void prepareAhead();
    void finishPreparing(DuvivViews view);
    void loadAhead();
    QQmlComponent* loadedAhead(const QUrl& url);

    QString m_page;
    QPointer<VessaViewModel> m_vm;
    bool m_darkMode = true;
    bool m_complete = false;
    bool m_measuring = false;
    QPointer<QQuickItem> m_pageItem;
    QPointer<QQmlContext> m_pageContext;
    bool m_isPlaceholder = false;
    QQuickItem* m_measureHolder = nullptr;
    QHash<QUrl, QQmlComponent*> m_components;
    QUrl m_pageUrl;   // the shown page's file
    ScheduledWork m_releaseComponents;
    // The page kept built while the panel is closed: its page, item, context and file.
    QString m_keptPage;
    QPointer<QQuickItem> m_keptItem;
    QPointer<QQmlContext> m_keptContext;
    QUrl m_keptUrl;
    ScheduledWork m_releaseKept;
    ScheduledWork m_prepareWork;
    bool m_prepareWhenClosed = false;
    ScheduledWork m_loadWork;
    // Compiled views kept for the pages prepared ahead (loaded in the background).
    QHash<QUrl, QQmlComponent*> m_prepared;
    QList<DuvivViews> m_preparedPages;
    int m_copiesBuilt = 0;
    // The names each page's root declares, learnt when it was first built: a page built
    // over frames is handed only those.
    QHash<QUrl, QSet<QByteArray>> m_declared;
    class Incubator;
    Incubator* m_incubator = nullptr;
    QQuickItem* m_incubationHolder = nullptr;
    // The copy of the shown page made over frames to be measured, and the copy once ready.
    Incubator* m_measureIncubator = nullptr;
    Built m_measureCopy;
    QSet<QUrl> m_copyFailed;   // pages whose copy could not be made over frames
};

} // namespace tindral
