"""The sysop's shell from a watcher: F5 in kivo --console 1 (under tmux)
runs the command interpreter on a pty that the door opens, relayed to the
watcher's terminal at its size, while the caller is told to wait; exit
brings the door's screen back on both sides. Ctrl-] in a second shell
detaches the watcher, which hangs the shell up, and the call goes on. The
watcher's terminal is left in the modes it had."""

import os
import shlex
import shutil
import tempfile

import door_harness as h
import node_console as n
import tmux_session as t

PROMPT = "node-shell$ "


def read(path):
    with open(path) as f:
        return f.read().strip()


def prompt_shown(rows):
    return any(row.startswith(PROMPT.rstrip()) for row in rows)


def start_shell(call, watcher):
    watcher.keys("F5")
    n.expect_shown(call.caller, b"Sysop has exited to DOS ...", call.proc)
    watcher.wait_for("the shell's prompt", prompt_shown)


def back_at_title(call, watcher):
    n.expect_shown(call.caller, b"I'm back. Thanks for waiting!", call.proc)
    n.expect_shown(call.caller, b"Press (ENTER) to Continue", call.proc)
    call.caller.send(b"\r")
    n.expect_shown(call.caller, b"B B S  K I V O   S Y S T E M", call.proc)


def test(kivo, demo_dir):
    # The door's shell prompts with a prompt of its own, for the superuser
    # too (an interactive sh takes PS1 from the file ENV names).
    rc_dir = tempfile.mkdtemp(prefix="kivo-shellrc-")
    shell_rc = os.path.join(rc_dir, "shellrc")
    with open(shell_rc, "w") as f:
        f.write(f"PS1={shlex.quote(PROMPT)}\n")
    call = None
    watcher = None
    try:
        call = n.WatchedCall(kivo, demo_dir, extra_env={"COMSPEC": "/bin/sh", "ENV": shell_rc})
        call.at_title()
        call.wait_socket()
        status_file = os.path.join(call.work, "watcher-status")
        modes = {name: os.path.join(call.work, f"stty-{name}") for name in ("before", "after")}
        command = (f"stty -g > {shlex.quote(modes['before'])}; "
                   + call.watcher_command(call.socket_path, status_file=status_file).replace(
                       "; sleep 600", f"; stty -g > {shlex.quote(modes['after'])}; sleep 600"))
        watcher = t.TmuxDoor(command)
        watcher.wait_for("the title", lambda r: "B B S  K I V O   S Y S T E M" in r[4])

        start_shell(call, watcher)
        watcher.type("echo shell-$((6 * 7)) on $(tty) at $(stty size)")
        watcher.keys("Enter")
        rows = watcher.wait_for("echo in the shell",
                                lambda r: any(row.startswith("shell-42 on ") for row in r))
        line = next(row for row in rows if row.startswith("shell-42 on "))
        h.check(line.endswith(" at 25 80"), f"the shell's terminal size: {line!r}")
        h.check(f" on {call.caller.slave_name()} " not in line, "the shell is on the caller's line")
        watcher.type("exit")
        watcher.keys("Enter")
        back_at_title(call, watcher)
        watcher.wait_for("the title back", lambda r: "B B S  K I V O   S Y S T E M" in r[4])

        start_shell(call, watcher)
        watcher.keys("C-]")
        watcher.wait_for("the watcher detached", lambda r: any(
            row.startswith("Node 1: detached; the call goes on.") for row in r))
        back_at_title(call, watcher)
        h.check(n.wait_file(status_file) == "0", "watcher exit status")
        h.check(read(modes["after"]) == read(modes["before"]),
                f"watcher's terminal modes after {read(modes['after'])!r}, "
                f"before {read(modes['before'])!r}")

        call.caller.send(b"q")
        h.check(h.wait_exit(call.proc) == 0, "door exit code")
        h.check(not os.path.exists(call.socket_path), "socket left behind")
    finally:
        if watcher:
            watcher.close()
        if call:
            call.close()
        shutil.rmtree(rc_dir, ignore_errors=True)


if __name__ == "__main__":
    t.main(test)
