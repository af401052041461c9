"""The mistakes a sysop makes setting the door up on a board, each run as a
board runs the door (its own session, the caller's cooked pty as standard
input, output and controlling terminal, /FD): an unset PCBDIR, a board's
placeholder passed on unexpanded ({dropFilePath}, or "undefined" from a
script), a drop-file name of no known format, a DOOR.SYS that is not there.
Each ends with exit code 0 and leaves one line in JMBLIN.ERR that names the
path and what is wrong with it, and the caller reads a one-line notice
before the door returns."""

import concurrent.futures
import os
import re
import sys

import door_harness as h

NOTICE = b"\r\nSorry, the door stopped on an error; the sysop has been told.\r\n"

# name, configuration line 1, PCBDIR ("@" for the node directory; None:
# unset), what the error line says after the trap form's time.
MISTAKES = [
    ("PCBDIR unset", "%PCBDIR%", None,
     '"": not the name of a drop file the door knows (configured as "%PCBDIR%"; PCBDIR is not set)'),
    ("placeholder left", "%PCBDIR%", "{dropFilePath}",
     '{dropFilePath}: not the name of a drop file the door knows (configured as "%PCBDIR%"; '
     'PCBDIR is "{dropFilePath}", a placeholder the board did not expand)'),
    ("undefined", "%PCBDIR%", "undefined",
     'undefined: not the name of a drop file the door knows (configured as "%PCBDIR%"; '
     'PCBDIR is "undefined", a placeholder the board did not expand)'),
    ("no known ending", "%PCBDIR%", "@/chain.txt",
     '@/chain.txt: not the name of a drop file the door knows (configured as "%PCBDIR%")'),
    ("door.sys missing", "%PCBDIR%", "@/door.sys",
     '@/door.sys: No such file or directory (configured as "%PCBDIR%")'),
]


def one_mistake(kivo, demo_dir, name, line1, pcbdir, detail):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    node_dir = os.path.join(work, "node1")
    os.mkdir(node_dir)
    proc = None
    try:
        with open(os.path.join(door_dir, "kivo.cfg"), "w") as f:
            f.write(f"{line1}\nHarbour Lights\nMax\nHolloway\n")
        env = dict(os.environ)
        env.pop("PCBDIR", None)
        if pcbdir is not None:
            env["PCBDIR"] = pcbdir.replace("@", node_dir)
        proc = h.start_board_door(kivo, door_dir, ["kivo.cfg", "/FD"], caller, env=env,
                                  stderr_path=os.path.join(work, "stderr.txt"))
        caller.expect(NOTICE, proc=proc)
        code = h.wait_exit(proc)
        h.check(code == 0, f"{name}: exit code {code}")
        with open(os.path.join(door_dir, "JMBLIN.ERR"), "rb") as f:
            lines = f.read().split(b"\r\n")
        h.check(len(lines) == 2 and lines[1] == b"", f"{name}: error file {lines!r}")
        line = lines[0].decode("latin-1")
        want = detail.replace("@", node_dir)
        h.check(re.fullmatch(r"Jambline: ERROR #  (53|64)  in Line (21|30)  ON \d\d-\d\d-\d{4} "
                             r"AT \d\d:\d\d:\d\d: " + re.escape(want), line) is not None,
                f"{name}: error line {line!r}, wanted it to end {want!r}")
    finally:
        h.end_call(proc, caller, work)


def test(kivo, demo_dir):
    with concurrent.futures.ThreadPoolExecutor(max_workers=5) as pool:
        futures = [pool.submit(one_mistake, kivo, demo_dir, *m) for m in MISTAKES]
        failures = [str(f.exception()) for f in futures if f.exception() is not None]
    h.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    sys.exit(h.main(test))
