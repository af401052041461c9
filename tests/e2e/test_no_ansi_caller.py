"""A caller whose terminal never answers the cursor-position probe is told
that the door needs ANSI and returned to the BBS normally."""

import os
import sys
import time

import door_harness as h


def test(kivo, demo_dir):
    caller = h.PtyCaller()
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        started = time.monotonic()
        proc = h.start_door(kivo, door_dir, ["kivo.cfg", "/FD"], caller.slave, caller.slave,
                            stderr_path=os.path.join(work, "stderr.txt"))
        caller.expect(b"This Door requires ANSI.SYS compatibility!", proc=proc)
        probing = time.monotonic() - started
        caller.expect(b"Returning you to Harbour Lights", proc=proc)
        code = h.wait_exit(proc)
        caller.drain()
        h.check(code == 0, f"exit code {code}")

        sent = bytes(caller.received)
        h.check(sent.count(h.PROBE) == 2, f"{sent.count(h.PROBE)} probes sent, expected 2")
        after = sent[sent.rfind(h.PROBE) + len(h.PROBE):]
        # Once the terminal is known not to speak ANSI it gets plain text only.
        h.check(b"\x1b" not in after, f"escape sequence sent to a caller without ANSI: {after!r}")
        h.check(b"B B S  K I V O" not in sent, "title screen shown to a caller without ANSI")
        # Two probes of about 2 seconds each before the notice.
        h.check(3.5 <= probing <= 15, f"notice after {probing:.1f} s of probing")

        h.check(not os.path.exists(os.path.join(door_dir, "BBSKIVO.LOG")), "reader log written")
        door_sys = h.drop_file_lines(os.path.join(door_dir, "DOOR.SYS"))
        h.check(len(door_sys) == 52, f"DOOR.SYS written back with {len(door_sys)} lines")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
