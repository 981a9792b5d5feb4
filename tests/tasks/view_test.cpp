// The tasks card, the focus countdown and the task peek built in windows over a fixture
// folder: they load without errors and show the store's tasks; with TINDRAL_RENDER_DIR set
// they also write what they drew, for a look.
#include "TasksFixture.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tasks/TasksCardModel.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Builds components of the tasks module in a real window over a fixture folder of task files, and
// checks the card model, the row items made and some geometry. SetUp writes the tasks before a
// component exists. A test then calls build, drives the store, the focus or the card model, and
// calls shoot or settle so that pending clock work and events run before the next check. Engine,
// window and root object are shared through the test class, and a second build replaces the window
// and object of the first. The imports below link the static QML plugins into the test program, so
// the engine can find their modules.
Q_IMPORT_QML_PLUGIN(Tindral_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)

namespace tindral::test {
namespace {

class TasksViewTest : public TasksFixture {
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        registerBundledFonts();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so nothing here deletes it.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        // Tasks a to d are open and e is completed, which gives the 4 visible rows the first test
        // expects and the 304 of the long list.
        writeTask(QStringLiteral("a"), QStringLiteral("Write the quarterly report"), {QStringLiteral("DUE;VALUE=DATE:20260310")});
        // The title holds literal tags, so the picture shows whether a row draws them as text or
        // as formatting.
        writeTask(QStringLiteral("b"), QStringLiteral("<b>Call</b> the bank"), {QStringLiteral("DUE;VALUE=DATE:20260305")});
        // This reminder is an absolute UTC time, not an offset, and the task has no due date.
        writeTask(QStringLiteral("c"), QStringLiteral("Review pull request"),
                  {QStringLiteral("BEGIN:VALARM"), QStringLiteral("ACTION:DISPLAY"),
                   QStringLiteral("TRIGGER;VALUE=DATE-TIME:20260310T143000Z"), QStringLiteral("END:VALARM")});
        writeTask(QStringLiteral("d"), QStringLiteral("Plan the trip"));
        writeTask(QStringLiteral("e"), QStringLiteral("Pay rent"),
                  {QStringLiteral("STATUS:COMPLETED"), QStringLiteral("COMPLETED:20260310T070000Z")});
        write(keys::taskTimeLimits, QMap<QString, qint64>{{QStringLiteral("b"), 45}});
        apps.install(QStringLiteral("cursor"), QStringLiteral("Cursor"));
    }

    // Builds `file` of the tasks module in a window, settles, and writes it as `name`.
    QQuickItem* build(const QString& file, const QVariantMap& properties, QSize size)
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(QColor(0x1c, 0x1c, 0x1e));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Tasks/") + file));
        // Creation is split in two: between beginCreate and completeCreate the initial properties
        // and the parent are set, so required properties have values before the component
        // completes. The caller owns the object, hence the unique_ptr.
        object.reset(component.beginCreate(engine.rootContext()));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (!object)
            return nullptr;
        component.setInitialProperties(object.get(), properties);
        auto* item = qobject_cast<QQuickItem*>(object.get());
        // This sets the visual parent, not the QObject parent: the item stays owned by `object`,
        // and the window does not delete it.
        item->setParentItem(window->contentItem());
        // The windows are 20 pixels wider than the card and the peek, so a 400 wide card in a 420
        // wide window has 10 pixels on both sides.
        item->setPosition({10, 10});
        component.completeCreate();
        window->show();
        settle();
        return item;
    }
    // Runs what is due on the test clock first, then up to 20 rounds of the event loop, because
    // handling one event often posts the next (layout, row creation, bindings).
    void settle()
    {
        clock.runPending();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Grabs a frame whether or not a render folder is set, so a call also checks that the current
    // state can be drawn. The long wait and the file are for runs with a folder.
    void shoot(const QString& name)
    {
        settle();
        // The ring's one-second move runs on the real clock: let it arrive for the picture.
        if (!qEnvironmentVariableIsEmpty("TINDRAL_RENDER_DIR")) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 1200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull());
        const QByteArray dir = qgetenv("TINDRAL_RENDER_DIR");
        // The picture becomes <folder>/<name>.png; save does not create the folder, so it has to
        // exist.
        if (!dir.isEmpty())
            image.save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Members are destroyed in reverse order: the object, then the window, then the engine that
    // created the object. Keep the engine first.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> object;
};

TEST_F(TasksViewTest, CardTabsEditorsMenusAndAccessPrompt)
{
    QQuickItem* item = build(QStringLiteral("TasksCard.qml"), {{QStringLiteral("width"), 400}}, QSize(420, 340));
    ASSERT_TRUE(item);
    auto* card = item->findChild<TasksCardModel*>();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->visibleCount(), 4);
    focus->start(todoNamed(QStringLiteral("Plan the trip")));
    clock.advance(600);
    shoot(QStringLiteral("tasks-card-todo"));
    // The task in focus is listed first, ahead of a and b, although those have due dates and d has
    // none.
    EXPECT_EQ(card->visibleTaskItems().first().id, QStringLiteral("d"));

