#include "duviv/ContentViewFixture.h"

#include "shell/AppIcons.h"
#include "shell/FeatureRegistry.h"
#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "duviv/DuvivShape.h"
#include "shell/TindralSkyLightWindow.h"
#include "duviv/PageHost.h"
#include "duviv/PageRouter.h"
#include "duviv/PageStage.h"
#include "duviv/PanGestureArea.h"
#include "shell/SymbolImageProvider.h"
#include "platform/NotificationCenter.h"
#include "platform/HeapTrimmer.h"

#include <QGuiApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QAbstractAnimation>
#include <private/qquickitem_p.h>
#include <private/qquickwindow_p.h>
#include <private/qsgsoftwarerenderablenode_p.h>
#include <private/qsgsoftwarerenderer_p.h>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace tindral;
using tindral::test::ContentViewFixture;

namespace {

constexpr int kBegan = PanGestureArea::Began;
constexpr int kChanged = PanGestureArea::Changed;
constexpr int kEnded = PanGestureArea::Ended;

class ContentViewTest : public ContentViewFixture {
protected:
    void holdOpenFor(double seconds)
    {
        coordinator->setSuppressAutoCloseUntil(clock.wallNow().addMSecs(qint64(seconds * 1000)));
    }
};

} // namespace

// ---- hover ----------------------------------------------------------------------------

TEST_F(ContentViewTest, HoverOpensOnlyAfterTheMinimumHoverDuration)
{
    write(keys::minimumHoverDuration, 0.3);
    controller->handleHover(true);
    EXPECT_TRUE(controller->isHovering());
    clock.advance(0.29);
    EXPECT_FALSE(isOpen());
    clock.advance(0.02);
    EXPECT_TRUE(isOpen());
    vm->close();

    // Leaving before the duration cancels the opening.
    controller->handleHover(false);
    clock.advance(0.2);
    controller->handleHover(true);
    clock.advance(0.2);
    controller->handleHover(false);
    clock.advance(1);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(controller->isHovering());

    // A sneak peek that appears while the pointer rests keeps the notch closed.
    controller->handleHover(true);
    coordinator->assignSneakPeek(SneakPeek{true, SneakContentType::volume, 0.5, {}});
    clock.advance(0.31);
    EXPECT_FALSE(isOpen());
}

// The file pages in memory at rest are read (a few milliseconds) while the pointer rests on
// the notch, not between the hover's opening and its first frame; an opening with no wait
// reads them as it opens.
TEST_F(ContentViewTest, MemoryAtRestIsReadWhileThePointerWaitsNotAsThePanelOpens)
{
    for (const double delay : {0.3, 0.0}) {
        SCOPED_TRACE(delay);
        HeapTrimmer trimmer;
        trimmer.setTrim([] {});
        HeapTrimmer::setShared(&trimmer);
        write(keys::minimumHoverDuration, delay);
        controller->handleHover(true);
        if (delay > 0) {
            clock.advance(delay * 0.9);
            EXPECT_FALSE(isOpen());
            EXPECT_EQ(trimmer.filePageRecords(), 1);
        }
        clock.advance(delay * 0.1 + 0.01);
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(trimmer.filePageRecords(), 1);
        EXPECT_EQ(trimmer.recordedAsAPanelOpened(), delay == 0);
        vm->close();
        controller->handleHover(false);
        clock.advance(1);
        HeapTrimmer::setShared(nullptr);
    }
}

TEST_F(ContentViewTest, HoverWithoutOpenOnHoverHighlightsOnly)
{
    write(keys::openDuvivOnHover, false);
    controller->handleHover(true);
    clock.advance(2);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(controller->isHovering());
    EXPECT_TRUE(controller->shadowVisible());
    EXPECT_EQ(controller->haptics(), 1);
    // A click still opens it.
    controller->handleTap();
    EXPECT_TRUE(isOpen());
}

TEST_F(ContentViewTest, WhileFirstLaunchHoveringDoesNothing)
{
    coordinator->setFirstLaunch(true);
    controller->handleHover(true);
    clock.advance(2);
    EXPECT_FALSE(controller->isHovering());
    EXPECT_EQ(controller->haptics(), 0);
    EXPECT_FALSE(isOpen());

    // Leaving does not close an open panel either.
    openNow();
    controller->handleHover(false);
    clock.advance(2);
    EXPECT_TRUE(isOpen());
}

TEST_F(ContentViewTest, LeavingClosesAfterATenthUnlessThePointerComesBack)
{
    openNow();
    controller->handleHover(true);
    controller->handleHover(false);
    clock.advance(0.05);
    controller->handleHover(true);
    clock.advance(1);
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(controller->isHovering());

    controller->handleHover(false);
    clock.advance(0.09);
    EXPECT_TRUE(isOpen());
    clock.advance(0.02);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(controller->isHovering());
}

TEST_F(ContentViewTest, HoldOpenDefersTheCloseAndRechecksThePointer)
{
    openNow();
    holdOpenFor(2);
    controller->handleHover(true);
    controller->handleHover(false);
    clock.advance(1.9);
    EXPECT_TRUE(isOpen());
    clock.advance(0.11);
    EXPECT_FALSE(isOpen());

    // The pointer is back when the hold ends: the panel stays.
    openNow();
    holdOpenFor(2);
    controller->handleHover(true);
    controller->handleHover(false);
    clock.advance(1);
    controller->handleHover(true);   // does not cancel the deferred close ...
    clock.advance(3);
    EXPECT_TRUE(isOpen());            // ... which finds the pointer over the notch

    // The hold is extended while the deferred close waits: it waits for the new time.
    controller->handleHover(false);
    holdOpenFor(1);
    clock.advance(0.5);
    holdOpenFor(2);   // until 2.5 s after the leave
    clock.advance(1.9);
    EXPECT_TRUE(isOpen());
    clock.advance(0.2);
    EXPECT_FALSE(isOpen());
}

TEST_F(ContentViewTest, BatteryPopoverAndShareSessionsHoldThePanelOpen)
{
    // Battery popover: leaving does nothing; the popover going away closes 0.1 s later.
    openNow();
    vm->setBatteryPopoverActive(true);
    controller->handleHover(true);
    controller->handleHover(false);
    clock.advance(1);
    EXPECT_TRUE(isOpen());
    vm->setBatteryPopoverActive(false);
    clock.advance(0.09);
    EXPECT_TRUE(isOpen());
    clock.advance(0.02);
    EXPECT_FALSE(isOpen());

    // A share session: the last session's end closes 0.1 s later.
    openNow();
    sharing.beginSharing();
    controller->handleHover(true);
    controller->handleHover(false);
    clock.advance(1);
    EXPECT_TRUE(isOpen());
    sharing.endSharing();
    clock.advance(0.09);
    EXPECT_TRUE(isOpen());
    clock.advance(0.02);
    EXPECT_FALSE(isOpen());

    // The session ends while the pointer is over the panel: nothing closes.
    openNow();
    sharing.beginSharing();
    controller->handleHover(true);
    sharing.endSharing();
    clock.advance(1);
    EXPECT_TRUE(isOpen());
}

// ---- swipes ---------------------------------------------------------------------------

