"""Fake doors against the sysop's watcher, as an attacker sets them up.

- Another user's directory where root's watcher would look by itself (a
  runtime directory any user can write to, as /tmp is, holding that user's
  kivo/ and a fake door on it): refused with a line that names the
  directory; the fake door gets no connection, and no byte of its reaches
  the terminal.
- A directory named in KIVO_CONSOLE_DIR that belongs to another user: root's
  watcher says whose doors it watches, then attaches to that user's door;
  a process of another uid (root's own) on a socket in it is refused.
- A door of the watcher's own user that starts a shell nobody asked for
  and sends a fake prompt and a window title: the watcher ends, detached,
  and none of those bytes reach the terminal.

The other-uid cases need the superuser (to make the other user's
directory and door) and are skipped without it."""

import os
import pty
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

import door_harness as h
import node_console as n

NOBODY = 65534
# Far from the node numbers other runs use, so that a real door of this
# user elsewhere is never the one found.
NODE = 4242
TITLE = b"\x1b]0;owned by uid 1002\x07"
FAKE_PROMPT = b"FAKE-ROOT-PROMPT# "


def greeting(bye=None, shell=False):
    """What a fake door sends a watcher that says hello: the welcome a door
    gives a typist, then (shell) a shell start and a fake prompt nobody
    asked for, then (bye) its Bye."""
    info = struct.pack("<HHhI", 1, NODE, 42, 7) + n.text(b"FAKE CALLER")
    blank = bytes([1, 1, 1]) + b" \x07" * 2000
    out = n.frame(n.INFO, info) + n.frame(n.ATTACHED, b"\x01") + n.frame(n.SCREEN, blank)
    if shell:
        out += n.frame(n.SHELL_START) + n.frame(n.SHELL_OUTPUT, TITLE + FAKE_PROMPT)
    if bye is not None:
        out += n.frame(n.BYE, n.text(bye))
    return out


class FakeDoor:
    """A process listening on dir/node<NODE>.sock (dir made 0700 by it when
    missing), as uid when given. Every connection it takes is reported on
    a pipe ("C", then "." for each chunk received) and sent script."""

    def __init__(self, directory, script, uid=None):
        self.path = os.path.join(directory, f"node{NODE}.sock")
        ready_r, ready_w = os.pipe()
        self.report, report_w = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(ready_r)
                os.close(self.report)
                if uid is not None:
                    os.setgid(uid)
                    os.setuid(uid)
                if not os.path.isdir(directory):
                    os.mkdir(directory, 0o700)
                listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                listener.bind(self.path)
                listener.listen(4)
                os.write(ready_w, b"R")
                os.close(ready_w)
                while True:
                    conn, _ = listener.accept()
                    os.write(report_w, b"C")
                    conn.settimeout(0.5)
                    try:
                        conn.sendall(script)
                        while conn.recv(65536):
                            os.write(report_w, b".")
                    except OSError:
                        pass
                    conn.close()
            except BaseException as e:
                os.write(ready_w, b"E" + repr(e).encode())
            finally:
                os._exit(0)
        os.close(ready_w)
        os.close(report_w)
        with os.fdopen(ready_r, "rb") as f:
            ready = f.read()
        h.check(ready == b"R", f"the fake door did not start: {ready!r}")

    def reported(self):
        """What the fake door has noted so far."""
        out = b""
        while select.select([self.report], [], [], 0.2)[0]:
            chunk = os.read(self.report, 4096)
            if not chunk:
                break
            out += chunk
        return out

    def close(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.report)


def run_watcher(kivo, env, *argv):
    """kivo --console ARGV on a pty of its own (its controlling terminal);
    returns (exit status, every byte that reached the terminal)."""
    master, slave = pty.openpty()
    proc = subprocess.Popen(["setsid", "--ctty", kivo, "--console", *argv], stdin=slave,
                            stdout=slave, stderr=slave, env=env)
    os.close(slave)
    screen = bytearray()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if not select.select([master], [], [], 0.2)[0]:
            if proc.poll() is not None:
                break
            continue
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        screen += data
    try:
        code = proc.wait(timeout=max(deadline - time.monotonic(), 1))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise h.Failure(f"the watcher is still running; its terminal: {bytes(screen)[-400:]!r}")
    os.close(master)
    return code, bytes(screen)


