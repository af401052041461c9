"""`kivo` typed alone at a shell: the banner with its configuration error,
exit code 0, and then a line on the terminal that says what to type. The
line goes to standard error only when that is a terminal, so a board's log
of the door's error stream never gets it."""

import os
import shlex
import shutil

import door_harness as h
import tmux_session as t

USAGE = "usage: kivo CONFIG [options]; kivo --help"


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    status_file = os.path.join(work, "exit-status")
    errors_file = os.path.join(work, "errors")
    q = shlex.quote
    command = (f"cd {q(door_dir)} && {q(kivo)}; echo $? > {q(status_file)}; "
               f"{q(kivo)} 2> {q(errors_file)}; echo done; sleep 60")
    door = t.TmuxDoor(command)
    try:
        door.wait_for("the configuration error", lambda r: any(
            "No Configuration file has been specified!" in row for row in r))
        door.wait_for("the usage line", lambda r: any(USAGE in row for row in r))
        door.wait_for("the second run's end", lambda r: any(row == "done" for row in r))
        with open(status_file) as f:
            h.check(f.read().strip() == "0", "exit code of the bare kivo")
        with open(errors_file) as f:
            errors = f.read()
        h.check(USAGE not in errors, f"usage line written to a file: {errors!r}")
        h.check(sum(USAGE in row for row in door.screen()) == 1,
                "usage line shown for the run whose errors went to a file")
    finally:
        door.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    t.main(test)