TEST_F(ContentViewTest, OpenSwipeNeedsMoreThanTheSensitivity)
{
    const double s = 150;
    write(keys::gestureSensitivity, s);

    controller->handleOpenSwipe(s / 2, kBegan);
    EXPECT_DOUBLE_EQ(controller->gestureProgress(), 10);
    EXPECT_DOUBLE_EQ(controller->gestureScale(), 1.1);
    controller->handleOpenSwipe(s, kChanged);
    EXPECT_FALSE(isOpen());
    EXPECT_DOUBLE_EQ(controller->gestureScale(), 1.2);
    EXPECT_EQ(controller->haptics(), 0);
    controller->handleOpenSwipe(s, kEnded);
    EXPECT_DOUBLE_EQ(controller->gestureProgress(), 0);
    EXPECT_FALSE(isOpen());

    controller->handleOpenSwipe(s + 0.01, kChanged);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(controller->haptics(), 1);
    EXPECT_DOUBLE_EQ(controller->gestureProgress(), 0);

    // An open notch ignores the open swipe.
    controller->handleOpenSwipe(s / 2, kChanged);
    EXPECT_DOUBLE_EQ(controller->gestureProgress(), 0);
}

TEST_F(ContentViewTest, CloseSwipeNeedsMoreThanTheSensitivity)
{
    const double s = 200;
    openNow();
    controller->handleCloseSwipe(s / 2, kBegan);
    EXPECT_DOUBLE_EQ(controller->gestureScale(), 0.9);
    controller->handleCloseSwipe(s, kChanged);
    EXPECT_TRUE(isOpen());
    controller->handleCloseSwipe(s, kEnded);
    EXPECT_DOUBLE_EQ(controller->gestureProgress(), 0);
    EXPECT_TRUE(isOpen());

    // Over the calendar the close swipe never closes.
    vm->setHoveringCalendar(true);
    controller->handleCloseSwipe(3 * s, kChanged);
    EXPECT_TRUE(isOpen());
    vm->setHoveringCalendar(false);

    // A share session keeps it open, but the swipe still gives its feedback.
    sharing.beginSharing();
    controller->handleCloseSwipe(s + 0.01, kChanged);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(controller->haptics(), 1);
    sharing.endSharing();
    clock.advance(1);   // the end of sharing closes an idle panel
    EXPECT_FALSE(isOpen());

    openNow();
    controller->handleHover(true);
    controller->handleCloseSwipe(s + 0.01, kChanged);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(controller->isHovering());
    EXPECT_EQ(controller->haptics(), 2);
    EXPECT_DOUBLE_EQ(controller->gestureProgress(), 0);
}

TEST_F(ContentViewTest, GestureScaleIsHeldAtSixTenths)
{
    // A share session keeps the panel open, so the progress of a long close swipe stays.
    openNow();
    sharing.beginSharing();
    struct Case {
        double distance;
        double scale;
    };
    for (const Case& c : {Case{0, 1.0}, Case{150, 0.85}, Case{300, 0.7}, Case{500, 0.6}, Case{900, 0.6}}) {
        controller->handleCloseSwipe(c.distance, kChanged);
        EXPECT_NEAR(controller->gestureScale(), c.scale, 1e-9) << c.distance;
    }
    EXPECT_TRUE(isOpen());
    sharing.endSharing();
}

// ---- closing and the keyboard ---------------------------------------------------------

TEST_F(ContentViewTest, ClosingAKeyPanelHandsTheKeyboardBack)
{
    keyboard.active = 42;   // another application's window has the keyboard
    openNow();
    keyboard.active = keyboard.own;   // the panel took it
    keyboard.panelIsKey = true;
    vm->close();
    ASSERT_EQ(keyboard.resigned.size(), 1u);
    EXPECT_EQ(keyboard.resigned[0], &keyboard.panel);
    ASSERT_EQ(keyboard.activated.size(), 1u);
    EXPECT_EQ(keyboard.activated[0], WId(42));

    // When no notch panel is key, closing leaves the keyboard alone.
    keyboard.panelIsKey = false;
    keyboard.active = 42;
    openNow();
    vm->close();
    EXPECT_EQ(keyboard.activated.size(), 1u);
}

// ---- shape ----------------------------------------------------------------------------

TEST_F(ContentViewTest, RadiiPaddingsAndShadowFollowStateAndSettings)
{
    struct Case {
        bool open;
        bool scaling;
        double top, bottom, hpad, edge, shadowRadius;
    };
    const Case cases[] = {
        {false, true, 6, 14, 14, 0, 6},
        {false, false, 6, 14, 14, 0, 4},
        {true, true, 19, 24, 19, 12, 6},
        {true, false, 6, 14, 24, 12, 4},
    };
    for (const Case& c : cases) {
        write(keys::cornerRadiusScaling, c.scaling);
        if (c.open)
            vm->open();
        else
            vm->close();
        SCOPED_TRACE(testing::Message() << "open " << c.open << " scaling " << c.scaling);
        EXPECT_EQ(controller->topCornerRadius(), c.top);
        EXPECT_EQ(controller->bottomCornerRadius(), c.bottom);
        EXPECT_EQ(controller->horizontalPadding(), c.hpad);
        EXPECT_EQ(controller->edgePadding(), c.edge);
        EXPECT_EQ(controller->shadowRadius(), c.shadowRadius);
        EXPECT_EQ(controller->shadowVisible(), c.open);
    }
    vm->close();
    EXPECT_EQ(controller->openContentWidth(), 568);   // 640 − 2 × (24 + 12), also while closed
    write(keys::enableShadow, false);
    EXPECT_FALSE(controller->shadowVisible());

    coordinator->setProtoDarkMode(false);
    EXPECT_EQ(controller->backgroundColor(), QColor(Qt::white));
}

TEST_F(ContentViewTest, TheSpringIsPublishedBeforeTheChangeItAnimates)
{
    QList<QString> order;
    QObject::connect(controller.get(), &ContentViewController::sizeSpringChanged, [&] {
        order << QStringLiteral("spring %1").arg(controller->sizeSpring().response);
    });
    // Records the open state each time it changes.
    bool lastOpen = controller->isOpen();
    QObject::connect(controller.get(), &ContentViewController::stateChanged, [&] {
        if (controller->isOpen() != lastOpen) {
            lastOpen = controller->isOpen();
            order << QStringLiteral("state %1").arg(lastOpen ? "open" : "closed");
        }
    });
    vm->open();
    EXPECT_EQ(order, (QList<QString>{"spring 0.42", "state open"}));
    EXPECT_EQ(controller->sizeSpring(), ContentViewController::openSpring);

    order.clear();
    vm->setFittedHeight(300);
    EXPECT_EQ(controller->sizeSpring(), ContentViewController::fitSpring);
    coordinator->setCurrentView(DuvivViews::timers);
    vm->setFittedHeight(500);
    EXPECT_EQ(controller->sizeSpring(), ContentViewController::timersFitSpring);

    order.clear();
    vm->close();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), "spring 0.45");
    EXPECT_EQ(order.last(), "state closed");
}

