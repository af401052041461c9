"""A Unix board that writes "COM0:" in door.sys for every caller, who is on
the pty it starts the door with (/FD): the call is a remote one, the caller
gets the title and leaves with Q, and door.sys is written back."""

import os
import sys

import door_harness as h


def test(kivo, demo_dir):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        drop_path = h.write_board_drop_file(door_dir)
        with open(drop_path, "rb") as f:
            lines = f.read().split(b"\n")
        h.check(lines[0] == b"COM1:", f"demo door.sys line 1: {lines[0]!r}")
        lines[0] = b"COM0:"
        with open(drop_path, "wb") as f:
            f.write(b"\n".join(lines))

        proc = h.start_board_door(kivo, door_dir, ["kivo.cfg", "/FD"], caller,
                                  stderr_path=os.path.join(work, "stderr.txt"))
        caller.expect(h.PROBE, proc=proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(h.title_screen(b"Harbour Lights"), proc=proc)
        caller.press(b"q", proc=proc)
        caller.expect(b"Thank you for using ", proc=proc)
        code = h.wait_exit(proc)
        h.check(code == 0, f"exit code {code}")
        written = h.drop_file_lines(drop_path)
        h.check(len(written) == 52, f"door.sys written back with {len(written)} lines")
        h.check(written[0] == b"COM0:", f"door.sys line 1 {written[0]!r}")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
