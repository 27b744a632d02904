"""The window as a desktop program: Ctrl+W and Ctrl+Q close it, the page takes keys (F1)
without a click into it first, right-click shows no browser menu, and a second start brings
the running window forward instead of opening another one.

Keys and clicks go through the X server (XTEST, as xdotool sends them), the way a user's do.
"""
import os
import subprocess
import time

from . import support
from .support import Processes

REQUEST_LOGGING = "info,corvane_core=debug,corvane_app=debug,corvane_http=debug"
# Where the sky map's middle and the page's title sit in the 1400x900 window.
MAP_MIDDLE = (632, 540)
TITLE = (120, 36)


def start_page(ctx, procs, name, env=None):
    """Starts the program and waits until its page has its first snapshot; returns (process, window, log)."""
    log = os.path.join(ctx.work, f"{name}.log")
    proc = procs.start([ctx.app], log, dict(env or ctx.env, SPDLOG_LEVEL=REQUEST_LOGGING))
    wid = support.find_window()
    if not wid:
        raise RuntimeError(f"no window titled \"{support.WINDOW_TITLE}\" appeared")
    if not support.wait_for_log(log, "uri=/api/v1/sky/stream", 30):
        raise RuntimeError("the page never opened its live stream")
    # The stream opens once the first snapshot is drawn; give the drawing a moment.
    time.sleep(1.5)
    return proc, wid, log


def ended_with_0(proc, seconds=10):
    try:
        return proc.wait(seconds) == 0
    except subprocess.TimeoutExpired:
        return False


def keys_close(ctx, report):
    for keys, shown in (("ctrl+w", "Ctrl+W"), ("ctrl+q", "Ctrl+Q")):
        with Processes() as procs:
            proc, _, _ = start_page(ctx, procs, f"keys-{keys}")
            support.key(keys)
            report.check(f"{shown} closes the window and ends the program with status 0",
                         ended_with_0(proc), f"still running: {proc.poll() is None}")
        support.wait_port_free()


def keys_reach_page(ctx, report):
    # Nothing hands the window the keyboard: no window manager, and the pointer outside the
    # window, where keys would otherwise follow it. The program must ask for the focus itself.
    support.focus(support.root_window())
    support.move_pointer(1590, 990)
    with Processes() as procs:
        proc, wid, _ = start_page(ctx, procs, "f1")
        shots = [os.path.join(ctx.work, f"f1-{n}.png") for n in ("before", "open", "closed")]
        support.window_image(wid, shots[0])
        # No click and no focus request first: the program itself gives the page the keys.
        support.key("F1")

        def changed_since_start(shot):
            support.window_image(wid, shot)
            return support.changed_fraction(shots[0], shot)

        # The web process takes the key in its own time (seconds on a busy machine).
        opened = 0.0
        deadline = time.monotonic() + 10
        while opened <= 0.08 and time.monotonic() < deadline:
            time.sleep(0.5)
            opened = changed_since_start(shots[1])
        # The live map alone changes a few per cent between two looks; the about screen covers more.
        report.check(f"F1 opens the about screen without a click first ({opened:.0%} of the window changed)",
                     opened > 0.08)
        support.key("Escape")
        closed = 1.0
        deadline = time.monotonic() + 10
        while closed >= 0.1 and time.monotonic() < deadline:
            time.sleep(0.5)
            closed = changed_since_start(shots[2])
        report.check(f"Escape closes it again ({closed:.0%} differs from before)", closed < 0.1)
        support.close_window(ctx.bin, wid)
        ended_with_0(proc)
    support.wait_port_free()


def context_menu(ctx, report):
    with Processes() as procs:
        proc, wid, _ = start_page(ctx, procs, "menu")
        before = support.popups()
        # With text selected the menu keeps its Copy entry: menus are trimmed, not switched off.
        # This comes first, to learn how long a menu takes to appear here (the web process
        # answers the click, and may be busy drawing): the check without a menu waits as long.
        support.key("ctrl+a")
        time.sleep(0.5)
        clicked = time.monotonic()
        support.click(wid, *TITLE, button=3)
        shown = support.poll(lambda: support.popups() - before, 15)
        took_s = time.monotonic() - clicked
        report.check(f"right-click on selected text still offers a menu (Copy; it took {took_s:.1f} s)", shown)
        support.key("Escape")
        support.poll(lambda: not support.popups() - before, 5)
        # A click elsewhere drops the selection; then the map's own right-click.
        support.click(wid, *MAP_MIDDLE)
        time.sleep(0.5)
        support.click(wid, *MAP_MIDDLE, button=3)
        time.sleep(max(2.0, 2 * took_s))
        shown = support.popups() - before
        report.check("right-click on the map shows no menu (no Back, Forward or Reload)", not shown,
                     f"{len(shown)} menu window(s) appeared")
        support.key("Escape")
        time.sleep(0.5)
        support.close_window(ctx.bin, wid)
        ended_with_0(proc)
    support.wait_port_free()


def single_instance(ctx, report):
    with Processes() as procs:
        first, wid, _ = start_page(ctx, procs, "first")
        # Another window has the keyboard now, as after the user went elsewhere.
        support.focus(support.root_window())
        log = os.path.join(ctx.work, "second.log")
        second = procs.start([ctx.app], log, ctx.env)
        report.check("a second start ends at once with status 0", ended_with_0(second, 15),
                     support.read_text(log)[-800:])
        output = support.read_text(log)
        report.check("the second start binds nothing (no \"Address already in use\")",
                     "bind" not in output and "Address already in use" not in output, output[-800:])
        windows = support.find_windows()
        report.check("still exactly one window", windows == [wid], f"windows {windows}")
        focused = support.poll(lambda: support.input_focus() == int(wid), 5)
        report.check("the running window is brought forward (it has the keyboard again)", focused,
                     f"focus is on {support.input_focus()}, the window is {wid}")
        report.check("the first instance still runs and answers", first.poll() is None and support.health_ok(2))
        support.close_window(ctx.bin, wid)
        report.check("closing it ends the first instance with status 0", ended_with_0(first))
    support.wait_port_free()


GROUPS = [
    ("Ctrl+W and Ctrl+Q close the window", keys_close),
    ("the page has the keys from the start", keys_reach_page),
    ("right-click menu", context_menu),
    ("one instance: a second start brings the first window forward", single_instance),
]
