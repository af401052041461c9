"""An ANSI caller on a serial port in UART mode: COM1 is a pty named by the
COM1 environment variable; the test holds the modem's (master) side."""

import os
import shutil
import subprocess
import sys

import door_harness as h


def test(kivo, demo_dir):
    caller = h.PtyCaller()
    env = dict(os.environ)
    env["COM1"] = caller.slave_name()
    door_dir = None
    try:
        code, door_dir, pages = h.run_caller_session(
            kivo, demo_dir, ["kivo.cfg"], subprocess.DEVNULL, subprocess.DEVNULL, caller, env)
        h.check(code == 0, f"exit code {code}")
        h.check_call_records(door_dir, pages)
    finally:
        caller.close()
        if door_dir:
            shutil.rmtree(h.work_dir(door_dir), ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
