/*
 * Watches the X server for left-button activity and for drags started by other applications, and
 * turns both into calls of the installed handlers. The first monitor opens a private Xlib
 * connection and selects events; readEvents then drains that connection, woken by a socket
 * notifier or by a queued call. A new owner of the drag selection records the offered types and,
 * with the button down, begins a drag, which the button's release ends. XdndEnter messages come in
 * on Qt's own connection instead, through a native event filter, and fill in types or a drag start
 * that the first path did not give. Both paths share the state in Impl.
 */
#include "X11DragEventSource.h"

#include "Diagnostics.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSocketNotifier>
#include <optional>

#include "X11ErrorTrap.h"
#include <X11/Xatom.h>
#include <xcb/xcb.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

namespace tindral {

DragEventSource& DragEventSource::shared()
{
    // Created on first use and never deleted, so the reference stays valid until the process ends
    // and the destructor does not run during static teardown.
    static X11DragEventSource* source = new X11DragEventSource();
    return *source;
}

namespace {

// Reads the XdndEnter messages that drag sources send to this application's windows: they
// carry the first three offered types.
class XdndEnterFilter : public QAbstractNativeEventFilter {
public:
    std::function<void(unsigned long, bool, QList<unsigned long>)> onEnter;
    // While this is zero the filter passes each event on untouched.
    xcb_atom_t xdndEnter = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !xdndEnter || !onEnter)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of the response type marks events sent by another client, as drag messages
        // are; it is masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (m->type != xdndEnter || m->format != 32)
            return false;
        // Words 2 to 4 hold the offered types, with zero in unused places; word 0 is the source
        // window, and the lowest bit of word 1 says that more than three types are offered.
        QList<unsigned long> offered;
        for (int i = 2; i < 5; ++i)
            if (m->data.data32[i])
                offered << m->data.data32[i];
        onEnter(m->data.data32[0], (m->data.data32[1] & 1) != 0, offered);
        return false;   // Qt handles the drag as usual
    }
};

} // namespace

// State of the private connection and of the drag in progress. Handlers run in the middle of event
// reading and may change it, so the code that delivers events updates the fields first.
struct X11DragEventSource::Impl {
    QByteArray displayName;
    Display* display = nullptr;
    // Set after a failed attempt and not cleared again, so later monitors fail at once, without a
    // new attempt or a second warning.
    bool connectFailed = false;
    Window root = 0;
    Window requestor = 0;   // receives the TARGETS of a drag whose source sets no type list
    int xiOpcode = -1;
    int fixesEventBase = -1;
    Atom xdndSelection = 0, xdndTypeList = 0, targets = 0, targetsProperty = 0;
    QSocketNotifier* notifier = nullptr;
    bool watching = false;
    // True while a queued readEvents call is pending, so that several requests lead to one call.
    bool readScheduled = false;

    QList<unsigned char> buttonMap;   // physical button → logical button
    bool leftDown = false;

    // Moves with each foreign owner change, including the selection being given up, and with a
    // source first learnt from XdndEnter.
    qint64 changeCount = 0;
    QStringList types;
    bool inDrag = false;        // another application's drag, button still down
    bool ownDrag = false;       // the current selection owner is one of ours
    // Compared with the source of an XdndEnter message, so that a drag already counted by its
    // owner change is not counted twice.
    Window dragOwner = 0;
    std::unique_ptr<XdndEnterFilter> enterFilter;

    DragEventSource::Token nextToken = 0;
    QHash<DragEventSource::Token, std::pair<DragEventSource::Event, DragEventSource::Handler>> monitors;

