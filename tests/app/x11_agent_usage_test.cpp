// The coding-agent usage page in a real window on the X server, over an agent folder written as
// the agent writes it, driven by the real pointer (XTest): a timeline segment and a bar hovered,
// the week picked on the range picker, a project whose "cwd" ends in markup shown as it stands
// (no pixel of the colour its markup names), and the summary copied from the menu read back
// by another program. Skips without an X server or xclip.
#include "TestSupport.h"
#include "support/PrivateServices.h"

#include "platform/SettingsStore.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/agentusage/AgentUsageSettings.h"
#include "tools/agentusage/ClaudePageModel.h"
#include "tools/agentusage/ClaudeStatsStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tindral::test {

namespace {

const QString kMarkup = QStringLiteral("<font color=#00ff00>X");

QByteArray line(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QString iso(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// One session of prompts and answers in a project folder, every `step` minutes from `from`.
QByteArray session(const QString& cwd, const QString& id, const QDateTime& from, int turns, int step, int tools)
{
    QByteArray out;
    for (int i = 0; i < turns; ++i) {
        const QDateTime at = from.addSecs(qint64(i) * step * 60);
        out += line({{"type", "user"}, {"timestamp", iso(at)}, {"sessionId", id}, {"cwd", cwd},
                     {"message", QJsonObject{{"role", "user"}, {"content", QStringLiteral("fix the build")}}}});
        QJsonArray content{QJsonObject{{"type", "text"}, {"text", "ok"}}};
        for (int t = 0; t < tools; ++t)
            content.append(QJsonObject{{"type", "tool_use"}, {"name", "Bash"}});
        out += line({{"type", "assistant"}, {"timestamp", iso(at.addSecs(20))}, {"sessionId", id}, {"cwd", cwd},
                     {"requestId", id + QStringLiteral("-r%1").arg(i)},
                     {"message", QJsonObject{{"role", "assistant"}, {"id", id + QStringLiteral("-m%1").arg(i)},
                                             {"model", "claude-sonnet-4-5-20250929"}, {"content", content},
                                             {"usage", QJsonObject{{"input_tokens", 1200 + i * 10}, {"output_tokens", 800},
                                                                   {"cache_read_input_tokens", 20000},
                                                                   {"cache_creation_input_tokens", 500}}}}}});
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray xclipOut()
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!p.waitForStarted(5000))
        return {};
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000))
        return {};
    return p.readAllStandardOutput();
}

class X11AgentUsagePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "needs the xcb platform and xclip";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        registerBundledFonts();
        write(keys::claudeRange, QStringLiteral("1D"));
        // Today: two sessions in the project named by markup, an hour apart; this week: a few
        // more days in a second project.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime today = now.date().startOfDay();
        const QDateTime start = std::max(today.addSecs(60), now.addSecs(-3 * 3600));
        const QString projects = home.path() + QStringLiteral("/.claude/projects/");
        writeFile(projects + QStringLiteral("-home-u-markup/a.jsonl"),
                  session(QStringLiteral("/home/u/") + kMarkup, QStringLiteral("a"), start, 6, 3, 2)
                      + session(QStringLiteral("/home/u/") + kMarkup, QStringLiteral("b"), start.addSecs(3600), 4, 4, 1));
        for (int d = 1; d <= 4; ++d)
            writeFile(projects + QStringLiteral("-home-u-shop/d%1.jsonl").arg(d),
                      session(QStringLiteral("/home/u/shop"), QStringLiteral("d%1").arg(d), today.addDays(-d).addSecs(10 * 3600), 8, 5, 3));
        store = std::make_unique<ClaudeStatsStore>(nullptr, home.path());
        ClaudeStatsStore::setShared(store.get());
    }
    void TearDown() override
    {
        object.reset();
        window.reset();
        ClaudeStatsStore::setShared(nullptr);
        store.reset();
        if (display)
            XCloseDisplay(display);
    }

    QQuickItem* build()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        window = std::make_unique<QQuickWindow>();
        window->setFlags(Qt::FramelessWindowHint);
        window->setGeometry(200, 200, 640, 330);
        window->setColor(Qt::black);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/AgentUsage/ClaudeView.qml")));
        object.reset(component.beginCreate(engine.rootContext()));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (!object)
            return nullptr;
        component.setInitialProperties(object.get(), {{QStringLiteral("width"), 620}});
        auto* item = qobject_cast<QQuickItem*>(object.get());
        item->setParentItem(window->contentItem());
        item->setPosition({10, 10});
        component.completeCreate();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return item;
    }

    ClaudePageModel* model() const { return object ? object->findChild<ClaudePageModel*>() : nullptr; }

    // Every item under the window's root (the page and its popups), depth first.
    QList<QQuickItem*> items() const
    {
        QList<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            out.append(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem());
        return out;
    }
    QQuickItem* named(const QString& name) const
    {
        for (QQuickItem* item : items())
            if (item->objectName() == name && item->isVisible())
                return item;
        return nullptr;
    }
    // Texts the page shows now (a rolling number as one text).
    QStringList texts() const
    {
        QStringList out;
        for (QQuickItem* item : items())
            if (item->isVisible() && (item->inherits("QQuickText") || item->property("countsDown").isValid()))
                out.append(item->property("text").toString());
        return out;
    }

    void moveTo(QQuickItem* item, QPointF at)
    {
        const QPoint global = item->mapToGlobal(at).toPoint();
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
        XFlush(display);
    }
    void clickAt(QQuickItem* item, QPointF at)
    {
        moveTo(item, at);
        QTest::qWait(50);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
    QPointF centre(QQuickItem* item) const { return {item->width() / 2, item->height() / 2}; }

    Display* display = nullptr;
    QTemporaryDir home;
    std::unique_ptr<ClaudeStatsStore> store;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> object;
};

} // namespace

