"""A termination signal while the sysop is in a shell does not wait for the
sysop: the shell's terminal gets one line, the shell is hung up 3 s later
(SIGKILL 2 s after that), and the door ends as after any lost carrier,
before the board's SIGKILL (Synchronet's comes 10 s after its SIGHUP).

- Local F5 (a local run under tmux): SIGTERM to the door; the line shows in
  the pane, the door exits 0.
- A watcher's F5 (kivo --console under tmux) during a board's call: the
  board hangs up (SIGHUP, then SIGTERM); the line shows in the watcher's
  pane, the door exits 0 with the drop file written back, and the watcher
  ends with the reason.
- A typing watcher that floods the shell and then stops reading: SIGTERM
  ends the door all the same, the drop file written back.

Each run's seconds from the signal to the door's exit are printed."""

import os
import shlex
import shutil
import signal
import tempfile
import time

import door_harness as h
import node_console as n
import tmux_session as t

PROMPT = "stop-shell$ "
NOTICE = "kivo: the door got {}; this shell will be hung up in 3 seconds."
# The hang-up's 3 s and the kill's 2 s, and the door's own ending.
END_WITHIN = 9


def shell_rc(work):
    """An ENV file that gives the interactive sh a prompt of its own."""
    path = os.path.join(work, "shellrc")
    with open(path, "w") as f:
        f.write(f"PS1={shlex.quote(PROMPT)}\n")
    return path


def prompt_shown(rows):
    return any(row.startswith(PROMPT.rstrip()) for row in rows)


def notice_shown(name):
    return lambda rows: any(NOTICE.format(name) in row for row in rows)


def wait_pid(path):
    deadline = time.monotonic() + h.TIMEOUT
    while not (os.path.exists(path) and os.path.getsize(path) > 0):
        h.check(time.monotonic() < deadline, f"{path} never written")
        time.sleep(0.05)
    with open(path) as f:
        return int(f.read())


def wait_gone(pid, what):
    """Seconds until the process pid (not our child) is gone."""
    start = time.monotonic()
    while time.monotonic() - start < END_WITHIN + 20:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return time.monotonic() - start
        time.sleep(0.05)
    raise h.Failure(f"{what}: the door still runs {END_WITHIN + 20} s after the signal")


def check_local_shell(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    status_file = os.path.join(work, "exit-status")
    pid_file = os.path.join(work, "door-pid")
    env = dict(os.environ, COMSPEC="/bin/sh", ENV=shell_rc(work))
    command = (f"cd {shlex.quote(door_dir)} && sh -c 'echo $$ > {shlex.quote(pid_file)}; "
               f"exec {shlex.quote(kivo)} kivo.cfg LOCAL'; echo $? > {shlex.quote(status_file)}; "
               "sleep 600")
    door = t.TmuxDoor(command, env=env)
    try:
        door.wait_for("the title screen", lambda r: t.title_shown(r) and t.status_shown(r))
        pid = wait_pid(pid_file)
        door.keys("F5")
        door.wait_for("the shell's prompt", prompt_shown)
        os.kill(pid, signal.SIGTERM)
        door.wait_for("the line in the shell's terminal", notice_shown("SIGTERM"))
        seconds = wait_gone(pid, "local shell")
        h.check(n.wait_file(status_file) == "0", "door exit status")
        print(f"local F5, SIGTERM: the door ended {seconds:.1f} s after the signal")
        h.check(seconds < END_WITHIN, f"local F5: the door ended {seconds:.1f} s after SIGTERM")
    finally:
        door.close()
        shutil.rmtree(work, ignore_errors=True)


def check_watchers_shell(kivo, demo_dir):
    rc_dir = tempfile.mkdtemp(prefix="kivo-shellrc-")
    call = n.WatchedCall(kivo, demo_dir, extra_env={"COMSPEC": "/bin/sh", "ENV": shell_rc(rc_dir)})
    watcher = None
    try:
        call.at_title()
        call.wait_socket()
        inode = os.stat(call.drop_path).st_ino
        status_file = os.path.join(call.work, "watcher-status")
        command = call.watcher_command(call.socket_path, status_file=status_file)
        watcher = t.TmuxDoor(command)
        watcher.wait_for("the title", lambda r: "B B S  K I V O   S Y S T E M" in r[4])
        watcher.keys("F5")
        n.expect_shown(call.caller, b"Sysop has exited to DOS ...", call.proc)
        watcher.wait_for("the shell's prompt", prompt_shown)
        start = time.monotonic()
        call.proc.send_signal(signal.SIGHUP)  # the board hangs up
        time.sleep(0.2)
        if call.proc.poll() is None:
            call.proc.send_signal(signal.SIGTERM)
        watcher.wait_for("the line in the watcher's shell", notice_shown("SIGHUP"))
        code = h.wait_exit(call.proc, timeout=END_WITHIN + 20)
        seconds = time.monotonic() - start
        h.check(code == 0, f"watcher's shell: door exit code {code}")
        print(f"watcher's F5, board hang-up: the door ended {seconds:.1f} s after SIGHUP")
        h.check(seconds < END_WITHIN, f"watcher's shell: the door ended {seconds:.1f} s after SIGHUP")
        h.check(os.stat(call.drop_path).st_ino != inode, "the drop file was not written back")
        watcher.wait_for("the watcher's last line", lambda r: any(
            "Node 1: the caller hung up." in row for row in r))
        h.check(n.wait_file(status_file) == "0", "watcher exit status")
    finally:
        if watcher:
            watcher.close()
        call.close()
        shutil.rmtree(rc_dir, ignore_errors=True)


def check_watcher_that_stops_reading(kivo, demo_dir):
    call = n.WatchedCall(kivo, demo_dir, extra_env={"COMSPEC": "/bin/sh"})
    sock = None
    try:
        call.at_title()
        call.wait_socket()
        inode = os.stat(call.drop_path).st_ino
        sock = n.connect(call.socket_path)
        sock.sendall(n.hello(n.TYPE))
        n.read_frames(sock, until_kind=n.SCREEN)
        sock.sendall(n.frame(n.KEY, bytes([0, 0x3F])))  # F5
        n.read_frames(sock, until_kind=n.SHELL_START)
        # The shell floods its terminal; from here on nobody reads it.
        sock.sendall(n.frame(n.SHELL_INPUT, b"yes flood\n"))
        time.sleep(1)
        start = time.monotonic()
        call.proc.send_signal(signal.SIGTERM)
        code = h.wait_exit(call.proc, timeout=END_WITHIN + 20)
        seconds = time.monotonic() - start
        h.check(code == 0, f"watcher that stops reading: door exit code {code}")
        print(f"a watcher that stops reading, SIGTERM: the door ended {seconds:.1f} s after it")
        h.check(seconds < END_WITHIN,
                f"watcher that stops reading: the door ended {seconds:.1f} s after SIGTERM")
        h.check(os.stat(call.drop_path).st_ino != inode, "the drop file was not written back")
    finally:
        if sock:
            sock.close()
        call.close()


def test(kivo, demo_dir):
    check_local_shell(kivo, demo_dir)
    check_watchers_shell(kivo, demo_dir)
    check_watcher_that_stops_reading(kivo, demo_dir)


if __name__ == "__main__":
    t.main(test)
