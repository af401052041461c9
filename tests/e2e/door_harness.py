"""Helpers for driving the real door binary as a caller over a pty.

Each test copies the demo directory to a fresh temporary directory (so the
log and the DOOR.SYS written back never touch the repository), starts the
door there with a pty as its link, and reads what the door sends through the
pty's master side.
"""

import fcntl
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import tty

PROBE = b"\x1b[6n"
PROBE_ANSWER = b"\x1b[1;1R"
TITLE = b"\x1b[5;27f\x1b[1;34;40mB B S  K I V O   S Y S T E M\x1b[0m"
# The whole title screen as an ANSI colour caller receives it, byte for byte:
# the screen cleared and the cursor homed (once for the colour check, once for
# the title), the two title lines, the double line of 28 characters (CP437
# 205) with the cursor put back, and the two key lines with their light-red
# key spans.
def title_screen(bbs_name):
    clear = b"\x1b[1;37;40m\x1b[2J\x1b[H"
    return (clear + clear + TITLE
            + b"\x1b[6;35f\x1b[1;34;40mVersion 1.0\x1b[0m"
            + b"\x1b[7;27f\x1b[1;33;40m" + b"\xcd" * 28 + b"\x1b[0m"
            + b"\x1b[6;46f\x1b[1;37;40m\x1b[0m"
            + b"\x1b[9;30f\x1b[1;37;40m\x1b[0m\x1b[1;31;40m[Space Bar]\x1b[0m"
            + b"\x1b[1;37;40m  To continue\x1b[0m"
            + b"\x1b[10;30f\x1b[1;37;40m\x1b[0m\x1b[1;31;40m[Q]\x1b[0m"
            + b"\x1b[1;37;40m  Quit to " + bbs_name + b"\x1b[0m")


PAGE_PROMPT = b"\x1b[23;25f"
# The door discards pending input before each key wait and then places the
# caller's cursor with an empty prompt: a key sent after this is the answer.
KEY_WAIT = b"\x1b[1;1f\x1b[0;30;40m\x1b[0m"
TIMEOUT = 20.0


class Failure(Exception):
    pass



def strace_can_trace():
    """None when strace is here and may trace, else why not (the tests that
    hold or count the door's system calls skip then)."""
    if not shutil.which("strace"):
        return "strace is not installed"
    try:
        done = subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"strace does not run: {e}"
    return None if done.returncode == 0 else "strace cannot trace here (ptrace refused)"


def check(condition, message):
    if not condition:
        raise Failure(message)


def args():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} <kivo binary> <demo dir>")
    return os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def copy_demo(demo_dir):
    """A private copy of the demo directory, without logs of earlier runs."""
    work = tempfile.mkdtemp(prefix="kivo-e2e-")
    target = os.path.join(work, "demo")
    shutil.copytree(demo_dir, target,
                    ignore=shutil.ignore_patterns("BBSKIVO.LOG", "JMBLIN.ERR"))
    return work, target


def work_dir(door_dir):
    return os.path.dirname(door_dir)


def page_screen(data):
    """What of a page file reaches the caller: all of it, unless it ends in a
    SAUCE record, which (with its comment block and the Ctrl-Z before them)
    stays behind."""
    if len(data) < 128 or not data[-128:].startswith(b"SAUCE00"):
        return data
    end = len(data) - 128
    comments = data[end + 104]
    if comments:
        block = end - 5 - 64 * comments
        if block < 0:
            return data
        if data[block:block + 5] == b"COMNT":
            end = block
    if end > 0 and data[end - 1] == 0x1A:
        end -= 1
    return data[:end]


def demo_pages(demo_dir):
    """The demo's pages in order (1.dat, 2.dat, ...), as the caller gets them."""
    pages = []
    n = 1
    while os.path.exists(os.path.join(demo_dir, f"{n}.dat")):
        with open(os.path.join(demo_dir, f"{n}.dat"), "rb") as f:
            pages.append(page_screen(f.read()))
        n += 1
    return pages


def demo_sauce_trailers(demo_dir):
    """The bytes that the demo's pages keep from the caller: each SAUCE
    record with its comment block and the Ctrl-Z before them."""
    trailers = []
    n = 1
    while os.path.exists(os.path.join(demo_dir, f"{n}.dat")):
        with open(os.path.join(demo_dir, f"{n}.dat"), "rb") as f:
            data = f.read()
        if len(page_screen(data)) < len(data):
            trailers.append(data[len(page_screen(data)):])
        n += 1
    return trailers


def drop_file_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    check(data.endswith(b"\r\n"), f"{path} does not end with CR LF")
    return data[:-2].split(b"\r\n")


