#!/usr/bin/env python3
"""The door author's guide (docs/writing-a-door.md) as a reader follows it:
the tree installed into $HOME/kivo-kit of a fresh home, the guide's first
CMake block and first C++ block written out as CMakeLists.txt and hello.cpp,
the first two of its three commands run as they stand (configure with
-DCMAKE_PREFIX_PATH, build), then the door run: --version, and a call of a
remote ANSI caller on a pty that is the door's controlling terminal, with an
LF-only door.sys, answering its question and its continue prompt.

usage: guide_check.py <cmake> <build dir> <guide>
"""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time


def fail(message):
    sys.exit(f"guide_check: {message}")


def blocks(text, language):
    return re.findall(r"^```" + language + r"\n(.*?)^```", text, re.S | re.M)


def door_sys():
    lines = ["COM1:", "38400", "8", "1", "38400", "Y", "N", "N", "N", "JOHN Q PUBLIC",
             "ANYTOWN, ST", "555-555-0100", "555-555-0101", "SECRET", "100", "12", "12/20/94",
             "3600", "60", "GR", "23", "N", "1,2,3", "1", "12/31/99", "42", "Z", "5", "10", "0",
             "1000", "01/01/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "SYSOP", "JQ", "00:00", "Y",
             "N", "Y", "7", "0", "12/01/94", "13:50", "20:00", "100", "0", "100", "200",
             "A COMMENT", "3", "4"]
    return "\n".join(lines) + "\n"


def call_as_caller(hello, cwd):
    """The door on a cooked pty as its controlling terminal, /FD; returns the
    exit code and every byte the caller received."""
    master, slave = pty.openpty()
    proc = subprocess.Popen(["setsid", "--ctty", hello, "node1.cfg", "/FD"], cwd=cwd,
                            stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    received = bytearray()
    probes = 0
    script = [(b"Your favourite door? ", b"The Wall\r"), (b"ENTER", b"\r")]
    deadline = time.monotonic() + 30
    while proc.poll() is None and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                received += os.read(master, 65536)
            except OSError:
                break
        while received.count(b"\x1b[6n") > probes:
            os.write(master, b"\x1b[1;1R")
            probes += 1
        if script and script[0][0] in received:
            os.write(master, script.pop(0)[1])
    try:
        # The line closed: the door is in its last steps.
        proc.wait(timeout=max(1.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        fail(f"the hello door did not end; it sent {bytes(received[-300:])!r}")
    os.close(master)
    return proc.wait(), bytes(received)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cmake, build_dir, guide = sys.argv[1:]
    text = open(guide).read()
    cmake_blocks, cpp_blocks, sh_blocks = blocks(text, "cmake"), blocks(text, "cpp"), blocks(text, "sh")
    if not cmake_blocks or not cpp_blocks:
        fail("the guide has no CMake or no C++ block")
    # The commands after the door's two files: the first sh block that
    # names -DCMAKE_PREFIX_PATH.
    commands = next((b for b in sh_blocks if "-DCMAKE_PREFIX_PATH" in b), None)
    if commands is None:
        fail("the guide has no build commands with -DCMAKE_PREFIX_PATH")
    commands = [c for c in commands.splitlines() if c.strip()]
    if len(commands) != 3:
        fail(f"the guide's build-and-run block has {len(commands)} commands, not three")
    home = tempfile.mkdtemp(prefix="kivo-guide-")
    try:
        subprocess.run([cmake, "--install", build_dir, "--prefix", os.path.join(home, "kivo-kit")],
                       check=True, capture_output=True)
        door_dir = os.path.join(home, "hello")
        os.makedirs(door_dir)
        with open(os.path.join(door_dir, "CMakeLists.txt"), "w") as f:
            f.write(cmake_blocks[0])
        with open(os.path.join(door_dir, "hello.cpp"), "w") as f:
            f.write(cpp_blocks[0])
        env = dict(os.environ, HOME=home)
        for command in commands[:2]:
            answer = subprocess.run(["sh", "-c", command], cwd=door_dir, env=env,
                                    capture_output=True, text=True, timeout=240)
            if answer.returncode != 0:
                fail(f"{command!r} failed:\n{answer.stdout[-3000:]}\n{answer.stderr[-3000:]}")
        hello = os.path.join(door_dir, "build", "hello")
        if not commands[2].startswith("./build/hello "):
            fail(f"the guide's third command does not run the door: {commands[2]!r}")
        version = subprocess.run([hello, "--version"], capture_output=True, text=True, timeout=10)
        if version.stdout != "hello 1.0\n":
            fail(f"hello --version says {version.stdout!r}")
        with open(os.path.join(door_dir, "node1.cfg"), "w") as f:
            f.write("door.sys\nMy Board\nSam\nSysop\n")
        with open(os.path.join(door_dir, "door.sys"), "w") as f:
            f.write(door_sys())
        code, received = call_as_caller(hello, door_dir)
        plain = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", received)
        for needle in (b"Hello, JOHN!", b"You have ", b" minutes left today.",
                       b"Good choice: The Wall", b"Thank you for using Hello Door"):
            if needle not in plain:
                fail(f"the caller never saw {needle!r}: {plain!r}")
        if code != 0:
            fail(f"the hello door ended with {code}")
        print(f"hello door: built with the guide's commands, a call ended with 0, "
              f"the caller received {len(received)} bytes:")
        print(repr(received))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
