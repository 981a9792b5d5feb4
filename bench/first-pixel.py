# Starts a program and reports, in milliseconds from just before its start, when the pixel
# at the top centre of the screen first turns black (the closed notch), then ends it.
#   python3 first-pixel.py path/to/Tindral
import ctypes, os, signal, subprocess, sys, time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
root = x11.XDefaultRootWindow(display)
# The top centre: the closed notch's middle, 5 pixels down.
width = int(subprocess.run(["sh", "-c", "xdpyinfo | awk '/dimensions/ {print $2}'"],
                           capture_output=True, text=True).stdout.split("x")[0] or 1920)
x, y = width // 2, 5


def pixel():
    image = x11.XGetImage(display, root, x, y, 1, 1, 0xffffffff, 2)
    return x11.XGetPixel(image, 0, 0) & 0xffffff if image else None


start = time.monotonic()
app = subprocess.Popen([sys.argv[1]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seen = None
cpu = None


def cpu_time(pid):
    # User and system time of the process so far, in seconds: on a busy machine the wall
    # time also counts waiting for a processor, this does not.
    try:
        fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return None


while time.monotonic() - start < 20:
    if pixel() == 0:
        seen = time.monotonic() - start
        cpu = cpu_time(app.pid)
        break
    time.sleep(0.002)
app.send_signal(signal.SIGTERM)
app.wait()
if seen is None:
    print("first pixel: never (20 s)")
else:
    print("first pixel: %.0f ms (processor time by then: %s)" % (seen * 1000, "%.0f ms" % (cpu * 1000) if cpu is not None else "?"))
