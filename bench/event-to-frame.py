# Presses the volume keys and changes the volume elsewhere, then pairs the app's timing marks
# (TINDRAL_BENCH_TRACE=1, see platform/BenchTrace.h) to tell how long each change took from
# the key (a volume key) or from the PulseAudio event (a change made elsewhere) to the
# notch's next frame. It also watches the top of the screen and reports when the indicator's
# first pixels changed there.
# Run by bench/event-to-frame.sh, under the X server and with the PulseAudio server the app
# uses:
#   python3 event-to-frame.py app.log presses [gap seconds]
# Marks, each `trace <name> <monotonic seconds>`: key (a grabbed key arrived), pulse-event
# (the server announced a change, on libpulse's thread), pulse-sink (the sink's new state
# arrived there), pulse-main (the main thread heard of it), peek-asked, peek-shown (the notch
# was told to show the indicator), frame (a frame of the notch window went to the screen).
import ctypes, statistics, subprocess, sys, time

FRAME = 1000 / 60   # one frame at 60 Hz, in milliseconds

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
root = x11.XDefaultRootWindow(display)
RAISE, LOWER = 0x1008FF13, 0x1008FF11   # XF86AudioRaiseVolume, XF86AudioLowerVolume


def strip():
    # The band across the notch and just under it (12 to 44 pixels down), where the
    # indicator's row appears: its bytes.
    image = x11.XGetImage(display, root, 700, 12, 520, 33, 0xffffffff, 2)
    if not image:
        return None
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
    image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))
    return data


def press(keysym):
    code = x11.XKeysymToKeycode(display, keysym)
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


def watch_screen(before, start):
    # When the top strip first changed, polled every millisecond for at most a second.
    while time.monotonic() - start < 1:
        if strip() != before:
            return time.monotonic()
        time.sleep(0.001)
    return None


def drive(presses, gap):
    # The first key sent through XTest makes the X server's test keyboard the core
    # keyboard's source, and Qt in the app reloads its key map on that change (some 10 ms
    # under Xvfb, before the frame). A Shift press first leaves the measured presses with
    # the keyboard in use, as a user's would be.
    shift = x11.XKeysymToKeycode(display, 0xFFE1)   # Shift_L
    xtst.XTestFakeKeyEvent(display, shift, 1, 0)
    xtst.XTestFakeKeyEvent(display, shift, 0, 0)
    x11.XFlush(display)
    stimuli = []   # (kind, monotonic time, screen change time or None)
    for i in range(presses):
        for kind in ("key", "pactl"):
            time.sleep(gap)   # the indicator from before has gone
            before = strip()
            if kind == "key":
                start = time.monotonic()
                press(RAISE if i % 2 == 0 else LOWER)
            else:
                start = time.monotonic()
                subprocess.Popen(["pactl", "set-sink-volume", "test", "%d%%" % (30 if i % 2 == 0 else 35)])
            stimuli.append((kind, start, watch_screen(before, start)))
    return stimuli


def read_marks(path):
    marks = []
    with open(path, errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "trace":
                marks.append((float(parts[2]), parts[1]))
    marks.sort()
    return marks


def first(marks, name, after, before):
    for t, n in marks:
        if n == name and after <= t < before:
            return t
    return None


def last(marks, name, after, upto):
    found = None
    for t, n in marks:
        if n == name and after <= t <= upto:
            found = t
    return found


def ms(a, b):
    return None if a is None or b is None else (b - a) * 1000


def summary(label, values):
    values = [v for v in values if v is not None]
    if not values:
        print("  %-36s no samples" % label)
        return
    within = sum(1 for v in values if v <= FRAME)
    print("  %-36s median %6.1f  min %6.1f  max %6.1f ms; within one frame: %d of %d" %
          (label, statistics.median(values), min(values), max(values), within, len(values)))


def report(stimuli, marks):
    # A key is timed from the key: the app shows the indicator as the key arrives, before the
    # server announces the change, so the frame that shows it may come before the PulseAudio
    # event and an event-to-frame figure would be negative. A change made elsewhere is timed
    # from the PulseAudio event, the first the app can know of it.
    rows = {"key": [], "pactl": []}
    for i, (kind, start, screen) in enumerate(stimuli):
        end = stimuli[i + 1][1] if i + 1 < len(stimuli) else float("inf")
        key = first(marks, "key", start, end) if kind == "key" else None
        event = first(marks, "pulse-event", key or start, end)
        main = first(marks, "pulse-main", event or start, end) if event else None
        origin = key if kind == "key" else event   # what the latency is counted from
        peek = first(marks, "peek-shown", origin, end) if origin else None
        frame = first(marks, "frame", peek, end) if peek else None
        # The frame that changed the screen: the last one before the change was seen there
        # (the first frame after the indicator was asked for may still look the same).
        shown = last(marks, "frame", peek, screen) if peek and screen else None
        rows[kind].append(dict(key=key, event=event, main=main, peek=peek, frame=frame, shown=shown,
                               screen=screen if screen and origin and screen >= origin else None, start=start))
    for kind, label, origin, name in (("key", "volume key", "key", "key"),
                                      ("pactl", "volume changed elsewhere (pactl)", "event", "PulseAudio event")):
        print("%s, %d changes:" % (label, len(rows[kind])))
        r = rows[kind]
        summary("%s to next frame" % name, [ms(x[origin], x["frame"]) for x in r])
        summary("%s to changed frame" % name, [ms(x[origin], x["shown"]) for x in r])
        summary("%s to change seen" % name, [ms(x[origin], x["screen"]) for x in r])
        if kind == "key":
            summary("key to indicator asked", [ms(x["key"], x["peek"]) for x in r])
            summary("key to PulseAudio event", [ms(x["key"], x["event"]) for x in r])
            summary("XTest press to key arrived", [ms(x["start"], x["key"]) for x in r])
        else:
            summary("event to main thread", [ms(x["event"], x["main"]) for x in r])
            summary("main thread to indicator asked", [ms(x["main"], x["peek"]) for x in r])
        summary("indicator asked to frame", [ms(x["peek"], x["frame"]) for x in r])
        print("  each, %s to changed frame (ms):" % name, " ".join(
            "%.1f" % v if v is not None else "-" for v in (ms(x[origin], x["shown"]) for x in r)))


if __name__ == "__main__":
    log = sys.argv[1]
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    gap = float(sys.argv[3]) if len(sys.argv) > 3 else 2.5
    stimuli = drive(presses, gap)
    time.sleep(0.5)
    report(stimuli, read_marks(log))
