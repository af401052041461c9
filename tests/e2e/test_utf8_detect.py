"""/UA on a cooked pty in FOSSIL mode: after the ANSI probe the door sends a
two-byte UTF-8 character between two cursor-position probes. A terminal
that answers as a UTF-8 one (the cursor moved one column) gets the title in
UTF-8; one that answers as a CP437 one (two columns) gets the door's bytes
as they are. Either way the probe character is erased before the title."""

import os
import sys

import door_harness as h
from utf8_wire import utf8_wire

UTF8_PROBE = b"\x1b[6n\xc3\xa9\x1b[6n"


def call(kivo, demo_dir, second_column):
    """One call whose terminal reports the cursor at row 4, column 10 and then
    at second_column; returns the bytes between the answer and the title."""
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        proc = h.start_board_door(kivo, door_dir, ["kivo.cfg", "/FD", "/UA"], caller,
                                  stderr_path=os.path.join(work, "stderr.txt"))
        caller.expect(h.PROBE, proc=proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(UTF8_PROBE, proc=proc)
        caller.send(b"\x1b[4;10R\x1b[4;%dR" % second_column)
        after_probe = caller.mark
        utf8 = second_column == 11
        title = h.title_screen(b"Harbour Lights")
        at = caller.expect(utf8_wire(title) if utf8 else title, proc=proc)
        between = bytes(caller.received[after_probe:at])
        caller.press(b"q", proc=proc)
        caller.expect(b"Thank you for using ", proc=proc)
        code = h.wait_exit(proc)
        h.check(code == 0, f"exit code {code}")
        caller.drain()
        if not utf8:
            h.check(b"\xcd" * 28 in caller.received, "a CP437 terminal did not get CP437")
        return between
    finally:
        h.end_call(proc, caller, work)


def test(kivo, demo_dir):
    between = call(kivo, demo_dir, 11)
    h.check(between == b"\x1b[4;10H \x1b[4;10H", f"UTF-8 terminal, erase: {between!r}")
    between = call(kivo, demo_dir, 12)
    h.check(between == b"\x1b[4;10H  \x1b[4;10H", f"CP437 terminal, erase: {between!r}")


if __name__ == "__main__":
    sys.exit(h.main(test))