    // Opens the display and checks for both extensions before anything else is created. Returns
    // true at once when already connected; the connection stays open after watching stops and is
    // closed by the destructor.
    bool connect()
    {
        if (display)
            return true;
        if (connectFailed)
            return false;
        display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
        if (!display) {
            connectFailed = true;
            diag::warning(QStringLiteral("Drag detection is inactive: no connection to the X display"));
            return false;
        }
        x11::adoptDisplay(display);
        root = DefaultRootWindow(display);
        int event = 0, error = 0;
        if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &error)) {
            xiOpcode = -1;
        } else {
            // Passes the version wanted and gets back the one the server supports: an answer of
            // 2.0 is refused, 2.1 or 2.2 is accepted.
            int major = 2, minor = 2;
            if (XIQueryVersion(display, &major, &minor) != 0 || (major == 2 && minor < 1))
                xiOpcode = -1;   // raw events during grabs need 2.1
        }
        if (!XFixesQueryExtension(display, &fixesEventBase, &error))
            fixesEventBase = -1;
        if (xiOpcode < 0 || fixesEventBase < 0) {
            diag::warning(QStringLiteral("Drag detection is inactive: the X server lacks XInput 2.1 or XFixes"));
            // Released before closing, while the pointer still names this display in the error
            // handler's tables.
            x11::releaseDisplay(display);
            XCloseDisplay(display);
            display = nullptr;
            connectFailed = true;
            return false;
        }
        xdndSelection = XInternAtom(display, "XdndSelection", 0);
        xdndTypeList = XInternAtom(display, "XdndTypeList", 0);
        targets = XInternAtom(display, "TARGETS", 0);
        targetsProperty = XInternAtom(display, "TINDRAL_DRAG_TARGETS", 0);
        XSetWindowAttributes attributes{};
        requestor = XCreateWindow(display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0,
                                  &attributes);
        return true;
    }

    void readButtonMap()
    {
        unsigned char map[256];
        const int n = XGetPointerMapping(display, map, sizeof map);
        buttonMap.clear();
        for (int i = 0; i < n; ++i)
            buttonMap.append(map[i]);
    }

    // Raw events carry the physical button, before the user's mapping is applied. With a
    // left-handed map of 3, 2, 1, physical button 3 gives buttonMap[2], which is 1, and so counts
    // as the left button. A button outside the map keeps its own number.
    int logicalButton(int physical) const
    {
        if (physical >= 1 && physical <= buttonMap.size())
            return buttonMap[physical - 1];
        return physical;
    }

    void selectEvents(bool on)
    {
        // The mask starts all zero, and selecting with an empty mask is how watching is switched
        // off.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (on) {
            XISetMask(bits, XI_RawButtonPress);
            XISetMask(bits, XI_RawButtonRelease);
            XISetMask(bits, XI_RawMotion);
        }
        XIEventMask mask;
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        XISelectEvents(display, root, &mask, 1);
        XFixesSelectSelectionInput(display, root, xdndSelection,
                                   on ? XFixesSetSelectionOwnerNotifyMask : 0);
        XFlush(display);
    }

    // Asks the server for the position now, not at the time of the event. The round trip may move
    // further events into Xlib's queue, which is why callers check that queue afterwards.
    QPointF pointer()
    {
        Window rootReturn = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
        return X11DragEventSource::toLogical(QPoint(rx, ry));
    }

    QStringList atomNames(const Atom* atoms, unsigned long count)
    {
        QStringList out;
        QList<Atom> list(atoms, atoms + count);
        // Zero is not a valid atom and would make the name request fail, so it is taken out first.
        list.removeAll(Atom(0));
        if (list.isEmpty())
            return out;
        QList<char*> names(list.size(), nullptr);
        // The atoms come from another client and may not exist; the trap collects the resulting
        // errors and the sync below discards them.
        x11::ErrorTrap trap(display);
        if (XGetAtomNames(display, list.data(), int(list.size()), names.data())) {
            for (char* n : names) {
                if (n) {
                    out << QString::fromLatin1(n);
                    XFree(n);
                }
            }
        }
        trap.sync();
        return out;
    }

    // The atom list of a property, or nothing when the window or property is missing.
    std::optional<QStringList> readAtomList(Window window, Atom property, bool remove)
    {
        // The window belongs to another client and can vanish at any moment; the error that
        // follows is caught here and becomes an empty result.
        x11::ErrorTrap trap(display);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, window, property, 0, 4096, remove ? 1 : 0, AnyPropertyType,
                                              &type, &format, &count, &remaining, &data);
        const bool failed = !trap.sync().isEmpty() || status != 0;
        std::optional<QStringList> out;
        // Xlib returns 32-bit items as longs, the size of an Atom, so the cast holds. A property
        // that exists but is empty gives an empty list, not nothing, and the caller then does not
        // ask for TARGETS.
        if (!failed && data && format == 32 && (type == XA_ATOM || type == targets))
            out = atomNames(reinterpret_cast<const Atom*>(data), count);
        if (data)
            XFree(data);
        return out;
    }

    void ownerChanged(const XFixesSelectionNotifyEvent& e)
    {
        // Cleared before anything can return, so that the types of the previous drag are not taken
        // for those of the new one.
        types.clear();
        dragOwner = e.owner;
        // Tindral's own drags are not the global monitor's.
        ownDrag = e.owner && X11DragEventSource::isOwnWindow(e.owner);
        if (ownDrag)
            return;
        ++changeCount;
        if (!e.owner)
            return;
        if (auto list = readAtomList(e.owner, xdndTypeList, false)) {
            types = *list;
            return;
        }
        // Sources offering at most three types may set no list: ask the selection itself.
        XConvertSelection(display, xdndSelection, targets, targetsProperty, requestor, e.selection_timestamp);
        // The answer comes later as a SelectionNotify event and is taken up by targetsArrived, so
        // the types can still be empty when DragBegan is delivered.
        XFlush(display);
    }

    void targetsArrived(const XSelectionEvent& e)
    {
        // A source that refuses the request answers with no property; the types then stay as they
        // are.
        if (e.selection != xdndSelection || e.requestor != requestor || !e.property)
            return;
        // Reading also deletes the property, leaving it free for the next answer.
        if (auto list = readAtomList(requestor, e.property, true))
            types = *list;
    }
};

