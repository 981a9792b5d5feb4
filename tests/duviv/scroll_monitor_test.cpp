#include "duviv/PanGestureArea.h"
#include "duviv/ScrollConsumer.h"
#include "duviv/ScrollMonitor.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <QtQml/qqml.h>

using namespace tindral;

namespace {

struct Report {
    double distance;
    PanPhase phase;
    bool operator==(const Report& o) const { return distance == o.distance && phase == o.phase; }
};

void PrintTo(const Report& r, std::ostream* os)
{
    static const char* names[] = {"began", "changed", "ended"};
    *os << "(" << r.distance << ", " << names[int(r.phase)] << ")";
}

ScrollEvent trackpad(double dx, double dy, Qt::ScrollPhase phase = Qt::ScrollUpdate)
{
    ScrollEvent e;
    e.pixelDelta = QPointF(dx, dy);
    e.phase = phase;
    return e;
}

ScrollEvent wheelLines(double lines)
{
    ScrollEvent e;
    e.angleDelta = QPointF(0, lines * 120);
    return e;
}

class ScrollMonitorTest : public ::testing::Test {
protected:
    std::vector<Report> reports;
    VirtualScheduler::Installed clock;
    ScrollMonitor down{PanDirection::down, 4, [this](double d, PanPhase p) { reports.push_back({d, p}); }};
};

} // namespace

TEST_F(ScrollMonitorTest, SwipeBeginsAtTheThresholdGrowsAndEndsWithTheSystem)
{
    down.handle(trackpad(0, 3.9, Qt::ScrollBegin));
    EXPECT_TRUE(reports.empty());
    down.handle(trackpad(0, 0.5));
    down.handle(trackpad(0, 2));
    down.handle(trackpad(0, 0, Qt::ScrollEnd));
    EXPECT_EQ(reports, (std::vector<Report>{{4.4, PanPhase::began}, {6.4, PanPhase::changed}, {6.4, PanPhase::ended}}));
    EXPECT_FALSE(down.isActive());
    EXPECT_EQ(down.accumulated(), 0);
    clock.advance(1);   // the system's end replaced the timer: nothing more
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(ScrollMonitorTest, BelowTheThresholdTheTotalDecaysAndEndsWithZero)
{
    down.handle(trackpad(0, 3.9));
    clock.advance(0.29);
    EXPECT_TRUE(reports.empty());
    clock.advance(0.01);
    EXPECT_EQ(reports, (std::vector<Report>{{0, PanPhase::ended}}));
    EXPECT_EQ(down.accumulated(), 0);

    // An active swipe ends 0.3 s after its last significant event, with its total.
    reports.clear();
    down.handle(trackpad(0, 5));
    clock.advance(0.2);
    down.handle(trackpad(0, 1));
    down.handle(trackpad(0, 0.1));   // inside the dead band: does not restart the timer
    clock.advance(0.29);
    EXPECT_EQ(reports.size(), 2u);
    clock.advance(0.01);
    EXPECT_EQ(reports.back(), (Report{6, PanPhase::ended}));
}

TEST_F(ScrollMonitorTest, DeadBandDominanceWheelFactorAndReversal)
{
    struct Case {
        const char* what;
        ScrollEvent event;
        double accumulated;
    };
    const std::vector<Case> cases = {
        {"0.2 is noise", trackpad(0, 0.2), 0},
        {"0.21 counts", trackpad(0, 0.21), 0.21},
        {"dy 14 against dx 10 is diagonal", trackpad(10, 14), 0},
        {"dy 15 against dx 10 dominates", trackpad(10, 15), 15},
        {"half a wheel notch counts 4", wheelLines(0.5), 4},
        {"wheel step of 0.025 lines scales to the dead band", wheelLines(0.025), 0},
        {"upward is against a down swipe", trackpad(0, -3), 0},
    };
    for (const Case& c : cases) {
        ScrollMonitor m(PanDirection::down, 100, [](double, PanPhase) {});
        m.handle(c.event);
        EXPECT_DOUBLE_EQ(m.accumulated(), c.accumulated) << c.what;
    }

    // A wheel half-notch begins a threshold-4 swipe at once.
    down.handle(wheelLines(0.5));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (Report{4, PanPhase::began}));

    // Moving back reports changed with 0 and starts the count again.
    down.handle(trackpad(0, -1));
    EXPECT_EQ(reports.back(), (Report{0, PanPhase::changed}));
    down.handle(trackpad(0, 2));
    EXPECT_EQ(reports.back(), (Report{2, PanPhase::changed}));
}

