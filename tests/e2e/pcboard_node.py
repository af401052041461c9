"""A node of a PCBOARD.SYS board as the end-to-end tests lay it out: the
records of pcboard.sys, the users file and users.sys made byte by byte (the
bytes between the fields a pattern that no field writer produces, so a
stray write shows), pcboard.dat naming the users file and the caller log
DOS style, and the checks of what a write-back may change."""

import os
import struct
import time

import door_harness as h

TIME_LEFT = 60


def filler(length, seed):
    """Bytes between the fields that no field writer produces."""
    return bytearray(0x80 + (seed + i * 37) % 0x7F for i in range(length))


def put_text(record, offset, width, text):
    record[offset:offset + width] = text.ljust(width)[:width]


def put16(record, offset, value):
    record[offset:offset + 2] = struct.pack("<h", value)


def field16(record, offset):
    return struct.unpack_from("<h", record, offset)[0]


def pcboard_sys(login_minute, user_record=2, node=3, name=b"DANA WHITFIELD", speed=b"33600"):
    r = filler(128, 11)
    for offset, switch in ((0, b"-1"), (2, b" 0"), (4, b"-1"), (6, b" 0")):
        put_text(r, offset, 2, switch)
    put_text(r, 8, 1, b" ")
    put_text(r, 9, 2, b"-1")
    put_text(r, 11, 1, b"Y")
    put_text(r, 12, 1, b"C")
    put_text(r, 13, 5, b"38400")
    put_text(r, 18, 5, speed)
    put16(r, 23, user_record)
    put_text(r, 25, 15, name.split(b" ")[0])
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
    put_text(r, 84, 25, name)
    put16(r, 109, TIME_LEFT)
    r[111] = node
    put_text(r, 125, 1, b"1")
    return bytes(r)


def user_record(seed, name, city=b"HARBOUR TOWN, ME"):
    r = filler(400, seed)
    put_text(r, 0, 25, name)
    put_text(r, 25, 24, city)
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


def put32(record, offset, value):
    record[offset:offset + 4] = struct.pack("<i", value)


def users_sys(city=b"SHELBYVILLE, IL", comment=b"Likes slide shows"):
    """The short (258-byte, version 1499) USERS.SYS of the caller, its text
    fields NUL-padded as some boards leave them."""
    r = filler(258, 41)

    def nul_text(offset, width, text):
        r[offset:offset + width] = text + b"\0" * (width - len(text))

    put16(r, 0, 1499)
    r[39] = 0
    nul_text(40, 26, b"DANA WHITFIELD")
    nul_text(66, 25, city)
    nul_text(91, 13, b"SECRET")
    put_text(r, 104, 14, b"207-555-0199")
    put_text(r, 118, 14, b"207-555-0198")
    put16(r, 132, 34000 - 65536)
    put_text(r, 134, 6, b"09:15 ")
    r[140] = 1
    put_text(r, 141, 1, b"X")
    put16(r, 145, 120)
    put16(r, 147, 43)
    r[149] = 24
    put16(r, 150, 6)
    put16(r, 152, 121)
    put32(r, 154, 123456)
    nul_text(158, 31, comment)
    put16(r, 220, 17)
    put16(r, 222, 1)
    put16(r, 226, -2)
    put32(r, 228, 70000)
    put32(r, 232, -5)
    r[236] = 200
    put32(r, 250, 0x00012345)
    put32(r, 254, 7)
    return bytes(r)


def pcboard_dat(users=b"..\\BBS\\MAIN\\USERS", caller_log=b"..\\BBS\\MAIN\\CALLER"):
    lines = [b"setting %d" % n for n in range(1, 126)]
    lines[28] = users       # line 29
    lines[29] = caller_log  # line 30
    lines[77] = b"-1"       # line 78
    return b"\n".join(lines) + b"\n"


def login_minute_before(minutes):
    """The minute of the day a caller logged on who did so minutes ago."""
    now = time.localtime()
    return (now.tm_hour * 60 + now.tm_min - minutes) % 1440


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_only_changed(name, after, before, owned):
    """Every byte outside the owned (offset, width) ranges is as it was."""
    h.check(len(after) == len(before), f"{name}: {len(after)} bytes, was {len(before)}")
    inside = set()
    for offset, width in owned:
        inside.update(range(offset, offset + width))
    for i, (a, b) in enumerate(zip(after, before)):
        if i not in inside:
            h.check(a == b, f"{name}: byte {i} is {a:#x}, the board wrote {b:#x}")
