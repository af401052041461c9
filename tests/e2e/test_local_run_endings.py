"""Local runs at the console, inside a private tmux server: a LOCAL run
started with /FD draws its view like any local run; a termination signal
(SIGTERM, SIGINT, SIGQUIT, or SIGHUP from a sysop's terminal that closed)
ends a local run at once with exit code 0 and the terminal's modes as they
were before it; so does the sysop's terminal closing while the sysop shell
runs on it."""

import os
import shlex
import shutil
import signal
import tempfile
import time

import door_harness as h
import tmux_session as t

TITLE = "B B S  K I V O   S Y S T E M"


class LocalRun:
    """One door run in its own tmux server; the shell around it notes the
    door's pid, its exit code and the terminal's modes before and after."""

    def __init__(self, kivo, demo_dir, argv, env=None):
        self.work, self.door_dir = h.copy_demo(demo_dir)
        self.files = {n: os.path.join(self.work, n) for n in ("pid", "status", "before", "after")}
        q = {n: shlex.quote(p) for n, p in self.files.items()}
        door = " ".join(shlex.quote(a) for a in [kivo] + argv)
        command = (f"cd {shlex.quote(self.door_dir)} && stty -g > {q['before']}; "
                   f"sh -c 'echo $$ > {q['pid']}; exec {door}'; "
                   f"echo $? > {q['status']}; stty -g > {q['after']}")
        self.door = t.TmuxDoor(command, env=env)

    def read(self, name):
        with open(self.files[name]) as f:
            return f.read().strip()

    def title(self):
        return self.door.wait_for("the title screen", t.title_shown)

    def pid(self):
        deadline = time.monotonic() + h.TIMEOUT
        while time.monotonic() < deadline:
            if os.path.exists(self.files["pid"]) and self.read("pid"):
                return int(self.read("pid"))
            time.sleep(0.05)
        raise h.Failure("no pid noted for the door")

    def ended(self, what):
        """Waits for the shell to note the door's end; returns its exit code."""
        deadline = time.monotonic() + h.TIMEOUT
        while time.monotonic() < deadline and not os.path.exists(self.files["after"]):
            time.sleep(0.05)
        h.check(os.path.exists(self.files["after"]), f"{what}: door still running")
        time.sleep(0.05)  # the line is written whole; give the shell a moment
        return self.read("status")

    def close(self):
        self.door.close()
        shutil.rmtree(self.work, ignore_errors=True)


def local_fd_run_draws_the_view(kivo, demo_dir):
    run = LocalRun(kivo, demo_dir, ["kivo.cfg", "/FD", "LOCAL"])
    try:
        rows = run.title()
        h.check(rows[4][26:54] == TITLE, f"title row: {rows[4]!r}")
        run.door.wait_for("the status rows", lambda r: r[23].startswith("1 (LOCAL) SysOp"))
        run.door.keys("q")
        status = run.ended("LOCAL /FD after Q")
        h.check(status == "0", f"LOCAL /FD: exit status {status!r}")
    finally:
        run.close()


def signal_ends_local_run(kivo, demo_dir, sig):
    run = LocalRun(kivo, demo_dir, ["kivo.cfg", "LOCAL"])
    what = f"{signal.Signals(sig).name} in a local run"
    try:
        run.title()
        os.kill(run.pid(), sig)
        status = run.ended(what)
        h.check(status == "0", f"{what}: exit status {status!r}")
        h.check(run.read("after") == run.read("before"),
                f"{what}: terminal modes {run.read('after')} not as before {run.read('before')}")
    finally:
        run.close()


def gone(pid):
    """The process has ended (a zombie not yet reaped counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def terminal_closed_during_the_shell_ends_local_run(kivo, demo_dir):
    """The pane closes while F5's shell owns the terminal: the kernel's
    SIGHUP reaches the shell's process group, not the door's, yet the door,
    whose sysop is gone, must end as it does outside a shell, not wait for
    the inactivity limit."""
    prompt = "kivo-shell$ "
    rc_fd, shell_rc = tempfile.mkstemp(prefix="kivo-shellrc-")
    with os.fdopen(rc_fd, "w") as f:
        f.write(f"PS1={shlex.quote(prompt)}\n")
    run = LocalRun(kivo, demo_dir, ["kivo.cfg", "LOCAL"],
                   env={**os.environ, "COMSPEC": "/bin/sh", "ENV": shell_rc})
    try:
        run.title()
        pid = run.pid()
        run.door.keys("F5")
        run.door.wait_for("the shell's prompt",
                          lambda r: any(row.startswith(prompt.rstrip()) for row in r))
        run.door.close()  # the pane and its terminal go
        deadline = time.monotonic() + h.TIMEOUT
        while time.monotonic() < deadline and not gone(pid):
            time.sleep(0.1)
        ended = gone(pid)
        if not ended:
            os.kill(pid, signal.SIGKILL)
        h.check(ended, "terminal closed during the shell: the local run goes on")
    finally:
        run.close()
        os.remove(shell_rc)


def test(kivo, demo_dir):
    local_fd_run_draws_the_view(kivo, demo_dir)
    terminal_closed_during_the_shell_ends_local_run(kivo, demo_dir)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGQUIT, signal.SIGHUP):
        signal_ends_local_run(kivo, demo_dir, sig)


if __name__ == "__main__":
    t.main(test)
