"""An ANSI caller on a serial port in UART mode: COM1 is a pty named by the
COM1 environment variable; the test holds the modem's (master) side."""

import os
import subprocess
import sys

import door_harness as h


def test(kivo, demo_dir):
    h.checked_reading_call(kivo, demo_dir, ["kivo.cfg"],
                           lambda caller: (subprocess.DEVNULL, subprocess.DEVNULL),
                           env=lambda caller: {**os.environ, "COM1": caller.slave_name()})


if __name__ == "__main__":
    sys.exit(h.main(test))
