/*
 * Checks DragDetector twice over: with scripted events sent through a fake source, and with real
 * pointer moves and selections on an X server. The scripted tests replay lists of steps and
 * collect the entry and exit callbacks as a string of E and X, which is compared with the expected
 * one. The X server test puts the same detector on X11DragEventSource, while a second X connection
 * in this process plays the other application. Both halves share the region and the coordinates
 * declared at the top, so changing those changes what inside and outside mean in every script.
 */
#include "TestSupport.h"
#include "support/FakeDragEventSource.h"

#include "shell/DragDetector.h"

using namespace tindral;

namespace {

using Event = DragEventSource::Event;
const QStringList fileTypes = {"text/uri-list", "x-special/gnome-copied-files"};
const QStringList imageTypes = {"image/png", "image/jpeg"};

// One scripted step: "down x y", "drag x y", "up", "offer <types>" (a new drag content).
struct Step {
    // Start and Stop act on the detector, the other kinds on the event source. The replay loop
    // reads the position for Down, Drag and Up, and the types for Offer alone.
    enum Kind { Down, Drag, Up, Offer, Start, Stop } kind;
    QPointF at;
    QStringList types = {};
};

Step down(double x, double y) { return {Step::Down, {x, y}}; }
Step drag(double x, double y) { return {Step::Drag, {x, y}}; }
Step up() { return {Step::Up, {}}; }
Step offer(const QStringList& t) { return {Step::Offer, {}, t}; }

// Display 1920 × 1080 at the origin: the region is x 640…1280, y 0…460.
const QRectF region = DragDetector::regionFor(QRectF(0, 0, 1920, 1080));
// (960, 100) is inside the region and (960, 700) is below its bottom edge at 460, so a script
// crosses the edge by changing y alone.
constexpr double inX = 960, inY = 100, outY = 700;

} // namespace

TEST(DragDetectorTest, RegionHangsFromTheTopEdge)
{
    // Centred on the display: (1920 - 640) / 2 = 640.
    EXPECT_EQ(region, QRectF(640, 0, 640, 460));
    // The display's own offset is added: 1920 + (2560 - 640) / 2 = 2880. The taller display leaves
    // the height at 460.
    EXPECT_EQ(DragDetector::regionFor(QRectF(1920, 0, 2560, 1440)), QRectF(2880, 0, 640, 460));
    // The left and top edges belong to the region; the right edge (640 + 640 = 1280) and the
    // bottom edge (460) do not.
    EXPECT_TRUE(DragDetector::regionContains(region, {640, 0}));
    EXPECT_FALSE(DragDetector::regionContains(region, {1280, 100}));
    EXPECT_FALSE(DragDetector::regionContains(region, {700, 460}));
}

