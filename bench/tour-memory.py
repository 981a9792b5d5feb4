#!/usr/bin/env python3
"""Memory after a tour of the pages: with a settled user's data (bench/fixtures/settled_user.py),
the app's resident memory at rest before the first opening, then the panel opened on home and
every other page of the dock opened once from it (each held a few seconds), the panel closed,
and the resident memory again `--after` seconds later. Prints both, the difference, and what the
memory map holds then against before (the heap, the JavaScript heap, mapped files).

Run inside an X server and a session bus (bench/tour-memory.sh does both, three rounds):
  bench/tour-memory.py APP --scale 1 [--after 45] [--hold 3] [--pages a,b|none] [--maps DIR] [--cores 0]
For finding what holds the memory:
  --maps DIR      copies /proc/PID/smaps there before the tour and after it;
  --wrap CMD      starts the app under CMD ('heaptrack -o FILE'), with --kill to end it at once
                  after the reading, so that the profile's "leaked" is what was live then
                  (a run with --pages none is the baseline to compare with);
  --probe-trim    calls malloc_trim(0) and malloc_stats() from a debugger after the reading.
"""

import argparse
import ctypes
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT_COLOUR = 0x6a7f94
# The dock's icons, as ProtoDockModel lists them, home first; 28 wide, centred on the screen
# with the dock's two controls at their right (the first icon's centre at 734 on 1920 wide).
TOOLS = ["home", "shelf", "calendarHub", "timers", "stats", "screentime", "weather", "clipboard",
         "notes", "files", "emoji", "sounds", "message", "claude", "units"]

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage = None


class Screen:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("no X display")
        self.root = x11.XDefaultRootWindow(self.display)

    def column(self, x, top, bottom):
        image = x11.XGetImage(self.display, self.root, x, top, 1, bottom - top, 0xffffffff, 2)
        return [x11.XGetPixel(image, 0, i) & 0xffffff for i in range(bottom - top)] if image else []

    def dock_y(self):
        """The middle of the dock's capsule under the open page, or None: from the panel's lower
        edge (the desktop's colour below it) up, the first run of the capsule's grey."""
        col = self.column(722, 0, 1000)
        bottom = next((y for y in range(60, len(col)) if col[y] == ROOT_COLOUR), None)
        if bottom is None:
            return None
        run_end = None
        for y in range(bottom - 1, 40, -1):
            grey = col[y] in (0x121212, 0x131313, 0x111111)
            if grey and run_end is None:
                run_end = y
            elif not grey and run_end is not None:
                return (y + 1 + run_end) // 2 if run_end - y > 20 else None
        return None


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def cpu_ns(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1e9 / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0


def settle(pid, quiet_share=0.03, window=1.0, limit=90.0):
    start = time.monotonic()
    while time.monotonic() - start < limit:
        a = cpu_ns(pid)
        time.sleep(window)
        if (cpu_ns(pid) - a) / 1e9 / window < quiet_share:
            return
    return


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) / 1024
    return 0


def rollup(pid):
    """kB by how the pages count: resident anonymous memory (the heap, the JavaScript heap: the
    process's own), resident file pages (libraries, fonts: clean, shared with every process that
    maps them, and given back by the system under pressure), shared memory, the proportional
    share (each shared page divided among the processes mapping it) and the private pages."""
    out = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key = line.split(":")[0]
            if key in ("RssAnon", "RssFile", "RssShmem"):
                out[key] = int(line.split()[1])
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] in ("Pss:", "Private_Clean:", "Private_Dirty:"):
                out[parts[0][:-1]] = int(parts[1])
    out["Private"] = out.pop("Private_Clean", 0) + out.pop("Private_Dirty", 0)
    return out