TEST_F(ContentViewTest, InputRegionFollowsTheOutline)
{
    QSignalSpy changed(controller.get(), &ContentViewController::notchRegionChanged);
    controller->setNotchGeometry(QRectF(200, 0, 200, 32), 6, 14);
    EXPECT_EQ(changed.count(), 1);
    const QRegion r = controller->notchRegion();
    EXPECT_TRUE(r.contains(QPoint(300, 16)));
    EXPECT_TRUE(r.contains(QPoint(207, 10)));
    EXPECT_FALSE(r.contains(QPoint(201, 20)));   // beside the body, under the top curve
    EXPECT_FALSE(r.contains(QPoint(300, 40)));
    controller->setNotchGeometry(QRectF(200, 0, 200, 32), 6, 14);
    EXPECT_EQ(changed.count(), 1);   // unchanged outline, no report

    // A hidden notch keeps its hover strip; the menu-bar strip counts too.
    controller->setNotchGeometry(QRectF(200, 0, 200, 0), 6, 14, QRectF(210, 0, 180, 6), QRectF(200, 0, 200, 10));
    EXPECT_TRUE(controller->notchRegion().contains(QPoint(300, 5)));
    EXPECT_EQ(controller->notchRegion().boundingRect(), QRect(200, 0, 200, 10));
}

TEST_F(ContentViewTest, TheOutlineIsAskedForOncePerFrame)
{
    QSignalSpy wanted(controller.get(), &ContentViewController::outlineWanted);
    // No window that draws: at once, each time.
    controller->outlineMoved();
    controller->outlineMoved();
    EXPECT_EQ(wanted.count(), 2);

    // In a window that draws: once, before the next frame, however many inputs moved.
    QQuickWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    controller->setWindow(&window);
    wanted.clear();
    for (int i = 0; i < 4; ++i)
        controller->outlineMoved();
    EXPECT_EQ(wanted.count(), 0);
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    EXPECT_TRUE(frames.wait(5000));
    EXPECT_EQ(wanted.count(), 1);
    window.update();
    EXPECT_TRUE(frames.wait(5000));
    EXPECT_EQ(wanted.count(), 1);   // nothing moved since
    controller->setWindow(nullptr);
}

namespace {
// An item that notes whether the pointer is over it, as the window's hover says.
class HoverProbe : public QQuickItem {
public:
    using QQuickItem::QQuickItem;
    bool hovered = false;

protected:
    void hoverEnterEvent(QHoverEvent*) override { hovered = true; }
    void hoverLeaveEvent(QHoverEvent*) override { hovered = false; }
};
} // namespace

TEST_F(ContentViewTest, WhileTheOutlineSpringsAStillPointerHearsOfMovedItemsOnlyAtItsEnd)
{
    QQuickWindow window;
    window.resize(200, 100);
    HoverProbe probe(window.contentItem());
    probe.setSize(QSizeF(40, 40));
    probe.setAcceptHoverEvents(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    controller->setWindow(&window);
    QTest::mouseMove(&window, QPoint(150, 50));   // the pointer stands still, off the item
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);

    // Items moving at every step of the spring come under the pointer: not hovered meanwhile.
    controller->setOutlineResizing(true);
    EXPECT_TRUE(controller->outlineResizing());
    for (const double x : {125.0, 130.0}) {
        probe.setPosition(QPointF(x, 30));
        ASSERT_TRUE(frames.wait(5000));
    }
    EXPECT_FALSE(probe.hovered);

    // The spring's last step: the items where they now stand hear of the pointer.
    controller->setOutlineResizing(false);
    probe.setPosition(QPointF(131, 30));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.hovered; }, 5000));
    controller->setWindow(nullptr);
}

// ---- closed activity width ------------------------------------------------------------

TEST(ClosedActivityWidth, OrderedRulesFirstMatchWins)
{
    using closednotch::closedActivityWidth;
    using closednotch::closedActivityWidthRule;
    ClosedNotchInputs base;
    base.W = 200;
    base.H = 32;

    struct Case {
        const char* what;
        std::function<void(ClosedNotchInputs&)> set;
        const char* rule;
        double width;
    };
    const double face = 200 + 2 * 20 + 20;
    const Case cases[] = {
        {"idle, no face setting", [](ClosedNotchInputs&) {}, "no idle face", 200},
        {"idle face", [](ClosedNotchInputs& in) { in.showNotHumanFace = true; }, "idle face", face},
        {"idle face on a hidden notch", [](ClosedNotchInputs& in) { in.showNotHumanFace = true; in.hideOnClosed = true; },
         "no idle face", 200},
        {"power event",
         [](ClosedNotchInputs& in) { in.expandingShow = true; in.expandingType = SneakContentType::battery; in.hasLiveMessage = true; },
         "power event", 640},
        {"power event without notifications falls through",
         [](ClosedNotchInputs& in) {
             in.expandingShow = true;
             in.expandingType = SneakContentType::battery;
             in.showPowerStatusNotifications = false;
             in.hasLiveMessage = true;
             in.isPlaying = true;
         },
         "expanding item", 200},
        {"message beats focus and timers",
         [](ClosedNotchInputs& in) { in.hasLiveMessage = true; in.hasFocusSessions = true; in.hasLiveTimers = true; },
         "message", 480},
        {"focus beats timers", [](ClosedNotchInputs& in) { in.hasFocusSessions = true; in.hasLiveTimers = true; }, "focus", 480},
        {"focus switched off: timers",
         [](ClosedNotchInputs& in) { in.hasFocusSessions = true; in.showTaskFocusLiveActivity = false; in.hasLiveTimers = true; },
         "timers", 480},
        {"music playing", [](ClosedNotchInputs& in) { in.isPlaying = true; }, "music", 480},
        {"music paused, player not idle", [](ClosedNotchInputs& in) { in.isPlayerIdle = false; }, "music", 480},
        {"music inline track change",
         [](ClosedNotchInputs& in) {
             in.isPlaying = true;
             in.expandingShow = true;
             in.expandingType = SneakContentType::music;
             in.inlineSneakPeekStyle = true;
         },
         "music", face},
        {"music activity switched off", [](ClosedNotchInputs& in) { in.isPlaying = true; in.musicLiveActivityEnabled = false; },
         "open or playing", 200},
        {"music while the notch hides", [](ClosedNotchInputs& in) { in.isPlaying = true; in.hideOnClosed = true; },
         "open or playing", 200},
        {"download item", [](ClosedNotchInputs& in) { in.expandingShow = true; in.expandingType = SneakContentType::download; },
         "expanding item", 200},
        {"open", [](ClosedNotchInputs& in) { in.open = true; in.hasLiveMessage = true; in.showNotHumanFace = true; },
         "open or playing", 200},
        {"face with a hidden housing (H = 0)", [](ClosedNotchInputs& in) { in.showNotHumanFace = true; in.H = 0; }, "idle face", 220},
    };
    for (const Case& c : cases) {
        ClosedNotchInputs in = base;
        c.set(in);
        EXPECT_STREQ(closedActivityWidthRule(in), c.rule) << c.what;
        EXPECT_DOUBLE_EQ(closedActivityWidth(in), c.width) << c.what;
    }
}

TEST_F(ContentViewTest, ClosedNotchRulesFollowTheStores)
{
    const double W = vm->closedDuvivSize().width();
    EXPECT_DOUBLE_EQ(controller->closedActivityWidth(), W);
    QSignalSpy changed(controller.get(), &ContentViewController::stateChanged);

    messages.setLive(LiveMessage{QUuid::createUuid(), QStringLiteral("Hi"), clock.wallNow(), std::nullopt});
    EXPECT_TRUE(controller->showsMessageActivity());
    EXPECT_DOUBLE_EQ(controller->closedActivityWidth(), W + 280);
    EXPECT_GE(changed.count(), 1);

    messages.setLive(std::nullopt);
    write(keys::showNotHumanFace, true);
    EXPECT_TRUE(controller->showsQuibPeek());
    const double H = vm->effectiveClosedDuvivHeight();
    EXPECT_DOUBLE_EQ(controller->closedActivityWidth(), W + 2 * std::max(H - 12, 0.0) + 20);
    MusicManager::shared().setPlaying(true);
    EXPECT_FALSE(controller->showsQuibPeek());
    EXPECT_DOUBLE_EQ(controller->closedActivityWidth(), W + 280);
}

