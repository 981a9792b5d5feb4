# Runs a command, then waits until the top strip of the screen changes (a notch row appears
# or goes) and prints how long that took from just before the command, in milliseconds;
# gives up after 10 s.
#   python3 top-change.py label command [argument …]
import ctypes, subprocess, sys, time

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
root = x11.XDefaultRootWindow(display)


def strip():
    # Rows of pixels across the notch and its wings: inside the closed notch (12 points
    # down) and just under it, where the notch first grows when a row shows under it (34
    # points down), and further down (44).
    out = []
    for y in (12, 34, 44):
        image = x11.XGetImage(display, root, 700, y, 520, 1, 0xffffffff, 2)
        if not image:
            return None
        out.extend(x11.XGetPixel(image, i, 0) & 0xffffff for i in range(0, 520, 4))
    return tuple(out)


before = strip()
start = time.monotonic()
subprocess.run(sys.argv[2:], check=True, stdout=subprocess.DEVNULL)
while time.monotonic() - start < 10:
    if strip() != before:
        print("%s: top strip changed after %.0f ms" % (sys.argv[1], (time.monotonic() - start) * 1000))
        sys.exit(0)
    time.sleep(0.002)
print("%s: no change in 10 s" % sys.argv[1])
