"""An ANSI caller in FOSSIL mode: the door's standard input and output are
the caller's pty, as a Linux BBS starts a native door."""

import sys

import door_harness as h


def test(kivo, demo_dir):
    h.checked_reading_call(kivo, demo_dir, ["kivo.cfg", "/FD"],
                           lambda caller: (caller.slave, caller.slave))


if __name__ == "__main__":
    sys.exit(h.main(test))
