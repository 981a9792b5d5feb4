#include "PageHost.h"

#include <private/qfont_p.h>
#include <private/qquickitem_p.h>
#include <private/qquickpixmapcache_p.h>

#include "duviv/PageRouter.h"
#include "platform/BenchTrace.h"
#include "platform/Diagnostics.h"
#include "platform/HeapTrimmer.h"
#include "platform/Scheduler.h"
#include "shell/FeatureRegistry.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QPixmapCache>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QScopedValueRollback>
#include <cmath>

namespace tindral {

namespace {

// Layouts and positioners work out their implicit size when polished, which a window
// does before its next frame; an item that is never shown is polished here, children
// before their parents. Twice, so that sizes that flow down (widths) and up (implicit
// heights) both settle.
void polishTree(QQuickItem* item)
{
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        polishTree(child);
    // A shape's polish asks its window for the renderer, and gives no size: outside a window
    // it is left alone.
    if (!item->window() && item->inherits("QQuickShape"))
        return;
    item->ensurePolished();
}

// Of `wanted`, the values `object` declares a property for (a page owns the rest of its
// state); their names go to `declared`.
QVariantMap declaredValues(const QObject* object, const QVariantMap& wanted, QSet<QByteArray>& declared)
{
    QVariantMap given;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const QByteArray name = it.key().toUtf8();
        if (object->metaObject()->indexOfProperty(name.constData()) >= 0) {
            given.insert(it.key(), it.value());
            declared.insert(name);
        }
    }
    return given;
}

} // namespace

// Builds the shown page over the window's frames; tells the host when it is done.
class PageHost::Incubator : public QQmlIncubator {
public:
    Incubator(PageHost* host, QQmlContext* context, QUrl url, QQuickItem* holder, bool measuring = false)
        : QQmlIncubator(Asynchronous), host(host), context(context), url(std::move(url)), holder(holder),
          measuring(measuring)
    {
    }
    PageHost* host;
    QQmlContext* context;
    QUrl url;
    QQuickItem* holder;
    bool measuring;
    // For a page not built before: its starting values, of which it is given those it
    // declares as it is made (they are learnt then, for its later builds).
    std::optional<QVariantMap> startingValues;

protected:
    void setInitialState(QObject* object) override
    {
        if (startingValues) {
            QSet<QByteArray> declared;
            const QVariantMap given = declaredValues(object, *startingValues, declared);
            // Written as a build's initial values are: in place of what the page binds them to.
            for (auto it = given.constBegin(); it != given.constEnd(); ++it)
                QQmlProperty(object, it.key()).write(it.value());
            host->m_declared.insert(url, declared);
        }
        // Held hidden until whole: the frames of the opening never show it half made.
        if (auto* item = qobject_cast<QQuickItem*>(object))
            item->setParentItem(holder);
    }
    void statusChanged(Status status) override
    {
        if (status == Ready || status == Error)
            QMetaObject::invokeMethod(host, [h = QPointer<PageHost>(host), self = this] {
                if (h && h->m_incubator == self)
                    h->incubated();
                else if (h && h->m_measureIncubator == self)
                    h->measuringCopyIncubated();
            }, Qt::QueuedConnection);
    }
};

PageHost::PageHost(QQuickItem* parent) : QQuickItem(parent) {}

PageHost::~PageHost()
{
    m_releaseComponents.cancel();
    m_releaseKept.cancel();
    m_prepareWork.cancel();
    m_loadWork.cancel();
    cancelIncubation();
    dropMeasuringCopy();
    if (m_pageItem)
        disconnect(m_pageItem, nullptr, this, nullptr);
    delete m_pageItem.data();
    delete m_pageContext.data();
    delete m_keptItem.data();
    delete m_keptContext.data();
}

