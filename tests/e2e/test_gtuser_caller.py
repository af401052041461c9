"""A caller announced in GTUSER.BBS, with the port and node on lines 5 and 6
of the configuration file: the door starts from it and never rewrites it."""

import os
import shutil
import sys
import time

import door_harness as h
import drop_file_call as call


def test(kivo, demo_dir):
    # Logged on just now with 60 minutes left of 45 allowed.
    line = b"A DANA WHITFIELD 7 19200,2400 ANSI 12-20-94 60 45 " + time.strftime("%H:%M").encode()
    gtuser = line + b"\n"
    door_dir = None
    try:
        code, door_dir = call.short_call(
            kivo, demo_dir, {"gt/gtuser.bbs": gtuser},
            [b"gt/gtuser.bbs", call.BBS_NAME, b"Max", b"Holloway", b"1", b"1"])
        h.check(code == 0, f"exit code {code}")
        call.check_read_by(door_dir, b"DANA WHITFIELD")
        gt = os.path.join(door_dir, "gt")
        with open(os.path.join(gt, "gtuser.bbs"), "rb") as f:
            h.check(f.read() == gtuser, "GTUSER.BBS was rewritten")
        h.check(os.listdir(gt) == ["gtuser.bbs"], f"files left beside it: {os.listdir(gt)}")
    finally:
        if door_dir:
            shutil.rmtree(h.work_dir(door_dir), ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
