"""A caller of a PCBOARD.SYS board in FOSSIL mode: the board's node
directory holds pcboard.sys and pcboard.dat (LF-only, lower-case names, as a
Linux board keeps them), pcboard.dat names the users file and the caller log
DOS style. The caller reads a page and leaves with Q twice; afterwards the
caller's users-file record and pcboard.sys are checked field by field, and
every byte the door does not own is as the board wrote it."""

import os
import shutil
import struct
import sys
import time

import door_harness as h

USER_RECORD = 2
NODE = 3
TIME_LEFT = 60
MINUTES_BEFORE = 10  # the caller logged on this long before the door started


def filler(length, seed):
    """Bytes between the fields that no field writer produces."""
    return bytearray(0x80 + (seed + i * 37) % 0x7F for i in range(length))


def put_text(record, offset, width, text):
    record[offset:offset + width] = text.ljust(width)[:width]


def put16(record, offset, value):
    record[offset:offset + 2] = struct.pack("<h", value)


def pcboard_sys(login_minute):
    r = filler(128, 11)
    for offset, switch in ((0, b"-1"), (2, b" 0"), (4, b"-1"), (6, b" 0")):
        put_text(r, offset, 2, switch)
    put_text(r, 8, 1, b" ")
    put_text(r, 9, 2, b"-1")
    put_text(r, 11, 1, b"Y")
    put_text(r, 12, 1, b"C")
    put_text(r, 13, 5, b"38400")
    put_text(r, 18, 5, b"33600")
    put16(r, 23, USER_RECORD)
    put_text(r, 25, 15, b"DANA")
    put_text(r, 40, 12, b"SECRET")
    put16(r, 52, login_minute)
    # The minutes used as the board last counted them; the door writes back
    # its own count since the logon, which shows that it wrote the record.
    put16(r, 54, 0)
    put_text(r, 56, 5, b"%02d:%02d" % divmod(login_minute, 60))
    put16(r, 61, 90)
    put16(r, 63, 50)
    put_text(r, 65, 1, b"1")
    put_text(r, 80, 4, b".SP")
    put_text(r, 84, 25, b"DANA WHITFIELD")
    put16(r, 109, TIME_LEFT)
    r[111] = NODE
    put_text(r, 125, 1, b"1")
    return bytes(r)


def user_record(seed, name):
    r = filler(400, seed)
    put_text(r, 0, 25, name)
    put_text(r, 25, 24, b"HARBOUR TOWN, ME")
    put_text(r, 61, 13, b"207-555-0101")
    put_text(r, 74, 13, b"207-555-0100")
    put_text(r, 87, 6, b"941220")
    put_text(r, 98, 1, b"N")
    put_text(r, 99, 1, b"Z")
    put_text(r, 101, 6, b"941219")
    r[107] = 110
    put16(r, 108, 42)
    r[110] = 23
    put16(r, 111, 5)
    put16(r, 113, 120)
    put_text(r, 123, 30, b"Reads every slide")
    put16(r, 183, 17)
    put_text(r, 185, 6, b"951231")
    return bytes(r)


def pcboard_dat():
    lines = [b"setting %d" % n for n in range(1, 126)]
    lines[28] = b"..\\BBS\\MAIN\\USERS"   # line 29
    lines[29] = b"..\\BBS\\MAIN\\CALLER"  # line 30
    lines[77] = b"-1"                      # line 78
    return b"\n".join(lines) + b"\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def field16(record, offset):
    return struct.unpack_from("<h", record, offset)[0]


def check_only_changed(name, after, before, owned):
    """Every byte outside the owned (offset, width) ranges is as it was."""
    h.check(len(after) == len(before), f"{name}: {len(after)} bytes, was {len(before)}")
    inside = set()
    for offset, width in owned:
        inside.update(range(offset, offset + width))
    for i, (a, b) in enumerate(zip(after, before)):
        if i not in inside:
            h.check(a == b, f"{name}: byte {i} is {a:#x}, the board wrote {b:#x}")


def test(kivo, demo_dir):
    caller = h.PtyCaller(raw=False)
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        now = time.localtime()
        login_minute = (now.tm_hour * 60 + now.tm_min - MINUTES_BEFORE) % 1440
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
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        caller.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