void PageHost::setPage(const QString& raw)
{
    if (m_page == raw)
        return;
    const bool opening = m_page.isEmpty();
    const QString left = m_page;
    m_page = raw;
    emit pageChanged();
    // Closing on a page that can be kept: it stays built, hidden, for a quick reopening.
    // Opening again on it: shown as it was kept, nothing built. Any other page: built anew.
    const bool kept = raw.isEmpty() ? keepPage(left) : opening && showKeptPage();
    if (!kept) {
        releaseKeptPage(false);
        // Opening on a page, or changing to one: over the frames that follow where it can be.
        rebuild(!raw.isEmpty());
    }
    scheduleComponentRelease();
    if (raw.isEmpty() && m_prepareWhenClosed)
        m_prepareWork = Scheduler::shared().after(kPrepareAfterClosingSeconds, this, [this] { prepareAhead(); });
}

namespace {

// Closes the open popups (menus, tooltips, dialogs) of `item` and the items under it: those
// of a page that is hidden would stay on screen in the window's overlay.
void closePopups(QQuickItem* item)
{
    const auto owned = item->children();
    for (QObject* child : owned)
        if (child->inherits("QQuickPopup") && child->property("opened").toBool())
            QMetaObject::invokeMethod(child, "close");
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        closePopups(child);
}

void refreshDrawnOpacity(QQuickItem* item)
{
    QQuickItemPrivate::get(item)->dirty(QQuickItemPrivate::OpacityValue);
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        refreshDrawnOpacity(child);
}

} // namespace

bool PageHost::keepPage(const QString& left)
{
    if (!m_complete || !m_pageItem || !m_pageContext || m_incubator || m_isPlaceholder ||
        m_pageItem->metaObject()->indexOfProperty("pageShown") < 0)
        return false;
    trace::mark("page-keep");
    releaseKeptPage(false);
    dropMeasuringCopy();
    disconnect(m_pageItem, nullptr, this, nullptr);
    m_keptPage = left;
    m_keptItem = m_pageItem;
    m_keptContext = m_pageContext;
    m_keptUrl = m_pageUrl;
    m_pageItem = nullptr;
    m_pageContext = nullptr;
    closePopups(m_keptItem);
    m_keptItem->setVisible(false);
    m_keptItem->setProperty("pageShown", false);
    m_releaseKept = Scheduler::shared().after(kKeepClosedSeconds, this, [this] { releaseKeptPage(true); });
    trace::mark("page-kept");
    emit pageItemChanged();
    emit naturalHeightChanged();
    return true;
}

bool PageHost::showKeptPage()
{
    const auto view = DuvivViews::fromRawValue(m_page);
    if (!m_keptItem || !m_keptContext || !view || m_keptPage != m_page || routedUrl(*view) != m_keptUrl)
        return false;
    trace::mark("page-show");
    m_releaseKept.cancel();
    m_pageItem = m_keptItem;
    m_pageContext = m_keptContext;
    m_pageUrl = m_keptUrl;
    m_isPlaceholder = false;
    m_keptItem = nullptr;
    m_keptContext = nullptr;
    m_keptPage.clear();
    // What a new build would be handed, as it stands now (the view model, the colour
    // scheme, the starting values of the page's row), each only when the page declares it.
    const QVariantMap wanted = startingValues(*view, pageRoute(*view).component, false, width());
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const QByteArray name = it.key().toUtf8();
        if (m_pageItem->metaObject()->indexOfProperty(name.constData()) >= 0)
            m_pageItem->setProperty(name.constData(), it.value());
    }
    connect(m_pageItem, &QQuickItem::implicitHeightChanged, this, &PageHost::naturalHeightChanged);
    layoutPage();
    // The drawn opacity of every item is taken afresh: items of a page kept hidden can keep
    // a stale one in the scene graph, and a picture of the page (its entrance) drew it empty.
    refreshDrawnOpacity(m_pageItem);
    m_pageItem->setVisible(true);
    m_pageItem->setProperty("pageShown", true);
    trace::mark("page-shown");
    emit pageItemChanged();
    emit naturalHeightChanged();
    return true;
}