TEST(DragDetectorTest, CallsOncePerCrossingOfAContentDrag)
{
    struct Case {
        const char* what;
        QList<Step> steps;
        QString calls;   // "E" entry, "X" exit
    };
    // An offer counts only for the press it follows. After the drop inside, the second press
    // brings no new offer, so moving in adds nothing and the result stays "E"; the text and URL
    // case offers again after its second press and gets "EE". Leaving with the button held adds X,
    // releasing inside does not.
    const QList<Case> cases = {
        {"a drag that offers nothing (window move, selection)",
         {down(inX, outY), drag(inX, inY), drag(inX, outY), up()}, ""},
        {"a file drag starting inside enters on its first move",
         {down(inX, inY), offer(fileTypes), drag(inX, inY + 1), drag(inX, inY + 2)}, "E"},
        {"in, out and in again",
         {down(inX, outY), offer(fileTypes), drag(inX, outY), drag(inX, inY), drag(inX + 5, inY), drag(inX, outY),
          drag(inX, inY)},
         "EXE"},
        {"a drop inside makes no exit call; the next press starts afresh",
         {down(inX, outY), offer(fileTypes), drag(inX, inY), up(), down(inX, outY), drag(inX, inY)}, "E"},
        {"text and URL drags count",
         {down(inX, outY), offer({"UTF8_STRING"}), drag(inX, inY), up(), down(inX, outY), offer({"text/x-moz-url"}),
          drag(inX, inY)},
         "EE"},
        {"an image-only drag is ignored", {down(inX, outY), offer(imageTypes), drag(inX, inY), drag(inX, outY)}, ""},
        {"moves without a press are ignored", {offer(fileTypes), drag(inX, inY)}, ""},
        {"stop forgets the drag; start again watches new presses",
         {down(inX, outY), offer(fileTypes), drag(inX, inY), {Step::Stop}, drag(inX, outY), {Step::Start},
          drag(inX, inY), down(inX, outY), offer(fileTypes), drag(inX, inY)},
         "EE"},
    };
    for (const Case& c : cases) {
        // Declared before the detector so that it is destroyed after it, since the detector takes
        // its monitors off the source when it goes. A new pair for each case keeps drag state from
        // leaking into the next.
        FakeDragEventSource source;
        DragDetector detector(region, source);
        QString calls;
        int moves = 0;
        detector.onDragEntersDuvivRegion = [&] { calls += 'E'; };
        detector.onDragExitsDuvivRegion = [&] { calls += 'X'; };
        detector.onDragMove = [&](QPointF) { ++moves; };
        detector.start();
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::Down: source.send(Event::LeftMouseDown, s.at); break;
            case Step::Drag: source.send(Event::LeftMouseDragged, s.at); break;
            case Step::Up: source.send(Event::LeftMouseUp, s.at); break;
            case Step::Offer: source.beginDrag(s.types); break;
            case Step::Start: detector.start(); break;
            case Step::Stop: detector.stop(); break;
            }
        }
        EXPECT_EQ(calls, c.calls) << c.what;
        // A drag that must not count must not report its moves either, which the E and X string
        // alone would not show.
        if (c.calls.isEmpty())
            EXPECT_EQ(moves, 0) << c.what;
    }
}

TEST(DragDetectorTest, StartIsIdempotentAndReleaseRemovesTheMonitors)
{
    FakeDragEventSource source;
    {
        DragDetector detector(region, source);
        detector.start();
        detector.start();
        // One monitor each for press, drag and release; a second start that registered again would
        // give 6.
        EXPECT_EQ(source.monitorCount(), 3);
        for (Event e : {Event::LeftMouseDown, Event::LeftMouseDragged, Event::LeftMouseUp})
            EXPECT_EQ(source.monitorCount(e), 1);
        // The press records the source's change count, still 0 because nothing was offered, and
        // the release puts it back to -1.
        source.send(Event::LeftMouseDown, {});
        EXPECT_EQ(detector.pasteboardChangeCount(), 0);
        source.send(Event::LeftMouseUp, {});
        EXPECT_EQ(detector.pasteboardChangeCount(), -1);
    }
    EXPECT_EQ(source.monitorCount(), 0);
}

TEST(DragDetectorTest, DraggableTypes)
{
    // One text or URL type is enough, with or without a charset parameter; images alone or an
    // empty list are not.
    const QList<std::pair<QStringList, bool>> cases = {
        {{"text/uri-list"}, true},         {{"text/x-moz-url"}, true},          {{"text/plain"}, true},
        {{"text/plain;charset=UTF-8"}, true}, {{"UTF8_STRING"}, true},          {{"STRING"}, true},
        {{"image/png", "image/tiff"}, false}, {{"application/x-qt-image"}, false}, {{}, false},
    };
    for (const auto& [types, draggable] : cases)
        EXPECT_EQ(DragDetector::isDraggableContent(types), draggable) << types.join(',').toStdString();
}

// ---- the X11 source on a real X server (run under xvfb-run; skipped without $DISPLAY) ----

