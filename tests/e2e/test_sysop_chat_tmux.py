"""A sysop chat from the console under tmux: F10 pressed as the terminal
sends it, a line typed, ESC, ENTER at the continue prompt, and the title
screen back as it was."""

import os
import re
import shutil

import door_harness as h
import tmux_session as t


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    status_file = os.path.join(work, "exit-status")
    door = t.TmuxDoor(t.door_command(kivo, door_dir, status_file))
    try:
        title = door.wait_for("the title screen and the status rows",
                              lambda r: t.title_shown(r) and t.status_shown(r))

        door.keys("F10")
        rows = door.wait_for("the chat screen", lambda r: r[0].startswith("Sysop CHAT active at"))
        h.check(re.fullmatch(r"Sysop CHAT active at \d\d:\d\d *", rows[0]), f"row 1: {rows[0]!r}")
        h.check(all(not row.strip() for row in rows[1:23]), "chat screen not cleared")

        door.type("hello from the sysop")
        door.keys("Enter")
        door.wait_for("the chat line", lambda r: r[2].rstrip() == "hello from the sysop")

        door.keys("Escape")
        rows = door.wait_for("the continue prompt",
                             lambda r: "Press (ENTER) to Continue" in r[22])
        ended = [row for row in rows if row.startswith("Sysop CHAT ended at")]
        h.check(len(ended) == 1, "no end-of-chat line:\n" + "\n".join(rows))
        h.check("HOME=Help" in rows[24], f"status row 25: {rows[24]!r}")

        door.keys("Enter")
        rows = door.wait_for("the title screen back", t.title_shown)
        h.check(rows[:23] == title[:23],
                "title screen not as before:\n" + "\n".join(rows[:23]))
        rows = door.wait_for("the status rows back", t.status_shown)

        # The title's key wait goes on.
        t.quit_from_title(door, status_file)
    finally:
        door.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    t.main(test)