void PageHost::releaseKeptPage(bool trim)
{
    m_releaseKept.cancel();
    m_keptPage.clear();
    m_keptUrl.clear();
    if (!m_keptItem) {
        delete m_keptContext.data();
        return;
    }
    m_keptItem->setParentItem(nullptr);
    m_keptItem->deleteLater();
    if (m_keptContext)
        m_keptContext->deleteLater();
    m_keptItem = nullptr;
    m_keptContext = nullptr;
    // What it held goes back to the system once it is gone, unless a panel is open.
    if (trim)
        m_releaseKept = Scheduler::shared().after(1, this, [] {
            if (!HeapTrimmer::shared().anyOpen())
                HeapTrimmer::shared().trimNow();
        });
}

void PageHost::scheduleComponentRelease()
{
    // A page left behind keeps nothing: its compiled view goes a while after it was left
    // (coming straight back reuses it), so memory at rest does not grow with the pages seen.
    m_releaseComponents.cancel();
    m_releaseComponents = Scheduler::shared().after(kComponentKeepSeconds, this, [this] { releaseComponents(); });
}

void PageHost::releaseComponents()
{
    const QUrl current = m_pageItem ? m_pageUrl : QUrl();
    const QUrl kept = m_keptItem ? m_keptUrl : QUrl();
    for (auto it = m_components.begin(); it != m_components.end();) {
        if (it.key() == current || it.key() == kept) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_components.erase(it);
    }
    if (QQmlEngine* engine = qmlEngine(this))
        engine->trimComponentCache();
    // The pictures the pages left behind drew (icons, symbols, thumbnails) wait in the engine's
    // picture cache for a reuse that a page built anew would not make soon: they go with the
    // views. Pictures still shown are not in it.
    QQuickPixmap::purgeCache();
    // And the icons' pixmaps: an icon keeps each size it drew in the pixmap cache (program
    // icons, the shelf's file icons), where nothing asks for them again once the page is gone.
    QPixmapCache::clear();
    // And the fonts the pages drew with, with the glyphs rendered for them: a font still in
    // use stays, and what the panel draws next renders its glyphs again.
    QFontCache::instance()->clear();
    // What the compiled views held goes back to the system too, unless a panel is open.
    if (!HeapTrimmer::shared().anyOpen())
        HeapTrimmer::shared().trimNow();
}

void PageHost::setVm(VessaViewModel* vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    emit vmChanged();
    for (QQuickItem* page : {m_pageItem.data(), m_keptItem.data()})
        if (page && page->metaObject()->indexOfProperty("vm") >= 0)
            page->setProperty("vm", QVariant::fromValue(static_cast<QObject*>(vm)));
}

void PageHost::setDarkMode(bool dark)
{
    if (m_darkMode == dark)
        return;
    m_darkMode = dark;
    emit darkModeChanged();
    for (QQuickItem* page : {m_pageItem.data(), m_keptItem.data()})
        if (page && page->metaObject()->indexOfProperty("darkMode") >= 0)
            page->setProperty("darkMode", dark);
}

double PageHost::naturalHeight() const
{
    return m_pageItem ? m_pageItem->implicitHeight() : 0;
}

void PageHost::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    rebuild();
    m_prepareWork = Scheduler::shared().after(kPrepareAheadSeconds, this, [this] { prepareAhead(); });
    m_loadWork = Scheduler::shared().after(kLoadAheadSeconds, this, [this] { loadAhead(); });
}

QQmlComponent* PageHost::loadedAhead(const QUrl& url)
{
    if (QQmlComponent* known = m_prepared.value(url))
        return known;
    // Loaded by the engine's loader thread while this one goes on; kept, so the type
    // stays compiled when the views of pages left behind are released.
    auto* component = new QQmlComponent(qmlEngine(this), url, QQmlComponent::Asynchronous, this);
    m_prepared.insert(url, component);
    return component;
}

