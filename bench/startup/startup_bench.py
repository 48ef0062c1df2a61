#!/usr/bin/env python3
"""Start-up and memory of Torkvane beside Chromium in app mode, in the same run.

For each program and run: the time from process start to the first frame in
which the window's client area shows the drawn workspace, and the peak PSS of
the whole process tree (sum of /proc/<pid>/smaps_rollup) from start until
SETTLE seconds after that frame. Chromium opens the same built web document
from a static server on 127.0.0.1, from a copy of a profile that an earlier
start created (as an installed app would). Both are detected by the same
screen test: the page background dominates the client area and content is
drawn on it.

PSS divides shared pages among every process that maps them, so other
WebKit programs running at the same time make Torkvane's figure read low; each
run says when that was the case. Run it on a quiet machine.

--baseline names a second Torkvane build (before a change, say) that runs
alternately with the first, on the same display, as a further column.

Beside each median the bench prints the 90th percentile and the slowest start:
a slow mode that only some starts fall into hides behind the median.

--timeline shows where a start's time goes. It needs builds made with
-DTORKVANE_STARTUP_MARKS=ON, which print their steps on standard error; the
bench adds what it sees from outside (the web process appearing, the window
mapped, the first paint on screen). Each step is the median over the runs, in
ms from the process start, for the quick and the slow starts apart: a start is
slow when the web process took longer than the median from `load_uri` returning
to the load starting. The marks cost a little, so take first-paint figures from
the users' build.

A figure that could not be measured (no Chromium, say) prints NOT MEASURED, and
its target is never reported as met.

usage: DISPLAY=:N startup_bench.py --binary build/torkvane --dist ui/dist [--runs 7]
                                   [--baseline other/torkvane] [--timeline]

Needs an X server with a window manager and binutils; chromium
for the reference.
"""

import argparse
import collections
import ctypes
import functools
import math
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SETTLE = 3.0          # seconds of PSS sampling after the first paint
LOOK_EVERY = 0.010    # seconds between two looks at the screen: the first paint is known to +-5 ms
PSS_EVERY = (0.25, 0.1)  # seconds between two PSS samples until the first paint, and after it
TIMEOUT = 60.0        # give up on a start after this long
PAGE_BACKGROUND = (0x05, 0x05, 0x05)


# --- Screen capture through Xlib ------------------------------------------------
#
# The bench watches a start from beside it, on the same CPUs: whatever the
# watching costs is taken from the start it measures. On two cores, a watch that
# spawned xdotool and converted every pixel in Python between two 4 ms sleeps
# kept one core busy (CPU of the bench beside the web process's while the web
# process starts: 235-475 ms against 190-282 ms, measured with perf), so the
# web process waited for a CPU and some starts read half a second slow. So
# windows are found through Xlib in this process, pictures come through shared
# memory (MIT-SHM), and pixels are counted in C (memoryview slicing and Counter)
# rather than one by one in Python: about 2 ms of CPU a look instead of 45, and
# a look every 10 ms rather than every 4, on a grid of every 12th pixel.

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


IS_VIEWABLE = 2
XA_CARDINAL = 6
Z_PIXMAP = 2
IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0