    tasks->complete(todoNamed(QStringLiteral("Review pull request")));
    card->openEditor(QStringLiteral("timeLimit"), QStringLiteral("b"));
    shoot(QStringLiteral("tasks-card-editor-limit"));
    // Opened while the limit editor of b is still open, so this also covers going straight from
    // one task's editor to another's.
    card->openEditor(QStringLiteral("reminder"), QStringLiteral("a"));
    shoot(QStringLiteral("tasks-card-editor-reminder"));
    card->closeEditor(false);

    card->beginRename(QStringLiteral("a"));
    shoot(QStringLiteral("tasks-card-rename"));
    card->cancelRename();

    // Functions written in QML without argument types take QVariant, so the id has to be passed as
    // one for the call to match.
    QMetaObject::invokeMethod(item, "openMenuFor", Q_ARG(QVariant, QStringLiteral("a")));
    shoot(QStringLiteral("tasks-card-menu"));
    QMetaObject::invokeMethod(item, "closeMenu");

    card->selectTab(QStringLiteral("completed"));
    shoot(QStringLiteral("tasks-card-done"));

    // The forced access takes effect in the card through a refresh, so both changes below are
    // followed by one before the picture.
    counting->forcedAccess = CalendarAccess::denied;
    tasks->refresh();
    shoot(QStringLiteral("tasks-card-denied"));
    counting->forcedAccess = CalendarAccess::notDetermined;
    tasks->refresh();
    shoot(QStringLiteral("tasks-card-allow"));
}

// The task rows made under `item` (its visual children, as a list view parents its rows).
int taskRowsIn(QQuickItem* item, QStringList* titles = nullptr)
{
    int n = 0;
    for (QQuickItem* child : item->childItems()) {
        const QByteArray type = child->metaObject()->className();
        // A type made from a QML file may carry a generated suffix after its name, so the prefix
        // is accepted as well as the plain name.
        if (type == "TaskRow" || type.startsWith("TaskRow_QMLTYPE")) {
            ++n;
            if (titles) {
                QVariant task = child->property("task");
                // A value set from QML can arrive wrapped as a JavaScript value; it is unwrapped
                // first, or toMap would not give the title.
                if (task.metaType() == QMetaType::fromType<QJSValue>())
                    task = task.value<QJSValue>().toVariant();
                *titles << task.toMap().value(QStringLiteral("title")).toString();
            }
            // A row counts once and its own children are not searched.
            continue;
        }
        n += taskRowsIn(child, titles);
    }
    return n;
}

