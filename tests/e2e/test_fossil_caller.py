"""An ANSI caller in FOSSIL mode: the door's standard input and output are
the caller's pty, as a Linux BBS starts a native door."""

import shutil
import sys

import door_harness as h


def test(kivo, demo_dir):
    caller = h.PtyCaller()
    door_dir = None
    try:
        code, door_dir, pages = h.run_caller_session(
            kivo, demo_dir, ["kivo.cfg", "/FD"], caller.slave, caller.slave, caller)
        h.check(code == 0, f"exit code {code}")
        h.check_call_records(door_dir, pages)
    finally:
        caller.close()
        if door_dir:
            shutil.rmtree(h.work_dir(door_dir), ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
