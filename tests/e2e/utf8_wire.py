"""What a caller whose terminal expects UTF-8 receives for the door's CP437
bytes: the upper half as Unicode, controls and sequences as they are, a
cursor home after every clear screen (one only, where the door sends its own
home right after the clear)."""

import re


def utf8_wire(data):
    out = bytearray()
    for b in re.sub(rb"\x1b\[2J(?!\x1b\[H)", b"\x1b[2J\x1b[H", data):
        if b < 0x80:
            out.append(b)
        else:
            out += bytes([b]).decode("cp437").encode("utf-8")
    return bytes(out)
