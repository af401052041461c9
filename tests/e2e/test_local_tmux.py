"""The local run as a sysop types it at the console, inside a private tmux
server: the title screen and the status rows, a page and its prompt, and Q,
Q to leave."""

import os
import shutil

import door_harness as h
import tmux_session as t


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    status_file = os.path.join(work, "exit-status")
    door = t.TmuxDoor(t.door_command(kivo, door_dir, status_file))
    try:
        rows = door.wait_for("the title screen", t.title_shown)
        h.check(rows[4][26:54] == "B B S  K I V O   S Y S T E M", f"title row: {rows[4]!r}")
        h.check(rows[5][34:45] == "Version 1.0", f"version row: {rows[5]!r}")
        h.check("[Space Bar]  To continue" in rows[8], f"row 9: {rows[8]!r}")
        h.check("[Q]  Quit to Local" in rows[9], f"row 10: {rows[9]!r}")
        rows = door.wait_for("the status rows", t.status_shown)
        h.check("BBS Kivov1.0" in rows[23], f"status row 24: {rows[23]!r}")

        door.keys("Space")
        rows = door.wait_for("page 1 and its prompt",
                             lambda r: "[SPACE] to continue, [Q] to Quit" in r[22]
                             and "WELCOME TO THE BBS KIVO SLIDE-SHOW" in r[1])
        h.check(rows[22][24:56] == "[SPACE] to continue, [Q] to Quit",
                f"prompt row: {rows[22]!r}")

        door.keys("q")
        door.wait_for("the title screen again", t.title_shown)
        t.quit_from_title(door, status_file)

        with open(os.path.join(door_dir, "BBSKIVO.LOG"), "rb") as f:
            log = f.read().split(b"\r\n")
        h.check(log[0] == b"            BBS KIVO LOG", f"log header {log[0]!r}")
        h.check(log[1].startswith(b"SysOp read to screen  1  on "), f"log line {log[1]!r}")
    finally:
        door.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    t.main(test)