X11DragEventSource::X11DragEventSource(QObject* parent, const QByteArray& displayName)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->displayName = displayName;
}

X11DragEventSource::~X11DragEventSource()
{
    // Must come first, since it still sends requests on the display. The notifier goes next,
    // before the socket it watches is closed.
    stopWatching();
    if (d->display) {
        delete d->notifier;
        if (d->requestor)
            XDestroyWindow(d->display, d->requestor);
        XFlush(d->display);
        x11::releaseDisplay(d->display);
        XCloseDisplay(d->display);
    }
}

// For a screen at (1920, 0) of logical size 1280 by 720 with ratio 2, the native area is 2560 by
// 1440 from the same corner; native (2920, 400) is (1000, 400) into it and maps to (2420, 200). A
// point on no screen is returned unchanged.
QPointF X11DragEventSource::toLogical(QPoint native)
{
    // Qt keeps each screen's top-left corner in device pixels and scales the rest.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qreal dpr = screen->devicePixelRatio();
        const QRectF nativeRect(g.topLeft(), QSizeF(g.size()) * dpr);
        if (nativeRect.contains(native))
            return QPointF(g.topLeft()) + QPointF(native - g.topLeft()) / dpr;
    }
    return QPointF(native);
}

// Returns 0 when watching cannot start, and the handler is then not kept. Valid tokens begin at 1.
DragEventSource::Token X11DragEventSource::addMonitor(Event event, Handler handler)
{
    if (!d->watching && !startWatching())
        return 0;
    const Token t = ++d->nextToken;
    d->monitors.insert(t, {event, std::move(handler)});
    return t;
}

void X11DragEventSource::removeMonitor(Token token)
{
    if (!d->monitors.remove(token))
        return;
    if (d->monitors.isEmpty())
        stopWatching();
}