class Screen:
    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        x = self.x11
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the X display")
        # A window that vanishes between search and capture must not end the benchmark.
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)
        self.root = x.XDefaultRootWindow(self.display)
        self.wm_pid = x.XInternAtom(self.display, b"_NET_WM_PID", False)
        self._shared = None  # (width, height, XImage, its pixels) in memory shared with the X server
        self._init_shm()

    def _init_shm(self):
        # A picture through the socket costs the bench 30-45 ms of CPU at 1200 x 800;
        # through MIT-SHM the server copies it into our memory for about 1 ms.
        try:
            self.xext = ctypes.CDLL("libXext.so.6")
            self.libc = ctypes.CDLL(None, use_errno=True)
        except OSError:
            self.xext = None
            return
        x, xe, libc = self.x11, self.xext, self.libc
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XDefaultVisual.restype = ctypes.c_void_p
        x.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xe.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xe.XShmCreateImage.restype = ctypes.POINTER(XImage)
        xe.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_void_p,
                                       ctypes.POINTER(XShmSegmentInfo), ctypes.c_uint, ctypes.c_uint]
        xe.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(XShmSegmentInfo)]
        xe.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XImage), ctypes.c_int,
                                    ctypes.c_int, ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        if not xe.XShmQueryExtension(self.display):
            self.xext = None

    def _shared_image(self, width, height):
        """An XImage of `width` x `height` in a shared-memory segment, or None without MIT-SHM."""
        if self.xext is None:
            return None
        if self._shared and self._shared[:2] == (width, height):
            return self._shared[2:]
        x, xe, libc = self.x11, self.xext, self.libc
        info = XShmSegmentInfo()
        image = xe.XShmCreateImage(self.display, x.XDefaultVisual(self.display, 0),
                                   x.XDefaultDepth(self.display, 0), Z_PIXMAP, None, ctypes.byref(info), width, height)
        if not image:
            return None
        size = image.contents.bytes_per_line * image.contents.height
        info.shmid = libc.shmget(IPC_PRIVATE, size, IPC_CREAT | 0o600)
        address = libc.shmat(info.shmid, None, 0) if info.shmid >= 0 else None
        if not address or address == ctypes.c_void_p(-1).value or not xe.XShmAttach(self.display, ctypes.byref(info)):
            self.xext = None
            return None
        x.XSync(self.display, 0)
        libc.shmctl(info.shmid, IPC_RMID, None)  # freed once both sides have detached
        info.shmaddr = address
        image.contents.data = address
        self._shm_info = info  # the server refers to it while attached
        self._shared = (width, height, image, memoryview((ctypes.c_char * size).from_address(address)).cast("B"))
        return self._shared[2:]

    def _children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x11.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.x11.XFree(children)
        return found

    def _pid_of(self, window):
        kind, size, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x11.XGetWindowProperty(self.display, window, self.wm_pid, 0, 1, False, XA_CARDINAL, ctypes.byref(kind),
                                       ctypes.byref(size), ctypes.byref(items), ctypes.byref(after),
                                       ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if items.value == 1 else None
        finally:
            self.x11.XFree(data)

    def viewable_windows(self, pids):
        """(window, width, height) of every viewable window whose _NET_WM_PID is one of `pids`."""
        found, pending = [], [self.root]
        while pending:
            window = pending.pop()
            for child in self._children(window):
                pending.append(child)
                if self._pid_of(child) in pids:
                    attributes = XWindowAttributes()
                    if self.x11.XGetWindowAttributes(self.display, child, ctypes.byref(attributes)) and \
                            attributes.map_state == IS_VIEWABLE:
                        found.append((child, attributes.width, attributes.height))
        return found

    def sample(self, window, width, height, step=12):
        """Counts of the client area's pixels (0xRRGGBB) on a grid every `step` pixels, or None."""
        shared = self._shared_image(width, height)
        if shared:
            image, pixels = shared
            if not self.xext.XShmGetImage(self.display, window, image, 0, 0, 0xFFFFFFFF):
                return None
            return self._count(image.contents, pixels, step)
        image = self.x11.XGetImage(self.display, window, 0, 0, width, height, 0xFFFFFFFF, Z_PIXMAP)
        if not image:
            return None
        try:
            img = image.contents
            return self._count(img, memoryview(ctypes.string_at(img.data, img.bytes_per_line * img.height)), step)
        finally:
            self.x11.XFree(image.contents.data)
            self.x11.XFree(ctypes.cast(image, ctypes.c_void_p))

    @staticmethod
    def _count(img, pixels, step):
        if img.bits_per_pixel != 32 or img.bytes_per_line % 4:
            return None
        words = pixels.cast("I")
        per_line = img.bytes_per_line // 4
        counts = collections.Counter()
        for y in range(0, img.height, step):
            counts.update(words[y * per_line:y * per_line + img.width:step])
        if any(value >> 24 for value in counts):  # the byte above the colour is not part of it
            folded = collections.Counter()
            for value, count in counts.items():
                folded[value & 0xFFFFFF] += count
            counts = folded
        return counts


def workspace_drawn(counts):
    """The page's dark background dominates and content is drawn on it."""
    if not counts:
        return False
    dominant, most = counts.most_common(1)[0]
    colour = ((dominant >> 16) & 0xFF, (dominant >> 8) & 0xFF, dominant & 0xFF)
    dark = all(abs(c - ref) <= 0x20 for c, ref in zip(colour, PAGE_BACKGROUND))
    return dark and len(counts) > 16 and most / sum(counts.values()) < 0.99


# --- Processes ------------------------------------------------------------------

def tree_pss_kib(root):
    total = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def others_sharing(library, tree):
    """Processes outside `tree` that map `library`: they lower the tree's PSS."""
    count = 0
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in tree:
            continue
        try:
            with open(f"/proc/{name}/maps") as f:
                count += any(library in line for line in f)
        except OSError:
            pass
    return count


def process_tree(root):
    """`root` and the processes below it."""
    return [root] + descendants(root)


def descendants(root):
    """The processes below `root`, through /proc/<pid>/task/<tid>/children (no walk over all of /proc)."""
    found, pending = [], [root]
    while pending:
        pid = pending.pop()
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tasks:
            try:
                with open(f"/proc/{pid}/task/{tid}/children") as f:
                    children = [int(c) for c in f.read().split()]
            except OSError:
                continue
            found += children
            pending += children
    return found


def is_web_process(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().startswith("WebKitWebProces")
    except OSError:
        return False


def read_marks(text, start):
    """The build's start-up marks from its standard error: {step: ms after `start`}."""
    marks = {}
    for line in text.splitlines():
        fields = line.split(" ", 2)
        if len(fields) == 3 and fields[0] == "torkvane-mark" and fields[1].lstrip("-").isdigit():
            marks.setdefault(fields[2], int(fields[1]) / 1000 - start * 1000)
    return marks


class Start:
    """What one start gave: first paint, peak PSS, sharing processes and (with marks) the timeline."""

    def __init__(self, painted, mapped, peak, sharing, timeline):
        self.painted, self.mapped, self.peak, self.sharing, self.timeline = painted, mapped, peak, sharing, timeline


def measure(screen, argv, env, shared_library, timeline=False):
    """One start of `argv`, measured."""
    stderr = tempfile.TemporaryFile(mode="w+") if timeline else subprocess.DEVNULL
    seen = {}
    start = time.monotonic()
    child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True)
    peak, painted, mapped, window, size = 0, None, None, None, None
    last_pss = 0.0
    try:
        while time.monotonic() - start < TIMEOUT:
            now = time.monotonic()
            if timeline and "web process appeared (seen by the bench)" not in seen:
                if any(is_web_process(pid) for pid in descendants(child.pid)):
                    seen["web process appeared (seen by the bench)"] = (now - start) * 1000
            if painted is None:
                if window is None:
                    for w, width, height in screen.viewable_windows(set(process_tree(child.pid))):
                        if width >= 400 and height >= 300:
                            window, size = w, (width, height)
                            mapped = (time.monotonic() - start) * 1000
                            seen["window mapped (seen by the bench)"] = mapped
                if window is not None and workspace_drawn(screen.sample(window, *size)):
                    painted = (time.monotonic() - start) * 1000
                    seen["FIRST PAINT on screen (seen by the bench)"] = painted
            if now - last_pss >= PSS_EVERY[painted is not None]:
                peak = max(peak, tree_pss_kib(child.pid))
                last_pss = now
            if painted is not None and now - start > painted / 1000 + SETTLE:
                break
            time.sleep(LOOK_EVERY)
        peak = max(peak, tree_pss_kib(child.pid))
        sharing = others_sharing(shared_library, set(process_tree(child.pid)))
    finally:
        try:
            os.killpg(child.pid, signal.SIGTERM)
            child.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    if painted is None:
        raise RuntimeError(f"{argv[0]} drew no workspace within {TIMEOUT} s")
    steps = {}
    if timeline:
        stderr.seek(0)
        steps = read_marks(stderr.read(), start)
        stderr.close()
        steps.update(seen)
    return Start(painted, mapped, peak, sharing, steps)


def serve(folder):
    class QuietHandler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def isolated_env(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") or k == "XDG_RUNTIME_DIR"}
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_DATA_HOME=f"{home}/.local/share", NO_AT_BRIDGE="1")
    return env


def stripped_size(binary):
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "torkvane")
        subprocess.run(["strip", "-o", copy, binary], check=True)
        return os.path.getsize(copy)


