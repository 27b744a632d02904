"""The window itself: its size and its limits, what it shows, how it closes, and how it
behaves when the backend cannot answer or has no page to serve."""
import datetime
import os
import re
import shutil
import socket
import threading
import time

from . import support
from .support import Processes

READINESS_WARNING = "backend did not become ready in 5s"
# Request logging on, to see when the page has opened its live stream.
REQUEST_LOGGING = "info,corvane_core=debug,corvane_app=debug,corvane_http=debug"


def close_window(ctx, report, proc, wid):
    report.check("closing the window ends the process with status 0",
                 support.closes_with_status_0(ctx.bin, proc, wid))


def live_page(ctx, report):
    log = os.path.join(ctx.work, "app.log")
    with Processes() as procs:
        app = procs.start([ctx.app], log, dict(ctx.env, SPDLOG_LEVEL=REQUEST_LOGGING))
        report.check("health probe succeeds", support.health_ok())
        wid = support.find_window()
        report.check(f"window titled \"{support.WINDOW_TITLE}\" exists", wid)
        if wid:
            size = support.window_size(wid)
            report.check("window opens at 1400x900", size == "1400x900", f"it opened at {size}")
            # The page draws after the stream's first snapshot; give it a moment once it asked for it.
            if os.path.isdir(os.path.join(os.path.dirname(ctx.app), "static")):
                support.wait_for_log(log, "uri=/api/v1/sky/stream", 20)
                time.sleep(4)
            else:
                report.info("(no page files beside the program: the window shows the backend's 404)")
                time.sleep(2)
            screen = os.path.join(ctx.artifacts, "desktop.png")
            window_png = os.path.join(ctx.work, "window.png")
            support.screenshot_screen(screen)
            support.crop(screen, window_png, "1400x900+0+0")
            support.check_not_blank(report, f"screenshot {support.shown_path(screen)} is not blank", window_png)
            # GTK first applies a resize below the minimum, then puts the window back.
            support.resize_window(wid, 500, 400)
            time.sleep(1)
            size = support.window_size(wid)
            report.check(f"resize to 500x400 ends at 900x600 (now {size})", size == "900x600")
            report.check("no readiness warning when the backend answers",
                         "backend did not become ready" not in support.read_text(log))
            close_window(ctx, report, app, wid)
            # The page's stream was open: the backend closes it and joins its threads, no forced exit.
            text = support.read_text(log)
            report.check("closing the window stops the backend in order",
                         "embedded backend stopped" in text and "did not stop in time" not in text)
    support.wait_port_free()


class SilentListener:
    """Holds the backend's port: accepts connections and never answers them."""

    def __init__(self, port):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", port))
        self.sock.listen(64)
        self.held = []
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.held.append(conn)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        # Shut down first: close alone does not wake a thread blocked in accept.
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.thread.join(2)
        for conn in self.held:
            conn.close()


def log_stamp(line):
    """The time at the start of a log line."""
    return datetime.datetime.fromisoformat(line.split(" ", 1)[0])


def port_held(ctx, report):
    log = os.path.join(ctx.work, "held.log")
    with SilentListener(support.PORT), Processes() as procs:
        time.sleep(0.3)
        app = procs.start([ctx.app], log, ctx.env)
        if support.wait_for_log(log, READINESS_WARNING, 20):
            # The wait starts with the backend, whose first line ("star catalog loaded" or the
            # like) comes within moments; measuring between log stamps leaves out the program's
            # own start.
            lines = support.read_text(log).splitlines()
            first = next(line for line in lines if re.match(r"\d{4}-", line))
            warned = next(line for line in lines if "backend did not become ready" in line)
            waited_ms = round((log_stamp(warned) - log_stamp(first)).total_seconds() * 1000)
            report.info(f"warning {waited_ms} ms after the backend's first line")
            report.check("warning comes after about 5 s", 4500 <= waited_ms <= 7000)
        else:
            report.check(f"warning \"{READINESS_WARNING}\" is written", False)
        wid = support.find_window()
        report.check("window still opens", wid)
        time.sleep(0.5)
        warnings = sum(READINESS_WARNING in line for line in support.read_text(log).splitlines())
        report.check("warning written once", warnings == 1, f"written {warnings} times")
        if wid:
            close_window(ctx, report, app, wid)
    support.wait_port_free()


def no_page_files(ctx, report):
    # A copy of the program in a folder of its own: its resource folder then has no static/.
    bare = os.path.join(ctx.work, "bare")
    os.makedirs(bare, exist_ok=True)
    shutil.copy2(ctx.app, bare)
    data = os.path.join(os.path.dirname(ctx.app), "data")
    if os.path.isdir(data):
        shutil.copytree(data, os.path.join(bare, "data"))
    log = os.path.join(ctx.work, "bare.log")
    with Processes() as procs:
        app = procs.start([os.path.join(bare, os.path.basename(ctx.app))], log, ctx.env)
        report.check("health still answers", support.health_ok())
        status = support.http_status("/", timeout=2)
        report.check("the address answers 404", status == 404, f"it answered {status}")
        wid = support.find_window()
        report.check("window opens", wid)
        if wid:
            close_window(ctx, report, app, wid)
    support.wait_port_free()


GROUPS = [
    ("the window on the live page", live_page),
    (f"port {support.PORT} held by a listener that never answers", port_held),
    ("no page files beside the program", no_page_files),
]
