#!/usr/bin/env python3
"""A tour of every page from the dock, with a settled user's data, and the memory after it.

Writes the settled user's data at a scale (bench/fixtures/settled_user.py), starts the app with
its timing marks on (TINDRAL_BENCH_TRACE=1) and waits until it has settled. Then, for each of the
dock's fifteen pages in the dock's order: opens the panel on home by moving the pointer onto the
notch, rests the pointer on the page's dock icon, clicks it, holds the page, and moves the
pointer away until the panel has closed. Home itself is the hover-open. For each page it prints:
  - first change: from the click (for home, the end of the hover delay) to the first changed
    pixel of the panel (page and dock), timed as the row it is in is read;
  - page built: from the click to the page host's mark that the page is in place;
  - the longest main-thread stall: a stretch without waiting in the event loop and without a
    frame drawn, from the click until the main thread waits again (see settled-open.py);
  - the processor time of every thread of the app over the same stretch.
After the tour the pointer stays away: the resident memory 5, 15, 30 and 45 s after the last
closing is printed against the figure before the first opening. Then, with --later N, the tour
is taken N times more (later openings, the same figures).

Run inside an X server and a session bus (bench/page-tour.sh does both):
  bench/page-tour.py APP --scale 1 [--later 1] [--pages timers,stats] [--hold 1.5]
With --profile DIR, each page's opening (from just before the click until the main thread waits
again) is recorded with `perf record -g` into DIR/<first|later>-<page>.data, and the main
thread's hottest stacks within the longest stall are written beside it (.txt): the stall's own
window is cut out of the recording by its time (perf script --time).
"""

import argparse
import ctypes
import importlib.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("settled_open", os.path.join(HERE, "settled-open.py"))
so = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(so)

# The dock's icons, in its order (ProtoDockModel::tools, DuvivViews::selectableCases).
DOCK = ["home", "shelf", "calendarHub", "timers", "stats", "screentime", "weather", "clipboard",
        "notes", "files", "emoji", "sounds", "message", "claude", "units"]
ICON = 28             # an icon's width in the dock
HOVER_DELAY = 0.3
PANEL_ROWS = range(30, 520, 24)    # the panel's rows read for a change


