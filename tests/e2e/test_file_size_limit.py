"""A call under a file-size limit (RLIMIT_FSIZE, as a board's service
manager or a container may set one) that the write-back of door.sys goes
past. The kernel answers such a write with SIGXFSZ, whose default action
kills the door with the caller's line raw and nothing reported. The door
must take it as a failed write instead: a trapped failure (error 61, as a
full disk, at the DOOR.SYS writer's location 31) in JMBLIN.ERR, the board's
door.sys as it was with no temporary copy beside it, the caller's pty with
the settings and flags it had, and exit code 0."""

import os
import shutil
import subprocess
import sys

import door_harness as h

# Enough for the error file's one line, too little for door.sys.
LIMIT_BYTES = 200


def test(kivo, demo_dir):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        drop_path = h.write_board_drop_file(door_dir)
        with open(drop_path, "rb") as f:
            board_wrote = f.read()
        h.check(len(board_wrote) > LIMIT_BYTES, "door.sys fits under the limit")
        before = h.line_state(caller.slave)
        # prlimit sets the limit and becomes setsid, which becomes the door:
        # the pty is its controlling terminal, as in start_board_door.
        proc = subprocess.Popen(
            ["prlimit", f"--fsize={LIMIT_BYTES}:{LIMIT_BYTES}", "setsid", "--ctty", kivo,
             "kivo.cfg", "/FD"],
            cwd=door_dir, stdin=caller.slave, stdout=caller.slave,
            stderr=subprocess.DEVNULL)
        caller.expect(h.PROBE, proc=proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(h.title_screen(b"Harbour Lights"), proc=proc)
        caller.press(b"q", proc=proc)
        code = h.wait_exit(proc)
        caller.drain()

        h.check(code == 0, f"exit code {code}")
        h.check(h.line_state(caller.slave) == before, "the caller's pty not as found")
        with open(drop_path, "rb") as f:
            h.check(f.read() == board_wrote, "door.sys is not as the board wrote it")
        errors = os.path.join(door_dir, "JMBLIN.ERR")
        h.check(os.path.exists(errors), "no error file")
        with open(errors, "rb") as f:
            lines = f.read().split(b"\r\n")
        h.check(len(lines) == 2 and lines[1] == b"", f"error file: {lines!r}")
        h.check(lines[0].startswith(b"Jambline: ERROR #  61  in Line 31  ON "),
                f"error line: {lines[0]!r}")
        left = [n for n in os.listdir(door_dir) if n.startswith(".") and n != ".gitignore"]
        h.check(not left, f"left beside door.sys: {left}")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    if shutil.which("prlimit") is None:
        print("SKIP: prlimit is not installed")
        sys.exit(77)
    sys.exit(h.main(test))
