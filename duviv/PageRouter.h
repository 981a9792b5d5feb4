#pragma once

#include "shell/DuvivStates.h"
#include "shell/DuvivViews.h"
#include "shell/SettingsEnums.h"
#include "shell/SneakPeek.h"
#include "shell/VessaViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// ---- the page table ------------------------------------------------------------------
//
// Every page of the open panel is registered by its feature (shell/FeatureRegistry.h): a
// QML file of the feature's module named after its view (TimersView.qml …). A page that
// does not exist yet is drawn by PagePlaceholder.qml with the page's title and symbol. A
// page's root item takes, when it declares them:
//   vm                the window's VessaViewModel
//   isDuvivMeasuring  true only in the off-screen copy the panel measures
//   darkMode          the colour scheme of the page area (follows "protoDarkMode")
//   pageShown         true as built; false while the page is kept hidden with the panel
//                     closed, true again when shown (see PageHost.h)
// and the starting values of its row below (fresh for every build of the page). Its
// `implicitHeight` is its natural height at the width it is given; the panel fits its
// height to it. The shared stores are the pages' own business (their singletons).
struct PageRoute {
    DuvivViews view;
    QString module;         // QML module path of the page ("Tindral/Timers")
    QString component;      // QML type name of the page
    bool scrollable = false;
    QVariantMap properties; // starting values of the page's own state
};

// The registered row of `view` (empty for a page nobody registered); values that depend on
// the moment (the calendar's date) are taken now.
PageRoute pageRoute(DuvivViews view);

// The QML type that stands in for pages not built yet, and its module.
inline constexpr const char* kPagePlaceholder = "PagePlaceholder";
inline constexpr const char* kPagePlaceholderModule = "Tindral/Duviv";

// Where a QML type of a module lives in the resources, and whether it is there.
QString qmlResourcePath(const QString& module, const QString& typeName);   // ":/qt/qml/<module>/<type>.qml"
bool qmlTypeExists(const QString& module, const QString& typeName);
QUrl qmlTypeUrl(const QString& module, const QString& typeName);           // "qrc:/qt/qml/<module>/<type>.qml"

// What the router builds for `view`: the page's own type, or the placeholder.
QString routedComponent(DuvivViews view);
QUrl routedUrl(DuvivViews view);
bool routesToPlaceholder(DuvivViews view);

// ---- layout rules of the open panel ------------------------------------------------------
namespace openpanel {

inline constexpr double kMinimumHeaderHeight = 34;
inline constexpr double kHeaderSpacing = 8;     // header row to page area
inline constexpr double kBottomPadding = 12;    // under the page area
inline constexpr double kDockHeight = 58;       // home dock bar
inline constexpr double kRailWidth = 48;        // home dock rail
inline constexpr double kDockSpacing = 8;       // page to dock

// The header row: max(H, 34), H the effective closed-notch height.
double headerHeight(double closedHeight);
// The page area fills what the panel leaves under the header row:
// max(0, panel height − (header row + 8 + 12)).
double pageAreaHeight(double panelHeight, double closedHeight);
// The page area fades during a swipe on the notch, to 0.7 at most.
double pageAreaOpacity(double gestureProgress);
// The header search field is laid over every page but home (which has its own).
bool showsSearchOverlay(bool headerSearchOpen, DuvivViews current);
// The closed strip keeps its ideal size (does not stretch) while a peek shows in it:
// closed, peek shown, and either a standard-style music peek on a notch that does not
// hide, or any other kind of peek.
bool topRowUsesIdealSize(const SneakPeek& peek, DuvivState state, bool hideOnClosed, SneakPeekStyle style);

} // namespace openpanel

// The open panel's router and its rules, for OpenPanel.qml:
//   PageRouter { id: router; vm: panel.vm; active: panel.vm.isOpen; gestureProgress: … }
//   PageHost { page: router.currentView; … }
// While `active` (the page area is on screen), every page change and the page area's
// leaving close the header search. The page area leaves as it stood: while the panel is
// closed, `pageAreaHeight` stays at the last open height and `currentView` at the page it was
// closed on (the coordinator's page, which the next opening shows, once it is open again).
class PageRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::VessaViewModel* vm READ vm WRITE setVm NOTIFY vmChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(double gestureProgress READ gestureProgress WRITE setGestureProgress NOTIFY gestureProgressChanged)

    Q_PROPERTY(QString currentView READ currentView NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY pageChanged)
    Q_PROPERTY(bool scrollable READ scrollable NOTIFY pageChanged)
    Q_PROPERTY(bool isPlaceholder READ isPlaceholder NOTIFY pageChanged)

    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY geometryChanged)
    Q_PROPERTY(double pageAreaHeight READ pageAreaHeight NOTIFY geometryChanged)
    Q_PROPERTY(double pageOpacity READ pageOpacity NOTIFY gestureProgressChanged)

    Q_PROPERTY(bool searchOverlayVisible READ searchOverlayVisible NOTIFY searchChanged)
    Q_PROPERTY(QUrl searchFieldSource READ searchFieldSource CONSTANT)
    Q_PROPERTY(QUrl pageShellSource READ pageShellSource CONSTANT)
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY appearanceChanged)
    Q_PROPERTY(bool dockVertical READ dockVertical NOTIFY appearanceChanged)
    Q_PROPERTY(bool topRowUsesIdealSize READ topRowUsesIdealSize NOTIFY topRowChanged)

public:
    explicit PageRouter(QObject* parent = nullptr);
    ~PageRouter() override;

    VessaViewModel* vm() const { return m_vm; }
    void setVm(VessaViewModel* vm);
    bool active() const { return m_active; }
    void setActive(bool active);
    double gestureProgress() const { return m_gestureProgress; }
    void setGestureProgress(double progress);

    VessaViewCoordinator* coordinator() const;
    DuvivViews page() const;
    QString currentView() const { return page().rawValue(); }
    QString title() const { return page().title(); }
    QString symbol() const { return page().icon(); }
    bool scrollable() const { return pageRoute(page()).scrollable; }
    bool isPlaceholder() const { return routesToPlaceholder(page()); }

    double headerHeight() const;
    double pageAreaHeight() const;
    double pageOpacity() const { return openpanel::pageAreaOpacity(m_gestureProgress); }

    bool searchOverlayVisible() const;
    // The home search field when it is built, else a plain field.
    QUrl searchFieldSource() const;
    // The frame every page sits in, with the tool dock or rail (the page kit's ProtoShell);
    // empty while it is not built, and the page then fills the page area alone.
    QUrl pageShellSource() const;
    bool darkMode() const;
    bool dockVertical() const;
    bool topRowUsesIdealSize() const;

    // The search field's dismiss action.
    Q_INVOKABLE void dismissSearch();

signals:
    void vmChanged();
    void activeChanged();
    void gestureProgressChanged();
    void pageChanged();
    void geometryChanged();
    void searchChanged();
    void appearanceChanged();
    void topRowChanged();

private:
    void connectSources();
    void closeHeaderSearch();
    void followPanelHeight();
    void followPanelState();
    // Announces the page (pageChanged, searchChanged) when it is not the one last announced.
    void announcePage();

    QPointer<VessaViewModel> m_vm;
    bool m_active = false;
    double m_gestureProgress = 0;
    // The open panel's height, last taken from the model while it had an open size.
    double m_openPanelHeight = 0;
    // The page the panel was closed on, shown while the page area leaves (see page()).
    std::optional<DuvivViews> m_closedOn;
    // The page as last announced (pageChanged).
    DuvivViews m_lastPage;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tindral