TEST_F(X11AgentUsagePage, RealPointerOverAFixtureFolder)
{
    QQuickItem* page = build();
    ASSERT_TRUE(page);
    ClaudePageModel* pm = model();
    ASSERT_TRUE(pm);
    ASSERT_TRUE(waitUntil([&] { return pm->body() == QLatin1String("dashboard"); }, 60)) << pm->body().toStdString();
    EXPECT_EQ(store->visibleCount(), 1);

    // Today's timeline: the pointer on a segment shows its own text in the summary.
    ASSERT_TRUE(waitUntil([&] { return pm->timelineSummary().contains(QStringLiteral("active")); }, 20));
    const QString summary = pm->timelineSummary();
    QQuickItem* segment = named(QStringLiteral("timelineSegment"));
    ASSERT_TRUE(segment);
    QTest::qWait(900);   // the segments have grown in
    moveTo(segment, centre(segment));
    ASSERT_TRUE(waitUntil([&] { return pm->hoveredSegment() >= 0; }));
    EXPECT_NE(pm->timelineSummary(), summary);

    // The chart: the pointer over the slot of the first hour with activity.
    QQuickItem* chart = named(QStringLiteral("barChart"));
    ASSERT_TRUE(chart);
    const QVariantList buckets = pm->buckets();
    int busy = -1;
    for (int i = 0; i < buckets.size() && busy < 0; ++i)
        if (buckets[i].toMap().value(QStringLiteral("messages")).toString() != QLatin1String("0")
            && !buckets[i].toMap().value(QStringLiteral("isFuture")).toBool())
            busy = i;
    if (busy < 0)
        busy = 0;
    const double slot = chart->width() / std::max<qsizetype>(buckets.size(), 1);
    moveTo(chart, {(busy + 0.5) * slot, chart->height() / 2});
    ASSERT_TRUE(waitUntil([&] { return pm->hoveredBar() == busy; })) << pm->hoveredBar();
    // The tooltip fades in over the hovered slot.
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem* tooltip = named(QStringLiteral("barTooltip"));
        return tooltip && tooltip->opacity() > 0.99;
    }));

    // The week, picked with the pointer: stored, and the projects card replaces the timeline.
    QQuickItem* week = named(QStringLiteral("range7D"));
    ASSERT_TRUE(week);
    clickAt(week, centre(week));
    ASSERT_TRUE(waitUntil([&] { return read(keys::claudeRange) == QLatin1String("7D"); }));
    EXPECT_EQ(pm->rangeCode(), QStringLiteral("7D"));
    ASSERT_TRUE(waitUntil([&] { return texts().contains(kMarkup); }, 20)) << texts().join(u'|').toStdString();
    EXPECT_TRUE(texts().contains(QStringLiteral("shop")));

    // The markup project's piece of the bar: its tooltip shows the name as it stands.
    QQuickItem* piece = nullptr;
    const QVariantList rows = pm->projectRows();
    for (QQuickItem* item : items())
        if (item->objectName() == QLatin1String("projectPiece") && item->property("position").toInt() >= 0
            && rows.value(item->property("position").toInt()).toMap().value(QStringLiteral("name")).toString() == kMarkup)
            piece = item;
    ASSERT_TRUE(piece);
    QTest::qWait(1000);   // the pieces have sprung to their shares
    moveTo(piece, centre(piece));
    ASSERT_TRUE(waitUntil([&] { return pm->hoveredProject() >= 0; }));
    ASSERT_TRUE(waitUntil([&] {
        QObject* tip = piece->findChild<QObject*>(QStringLiteral("pieceToolTip"));
        return tip && tip->property("opened").toBool() && tip->property("text").toString().startsWith(kMarkup);
    }));
    QTest::qWait(300);
    const QImage image = window->grabWindow();
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_EQ(green, 0);
    if (const QByteArray out = qgetenv("TINDRAL_RENDER_DIR"); !out.isEmpty())
        image.save(QString::fromUtf8(out) + QStringLiteral("/agentusage-x11-week.png"));

    // The summary, copied from the menu with the pointer, reaches another program.
    QQuickItem* menuButton = named(QStringLiteral("menuButton"));
    ASSERT_TRUE(menuButton);
    clickAt(menuButton, centre(menuButton));
    QQuickItem* copyEntry = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QQuickItem* item : items())
            if (item->inherits("QQuickMenuItem") && item->property("text").toString() == QLatin1String("Copy Summary")
                && item->isVisible() && item->opacity() > 0.99)
                copyEntry = item;
        return copyEntry != nullptr;
    }));
    clickAt(copyEntry, centre(copyEntry));
    ASSERT_TRUE(waitUntil([&] { return pm->copied(); }));
    const QString expected = store->summaryText(ClaudeRange::week);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(QString::fromUtf8(xclipOut()), expected);
    EXPECT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Summary copied")); }));

    object.reset();
    EXPECT_EQ(store->visibleCount(), 0);
}

} // namespace tindral::test