TEST_F(ScrollMonitorTest, NegativeDirectionsAndQtWheelEvents)
{
    std::vector<Report> left;
    ScrollMonitor m(PanDirection::left, 4, [&](double d, PanPhase p) { left.push_back({d, p}); });
    m.handle(trackpad(-5, 1));
    EXPECT_EQ(left, (std::vector<Report>{{5, PanPhase::began}}));

    // Deltas arrive already in the content's direction; a natural-scrolling event is
    // read as it is delivered (content moving down counts for a down swipe).
    QWheelEvent natural(QPointF(10, 10), QPointF(10, 10), QPoint(0, 6), QPoint(0, 72), Qt::NoButton,
                        Qt::NoModifier, Qt::ScrollUpdate, /*inverted*/ true);
    const ScrollEvent e = ScrollEvent::fromWheelEvent(natural);
    EXPECT_TRUE(e.hasPreciseDeltas());
    down.handle(e);
    EXPECT_EQ(reports, (std::vector<Report>{{6, PanPhase::began}}));

    QWheelEvent notch(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_EQ(ScrollEvent::fromWheelEvent(notch).scrollingDelta(), QPointF(0, 1));
}

TEST(DragPanTracker, ReportsFromTheThresholdInItsDirectionOnly)
{
    std::vector<Report> downReports, upReports;
    DragPanTracker down(PanDirection::down, 4, [&](double d, PanPhase p) { downReports.push_back({d, p}); });
    DragPanTracker up(PanDirection::up, 4, [&](double d, PanPhase p) { upReports.push_back({d, p}); });
    for (double y : {0.0, 2.0, 3.99, 4.0, 9.0}) {
        down.changed(QPointF(30, y));
        up.changed(QPointF(30, y));
    }
    down.ended();
    EXPECT_EQ(downReports, (std::vector<Report>{{4, PanPhase::changed}, {9, PanPhase::changed}, {0, PanPhase::ended}}));

    down.changed(QPointF(0, -8));
    EXPECT_EQ(downReports.size(), 3u);
    up.changed(QPointF(0, -8));
    EXPECT_EQ(upReports, (std::vector<Report>{{8, PanPhase::changed}}));
}

namespace {

class PanGestureAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        area = new PanGestureArea(window.contentItem());
        area->setSize(QSizeF(400, 300));
        QObject::connect(area, &PanGestureArea::panned,
                         [this](double d, PanGestureArea::Phase p) { phases.append({d, p}); });
    }
    void scroll(QPointF at, double dy)
    {
        QWheelEvent e(at, at, QPoint(0, int(dy)), QPoint(0, int(dy) * 12), Qt::NoButton, Qt::NoModifier,
                      Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(&window, &e);
    }
    QQuickItem* makeQml(const QByteArray& qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create());
        EXPECT_TRUE(item) << component.errorString().toStdString();
        item->setParentItem(window.contentItem());
        return item;
    }

    VirtualScheduler::Installed clock;
    QQmlEngine engine;
    QQuickWindow window;
    PanGestureArea* area = nullptr;
    QList<QPair<double, PanGestureArea::Phase>> phases;
};

} // namespace

