"""The local run as a sysop types it at the console, inside a private tmux
server: the title screen and the status rows, a page and its prompt, and Q,
Q to leave."""

import os
import shlex
import shutil
import subprocess
import sys
import time

import door_harness as h

SKIP = 77


def tmux(socket, *argv, check=True):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *argv],
                          capture_output=True, text=True, check=check)


def screen(socket):
    """The pane's 25 rows as text, row 1 first."""
    out = tmux(socket, "capture-pane", "-p", "-t", "kivo", check=False).stdout
    rows = out.split("\n")
    return (rows + [""] * 25)[:25]


def wait_for(socket, what, predicate, timeout=h.TIMEOUT):
    deadline = time.monotonic() + timeout
    rows = []
    while time.monotonic() < deadline:
        rows = screen(socket)
        if predicate(rows):
            return rows
        time.sleep(0.1)
    raise h.Failure(f"timed out waiting for {what}; screen:\n" + "\n".join(rows))


def session_alive(socket):
    return tmux(socket, "has-session", "-t", "kivo", check=False).returncode == 0


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    socket = f"kivo-e2e-{os.getpid()}"
    env = dict(os.environ)
    env.setdefault("LANG", "C.UTF-8")
    env.pop("TMUX", None)
    status_file = os.path.join(work, "exit-status")
    command = f"cd {shlex.quote(door_dir)} && {shlex.quote(kivo)} kivo.cfg LOCAL"
    # The shell notes the door's exit code once the door has ended.
    command += f"; echo $? > {shlex.quote(status_file)}"
    try:
        subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d",
                        "-s", "kivo", "-x", "80", "-y", "25", command],
                       env=env, check=True, capture_output=True, text=True)

        rows = wait_for(socket, "the title screen",
                        lambda r: "B B S  K I V O   S Y S T E M" in r[4]
                        and "Quit to Local" in r[9])
        h.check(rows[4][26:54] == "B B S  K I V O   S Y S T E M", f"title row: {rows[4]!r}")
        h.check(rows[5][34:45] == "Version 1.0", f"version row: {rows[5]!r}")
        h.check("[Space Bar]  To continue" in rows[8], f"row 9: {rows[8]!r}")
        h.check("[Q]  Quit to Local" in rows[9], f"row 10: {rows[9]!r}")
        rows = wait_for(socket, "the status rows",
                        lambda r: r[23].startswith("1 (LOCAL) SysOp") and "HOME=Help" in r[24])
        h.check("BBS Kivov1.0" in rows[23], f"status row 24: {rows[23]!r}")

        tmux(socket, "send-keys", "-t", "kivo", "Space")
        rows = wait_for(socket, "page 1 and its prompt",
                        lambda r: "[SPACE] to continue, [Q] to Quit" in r[22]
                        and "WELCOME TO THE BBS KIVO SLIDE-SHOW" in r[1])
        h.check(rows[22][24:56] == "[SPACE] to continue, [Q] to Quit",
                f"prompt row: {rows[22]!r}")

        tmux(socket, "send-keys", "-t", "kivo", "q")
        wait_for(socket, "the title screen again",
                 lambda r: "B B S  K I V O   S Y S T E M" in r[4] and "Quit to Local" in r[9])
        tmux(socket, "send-keys", "-t", "kivo", "q")

        # The door ends, and with it the pane and the session.
        deadline = time.monotonic() + h.TIMEOUT
        while time.monotonic() < deadline and session_alive(socket):
            time.sleep(0.1)
        h.check(not session_alive(socket), "door still running after Q, Q")
        h.check(os.path.exists(status_file), "no exit status noted for the door")
        with open(status_file) as f:
            status = f.read().strip()
        h.check(status == "0", f"door exit status {status!r}")

        with open(os.path.join(door_dir, "BBSKIVO.LOG"), "rb") as f:
            log = f.read().split(b"\r\n")
        h.check(log[0] == b"            BBS KIVO LOG", f"log header {log[0]!r}")
        h.check(log[1].startswith(b"SysOp read to screen  1  on "), f"log line {log[1]!r}")
    finally:
        tmux(socket, "kill-server", check=False)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        sys.exit(SKIP)
    sys.exit(h.main(test))
