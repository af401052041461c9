"""The door run as a sysop runs it at the console: inside a private tmux
server, on an 80 x 25 pane, with keys typed through tmux and the pane read
back as text."""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import time

import door_harness as h

SKIP = 77


class TmuxDoor:
    """One tmux server with one session, "kivo", running a shell command, on
    a pane of rows x cols (the PC screen's 25 x 80 unless told)."""

    def __init__(self, command, env=None, rows=25, cols=80):
        self.rows = rows
        self.socket = f"kivo-e2e-{os.getpid()}-{id(self)}"
        env = dict(env if env is not None else os.environ)
        env.setdefault("LANG", "C.UTF-8")
        env.pop("TMUX", None)
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-s", "kivo", "-x", str(cols), "-y", str(rows), command],
                       env=env, check=True, capture_output=True, text=True)

    def tmux(self, *argv, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *argv],
                              capture_output=True, text=True, check=check)

    def screen(self):
        """The pane's rows as text, row 1 first."""
        out = self.tmux("capture-pane", "-p", "-t", "kivo", check=False).stdout
        rows = out.split("\n")
        return (rows + [""] * self.rows)[:self.rows]

    def wait_for(self, what, predicate, timeout=h.TIMEOUT):
        deadline = time.monotonic() + timeout
        rows = []
        while time.monotonic() < deadline:
            rows = self.screen()
            if predicate(rows):
                return rows
            time.sleep(0.1)
        raise h.Failure(f"timed out waiting for {what}; screen:\n" + "\n".join(rows))

    def keys(self, *names):
        """Keys by tmux's names (Space, Enter, Escape, F10, ...)."""
        self.tmux("send-keys", "-t", "kivo", *names)

    def type(self, text):
        """Text typed literally."""
        self.tmux("send-keys", "-t", "kivo", "-l", text)

    def alive(self):
        return self.tmux("has-session", "-t", "kivo", check=False).returncode == 0

    def wait_gone(self, what, timeout=h.TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.alive():
            time.sleep(0.1)
        h.check(not self.alive(), f"door still running after {what}")

    def close(self):
        """Ends the server, and so the pane's terminal, and then whatever
        still runs in the pane's process group. A door ends on its
        terminal's hang-up; one that outlives it must not be left behind on
        the machine. (Under the sanitizers the leak check at a door's exit
        can hang for good: the SIGCONT that a hang-up sends when the pane's
        shell dies can cancel the stop it puts the door's threads in.)"""
        panes = self.tmux("list-panes", "-a", "-F", "#{pane_pid}", check=False).stdout.split()
        self.tmux("kill-server", check=False)
        deadline = time.monotonic() + 5
        for pane in panes:
            group = int(pane)
            while group_alive(group) and time.monotonic() < deadline:
                time.sleep(0.05)
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass


def group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


def door_command(kivo, door_dir, status_file, before="", after=""):
    """The shell command that runs the door in local mode and notes its exit
    code; before and after are run around it."""
    command = f"cd {shlex.quote(door_dir)} && "
    if before:
        command += before + "; "
    command += f"{shlex.quote(kivo)} kivo.cfg LOCAL; echo $? > {shlex.quote(status_file)}"
    if after:
        command += "; " + after
    return command


def title_shown(rows):
    return "B B S  K I V O   S Y S T E M" in rows[4] and "Quit to Local" in rows[9]


def status_shown(rows):
    return rows[23].startswith("1 (LOCAL) SysOp") and "HOME=Help" in rows[24]


def quit_from_title(door, status_file):
    """Q at the title screen: the door ends with exit code 0."""
    door.keys("q")
    door.wait_gone("Q at the title")
    h.check(os.path.exists(status_file), "no exit status noted for the door")
    with open(status_file) as f:
        status = f.read().strip()
    h.check(status == "0", f"door exit status {status!r}")


def main(test):
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        sys.exit(SKIP)
    sys.exit(h.main(test))
