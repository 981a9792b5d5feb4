/*
 * Turns a view into the QML file that draws it, falling back to a placeholder, and works out the
 * open panel's layout and the page it shows. Registry rows are looked up at each call, so the free
 * functions keep no state. The router listens to the coordinator, the view model and the settings
 * store through connections made in one place, and turns their signals into its own property
 * notifications. The page shown is computed on demand and compared with the one last announced, so
 * a change in a source reaches QML only when the visible page differs.
 */
#include "PageRouter.h"

#include "shell/FeatureRegistry.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "platform/Scheduler.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace tindral {

// ---- the page table ------------------------------------------------------------------------

PageRoute pageRoute(DuvivViews view)
{
    // A view without a registered row keeps an empty module and component, which qmlTypeExists()
    // rejects, so it ends at the placeholder.
    PageRoute r{view, {}, {}, false, {}};
    if (const auto page = FeatureRegistry::shared().page(view)) {
        r.module = page->module;
        r.component = page->component;
        r.scrollable = page->scrollable;
        // The row holds a function rather than a map, and may have none; calling it here gives
        // each lookup its own fresh values.
        if (page->properties)
            r.properties = page->properties();
    }
    return r;
}

QString qmlResourcePath(const QString& module, const QString& typeName)
{
    return QStringLiteral(":/qt/qml/") + module + QLatin1Char('/') + typeName + QStringLiteral(".qml");
}

bool qmlTypeExists(const QString& module, const QString& typeName)
{
    // Empty names are ruled out before the file lookup, since they would still form a path,
    // ":/qt/qml//.qml".
    return !module.isEmpty() && !typeName.isEmpty() && QFile::exists(qmlResourcePath(module, typeName));
}

QUrl qmlTypeUrl(const QString& module, const QString& typeName)
{
    // The resource path already starts with a colon, so "qrc" alone completes the scheme:
    // ":/qt/qml/M/T.qml" becomes "qrc:/qt/qml/M/T.qml".
    return QUrl(QStringLiteral("qrc") + qmlResourcePath(module, typeName));
}

QString routedComponent(DuvivViews view)
{
    const PageRoute route = pageRoute(view);
    return qmlTypeExists(route.module, route.component) ? route.component : QString::fromLatin1(kPagePlaceholder);
}

QUrl routedUrl(DuvivViews view)
{
    const PageRoute route = pageRoute(view);
    if (qmlTypeExists(route.module, route.component))
        return qmlTypeUrl(route.module, route.component);
    return qmlTypeUrl(QString::fromLatin1(kPagePlaceholderModule), QString::fromLatin1(kPagePlaceholder));
}

bool routesToPlaceholder(DuvivViews view)
{
    const PageRoute route = pageRoute(view);
    return !qmlTypeExists(route.module, route.component);
}

// ---- layout rules ----------------------------------------------------------------------------

namespace openpanel {

double headerHeight(double closedHeight)
{
    return std::max(closedHeight, kMinimumHeaderHeight);
}

double pageAreaHeight(double panelHeight, double closedHeight)
{
    // With a panel of 200 and a closed height of 30, the header takes 34 and the page gets 200 -
    // (34 + 8 + 12) = 146. A panel shorter than those 54 gives 0 rather than a negative height.
    return std::max(0.0, panelHeight - (headerHeight(closedHeight) + kHeaderSpacing + kBottomPadding));
}

double pageAreaOpacity(double gestureProgress)
{
    // NaN would pass through std::min and come out as the opacity, so non-finite progress counts
    // as no gesture.
    if (gestureProgress == 0 || !std::isfinite(gestureProgress))
        return 1.0;
    // The sign is dropped, so both directions fade alike: -2 gives 0.8, and from 3 on the result
    // stays at 0.7.
    return 1.0 - std::min(std::abs(gestureProgress) * 0.1, 0.3);
}

bool showsSearchOverlay(bool headerSearchOpen, DuvivViews current)
{
    return headerSearchOpen && current != DuvivViews::home;
}

bool topRowUsesIdealSize(const SneakPeek& peek, DuvivState state, bool hideOnClosed, SneakPeekStyle style)
{
    if (!peek.show || state != DuvivState::closed)
        return false;
    // Peeks other than music ignore both the hiding rule and the style.
    if (peek.type != SneakContentType::music)
        return true;
    return !hideOnClosed && style == SneakPeekStyle::standard;
}

} // namespace openpanel