// ---- the view ------------------------------------------------------------------------

namespace {

// Loads the root view (or the window's root, NotchRoot) into an offscreen notch window.
struct RenderedNotch {
    QQmlEngine engine;
    std::unique_ptr<TindralSkyLightWindow> window;
    QQuickItem* root = nullptr;

    // The view makes its own controller; `fixtureController` (a second one on the same view
    // model) is dropped first.
    RenderedNotch(std::unique_ptr<ContentViewController>& fixtureController, VessaViewModel* vm,
                  bool asWindowRoot = false)
    {
        fixtureController.reset();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        window = std::make_unique<TindralSkyLightWindow>();
        window->setColor(QColor(90, 110, 140));   // a desktop-like backdrop
        auto* context = new QQmlContext(&engine, window.get());
        context->setContextProperty(QStringLiteral("vm"), vm);
        context->setContextProperty(QStringLiteral("notchWindow"), window.get());
        QQmlComponent component(&engine);
        if (asWindowRoot)
            component.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Duviv/NotchRoot.qml")));
        else
            component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\nContentView {}", QUrl());
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        QObject* object = asWindowRoot
                              ? component.create(context)
                              : component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(vm)}},
                                                                      context);
        root = qobject_cast<QQuickItem*>(object);
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            delete object;
            return;
        }
        root->setParentItem(window->contentItem());
        root->setSize(window->size());
        window->show();
    }
    ~RenderedNotch() { delete root; }

    ContentViewController* controller() const
    {
        if (!root)
            return nullptr;
        if (auto* c = root->property("controller").value<ContentViewController*>())
            return c;
        return root->findChild<ContentViewController*>();
    }
    QImage grab(const QString& name)
    {
        QImage image = window->grabWindow();
        const QByteArray dir = qgetenv("TINDRAL_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
};

bool isNotchBlack(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.isValid() && c.red() < 30 && c.green() < 30 && c.blue() < 30;
}

QString sizeText(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

// The idle face under the closed notch is the onboarding's, found by the name the onboarding
// registers (the notch does not build on the onboarding): it is built while the face shows.
TEST_F(ContentViewTest, TheIdleFaceIsTheViewTheOnboardingRegisters)
{
    const QUrl face = FeatureRegistry::shared().viewUrl(QStringLiteral("quibPeek"));
    ASSERT_EQ(face, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Onboarding/QuibPeekView.qml")));
    write(keys::showNotHumanFace, true);
    RenderedNotch notch(controller, vm.get());
    ASSERT_TRUE(notch.root);
    ASSERT_TRUE(notch.controller()->showsQuibPeek());
    const auto built = [&] {
        for (QQuickItem* item : notch.root->findChildren<QQuickItem*>())
            if (item->inherits("QQuickLoader") && item->property("source").toUrl() == face &&
                item->property("item").value<QObject*>())
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(built, 10000));
}

TEST_F(ContentViewTest, ViewDrawsTheClosedAndOpenNotchAndReportsItsOutline)
{
    RenderedNotch notch(controller, vm.get());
    ASSERT_TRUE(notch.root);
    ContentViewController* c = notch.controller();
    ASSERT_TRUE(c);
    const double W = vm->closedDuvivSize().width();
    const double H = vm->effectiveClosedDuvivHeight();
    ASSERT_GT(H, 0);
    // Once the outline is still (the spring has ended: a step on its way may already be
    // about as wide), the region leaves out the hair-thin tips of the two outward top
    // curves, the pixels of the top row the curve covers less than half: `tips` on each
    // side at most (3 at the closed notch's radius, 5 at the open panel's).
    const auto settlesAt = [&](std::function<QSize()> size, int tips) {
        return QTest::qWaitFor(
            [&] {
                if (c->outlineResizing())
                    return false;
                const QRect r = c->notchRegion().boundingRect();
                const QSize want = size();
                return r.width() <= want.width() && r.width() >= want.width() - 2 * tips &&
                       std::abs(r.height() - want.height()) <= 1;
            },
            10000);
    };

    // Closed with nothing to show: the body is W + 8 wide and H high, centred on the top edge.
    EXPECT_TRUE(settlesAt([&] { return QSize(int(std::ceil(W + 8)), int(H)); }, 3))
        << sizeText(c->notchRegion().boundingRect()).toStdString() << " W " << W;
    EXPECT_EQ(c->notchRegion().boundingRect().top(), 0);
    EXPECT_NEAR(c->notchRegion().boundingRect().center().x(), 320, 1);
    QImage image = notch.grab(QStringLiteral("notch-closed"));
    EXPECT_TRUE(isNotchBlack(image, 320, int(H / 2)));
    EXPECT_FALSE(isNotchBlack(image, 320, int(H) + 20));
    EXPECT_FALSE(isNotchBlack(image, int(320 - W / 2 - 10), int(H / 2)));

    // Hovered with the idle face: the shadow and the cyan glow along the outline.
    write(keys::openDuvivOnHover, false);
    write(keys::showNotHumanFace, true);
    c->handleHover(true);
    QTest::qWait(500);
    image = notch.grab(QStringLiteral("notch-idle-face-hover"));
    const QRect face = c->notchRegion().boundingRect();
    const QColor glow = image.pixelColor(face.center().x(), face.bottom() + 1);
    EXPECT_GT(glow.blue(), glow.red() + 40) << glow.name().toStdString();
    c->handleHover(false);
    clock.advance(0.2);
    write(keys::showNotHumanFace, false);

    // Open: 640 wide and as high as the view model says (the page fits it), after the spring.
    vm->open();
    EXPECT_TRUE(settlesAt([&] { return QSize(640, int(vm->duvivSize().height())); }, 5))
        << sizeText(c->notchRegion().boundingRect()).toStdString() << " vs " << vm->duvivSize().height();
    QTest::qWait(200);
    image = notch.grab(QStringLiteral("notch-open"));
    const int h = int(vm->duvivSize().height());
    EXPECT_TRUE(isNotchBlack(image, 320, h - 5));
    EXPECT_TRUE(isNotchBlack(image, 25, h / 2));
    EXPECT_FALSE(isNotchBlack(image, 320, h + 30));
    EXPECT_FALSE(isNotchBlack(image, 2, h / 2));   // beside the body, under the top curve

    vm->close();
    EXPECT_TRUE(settlesAt([&] { return QSize(int(std::ceil(W + 8)), int(H)); }, 3))
        << sizeText(c->notchRegion().boundingRect()).toStdString();
    QTest::qWait(200);
    notch.grab(QStringLiteral("notch-closed-again"));
}

// On a real X server (the X11 entry), where nothing composites the window and it is cut to
// the outline.
class X11ContentView : public ContentViewTest {
protected:
    // Whether this check ran in a child process drawing with the software renderer (whose
    // frames it counts), which this program draws with only when asked to at its start. Asked
    // so, the child runs the check alone, and this returns false there.
    bool runsInSoftwareChild(const char* test)
    {
        if (qgetenv("QT_QUICK_BACKEND") == "software")
            return false;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=X11ContentView.") + QLatin1String(test)});
        EXPECT_TRUE(child.waitForFinished(300000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        // Nor does the window's QML complain on the way (a binding that undoes itself is
        // worked out again and again).
        EXPECT_FALSE(out.contains("Binding loop")) << out.toStdString();
        return true;
    }
    // A frame drawn from now on. The last frame an animation asked for may already be on the
    // screen when the test looks (on a busy machine the animations end in fewer, longer steps),
    // so the window is asked for one.
    static bool drawAgain(QQuickWindow* window, QSignalSpy& frames)
    {
        window->update();
        return frames.wait(5000);
    }
    // The notch drawn and shown, its panel made and kept (a moment after start), then opened
    // and closed once, with a frame drawn first: what a test counts next is a later opening,
    // its views built. Where the window is not cut to the outline the test is skipped, with
    // `skipWhy`. The view's controller, or null where the test has failed or is skipped.
    ContentViewController* openedAndClosedOnce(RenderedNotch& notch, const char* skipWhy)
    {
        ContentViewController* c = notch.root ? notch.controller() : nullptr;
        if (!c) {
            ADD_FAILURE() << "the notch view was not made";
            return nullptr;
        }
        QQuickWindow* window = notch.window.get();
        if (!QTest::qWaitForWindowExposed(window)) {
            ADD_FAILURE() << "the notch window was not shown";
            return nullptr;
        }
        if (!c->outlineCutsContent()) {
            [skipWhy] { GTEST_SKIP() << skipWhy; }();
            return nullptr;
        }
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->update();
        if (!frames.wait(5000)) {
            ADD_FAILURE() << "the notch window drew no frame";
            return nullptr;
        }
        clock.advance(ContentViewController::kPrepareOpenPanelSeconds + 0.1);
        for (const bool open : {true, false}) {
            open ? vm->open() : vm->close();
            if (!QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000)) {
                ADD_FAILURE() << (open ? "the opening" : "the closing") << " did not end";
                return nullptr;
            }
        }
        return c;
    }
};

// Where the panel is held still (the window cut to the outline), the page's picture that came
// in stays through the opening's last settling, until the outline is still; a later change of
// the panel's height shows the page itself while the outline springs.
TEST_F(X11ContentView, ThePagesPictureStaysUntilTheOpeningsOutlineIsStill)
{
    RenderedNotch notch(controller, vm.get());
    ASSERT_TRUE(notch.root);
    ContentViewController* c = notch.controller();
    ASSERT_TRUE(c);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notch.window.get()));
    if (!c->outlineCutsContent())
        GTEST_SKIP() << "the panel is held still only where the window is cut to the outline";
    // Drawn once: the outline springs from then on.
    QSignalSpy frames(notch.window.get(), &QQuickWindow::frameSwapped);
    notch.window->update();
    ASSERT_TRUE(frames.wait(5000));
    QQuickItem* panel = nullptr;
    const auto pictured = [&] {
        if (!panel)
            for (QQuickItem* item : notch.root->findChildren<QQuickItem*>())
                if (item->metaObject()->indexOfProperty("pageAreaPictured") >= 0)
                    panel = item;
        return panel && panel->property("pageAreaPictured").toBool();
    };

    vm->open();
    EXPECT_TRUE(c->outlineResizing());
    EXPECT_TRUE(c->outlineOpening());
    bool shownWhileSpringing = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shownWhileSpringing = shownWhileSpringing || (c->outlineResizing() && !pictured());
            return !c->outlineResizing();
        },
        5000));
    EXPECT_FALSE(shownWhileSpringing);
    EXPECT_FALSE(c->outlineOpening());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pictured(); }, 2000));

    // Another page, another height: the outline springs with the page itself shown.
    const double before = vm->duvivSize().height();
    coordinator->setCurrentView(DuvivViews::shelf);
    ASSERT_NE(vm->duvivSize().height(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->outlineResizing(); }, 2000));
    EXPECT_FALSE(c->outlineOpening());
    bool picturedWhileSpringing = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            picturedWhileSpringing = picturedWhileSpringing || pictured();
            return !c->outlineResizing();
        },
        5000));
    EXPECT_FALSE(picturedWhileSpringing);
}