def kinds(pid):
    """Resident kB of the memory map by kind: the heap (the main arena and the anonymous maps,
    which the other threads' arenas are), the JavaScript engine's heap, and mapped files
    (libraries, fonts, caches: clean pages the system can take back and shares)."""
    out = {"heap": 0, "JavaScript heap": 0, "files": 0, "other": 0}
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if "-" in parts[0] and len(parts) >= 5 and not parts[0].endswith(":"):
                path = parts[5] if len(parts) > 5 else ""
                name = ("JavaScript heap" if path.startswith("/memfd:JSGCHeap") else "files" if path.startswith("/")
                        else "heap" if path in ("", "[heap]") else "other")
            elif parts[0] == "Rss:" and name:
                out[name] += int(parts[1])
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--after", type=float, default=45.0, help="seconds after closing the memory is read")
    parser.add_argument("--hold", type=float, default=3.0, help="seconds each page is held")
    parser.add_argument("--maps", default="", help="folder for the memory maps before and after")
    parser.add_argument("--wrap", default="", help="a command the app is started under (heaptrack -o F)")
    parser.add_argument("--probe-trim", action="store_true", help="calls malloc_trim from a debugger after the reading")
    parser.add_argument("--kill", action="store_true", help="ends the app at once after the last reading")
    parser.add_argument("--cores", default="", help="the processors the app runs on (0 or 0,1), as taskset takes them")
    parser.add_argument("--pages", default=",".join(TOOLS[1:]), help="the pages visited after home (none: the panel is not opened)")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tindral-tour-")
    try:
        env = dict(os.environ)
        env.update(XDG_DATA_HOME=work + "/data", XDG_CONFIG_HOME=work + "/config", XDG_CACHE_HOME=work + "/cache")
        if args.scale > 0:
            subprocess.run([sys.executable, os.path.join(HERE, "fixtures", "settled_user.py"), "--scale",
                            str(args.scale)], env=env, check=True, stdout=subprocess.DEVNULL)
        os.makedirs(work + "/config/Tindral", exist_ok=True)
        with open(work + "/config/Tindral/settings.json", "w") as f:
            f.write('{"version":1,"values":{"firstLaunch":{"bool":false},"openShelfByDefault":{"bool":false},'
                    '"openLastTabByDefault":{"bool":false}}}\n')
        subprocess.run(["xsetroot", "-solid", "#%06x" % ROOT_COLOUR], check=False)
        wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        command = shlex.split(args.wrap) + [args.app]
        cores = {int(c) for c in args.cores.split(",") if c}
        app = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=open(work + "/app.log", "w"),
                               preexec_fn=(lambda: os.sched_setaffinity(0, cores)) if cores else None)
        pid = app.pid
        started = time.monotonic()
        if args.wrap:
            # The app is the wrapper's child.
            for _ in range(200):
                found = subprocess.run(["pgrep", "-P", str(app.pid), "-x", os.path.basename(args.app)[:15]],
                                       capture_output=True, text=True).stdout.split()
                if found:
                    pid = int(found[0])
                    break
                time.sleep(0.1)
        screen = Screen()
        time.sleep(5)
        settle(pid)
        time.sleep(10)   # past the pages prepared ahead
        settle(pid)
        if os.environ.get("TOUR_VERBOSE"):
            print("  settled %.0f s after start: %.1f MB" % (time.monotonic() - started, rss_mb(pid)), flush=True)
        rest = rss_mb(pid)
        before = kinds(pid)
        before_rollup = rollup(pid)
        if args.maps:
            os.makedirs(args.maps, exist_ok=True)
            shutil.copy("/proc/%d/smaps" % pid, os.path.join(args.maps, "before.smaps"))
        xdotool("mousemove", 960, 900)
        time.sleep(0.5)
        if args.pages != "none":
            xdotool("mousemove", 960, 4)
            time.sleep(0.5)
            xdotool("mousemove", 961, 6)
            time.sleep(args.hold)
        missed = []
        for page in [p for p in args.pages.split(",") if p and p != "none"]:
            y = screen.dock_y()
            if y is None:
                # Closed meanwhile (a short page left the pointer outside): opened again.
                xdotool("mousemove", 960, 900)
                time.sleep(0.5)
                xdotool("mousemove", 960, 4)
                time.sleep(0.5)
                xdotool("mousemove", 961, 6)
                time.sleep(1.5)
                y = screen.dock_y()
            if y is None:
                missed.append(page)
                continue
            xdotool("mousemove", 734 + 28 * TOOLS.index(page), y)
            xdotool("click", 1)
            # The pointer rests in the header, inside every page's panel.
            xdotool("mousemove", 960, 30)
            time.sleep(args.hold)
        xdotool("key", "Escape")
        xdotool("mousemove", 960, 900)
        time.sleep(args.after)
        after = rss_mb(pid)
        now = kinds(pid)
        now_rollup = rollup(pid)
        if args.maps:
            shutil.copy("/proc/%d/smaps" % pid, os.path.join(args.maps, "after.smaps"))
        load = open("/proc/loadavg").read().split()[0]
        print("scale %g: at rest %.1f MB, %.0f s after the tour %.1f MB: %+.1f MB (load %s)%s" % (
            args.scale, rest, args.after, after, after - rest, load,
            ("; pages not reached: " + ",".join(missed)) if missed else ""))
        print("  by kind (resident, MB, after − before): " + ", ".join(
            "%s %+.1f" % (k, (now[k] - before[k]) / 1024) for k in now), flush=True)
        # The figure above is the resident set (VmRSS), which counts every file page mapped
        # whole; the same difference without them, and shared ones divided among their users:
        print("  anonymous %+.1f MB (files %+.1f, shared memory %+.1f); proportional %+.1f, private %+.1f" % tuple(
            (now_rollup[k] - before_rollup[k]) / 1024 for k in ("RssAnon", "RssFile", "RssShmem", "Pss", "Private")),
            flush=True)
        if args.probe_trim:
            # What the allocator would give back now: malloc_trim called from outside.
            out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "call (int) malloc_trim(0)",
                                  "-ex", "call (void) malloc_stats()"], capture_output=True, text=True)
            print("  gdb: " + " | ".join(l for l in out.stdout.splitlines() if l.startswith("$")))
            time.sleep(1)
            stats = open(work + "/app.log", errors="replace").read()
            print("  " + "\n  ".join(l for l in stats.splitlines()[-40:] if "system bytes" in l or "in use" in l or "Arena" in l))
            print("  after malloc_trim(0) called from outside: %.1f MB (%+.1f MB)" % (rss_mb(pid), rss_mb(pid) - rest), flush=True)
        if args.kill:
            os.kill(pid, 9)   # the heap as it stands now, for a heap profile
            time.sleep(5)
        app.terminate()
        try:
            app.wait(20)
        except subprocess.TimeoutExpired:
            app.kill()
        wm.terminate()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