void PageHost::loadAhead()
{
    if (!qmlEngine(this))
        return;
    for (const auto& [module, component] : FeatureRegistry::shared().typesToLoad())
        if (qmlTypeExists(module, component))
            loadedAhead(qmlTypeUrl(module, component));
}

QList<QUrl> PageHost::readyTypes() const
{
    QList<QUrl> ready;
    for (auto it = m_prepared.constBegin(); it != m_prepared.constEnd(); ++it)
        if (it.value()->isReady())
            ready << it.key();
    return ready;
}

void PageHost::prepareAhead()
{
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    // Idle time only: not in the frames of a page the user is looking at.
    m_prepareWhenClosed = !m_page.isEmpty();
    if (m_prepareWhenClosed)
        return;
    for (const DuvivViews view : FeatureRegistry::shared().pagesToPrepare()) {
        const PageRoute page = pageRoute(view);
        if (!qmlTypeExists(page.module, page.component))
            continue;
        if (m_preparedPages.contains(view))
            continue;
        QQmlComponent* component = loadedAhead(qmlTypeUrl(page.module, page.component));
        if (!component->isLoading()) {
            finishPreparing(view);
            continue;
        }
        connect(component, &QQmlComponent::statusChanged, this, [this, view](QQmlComponent::Status status) {
            if (status != QQmlComponent::Loading)
                finishPreparing(view);
        });
    }
}

void PageHost::finishPreparing(DuvivViews view)
{
    if (m_preparedPages.contains(view))
        return;
    // Shown already: the first-time work is done.
    if (m_pageItem && m_page == view.rawValue()) {
        m_preparedPages << view;
        return;
    }
    // One copy built and dropped off screen does the first-time work of the page (its
    // bindings compiled, its fonts and animation curves made) before anyone waits for it.
    if (measure(view, width() > 0 ? width() : 600))
        m_preparedPages << view;
}

void PageHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutPage();
}

void PageHost::layoutPage()
{
    if (!m_pageItem)
        return;
    m_pageItem->setPosition(QPointF(0, 0));
    m_pageItem->setSize(size());
}

void PageHost::discardPage()
{
    if (m_pageItem) {
        disconnect(m_pageItem, nullptr, this, nullptr);
        m_pageItem->setVisible(false);
        m_pageItem->setParentItem(nullptr);
        // Later: the page may be the sender of the change that replaces it (a tile of the
        // home page opening another page).
        m_pageItem->deleteLater();
    }
    if (m_pageContext)
        m_pageContext->deleteLater();
    m_pageItem = nullptr;
    m_pageContext = nullptr;
}

void PageHost::rebuild(bool overFrames)
{
    if (!m_complete)
        return;
    const bool had = m_pageItem;
    cancelIncubation();
    dropMeasuringCopy();
    discardPage();
    m_isPlaceholder = false;
    if (auto view = DuvivViews::fromRawValue(m_page); view && overFrames && incubate(*view)) {
        if (had)
            emit pageItemChanged();
        return;
    }
    if (auto view = DuvivViews::fromRawValue(m_page)) {
        trace::mark("page-build");
        Built b = build(*view, false, this, width());
        trace::mark("page-built");
        m_pageItem = b.item;
        m_pageContext = b.context;
        m_isPlaceholder = b.placeholder;
        m_pageUrl = b.url;
        if (m_pageItem) {
            connect(m_pageItem, &QQuickItem::implicitHeightChanged, this, &PageHost::naturalHeightChanged);
            layoutPage();
        }
    }
    if (had || m_pageItem) {
        emit pageItemChanged();
        emit naturalHeightChanged();
    }
}