namespace {
// Counts an item's changes of place or size between two steps (of the animations, or frames
// drawn), and the most seen in one.
class GeometryChangesPerStep : public QQuickItemChangeListener {
public:
    explicit GeometryChangesPerStep(QQuickItem* item) : m_item(item)
    {
        QQuickItemPrivate::get(item)->addItemChangeListener(this, QQuickItemPrivate::Geometry);
    }
    ~GeometryChangesPerStep() override
    {
        if (m_item)
            QQuickItemPrivate::get(m_item)->removeItemChangeListener(this, QQuickItemPrivate::Geometry);
    }
    void itemGeometryChanged(QQuickItem*, QQuickGeometryChange, const QRectF&) override { ++m_now; }
    void step()
    {
        if (!m_skip)
            most = std::max(most, m_now);
        if (m_now > 0)
            ++stepsMoved;
        m_now = 0;
        m_skip = false;
    }
    // This step's changes are not counted in `most` (the item took up another role in it).
    void skipStep() { m_skip = true; }
    int most = 0;
    int stepsMoved = 0;

private:
    QPointer<QQuickItem> m_item;
    int m_now = 0;
    bool m_skip = false;
};

// Calls `stepped` at each step of the animations, before the animations started after it.
class StepProbe : public QAbstractAnimation {
public:
    explicit StepProbe(std::function<void()> stepped) : m_stepped(std::move(stepped)) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_stepped(); }

private:
    std::function<void()> m_stepped;
};

// What the software renderer does at each frame of a window: how many of its drawn nodes
// changed since the frame before (before drawing) and how many rectangles the part of the
// window drawn again is made of (after).
class FrameWork : public QObject {
public:
    explicit FrameWork(QQuickWindow* window) : m_window(window)
    {
        connect(window, &QQuickWindow::beforeRendering, this, &FrameWork::before, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, &FrameWork::after, Qt::DirectConnection);
        window->installEventFilter(this);
    }
    // Whether frames are counted.
    bool counting = false;
    // Of each frame counted that drew anything.
    QList<int> changedNodes;
    QList<int> rectangles;
    // Frames counted that drew nothing, and that the window was not asked to show again; and
    // of those, one straight after the first frame drawn, which the renderer's layer asks for
    // as it takes the page's picture there (it is not counted in `emptyFrames`).
    int emptyFrames = 0;
    int emptyAfterFirst = 0;
    // The middle value of a frame's counts.
    static int median(QList<int> counts)
    {
        if (counts.isEmpty())
            return 0;
        std::sort(counts.begin(), counts.end());
        return counts[counts.size() / 2];
    }
    void clear()
    {
        changedNodes.clear();
        rectangles.clear();
        emptyFrames = 0;
        emptyAfterFirst = 0;
    }

private:
    QSGSoftwareRenderer* renderer() const
    {
        return dynamic_cast<QSGSoftwareRenderer*>(QQuickWindowPrivate::get(m_window)->renderer);
    }
    // The nodes the renderer draws, found from its scene graph's root: its own list of them
    // is made again only as it draws, and may still name nodes removed since the frame before.
    static int changedBelow(const QSGSoftwareRenderer* r, QSGNode* node)
    {
        int changed = 0;
        for (QSGNode* child = node->firstChild(); child; child = child->nextSibling()) {
            if (const QSGSoftwareRenderableNode* drawn = r->renderableNode(child))
                changed += drawn->isDirty() ? 1 : 0;
            changed += changedBelow(r, child);
        }
        return changed;
    }
    void before()
    {
        if (!counting || !renderer() || !renderer()->rootNode())
            return;
        const int changed = changedBelow(renderer(), renderer()->rootNode());
        m_changed = changed;
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            m_exposed = true;
        return false;
    }
    void after()
    {
        const bool exposed = std::exchange(m_exposed, false);
        if (!counting || !renderer())
            return;
        const int drawn = renderer()->flushRegion().rectCount();
        if (m_changed > 0 || drawn > 0) {
            changedNodes << m_changed;
            rectangles << drawn;
        } else if (!exposed) {
            // A frame that answers the X server's report of a part of the window to show
            // again (as the window's shape changes) has reason to be drawn.
            if (changedNodes.size() == 1 && emptyAfterFirst == 0)
                ++emptyAfterFirst;
            else
                ++emptyFrames;
        }
    }
    QQuickWindow* m_window;
    int m_changed = 0;
    bool m_exposed = false;
};
} // namespace