// With hundreds of tasks the card makes the rows in view and a row either side, wherever the
// list is scrolled, and a change to the list keeps its place.
TEST_F(TasksViewTest, ALongListMakesOnlyTheRowsInView)
{
    // Ids are padded to three digits, long000 to long299, so their text order is also their number
    // order.
    for (int i = 0; i < 300; ++i)
        writeTask(QStringLiteral("long%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Task number %1").arg(i));
    reload();
    QQuickItem* item = build(QStringLiteral("TasksCard.qml"), {{QStringLiteral("width"), 400}}, QSize(420, 340));
    ASSERT_TRUE(item);
    auto* card = item->findChild<TasksCardModel*>();
    auto* list = item->findChild<QQuickItem*>(QStringLiteral("taskList"));
    ASSERT_TRUE(card && list);
    // 300 tasks from the loop plus the open tasks a to d; the completed e is not counted.
    ASSERT_EQ(card->visibleCount(), 304);
    EXPECT_EQ(card->rowModel()->rowCount(), 304);
    constexpr int kMostRows = 8;
    QStringList shown;
    EXPECT_LE(taskRowsIn(item, &shown), kMostRows);
    // A lower bound too: a helper that recognised no row would return 0 and pass the upper bound.
    EXPECT_GE(shown.size(), 3);
    EXPECT_TRUE(shown.contains(card->visibleTaskItems().first().title)) << shown.join(", ").toStdString();

    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settle();
    shown.clear();
    EXPECT_LE(taskRowsIn(item, &shown), kMostRows);
    EXPECT_TRUE(shown.contains(card->visibleTaskItems().last().title)) << shown.join(", ").toStdString();
    shoot(QStringLiteral("tasks-card-long-end"));

    // Done with a task in view, far down the list: the list stays where it was.
    const double y = list->property("contentY").toDouble();
    // Proves the list is really scrolled; near the top, the check after the completion would say
    // nothing about keeping the place.
    ASSERT_GT(y, 1000);
    // The last task but one, index 302 of 304, so the last stays in the list and its title can be
    // looked for again.
    tasks->complete(card->visibleTaskItems().at(card->visibleCount() - 2));
    settle();
    EXPECT_EQ(card->rowModel()->rowCount(), 303);
    // Allows 60 pixels, as the content gets shorter and the end of the list moves up; a jump back
    // to the top would fail.
    EXPECT_GT(list->property("contentY").toDouble(), y - 60);
    shown.clear();
    EXPECT_LE(taskRowsIn(item, &shown), kMostRows);
    EXPECT_TRUE(shown.contains(card->visibleTaskItems().last().title)) << shown.join(", ").toStdString();
}

TEST_F(TasksViewTest, CountdownAndPeek)
{
    QQmlComponent notchComponent(&engine);
    notchComponent.setData("import QtQuick\nQtObject { property real activityBlockWidth: 190; property real taskFocusSideWidth: 150; "
                           "property real activityHeight: 32 }",
                           QUrl());
    std::unique_ptr<QObject> notch(notchComponent.create());
    ASSERT_TRUE(notch) << notchComponent.errorString().toStdString();

    reload();
    focus->start(todoNamed(QStringLiteral("Write the quarterly report")), 62);
    QQuickItem* item = build(QStringLiteral("TaskFocusLiveActivity.qml"), {{QStringLiteral("notch"), QVariant::fromValue(notch.get())}},
                             QSize(520, 52));
    ASSERT_TRUE(item);
    // The middle block of 190 plus a side of 150 left and right, 490 in all.
    EXPECT_EQ(item->implicitWidth(), 190 + 2 * 150);
    shoot(QStringLiteral("focus-countdown"));
    // 62 minutes are 3720 seconds; advancing 3690 leaves 30 on the countdown.
    clock.advance(62 * 60 - 30);
    shoot(QStringLiteral("focus-countdown-urgent"));
    focus->pause(QStringLiteral("a"));
    shoot(QStringLiteral("focus-countdown-paused"));
    focus->resume(QStringLiteral("a"));
    // 40 seconds more with 30 left puts the countdown 10 seconds past its end. Time passed while
    // taking pictures does not count, since the focus runs on the test clock.
    clock.advance(40);
    shoot(QStringLiteral("focus-countdown-over"));

    focus->showPeek(QStringLiteral("Prompt copied · Ctrl+V in Cursor"), QStringLiteral("doc.on.clipboard"), 4);
    QQuickItem* peek = build(QStringLiteral("TaskSneakPeek.qml"), {{QStringLiteral("width"), 300}}, QSize(320, 40));
    ASSERT_TRUE(peek);
    shoot(QStringLiteral("task-peek"));
}

} // namespace
} // namespace tindral::test