class PtyCaller:
    """The caller's end of a pty: collects everything the door sends.
    raw=False leaves the pty in its default cooked modes, as a board's
    forkpty hands it to the door."""

    def __init__(self, raw=True):
        self.master, self.slave = pty.openpty()
        if raw:
            # An 8-bit clean line, no echo, for tests about the door alone.
            tty.setraw(self.slave)
        self.received = bytearray()
        self.mark = 0  # expect() searches from here on

    def slave_name(self):
        return os.ttyname(self.slave)

    def _read_some(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the door closed its side
            return False
        if not data:
            return False
        self.received += data
        return True

    def expect(self, needle, timeout=TIMEOUT, proc=None):
        """Waits until needle arrives after the mark; moves the mark past it."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.received.find(needle, self.mark)
            if at >= 0:
                self.mark = at + len(needle)
                return at
            left = deadline - time.monotonic()
            if left <= 0:
                tail = bytes(self.received[self.mark:])[-600:]
                raise Failure(f"timed out waiting for {needle!r}; last bytes after mark: {tail!r}")
            if not self._read_some(min(left, 0.5)) and proc is not None and proc.poll() is not None:
                # The door is gone: one last drain, then give up.
                while self._read_some(0.1):
                    pass
                if self.received.find(needle, self.mark) < 0:
                    raise Failure(f"door exited ({proc.returncode}) before sending {needle!r}; "
                                  f"last bytes: {bytes(self.received[-600:])!r}")

    def drain(self, seconds=0.3):
        """Collects what arrives until the line is quiet for a moment."""
        while self._read_some(seconds):
            pass

    def send(self, data):
        os.write(self.master, data)

    def press(self, key, proc=None):
        """Sends one key once the door is waiting for it."""
        self.expect(KEY_WAIT, proc=proc)
        self.send(key)

    def close(self):
        for fd in (self.slave, self.master):
            try:
                os.close(fd)
            except OSError:
                pass


def start_door(kivo, cwd, argv, stdin, stdout, env=None, stderr_path=None, pass_fds=()):
    """Starts the door in its own session, so it has no controlling terminal
    (and so no sysop view): the caller's link is all it has."""
    stderr = open(stderr_path, "wb") if stderr_path else subprocess.DEVNULL
    try:
        return subprocess.Popen([kivo] + argv, cwd=cwd, stdin=stdin, stdout=stdout,
                                stderr=stderr, env=env, start_new_session=True,
                                pass_fds=pass_fds)
    finally:
        if stderr_path:
            stderr.close()


def start_board_door(kivo, cwd, argv, caller, env=None, stderr_path=None):
    """Starts the door as a board does in FOSSIL mode: its own session, with
    the caller's pty as standard input, output and controlling terminal. The
    door's descriptors share the open file of caller.slave, so the test sees
    the file status flags the door leaves on it."""
    return start_board_command([kivo] + argv, cwd, caller, env, stderr_path)


def start_board_command(command, cwd, caller, env=None, stderr_path=None, pass_fds=()):
    """Runs command (an argv list) as a board runs a door program: its own
    session, the caller's pty as standard input, output and controlling
    terminal. setsid(1) takes the session and the terminal and then becomes
    the command (it forks only for a process group leader, which a fresh
    child is not), so the process is the command's; no preexec_fn, so calls
    may be started from several threads."""
    stderr = open(stderr_path, "wb") if stderr_path else subprocess.DEVNULL
    try:
        proc = subprocess.Popen(["setsid", "--ctty"] + command, cwd=cwd, stdin=caller.slave,
                                stdout=caller.slave, stderr=stderr, env=env, pass_fds=pass_fds)
    finally:
        if stderr_path:
            stderr.close()
    return proc


def end_call(proc, caller, work):
    """The end of every call's test, whichever way it ended: the door killed
    when it still runs, the caller's ends closed, the work directory
    removed."""
    if proc is not None and proc.poll() is None:
        proc.kill()
        proc.wait()
    caller.close()
    shutil.rmtree(work, ignore_errors=True)


def call_until_quit(kivo, door_dir, config, work):
    """Starts a board's call on a pty and has the caller quit at the title;
    returns the door process, which is now ending (and writing the drop file
    back), and the caller."""
    caller = PtyCaller(raw=False)
    proc = start_board_door(kivo, door_dir, [config, "/FD"], caller,
                            stderr_path=os.path.join(work, "stderr.txt"))
    try:
        caller.expect(PROBE, proc=proc)
        caller.send(PROBE_ANSWER)
        caller.expect(b"Quit to Harbour Lights", proc=proc)
        caller.press(b"q", proc=proc)
    except BaseException:
        proc.kill()
        proc.wait()
        caller.close()
        raise
    return proc, caller


def check_board_door(proc):
    """Once the door has started: it leads its own session."""
    check(os.getsid(proc.pid) == proc.pid, "the door does not lead its own session")


def line_state(fd):
    """The termios settings and the file status flags of a descriptor."""
    return termios.tcgetattr(fd), fcntl.fcntl(fd, fcntl.F_GETFL)


def write_board_drop_file(door_dir):
    """Replaces the demo's DOOR.SYS by the same lines in door.sys, LF-only,
    as Linux boards write it."""
    with open(os.path.join(door_dir, "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")
    os.remove(os.path.join(door_dir, "DOOR.SYS"))
    path = os.path.join(door_dir, "door.sys")
    with open(path, "wb") as f:
        f.write(b"\n".join(lines))
    return path


def wait_exit(proc, timeout=TIMEOUT):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise Failure(f"door still running after {timeout} s")


def run_caller_session(kivo, demo_dir, argv, stdin, stdout, caller, env=None):
    """The whole call of an ANSI caller who reads the pages: probe answered,
    title, every page with the space bar, back at the title, again to page 2
    and Q there, then Q at the title. Returns (exit code, door directory,
    number of pages); the caller removes work_dir(door directory)."""
    work, door_dir = copy_demo(demo_dir)
    pages = demo_pages(door_dir)
    check(len(pages) >= 6, f"the demo has {len(pages)} pages, expected at least 6")
    proc = start_door(kivo, door_dir, argv, stdin, stdout, env,
                      os.path.join(work, "stderr.txt"))
    try:
        caller.expect(PROBE, proc=proc)
        caller.send(PROBE_ANSWER)
        after_probe = caller.mark
        at = caller.expect(title_screen(b"Harbour Lights"), proc=proc)
        check(at == after_probe, "bytes before the title screen: "
              + repr(bytes(caller.received[after_probe:at])))

        # Every page with the space bar: each page's bytes, then the prompt.
        for page in pages:
            caller.press(b" ", proc=proc)
            caller.expect(page, proc=proc)
            caller.expect(PAGE_PROMPT, proc=proc)
            caller.expect(b"to Quit", proc=proc)
        caller.press(b" ", proc=proc)
        caller.expect(TITLE, proc=proc)

        # A second pass, stopped on page 2 with Q.
        caller.press(b" ", proc=proc)
        caller.expect(pages[0], proc=proc)
        caller.expect(b"to Quit", proc=proc)
        caller.press(b" ", proc=proc)
        caller.expect(pages[1], proc=proc)
        caller.expect(b"to Quit", proc=proc)
        caller.press(b"Q", proc=proc)
        caller.expect(TITLE, proc=proc)
        caller.expect(b"Quit to Harbour Lights", proc=proc)
        caller.press(b"q", proc=proc)
        caller.expect(b"Thank you for using ", proc=proc)
        code = wait_exit(proc)
        caller.drain()
        trailers = demo_sauce_trailers(door_dir)
        check(trailers, "no demo page carries a SAUCE record")
        for trailer in trailers:
            check(trailer[-128:] not in caller.received, "a page's SAUCE record reached the caller")
        return code, door_dir, len(pages)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def check_call_records(door_dir, page_count, caller_name=b"DANA WHITFIELD"):
    """The reader log has the header and one line per pass; DOOR.SYS is
    written back whole with the time left."""
    with open(os.path.join(door_dir, "BBSKIVO.LOG"), "rb") as f:
        log = f.read()
    lines = log.split(b"\r\n")
    check(lines[-1] == b"", f"log does not end with CR LF: {log!r}")
    lines = lines[:-1]
    check(lines[0] == b"            BBS KIVO LOG", f"log header: {lines[0]!r}")
    check(len(lines) == 3, f"log lines: {lines!r}")
    first = caller_name + b" read to screen  " + str(page_count + 1).encode() + b"  on "
    second = caller_name + b" read to screen  2  on "
    check(lines[1].startswith(first), f"first log line: {lines[1]!r}")
    check(lines[2].startswith(second), f"second log line: {lines[2]!r}")
    for line in lines[1:]:
        date_at = (len(line) - 8 - 4 - 10)
        check(date_at % 14 == 0, f"date not on a tab stop: {line!r}")

    door_sys = drop_file_lines(os.path.join(door_dir, "DOOR.SYS"))
    check(len(door_sys) == 52, f"DOOR.SYS written back with {len(door_sys)} lines")
    check(door_sys[9] == caller_name, f"DOOR.SYS line 10: {door_sys[9]!r}")
    # 60 minutes at the start; the call takes seconds, so at most one minute
    # boundary has passed.
    check(door_sys[18] in (b"60", b"59"), f"DOOR.SYS line 19 (time left): {door_sys[18]!r}")
    check(door_sys[17] == b"3600", f"DOOR.SYS line 18 kept: {door_sys[17]!r}")


def checked_reading_call(kivo, demo_dir, argv, stdio, env=None):
    """The reading call of run_caller_session by a fresh pty caller, checked:
    exit code 0 and the call's records. stdio(caller) gives the door's
    standard input and output, env(caller) (when given) its environment; the
    door's directory is removed afterwards."""
    caller = PtyCaller()
    door_dir = None
    try:
        stdin, stdout = stdio(caller)
        code, door_dir, pages = run_caller_session(
            kivo, demo_dir, argv, stdin, stdout, caller, env(caller) if env else None)
        check(code == 0, f"exit code {code}")
        check_call_records(door_dir, pages)
    finally:
        caller.close()
        if door_dir:
            shutil.rmtree(work_dir(door_dir), ignore_errors=True)


def main(test):
    """Runs test(kivo, demo_dir) and maps its outcome to an exit code."""
    kivo, demo_dir = args()
    try:
        test(kivo, demo_dir)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    print("PASS")
    return 0