// The first item named `name` in the tree of items under `item`.
static QQuickItem* findItem(QQuickItem* item, const char* name)
{
    if (!item || item->objectName() == QLatin1String(name))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// While the panel opens and closes, the outline's size and radii move on one animation: at
// each step the outline changes geometry once, and the frame the page's picture stands in,
// which follows it, takes its new place and size once (each of them set once), before the
// window draws.
TEST_F(X11ContentView, TheOutlineAndWhatFollowsItMoveOnceAStep)
{
    RenderedNotch notch(controller, vm.get());
    ContentViewController* c = openedAndClosedOnce(notch, "the picture follows the outline only where the window is cut to it");
    if (!c)
        return;
    QSignalSpy frames(notch.window.get(), &QQuickWindow::frameSwapped);
    QQuickItem* frame = findItem(notch.window->contentItem(), "pageEntranceFrame");
    ASSERT_TRUE(frame);
    QQuickItem* shape = findItem(notch.window->contentItem(), "outline");
    ASSERT_TRUE(shape);
    GeometryChangesPerStep outline(shape);
    GeometryChangesPerStep following(frame);
    StepProbe probe([&] {
        outline.step();
        following.step();
    });
    // At the step where the frame starts or stops following the outline, it also takes up
    // its new place.
    QObject::connect(qobject_cast<DuvivOutlineFrame*>(frame), &DuvivOutlineFrame::outlineChanged, &probe,
                     [&] { following.skipStep(); });
    // A frame drawn also ends a step's count: the opening's last step and the closing's first
    // come in frames of their own, and the animations need not step between them (on a
    // loaded machine the beat may not turn before the closing takes its first step).
    QObject::connect(notch.window.get(), &QQuickWindow::frameSwapped, &probe, [&] {
        outline.step();
        following.step();
    });
    probe.start();

    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "opening" : "closing");
        open ? vm->open() : vm->close();
        ASSERT_TRUE(c->outlineResizing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
        ASSERT_TRUE(drawAgain(notch.window.get(), frames));
    }
    probe.stop();
    EXPECT_GT(outline.stepsMoved, 4);
    EXPECT_GT(following.stepsMoved, 4);
    EXPECT_EQ(outline.most, 1);
    EXPECT_LE(following.most, 2);
}

// While the panel opens and closes, each frame draws again few parts of the window: the
// outline's moving edges and what moves inside it make a few rectangles, not one for each
// edge and each thing drawn between them, and few of the drawn nodes change (the cover
// fading the page's picture is one).
TEST_F(X11ContentView, OpeningAndClosingDrawFewPartsAFrame)
{
    if (runsInSoftwareChild("OpeningAndClosingDrawFewPartsAFrame"))
        return;
    RenderedNotch notch(controller, vm.get());
    ContentViewController* c = openedAndClosedOnce(notch, "the parts drawn are the outline's edges only where the window is cut to it");
    if (!c)
        return;
    QSignalSpy frames(notch.window.get(), &QQuickWindow::frameSwapped);
    FrameWork work(notch.window.get());
    // At a frame: the one rectangle around the outline (and the header while its wings fade),
    // less the header's middle block where it is still; the outline's trace, the picture,
    // its cover and the fading wings.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "opening" : "closing");
        // On a loaded machine a frame can be asked for by a late report of the X server and
        // find nothing new: the same way is tried again, at most three times in all, and one
        // of them must draw no empty frame.
        for (int round = 0; round < 3; ++round) {
            if (round > 0) {
                open ? vm->close() : vm->open();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
            }
            ASSERT_TRUE(drawAgain(notch.window.get(), frames));
            work.clear();
            work.counting = true;
            open ? vm->open() : vm->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
            work.counting = false;
            if (work.emptyFrames == 0)
                break;
        }
        ASSERT_GT(work.rectangles.size(), 8);
        EXPECT_LE(FrameWork::median(work.rectangles), 6) << QDebug::toString(work.rectangles).toStdString();
        EXPECT_LE(FrameWork::median(work.changedNodes), 8)
            << QDebug::toString(work.changedNodes).toStdString();
        // And no frame is drawn with nothing new in it (as one would be straight after each
        // frame where something changes while the window lays its items out), but for the one
        // the layer taking the page's picture asks for as it takes it, at the first frame.
        EXPECT_EQ(work.emptyFrames, 0);
        EXPECT_LE(work.emptyAfterFirst, 1);
    }
}

// The first frames of an opening send the outline's growth: the part of the window drawn
// again at each of them takes in every pixel the outline newly covers, whether the trace marks
// its edges or the one rectangle around it (while the page's picture stands in).
TEST_F(X11ContentView, TheFirstFramesOfAnOpeningSendTheOutlinesGrowth)
{
    if (runsInSoftwareChild("TheFirstFramesOfAnOpeningSendTheOutlinesGrowth"))
        return;
    RenderedNotch notch(controller, vm.get());
    ContentViewController* c = openedAndClosedOnce(notch, "the window is drawn in parts only where it is cut to the outline");
    if (!c)
        return;
    QQuickWindow* window = notch.window.get();
    auto* shape = qobject_cast<DuvivShapeItem*>(findItem(window->contentItem(), "outline"));
    ASSERT_TRUE(shape);
    auto* trace = notch.root->findChild<DuvivOutlineTrace*>();
    ASSERT_TRUE(trace);
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    ASSERT_TRUE(drawAgain(window, frames));
    // The outline's pixels as it stands.
    const auto covered = [&] {
        return duvivShapeRegion(shape->mapRectToScene(QRectF(0, 0, shape->width(), shape->height())),
                                shape->topCornerRadius(), shape->bottomCornerRadius());
    };
    struct Frame {
        QRegion grown;
        QRegion sent;
        bool whole = false;
    };
    QList<Frame> seen;
    QRegion before = covered();
    QObject::connect(window, &QQuickWindow::frameSwapped, shape, [&] {
        auto* r = dynamic_cast<QSGSoftwareRenderer*>(QQuickWindowPrivate::get(window)->renderer);
        const QRegion now = covered();
        if (r && now != before && seen.size() < 2) {
            seen << Frame{now - before, r->flushRegion(), trace->whole()};
            before = now;
        }
    }, Qt::DirectConnection);
    vm->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2 || !c->outlineResizing(); }, 5000));
    ASSERT_EQ(seen.size(), 2);
    for (const Frame& f : seen) {
        SCOPED_TRACE(f.whole ? "one rectangle" : "the edges");
        EXPECT_FALSE(f.grown.isEmpty());
        EXPECT_TRUE((f.grown - f.sent).isEmpty())
            << "grown " << QDebug::toString(f.grown).toStdString() << " sent " << QDebug::toString(f.sent).toStdString();
    }
}

