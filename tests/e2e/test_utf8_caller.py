"""A caller whose terminal expects UTF-8 (/U) on a cooked pty in FOSSIL
mode: the title's double line arrives as U+2550, a page's blocks as their
Unicode forms, every clear screen homes the cursor, and not one byte of the
upper half of CP437 reaches the caller untranslated."""

import os
import sys

import door_harness as h
from utf8_wire import utf8_wire


def test(kivo, demo_dir):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        pages = h.demo_pages(door_dir)
        h.check(b"\xdb" in pages[0], "demo page 1 has no block characters")
        proc = h.start_board_door(kivo, door_dir, ["kivo.cfg", "/FD", "/U"], caller,
                                  stderr_path=os.path.join(work, "stderr.txt"))
        caller.expect(h.PROBE, proc=proc)
        caller.send(h.PROBE_ANSWER)
        after_probe = caller.mark
        title = utf8_wire(h.title_screen(b"Harbour Lights"))
        h.check("\u2550".encode() * 28 in title, "the expected title has no double line")
        at = caller.expect(title, proc=proc)
        h.check(at == after_probe, "bytes before the title screen: "
                + repr(bytes(caller.received[after_probe:at])))

        # An accented letter is a character above 127, which the slide-show's
        # key wait does not take; the space bar then shows page 1.
        caller.press("\u00e9".encode(), proc=proc)
        caller.send(b" ")
        caller.expect(utf8_wire(pages[0]), proc=proc)
        h.check("\u2588".encode() in utf8_wire(pages[0]), "page 1's blocks are not U+2588")
        caller.expect(b"to Quit", proc=proc)
        caller.press(b"Q", proc=proc)
        caller.expect(utf8_wire(h.TITLE), proc=proc)
        caller.press(b"q", proc=proc)
        caller.expect(b"Thank you for using ", proc=proc)
        code = h.wait_exit(proc)
        h.check(code == 0, f"exit code {code}")
        caller.drain()
        try:
            bytes(caller.received).decode("utf-8")
        except UnicodeDecodeError as e:
            raise h.Failure(f"the caller received bytes that are not UTF-8: {e}")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
