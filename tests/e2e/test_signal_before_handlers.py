"""A Ctrl-C (or a hang-up, or a stop by hand) that reaches the door in its
first moments, before its signal handlers are in place, is a lost carrier
like any later one: exit code 0 and door.sys written back, never death by
the signal with nothing given back to the board.

The window is a few microseconds wide, so the test makes it wide: the door
runs under strace, which holds the door's first rt_sigaction call (the first
handler it installs) for a while; the caller presses Ctrl-C on the cooked
pty while the door is held there, and the kernel sends SIGINT to the door.
strace blocks the fatal signals for itself while it runs a command with -o,
so only the door gets it."""

import os
import platform
import shutil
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


def strace_can_trace():
    if not shutil.which("strace"):
        return "strace is not installed"
    try:
        done = subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"strace does not run: {e}"
    return None if done.returncode == 0 else "strace cannot trace here (ptrace refused)"


def runs(pid, binary):
    """True once pid runs binary (strace's child has strace's own command
    line, kivo.cfg included, until it has called exec)."""
    try:
        return os.path.realpath(f"/proc/{pid}/exe") == binary
    except OSError:
        return False


def door_pid(strace_pid, kivo):
    """The door: strace's child, once it runs the door's binary."""
    binary = os.path.realpath(kivo)
    deadline = time.monotonic() + h.TIMEOUT
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{strace_pid}/task/{strace_pid}/children") as f:
                children = f.read().split()
        except OSError:
            children = []
        for child in children:
            if runs(child, binary):
                return int(child)
        time.sleep(0.002)
    raise h.Failure("the door never started under strace")


def held_in_rt_sigaction(pid, number):
    """Waits until the door is stopped entering its first rt_sigaction."""
    deadline = time.monotonic() + h.TIMEOUT
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/syscall") as f:
                fields = f.read().split()
        except OSError:
            fields = []
        if fields and fields[0] == str(number):
            return
        time.sleep(0.002)
    raise h.Failure("the door was never held at its first rt_sigaction")


def built_with_sanitizers(kivo):
    """The sanitizers' runtime installs handlers of its own before main (so
    the first rt_sigaction is not the door's), and the leak check refuses to
    run under ptrace."""
    with open(kivo, "rb") as f:
        return b"__asan_init" in f.read()


def test(kivo, demo_dir):
    number = RT_SIGACTION.get(platform.machine())
    problem = strace_can_trace()
    if number is None:
        problem = f"no rt_sigaction number known for {platform.machine()}"
    if built_with_sanitizers(kivo):
        problem = "a sanitizer build cannot be held at its first handler"
    if problem:
        print(f"SKIP: {problem}")
        sys.exit(SKIP)

    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        drop_path = h.write_board_drop_file(door_dir)
        with open(drop_path, "rb") as f:
            board_file = f.read()
        command = ["strace", "-qq", "-o", "/dev/null", "-e", "trace=rt_sigaction",
                   "-e", f"inject=rt_sigaction:delay_enter={HOLD_US}:when=1",
                   kivo, "kivo.cfg", "/FD"]
        proc = h.start_board_command(command, door_dir, caller,
                                     stderr_path=os.path.join(work, "stderr.txt"))
        pid = door_pid(proc.pid, kivo)
        held_in_rt_sigaction(pid, number)
        caller.send(b"\x03")  # Ctrl-C on the cooked pty: SIGINT to the door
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
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        caller.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
