#!/usr/bin/env python3
"""What an idle door costs its host, and how fast it answers a key.

Starts the real door binary as a Linux BBS starts a native door: in its own
session with the caller's pty as standard input, output and controlling
terminal, in the pty's default (cooked) modes, FOSSIL mode (/FD), in a
private copy of the demo directory (its DOOR.SYS and configuration file).
The script plays the caller: it answers the cursor-position probe, then
leaves the door waiting at the title screen and measures

  (a) the CPU time the door uses while idle (from /proc/<pid>/schedstat,
      nanoseconds; /proc/<pid>/stat ticks as a cross-check),
  (b) its wake-ups per second (voluntary + involuntary context switches,
      /proc/<pid>/status),

and then the key latency: at each key wait it waits until the door is
asleep in its poll, sends the space bar and times the first byte of the
door's answer and the first bytes of the next page.

Targets: at most 2 wake-ups a second and below 0.02 % of one core while
idle; median key latency under 1 ms.

bench/figures.py uses these routines for its idle and key rows, beside the
same figures of a baseline program measured in the same run.

Usage: idle_measure.py [--kivo PATH] [--demo DIR] [--seconds N] [--samples N]
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROBE = b"\x1b[6n"
PROBE_ANSWER = b"\x1b[1;1R"
TITLE = b"B B S  K I V O   S Y S T E M"
# The door discards pending input before each key wait and then places the
# caller's cursor with an empty prompt: a key sent after this is the answer.
KEY_WAIT = b"\x1b[1;1f\x1b[0;30;40m\x1b[0m"
CLEAR = b"\x1b[2J"
TIMEOUT = 20.0
# System calls a program sleeps in while it waits for its line.
SYS_READ, SYS_POLL, SYS_PPOLL = 0, 7, 271


class Caller:
    """The caller's end of a pty: everything the program sends is kept."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.received = bytearray()
        self.mark = 0

    def read_some(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 1 << 20)
        except OSError:
            return False
        self.received += data
        return bool(data)

    def expect(self, needle, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            at = self.received.find(needle, self.mark)
            if at >= 0:
                self.mark = at + len(needle)
                return
            left = deadline - time.monotonic()
            if left <= 0:
                tail = bytes(self.received[self.mark:])[-300:]
                sys.exit(f"timed out waiting for {needle!r}; last bytes: {tail!r}")
            self.read_some(min(left, 0.5))

    def drain(self):
        while self.read_some(0.0):
            pass

    def idle(self, seconds):
        """Keeps the line drained for seconds, sending nothing."""
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            self.read_some(min(left, 1.0))

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def start_on_pty(argv, caller, cwd=None, env=None, pass_fds=()):
    """Starts argv as a board starts a door: a new session whose controlling
    terminal is the caller's pty, on standard input, output and error."""
    def take_terminal():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    return subprocess.Popen(argv, cwd=cwd, env=env, stdin=caller.slave, stdout=caller.slave,
                            stderr=caller.slave, start_new_session=True,
                            preexec_fn=take_terminal, pass_fds=pass_fds)


def copy_demo(demo, pages=None):
    """A private copy of the demo directory; pages (name -> bytes) replace
    its page files when given."""
    work = tempfile.mkdtemp(prefix="kivo-bench-")
    door_dir = os.path.join(work, "demo")
    shutil.copytree(demo, door_dir, ignore=shutil.ignore_patterns("BBSKIVO.LOG", "JMBLIN.ERR"))
    if pages is not None:
        for name in os.listdir(door_dir):
            if name.endswith(".dat"):
                os.remove(os.path.join(door_dir, name))
        for name, data in pages.items():
            with open(os.path.join(door_dir, name), "wb") as f:
                f.write(data)
    return work, door_dir


def start_door_at_title(kivo, door_dir, env=None):
    """The door in FOSSIL mode on a fresh pty, waiting at its title screen."""
    caller = Caller()
    proc = start_on_pty([os.path.abspath(kivo), "kivo.cfg", "/FD"], caller, cwd=door_dir, env=env)
    caller.expect(PROBE)
    caller.send(PROBE_ANSWER)
    caller.expect(TITLE)
    caller.expect(KEY_WAIT)
    return proc, caller


def stop(proc, caller):
    proc.kill()
    proc.wait()
    caller.close()


def cpu_ns(pid):
    """CPU time of the process in nanoseconds, and in clock ticks."""
    with open(f"/proc/{pid}/schedstat") as f:
        ns = int(f.read().split()[0])
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    return ns, ticks


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def wait_asleep(pid, syscalls, timeout=TIMEOUT):
    """Returns once the process sleeps in one of the given system calls."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        if state == "S":
            with open(f"/proc/{pid}/syscall") as f:
                call = f.read().split()[0]
            if call.isdigit() and int(call) in syscalls:
                return
        time.sleep(0.0002)
    sys.exit(f"process {pid} did not fall asleep")


def percentile(values, p):
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100.0
    lo, hi = int(k), min(int(k) + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def idle_snapshot(pid):
    ns, ticks = cpu_ns(pid)
    return time.monotonic(), ns, ticks, context_switches(pid)


def idle_figures(before, after):
    elapsed = after[0] - before[0]
    cpu = (after[1] - before[1]) / 1e9
    wakeups = after[3] - before[3]
    return {
        "elapsed": elapsed,
        "cpu_s": cpu,
        "cpu_ticks_s": (after[2] - before[2]) / os.sysconf("SC_CLK_TCK"),
        "core_percent": 100.0 * cpu / elapsed,
        "wakeups": wakeups,
        "wakeups_per_s": wakeups / elapsed,
    }


def measure_idle(pid, caller, seconds):
    before = idle_snapshot(pid)
    caller.idle(seconds)
    return idle_figures(before, idle_snapshot(pid))


def measure_latency(pid, caller, samples):
    """Space at each key wait (title and pages alike): time to the first byte
    of the answer, and to the page's first bytes (the answer's line break and
    clear screen come first)."""
    first_byte, page_start = [], []
    for _ in range(samples):
        wait_asleep(pid, (SYS_POLL, SYS_PPOLL))
        caller.drain()
        before = len(caller.received)
        t0 = time.perf_counter()
        caller.send(b" ")
        while len(caller.received) == before:
            if not caller.read_some(TIMEOUT):
                sys.exit("no answer to the space bar")
        first_byte.append(time.perf_counter() - t0)
        while caller.received.find(CLEAR, before) < 0:
            caller.read_some(TIMEOUT)
        clear_at = caller.received.find(CLEAR, before) + len(CLEAR)
        while len(caller.received) <= clear_at:
            caller.read_some(TIMEOUT)
        page_start.append(time.perf_counter() - t0)
        caller.mark = before
        caller.expect(KEY_WAIT)
        # What was seen is not needed again: the record stays small.
        del caller.received[:caller.mark]
        caller.mark = 0
    return first_byte, page_start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kivo", default=os.path.join(ROOT, "build", "kivo"))
    parser.add_argument("--demo", default=os.path.join(ROOT, "demo"))
    parser.add_argument("--seconds", type=float, default=60.0, help="idle time measured")
    parser.add_argument("--samples", type=int, default=50, help="key latency samples")
    opts = parser.parse_args()

    work, door_dir = copy_demo(opts.demo)
    proc, caller = start_door_at_title(opts.kivo, door_dir)
    try:
        caller.idle(1.0)  # past the start-up and the probe's tail
        idle = measure_idle(proc.pid, caller, opts.seconds)
        first_byte, page_start = measure_latency(proc.pid, caller, opts.samples)
    finally:
        stop(proc, caller)
        shutil.rmtree(work, ignore_errors=True)

    ms = lambda s: s * 1000.0  # noqa: E731
    print(f"idle at the title screen for {idle['elapsed']:.1f} s (FOSSIL mode, pty link)")
    print(f"  CPU time            {ms(idle['cpu_s']):9.3f} ms "
          f"(clock ticks: {ms(idle['cpu_ticks_s']):.0f} ms)")
    print(f"  share of one core   {idle['core_percent']:9.5f} %   (target < 0.02 %)")
    print(f"  wake-ups            {idle['wakeups']:9d}     "
          f"{idle['wakeups_per_s']:.2f} per second (target <= 2)")
    print(f"key latency over {len(first_byte)} keys (space bar at the key wait)")
    print(f"  first byte of the answer  median {ms(statistics.median(first_byte)):7.3f} ms"
          f"   p99 {ms(percentile(first_byte, 99)):7.3f} ms   (target median < 1 ms)")
    print(f"  first bytes of the page   median {ms(statistics.median(page_start)):7.3f} ms"
          f"   p99 {ms(percentile(page_start, 99)):7.3f} ms")
    ok = (idle["wakeups_per_s"] <= 2 and idle["core_percent"] < 0.02
          and statistics.median(first_byte) < 0.001)
    print("targets met" if ok else "targets NOT met")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
