"""A caller of a PCBOARD.SYS board in FOSSIL mode: the board's node
directory holds pcboard.sys and pcboard.dat (LF-only, lower-case names, as a
Linux board keeps them), pcboard.dat names the users file and the caller log
DOS style. The caller reads a page and leaves with Q twice; afterwards the
caller's users-file record and pcboard.sys are checked field by field, and
every byte the door does not own is as the board wrote it."""

import os
import sys

import door_harness as h
from pcboard_node import TIME_LEFT, check_only_changed, field16, login_minute_before, pcboard_dat, \
    pcboard_sys, read, user_record, write

MINUTES_BEFORE = 10  # the caller logged on this long before the door started


def test(kivo, demo_dir):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        login_minute = login_minute_before(MINUTES_BEFORE)
        node_dir = os.path.join(work, "bbs", "node3")
        users_path = os.path.join(work, "bbs", "main", "users")
        pcb_path = os.path.join(node_dir, "pcboard.sys")
        pcb_before = pcboard_sys(login_minute)
        users_before = (user_record(5, b"ANOTHER CALLER") + user_record(23, b"DANA WHITFIELD")
                        + user_record(77, b"A THIRD CALLER"))
        write(pcb_path, pcb_before)
        write(os.path.join(node_dir, "pcboard.dat"), pcboard_dat())
        write(users_path, users_before)
        write(os.path.join(door_dir, "pcb.cfg"),
              b"..\\bbs\\node3\\pcboard.sys\nHarbour Lights\nJane\nSysop\n")
        users_inode = os.stat(users_path).st_ino
        pcb_inode = os.stat(pcb_path).st_ino

        proc = h.start_board_door(kivo, door_dir, ["pcb.cfg", "/FD"], caller,
                                  stderr_path=os.path.join(work, "stderr.txt"))
        caller.expect(h.PROBE, proc=proc)
        h.check_board_door(proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(h.title_screen(b"Harbour Lights"), proc=proc)
        page = h.demo_pages(door_dir)[0]
        caller.press(b" ", proc=proc)
        caller.expect(page, proc=proc)
        caller.expect(h.PAGE_PROMPT, proc=proc)
        caller.expect(b"to Quit", proc=proc)
        caller.press(b"Q", proc=proc)
        caller.expect(h.TITLE, proc=proc)
        caller.press(b"q", proc=proc)
        caller.expect(b"Thank you for using ", proc=proc)
        code = h.wait_exit(proc)
        h.check(code == 0, f"exit code {code}")
        errors = os.path.join(door_dir, "JMBLIN.ERR")
        if os.path.exists(errors):
            raise h.Failure(f"the door reported an error: {read(errors)!r}")

        # The users file: the caller's record rewritten in place; its fields
        # hold what was read (the call changed none of them), so the whole
        # file is as the board wrote it.
        users_after = read(users_path)
        h.check(os.stat(users_path).st_ino == users_inode, "the users file was replaced")
        record = users_after[400:800]
        h.check(record[25:49] == b"HARBOUR TOWN, ME".ljust(24), f"city {record[25:49]!r}")
        h.check(record[61:74] == b"207-555-0101".ljust(13), f"data phone {record[61:74]!r}")
        h.check(record[74:87] == b"207-555-0100".ljust(13), f"home phone {record[74:87]!r}")
        h.check(record[87:93] == b"941220", f"last date on {record[87:93]!r}")
        h.check(record[98:100] == b"NZ", f"expert and protocol {record[98:100]!r}")
        h.check(record[101:107] == b"941219", f"last scan {record[101:107]!r}")
        h.check(record[107] == 110, f"security level {record[107]}")
        h.check(field16(record, 108) == 42, f"times on {field16(record, 108)}")
        h.check(record[110] == 23, f"page length {record[110]}")
        h.check(field16(record, 111) == 5 and field16(record, 113) == 120, "uploads, downloads")
        h.check(record[123:153] == b"Reads every slide".ljust(30), f"comment {record[123:153]!r}")
        h.check(record[185:191] == b"951231", f"expiry {record[185:191]!r}")
        check_only_changed("users file", users_after, users_before, [])

        # PCBOARD.SYS: the switches, marks and allowance as read, the
        # minutes used since the logon and the minutes left now.
        pcb_after = read(pcb_path)
        h.check(os.stat(pcb_path).st_ino == pcb_inode, "pcboard.sys was replaced")
        h.check(pcb_after[0:8] == b"-1 0-1 0", f"switches {pcb_after[0:8]!r}")
        h.check(pcb_after[8:9] == b" ", f"sysop mark {pcb_after[8:9]!r}")
        h.check(pcb_after[11:13] == b"YC", f"graphics and node chat {pcb_after[11:13]!r}")
        h.check(field16(pcb_after, 63) == 50, f"download K {field16(pcb_after, 63)}")
        h.check(pcb_after[80:84] == b".SP ", f"language {pcb_after[80:84]!r}")
        used = field16(pcb_after, 54)
        h.check(used in (MINUTES_BEFORE, MINUTES_BEFORE + 1), f"minutes used {used}")
        left = field16(pcb_after, 109)
        h.check(left in (TIME_LEFT, TIME_LEFT - 1), f"minutes left {left}")
        check_only_changed("pcboard.sys", pcb_after, pcb_before, [(54, 2), (109, 2)])

        # No log-off, so no caller-log entry.
        h.check(not os.path.exists(os.path.join(work, "bbs", "main", "CALLER3")),
                "a caller-log entry without a log-off")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
