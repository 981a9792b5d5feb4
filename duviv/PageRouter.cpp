#include "PageRouter.h"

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
    PageRoute r{view, {}, false, {}};
    switch (view.value()) {
    case DuvivViews::home:
        r.component = QStringLiteral("DuvivHomeView");
        r.scrollable = true;
        break;
    case DuvivViews::shelf:
        r.component = QStringLiteral("ShelfView");
        r.properties = {{QStringLiteral("spacing"), 8.0}};
        break;
    case DuvivViews::revenue:
        r.component = QStringLiteral("RevenuePrototypeView");
        break;
    case DuvivViews::analytics:
        r.component = QStringLiteral("AnalyticsView");
        break;
    case DuvivViews::calendarHub:
        r.component = QStringLiteral("CalendarPrototypeView");
        r.properties = {
            {QStringLiteral("selectedDate"), Scheduler::shared().wallNow()},
            {QStringLiteral("navigatorMode"), QStringLiteral("week")},
            {QStringLiteral("editorTarget"), QVariant::fromValue(nullptr)},
        };
        break;
    case DuvivViews::timers:
        r.component = QStringLiteral("TimersView");
        r.properties = {{QStringLiteral("appeared"), false}, {QStringLiteral("bodyHeight"), 288.0}};
        break;
    case DuvivViews::stats:
        r.component = QStringLiteral("StatsView");
        r.scrollable = true;
        r.properties = {{QStringLiteral("metric"), QStringLiteral("cpu")}};
        break;
    case DuvivViews::screentime:
        r.component = QStringLiteral("ScreenTimeView");
        break;
    case DuvivViews::weather:
        r.component = QStringLiteral("WeatherView");
        break;
    case DuvivViews::clipboard:
        r.component = QStringLiteral("ClipboardView");
        break;
    case DuvivViews::notes:
        r.component = QStringLiteral("NotesView");
        break;
    case DuvivViews::files:
        r.component = QStringLiteral("FilesView");
        break;
    case DuvivViews::emoji:
        r.component = QStringLiteral("EmojiView");
        break;
    case DuvivViews::sounds:
        r.component = QStringLiteral("SoundsView");
        break;
    case DuvivViews::message:
        r.component = QStringLiteral("MessageView");
        break;
    case DuvivViews::claude:
        // Its `rangeRaw` is the page's own binding to the setting "claudeRange".
        r.component = QStringLiteral("ClaudeView");
        r.properties = {
            {QStringLiteral("appeared"), false},
            {QStringLiteral("copied"), false},
            {QStringLiteral("bodyHeight"), 252.0},
        };
        break;
    case DuvivViews::units:
        r.component = QStringLiteral("UnitsView");
        break;
    }
    return r;
}

QString qmlResourcePath(const QString& typeName)
{
    return QStringLiteral(":/qt/qml/Tindral/") + typeName + QStringLiteral(".qml");
}

bool qmlTypeExists(const QString& typeName)
{
    return !typeName.isEmpty() && QFile::exists(qmlResourcePath(typeName));
}

QUrl qmlTypeUrl(const QString& typeName)
{
    return QUrl(QStringLiteral("qrc") + qmlResourcePath(typeName));
}

QString routedComponent(DuvivViews view)
{
    const QString own = pageRoute(view).component;
    return qmlTypeExists(own) ? own : QString::fromLatin1(kPagePlaceholder);
}

bool routesToPlaceholder(DuvivViews view)
{
    return !qmlTypeExists(pageRoute(view).component);
}

// ---- layout rules ----------------------------------------------------------------------------

namespace openpanel {

double headerHeight(double closedHeight)
{
    return std::max(closedHeight, kMinimumHeaderHeight);
}

double pageAreaHeight(double panelHeight, double closedHeight)
{
    return std::max(0.0, panelHeight - (headerHeight(closedHeight) + kHeaderSpacing + kBottomPadding));
}

double pageAreaOpacity(double gestureProgress)
{
    if (gestureProgress == 0 || !std::isfinite(gestureProgress))
        return 1.0;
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
    if (peek.type != SneakContentType::music)
        return true;
    return !hideOnClosed && style == SneakPeekStyle::standard;
}

} // namespace openpanel

// ---- PageRouter ------------------------------------------------------------------------------

PageRouter::PageRouter(QObject* parent) : QObject(parent)
{
    connectSources();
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
    return coordinator()->currentView();
}

void PageRouter::setVm(VessaViewModel* vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    connectSources();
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
    return openpanel::headerHeight(m_vm ? m_vm->effectiveClosedDuvivHeight() : 0);
}

double PageRouter::pageAreaHeight() const
{
    if (!m_vm)
        return 0;
    return openpanel::pageAreaHeight(m_vm->duvivSize().height(), m_vm->effectiveClosedDuvivHeight());
}

bool PageRouter::searchOverlayVisible() const
{
    return openpanel::showsSearchOverlay(coordinator()->headerSearchOpen(), page());
}

QUrl PageRouter::searchFieldSource() const
{
    static const QString own = QStringLiteral("HomeSearchField");
    return qmlTypeUrl(qmlTypeExists(own) ? own : QStringLiteral("PanelSearchField"));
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
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();

    VessaViewCoordinator* c = coordinator();
    m_connections << connect(c, &VessaViewCoordinator::currentViewChanged, this, [this] {
        if (m_active)
            closeHeaderSearch();
        emit pageChanged();
        emit searchChanged();
    });
    m_connections << connect(c, &VessaViewCoordinator::headerSearchOpenChanged, this, &PageRouter::searchChanged);
    m_connections << connect(c, &VessaViewCoordinator::protoDarkModeChanged, this, &PageRouter::appearanceChanged);
    m_connections << connect(c, &VessaViewCoordinator::protoDockVerticalChanged, this, &PageRouter::appearanceChanged);
    m_connections << connect(c, &VessaViewCoordinator::sneakPeekChanged, this, &PageRouter::topRowChanged);
    m_connections << connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::sneakPeekStyles.name)
            emit topRowChanged();
    });
    if (m_vm) {
        m_connections << connect(m_vm, &VessaViewModel::duvivSizeChanged, this, &PageRouter::geometryChanged);
        m_connections << connect(m_vm, &VessaViewModel::closedGeometryChanged, this, &PageRouter::geometryChanged);
        m_connections << connect(m_vm, &VessaViewModel::closedDuvivSizeChanged, this, &PageRouter::geometryChanged);
        m_connections << connect(m_vm, &VessaViewModel::hideOnClosedChanged, this, [this] {
            emit geometryChanged();
            emit topRowChanged();
        });
        m_connections << connect(m_vm, &VessaViewModel::duvivStateChanged, this, &PageRouter::topRowChanged);
    }
}

} // namespace tindral
