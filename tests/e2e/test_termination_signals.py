"""A board hanging up (SIGHUP, then SIGTERM) or a sysop stopping the node
(SIGTERM, SIGINT, SIGQUIT) at the title or in the middle of a page, in FOSSIL
and UART mode: each ends the call the quiet way, exit code 0, door.sys written
back, and the caller's pty left with the settings and file status flags it
had before the call. The pty is cooked, as a board hands it over; in FOSSIL
mode it is the door's controlling terminal."""

import concurrent.futures
import os
import signal
import subprocess
import sys
import time

import door_harness as h

SIGNALS = [
    ("SIGTERM", [signal.SIGTERM]),
    ("SIGINT", [signal.SIGINT]),
    ("SIGQUIT", [signal.SIGQUIT]),
    ("SIGHUP then SIGTERM", [signal.SIGHUP, signal.SIGTERM]),
]


def start(kivo, mode, door_dir, caller, stderr_path):
    if mode == "FOSSIL":
        return h.start_board_door(kivo, door_dir, ["kivo.cfg", "/FD"], caller,
                                  stderr_path=stderr_path)
    env = dict(os.environ)
    env["COM1"] = caller.slave_name()
    return h.start_door(kivo, door_dir, ["kivo.cfg"], subprocess.DEVNULL, subprocess.DEVNULL,
                        env, stderr_path)


def one_call(kivo, demo_dir, mode, where, name, signals):
    label = f"{mode}, {name} {where}"
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        drop_path = h.write_board_drop_file(door_dir)
        before = h.line_state(caller.slave)
        proc = start(kivo, mode, door_dir, caller, os.path.join(work, "stderr.txt"))
        caller.expect(h.PROBE, proc=proc)
        if mode == "FOSSIL":
            h.check_board_door(proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(b"Quit to Harbour Lights", proc=proc)
        if where == "mid-page":
            caller.press(b" ", proc=proc)
            page = h.demo_pages(door_dir)[0]
            caller.expect(page[:min(len(page), 120)], proc=proc)
        else:
            caller.expect(h.KEY_WAIT, proc=proc)
        for i, sig in enumerate(signals):
            if i:
                time.sleep(0.2)
            proc.send_signal(sig)
        code = h.wait_exit(proc)
        caller.drain(0.1)
        h.check(code == 0, f"{label}: exit code {code}")

        with open(drop_path, "rb") as f:
            data = f.read()
        # The board's LF-only file comes back in the door's CR LF lines.
        h.check(data.endswith(b"\r\n"), f"{label}: door.sys not written back: {data[:80]!r}")
        lines = h.drop_file_lines(drop_path)
        h.check(len(lines) == 52, f"{label}: door.sys written back with {len(lines)} lines")
        h.check(lines[9] == b"DANA WHITFIELD", f"{label}: door.sys line 10 {lines[9]!r}")
        h.check(lines[18] in (b"60", b"59"), f"{label}: door.sys line 19 {lines[18]!r}")

        after = h.line_state(caller.slave)
        h.check(after[0] == before[0], f"{label}: pty settings {after[0]} not as before {before[0]}")
        h.check(after[1] == before[1],
                f"{label}: file status flags {after[1]:#o} not as before {before[1]:#o}")
    finally:
        h.end_call(proc, caller, work)


def test(kivo, demo_dir):
    # The calls are independent and mostly wait on the door: a few at once.
    calls = [(mode, where, name, signals)
             for mode in ("FOSSIL", "UART")
             for where in ("at the title", "mid-page")
             for name, signals in SIGNALS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        futures = [pool.submit(one_call, kivo, demo_dir, *call) for call in calls]
        failures = [str(f.exception()) for f in futures if f.exception() is not None]
    h.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    sys.exit(h.main(test))