QQmlComponent* PageHost::componentFor(const QString& module, const QString& typeName)
{
    const QUrl url = qmlTypeUrl(module, typeName);
    if (auto it = m_components.constFind(url); it != m_components.constEnd())
        return it.value();
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    auto* component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, this);
    if (component->isError()) {
        diag::failure(QStringLiteral("[PageHost] Could not load the page ") + typeName + QStringLiteral(": ") +
                      component->errorString().trimmed());
        delete component;
        component = nullptr;
    }
    m_components.insert(url, component);
    return component;
}

PageHost::Built PageHost::build(DuvivViews view, bool measuring, QQuickItem* parent, double width)
{
    QQmlContext* outer = qmlContext(this);
    if (!outer || !qmlEngine(this))
        return {};

    const PageRoute route = pageRoute(view);
    const QString placeholder = QString::fromLatin1(kPagePlaceholder);
    const QString placeholderModule = QString::fromLatin1(kPagePlaceholderModule);
    QString type = qmlTypeExists(route.module, route.component) ? route.component : placeholder;
    QQmlComponent* component = componentFor(type == placeholder ? placeholderModule : route.module, type);
    if (!component && type != placeholder) {
        type = placeholder;
        component = componentFor(placeholderModule, type);
    }
    if (!component)
        return {};

    auto* context = new QQmlContext(outer);
    context->setContextProperty(QStringLiteral("isDuvivMeasuring"), measuring);
    QObject* object = component->beginCreate(context);
    if (!object) {
        diag::failure(QStringLiteral("[PageHost] Could not build the page ") + type + QStringLiteral(": ") +
                      component->errorString().trimmed());
        delete context;
        return {};
    }

    QSet<QByteArray> declared;
    const QVariantMap given = declaredValues(object, startingValues(view, type, measuring, width), declared);
    m_declared.insert(component->url(), declared);
    component->setInitialProperties(object, given);

    auto* item = qobject_cast<QQuickItem*>(object);
    if (item)
        item->setParentItem(parent);
    component->completeCreate();
    if (!item) {
        diag::failure(QStringLiteral("[PageHost] The page ") + type + QStringLiteral(" is not an item"));
        delete object;
        delete context;
        return {};
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return {item, context, type == placeholder, component->url()};
}

QVariantMap PageHost::startingValues(DuvivViews view, const QString& type, bool measuring, double width) const
{
    QVariantMap wanted = pageRoute(view).properties;
    wanted.insert(QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject*>(m_vm.data())));
    wanted.insert(QStringLiteral("isDuvivMeasuring"), measuring);
    wanted.insert(QStringLiteral("darkMode"), m_darkMode);
    if (type == QLatin1String(kPagePlaceholder)) {
        wanted.insert(QStringLiteral("page"), view.rawValue());
        wanted.insert(QStringLiteral("title"), view.title());
        wanted.insert(QStringLiteral("symbol"), view.icon());
    }
    if (width > 0)
        wanted.insert(QStringLiteral("width"), width);
    return wanted;
}

bool PageHost::incubate(DuvivViews view)
{
    // Over frames only in a window that draws them, for a page whose compiled view is at hand:
    // one built before, or one whose type was loaded ahead. Any other page is built at once
    // (its loading would be waited for all the same).
    QQuickWindow* win = window();
    QQmlEngine* engine = qmlEngine(this);
    QQmlContext* outer = qmlContext(this);
    if (!win || !win->isExposed() || !engine || !outer)
        return false;
    const PageRoute route = pageRoute(view);
    if (!qmlTypeExists(route.module, route.component))
        return false;
    const QUrl url = qmlTypeUrl(route.module, route.component);
    const auto declared = m_declared.constFind(url);
    const bool builtBefore = declared != m_declared.constEnd();
    const QQmlComponent* ahead = m_prepared.value(url);
    if (!builtBefore && (!ahead || !ahead->isReady()))
        return false;
    // Built before, it is known (unless its compiled view went since); loaded ahead, it is made
    // at once.
    QQmlComponent* component = m_components.value(url);
    if (!component && (!builtBefore || (ahead && ahead->isReady())))
        component = componentFor(route.module, route.component);
    if (!component || !component->isReady())
        return false;
    if (!engine->incubationController())
        engine->setIncubationController(win->incubationController());

    if (!m_incubationHolder) {
        m_incubationHolder = new QQuickItem(this);
        m_incubationHolder->setVisible(false);
        m_incubationHolder->setEnabled(false);
    }
    m_incubationHolder->setSize(size());
    const QVariantMap wanted = startingValues(view, route.component, false, width());
    auto* context = new QQmlContext(outer);
    context->setContextProperty(QStringLiteral("isDuvivMeasuring"), false);
    m_incubator = new Incubator(this, context, url, m_incubationHolder);
    if (builtBefore) {
        QVariantMap given;
        for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
            if (declared->contains(it.key().toUtf8()))
                given.insert(it.key(), it.value());
        m_incubator->setInitialProperties(given);
    } else {
        m_incubator->startingValues = wanted;
    }
    trace::mark("page-incubate");
    component->create(*m_incubator, context);
    return true;
}

