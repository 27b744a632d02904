"""Runs the desktop checks: python3 -m desktop [--only window,behaviour,notifications,webdriver,package]

Needs a display (scripts/test-desktop provides one) and port 13742 free; starts a D-Bus session
bus of its own. Prints a line per check and "N passed, M failed"; exits non-zero when any
check failed.
"""
import argparse
import os
import shutil
import sys
import tempfile

from . import behaviour, notifications, package, support, webdriver, window
from .report import Reporter

SUBJECTS = {"window": window.GROUPS, "behaviour": behaviour.GROUPS, "notifications": notifications.GROUPS,
            "webdriver": webdriver.GROUPS, "package": package.GROUPS}


def run_group(ctx, report, title, check_group):
    report.section(title)
    try:
        check_group(ctx, report)
    except Exception as e:  # noqa: BLE001 - a check that cannot finish is a failed check
        report.check(f"{title}: checks run to their end", False, f"{type(e).__name__}: {e}")
        support.wait_port_free()


def main():
    parser = argparse.ArgumentParser(prog="desktop", description="Desktop checks of corvane-app.")
    parser.add_argument("--only", default=",".join(SUBJECTS),
                        help=f"comma-separated subjects to check, of {', '.join(SUBJECTS)}")
    args = parser.parse_args()
    subjects = [s for s in args.only.split(",") if s]
    unknown = [s for s in subjects if s not in SUBJECTS]
    if unknown:
        parser.error(f"unknown subject {', '.join(unknown)}")

    report = Reporter()
    work = tempfile.mkdtemp(prefix="corvane-desktop-")
    try:
        ctx = support.Context(work)
        os.makedirs(ctx.artifacts, exist_ok=True)
        # Preconditions count as a failed check when they do not hold, as nothing else can run.
        tools = [os.path.join(ctx.bin, name) for name in ("corvane-app", "corvane-close-window")]
        if not all(os.access(tool, os.X_OK) for tool in tools):
            report.check("corvane-app and corvane-close-window are built", False, f"not both in {ctx.bin}")
            return report.summary()
        if not support.wait_port_free():
            report.check(f"port {support.PORT} is free", False, "another program holds it; stop it first")
            return report.summary()
        if not shutil.which("dbus-daemon"):
            report.check("dbus-daemon is installed (scripts/install-deps)", False)
            return report.summary()
        with support.SessionBus(os.path.join(work, "session-bus.log")) as bus:
            ctx.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
            for subject in subjects:
                if subject == "webdriver" and not shutil.which("WebKitWebDriver"):
                    report.section("no WebKitWebDriver: the WebDriver session is not checked")
                    continue
                for title, check_group in SUBJECTS[subject]:
                    run_group(ctx, report, title, check_group)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report.summary()


if __name__ == "__main__":
    sys.exit(main())