namespace {
// For every item under a root, the steps of the animations at which it changed place or size.
class StepsEachItemMoved : public QQuickItemChangeListener {
public:
    explicit StepsEachItemMoved(QQuickItem* root) { watch(root); }
    ~StepsEachItemMoved() override
    {
        for (const QPointer<QQuickItem>& item : std::as_const(m_items))
            if (item)
                QQuickItemPrivate::get(item)->removeItemChangeListener(this, QQuickItemPrivate::Geometry);
    }
    void itemGeometryChanged(QQuickItem* item, QQuickGeometryChange, const QRectF&) override
    {
        m_moved.insert(item);
    }
    void step()
    {
        for (QQuickItem* item : std::as_const(m_moved))
            ++steps[item];
        m_moved.clear();
    }
    // The items that moved at `atLeast` steps or more, by their type and name.
    QStringList movedAtLeast(int atLeast) const
    {
        QStringList names;
        for (auto it = steps.cbegin(); it != steps.cend(); ++it)
            if (it.value() >= atLeast)
                names << QString::fromLatin1(it.key()->metaObject()->className()) + QLatin1Char(' ')
                             + it.key()->objectName() + QLatin1Char(' ') + QString::number(it.value());
        names.sort();
        return names;
    }
    QHash<QQuickItem*, int> steps;

private:
    void watch(QQuickItem* item)
    {
        QQuickItemPrivate::get(item)->addItemChangeListener(this, QQuickItemPrivate::Geometry);
        m_items << item;
        for (QQuickItem* child : item->childItems())
            watch(child);
    }
    QList<QPointer<QQuickItem>> m_items;
    QSet<QQuickItem*> m_moved;
};
} // namespace

// While the panel opens and closes, few items follow the outline's steps: the outline, the
// notch's rectangle around it, the frame the page's picture stands in and the picture in it
// (and, at the end of a closing, the closed content and what holds it). The drop zone is
// worked out from the outline when a drag asks, and what is hidden stays where it is.
TEST_F(X11ContentView, FewItemsFollowTheOutline)
{
    // As the software renderer draws it (where effects cut the body to the outline, its mask
    // follows the outline too).
    if (runsInSoftwareChild("FewItemsFollowTheOutline"))
        return;
    RenderedNotch notch(controller, vm.get());
    ContentViewController* c = openedAndClosedOnce(notch, "the panel is held still only where the window is cut to the outline");
    if (!c)
        return;
    QSignalSpy frames(notch.window.get(), &QQuickWindow::frameSwapped);
    QQuickItem* shape = findItem(notch.window->contentItem(), "outline");
    ASSERT_TRUE(shape);
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "opening" : "closing");
        StepsEachItemMoved moved(notch.window->contentItem());
        StepProbe probe([&] { moved.step(); });
        probe.start();
        open ? vm->open() : vm->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
        ASSERT_TRUE(drawAgain(notch.window.get(), frames));
        probe.stop();
        const int steps = moved.steps.value(shape);
        ASSERT_GT(steps, 8);
        // Following the outline: moved at a sixth of its steps or more.
        const QStringList following = moved.movedAtLeast(steps / 6);
        EXPECT_LE(following.size(), open ? 4 : 7) << following.join(QStringLiteral(", ")).toStdString();
    }
}

namespace {
// Counts the changes of place or size of some items that come while `counting` holds.
class MovesWhile : public QQuickItemChangeListener {
public:
    MovesWhile(const QList<QQuickItem*>& items, std::function<bool()> counting)
        : m_counting(std::move(counting))
    {
        for (QQuickItem* item : items) {
            QQuickItemPrivate::get(item)->addItemChangeListener(this, QQuickItemPrivate::Geometry);
            m_items << item;
        }
    }
    ~MovesWhile() override
    {
        for (const QPointer<QQuickItem>& item : std::as_const(m_items))
            if (item)
                QQuickItemPrivate::get(item)->removeItemChangeListener(this, QQuickItemPrivate::Geometry);
    }
    void itemGeometryChanged(QQuickItem* item, QQuickGeometryChange, const QRectF&) override
    {
        if (m_counting())
            moved << QString::fromLatin1(item->metaObject()->className()) + QLatin1Char(' ') + item->objectName();
    }
    QStringList moved;

private:
    std::function<bool()> m_counting;
    QList<QPointer<QQuickItem>> m_items;
};
} // namespace

// Where the panel is held still, nothing that holds it or its page's stage moves as it closes,
// until its page has left: a move would have the renderer go over all they hold again. Nor is
// the page area hidden again for the picture it leaves with (the stage holds it out of sight
// meanwhile), which goes over all its items too.
TEST_F(X11ContentView, NothingHoldingTheLeavingPanelMoves)
{
    RenderedNotch notch(controller, vm.get());
    ContentViewController* c = openedAndClosedOnce(notch, "the panel is held still only where the window is cut to the outline");
    if (!c)
        return;
    QQuickItem* panel = nullptr;
    for (QQuickItem* item : notch.root->findChildren<QQuickItem*>())
        if (item->metaObject()->indexOfProperty("pageAreaPictured") >= 0)
            panel = item;
    ASSERT_TRUE(panel);
    auto* stage = notch.root->findChild<PageStage*>();
    ASSERT_TRUE(stage);
    vm->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing() && !panel->property("pageAreaPictured").toBool(); }, 5000));
    QQuickItem* pageArea = stage->childItems().value(0);
    ASSERT_TRUE(pageArea);
    const QPointF headerAt = panel->mapToScene({0, 0});

    // The panel and the stage, and what holds them up to the window's content item.
    QList<QQuickItem*> holders;
    for (QQuickItem* item : {static_cast<QQuickItem*>(stage), panel})
        for (; item && item != notch.window->contentItem(); item = item->parentItem())
            if (!holders.contains(item))
                holders << item;
    const auto leaving = [&] { return panel->property("pageAreaOnScreen").toBool(); };
    MovesWhile moves(holders, leaving);
    int hidden = 0;
    StepProbe probe([&] {
        if (leaving() && QQuickItemPrivate::get(pageArea)->extra.isAllocated())
            hidden = std::max(hidden, QQuickItemPrivate::get(pageArea)->extra->hideRefCount);
    });
    probe.start();
    vm->close();
    ASSERT_TRUE(panel->property("pageAreaPictured").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !leaving(); }, 5000));
    probe.stop();
    EXPECT_TRUE(moves.moved.isEmpty()) << moves.moved.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(panel->mapToScene({0, 0}), headerAt);
}

