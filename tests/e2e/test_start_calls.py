"""What the door does between its start and the terminal probe, the first
byte the caller gets, when a board starts it in FOSSIL mode (its own
session, the caller's pty as controlling terminal, a lower-case LF-only
door.sys): the drop file is opened once, checked and read through that one
descriptor, no help text is made (no look for the manual page), and the
node's console endpoint is set up only once the probe is on its way, yet
during the call all the same. The door runs under strace; the calls are
counted, not timed."""

import os
import re
import subprocess
import sys

import door_harness as h
import test_page_block_calls as blocks

PROBE_WRITE = 'write(1, "\\33[6n", 4)'


def calls_before_probe(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    trace = os.path.join(work, "calls.txt")
    caller = None
    try:
        h.write_board_drop_file(door_dir)
        with open(os.path.join(door_dir, "kivo.cfg"), "rb") as f:
            config = f.read().replace(b"\r\n", b"\n").replace(b"DOOR.SYS", b"door.sys")
        with open(os.path.join(door_dir, "kivo.cfg"), "wb") as f:
            f.write(config)
        caller = h.PtyCaller()
        proc = h.start_board_command(["strace", "-f", "-qq", "-o", trace, kivo, "kivo.cfg", "/FD"],
                                     door_dir, caller)
        try:
            caller.expect(h.PROBE, proc=proc)
            caller.send(h.PROBE_ANSWER)
            caller.expect(h.KEY_WAIT, proc=proc)
            caller.send(b"Q")
            h.wait_exit(proc)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        with open(trace) as f:
            calls = [line.split(None, 1)[1] for line in f.read().splitlines() if " " in line]
    finally:
        if caller is not None:
            caller.close()
        subprocess.run(["rm", "-rf", work], check=False)
    door_calls = calls[next(i for i, c in enumerate(calls) if c.startswith("execve(") and "kivo" in c):]
    probe = next((i for i, c in enumerate(door_calls) if c.startswith(PROBE_WRITE)), None)
    h.check(probe is not None, "no probe written to the caller")
    return door_calls[:probe], door_calls[probe:]


def test(kivo, demo_dir):
    before, after = calls_before_probe(kivo, demo_dir)
    opens = [c for c in before if re.match(r'open(at)?\(.*"door\.sys"', c)]
    h.check(len(opens) == 1, f"the drop file opened {len(opens)} times before the probe: {opens}")
    manual = [c for c in before if "kivo.1" in c]
    h.check(not manual, f"start-up looks for the manual page: {manual[:2]}")
    endpoint = re.compile(r'(bind|listen)\(')
    early = [c for c in before if endpoint.match(c)]
    h.check(not early, f"the node console endpoint set up before the probe: {early}")
    h.check(any(re.match(r'bind\(.*node1[^"]*\.sock', c) for c in after),
            "the node console endpoint never set up after the probe")


def main():
    reason = h.strace_can_trace()
    if reason:
        print(f"SKIP: {reason}")
        return blocks.SKIP
    return h.main(test)


if __name__ == "__main__":
    sys.exit(main())