// ---- PageRouter ------------------------------------------------------------------------------

PageRouter::PageRouter(QObject* parent) : QObject(parent)
{
    // No model is set yet, so this listens to the shared coordinator; setVm() connects again for
    // the model's own.
    connectSources();
    m_lastPage = page();
}

PageRouter::~PageRouter()
{
    // The page area leaves the screen with its router.
    if (m_active)
        closeHeaderSearch();
}

VessaViewCoordinator* PageRouter::coordinator() const
{
    if (m_vm && m_vm->coordinator())
        return m_vm->coordinator();
    return &VessaViewCoordinator::shared();
}

DuvivViews PageRouter::page() const
{
    // The kept page counts only while the model is closed. Once isOpen() turns true the
    // coordinator's page is returned, even if followPanelState() has not yet cleared the kept one.
    if (m_closedOn && m_vm && !m_vm->isOpen())
        return *m_closedOn;
    return coordinator()->currentView();
}

void PageRouter::followPanelState()
{
    // The page area leaves showing the page it was closed on: the model picks the page the
    // next opening shows just after it closes, and that page is shown once it opens.
    if (!m_vm || m_vm->isOpen())
        m_closedOn.reset();
    else if (!m_closedOn)
        m_closedOn = m_lastPage;
    // Right after closing this finds no difference, because the kept page is the last announced
    // one. On opening, a page picked meanwhile shows up as a change and is announced.
    announcePage();
}

void PageRouter::announcePage()
{
    const DuvivViews now = page();
    if (now == m_lastPage)
        return;
    // Stored before the signals, so a handler that leads back here compares with the new page and
    // does not announce it twice.
    m_lastPage = now;
    emit pageChanged();
    // The search overlay depends on whether the page is home, so it may change along with the
    // page.
    emit searchChanged();
}

void PageRouter::setVm(VessaViewModel* vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    m_openPanelHeight = 0;
    // The kept page and the open height belong to the previous model and must not carry over.
    m_closedOn.reset();
    // Needs m_vm already replaced, as both the coordinator and the model signals are taken from
    // it.
    connectSources();
    // Recorded without announcePage(), since pageChanged is emitted below in any case.
    m_lastPage = page();
    followPanelHeight();
    emit vmChanged();
    emit pageChanged();
    emit geometryChanged();
    emit searchChanged();
    emit appearanceChanged();
    emit topRowChanged();
}

void PageRouter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (!active)
        closeHeaderSearch();
    emit activeChanged();
}

void PageRouter::setGestureProgress(double progress)
{
    if (m_gestureProgress == progress)
        return;
    m_gestureProgress = progress;
    emit gestureProgressChanged();
}

double PageRouter::headerHeight() const
{
    // Without a model the closed height counts as 0, which yields the minimum of 34.
    return openpanel::headerHeight(m_vm ? m_vm->effectiveClosedDuvivHeight() : 0);
}

double PageRouter::pageAreaHeight() const
{
    if (!m_vm)
        return 0;
    return openpanel::pageAreaHeight(m_openPanelHeight, m_vm->effectiveClosedDuvivHeight());
}

void PageRouter::followPanelHeight()
{
    // The page area is the open panel's: it keeps the open height while the panel is closed,
    // so that after closing it leaves as it stood (and the page kept meanwhile is not laid out
    // again at no height).
    const double height = !m_vm ? 0 : m_vm->hasOpenSize() ? m_vm->duvivSize().height() : m_openPanelHeight;
    if (height == m_openPanelHeight)
        return;
    m_openPanelHeight = height;
    emit geometryChanged();
}

