"""A board that hands the door its caller's socket without DOOR32.SYS: /S<n>
on the command line, the caller described in door.sys. The caller's client
goes away in the middle of a long page: the call ends as a lost carrier (the
quiet shutdown, door.sys written back, exit code 0) at once, not after the
door has waited out a stalled send."""

import os
import subprocess
import sys

import door_harness as h
import telnet_caller as t

# Far more than the socket buffers on both sides hold.
LONG_PAGE_BYTES = 16 << 20


def test(kivo, demo_dir):
    caller = t.TelnetCaller()
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        drop_path = h.write_board_drop_file(door_dir)
        line = b"\x1b[1;37;40m" + b"\xdb" * 70 + b"\r\n"
        with open(os.path.join(door_dir, "1.dat"), "wb") as f:
            f.write(line * (LONG_PAGE_BYTES // len(line)))
        fd = caller.board_fd()
        stderr = open(os.path.join(work, "stderr.txt"), "wb")
        proc = subprocess.Popen([kivo, "kivo.cfg", f"/S{fd}"], cwd=door_dir,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=stderr, pass_fds=(fd,), start_new_session=True)
        stderr.close()
        caller.board.close()  # the board keeps no copy: the door's is the last
        caller.expect(h.PROBE, proc=proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(h.title_screen(b"Harbour Lights"), proc=proc)
        caller.press(b" ", proc=proc)
        caller.expect(line * 100, proc=proc)
        caller.client.close()

        # The wait gives up long before a send's 30-second stall limit.
        code = h.wait_exit(proc)
        h.check(code == 0, f"exit code {code}")
        h.check(not os.path.exists(os.path.join(door_dir, "JMBLIN.ERR")), "an error was logged")
        written = h.drop_file_lines(drop_path)
        h.check(len(written) == 52, f"door.sys written back with {len(written)} lines")
        log = os.path.join(door_dir, "BBSKIVO.LOG")
        if os.path.exists(log):
            with open(log, "rb") as f:
                h.check(b"read to screen" not in f.read(), "a lost call reached the reader log")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
