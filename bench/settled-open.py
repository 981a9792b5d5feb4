#!/usr/bin/env python3
"""Opens the panel of a settled user, again and again, and measures each opening.

Writes the settled user's data at a scale (bench/fixtures/settled_user.py), starts the app
with its timing marks on (TINDRAL_BENCH_TRACE=1), waits until it has settled, then opens the
panel by moving the pointer onto the notch (home, with today's tasks), or opens home and then
the calendar page by clicking its tile. For each opening it prints:
  - the first changed pixel: from the pointer's move (or the click) to the first change of the
    panel on screen; for a hover-open also counted from the end of the hover delay, which the
    bench sets itself (--hover-delay, the app's default 0.3 s unless told);
  - for the calendar page, its events: from the click to the first frame drawn after the
    day's events were published;
  - the longest stretch the main thread spent without waiting during the opening and
    without drawing a frame (a thread that draws frames turns its event loop: busy as it
    is between them, it answers), and the longest it spent without waiting at all;
  - the processor time of every thread of the app over the opening.
The first opening builds the views; it is reported on its own and left out of the medians.

Run inside an X server and a session bus (bench/settled-open.sh does both):
  bench/settled-open.py APP --scale 1 --page home|calendar [--openings 5]
"""

import argparse
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage = None   # freed with the process; the probes are few and small


class Screen:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("no X display")
        self.root = x11.XDefaultRootWindow(self.display)

    def rows(self, ys, x=560, width=800, step=4):
        out = []
        for y in ys:
            image = x11.XGetImage(self.display, self.root, x, y, width, 1, 0xffffffff, 2)
            if not image:
                return None
            out.extend(x11.XGetPixel(image, i, 0) & 0xffffff for i in range(0, width, step))
        return tuple(out)

    def first_red(self, x, top, bottom):
        """The first y from `top` down to `bottom` where column `x` is the calendar's red
        (#ff453a, a little blended at the edges), or None."""
        image = x11.XGetImage(self.display, self.root, x, top, 1, bottom - top, 0xffffffff, 2)
        if not image:
            return None
        for i in range(bottom - top):
            p = x11.XGetPixel(image, 0, i) & 0xffffff
            r, g, b = p >> 16, (p >> 8) & 0xff, p & 0xff
            if r > 200 and g < 110 and b < 100:
                return top + i
        return None

    def wait_change(self, probe, before, start, limit=60.0):
        """Seconds from `start` to the first change of `probe()` from `before`, or None."""
        while time.monotonic() - start < limit:
            if probe() != before:
                return time.monotonic() - start
            time.sleep(0.002)
        return None


