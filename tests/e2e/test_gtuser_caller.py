"""A caller announced in GTUSER.BBS, with the port and node on lines 5 and 6
of the configuration file: the door starts from it and never rewrites it."""

import os
import sys
import time

import door_harness as h
import drop_file_call as call


def test(kivo, demo_dir):
    # Logged on just now with 60 minutes left of 45 allowed.
    line = b"A DANA WHITFIELD 7 19200,2400 ANSI 12-20-94 60 45 " + time.strftime("%H:%M").encode()
    gtuser = line + b"\n"

    def check_files(door_dir):
        call.check_read_by(door_dir, b"DANA WHITFIELD")
        call.check_untouched(os.path.join(door_dir, "gt", "gtuser.bbs"), gtuser, ["gtuser.bbs"])

    call.checked_call(kivo, demo_dir, {"gt/gtuser.bbs": gtuser},
                      [b"gt/gtuser.bbs", call.BBS_NAME, b"Max", b"Holloway", b"1", b"1"],
                      check_files)


if __name__ == "__main__":
    sys.exit(h.main(test))