def verdict(value, target):
    """"met" or "NOT met" for a measured value; "NOT MEASURED" for none."""
    if value is None:
        return "NOT MEASURED"
    return "met" if value <= target else "NOT met"


def median_or_none(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def percentile_or_none(values, share):
    """The nearest-rank percentile: the smallest value that `share` of the values do not exceed."""
    values = sorted(v for v in values if v is not None)
    return values[max(0, math.ceil(share * len(values)) - 1)] if values else None


def slowest_or_none(values):
    values = [v for v in values if v is not None]
    return max(values) if values else None


# The marks between which the slow starts lose their time.
LOAD_ISSUED_RETURNED, LOAD_STARTED = "load_uri returned", "load started"


def web_process_wait(result):
    """ms from `load_uri` returning to the load starting, or None without both marks."""
    returned, started = result.timeline.get(LOAD_ISSUED_RETURNED), result.timeline.get(LOAD_STARTED)
    return started - returned if returned is not None and started is not None else None


def split_quick_slow(results):
    """The starts whose web process waited no longer than the median, and the others."""
    limit = median_or_none(web_process_wait(r) for r in results)
    if limit is None:
        return results, []
    quick = [r for r in results if web_process_wait(r) is not None and web_process_wait(r) <= limit]
    return quick, [r for r in results if r not in quick]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True, help="the torkvane executable (a normal build)")
    parser.add_argument("--baseline", help="a second torkvane build, run alternately with the first")
    parser.add_argument("--dist", required=True, help="the built web document it was built from")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--fresh-profile", action="store_true", help="start Chromium with a new profile every time")
    parser.add_argument("--timeline", action="store_true",
                        help="print the start-up timeline (builds made with -DTORKVANE_STARTUP_MARKS=ON)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("DISPLAY must name an X server with a window manager")
    chromium = shutil.which(args.chromium)
    if not chromium:
        print(f"{args.chromium} not found: the Chromium reference is NOT MEASURED (Debian package chromium)")

    screen = Screen()
    server = serve(os.path.abspath(args.dist))
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"

    def torkvane(binary):
        def run():
            with tempfile.TemporaryDirectory() as home:
                return measure(screen, [os.path.abspath(binary)], isolated_env(home), "libwebkit2gtk-4.1.so",
                               args.timeline)
        return run

    # Chromium starts from a copy of a profile that one earlier start created, as
    # an installed app would; --fresh-profile makes every start its first.
    warm_profile = tempfile.TemporaryDirectory()

    def run_chromium(profile_from=None):
        with tempfile.TemporaryDirectory() as home:
            if profile_from:
                shutil.copytree(profile_from, f"{home}/profile", symlinks=True)
            argv = [chromium, f"--app={url}", f"--user-data-dir={home}/profile", "--window-size=1200,800",
                    "--no-first-run", "--no-default-browser-check", "--password-store=basic",
                    "--disable-background-networking", "--disable-component-update"]
            if os.geteuid() == 0:
                argv.append("--no-sandbox")  # Chromium refuses to start as root otherwise
            result = measure(screen, argv, isolated_env(home), "/usr/lib/chromium/chromium")
            if profile_from is None and not args.fresh_profile and not os.listdir(warm_profile.name):
                shutil.copytree(f"{home}/profile", warm_profile.name, symlinks=True, dirs_exist_ok=True,
                                ignore=shutil.ignore_patterns("Singleton*"))
            return result

    programs = [("Torkvane", torkvane(args.binary))]
    if args.baseline:
        programs.append(("baseline", torkvane(args.baseline)))
    # One unmeasured start of each warms the file cache for all alike (and
    # leaves Chromium's profile behind).
    for _, run in programs:
        run()
    if chromium:
        run_chromium()
        chromium_profile = None if args.fresh_profile else warm_profile.name
        programs.append(("Chromium --app", functools.partial(run_chromium, chromium_profile)))

    results = {name: [] for name, _ in programs}
    for i in range(args.runs):
        for name, run in programs:
            result = run()
            results[name].append(result)
            note = f"   ({result.sharing} other processes share its libraries: PSS reads low)" if result.sharing else ""
            print(f"run {i + 1}: {name:15} first paint {result.painted:7.0f} ms   peak PSS {result.peak / 1024:7.1f} MiB"
                  f"{note}", flush=True)
    server.shutdown()
    warm_profile.cleanup()

    def figure_of(field, summary, without_sharing=False):
        # A run whose libraries other processes shared reads low in PSS: only the others count.
        return lambda name: summary(getattr(r, field) for r in results.get(name, [])
                                    if not (without_sharing and r.sharing))

    def ratio(a, b):
        return a / b if a is not None and b is not None else None

    def cell(value, unit, scale=1.0, width=9, digits=0):
        return f"{'NOT MEASURED':>{width + len(unit) + 1}}" if value is None else \
            f"{value / scale:{width}.{digits}f} {unit}"

    def ratio_cell(value):
        return f"{'–':>7}" if value is None else f"{value:7.2f}"

    def p90(values):
        return percentile_or_none(values, 0.9)

    names = [name for name, _ in programs if name != "Chromium --app"]
    size = stripped_size(args.binary)
    print()
    if chromium:
        print(f"Chromium profile: {'new for every start' if args.fresh_profile else 'copied from an earlier start'}")
    if args.timeline:
        print("Builds with start-up marks: their first paint is a little later than the users' build's.")
    header = f"{str(args.runs) + ' runs':24}" + "".join(f"{n:>16}" for n in names)
    header += f"{'Chromium --app':>16} {'ratio':>7} {'target':>8}"
    if args.baseline:
        header += f" {'vs baseline':>12}"
    print(header)
    rows = [("window mapped, median", figure_of("mapped", median_or_none), "ms", 1.0, 0, None, ""),
            ("first paint, median", figure_of("painted", median_or_none), "ms", 1.0, 0, 0.6, "<= 0.60"),
            ("first paint, 90th pct", figure_of("painted", p90), "ms", 1.0, 0, None, ""),
            ("first paint, slowest", figure_of("painted", slowest_or_none), "ms", 1.0, 0, None, ""),
            ("peak PSS, median", figure_of("peak", median_or_none, True), "MiB", 1024.0, 1, 0.7, "<= 0.70"),
            ("peak PSS, slowest", figure_of("peak", slowest_or_none, True), "MiB", 1024.0, 1, None, "")]
    for label, figure, unit, scale, digits, target, target_text in rows:
        line = f"{label:24}" + "".join(f"{cell(figure(n), unit, scale, 12 - len(unit), digits):>16}" for n in names)
        against = ratio(figure("Torkvane"), figure("Chromium --app"))
        line += f"{cell(figure('Chromium --app'), unit, scale, 12 - len(unit), digits):>16} {ratio_cell(against)}"
        line += f" {target_text:>8}  {verdict(against, target) if target else '':12}"
        if args.baseline:
            line += f" {ratio_cell(ratio(figure('Torkvane'), figure('baseline')))}"
        print(line)
    print(f"{'stripped executable':24}{size / 1e6:13.2f} MB{'':>{16 * len(names) - 16 + 24}} {'<= 3 MB':>8}  "
          f"{verdict(size, 3e6)}")

    if args.timeline:
        print_timeline(results, names)


def print_timeline(results, names):
    """Each step's median in ms from the process start, the quick and the slow starts of each build apart."""
    groups = []  # (column title, starts)
    for name in names:
        quick, slow = split_quick_slow(results[name])
        groups += [(f"{name} quick", quick), (f"{name} slow", slow)]
    steps = {}
    for _, starts in groups:
        for result in starts:
            for step in result.timeline:
                steps.setdefault(step, None)

    def step_median(starts, step):
        return median_or_none(r.timeline.get(step) for r in starts)

    order = sorted(steps, key=lambda step: min((v for v in (step_median(s, step) for _, s in groups) if v is not None),
                                               default=float("inf")))
    width = max(18, *(len(title) + 2 for title, _ in groups))
    print()
    print(f"The web process's wait from {LOAD_ISSUED_RETURNED!r} to {LOAD_STARTED!r}, ms: "
          + "; ".join(f"{name}: " + " ".join(f"{w:.0f}" for w in sorted(
              v for v in (web_process_wait(r) for r in results[name]) if v is not None)) for name in names))
    print("A start is slow when that wait is longer than the build's median.")
    print(f"{'start-up timeline, median ms from process start':64}" + "".join(f"{title:>{width}}" for title, _ in groups))
    print(f"{'starts':64}" + "".join(f"{len(starts):>{width}}" for _, starts in groups))
    for step in order:
        cells = "".join(f"{'–':>{width}}" if step_median(s, step) is None else f"{step_median(s, step):{width}.0f}"
                        for _, s in groups)
        print(f"{step[:64]:64}{cells}")


if __name__ == "__main__":
    main()
