# SPDX-License-Identifier: MIT
"""An Xvfb of a test's own, for server options the suite's X server lacks
(such as no RENDER extension)."""
import os
import subprocess
import time


def free_display(start):
    """The first display number from start that no server holds."""
    num = start
    while os.path.exists("/tmp/.X%d-lock" % num) or os.path.exists("/tmp/.X11-unix/X%d" % num):
        num += 1
    return num


class XServer:
    """An Xvfb on a free display number; other suites may start theirs at
    the same time, so a server that cannot take its number tries the next."""

    def __init__(self, *options):
        num = 149
        while num < 250:
            num = free_display(num + 1)
            self.num, self.display = num, ":%d" % num
            self.proc = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "800x600x24",
                                          "-nolisten", "tcp", *options],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if self._wait():
                return
        raise AssertionError("no Xvfb could start")

    def _wait(self):
        for _ in range(100):
            if self.proc.poll() is not None:
                return False
            if subprocess.run(["xdpyinfo", "-display", self.display],
                              capture_output=True).returncode == 0:
                # Another suite's server may answer on the number ours
                # could not take: the display is ours when its lock is.
                if self.proc.poll() is None and self._lock_owner() == self.proc.pid:
                    return True
                self.stop()
                return False
            time.sleep(0.1)
        self.stop()
        return False

    def _lock_owner(self):
        try:
            with open("/tmp/.X%d-lock" % self.num) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def extensions(self):
        """The server's xdpyinfo report, which lists its extensions."""
        return subprocess.run(["xdpyinfo", "-display", self.display], capture_output=True,
                              check=True).stdout

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=20)
