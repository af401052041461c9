"""A caller whose terminal stops reading: the door pages on until the line's
buffers are full, then its sends make no progress. It must not buffer what it
cannot send (its memory stays flat while it waits) and, once the send has
stalled long enough, end the call as a lost carrier: exit code 0, door.sys
written back, no error. The pty is cooked and the door's controlling
terminal, as a board hands it over in FOSSIL mode."""

import os
import sys
import time

import door_harness as h

# The door gives up on a send that makes no progress for 30 s.
LIMIT = 120.0
# Growth of the door's resident memory allowed while it waits (sanitizer
# builds keep their own bookkeeping, so not zero).
GROWTH_KB = 16 * 1024


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def test(kivo, demo_dir):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        drop_path = h.write_board_drop_file(door_dir)
        proc = h.start_board_door(kivo, door_dir, ["kivo.cfg", "/FD"], caller,
                                  stderr_path=os.path.join(work, "stderr.txt"))
        caller.expect(h.PROBE, proc=proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(b"Quit to Harbour Lights", proc=proc)
        caller.expect(h.KEY_WAIT, proc=proc)
        at_title = rss_kb(proc.pid)
        h.check(at_title is not None, "no memory figure for the door")

        # From here on the caller only types: a space now and then, never
        # reading, until the door gives up.
        os.set_blocking(caller.master, False)
        peak = at_title
        deadline = time.monotonic() + LIMIT
        while proc.poll() is None and time.monotonic() < deadline:
            try:
                os.write(caller.master, b" ")
            except BlockingIOError:
                pass
            rss = rss_kb(proc.pid)
            if rss is not None:
                peak = max(peak, rss)
            time.sleep(0.2)
        h.check(proc.poll() is not None, f"door still running {LIMIT} s after its caller stopped reading")
        h.check(proc.returncode == 0, f"exit code {proc.returncode}")
        h.check(peak - at_title <= GROWTH_KB,
                f"door memory grew from {at_title} kB to {peak} kB while the caller did not read")
        door_sys = h.drop_file_lines(drop_path)
        h.check(len(door_sys) == 52, f"door.sys written back with {len(door_sys)} lines")
        h.check(not os.path.exists(os.path.join(door_dir, "JMBLIN.ERR")), "an error was reported")
        print(f"memory at the title {at_title} kB, peak while stalled {peak} kB")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