// The first frame drawn after the panel opens already shows the outline on its way, however
// late the animations' first tick comes (Qt starts an animation through queued calls, which
// may each wait behind a slice of the page's build): here that frame is drawn before any of
// them has run, while the page opened on is still being built.
TEST_F(ContentViewTest, TheOutlineHasMovedAtTheFirstFrameDrawnAfterTheOpening)
{
    // Home is a page loaded ahead, built over the window's frames at its first opening.
    FeatureRegistry& registry = FeatureRegistry::shared();
    const auto savedHome = registry.page(DuvivViews::home);
    registry.addPage({DuvivViews::home, QStringLiteral("TindralTest"), QStringLiteral("FreshPage"), false, {}});
    registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("FreshPage"));
    auto restore = qScopeGuard([&] {
        registry.loadAhead(QStringLiteral("TindralTest"), QStringLiteral("FreshPage"), false);
        if (savedHome)
            registry.addPage(*savedHome);
    });
    RenderedNotch notch(controller, vm.get());
    ASSERT_TRUE(notch.root);
    ContentViewController* c = notch.controller();
    ASSERT_TRUE(c);
    QQuickWindow* window = notch.window.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* shape = qobject_cast<DuvivShapeItem*>(findItem(window->contentItem(), "outline"));
    ASSERT_TRUE(shape);
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(frames.wait(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
    // The panel made, and the page's type loaded.
    clock.advance(ContentViewController::kPrepareOpenPanelSeconds + 0.1);
    clock.advance(PageHost::kLoadAheadSeconds + 0.1);
    const QUrl home = qmlTypeUrl(QStringLiteral("TindralTest"), QStringLiteral("FreshPage"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const PageHost* host : notch.root->findChildren<PageHost*>())
                if (host->readyTypes().contains(home))
                    return true;
            return false;
        },
        5000));
    const QSizeF closed = shape->size();
    const QRect closedRegion = c->notchRegion().boundingRect();

    QSizeF drawn;
    QRect drawnRegion;
    bool building = false;
    QObject::connect(window, &QQuickWindow::beforeFrameBegin, shape, [&] {
        if (drawn.isEmpty()) {
            drawn = shape->size();
            drawnRegion = c->notchRegion().boundingRect();
            for (const PageHost* host : notch.root->findChildren<PageHost*>())
                building = building || host->isIncubating();
        }
    }, Qt::DirectConnection);
    vm->open();
    ASSERT_TRUE(c->outlineResizing());
    window->grabWindow();
    EXPECT_TRUE(building);
    EXPECT_GT(drawn.width(), closed.width() + 1);
    EXPECT_GT(drawn.height(), closed.height());
    EXPECT_LT(drawn.width(), vm->duvivSize().width() - 1);
    // The window's shape, which would cut off what grew, is the moved outline's.
    EXPECT_GT(drawnRegion.width(), closedRegion.width() + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
    EXPECT_EQ(shape->width(), vm->duvivSize().width());
}

// Through the opening's last settling the page's picture stands still, upright and uncut:
// a frame then draws and sends again only the outline's edges that moved, not the whole
// rectangle around the outline (picture and all), as it does while the picture moves.
TEST_F(X11ContentView, WhileThePagesPictureStandsStillOnlyTheOutlinesEdgesAreDrawn)
{
    if (runsInSoftwareChild("WhileThePagesPictureStandsStillOnlyTheOutlinesEdgesAreDrawn"))
        return;
    RenderedNotch notch(controller, vm.get());
    ContentViewController* c = openedAndClosedOnce(notch, "the parts drawn are the outline's edges only where the window is cut to it");
    if (!c)
        return;
    QQuickWindow* window = notch.window.get();
    QQuickItem* shape = findItem(window->contentItem(), "outline");
    QQuickItem* frame = findItem(window->contentItem(), "pageEntranceFrame");
    ASSERT_TRUE(shape && frame && !frame->childItems().isEmpty());
    QQuickItem* picture = frame->childItems().constFirst();   // scaled while it moves
    const auto renderer = [&] { return dynamic_cast<QSGSoftwareRenderer*>(QQuickWindowPrivate::get(window)->renderer); };
    // Whether the frame being drawn shows the picture standing where it stood at the frame
    // before while the outline moves, and for each such frame, the share of the outline's
    // rectangle drawn again.
    bool still = false;
    double scaleBefore = 0;
    QList<double> shares;
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        const double scale = frame->isVisible() ? picture->scale() : 0;
        still = scale == 1.0 && scaleBefore == 1.0 && c->outlineResizing();
        scaleBefore = scale;
    });
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            // (Not the frame where the page itself takes the picture's place.)
            if (!still || !frame->isVisible() || !renderer())
                return;
            qint64 drawn = 0;
            for (const QRect& r : renderer()->flushRegion())
                drawn += qint64(r.width()) * r.height();
            shares << double(drawn) / std::max(1.0, shape->width() * shape->height());
        },
        Qt::DirectConnection);
    // On a busy machine the settling may pass in few frames: a few openings then.
    for (int round = 0; round < 4 && shares.size() < 3; ++round) {
        vm->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
        vm->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c->outlineResizing(); }, 5000));
    }
    ASSERT_GE(shares.size(), 3) << "few frames drawn while the picture stood still";
    // (The last may be where the page itself comes back, drawn whole.)
    QList<double> sorted = shares;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LT(sorted[sorted.size() / 2], 0.1) << QDebug::toString(shares).toStdString();
}

TEST_F(ContentViewTest, TheWindowTakesInputOnlyWhereTheNotchIsDrawn)
{
    RenderedNotch notch(controller, vm.get(), true);
    ASSERT_TRUE(notch.root);
    ContentViewController* c = notch.controller();
    ASSERT_TRUE(c);
    const auto forwarded = [&] {
        return !c->notchRegion().isEmpty() && notch.window->notchRegion() == c->notchRegion();
    };
    EXPECT_TRUE(QTest::qWaitFor(forwarded, 3000));
    vm->open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return forwarded() && notch.window->notchRegion().boundingRect().width() >= 630; }, 3000));
    // The open outline: the bottom corners are rounded, the top corners curve outwards.
    const QRegion r = notch.window->notchRegion();
    const int h = r.boundingRect().height();
    EXPECT_TRUE(r.contains(QPoint(320, h - 2)));
    EXPECT_FALSE(r.contains(QPoint(20, h - 2)));
    EXPECT_FALSE(r.contains(QPoint(2, h / 2)));
}

TEST_F(ContentViewTest, AFileDraggedOverTheClosedNotchOpensItAndLandsOnTheShelf)
{
    RenderedNotch notch(controller, vm.get());
    ASSERT_TRUE(notch.root);
    ContentViewController* c = notch.controller();
    ASSERT_TRUE(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->notchRegion().isEmpty(); }, 3000));
    const QPoint overNotch(320, int(vm->effectiveClosedDuvivHeight() / 2));

    QMimeData data;
    // The shelf keeps only files that exist.
    QTemporaryDir folder;
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    const QUrl file = QUrl::fromLocalFile(notes);
    data.setUrls({file});
    data.setText(QStringLiteral("notes"));
    QDragEnterEvent enter(overNotch, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notch.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::shelf);

    // Let the panel grow under the pointer, then move and drop into it.
    QTest::qWait(600);
    const QPoint inPanel(320, 150);
    QDragMoveEvent move(inPanel, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notch.window.get(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_TRUE(vm->generalDropTargeting());
    QDropEvent dropEvent(inPanel, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notch.window.get(), &dropEvent);
    EXPECT_TRUE(dropEvent.isAccepted());
    EXPECT_TRUE(vm->dropEvent());
    clock.runPending();
    ASSERT_EQ(shelf.items().size(), 1);
    EXPECT_EQ(shelf.items()[0].fileURL(), file);   // the file, not the text

    // Half a second after the drag state went away the panel is still open.
    clock.advance(0.6);
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(vm->dropEvent());
}