bool PageRouter::searchOverlayVisible() const
{
    return openpanel::showsSearchOverlay(coordinator()->headerSearchOpen(), page());
}

QUrl PageRouter::pageShellSource() const
{
    static const QString kit = QStringLiteral("Tindral/Ui");
    static const QString shell = QStringLiteral("ProtoShell");
    return qmlTypeExists(kit, shell) ? qmlTypeUrl(kit, shell) : QUrl();
}

QUrl PageRouter::searchFieldSource() const
{
    // The home page's own search field where the home page registered it, else the panel's.
    const QUrl own = FeatureRegistry::shared().viewUrl(QStringLiteral("searchField"));
    if (!own.isEmpty())
        return own;
    return qmlTypeUrl(QStringLiteral("Tindral/Duviv"), QStringLiteral("PanelSearchField"));
}

bool PageRouter::darkMode() const
{
    return coordinator()->protoDarkMode();
}

bool PageRouter::dockVertical() const
{
    return coordinator()->protoDockVertical();
}

bool PageRouter::topRowUsesIdealSize() const
{
    if (!m_vm)
        return false;
    return openpanel::topRowUsesIdealSize(coordinator()->sneakPeek(), m_vm->duvivState(), m_vm->hideOnClosed(),
                                          read(keys::sneakPeekStyles));
}

void PageRouter::dismissSearch()
{
    closeHeaderSearch();
}

void PageRouter::closeHeaderSearch()
{
    if (VessaViewCoordinator* c = coordinator())
        c->setHeaderSearchOpen(false);
}

void PageRouter::connectSources()
{
    // Dropping the old handles first keeps a former model or coordinator from driving this router,
    // and avoids doubled signals when the coordinator stays the same.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();

    VessaViewCoordinator* c = coordinator();
    m_connections << connect(c, &VessaViewCoordinator::currentViewChanged, this, [this] {
        // The search closes before the page is announced, so listeners reading the overlay state
        // find it already closed.
        if (m_active)
            closeHeaderSearch();
        announcePage();
    });
    m_connections << connect(c, &VessaViewCoordinator::headerSearchOpenChanged, this, &PageRouter::searchChanged);
    m_connections << connect(c, &VessaViewCoordinator::protoDarkModeChanged, this, &PageRouter::appearanceChanged);
    m_connections << connect(c, &VessaViewCoordinator::protoDockVerticalChanged, this, &PageRouter::appearanceChanged);
    m_connections << connect(c, &VessaViewCoordinator::sneakPeekChanged, this, &PageRouter::topRowChanged);
    m_connections << connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        // The store signals by name for its settings; topRowUsesIdealSize() reads just this one.
        if (name == keys::sneakPeekStyles.name)
            emit topRowChanged();
    });
    if (m_vm) {
        m_connections << connect(m_vm, &VessaViewModel::duvivSizeChanged, this, &PageRouter::followPanelHeight);
        // The closed height sets the header height, and through it the page area, even when the
        // open height is unchanged.
        m_connections << connect(m_vm, &VessaViewModel::closedGeometryChanged, this, &PageRouter::geometryChanged);
        m_connections << connect(m_vm, &VessaViewModel::closedDuvivSizeChanged, this, &PageRouter::geometryChanged);
        m_connections << connect(m_vm, &VessaViewModel::hideOnClosedChanged, this, [this] {
            emit geometryChanged();
            emit topRowChanged();
        });
        m_connections << connect(m_vm, &VessaViewModel::duvivStateChanged, this, &PageRouter::topRowChanged);
        // Closing on page A keeps A; if the coordinator then moves to home, page() still returns
        // A, and home is announced at the next opening.
        m_connections << connect(m_vm, &VessaViewModel::duvivStateChanged, this, &PageRouter::followPanelState);
    }
}

} // namespace tindral
