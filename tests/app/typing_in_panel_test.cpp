// Typing into the open panel, as a person does it: the pointer (XTest) opens the notch by
// hovering, clicks a field and types, while another program's window had the keyboard
// before. Every text input the panel offers must get the keys (and the other window none),
// under openbox and with no window manager at all; closing the panel hands the keyboard
// back to that window.

#include "duviv/ContentViewFixture.h"

#include "app/AppDelegate.h"
#include "app/RealWindowsLaunch.h"
#include "app/NotchWindows.h"
#include "duviv/PageHost.h"
#include "calendar/CalendarService.h"
#include "shell/AppIcons.h"
#include "shell/DragDetector.h"
#include "shell/DuvivSpace.h"
#include "shell/SymbolImageProvider.h"
#include "shell/TindralSkyLightWindow.h"
#include "platform/ScreenLockMonitor.h"
#include "platform/VdirCalendarStore.h"
#include "platform/X11Panel.h"
#include "tasks/TaskStore.h"
#include "tools/notes/NotesStore.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "support/OpenboxReady.h"
#include "support/EndsWithTheTest.h"

using namespace tindral;

namespace {

// One text input of the panel: the page it is on, what shows it when a click on the page
// does not (a model operation, as the page's own button calls it), and how to know it.
struct FieldRow {
    const char* what;
    DuvivViews view;
    const char* reveal;        // a method of an object of the page, or null
    const char* placeholder;   // the field's placeholder text, or null
    const char* insideType;    // the QML type the field sits in, or null
    const char* objectName;    // or null
    bool savesTask;            // Return adds the typed text as a task
    const char* dismiss;       // what puts away what `reveal` showed (the editor holds the panel open)
    bool typedAtOnce = false;  // the keys follow `reveal` at once, with no click on the field
};

const FieldRow kFields[] = {
    {"home search", DuvivViews::home, nullptr, nullptr, "HomeSearchField", nullptr, false, nullptr},
    {"add a task", DuvivViews::home, nullptr, "Add a task…", nullptr, nullptr, true, nullptr},
    {"weather city search", DuvivViews::weather, "openSearch", "Search for a city", nullptr, nullptr, false, nullptr},
    {"event editor title", DuvivViews::calendarHub, "openAddEditor", "Title", nullptr, nullptr, false, "closeEditor"},
    {"event editor location", DuvivViews::calendarHub, "openAddEditor", "Add location", nullptr, nullptr, false,
     "closeEditor"},
    // A new event puts the caret in its title: what is typed straight away lands there.
    {"event editor title, typed at once", DuvivViews::calendarHub, "openAddEditor", "Title", nullptr, nullptr, false,
     "closeEditor", true},
    {"timers name", DuvivViews::timers, nullptr, nullptr, "TMComposer", nullptr, false, nullptr},
    {"clipboard search", DuvivViews::clipboard, nullptr, nullptr, nullptr, "searchField", false, nullptr},
};

bool isTextItem(const QQuickItem* item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool inside(const QQuickItem* item, const char* type)
{
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (QByteArray(i->metaObject()->className()).startsWith(type))
            return true;
    return false;
}

bool matches(const QQuickItem* item, const FieldRow& row)
{
    if (!isTextItem(item) || !item->isVisible() || item->width() <= 0)
        return false;
    if (row.placeholder && item->property("placeholderText").toString() != QString::fromUtf8(row.placeholder))
        return false;
    if (row.insideType && !inside(item, row.insideType))
        return false;
    if (row.objectName && item->objectName() != QLatin1String(row.objectName))
        return false;
    return true;
}

QQuickItem* findField(QQuickItem* root, const FieldRow& row)
{
    if (!root)
        return nullptr;
    if (matches(root, row))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findField(child, row))
            return found;
    return nullptr;
}

PageHost* findHost(QQuickItem* root)
{
    if (auto* host = qobject_cast<PageHost*>(root))
        return host;
    for (QQuickItem* child : root->childItems())
        if (PageHost* host = findHost(child))
            return host;
    return nullptr;
}

// Calls `method` on the first object under `root` (visible items only) that has it.
bool invokeUnder(QQuickItem* root, const char* method)
{
    if (!root || !root->isVisible())
        return false;
    QList<QObject*> objects{root};
    objects += root->findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (QObject* o : objects) {
        if (o != root && qobject_cast<QQuickItem*>(o))
            continue;
        if (o->metaObject()->indexOfMethod(QByteArray(method) + "()") >= 0)
            return QMetaObject::invokeMethod(o, method);
    }
    for (QQuickItem* child : root->childItems())
        if (invokeUnder(child, method))
            return true;
    return false;
}

class X11TypingInPanelTest : public test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11::available())
            GTEST_SKIP() << "needs the xcb platform and an X server";
        pointer = XOpenDisplay(nullptr);
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!pointer || !XTestQueryExtension(pointer, &ev, &err, &major, &minor))
            GTEST_SKIP() << "needs XTest";
        client = XOpenDisplay(nullptr);
        ASSERT_NE(client, nullptr);
        KeyWindowFocus::setShared(nullptr);   // the X11 one
        DuvivSpaceManager::setBackendForTesting(std::make_shared<X11SpaceBackend>());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        controller.reset();   // the window's root view makes its own

        // A reminders list and a calendar in a folder of the test's own.
        const QString root = folder.path() + QStringLiteral("/calendars");
        makeCalendar(root + QStringLiteral("/tasks"), "Duviv Tasks", "VTODO");
        makeCalendar(root + QStringLiteral("/personal"), "Personal", "VEVENT");
        calendars = std::make_unique<VdirCalendarStore>(root, folder.path() + QStringLiteral("/contacts"));
        CalendarStore::setShared(calendars.get());
        tasks = std::make_unique<TaskStore>(std::make_shared<CalendarService>(calendars.get()));
        TaskStore::setShared(tasks.get());
    }
    void TearDown() override
    {
        if (pointer) {
            XTestFakeButtonEvent(pointer, 1, False, 0);
            XCloseDisplay(pointer);
        }
        if (delegate)
            delegate->applicationWillTerminate();
        delegate.reset();
        if (notes) {
            NotesStore::setShared(nullptr);
            notes->waitForWrites();
            notes.reset();
        }
        if (client) {
            if (other)
                XDestroyWindow(client, other);
            XCloseDisplay(client);
        }
        if (wm.state() != QProcess::NotRunning) {
            wm.terminate();
            if (!wm.waitForFinished(5000))
                wm.kill();
        }
        DuvivSpaceManager::resetForTesting();
        test::waitForBackgroundWork();
        TaskStore::setShared(nullptr);
        tasks.reset();
        CalendarStore::setShared(nullptr);
        calendars.reset();
        ContentViewFixture::TearDown();
    }

    static void makeCalendar(const QString& path, const char* title, const char* components)
    {
        QDir().mkpath(path);
        for (auto [name, text] : {std::pair{"displayname", title}, {"color", "#ff3b30"}, {"components", components}}) {
            QFile f(path + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
    }

    // Lets this program and the X server move on; virtual time passes with real time.
    bool waitFor(const std::function<bool()>& done, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.advance(0.02);
            drainOther();
        }
        return done();
    }

    bool startWindowManager()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        test::endWithTheTest(wm);
        test::OpenboxProbe probe(client);
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return wm.waitForStarted() && waitFor([&] { return windowManagerRunning() && probe.ready(); }, 15000);
    }
    bool windowManagerRunning() const
    {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(client, DefaultRootWindow(client), XInternAtom(client, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data);
        const Window check = data && n == 1 ? *reinterpret_cast<unsigned long*>(data) : 0;
        if (data)
            XFree(data);
        // A window manager that has gone leaves the property behind, naming a window that
        // no longer exists.
        if (!check)
            return false;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(client, DefaultRootWindow(client), &root, &parent, &children, &count)) {
            found = std::find(children, children + count, check) != children + count;
            if (children)
                XFree(children);
        }
        return found;
    }

    // Another program's window, away from the notch, holding the keyboard.
    void showOtherWindow()
    {
        other = XCreateSimpleWindow(client, DefaultRootWindow(client), 100, 700, 300, 200, 0, 0, 0xffffff);
        XStoreName(client, other, "other program");
        XSelectInput(client, other, KeyPressMask | StructureNotifyMask);
        XMapWindow(client, other);
        XSync(client, False);
        ASSERT_TRUE(waitFor([this] {
            XWindowAttributes a;
            return XGetWindowAttributes(client, other, &a) && a.map_state == IsViewable;
        }));
        giveOtherTheKeyboard();
    }
    void giveOtherTheKeyboard()
    {
        if (windowManagerRunning()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = other;
            e.xclient.message_type = XInternAtom(client, "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;
            XSendEvent(client, DefaultRootWindow(client), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XSetInputFocus(client, other, RevertToPointerRoot, CurrentTime);
        }
        XSync(client, False);
        ASSERT_TRUE(waitFor([this] { return otherHasTheKeyboard(); })) << "the other window never got the keyboard";
    }
    bool otherHasTheKeyboard() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(client, &focus, &revert);
        return focus == other;
    }
    void drainOther()
    {
        if (!client)
            return;
        while (XPending(client)) {
            XEvent e;
            XNextEvent(client, &e);
            if (e.type == KeyPress && e.xkey.window == other)
                ++keysToOther;
        }
    }

    void launch()
    {
        delegate = test::launchWithRealWindows(engine, lock);
        clock.runPending();
    }

    void moveTo(QPoint to)
    {
        const QPoint from = at;
        const int steps = std::max(1, int((to - from).manhattanLength() / 16));
        for (int i = 1; i <= steps; ++i) {
            at = from + (to - from) * i / steps;
            XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
            XFlush(pointer);
            waitFor([] { return false; }, 8);
        }
    }
    void click(QPoint where)
    {
        moveTo(where);
        XTestFakeButtonEvent(pointer, 1, True, 0);
        XTestFakeButtonEvent(pointer, 1, False, 0);
        XFlush(pointer);
        waitFor([] { return false; }, 50);
    }
    void type(const QString& text)
    {
        for (QChar c : text) {
            const KeyCode k = XKeysymToKeycode(pointer, XStringToKeysym(QString(c).toLatin1().constData()));
            XTestFakeKeyEvent(pointer, k, True, 0);
            XTestFakeKeyEvent(pointer, k, False, 0);
            XFlush(pointer);
            waitFor([] { return false; }, 15);
        }
    }
    void press(KeySym key)
    {
        const KeyCode k = XKeysymToKeycode(pointer, key);
        XTestFakeKeyEvent(pointer, k, True, 0);
        XTestFakeKeyEvent(pointer, k, False, 0);
        XFlush(pointer);
    }

    // The whole walk for one field: hover open, show and click the field, type, and leave.
    void typeInto(const FieldRow& row, const QString& text)
    {
        SCOPED_TRACE(row.what);
        auto* window = qobject_cast<TindralSkyLightWindow*>(delegate->window()->window());
        ASSERT_NE(window, nullptr);
        VessaViewModel* vm = delegate->vm();
        ASSERT_TRUE(waitFor([&] { return !vm->isOpen(); }, 15000));
        if (!otherHasTheKeyboard())   // a row before failed to hand it back
            giveOtherTheKeyboard();
        coordinator->setCurrentView(row.view);

        // Hover over the closed notch until it opens.
        const QRect area = window->geometry();
        at = QPoint(area.center().x(), 600);
        XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
        const QPoint strip(area.center().x(), area.top() + 8);
        moveTo(strip);
        // A hand resting on the notch still moves a little; a busy machine may have taken the
        // pointer's arrival before the notch could see it.
        // A sneak peek showing as the pointer arrives keeps the notch closed until the pointer
        // comes again: now and then the hand leaves the notch and comes back, as a user's does.
        QElapsedTimer nudged;
        nudged.start();
        int nudge = 1;
        int nudges = 0;
        ASSERT_TRUE(waitFor([&] {
            if (!vm->isOpen() && nudged.elapsed() > 250) {
                if (++nudges % 12 == 0) {
                    moveTo(QPoint(strip.x(), 600));
                    moveTo(strip);
                }
                nudge = -nudge;
                at = strip + QPoint(nudge, 0);
                XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
                XFlush(pointer);
                nudged.restart();
            }
            return vm->isOpen();
        })) << "hovering did not open the notch; sneak peek showing: " << coordinator->sneakPeek().show
            << ", notch " << window->notchRegion().boundingRect().x() << "," << window->notchRegion().boundingRect().y()
            << " " << window->notchRegion().boundingRect().width() << "x" << window->notchRegion().boundingRect().height();
        coordinator->setCurrentView(row.view);

        // The page joins the window's scene by the end of its entrance at the latest.
        PageHost* host = nullptr;
        ASSERT_TRUE(waitFor([&] { return (host = findHost(window->contentItem())) != nullptr; }));
        // Whatever happens below, the panel is left and closes before the next row.
        auto leave = qScopeGuard([&] {
            if (row.dismiss && host && host->pageItem())
                invokeUnder(host->pageItem(), row.dismiss);
            moveTo(QPoint(1700, 1000));
            waitFor([&] {
                clock.advance(1);
                return !vm->isOpen();
            }, 15000);
        });

        auto page = [&] { return host->pageItem(); };
        QQuickItem* field = nullptr;
        bool revealed = !row.reveal;
        ASSERT_TRUE(waitFor([&] {
            if (!revealed && page() && !host->isPlaceholder())
                revealed = invokeUnder(page(), row.reveal);
            field = revealed ? findField(page(), row) : nullptr;
            return field != nullptr;
        })) << "the field is not on the page";
        if (!row.typedAtOnce) {
            // Let the panel's growth settle before aiming at the field.
            waitFor([] { return false; }, 600);
            field = findField(page(), row);
            ASSERT_NE(field, nullptr);
            const QPoint centre =
                field->mapToGlobal(QPointF(std::min(20.0, field->width() / 2), field->height() / 2)).toPoint();
            ASSERT_TRUE(area.contains(centre)) << centre.x() << "," << centre.y();
            click(centre);
        }
        // Bounded: on a machine where the panel never takes the keyboard the keys below go
        // elsewhere, and the checks after them say so.
        waitFor([&] { return QGuiApplication::focusWindow() == window; }, 3000);

        keysToOther = 0;
        type(text);
        EXPECT_TRUE(waitFor([&] {
            field = findField(page(), row);
            return field && field->property("text").toString().contains(text);
        })) << "the field holds \"" << (field ? field->property("text").toString().toStdString() : "") << "\"";
        EXPECT_EQ(keysToOther, 0) << "keys went to the other program";
        // With TINDRAL_RENDER_DIR set, what the panel shows now, for a look.
        if (const QString dir = qEnvironmentVariable("TINDRAL_RENDER_DIR"); !dir.isEmpty())
            window->grabWindow().save(QStringLiteral("%1/typing-%2-%3.png")
                                          .arg(dir, text, windowManagerRunning() ? QStringLiteral("openbox")
                                                                                 : QStringLiteral("bare")));

        if (row.savesTask) {
            press(XK_Return);
            EXPECT_TRUE(waitFor([&] {
                for (const TaskItem& t : tasks->todo())
                    if (t.title == text)
                        return true;
                return false;
            })) << "no task was saved";
            EXPECT_TRUE(waitFor([&] { return savedOnDisk(text); })) << "the task is not in the reminders folder";
        }

        if (row.dismiss)
            EXPECT_TRUE(invokeUnder(page(), row.dismiss));
        // Leaving the panel closes it and the keyboard goes back to the other program.
        leave.dismiss();
        moveTo(QPoint(1700, 1000));
        EXPECT_TRUE(waitFor([&] {
            clock.advance(1);
            return !vm->isOpen();
        }, 15000)) << "the panel did not close";
        EXPECT_TRUE(waitFor([&] { return otherHasTheKeyboard(); })) << "the keyboard was not handed back";
        keysToOther = 0;
        type(QStringLiteral("q"));
        EXPECT_TRUE(waitFor([&] { return keysToOther == 1; })) << "the other program gets no keys after closing";
    }

    bool savedOnDisk(const QString& title) const
    {
        QDir dir(folder.path() + QStringLiteral("/calendars/tasks"));
        for (const QString& name : dir.entryList({QStringLiteral("*.ics")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("SUMMARY:" + title.toUtf8()))
                return true;
        }
        return false;
    }

    void everyField()
    {
        launch();
        auto* window = qobject_cast<TindralSkyLightWindow*>(delegate->window()->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitFor([&] { return window->isExposed() && !window->notchRegion().isEmpty(); }));
        showOtherWindow();
        int n = 0;
        for (const FieldRow& row : kFields)
            typeInto(row, QStringLiteral("typed%1word").arg(++n));
    }

    // Opens the panel by hovering over the closed notch, as typeInto does.
    void hoverOpen(TindralSkyLightWindow* window)
    {
        VessaViewModel* vm = delegate->vm();
        const QRect area = window->geometry();
        at = QPoint(area.center().x(), 600);
        XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
        const QPoint strip(area.center().x(), area.top() + 8);
        moveTo(strip);
        QElapsedTimer nudged;
        nudged.start();
        int nudge = 1, nudges = 0;
        ASSERT_TRUE(waitFor([&] {
            if (!vm->isOpen() && nudged.elapsed() > 250) {
                if (++nudges % 12 == 0) {
                    moveTo(QPoint(strip.x(), 600));
                    moveTo(strip);
                }
                nudge = -nudge;
                at = strip + QPoint(nudge, 0);
                XTestFakeMotionEvent(pointer, -1, at.x(), at.y(), 0);
                XFlush(pointer);
                nudged.restart();
            }
            return vm->isOpen();
        })) << "hovering did not open the notch";
    }
    static QQuickItem* findNamed(QQuickItem* root, const QString& name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name && root->isVisible())
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = findNamed(child, name))
                return found;
        return nullptr;
    }
    // `count` wheel clicks (button 4 up, 5 down) at once, as a quick hand turns the wheel.
    void wheelBurst(int button, int count)
    {
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(pointer, button, True, 0);
            XTestFakeButtonEvent(pointer, button, False, 0);
        }
        XFlush(pointer);
    }
    // The running window manager's check window, 0 without one.
    Window windowManagerCheck() const
    {
        if (!windowManagerRunning())
            return 0;
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(client, DefaultRootWindow(client), XInternAtom(client, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data);
        const Window check = data && n == 1 ? *reinterpret_cast<unsigned long*>(data) : 0;
        if (data)
            XFree(data);
        return check;
    }
    // Who has the keyboard on the X server: the window, PointerRoot or None.
    Window focusWindow() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(client, &focus, &revert);
        return focus;
    }

    std::unique_ptr<NotesStore> notes;
    Display* pointer = nullptr;
    Display* client = nullptr;
    Window other = 0;
    int keysToOther = 0;
    QPoint at;
    QProcess wm;
    QTemporaryDir folder;
    std::unique_ptr<VdirCalendarStore> calendars;
    std::unique_ptr<TaskStore> tasks;
    ScreenLockMonitor lock;
    QQmlApplicationEngine engine;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(X11TypingInPanelTest, EveryFieldTakesTheKeysUnderOpenbox)
{
    if (!startWindowManager())
        GTEST_SKIP() << "needs openbox";
    everyField();
}