void PageHost::incubated()
{
    Incubator* done = m_incubator;
    m_incubator = nullptr;
    QObject* object = done->isReady() ? done->object() : nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        if (done->isError())
            diag::failure(QStringLiteral("[PageHost] Could not build the page ") + done->url.toString() +
                          QStringLiteral(": ") + done->errors().value(0).toString());
        delete object;
        delete done->context;
        delete done;
        rebuild();   // at once, the usual way
        return;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(this);
    m_pageItem = item;
    m_pageContext = done->context;
    m_pageUrl = done->url;
    m_isPlaceholder = false;
    delete done;
    connect(m_pageItem, &QQuickItem::implicitHeightChanged, this, &PageHost::naturalHeightChanged);
    layoutPage();
    trace::mark("page-built");
    emit pageItemChanged();
    emit naturalHeightChanged();
    emit pageArrived();
}

void PageHost::cancelIncubation()
{
    if (!m_incubator)
        return;
    Incubator* pending = m_incubator;
    m_incubator = nullptr;
    // A page made whole but not yet taken is ours to drop; one half made goes with clear().
    QObject* made = pending->isReady() ? pending->object() : nullptr;
    pending->clear();
    delete made;
    delete pending->context;
    delete pending;
}

std::optional<double> PageHost::measure(DuvivViews view, double width)
{
    // The page on its way is measured when it is in place (`pageArrived`), never by a copy.
    if (m_incubator && m_page == view.rawValue())
        return std::nullopt;
    const bool shown = m_pageItem && !m_isPlaceholder && m_page == view.rawValue();
    // The page shown, at the width asked, reports what it needs as it stands: laid out now
    // (as it would be before its next frame), it is read without building anything.
    if (shown && std::abs(m_pageItem->width() - width) < 0.5 && m_pageItem->property("measuresInPlace").toBool()) {
        polishTree(m_pageItem);
        polishTree(m_pageItem);
        return m_pageItem->implicitHeight();
    }
    // A page that measures in place is measured from a copy only at another width (the rail
    // sliding in): at once. Any other shown page has its copy made over frames.
    if (shown && !m_measuring && !m_pageItem->property("measuresInPlace").toBool()) {
        // Its copy made over frames: laid out at the width asked, read and dropped.
        if (m_measureCopy.item && m_measureCopy.url == m_pageUrl) {
            QScopedValueRollback guard(m_measuring, true);
            m_measureHolder->setWidth(width);
            if (m_declared.value(m_measureCopy.url).contains("width"))
                m_measureCopy.item->setProperty("width", width);
            polishTree(m_measureCopy.item);
            polishTree(m_measureCopy.item);
            const double h = m_measureCopy.item->implicitHeight();
            dropMeasuringCopy();
            return h;
        }
        // Still being made, or made from now on: `pageArrived` tells when it is ready.
        if (m_measureIncubator || incubateMeasuringCopy(view, width))
            return std::nullopt;
    }
    return measureCopy(view, width);
}