qint64 X11DragEventSource::dragChangeCount() const
{
    return d->changeCount;
}

QStringList X11DragEventSource::dragTypes() const
{
    return d->types;
}

bool X11DragEventSource::isWatching() const
{
    return d->watching;
}

bool X11DragEventSource::startWatching()
{
    if (d->watching)
        return true;
    if (!d->connect())
        return false;
    // Read again at each start, as mapping changes are ignored while nothing is being watched.
    d->readButtonMap();
    // A button already held at this point is treated as up: its release changes nothing and is not
    // reported.
    d->leftDown = false;
    d->selectEvents(true);
    if (!d->notifier) {
        d->notifier = new QSocketNotifier(ConnectionNumber(d->display), QSocketNotifier::Read, this);
        connect(d->notifier, &QSocketNotifier::activated, this, &X11DragEventSource::readEvents);
    }
    d->notifier->setEnabled(true);
    if (!d->enterFilter && qApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        d->enterFilter = std::make_unique<XdndEnterFilter>();
        // Atoms are shared by all clients of a server, so one interned on this connection matches
        // the messages that arrive on Qt's.
        d->enterFilter->xdndEnter = xcb_atom_t(XInternAtom(d->display, "XdndEnter", 0));
        d->enterFilter->onEnter = [this](unsigned long source, bool more, QList<unsigned long> offered) {
            xdndEnter(source, more, offered);
        };
        qApp->installNativeEventFilter(d->enterFilter.get());
    }
    d->watching = true;
    // The round trips during setup may have left events in Xlib's queue, for which the socket
    // notifier would not fire.
    scheduleRead();
    return true;
}

void X11DragEventSource::stopWatching()
{
    if (!d->watching)
        return;
    // Cleared first, so that a readEvents loop still running up the call stack discards the rest
    // of its events. A drag in progress is dropped without a DragEnded.
    d->watching = false;
    d->leftDown = false;
    d->inDrag = false;
    if (d->enterFilter && qApp)
        qApp->removeNativeEventFilter(d->enterFilter.get());
    d->enterFilter.reset();
    d->selectEvents(false);
    scheduleRead();   // drop what is still queued
}

void X11DragEventSource::scheduleRead()
{
    if (d->readScheduled)
        return;
    d->readScheduled = true;
    QMetaObject::invokeMethod(this, &X11DragEventSource::readEvents, Qt::QueuedConnection);
}

void X11DragEventSource::deliver(Event event, QPointF position)
{
    // Iterates over a copy, as handlers may change the table. A monitor added meanwhile waits for
    // the next event; one removed meanwhile is skipped by the check below.
    const auto monitors = d->monitors;
    for (auto it = monitors.constBegin(); it != monitors.constEnd(); ++it) {
        // A handler may remove monitors (or stop watching) on the way.
        if (it->first == event && d->monitors.contains(it.key()))
            it->second(position);
    }
}