TEST_F(X11TypingInPanelTest, EveryFieldTakesTheKeysWithoutAWindowManager)
{
    ASSERT_FALSE(windowManagerRunning()) << "a window manager runs on this display";
    everyField();
}


namespace {

// Counts the wheel events a window is given.
class WheelCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

// A burst of wheel clicks over a long list (the notes page with 201 notes), down and then up
// at its top: the list takes every one and the panel stays open. The same burst over the
// panel's header, outside any list, closes it.
TEST_F(X11TypingInPanelTest, AWheelBurstOverAListScrollsItAndOnlyOutsideAnyListCloses)
{
    const QString notesFolder = folder.path() + QStringLiteral("/notes");
    QDir().mkpath(notesFolder);
    {
        QJsonArray notes;
        for (int i = 0; i < 201; ++i)
            notes.append(QJsonObject{{"id", QStringLiteral("note-%1").arg(i)},
                                     {"text", QStringLiteral("Note %1\nwith a second line").arg(i)},
                                     {"pinned", false},
                                     {"createdAt", 788000000.0 + i},
                                     {"updatedAt", 788000000.0 + i}});
        QFile f(notesFolder + QStringLiteral("/notes.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"notes", notes}, {"activity", QJsonObject{}}}).toJson());
    }
    notes = std::make_unique<NotesStore>(notesFolder);
    ASSERT_EQ(notes->notes().size(), 201);
    NotesStore::setShared(notes.get());

    launch();
    auto* window = qobject_cast<TindralSkyLightWindow*>(delegate->window()->window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isExposed() && !window->notchRegion().isEmpty(); }));
    VessaViewModel* vm = delegate->vm();
    coordinator->setCurrentView(DuvivViews::notes);
    hoverOpen(window);
    coordinator->setCurrentView(DuvivViews::notes);
    QQuickItem* list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        list = findNamed(window->contentItem(), QStringLiteral("notesList"));
        return list && list->property("contentHeight").toDouble() > list->height() * 2;
    })) << "the notes list is not shown";
    // Let the panel's growth settle before aiming at the list.
    waitFor([] { return false; }, 600);
    const QRectF box = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const QPoint overList = window->mapToGlobal(box.center().toPoint());
    moveTo(overList);
    WheelCounter wheels;
    window->installEventFilter(&wheels);
    auto removeFilter = qScopeGuard([&] { window->removeEventFilter(&wheels); });

    struct Burst {
        const char* what;
        int button;
        int count;
    };
    int sent = 0;
    for (const Burst& b : {Burst{"40 down", 5, 40}, Burst{"40 up, back to the top", 4, 40}, Burst{"20 up at the top", 4, 20},
                           Burst{"40 down again", 5, 40}}) {
        SCOPED_TRACE(b.what);
        wheelBurst(b.button, b.count);
        sent += b.count;
        ASSERT_TRUE(waitFor([&] { return wheels.count >= sent; }, 15000)) << wheels.count << " of " << sent;
        // A swipe closes the panel as the click that completes it is handled; the swipe the
        // clicks would make ends a moment after the last of them.
        clock.advance(1);
        QCoreApplication::processEvents();
        ASSERT_TRUE(vm->isOpen()) << "the panel closed under the list";
    }
    // The last burst's scroll may still be moving the list down from the top.
    EXPECT_TRUE(waitFor([&] { return list->property("contentY").toDouble() > list->property("originY").toDouble(); }))
        << "the list did not scroll: " << list->property("contentY").toDouble();

    // Over the page's header, outside any list: the burst closes the panel.
    QQuickItem* header = findNamed(window->contentItem(), QStringLiteral("headerTitle"));
    QPoint outside = header ? window->mapToGlobal(header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint())
                            : window->mapToGlobal(QPoint(int(box.center().x()), int(box.top()) - 20));
    moveTo(outside);
    ASSERT_TRUE(vm->isOpen());
    wheelBurst(5, 40);
    EXPECT_TRUE(waitFor([&] { return !vm->isOpen(); }, 15000)) << "a burst outside any list did not close the panel";
}

