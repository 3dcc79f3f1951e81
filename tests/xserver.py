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
                return self.proc.poll() is None
            time.sleep(0.1)
        self.stop()
        return False

    def extensions(self):
        """The server's xdpyinfo report, which lists its extensions."""
        return subprocess.run(["xdpyinfo", "-display", self.display], capture_output=True,
                              check=True).stdout

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=20)
