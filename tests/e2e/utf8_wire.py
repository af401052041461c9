"""What a caller whose terminal expects UTF-8 receives for the door's CP437
bytes: the upper half as Unicode, controls and sequences as they are, a
cursor home after every clear screen."""


def utf8_wire(data):
    out = bytearray()
    for b in data.replace(b"\x1b[2J", b"\x1b[2J\x1b[H"):
        if b < 0x80:
            out.append(b)
        else:
            out += bytes([b]).decode("cp437").encode("utf-8")
    return bytes(out)