// With no other window on the desktop, a panel that took the keyboard gives it back to none
// when it closes: the closed notch never stays the focus window.
class X11KeyboardHandBack : public X11TypingInPanelTest {
protected:
    void openTypeAndLeave()
    {
        launch();
        auto* window = qobject_cast<TindralSkyLightWindow*>(delegate->window()->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitFor([&] { return window->isExposed() && !window->notchRegion().isEmpty(); }));
        VessaViewModel* vm = delegate->vm();
        const WId notch = window->winId();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            coordinator->setCurrentView(DuvivViews::home);
            hoverOpen(window);
            coordinator->setCurrentView(DuvivViews::home);
            QQuickItem* field = nullptr;
            ASSERT_TRUE(waitFor([&] { return (field = findField(window->contentItem(), kFields[0])) != nullptr; }));
            waitFor([] { return false; }, 600);
            field = findField(window->contentItem(), kFields[0]);
            ASSERT_NE(field, nullptr);
            click(field->mapToGlobal(QPointF(std::min(20.0, field->width() / 2), field->height() / 2)).toPoint());
            ASSERT_TRUE(waitFor([&] { return focusWindow() == Window(notch); }, 5000)) << "the panel never took the keyboard";
            type(QStringLiteral("q"));
            moveTo(QPoint(1700, 1000));
            ASSERT_TRUE(waitFor([&] {
                clock.advance(1);
                return !vm->isOpen();
            }, 15000)) << "the panel did not close";
            // The keyboard goes to none (the window under the pointer: the root here).
            EXPECT_TRUE(waitFor([&] { return focusWindow() != Window(notch); }, 5000))
                << "the closed notch keeps the keyboard";
            clock.advance(1);
            QCoreApplication::processEvents();
            XSync(client, False);
            const Window after = focusWindow();
            EXPECT_NE(after, Window(notch)) << "the keyboard came back to the closed notch";
            // Nobody's: PointerRoot, or where the window manager parks the keyboard then.
            EXPECT_TRUE(after == PointerRoot || after == None || after == DefaultRootWindow(client) ||
                        after == windowManagerCheck())
                << after;
            EXPECT_NE(QGuiApplication::focusWindow(), window);
        }
    }
};

TEST_F(X11KeyboardHandBack, AloneOnTheDesktopUnderOpenboxTheKeyboardGoesToNone)
{
    if (!startWindowManager())
        GTEST_SKIP() << "needs openbox";
    openTypeAndLeave();
}

TEST_F(X11KeyboardHandBack, AloneOnTheDesktopWithoutAWindowManagerTheKeyboardGoesToNone)
{
    ASSERT_FALSE(windowManagerRunning()) << "a window manager runs on this display";
    openTypeAndLeave();
}