class Pointer:
    """Presses and releases the first button through XTest on the bench's own connection, so the
    click's moment is known (`xdotool click` returns some 100 ms after the click)."""

    def __init__(self):
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.display = so.x11.XOpenDisplay(None)
        so.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    def click(self):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        so.x11.XFlush(self.display)


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Tour:
    def __init__(self, app, log, screen, sampler, hold, profile=""):
        self.app, self.log, self.screen, self.sampler, self.hold = app, log, screen, sampler, hold
        self.profile = profile
        self.recording = None
        self.kind = "first"
        self.closed = None
        self.dock_y = None
        self.dock_x0 = None
        self.pointer = Pointer()
        self.detail = False

    def panel(self):
        return self.screen.rows(PANEL_ROWS, x=520, width=880, step=4)

    def wait_panel_change(self, before, start, limit=10):
        """Seconds from `start` to the first change of the panel's rows from `before` (as panel()
        reads them), or None. Each row is compared as it is read, and a change is timed once its
        own row is read: on a busy machine reading all the rows takes tens of milliseconds, which
        a change in the first row (the notch's growth) would otherwise wait for."""
        width = len(before) // len(PANEL_ROWS)
        while time.monotonic() - start < limit:
            for i, y in enumerate(PANEL_ROWS):
                if self.screen.rows([y], x=520, width=880, step=4) != before[i * width:(i + 1) * width]:
                    return time.monotonic() - start
            time.sleep(0.002)
        return None

    def frames(self):
        return [m[0] for m in so.marks(self.log, "frame")]

    def open_home(self):
        """Opens the panel on home; the seconds from the end of the hover delay to its first
        changed pixel, and the stretch measured from the move."""
        self.sampler.wait_idle()
        before = self.panel()
        t0 = time.monotonic()
        c0 = so.cpu_ns(self.app.pid)
        so.xdotool("mousemove", 960, 4)
        so.xdotool("mousemove", 961, 6)
        first = self.wait_panel_change(before, t0)
        if self.detail and first is not None:
            # Which of the panel's rows changed, as the opening goes on.
            self.seen = []
            width = len(before) // len(range(30, 520, 24))
            while time.monotonic() - t0 < first + 0.15:
                now = self.panel()
                rows = [sum(a != b for a, b in zip(now[i:i + width], before[i:i + width]))
                        for i in range(0, len(now), width)]
                self.seen.append((time.monotonic(), rows))
                if len(self.seen) == 1:
                    self.first_pixels = [(520 + 4 * i, "%06x>%06x" % (b, a)) for i, (a, b) in enumerate(zip(now[:width], before[:width])) if a != b]
        return t0, c0, first

    def close(self):
        so.xdotool("mousemove", 960, 900)
        start = time.monotonic()
        # Closed again: the panel's rows as they were before the first opening.
        while time.monotonic() - start < 15:
            if self.panel() == self.closed:
                break
            time.sleep(0.05)
        time.sleep(0.8)
        self.sampler.wait_idle()

    def find_dock(self):
        """The dock's row on the open home page: 42 above the panel's lower edge, the first
        row from below where the middle column is the panel's black over the desktop."""
        for y in range(700, 40, -1):
            row = self.screen.rows([y], x=960, width=1, step=1)
            if row is not None and max(row[0] >> 16, (row[0] >> 8) & 0xff, row[0] & 0xff) < 24:
                return y - 42
        return None

    def record(self, page):
        """Starts `perf record` on the app for the opening of `page` (with --profile)."""
        if not self.profile:
            return
        out = os.path.join(self.profile, "%s-%s.data" % (self.kind, page))
        # The clock perf stamps samples with is the one time.monotonic() reads, so that the
        # stall's window can be cut out of the recording afterwards.
        self.recording = (out, subprocess.Popen(
            ["perf", "record", "-q", "-g", "--call-graph", "dwarf,16384", "-k", "CLOCK_MONOTONIC",
             "-F", "2000", "-p", str(self.app.pid), "-o", out],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)     # perf attached before the click

    def stop_recording(self, t0, stall, at):
        if not self.recording:
            return
        out, perf = self.recording
        self.recording = None
        perf.send_signal(2)
        perf.wait(60)
        if at is None:
            return
        start, end = t0 + at, t0 + at + stall
        with open(out[:-5] + ".txt", "w") as f:
            f.write("longest stall %.0f ms, %.3f to %.3f (monotonic)\n" % (stall * 1000, start, end))
            f.flush()
            # What the main thread ran in the stall, by function, then the stacks.
            subprocess.run(["perf", "report", "-i", out, "--tid", str(self.app.pid), "--no-children",
                            "--stdio", "-g", "none", "--sort", "dso,sym", "--percent-limit", "1",
                            "--time", "%.6f,%.6f" % (start, end)],
                           stdout=f, stderr=subprocess.DEVNULL)
            f.flush()
            subprocess.run(["perf", "report", "-i", out, "--tid", str(self.app.pid), "--no-children",
                            "--stdio", "-G", "--percent-limit", "2",
                            "--time", "%.6f,%.6f" % (start, end)],
                           stdout=f, stderr=subprocess.DEVNULL)

    def measure(self, t0, c0, page_built_since):
        # Until the main thread waits again (a page that ticks, such as the statistics, is
        # busy now and then: at most 4 s more).
        self.sampler.wait_idle(quiet=0.3, limit=4)
        t1 = time.monotonic()
        cpu = (so.cpu_ns(self.app.pid) - c0) / 1e6
        stall, at = self.sampler.longest_at(t0, t1, self.frames())
        self.stop_recording(t0, stall, at)
        built = [m[0] for m in so.marks(self.log, "page-built") if m[0] >= page_built_since]
        return stall * 1000, at, cpu, (built[0] - t0) * 1000 if built else None

    def visit(self, page):
        if page == "home":
            self.sampler.wait_idle()
            self.record(page)
            t0, c0, first = self.open_home()
            time.sleep(self.hold)
            stall, at, cpu, built = self.measure(t0, c0, t0)
            if self.dock_y is None:
                self.dock_y = self.find_dock()
            if first is not None:
                first = first * 1000 - HOVER_DELAY * 1000
            opened = [m[0] for m in so.marks(self.log, "hover-open") if m[0] >= t0]
            if built is not None and opened:
                built -= (opened[0] - t0) * 1000
            if self.detail and opened and first is not None:
                # From the hover's opening: the frames drawn and the first change seen.
                o = opened[0]
                frames = ["%.0f" % ((f - o) * 1000) for f in self.frames() if o <= f <= o + 0.25]
                print("  home: opened %.0f ms after the move; first change %.0f ms after it; frames at %s" % (
                    (o - t0) * 1000, first + HOVER_DELAY * 1000 - (o - t0) * 1000, " ".join(frames)), flush=True)
                print("    first changed pixels of the row at y 30: %s" % self.first_pixels, flush=True)
                for at, rows in self.seen[:6]:
                    print("    %.0f ms: changed pixels per row %s" % ((at - o) * 1000, rows[:8]), flush=True)
            self.close()
            return first, built, stall, cpu
        self.open_home()
        time.sleep(1.2)
        self.sampler.wait_idle()
        # Found again at each opening: home grows as what it shows is read (the tasks card).
        self.dock_y = self.find_dock() or self.dock_y
        x = self.dock_x0 + DOCK.index(page) * ICON
        so.xdotool("mousemove", x, self.dock_y)
        time.sleep(0.9)     # the icon's tooltip, shown and still
        self.sampler.wait_idle()
        self.record(page)
        before = self.panel()
        c0 = so.cpu_ns(self.app.pid)
        t0 = time.monotonic()
        self.pointer.click()
        first = self.wait_panel_change(before, t0)
        time.sleep(self.hold)
        stall, at, cpu, built = self.measure(t0, c0, t0)
        # Onto the page and away from the dock, then out: the panel closes.
        self.close()
        return first * 1000 if first is not None else None, built, stall, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--later", type=int, default=1, help="tours after the first (later openings)")
    parser.add_argument("--pages", default="", help="comma-separated pages (default: all fifteen)")
    parser.add_argument("--hold", type=float, default=1.5, help="seconds each page is held open")
    parser.add_argument("--memory", type=int, default=1, help="0: no memory figures after the first tour (short runs)")
    parser.add_argument("--detail", action="store_true", help="home: print the frames drawn after the hover's opening")
    parser.add_argument("--label", default="")
    parser.add_argument("--log", default="", help="keep the app's output (its timing marks) here")
    parser.add_argument("--profile", default="", help="record each opening with perf into this folder")
    parser.add_argument("--cores", default="", help="cores the app runs on (taskset -c); the bench's own work stays off them")
    args = parser.parse_args()
    pages = [p for p in args.pages.split(",") if p] or DOCK

    work = tempfile.mkdtemp(prefix="tindral-tour-")
    try:
        env = dict(os.environ)
        env.update(XDG_DATA_HOME=work + "/data", XDG_CONFIG_HOME=work + "/config", XDG_CACHE_HOME=work + "/cache",
                   TINDRAL_BENCH_TRACE="1")
        subprocess.run([sys.executable, os.path.join(HERE, "fixtures", "settled_user.py"), "--scale",
                        str(args.scale)], env=env, check=True, stdout=subprocess.DEVNULL)
        os.makedirs(work + "/config/Tindral", exist_ok=True)
        with open(work + "/config/Tindral/settings.json", "w") as f:
            # Past the onboarding; every opening starts on home.
            f.write('{"version":1,"values":{"firstLaunch":{"bool":false},"openShelfByDefault":{"bool":false},'
                    '"openLastTabByDefault":{"bool":false},"minimumHoverDuration":{"real":%r}}}\n' % HOVER_DELAY)
        subprocess.run(["xsetroot", "-solid", "#6a7f94"], check=False)
        log = work + "/app.log"
        with open(log, "w") as err:
            app = subprocess.Popen((["taskset", "-c", args.cores] if args.cores else []) + [args.app], env=env, stdout=subprocess.DEVNULL, stderr=err)
        screen = so.Screen()
        sampler = so.StallSampler(app.pid)
        for _ in range(300):
            if so.marks(log, "frame"):
                break
            time.sleep(0.1)
        so.settle(app.pid)
        so.xdotool("mousemove", 960, 900)
        time.sleep(6)       # past what start-up does ahead (types loaded, pages prepared)
        so.settle(app.pid)
        if args.profile:
            os.makedirs(args.profile, exist_ok=True)
        tour = Tour(app, log, screen, sampler, args.hold, args.profile)
        tour.closed = tour.panel()
        tour.detail = args.detail
        rest = rss_mb(app.pid)

        tour.dock_x0 = 960 - 226      # the first icon's middle: the capsule is centred

        label = args.label or "x%g" % args.scale
        print("%s: at rest before the first opening %.1f MB; load %s" % (
            label, rest, open("/proc/loadavg").read().strip()), flush=True)
        rows = {}
        for n in range(1 + args.later):
            kind = "first" if n == 0 else "later"
            tour.kind = kind
            for page in pages:
                if page != "home" and tour.dock_y is None:
                    tour.visit("home")      # the dock is found on the open home page
                    if tour.dock_y is None:
                        sys.exit("the dock is not on the open home page")
                first, built, stall, cpu = tour.visit(page)
                rows.setdefault(kind, []).append((page, first, built, stall, cpu))
                print("%s %s opening: %-12s first change %s, page built %s, longest stall %.0f ms, processor %.0f ms" % (
                    label, kind, page, "%.0f ms" % first if first is not None else "none",
                    "%.0f ms" % built if built is not None else "-", stall, cpu), flush=True)
            if n == 0 and args.memory:
                last = 0
                for at in (5, 15, 30, 45):
                    time.sleep(at - last)
                    last = at
                    now = rss_mb(app.pid)
                    print("%s memory %d s after the tour: %.1f MB (%+.1f MB against rest)" % (label, at, now, now - rest),
                          flush=True)
        for kind, found in rows.items():
            stalls = [r[3] for r in found]
            firsts = [r[1] for r in found if r[1] is not None]
            print("%s %s openings: worst stall %.0f ms (%s), worst first change %.0f ms (%s), processor %.0f ms in all" % (
                label, kind, max(stalls), found[stalls.index(max(stalls))][0],
                max(firsts) if firsts else -1,
                [r[0] for r in found if r[1] == max(firsts)][0] if firsts else "-",
                sum(r[4] for r in found)), flush=True)
        sampler.close()
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
    finally:
        if args.log and os.path.exists(work + "/app.log"):
            shutil.copy(work + "/app.log", args.log)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
