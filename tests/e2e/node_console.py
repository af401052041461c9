"""Helpers for the node console end-to-end tests: a door started as a board
starts it (FOSSIL mode on a cooked pty that is its controlling terminal, an
LF-only lower-case door.sys) with a private console directory, and the
node console protocol spoken from Python, for fake watchers and doors."""

import os
import re
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

import door_harness as h

VERSION = 1
# Message types.
HELLO, KEY, SHELL_INPUT, RESIZE = 1, 2, 3, 4
INFO, ATTACHED, REFUSED, SCREEN, CHANGES, BEEP = 16, 17, 18, 19, 20, 21
SHELL_START, SHELL_OUTPUT, SHELL_END, BYE = 22, 23, 24, 25
# Hello modes.
LIST, TYPE, VIEW = 0, 1, 2


def frame(kind, payload=b""):
    return bytes([kind, 0]) + struct.pack("<H", len(payload)) + payload


def text(value):
    return bytes([len(value)]) + value


def hello(mode, rows=25, cols=80, term=b"xterm", version=VERSION):
    return frame(HELLO, b"NCON" + struct.pack("<HBHH", version, mode, rows, cols) + text(term))


def read_frames(sock, until_kind=None, timeout=h.TIMEOUT):
    """The frames the other side sends until one of until_kind arrives (or
    the connection closes when until_kind is None); [(kind, payload)]."""
    sock.settimeout(timeout)
    data = b""
    frames = []
    while True:
        while len(data) >= 4:
            kind, _, length = data[0], data[1], struct.unpack("<H", data[2:4])[0]
            if len(data) < 4 + length:
                break
            frames.append((kind, data[4:4 + length]))
            data = data[4 + length:]
            if until_kind is not None and kind == until_kind:
                return frames
        chunk = sock.recv(65536)
        if not chunk:
            return frames
        data += chunk


def info_of(payload):
    version, node, minutes, idle = struct.unpack("<HHhI", payload[:10])
    name = payload[11:11 + payload[10]]
    return {"version": version, "node": node, "minutes": minutes, "idle": idle, "caller": name}


ESCAPE_SEQUENCE = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")


def plain_text(raw):
    """The text of bytes sent to a terminal without their escape sequences,
    and for each of its characters the offset after it in raw."""
    plain = bytearray()
    ends = []
    at = 0
    for match in ESCAPE_SEQUENCE.finditer(raw):
        for i in range(at, match.start()):
            plain.append(raw[i])
            ends.append(i + 1)
        at = match.end()
    for i in range(at, len(raw)):
        plain.append(raw[i])
        ends.append(i + 1)
    return bytes(plain), ends


def expect_shown(caller, shown, proc, timeout=h.TIMEOUT):
    """Waits until text shows on the caller's screen after the mark, whatever
    sequences position its characters one by one (as a chat's echo does);
    moves the mark past it."""
    deadline = time.monotonic() + timeout
    while True:
        plain, ends = plain_text(bytes(caller.received[caller.mark:]))
        at = plain.find(shown)
        if at >= 0:
            caller.mark += ends[at + len(shown) - 1]
            return
        h.check(time.monotonic() < deadline,
                f"{shown!r} not shown to the caller; last text: {plain[-300:]!r}")
        caller._read_some(0.1)
        h.check(proc.poll() is None, f"the door ended before {shown!r} was shown")


def connect(path):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(path)
    return sock


def set_drop_line(drop_path, number, value):
    """Line number (from 1) of a door.sys: 4 the node, 10 the caller."""
    with open(drop_path, "rb") as f:
        lines = f.read().split(b"\n")
    lines[number - 1] = value
    with open(drop_path, "wb") as f:
        f.write(b"\n".join(lines))


def listing_answer(path):
    """What the door on the socket tells a listing (info_of), or None."""
    try:
        sock = connect(path)
    except OSError:
        return None
    with sock:
        sock.sendall(hello(LIST))
        frames = read_frames(sock)
    infos = [payload for kind, payload in frames if kind == INFO]
    return info_of(infos[0]) if infos else None


