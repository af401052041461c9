"""One short call of the real door started from a drop file as a board on
Linux writes it (lower-case name, LF-only lines), over a pty as the board's
forkpty hands it over: cooked, the door's controlling terminal, its standard
input and output, with /FD. The caller answers the ANSI probe, reads the
first page, and leaves with Q and Q."""

import os
import shutil

import door_harness as h

BBS_NAME = b"Harbour Lights"


def lf_lines(lines):
    """Lines as a board on Linux writes them: each ended by a lone LF."""
    return b"".join(line + b"\n" for line in lines)


def checked_call(kivo, demo_dir, files, config_lines, check_files, asked_for_colour=False):
    """Runs the call in a private copy of the demo whose DOOR.SYS is replaced
    by `files` (path in the door's directory -> bytes) and whose kivo.cfg
    holds config_lines; checks exit code 0, then check_files(door directory).
    When the drop file says nothing of colour (asked_for_colour), the caller
    answers the door's colour question with Y. The copy is removed at the
    end, whatever happened."""
    work, door_dir = h.copy_demo(demo_dir)
    try:
        os.remove(os.path.join(door_dir, "DOOR.SYS"))
        for name, content in files.items():
            path = os.path.join(door_dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        with open(os.path.join(door_dir, "kivo.cfg"), "wb") as f:
            f.write(lf_lines(config_lines))
        code = _call(kivo, work, door_dir, asked_for_colour)
        h.check(code == 0, f"exit code {code}")
        check_files(door_dir)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _call(kivo, work, door_dir, asked_for_colour):
    first_page = h.demo_pages(door_dir)[0]
    stderr_path = os.path.join(work, "stderr.txt")
    caller = h.PtyCaller(raw=False)
    door = None
    try:
        door = h.start_board_door(kivo, door_dir, ["kivo.cfg", "/FD"], caller,
                                  stderr_path=stderr_path)
        caller.expect(h.PROBE, proc=door)
        h.check_board_door(door)
        caller.send(h.PROBE_ANSWER)
        if asked_for_colour:
            caller.expect(b"Type Y to switch to Color", proc=door)
            # The key wait's empty prompt, without colour yet.
            caller.expect(b"\x1b[1;1f\x1b[0m", proc=door)
            caller.send(b"Y")
            caller.expect(h.TITLE, proc=door)
            caller.expect(b"Quit to " + BBS_NAME, proc=door)
        else:
            caller.expect(h.title_screen(BBS_NAME), proc=door)
        caller.press(b" ", proc=door)
        caller.expect(first_page, proc=door)
        caller.expect(b"to Quit", proc=door)
        caller.press(b"Q", proc=door)
        caller.expect(h.TITLE, proc=door)
        caller.press(b"q", proc=door)
        caller.expect(b"Thank you for using ", proc=door)
        code = h.wait_exit(door)
        caller.drain()
        return code
    except BaseException:
        if door is not None and door.poll() is None:
            door.kill()
            door.wait()
        if os.path.exists(stderr_path):
            with open(stderr_path, "rb") as f:
                err = f.read()
            if err:
                print(f"door's stderr: {err!r}")
        raise
    finally:
        caller.close()


def check_read_by(door_dir, caller_name):
    """The reader log names the caller the drop file gave, who stopped at
    page 1; nothing went to the error file."""
    with open(os.path.join(door_dir, "BBSKIVO.LOG"), "rb") as f:
        lines = f.read().split(b"\r\n")
    h.check(len(lines) == 3 and lines[2] == b"", f"reader log: {lines!r}")
    h.check(lines[1].startswith(caller_name + b" read to screen  1  on "),
            f"reader log line: {lines[1]!r}")
    h.check(not os.path.exists(os.path.join(door_dir, "JMBLIN.ERR")), "an error was reported")


def check_written_back(path, read_lines, changing, added=()):
    """The drop file written back whole with CR LF: the lines as read, then
    the lines the door adds (`added`); a line in `changing` (1-based) may
    instead hold any of the values given for it, which a call of seconds
    can leave (the time left, or one minute less when a minute boundary
    passed)."""
    written = h.drop_file_lines(path)
    expected = list(read_lines) + list(added)
    h.check(len(written) == len(expected),
            f"{path} written back with {len(written)} lines: {written!r}")
    for n, (was, now) in enumerate(zip(expected, written), start=1):
        allowed = changing.get(n, (was,))
        h.check(now in allowed, f"{path}: line {n} written back as {now!r}, expected "
                + " or ".join(repr(a) for a in allowed))


def minutes_left(minutes):
    """The values a time-left line may take after a call of seconds."""
    return (str(minutes).encode(), str(minutes - 1).encode())


def check_untouched(path, content, dir_names):
    """The file is byte for byte as the board wrote it, and nothing else
    was left beside it."""
    with open(path, "rb") as f:
        h.check(f.read() == content, f"{path} was rewritten")
    names = sorted(os.listdir(os.path.dirname(path)))
    h.check(names == sorted(dir_names), f"files left beside {path}: {names}")