def watcher_env(**changes):
    env = {k: v for k, v in os.environ.items()
           if k not in ("KIVO_CONSOLE_DIR", "XDG_RUNTIME_DIR")}
    env.update(TERM="xterm", LANG="C.UTF-8")
    env.update(changes)
    return env


def check_nothing_reached(label, screen):
    for mark in (TITLE, b"\x1b]0;", FAKE_PROMPT, b"FAKE CALLER"):
        h.check(mark not in screen, f"{label}: {mark!r} reached the terminal: {screen[-400:]!r}")


def check_other_users_directory_where_root_looks(kivo):
    # A runtime directory anyone may write to, as /tmp is: another user made
    # the kivo/ in it first, and listens there.
    base = tempfile.mkdtemp(prefix="kivo-runtime-")
    os.chmod(base, 0o1777)
    picked = os.path.join(base, "kivo")
    door = FakeDoor(picked, greeting(shell=True), uid=NOBODY)
    try:
        env = watcher_env(XDG_RUNTIME_DIR=base)
        for argv in ([str(NODE)], []):
            label = "kivo --console " + " ".join(argv)
            code, screen = run_watcher(kivo, env, *argv)
            text = screen.decode("utf-8", "replace")
            h.check(code == 1, f"{label}: exit status {code}: {text!r}")
            h.check(f"refused {picked}: it is owned by uid {NOBODY}" in text,
                    f"{label}: no line naming the refused directory: {text!r}")
            check_nothing_reached(label, screen)
        h.check(door.reported() == b"", f"the fake door was reached: {door.reported()!r}")
    finally:
        door.close()
        shutil.rmtree(base, ignore_errors=True)


def check_named_directory_of_another_user(kivo):
    base = tempfile.mkdtemp(prefix="kivo-named-")
    os.chmod(base, 0o711)  # that user reaches its directory in it
    named = os.path.join(base, "console")
    os.mkdir(named, 0o700)
    os.chown(named, NOBODY, NOBODY)
    env = watcher_env(KIVO_CONSOLE_DIR=named)
    # That user's door: root says whose doors it watches, and attaches.
    door = FakeDoor(named, greeting(bye=b"the fake door is done"), uid=NOBODY)
    try:
        code, screen = run_watcher(kivo, env, str(NODE))
        text = screen.decode("utf-8", "replace")
        h.check(f"watching the doors of uid {NOBODY}" in text and named in text,
                f"no word of whose doors root watches: {text!r}")
        h.check(code == 0 and f"Node {NODE}: the fake door is done." in text,
                f"another user's door, named: exit {code}: {text[-300:]!r}")
        h.check(door.reported().startswith(b"C"), "the named user's door was never reached")
    finally:
        door.close()
    os.unlink(os.path.join(named, f"node{NODE}.sock"))
    # A process of root's own in it is not that user's door.
    door = FakeDoor(named, greeting(shell=True, bye=b"root's fake door"))
    try:
        code, screen = run_watcher(kivo, env, str(NODE))
        text = screen.decode("utf-8", "replace")
        h.check(code == 1 and "not as the directory's owner" in text,
                f"root's process in another user's directory: exit {code}: {text!r}")
        check_nothing_reached("root's process in another user's directory", screen)
    finally:
        door.close()
        shutil.rmtree(base, ignore_errors=True)


def check_shell_nobody_asked_for(kivo):
    base = tempfile.mkdtemp(prefix="kivo-own-")
    door = FakeDoor(base, greeting(shell=True, bye=b"never shown"))
    try:
        code, screen = run_watcher(kivo, watcher_env(KIVO_CONSOLE_DIR=base), str(NODE))
        text = screen.decode("utf-8", "replace")
        h.check(code == 1 and f"Node {NODE}: the door sent a message that is not one; detached."
                in text, f"a shell nobody asked for: exit {code}: {text[-300:]!r}")
        check_nothing_reached("a shell nobody asked for", screen)
    finally:
        door.close()
        shutil.rmtree(base, ignore_errors=True)


def test(kivo, demo_dir):
    check_shell_nobody_asked_for(kivo)
    if os.geteuid() != 0:
        print("skipped: another user's directory and door need the superuser to make them")
        return
    check_other_users_directory_where_root_looks(kivo)
    check_named_directory_of_another_user(kivo)


if __name__ == "__main__":
    sys.exit(h.main(test))
