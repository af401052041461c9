"""The local run, and a watcher of a headless node, on a terminal smaller
than the PC screen's 80 x 25: the view says so once, over its first row,
and then shows the rows that fit, so a sysop on a 24-row terminal learns why
the status row with the time left and the clock is missing instead of never
seeing it."""

import os
import shutil

import door_harness as h
import node_console as n
import tmux_session as t

NOTE = "Terminal 80x24, smaller than 80x25: row 25 not shown"


def local_view(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    status_file = os.path.join(work, "exit-status")
    door = t.TmuxDoor(t.door_command(kivo, door_dir, status_file), rows=24)
    try:
        rows = door.wait_for("the note over the title screen",
                             lambda r: r[0].startswith(NOTE) and t.title_shown(r + [""]))
        # The rows that fit stay the door's while the note is up.
        h.check(rows[4][26:54] == "B B S  K I V O   S Y S T E M", f"title row: {rows[4]!r}")
        rows = door.wait_for("row 1 back and the status row 24",
                             lambda r: NOTE not in r[0]
                             and r[23].startswith("1 (LOCAL) SysOp"), timeout=15)
        h.check(rows[0].strip() == "", f"row 1 after the note: {rows[0]!r}")
        # Once: a page later the note does not come back.
        door.keys("Space")
        rows = door.wait_for("page 1", lambda r: "WELCOME TO THE BBS KIVO SLIDE-SHOW" in r[1])
        h.check(NOTE not in "\n".join(rows), "the note came back on a page")
        door.keys("q")
        door.wait_for("the title screen again", lambda r: t.title_shown(r + [""]))
        t.quit_from_title(door, status_file)
    finally:
        door.close()
        shutil.rmtree(work, ignore_errors=True)


def watcher(kivo, demo_dir):
    call = n.WatchedCall(kivo, demo_dir)
    pane = None
    note = "Terminal 70x20, smaller than 80x25: rows 21-25, cols 71-80 not shown"
    try:
        call.at_title()
        call.wait_socket()
        status_file = os.path.join(call.work, "watcher-status")
        pane = t.TmuxDoor(call.watcher_command("1", "--view", status_file=status_file),
                          rows=20, cols=70)
        rows = pane.wait_for("the note in the watcher's first line",
                             lambda r: r[0].rstrip() == note)
        h.check(rows[4][26:54] == "B B S  K I V O   S Y S T E M", f"title row: {rows[4]!r}")
        pane.wait_for("row 1 back", lambda r: not r[0].strip(), timeout=15)
    finally:
        if pane:
            pane.close()
        call.close()


def test(kivo, demo_dir):
    local_view(kivo, demo_dir)
    watcher(kivo, demo_dir)


if __name__ == "__main__":
    t.main(test)