bool PageHost::incubateMeasuringCopy(DuvivViews view, double width)
{
    QQuickWindow* win = window();
    QQmlEngine* engine = qmlEngine(this);
    QQmlContext* outer = qmlContext(this);
    if (!win || !win->isExposed() || !engine || !outer || m_copyFailed.contains(m_pageUrl))
        return false;
    QQmlComponent* component = m_components.value(m_pageUrl);
    const auto declared = m_declared.constFind(m_pageUrl);
    if (!component || !component->isReady() || declared == m_declared.constEnd())
        return false;
    if (!engine->incubationController())
        engine->setIncubationController(win->incubationController());
    if (!m_measureHolder) {
        m_measureHolder = new QQuickItem(this);
        m_measureHolder->setVisible(false);
        m_measureHolder->setEnabled(false);
    }
    m_measureHolder->setWidth(width);
    const QVariantMap wanted = startingValues(view, pageRoute(view).component, true, width);
    QVariantMap given;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
        if (declared->contains(it.key().toUtf8()))
            given.insert(it.key(), it.value());
    auto* context = new QQmlContext(outer);
    context->setContextProperty(QStringLiteral("isDuvivMeasuring"), true);
    m_measureIncubator = new Incubator(this, context, m_pageUrl, m_measureHolder, true);
    m_measureIncubator->setInitialProperties(given);
    ++m_copiesBuilt;
    trace::mark("measure-incubate");
    component->create(*m_measureIncubator, context);
    return true;
}

void PageHost::measuringCopyIncubated()
{
    Incubator* done = m_measureIncubator;
    m_measureIncubator = nullptr;
    QObject* object = done->isReady() ? done->object() : nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        // Measured at once from now on, the usual way.
        m_copyFailed.insert(done->url);
        delete object;
    } else {
        QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
        m_measureCopy = {item, done->context, false, done->url};
    }
    if (!item)
        delete done->context;
    delete done;
    trace::mark("measure-incubated");
    emit pageArrived();
}

void PageHost::dropMeasuringCopy()
{
    if (Incubator* pending = m_measureIncubator) {
        m_measureIncubator = nullptr;
        QObject* made = pending->isReady() ? pending->object() : nullptr;
        pending->clear();
        delete made;
        delete pending->context;
        delete pending;
    }
    if (QQuickItem* item = m_measureCopy.item) {
        // Hidden first, as a copy measured at once is.
        item->setVisible(false);
        item->setParentItem(nullptr);
        delete item;
    }
    delete m_measureCopy.context;
    m_measureCopy = {};
}

std::optional<double> PageHost::measureCopy(DuvivViews view, double width)
{
    if (m_measuring)
        return std::nullopt;
    QScopedValueRollback guard(m_measuring, true);
    if (!m_measureHolder) {
        m_measureHolder = new QQuickItem(this);
        m_measureHolder->setVisible(false);
        m_measureHolder->setEnabled(false);
    }
    m_measureHolder->setWidth(width);
    ++m_copiesBuilt;
    Built b = build(view, true, m_measureHolder, width);
    if (!b.item)
        return std::nullopt;
    polishTree(b.item);
    polishTree(b.item);
    const double h = b.item->implicitHeight();
    // Hidden first: taken out of the hidden holder, a shown copy would come into view as it
    // goes (what it does when shown, such as reading its data, would run for nothing).
    b.item->setVisible(false);
    b.item->setParentItem(nullptr);
    delete b.item;
    delete b.context;
    return h;
}

double PageHost::measurePage(const QString& raw, double width)
{
    auto view = DuvivViews::fromRawValue(raw);
    if (!view)
        return -1;
    auto h = measure(*view, width);
    return h && std::isfinite(*h) ? *h : -1;
}

} // namespace tindral