#include "platform/X11DragEventSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// A drag source played by a client of the test: it owns "XdndSelection" and answers
// TARGETS requests the way toolkits do.
class FakeDragClient {
public:
    FakeDragClient()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        // Never mapped: it only has to own the selection and carry the type list.
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        selection = XInternAtom(display, "XdndSelection", 0);
    }
    ~FakeDragClient()
    {
        if (display)
            XCloseDisplay(display);
    }
    Atom atom(const char* name) { return XInternAtom(display, name, 0); }

    // Starts a drag offering `types`, listed on the window or only through TARGETS.
    void beginDrag(const QList<const char*>& types, bool typeList)
    {
        offered.clear();
        for (const char* t : types)
            offered << atom(t);
        // Format 32 data is passed to Xlib as an array of longs, which is what Atom is, so the
        // list's storage can be handed over directly. Without a type list the property is deleted,
        // because the window is reused and would still show the previous case's types.
        if (typeList)
            XChangeProperty(display, window, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered.data()), int(offered.size()));
        else
            XDeleteProperty(display, window, atom("XdndTypeList"));
        // Taken after the property is settled, so a client that reacts to the new owner finds this
        // drag's types.
        XSetSelectionOwner(display, selection, window, CurrentTime);
        XSync(display, 0);
    }
    void pointer(int x, int y, int button = 0, bool press = false)
    {
        // The motion goes first so that a press or release happens at the new position. Button 0
        // means move only.
        XTestFakeMotionEvent(display, -1, x, y, 0);
        if (button)
            XTestFakeButtonEvent(display, unsigned(button), press ? 1 : 0, 0);
        XSync(display, 0);
    }
    // Answers selection requests.
    void serve()
    {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending.
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            // Zeroed, so the property stays None unless TARGETS was asked for; None tells the
            // requestor that the conversion was refused.
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = r.requestor;
            reply.selection = r.selection;
            reply.target = r.target;
            reply.time = r.time;
            if (r.target == atom("TARGETS")) {
                XChangeProperty(display, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(offered.data()), int(offered.size()));
                reply.property = r.property;
            }
            XSendEvent(display, r.requestor, 0, 0, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        }
    }

    Display* display = nullptr;
    Window window = 0;
    Atom selection = 0;
    // Kept after beginDrag because serve answers TARGETS from it later.
    QList<Atom> offered;
};

} // namespace

TEST(X11DragEventSourceTest, ReportsDragsOfOtherClientsIntoTheRegion)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    FakeDragClient client;
    if (!client.display)
        GTEST_SKIP() << "cannot open the X display";
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(client.display, &ev, &err, &major, &minor))
        GTEST_SKIP() << "no XTest";

    X11DragEventSource source;
    DragDetector detector(region, source);
    QString calls;
    detector.onDragEntersDuvivRegion = [&] { calls += 'E'; };
    detector.onDragExitsDuvivRegion = [&] { calls += 'X'; };
    detector.start();
    ASSERT_TRUE(source.isWatching());
    // Owner and requestor share this thread, so the client's requests and Qt's events are handled
    // in turn; waiting on one alone would leave the other unanswered. Returns the condition's
    // final state, false after a timeout.
    auto pump = [&](const std::function<bool()>& done, int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            client.serve();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    };

    struct Case {
        const char* what;
        QList<const char*> types;
        bool typeList;
        QString calls;
    };
    const QList<Case> cases = {
        {"file drag with a type list", {"text/uri-list", "text/plain", "image/png", "application/x-foo"}, true, "EX"},
        {"text drag known only through TARGETS", {"UTF8_STRING"}, false, "EX"},
        {"image-only drag", {"image/png"}, true, ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        client.pointer(int(inX), int(outY), 1, true);
        // The press must be seen before the selection is taken, or the offer would not count as
        // new since the press.
        ASSERT_TRUE(pump([&] { return detector.isDragging(); })) << c.what;
        const qint64 before = source.dragChangeCount();
        client.beginDrag(c.types, c.typeList);
        // The change of owner and the list of types may arrive separately, so both are awaited
        // before the pointer enters the region.
        ASSERT_TRUE(pump([&] { return source.dragChangeCount() != before && !source.dragTypes().isEmpty(); }))
            << c.what;
        client.pointer(int(inX), int(inY));
        // When no call is expected there is nothing to wait for, so 300 ms gives a wrong one time
        // to appear. The result is ignored here because the comparison after the release decides.
        pump([&] { return calls.size() == 1; }, c.calls.isEmpty() ? 300 : 3000);
        client.pointer(int(inX), int(outY));
        pump([&] { return calls.size() == 2; }, c.calls.isEmpty() ? 300 : 3000);
        client.pointer(int(inX), int(outY), 1, false);
        // The next case waits for a drag to begin, which would pass at once if this one were still
        // running.
        ASSERT_TRUE(pump([&] { return !detector.isDragging(); })) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    detector.stop();
    EXPECT_FALSE(source.isWatching());
}