bool X11DragEventSource::isOwnWindow(unsigned long window)
{
    if (!window || !qApp)
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // Every resource a client makes carries the client's own identifier base.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // With a base of 0x2400000 and a mask of 0x1fffff, window 0x2400007 loses its low bits, leaves
    // 0x2400000 and is ours; 0x2600007 leaves 0x2600000 and is not.
    return setup && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Runs from Qt's event filter, outside readEvents. It completes the types and reports a drag start
// only when the button is down and none was reported for this press.
void X11DragEventSource::xdndEnter(unsigned long source, bool moreThanThree, const QList<unsigned long>& offered)
{
    if (!d->display || !d->watching || isOwnWindow(source) || d->ownDrag)
        return;
    // The round trips below may pull events off the socket into Xlib's queue, where the
    // socket notifier never sees them: read them now, or a button release that came in
    // meanwhile would wait for the next event (and a drag would never end).
    struct ReadQueued {
        X11DragEventSource* self;
        ~ReadQueued()
        {
            if (self->d->display && XQLength(self->d->display) > 0)
                self->scheduleRead();
        }
    } readQueued{this};
    QStringList list;
    if (moreThanThree) {
        if (auto fromList = d->readAtomList(Window(source), d->xdndTypeList, false))
            list = *fromList;
    } else {
        QList<Atom> atoms;
        for (unsigned long a : offered)
            atoms << Atom(a);
        list = d->atomNames(atoms.constData(), (unsigned long)atoms.size());
    }
    if (list.isEmpty() || list == d->types)
        return;
    d->types = list;
    // A drag whose start was missed (its owner change came before the press) counts now.
    if (Window(source) != d->dragOwner) {
        d->dragOwner = Window(source);
        ++d->changeCount;
    }
    if (d->leftDown && !d->inDrag) {
        d->inDrag = true;
        deliver(Event::DragBegan, d->pointer());
    }
}

void X11DragEventSource::readEvents()
{
    // Cleared before reading, so that a request made by a handler during the loop queues a new
    // call.
    d->readScheduled = false;
    if (!d->display)
        return;
    bool motionPending = false;
    // Joins a run of motion events into one LeftMouseDragged at the current position. It is called
    // before a button or owner change is handled, so that handlers see the movement ahead of what
    // followed it.
    auto flushMotion = [&] {
        if (motionPending && d->watching && d->leftDown)
            deliver(Event::LeftMouseDragged, d->pointer());
        motionPending = false;
    };
    while (XPending(d->display)) {
        XEvent event;
        XNextEvent(d->display, &event);
        // Events left over after watching stopped are still taken off the queue, but not acted on.
        if (!d->watching)
            continue;
        if (event.type == GenericEvent && event.xcookie.extension == d->xiOpcode) {
            if (!XGetEventData(d->display, &event.xcookie))
                continue;
            const int type = event.xcookie.evtype;
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            if (type == XI_RawMotion) {
                motionPending = motionPending || d->leftDown;
            } else if ((type == XI_RawButtonPress || type == XI_RawButtonRelease) &&
                       d->logicalButton(raw->detail) == 1) {
                flushMotion();
                const bool press = type == XI_RawButtonPress;
                // Only a change of state is reported, so a second physical button mapped to the
                // left one gives no second press, and a release without a seen press is ignored.
                if (press != d->leftDown) {
                    d->leftDown = press;
                    const QPointF at = d->pointer();
                    deliver(press ? Event::LeftMouseDown : Event::LeftMouseUp, at);
                    // LeftMouseUp goes out before DragEnded, with the same position. If its
                    // handler stopped watching, inDrag is already false and no DragEnded follows.
                    if (!press && d->inDrag) {
                        d->inDrag = false;
                        deliver(Event::DragEnded, at);
                    }
                }
            }
            // Each successful XGetEventData needs this call, so the branches above must not leave
            // the loop early.
            XFreeEventData(d->display, &event.xcookie);
        } else if (event.type == d->fixesEventBase + XFixesSelectionNotify) {
            flushMotion();
            const auto& e = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            if (e.selection == d->xdndSelection) {
                d->ownerChanged(e);
                // An owner change with the button up moves the change count but begins no drag; a
                // later XdndEnter with the button down may still do so.
                if (e.owner && !d->ownDrag && d->leftDown && !d->inDrag) {
                    d->inDrag = true;
                    deliver(Event::DragBegan, d->pointer());
                }
            }
        } else if (event.type == SelectionNotify) {
            d->targetsArrived(event.xselection);
        } else if (event.type == MappingNotify && event.xmapping.request == MappingPointer) {
            d->readButtonMap();
        }
    }
    flushMotion();
    // The pointer query above may have queued more events.
    if (XQLength(d->display) > 0)
        scheduleRead();
}

} // namespace tindral
