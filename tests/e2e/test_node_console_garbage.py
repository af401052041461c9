"""10 MB of random bytes each way. From fake watchers to a real door's
endpoint (before a Hello, after one, and as well-formed frames that a door
lets go): each connection is ended or ignored and the call goes on, its
pages served meanwhile. From fake doors to a real watcher on a pty (random
bytes, and random screens in well-formed frames): the watcher ends with a
line that says why, or draws every screen and ends at the door's Bye."""

import os
import pty
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

import door_harness as h
import node_console as n

SIZE = 10 * 1024 * 1024


def random_bytes(rng, size):
    return rng.randbytes(size)


def flood(path, prefix, body):
    """Sends prefix, then body, to the door's endpoint; returns how much of
    the body went before the door ended the connection."""
    sock = n.connect(path)
    sent = 0
    try:
        sock.sendall(prefix)
        view = memoryview(body)
        while sent < len(view):
            sent += sock.send(view[sent:sent + 65536])
    except (BrokenPipeError, ConnectionResetError):
        pass
    finally:
        sock.close()
    return sent


def harmless_frames(rng, size):
    """Well-formed frames a door takes and lets go: shell input outside a
    shell, and terminal sizes."""
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.1:
            out += n.frame(n.RESIZE, struct.pack("<HH", rng.randint(1, 1000), rng.randint(1, 1000)))
        else:
            out += n.frame(n.SHELL_INPUT, rng.randbytes(rng.randint(1, 4096)))
    return bytes(out)


def check_door_survives(kivo, demo_dir, rng):
    call = n.WatchedCall(kivo, demo_dir)
    try:
        call.at_title()
        call.wait_socket()
        # (what, the first bytes, the flood, whether the door takes it all)
        floods = [
            ("random bytes", b"", random_bytes(rng, SIZE), False),
            ("random bytes after a Hello", n.hello(n.VIEW), random_bytes(rng, SIZE), False),
            ("well-formed frames a door lets go", n.hello(n.TYPE), harmless_frames(rng, SIZE),
             True),
        ]
        for label, prefix, body, taken in floods:
            result = {}
            sender = threading.Thread(target=lambda: result.update(sent=flood(
                call.socket_path, prefix, body)))
            sender.start()
            # The call is served while the flood comes in (the title waits
            # for its key).
            call.caller.send(b" ")
            call.caller.expect(b"to Quit", proc=call.proc)
            sender.join(h.TIMEOUT)
            h.check(not sender.is_alive(), f"{label}: the door stopped reading")
            h.check((result["sent"] == len(body)) == taken,
                    f"{label}: {result['sent']} of {len(body)} bytes taken")
            call.caller.press(b"q", proc=call.proc)
            call.caller.expect(b"Quit to Harbour Lights", proc=call.proc)
            call.caller.expect(h.KEY_WAIT, proc=call.proc)
            listed = call.listed()
            h.check([row[0] for row in listed] == [1], f"after {label}: {listed!r}")
        call.caller.send(b"q")
        h.check(h.wait_exit(call.proc) == 0, "door exit code")
    finally:
        call.close()


class FakeDoor:
    """Listens on node1.sock of a private directory; the watcher that
    attaches is greeted as a door greets a typist, then sent body."""

    def __init__(self, body, bye=None):
        self.dir = tempfile.mkdtemp(prefix="kivo-fake-door-")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(os.path.join(self.dir, "node1.sock"))
        self.listener.listen(1)
        self.body = body
        self.bye = bye
        self.error = None
        self.thread = threading.Thread(target=self.serve)
        self.thread.start()

    def serve(self):
        try:
            conn, _ = self.listener.accept()
            frames = n.read_frames(conn, until_kind=n.HELLO)
            h.check(frames and frames[-1][0] == n.HELLO, "the watcher sent no Hello")
            info = struct.pack("<HHhI", 1, 1, 42, 7) + n.text(b"FAKE CALLER")
            blank = bytes([1, 1, 1]) + b" \x07" * 2000
            conn.sendall(n.frame(n.INFO, info) + n.frame(n.ATTACHED, b"\x01")
                         + n.frame(n.SCREEN, blank))
            try:
                conn.sendall(self.body)
                if self.bye is not None:
                    conn.sendall(n.frame(n.BYE, n.text(self.bye)))
            except (BrokenPipeError, ConnectionResetError):
                pass
            conn.close()
        except Exception as e:  # reported by the test
            self.error = e

    def close(self):
        self.listener.close()
        self.thread.join(h.TIMEOUT)
        shutil.rmtree(self.dir, ignore_errors=True)


def run_watcher(kivo, console_dir):
    """kivo --console 1 on a pty of its own (its controlling terminal), the
    pty read all along; returns (exit status, its last line)."""
    master, slave = pty.openpty()
    env = dict(os.environ, KIVO_CONSOLE_DIR=console_dir, TERM="xterm", LANG="C.UTF-8")
    proc = subprocess.Popen(["setsid", "--ctty", kivo, "--console",
                             os.path.join(console_dir, "node1.sock")], stdin=slave,
                            stdout=slave, stderr=slave, env=env)
    os.close(slave)
    screen = bytearray()
    deadline = time.monotonic() + 60
    while proc.poll() is None and time.monotonic() < deadline:
        try:
            screen += os.read(master, 65536)
        except OSError:
            break
    try:
        code = proc.wait(timeout=max(deadline - time.monotonic(), 1))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise h.Failure("the watcher is still running")
    while True:
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        screen += data
    os.close(master)
    lines = bytes(screen).replace(b"\r", b"").split(b"\n")
    last = next((line for line in reversed(lines) if line.strip()), b"")
    return code, last.decode("utf-8", "replace")


def random_screens(rng, size):
    """Well-formed Screen, Changes and Beep frames with random cells."""
    out = bytearray()
    while len(out) < size:
        cursor = bytes([rng.randint(1, 25), rng.randint(1, 80), rng.randint(0, 1)])
        pick = rng.random()
        if pick < 0.3:
            out += n.frame(n.SCREEN, cursor + rng.randbytes(4000))
        elif pick < 0.95:
            runs = bytearray()
            for _ in range(rng.randint(1, 20)):
                row, col = rng.randint(1, 25), rng.randint(1, 80)
                count = rng.randint(1, 81 - col)
                runs += bytes([row, col, count]) + rng.randbytes(2 * count)
            out += n.frame(n.CHANGES, cursor + runs)
        else:
            out += n.frame(n.BEEP)
    return bytes(out)


def check_watcher_survives(kivo, rng):
    cases = [
        ("random bytes", random_bytes(rng, SIZE), None,
         "Node 1: the door sent a message that is not one; detached.", 1),
        ("random screens", random_screens(rng, SIZE), b"the fake door is done",
         "Node 1: the fake door is done.", 0),
    ]
    for label, body, bye, line, status in cases:
        door = FakeDoor(body, bye)
        try:
            code, last = run_watcher(kivo, door.dir)
        finally:
            door.close()
        h.check(door.error is None, f"{label}: fake door: {door.error!r}")
        h.check(code == status, f"{label}: watcher exit status {code}")
        h.check(last.endswith(line), f"{label}: watcher's last line {last!r}")


def test(kivo, demo_dir):
    rng = random.Random(16)
    check_watcher_survives(kivo, rng)
    check_door_survives(kivo, demo_dir, rng)


if __name__ == "__main__":
    sys.exit(h.main(test))
