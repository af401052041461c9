#!/usr/bin/env python3
"""The wall as a board runs it: every caller on a pty of its own that is the
door's controlling terminal, left cooked as forkpty hands it over, with the
caller on standard input and output (/FD) and an LF-only, lower-case
door.sys per node. All nodes share the door's directory and its WALL.TXT.

1. Two callers read the wall and send their lines at the same moment: both
   lines land, each drop file is written back, both doors end with 0.
2. A caller hangs up half way through a line (SIGHUP, then SIGTERM, as a
   board sends them): the door ends with 0, its drop file written back, and
   nothing of the half line reaches the wall.
3. Six callers send lines while each door is killed (SIGKILL) at a moment of
   its own: the wall file is always whole lines, each one a line a caller
   sent in full.

usage: test_wall_callers.py <wall binary>
"""

import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROBE = b"\x1b[6n"
PROMPT = b"leaves none): "
TIMEOUT = 20.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def door_sys(name, node):
    """52 DOOR.SYS lines, LF-only, as Linux boards write them."""
    lines = ["COM1:", "38400", "8", str(node), "38400", "Y", "N", "N", "N", name,
             "ANYTOWN, ST", "555-555-0100", "555-555-0101", "SECRET", "100", "12", "12/20/94",
             "3600", "60", "GR", "23", "N", "1,2,3", "1", "12/31/99", "42", "Z", "5", "10", "0",
             "1000", "01/01/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "SYSOP", "JQ", "00:00", "Y",
             "N", "Y", "7", "0", "12/01/94", "13:50", "20:00", "100", "0", "100", "200",
             "A COMMENT", "3", "4"]
    return "\n".join(lines) + "\n"


# Every caller on the line now: each one's terminal answers its probes at
# once, whichever caller the test is watching.
ACTIVE = []


class Caller:
    """One node's caller: the master side of the door's pty."""

    def __init__(self, wall, door_dir, node, name):
        self.node = node
        self.name = name
        node_dir = os.path.join(door_dir, f"node{node}")
        os.makedirs(node_dir)
        self.drop = os.path.join(node_dir, "door.sys")
        with open(self.drop, "w") as f:
            f.write(door_sys(name, node))
        self.drop_inode = os.stat(self.drop).st_ino
        with open(os.path.join(door_dir, f"node{node}.cfg"), "w") as f:
            f.write(f"node{node}/door.sys\nWall Test Board\nSam\nSysop\n")
        self.master, slave = pty.openpty()
        self.received = bytearray()
        self.mark = 0
        self.probes = 0
        # setsid(1) makes the door a session leader with the pty as its
        # controlling terminal, as a board's forkpty does.
        self.proc = subprocess.Popen(["setsid", "--ctty", wall, f"node{node}.cfg", "/FD"],
                                     cwd=door_dir, stdin=slave, stdout=slave,
                                     stderr=subprocess.DEVNULL)
        os.close(slave)
        ACTIVE.append(self)

    def pump(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                data = b""
            self.received += data
        # The terminal answers each cursor-position probe.
        while self.received.count(PROBE) > self.probes:
            os.write(self.master, b"\x1b[1;1R")
            self.probes += 1
        return bool(ready)

    def expect(self, needle, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            at = self.received.find(needle, self.mark)
            if at >= 0:
                self.mark = at + len(needle)
                return
            if time.monotonic() > deadline or (self.proc.poll() is not None and not self.pump(0.1)):
                raise Failure(f"node {self.node}: no {needle!r}; last bytes "
                              f"{bytes(self.received[-400:])!r}")
            self.pump(0.05)
            for other in ACTIVE:
                if other is not self:
                    other.pump(0)

    def send(self, data):
        os.write(self.master, data)

    def wait(self, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                raise Failure(f"node {self.node}: the door did not end")
            self.pump(0.1)
        return self.proc.returncode

    def drop_file_written_back(self):
        # The write-back replaces the file whole: a new file under the name.
        return os.stat(self.drop).st_ino != self.drop_inode

    def close(self):
        if self in ACTIVE:
            ACTIVE.remove(self)
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)


def wall_lines(door_dir):
    path = os.path.join(door_dir, "WALL.TXT")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    check(data == b"" or data.endswith(b"\r\n"), f"the wall file ends in a torn line: {data[-80:]!r}")
    return [line.split(b"\t", 1) for line in data.split(b"\r\n")[:-1]]


def two_callers_at_once(wall, door_dir):
    callers = [Caller(wall, door_dir, 1, "ALICE SMITH"), Caller(wall, door_dir, 2, "BOB JONES")]
    try:
        for c in callers:
            c.expect(PROMPT)
        # Both lines leave at the same moment.
        for c in callers:
            c.send(f"Hello from node {c.node}\r".encode())
        for c in callers:
            c.expect(b"Your line is on the wall")
            c.expect(b"ENTER")
            c.send(b"\r")
        for c in callers:
            check(c.wait() == 0, f"node {c.node} ended with {c.proc.returncode}")
            check(c.drop_file_written_back(), f"node {c.node}: door.sys not written back")
        lines = sorted(tuple(l) for l in wall_lines(door_dir))
        check(lines == [(b"ALICE SMITH", b"Hello from node 1"), (b"BOB JONES", b"Hello from node 2")],
              f"the wall holds {lines}")
        print("two callers at once: both lines on the wall, both drop files written back")
        for c in callers:
            print(f"  node {c.node} received {len(c.received)} bytes, exit 0")
    finally:
        for c in callers:
            c.close()


def hang_up_half_way(wall, door_dir):
    before = wall_lines(door_dir)
    c = Caller(wall, door_dir, 3, "CAROL WHITE")
    try:
        c.expect(PROMPT)
        c.send(b"half a li")
        c.expect(b"mi\x1b[0m")  # the last character echoed
        c.proc.send_signal(signal.SIGHUP)
        time.sleep(0.2)
        if c.proc.poll() is None:
            c.proc.send_signal(signal.SIGTERM)
        check(c.wait() == 0, f"the hung-up door ended with {c.proc.returncode}")
        check(c.drop_file_written_back(), "the hung-up call's door.sys was not written back")
        check(wall_lines(door_dir) == before, "the half line reached the wall")
        print("hang-up half way through a line: exit 0, door.sys written back, the wall unchanged")
    finally:
        c.close()


def kills_never_tear_it(wall, door_dir):
    sent = {tuple(l) for l in wall_lines(door_dir)}
    callers = [Caller(wall, door_dir, 10 + n, f"KILLED CALLER{n}") for n in range(6)]
    try:
        for c in callers:
            c.expect(PROMPT)
        for c in callers:
            text = f"line of node {c.node} " + "x" * 30
            sent.add((c.name.encode(), text.encode()))
            c.send(text.encode() + b"\r")
        rng = random.Random(23)
        for c in callers:
            time.sleep(rng.random() * 0.01)
            c.proc.send_signal(signal.SIGKILL)
        for c in callers:
            c.wait()
        lines = {tuple(l) for l in wall_lines(door_dir)}
        check(lines <= sent, f"lines no caller sent whole: {sorted(lines - sent)}")
        print(f"six callers killed while they wrote: the wall holds {len(lines)} whole lines")
    finally:
        for c in callers:
            c.close()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    wall = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="wall-e2e-")
    door_dir = os.path.join(work, "door")
    os.makedirs(door_dir)
    try:
        two_callers_at_once(wall, door_dir)
        hang_up_half_way(wall, door_dir)
        kills_never_tear_it(wall, door_dir)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