def cpu_ns(pid):
    """Processor time of the whole process so far (threads that ended included), in ns."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1e9 / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0


class StallSampler:
    """Samples what the main thread does every 2 ms (/proc/PID/task/PID/syscall): waiting in
    the event loop's poll, or anything else (running, or blocked on a lock or a read). The
    longest stretch of samples not in poll is the longest stall, seen from outside, so that
    builds without timing marks compare too."""

    WAITS = {"7", "271", "232", "281"}   # poll, ppoll, epoll_wait, epoll_pwait

    def __init__(self, pid):
        self.path = "/proc/%d/task/%d/syscall" % (pid, pid)
        self.samples = []
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop.is_set():
            try:
                with open(self.path) as f:
                    word = f.read().split(" ", 1)[0].strip()
            except OSError:
                word = "?"
            self.samples.append((time.monotonic(), word not in self.WAITS))
            time.sleep(0.002)

    def longest(self, start, end):
        return self.longest_at(start, end)[0]

    def longest_at(self, start, end, frames=()):
        """The longest stall between `start` and `end`, and when it began (seconds after `start`).
        A stretch without waiting ends at each of `frames` (the times frames were drawn)."""
        longest, began, since = 0.0, None, None
        frames = sorted(f for f in frames if start <= f <= end)
        at = 0
        for t, busy in list(self.samples):
            if t < start or t > end:
                continue
            drew = False
            while at < len(frames) and frames[at] <= t:
                drew, at = True, at + 1
            if busy:
                since = t if since is None or drew else since
                if t - since > longest:
                    longest, began = t - since, since - start
            else:
                since = None
        return longest, began

    def wait_idle(self, quiet=0.5, limit=180.0):
        """Waits until the main thread has waited in poll for `quiet` seconds on end."""
        start = time.monotonic()
        while time.monotonic() - start < limit:
            recent = [busy for t, busy in list(self.samples)[-400:] if t > time.monotonic() - quiet]
            if len(recent) > 20 and not any(recent):
                return
            time.sleep(0.05)

    def close(self):
        self.stop.set()
        self.thread.join()


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def settle(pid, quiet_share=0.03, window=1.0, limit=90.0):
    """Waits until the app takes under `quiet_share` of a core over `window` seconds."""
    start = time.monotonic()
    while time.monotonic() - start < limit:
        a = cpu_ns(pid)
        time.sleep(window)
        if (cpu_ns(pid) - a) / 1e9 / window < quiet_share:
            return time.monotonic() - start
    return None


def last_change(probe, start, hold):
    """Watches `probe()` until `hold` seconds after `start`; the seconds from `start` to its
    last change (when the page stopped changing: its content has come)."""
    last, previous = None, probe()
    while time.monotonic() - start < hold:
        now = probe()
        if now != previous:
            last, previous = time.monotonic() - start, now
        time.sleep(0.005)
    return last


def marks(log, name):
    out = []
    with open(log, errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[0] == "trace" and parts[1] == name:
                out.append(tuple(float(p) for p in parts[2:]))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--page", choices=["home", "calendar"], default="home")
    parser.add_argument("--openings", type=int, default=5)
    parser.add_argument("--hold", type=float, default=2.0, help="seconds each opening is held")
    parser.add_argument("--tile", default="", help="x,y of the calendar page's tile on the open home page (found on the screen unless given)")
    parser.add_argument("--hover-delay", type=float, default=0.3,
                        help="seconds the pointer must rest on the notch before it opens (a setting)")
    parser.add_argument("--shots", default="", help="folder for a screenshot of each page")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tindral-settled-")
    try:
        env = dict(os.environ)
        env.update(XDG_DATA_HOME=work + "/data", XDG_CONFIG_HOME=work + "/config", XDG_CACHE_HOME=work + "/cache",
                   TINDRAL_BENCH_TRACE="1")
        subprocess.run([sys.executable, os.path.join(HERE, "fixtures", "settled_user.py"), "--scale",
                        str(args.scale)], env=env, check=True, stdout=subprocess.DEVNULL)
        # Past the onboarding, and opening on home although the shelf holds items.
        os.makedirs(work + "/config/Tindral", exist_ok=True)
        with open(work + "/config/Tindral/settings.json", "w") as f:
            # The calendar page is measured alone: home without its tasks card on the way.
            # Each opening starts on home, whatever page the last one left.
            tasks = (',"homeShowTasks":{"bool":false},"openLastTabByDefault":{"bool":false}'
                     if args.page == "calendar" else "")
            f.write('{"version":1,"values":{"firstLaunch":{"bool":false},"openShelfByDefault":{"bool":false},'
                    '"minimumHoverDuration":{"real":%r}%s}}\n' % (args.hover_delay, tasks))
        # A desktop that is not black, as a user's is: the notch and its shadow are black, so
        # on a black root window its growth changes no pixel and only its content is seen.
        subprocess.run(["xsetroot", "-solid", "#6a7f94"], check=False)
        log = work + "/app.log"
        with open(log, "w") as err:
            app = subprocess.Popen([args.app], env=env, stdout=subprocess.DEVNULL, stderr=err)
        screen = Screen()
        sampler = StallSampler(app.pid)
        for _ in range(300):
            if marks(log, "frame"):
                break
            time.sleep(0.1)
        settled = settle(app.pid)
        xdotool("mousemove", 960, 900)
        time.sleep(1)

        label = "%s x%g" % (args.page, args.scale)
        delay_ms = args.hover_delay * 1000

        def after_delay(first):
            """A hover-open's first pixel counted from the end of the hover delay."""
            if args.page != "home" or first is None:
                return ""
            return " (%.0f ms after the %.0f ms hover delay)" % (first - delay_ms, delay_ms)
        notch = lambda: screen.rows((34, 60, 120, 200))
        tile = tuple(int(v) for v in args.tile.split(",")) if args.tile else None
        results = []
        for n in range(args.openings + 1):
            sampler.wait_idle()
            before = notch()
            c0 = cpu_ns(app.pid)
            t0 = time.monotonic()
            xdotool("mousemove", 960, 4)
            xdotool("mousemove", 961, 6)
            first = screen.wait_change(notch, before, t0)
            shown = None
            click = t0
            if args.page == "calendar":
                time.sleep(1.2)   # home open and still
                page = lambda: screen.rows((150, 200, 250, 300, 350))
                before_page = page()
                at = tile
                if at is None:
                    # The red tile, first of the shortcuts left of the thought of the day: where
                    # it is depends on what home shows above it (the next event's card grows
                    # once the calendar is read, a notice may show).
                    top = screen.first_red(701, 100, 600)
                    if top is None:
                        sys.exit("the calendar's tile is not on the open home page")
                    at = (701, top + 10)
                click = time.monotonic()
                c0 = cpu_ns(app.pid)   # the page's own cost, from the click
                xdotool("mousemove", *at)
                xdotool("click", 1)
                first = screen.wait_change(page, before_page, click)
                still_page = last_change(page, click, args.hold)
                published = [m[0] for m in marks(log, "calendar-events") if m[0] >= click]
                frames = [m[0] for m in marks(log, "frame") if published and m[0] >= published[0]]
                shown = (frames[0] - click) if frames else None
                still = still_page
            else:
                still = last_change(notch, t0, args.hold)
            sampler.wait_idle()   # an opening lasts until the main thread waits again
            t1 = time.monotonic()
            cpu = (cpu_ns(app.pid) - c0) / 1e6
            busy = sampler.longest(click, t1) * 1000
            stall, stall_at = sampler.longest_at(click, t1, [m[0] for m in marks(log, "frame")])
            stall *= 1000
            if args.shots and n == 1:
                os.makedirs(args.shots, exist_ok=True)
                subprocess.run(["import", "-window", "root", os.path.join(args.shots, "%s-x%g.png" % (args.page, args.scale))])
            xdotool("mousemove", 960, 900)
            time.sleep(2.0)
            sampler.wait_idle()
            phases = ""
            row_gap = None
            opened = [m[0] for m in marks(log, "hover-open") if m[0] >= t0]
            if args.page == "home" and opened:
                def after(name, since):
                    found = [m[0] for m in marks(log, name) if m[0] >= since]
                    return (found[0] - opened[0]) * 1000 if found else None
                built = after("page-built", opened[0])
                drawn = after("frame", opened[0])
                # The longest wait between two frames while the panel opens (its spring
                # runs about 0.5 s): a main thread busy between frames that still draws every
                # frame is not seen frozen.
                frames = [m[0] for m in marks(log, "frame") if opened[0] <= m[0] <= opened[0] + 0.5]
                gaps = [b - a for a, b in zip([opened[0]] + frames, frames)]
                row_gap = max(gaps) * 1000 if gaps else None
                phases = " [opened %.0f ms after the move; from the opening: first frame %s, page built %s, " \
                         "longest wait between frames %s]" % (
                             (opened[0] - t0) * 1000, "%.0f ms" % drawn if drawn is not None else "-",
                             "%.0f ms" % built if built is not None else "-",
                             "%.0f ms" % row_gap if row_gap is not None else "-")
            row = {"gap": row_gap, "first": first * 1000 if first is not None else None, "stall": stall, "busy": busy, "cpu": cpu,
                   "shown": shown * 1000 if shown is not None else None, "still": still * 1000 if still else None}
            results.append(row)
            print("%s opening %d: first changed pixel %s%s, last change %s, %slongest main-thread stall %.0f ms%s (busy %.0f ms, frames drawn through it), "
                  "processor %.0f ms%s" % (
                      label, n, "%.0f ms" % row["first"] if row["first"] is not None else "none in 60 s",
                      after_delay(row["first"]),
                      "%.0f ms" % row["still"] if row["still"] is not None else "-",
                      ("events shown %.0f ms, " % row["shown"]) if row["shown"] is not None else
                      ("events shown: no mark, " if args.page == "calendar" else ""), stall,
                      " (from %.0f ms)" % (stall_at * 1000) if stall_at is not None else "", busy, cpu, phases),
                  flush=True)

        def median(key):
            values = [r[key] for r in results[1:] if r[key] is not None]
            return "%.0f" % statistics.median(values) if values else "-"

        first_median = median("first")
        gap_median = median("gap")
        print("%s (settled after %s s): median of %d openings after the first: first changed pixel %s ms%s, %s"
              "last change %s ms, %slongest stall %s ms (worst %.0f ms; busy %s ms, worst %.0f ms), processor %s ms "
              "per opening; first opening: %s ms to the first pixel, stall %.0f ms (busy %.0f ms), processor %.0f ms" % (
                  label, "%.1f" % settled if settled is not None else "?", args.openings, first_median,
                  after_delay(float(first_median)) if first_median != "-" else "",
                  ("longest wait between frames %s ms, " % gap_median) if gap_median != "-" else "",
                  median("still"), ("events shown %s ms, " % median("shown")) if args.page == "calendar" else "",
                  median("stall"), max(r["stall"] for r in results[1:]), median("busy"),
                  max(r["busy"] for r in results[1:]), median("cpu"),
                  "%.0f" % results[0]["first"] if results[0]["first"] is not None else "-",
                  results[0]["stall"], results[0]["busy"], results[0]["cpu"]))
        sampler.close()
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
