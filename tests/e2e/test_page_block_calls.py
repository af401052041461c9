"""A page shown to a FOSSIL caller costs one look at the line and one write
per 256-byte block: the look is a single poll that covers the caller's pty
once (standard input and output are the same terminal) and the node
console's descriptor, so the console's own epoll is not asked before every
block, and the terminal's poll does not run twice. The door runs under
strace for the page; the calls are counted, not timed."""

import os
import re
import signal
import subprocess
import sys
import time

import door_harness as h
import node_console as nc

SKIP = 77
BLOCK = 256
LINE = b"\x1b[1;33m" + b"\xdb" * 60 + b"\x1b[0m\r\n"
END = b"\x1b[0;32mend of the long page"


def traced(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("TracerPid:"):
                return int(line.split()[1]) != 0
    return False


def test(kivo, demo_dir):
    call = nc.WatchedCall(kivo, demo_dir)
    tracer = None
    trace = os.path.join(call.work, "calls.txt")
    try:
        page = LINE * 1024 + END
        with open(os.path.join(call.door_dir, "1.dat"), "wb") as f:
            f.write(page)
        call.at_title()
        call.wait_socket()
        tracer = subprocess.Popen(["strace", "-qq", "-o", trace, "-e",
                                   "trace=poll,ppoll,epoll_wait,epoll_pwait,write",
                                   "-p", str(call.proc.pid)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + h.TIMEOUT
        while not traced(call.proc.pid):
            h.check(time.monotonic() < deadline, "strace never took hold of the door")
            time.sleep(0.01)
        call.caller.send(b" ")
        call.caller.expect(END, proc=call.proc)
        call.caller.expect(h.KEY_WAIT, proc=call.proc)
        tracer.send_signal(signal.SIGINT)
        tracer.wait(timeout=h.TIMEOUT)
        tracer = None
        with open(trace) as f:
            calls = f.read().splitlines()
    finally:
        if tracer is not None:
            tracer.kill()
            tracer.wait()
        call.close()

    blocks = len(page) // BLOCK
    writes = [c for c in calls if c.startswith("write(1,")]
    polls = [c for c in calls if c.startswith(("poll(", "ppoll("))]
    epolls = [c for c in calls if c.startswith("epoll_")]
    h.check(len(writes) >= blocks, f"{len(writes)} writes to the caller for {blocks} blocks")
    h.check(len(epolls) < blocks // 16,
            f"the node console's epoll asked {len(epolls)} times for a page of {blocks} blocks")
    h.check(len(polls) <= len(writes) + blocks // 16,
            f"{len(polls)} polls for {len(writes)} writes: more than one look per block")
    twice = [c for c in polls if re.search(r"\{fd=0,", c) and re.search(r"\{fd=1,", c)]
    h.check(not twice, f"the caller's terminal polled twice in one look: {twice[:1]}")
    looks = [c for c in polls if re.search(r"\{fd=0, events=POLLIN\}, \{fd=\d+, events=POLLIN\}\], 2, 0\)", c)]
    h.check(len(looks) >= blocks - 1,
            f"only {len(looks)} of {blocks} looks cover the line and the node console in one poll")


def main():
    reason = h.strace_can_trace()
    if reason:
        print(f"SKIP: {reason}")
        return SKIP
    return h.main(test)


if __name__ == "__main__":
    sys.exit(main())
