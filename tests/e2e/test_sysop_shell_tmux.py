"""The sysop shell from the console under tmux: F5 starts the command
interpreter on the sysop's terminal in the terminal's own modes, echo works
in it, exit returns to the door with its screen redrawn, and the terminal's
modes are the same before the door, in the shell and after the door."""

import os
import shlex
import shutil

import door_harness as h
import tmux_session as t

PROMPT = "kivo-shell$ "


def read(path):
    with open(path) as f:
        return f.read().strip()


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    status_file = os.path.join(work, "exit-status")
    modes = {name: os.path.join(work, f"stty-{name}") for name in ("before", "during", "after")}
    # The shell prompts with a prompt of its own, for the superuser too
    # (an interactive sh takes PS1 from the file ENV names).
    shell_rc = os.path.join(work, "shellrc")
    with open(shell_rc, "w") as f:
        f.write(f"PS1={shlex.quote(PROMPT)}\n")
    env = dict(os.environ)
    env["COMSPEC"] = "/bin/sh"
    env["ENV"] = shell_rc
    door = t.TmuxDoor(t.door_command(kivo, door_dir, status_file,
                                     before=f"stty -g > {shlex.quote(modes['before'])}",
                                     after=f"stty -g > {shlex.quote(modes['after'])}"),
                      env=env)
    try:
        title = door.wait_for("the title screen and the status rows",
                              lambda r: t.title_shown(r) and t.status_shown(r))

        door.keys("F5")
        # The pane is read without trailing blanks.
        door.wait_for("the shell's prompt", lambda r: any(row.startswith(PROMPT.rstrip()) for row in r))
        door.type("echo shell-$((6 * 7))")
        door.keys("Enter")
        door.wait_for("echo in the shell", lambda r: any(row == "shell-42" for row in r))
        door.type(f"stty -g > {shlex.quote(modes['during'])}")
        door.keys("Enter")
        door.type("exit")
        door.keys("Enter")

        rows = door.wait_for("the door back",
                             lambda r: "Press (ENTER) to Continue" in r[22])
        h.check(rows[2].strip() == "I'm back. Thanks for waiting!", f"row 3: {rows[2]!r}")
        h.check("HOME=Help" in rows[24], f"status row 25: {rows[24]!r}")

        door.keys("Enter")
        rows = door.wait_for("the title screen back", t.title_shown)
        h.check(rows[:23] == title[:23],
                "title screen not as before:\n" + "\n".join(rows[:23]))
        door.wait_for("the status rows back", t.status_shown)

        t.quit_from_title(door, status_file)
        h.check(os.path.exists(modes["after"]), "no terminal modes noted after the door")
        h.check(read(modes["during"]) == read(modes["before"]),
                f"modes in the shell {read(modes['during'])!r}, "
                f"before the door {read(modes['before'])!r}")
        h.check(read(modes["after"]) == read(modes["before"]),
                f"modes after the door {read(modes['after'])!r}, "
                f"before the door {read(modes['before'])!r}")
    finally:
        door.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    t.main(test)
