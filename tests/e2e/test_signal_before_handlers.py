"""A Ctrl-C (or a hang-up, or a stop by hand) that reaches the door in its
first moments, before its signal handlers are in place, is a lost carrier
like any later one: exit code 0 and door.sys written back, never death by
the signal with nothing given back to the board.

The window is a few microseconds wide, so the test makes it wide: the door
runs under strace, which holds the door's first rt_sigaction call (the first
handler it installs) for a while; the caller presses Ctrl-C on the cooked
pty while the door is held there, and the kernel sends SIGINT to the door.
strace blocks the fatal signals for itself while it runs a command with -o,
so only the door gets it. A run counts only when the door's status shows
SIGINT pending while no handler of it is in place yet; a run whose Ctrl-C
came too late for that (a test starved on a loaded machine, polling after the
hold was over) is run again."""

import os
import platform
import signal
import subprocess
import sys
import time

import door_harness as h

SKIP = 77

# rt_sigaction's number, as /proc/PID/syscall shows the call a stopped
# process is entering.
RT_SIGACTION = {"x86_64": 13, "aarch64": 134}

HOLD_US = 3_000_000
ATTEMPTS = 3
SIGINT_BIT = 1 << (signal.SIGINT - 1)


class Missed(Exception):
    """The Ctrl-C did not reach the door before its handlers: no verdict."""


def door_pid(strace_pid, kivo):
    """The door: strace's child, once it runs the door's binary."""
    deadline = time.monotonic() + h.TIMEOUT
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{strace_pid}/task/{strace_pid}/children") as f:
                children = f.read().split()
        except OSError:
            children = []
        for child in children:
            try:
                with open(f"/proc/{child}/cmdline", "rb") as f:
                    if f.read().split(b"\0")[0] == os.fsencode(kivo):
                        return int(child)
            except OSError:
                pass
        time.sleep(0.005)
    raise h.Failure("the door never started under strace")


def sigint_state(pid):
    """Whether SIGINT is pending for the door and whether it has a handler
    of it, from one read of its status (taken under the door's signal lock,
    so the two are of one moment)."""
    with open(f"/proc/{pid}/status") as f:
        status = dict(line.split(":\t", 1) for line in f if ":\t" in line)
    pending = int(status["SigPnd"], 16) | int(status["ShdPnd"], 16)
    return bool(pending & SIGINT_BIT), bool(int(status["SigCgt"], 16) & SIGINT_BIT)


def held_in_rt_sigaction(pid, number):
    """Waits until the door is stopped entering its first rt_sigaction."""
    deadline = time.monotonic() + h.TIMEOUT
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/syscall") as f:
                fields = f.read().split()
            handled = sigint_state(pid)[1]
        except OSError:
            fields, handled = [], False
        if fields and fields[0] == str(number) and not handled:
            return
        if handled:
            raise Missed("the door's handlers were in place before it was seen held")
        time.sleep(0.002)
    raise Missed("the door was never held at its first rt_sigaction")


def sigint_before_handler(pid):
    """Waits until SIGINT is pending for the door; true when, at that same
    moment, the door had no SIGINT handler yet."""
    deadline = time.monotonic() + h.TIMEOUT
    while time.monotonic() < deadline:
        try:
            pending, handled = sigint_state(pid)
        except OSError:
            return False
        if pending or handled:
            return pending and not handled
        time.sleep(0.001)
    return False


def built_with_sanitizers(kivo):
    """The sanitizers' runtime installs handlers of its own before main (so
    the first rt_sigaction is not the door's), and the leak check refuses to
    run under ptrace."""
    with open(kivo, "rb") as f:
        return b"__asan_init" in f.read()


def test(kivo, demo_dir):
    number = RT_SIGACTION.get(platform.machine())
    problem = h.strace_can_trace()
    if number is None:
        problem = f"no rt_sigaction number known for {platform.machine()}"
    if built_with_sanitizers(kivo):
        problem = "a sanitizer build cannot be held at its first handler"
    if problem:
        print(f"SKIP: {problem}")
        sys.exit(SKIP)

    for attempt in range(1, ATTEMPTS + 1):
        try:
            one_call(kivo, demo_dir, number)
            return
        except Missed as missed:
            print(f"attempt {attempt}: {missed}")
    raise h.Failure(f"the Ctrl-C never reached the door before its handlers in {ATTEMPTS} calls")


def one_call(kivo, demo_dir, number):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        drop_path = h.write_board_drop_file(door_dir)
        with open(drop_path, "rb") as f:
            board_file = f.read()
        trace = os.path.join(work, "strace.txt")
        command = ["strace", "-qq", "-o", trace, "-e", "trace=rt_sigaction",
                   "-e", f"inject=rt_sigaction:delay_enter={HOLD_US}:when=1",
                   kivo, "kivo.cfg", "/FD"]
        proc = h.start_board_command(command, door_dir, caller,
                                     stderr_path=os.path.join(work, "stderr.txt"))
        pid = door_pid(proc.pid, kivo)
        held_in_rt_sigaction(pid, number)
        caller.send(b"\x03")  # Ctrl-C on the cooked pty: SIGINT to the door
        if not sigint_before_handler(pid):
            raise Missed("the door's SIGINT handler was in place before the Ctrl-C reached it")
        code = h.wait_exit(proc)
        caller.drain(0.1)
        if code < 0:
            raise h.Failure(f"the door died by {signal.Signals(-code).name}")
        h.check(code == 0, f"exit code {code}")
        with open(drop_path, "rb") as f:
            data = f.read()
        h.check(data != board_file and data.endswith(b"\r\n"),
                f"door.sys not written back: {data[:80]!r}")
        lines = h.drop_file_lines(drop_path)
        h.check(len(lines) == 52, f"door.sys written back with {len(lines)} lines")
        h.check(lines[9] == b"DANA WHITFIELD", f"door.sys line 10 {lines[9]!r}")
    except Missed as missed:
        # Whether strace held the call at all: its log's first line ends in
        # "(DELAYED)" when it did.
        proc.kill()
        proc.wait()
        with open(trace, errors="replace") as f:
            first = f.readline().strip()
        raise Missed(f"{missed}; strace: {first or 'no rt_sigaction'}") from None
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
