"""The one reporter of the desktop checks: a line per check and a closing count."""
import sys


class Reporter:
    """Prints "ok - NAME" or "not ok - NAME" per check, details indented below, and at the
    end "N passed, M failed"."""

    def __init__(self, out=sys.stdout):
        self.out = out
        self.passed = 0
        self.failed = 0

    def _print(self, text):
        print(text, file=self.out, flush=True)

    def check(self, name, holds, detail=""):
        holds = bool(holds)
        if holds:
            self.passed += 1
            self._print(f"ok - {name}")
        else:
            self.failed += 1
            self._print(f"not ok - {name}")
            if detail:
                for line in str(detail).splitlines():
                    self._print(f"     {line}")
        return holds

    def section(self, title):
        self._print(f"# {title}")

    def info(self, text):
        self._print(f"     {text}")

    def summary(self):
        """Prints the closing count; returns the exit status (0 when nothing failed)."""
        self._print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0
