"""A headless node watched from another terminal: the door in FOSSIL mode on
a board's cooked pty with a scripted caller on the master, the watcher
(kivo --console 1) under tmux. The listing names the caller; the watcher
shows the title and the status rows; a second typing watcher is refused and
--view watches beside it; Up from the watcher gives 5 minutes that the
written-back door.sys shows; F10 starts a chat in which both sides' text
shows on both screens and ESC ends it; the viewer's terminal closing leaves
the call going; the caller hanging up ends the watcher with its reason and
removes the socket."""

import os
import re
import stat
import subprocess

import door_harness as h
import node_console as n
import tmux_session as t


def status_rows_shown(rows):
    return rows[23].startswith("1 (38400E) DANA WHITFIELD") and "HOME=Help" in rows[24]


def title_shown(rows):
    return ("B B S  K I V O   S Y S T E M" in rows[4]
            and "Quit to Harbour Lights" in rows[9])


def check_listing(call):
    listing = call.listing()
    h.check(listing.returncode == 0, f"listing exit {listing.returncode}: {listing.stderr}")
    lines = listing.stdout.splitlines()
    h.check(lines[0].split() == ["node", "caller", "minutes", "left", "seconds", "idle", "socket"],
            f"listing heading: {lines[0]!r}")
    # The watcher lists the user's other places too (other runs' doors).
    ours = [line for line in lines[1:] if line.endswith("  " + call.socket_path)]
    h.check(len(ours) == 1, f"listing: {listing.stdout!r}")
    line = ours[0]
    h.check(line[:6] == "   1  " and line[6:36].rstrip() == "DANA WHITFIELD"
            and line[36:50].strip() in ("60", "59") and re.fullmatch(r" +\d+", line[50:64])
            and line[64:] == "  " + call.socket_path,
            f"listing line: {line!r}")


def check_second_typist_refused(call):
    second = subprocess.run([call.kivo, "--console", call.socket_path], env=call.watcher_env(),
                            capture_output=True, text=True, timeout=h.TIMEOUT,
                            stdin=subprocess.DEVNULL)
    h.check(second.returncode == 1, f"second typing watcher: exit {second.returncode}")
    h.check("refused: node 1 already has a sysop typing; kivo --console 1 --view watches it"
            in second.stderr, f"second typing watcher: {second.stderr!r}")


def chat(call, watcher, viewer):
    caller = call.caller
    watcher.keys("F10")
    caller.expect(b"Sysop CHAT active at ", proc=call.proc)
    rows = watcher.wait_for("the chat screen", lambda r: r[0].startswith("Sysop CHAT active at"))
    h.check(all(not row.strip() for row in rows[1:23]), "chat screen not cleared")

    caller.send(b"hello sysop")
    watcher.wait_for("the caller's text", lambda r: r[2].rstrip() == "hello sysop")
    viewer.wait_for("the caller's text on --view", lambda r: r[2].rstrip() == "hello sysop")
    # The chat takes one key a pass, the caller's or the sysop's: a sysop key
    # that lands in the pass of the caller's ENTER is not part of the line.
    # So the sysop types once the caller's line has ended (its line break).
    n.expect_shown(caller, b"hello sysop", call.proc)
    caller.send(b"\r")
    caller.expect(b"\r\n", proc=call.proc)
    watcher.type("hi caller")
    n.expect_shown(caller, b"hi caller", call.proc)
    watcher.wait_for("the watcher's text", lambda r: r[3].rstrip() == "hi caller")

    watcher.keys("Escape")
    caller.expect(b"Sysop CHAT ended at ", proc=call.proc)
    n.expect_shown(caller, b"Press (ENTER) to Continue", call.proc)
    rows = watcher.wait_for("the continue prompt", lambda r: "Press (ENTER) to Continue" in r[22])
    caller.send(b"\r")
    n.expect_shown(caller, b"B B S  K I V O   S Y S T E M", call.proc)
    watcher.wait_for("the title back", title_shown)


def test(kivo, demo_dir):
    call = n.WatchedCall(kivo, demo_dir)
    watcher = viewer = None
    try:
        call.at_title()
        call.wait_socket()
        h.check(stat.S_IMODE(os.stat(call.console_dir).st_mode) == 0o700, "directory not 0700")
        h.check(stat.S_IMODE(os.stat(call.socket_path).st_mode) == 0o600, "socket not 0600")
        check_listing(call)

        status_file = os.path.join(call.work, "watcher-status")
        watcher = t.TmuxDoor(call.watcher_command(call.socket_path, status_file=status_file))
        rows = watcher.wait_for("the title and the status rows",
                                lambda r: title_shown(r) and status_rows_shown(r))
        h.check(rows[4][26:54] == "B B S  K I V O   S Y S T E M", f"title row: {rows[4]!r}")
        h.check(rows[24][70:73] in (" 60", " 59"), f"time left on row 25: {rows[24]!r}")

        check_second_typist_refused(call)
        viewer = t.TmuxDoor(call.watcher_command(call.socket_path, "--view", status_file=status_file + "-view"))
        viewer.wait_for("the title on --view", lambda r: title_shown(r) and status_rows_shown(r))

        watcher.keys("Up")
        watcher.wait_for("5 more minutes", lambda r: r[24][70:73] in (" 65", " 64"))

        chat(call, watcher, viewer)

        # The viewer's terminal closes: the call goes on, watched as before.
        viewer.close()
        viewer = None
        call.caller.send(b" ")
        call.caller.expect(b"to Quit", proc=call.proc)
        watcher.wait_for("page 1", lambda r: "[SPACE] to continue, [Q] to Quit" in r[22])

        code = call.hang_up()
        h.check(code == 0, f"door exit code {code}")
        watcher.wait_for("the reason", lambda r: "Node 1: the caller hung up." in r)
        h.check(n.wait_file(status_file) == "0", "watcher exit status")
        h.check(not os.path.exists(call.socket_path), "socket left behind")
        lines = h.drop_file_lines(call.drop_path)
        h.check(lines[18] in (b"65", b"64"), f"door.sys line 19 (time left): {lines[18]!r}")
    finally:
        for pane in (watcher, viewer):
            if pane:
                pane.close()
        call.close()


if __name__ == "__main__":
    t.main(test)