TEST_F(PanGestureAreaTest, WindowScrollsSwipeExceptOverItemsThatScrollThemselves)
{
    // An item marked in QML swallows the swipe, also over its children; so does a C++
    // item with the marker interface.
    QQuickItem* marked = makeQml("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                                 "Item { width: 100; height: 100; ScrollConsumer.consumesScrollWheel: true\n"
                                 "       Item { width: 50; height: 50 } }");
    ASSERT_TRUE(marked);
    scroll(QPointF(20, 20), 10);
    EXPECT_TRUE(phases.isEmpty());
    struct Catcher : QQuickItem, ConsumesScrollWheel {
        using QQuickItem::QQuickItem;
    };
    auto* catcher = new Catcher(window.contentItem());
    catcher->setPosition(QPointF(100, 0));
    catcher->setSize(QSizeF(100, 100));
    scroll(QPointF(150, 20), 10);
    EXPECT_TRUE(phases.isEmpty());

    // A list taller than its view blocks vertical swipes; one that fits does not.
    QQuickItem* tall = makeQml("import QtQuick\nFlickable { x: 200; width: 100; height: 100; contentHeight: 101.5 }");
    QQuickItem* fits = makeQml("import QtQuick\nFlickable { x: 300; width: 100; height: 100; contentHeight: 101 }");
    ASSERT_TRUE(tall && fits);
    scroll(QPointF(250, 50), 10);
    EXPECT_TRUE(phases.isEmpty());
    scroll(QPointF(350, 50), 10);
    ASSERT_EQ(phases.size(), 1);
    EXPECT_EQ(phases[0], qMakePair(10.0, PanGestureArea::Began));

    // Elsewhere in the window the swipe goes on; switched off, nothing is reported.
    scroll(QPointF(150, 250), 5);
    EXPECT_EQ(phases.last(), qMakePair(15.0, PanGestureArea::Changed));
    area->setActive(false);
    scroll(QPointF(150, 250), 5);
    clock.advance(1);
    EXPECT_EQ(phases.size(), 2);
}

// A burst of wheel clicks over a list at its end, with a fade and a full-size overlay drawn
// over it (as the notes list and the notch's outline overlays are): the list takes every
// click, so no swipe begins however many come. Outside any list the same burst swipes.
TEST_F(PanGestureAreaTest, AWheelBurstOverACoveredListAtItsEndNeverSwipes)
{
    QQuickItem* page = makeQml("import QtQuick\n"
                               "Item { width: 400; height: 300\n"
                               "  ListView { objectName: 'list'; x: 20; y: 20; width: 200; height: 200; clip: true\n"
                               "             model: 201; delegate: Rectangle { width: 200; height: 30 } }\n"
                               "  Rectangle { x: 20; y: 180; width: 200; height: 40; opacity: 0.5 }\n"
                               "  Item { anchors.fill: parent } }");
    ASSERT_TRUE(page);
    auto* list = page->findChild<QQuickItem*>(QStringLiteral("list"));
    ASSERT_TRUE(list);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMetaObject::invokeMethod(list, "forceLayout");
    ASSERT_GT(list->property("contentHeight").toDouble(), 1000);
    auto click = [&](QPointF at, int notches) {
        QWheelEvent e(at, at, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(&window, &e);
    };
    // Up at the top (the list is at its start: it moves no more), in the middle and over the
    // fade at its bottom; the area watches that direction (a wheel turned up).
    ASSERT_DOUBLE_EQ(list->property("contentY").toDouble(), list->property("originY").toDouble());
    for (QPointF at : {QPointF(100, 100), QPointF(100, 210)}) {
        for (int i = 0; i < 40; ++i)
            click(at, 1);
        EXPECT_TRUE(phases.isEmpty()) << at.y();
        clock.advance(1);
        EXPECT_TRUE(phases.isEmpty()) << at.y();
    }
    // A list that cannot scroll (switched off) takes none: the same burst swipes there.
    list->setProperty("interactive", false);
    click(QPointF(100, 100), 1);
    ASSERT_EQ(phases.size(), 1);
    list->setProperty("interactive", true);
    clock.advance(1);
    phases.clear();
    // Beside the list, over the overlay alone: the burst swipes.
    for (int i = 0; i < 40; ++i)
        click(QPointF(320, 150), 1);
    ASSERT_FALSE(phases.isEmpty());
    EXPECT_EQ(phases.first().second, PanGestureArea::Began);
    EXPECT_DOUBLE_EQ(phases.last().first, 40 * 8.0);
}

TEST(PanGestureArea, DragsOnTheAreaAndOnItsChildrenReportWhileChildrenStillWork)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                      "Window { width: 400; height: 300; visible: true\n"
                      "  PanGestureArea { objectName: 'area'; anchors.fill: parent; direction: PanGestureArea.Down\n"
                      "    MouseArea { objectName: 'button'; width: 100; height: 100; property int clicks: 0\n"
                      "                onClicked: clicks++ } } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* area = root->findChild<PanGestureArea*>("area");
    QObject* button = root->findChild<QObject*>("button");
    QList<QPair<double, PanGestureArea::Phase>> phases;
    QObject::connect(area, &PanGestureArea::panned,
                     [&](double d, PanGestureArea::Phase p) { phases.append({d, p}); });

    // On the child: the drag reports and the child still gets its click.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(window, QPoint(50, 53));
    QTest::mouseMove(window, QPoint(50, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(phases, (QList<QPair<double, PanGestureArea::Phase>>{{10, PanGestureArea::Changed},
                                                                   {0, PanGestureArea::Ended}}));
    EXPECT_EQ(button->property("clicks").toInt(), 1);

    // On the area itself, upward: a down recogniser reports only the end.
    phases.clear();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(window, QPoint(200, 150));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(phases, (QList<QPair<double, PanGestureArea::Phase>>{{0, PanGestureArea::Ended}}));
}

namespace tindral::test {

// A drag that a child takes itself is no swipe: one on a scroll bar's handle, or on a C++
// item that selects or moves text (ConsumesPointerDrags), also on what is inside them.
TEST(PanGestureArea, DragsThatAChildTakesItselfAreNoSwipe)
{
    struct TextDragger : QQuickItem, ConsumesPointerDrags {
        explicit TextDragger(QQuickItem* parent) : QQuickItem(parent) { setAcceptedMouseButtons(Qt::LeftButton); }
        void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    };
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                      "Window { width: 400; height: 300; visible: true\n"
                      "  PanGestureArea { objectName: 'area'; anchors.fill: parent; direction: PanGestureArea.Up\n"
                      "    ScrollBar { x: 380; width: 20; height: 300; orientation: Qt.Vertical; size: 0.2; position: 0.5\n"
                      "                policy: ScrollBar.AlwaysOn } } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* area = root->findChild<PanGestureArea*>("area");
    ASSERT_TRUE(area);
    auto* text = new TextDragger(area);
    text->setSize(QSizeF(200, 300));
    auto* inText = new QQuickItem(text);
    inText->setSize(QSizeF(50, 50));
    QList<QPair<double, PanGestureArea::Phase>> phases;
    QObject::connect(area, &PanGestureArea::panned,
                     [&](double d, PanGestureArea::Phase p) { phases.append({d, p}); });
    const auto dragUp = [&](QPoint from) {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from - QPoint(0, 5));
        QTest::mouseMove(window, from - QPoint(0, 60));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from - QPoint(0, 60));
    };
    dragUp(QPoint(100, 250));   // the text
    dragUp(QPoint(20, 200));    // in the text
    dragUp(QPoint(390, 200));   // the scroll bar's handle
    EXPECT_TRUE(phases.isEmpty());
    // Elsewhere the swipe is reported.
    dragUp(QPoint(300, 250));
    ASSERT_FALSE(phases.isEmpty());
    EXPECT_EQ(phases.last(), qMakePair(0.0, PanGestureArea::Ended));
}

} // namespace tindral::test