class WatchedCall:
    """A board's FOSSIL call with its node console in a private directory
    (console_dir False: none given, the door picks its own as a board run
    as a service does, without KIVO_CONSOLE_DIR or XDG_RUNTIME_DIR).
    extra_env goes into the door's environment; argv is the door's command
    line."""

    def __init__(self, kivo, demo_dir, console_dir=None, extra_env=None, node=1, caller=None,
                 argv=("kivo.cfg", "/FD")):
        self.kivo = kivo
        self.node = node
        self.work, self.door_dir = h.copy_demo(demo_dir)
        self.drop_path = h.write_board_drop_file(self.door_dir)
        if node != 1:
            set_drop_line(self.drop_path, 4, str(node).encode())
        if caller is not None:
            set_drop_line(self.drop_path, 10, caller)
        self.env = dict(os.environ)
        if console_dir is False:
            self.console_dir = f"/tmp/kivo-{os.geteuid()}"
            self.env.pop("KIVO_CONSOLE_DIR", None)
            self.env.pop("XDG_RUNTIME_DIR", None)
        else:
            self.console_dir = console_dir or tempfile.mkdtemp(prefix="console-", dir=self.work)
            self.env["KIVO_CONSOLE_DIR"] = self.console_dir
        self.env.update(extra_env or {})
        self.socket_path = os.path.join(self.console_dir, f"node{node}.sock")
        self.caller = h.PtyCaller(raw=False)
        self.proc = h.start_board_door(kivo, self.door_dir, list(argv), self.caller,
                                       env=self.env,
                                       stderr_path=os.path.join(self.work, "stderr.txt"))

    def at_title(self):
        """Answers the probe and waits for the title's key wait."""
        self.caller.expect(h.PROBE, proc=self.proc)
        h.check_board_door(self.proc)
        self.caller.send(h.PROBE_ANSWER)
        self.caller.expect(b"Quit to Harbour Lights", proc=self.proc)
        self.caller.expect(h.KEY_WAIT, proc=self.proc)

    def wait_socket(self, timeout=h.TIMEOUT):
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.socket_path):
            h.check(time.monotonic() < deadline, f"no {self.socket_path}")
            h.check(self.proc.poll() is None, "the door ended before its endpoint was there")
            time.sleep(0.05)

    def watcher_env(self):
        env = dict(os.environ)
        env["KIVO_CONSOLE_DIR"] = self.console_dir
        return env

    def listing(self, env=None):
        return subprocess.run([self.kivo, "--console"], env=env or self.watcher_env(),
                              capture_output=True, text=True, timeout=h.TIMEOUT)

    def listed(self, env=None):
        """The listing's rows of this call's console directory (the watcher
        also lists the doors of the user's other places, other runs' among
        them): [(node, caller, socket path)]."""
        listing = self.listing(env)
        return rows_in(listing.stdout, self.console_dir)

    def watcher_command(self, *argv, status_file):
        """The shell command of a watcher in tmux: its exit status is noted,
        and the pane stays for its last line to be read."""
        words = " ".join(shlex.quote(a) for a in argv)
        return (f"KIVO_CONSOLE_DIR={shlex.quote(self.console_dir)} {shlex.quote(self.kivo)} "
                f"--console {words}; echo $? > {shlex.quote(status_file)}; sleep 600")

    def hang_up(self):
        """The board hangs up: SIGHUP, then SIGTERM a moment later."""
        self.proc.send_signal(signal.SIGHUP)
        time.sleep(0.2)
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        return h.wait_exit(self.proc)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.caller.close()
        shutil.rmtree(self.work, ignore_errors=True)


def rows_in(listing, directory):
    """The rows of a listing whose socket is in directory:
    [(node, caller, socket path)]."""
    rows = []
    for line in listing.splitlines()[1:]:
        path = line.rsplit("  ", 1)[-1].strip()
        if os.path.dirname(path) == directory:
            rows.append((int(line[:4]), line[6:36].rstrip(), path))
    return rows


def wait_file(path, timeout=h.TIMEOUT):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path) or os.path.getsize(path) == 0:
        h.check(time.monotonic() < deadline, f"{path} never written")
        time.sleep(0.05)
    with open(path) as f:
        return f.read().strip()
