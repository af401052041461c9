"""A caller announced in USERINFO.DAT: the door reads the DOOR.SYS beside it
first, then USERINFO.DAT over it, and writes back USERINFO.DAT only."""

import os
import sys

import door_harness as h
import drop_file_call as call

DOOR_SYS = [b"COM1:", b"38400", b"8", b"1", b"38400", b"Y", b"N", b"Y", b"Y", b"JOHN Q PUBLIC",
            b"Lakeside, MN", b"218-555-0142", b"218-555-0199", b"LIGHTHOUSE", b"50", b"27",
            b"12/18/94", b"3600", b"60", b"GR", b"23", b"N", b"1,2,3", b"1", b"12/31/99", b"42",
            b"Z", b"12", b"87", b"0", b"5120", b"04/17/68"]
USERINFO = [b"DANA WHITFIELD", b"38400", b"MNP", b"Y", b"Y", b"14:05", b"COLOR", b"45", b"DW",
            b"24", b"3", b"NOVICE", b"1", b"PRO", b"WHIT", b"N", b"1834", b"7212", b"12-18-94"]


def test(kivo, demo_dir):
    door_sys = call.lf_lines(DOOR_SYS)

    def check_files(door_dir):
        # The name is USERINFO.DAT's, not the DOOR.SYS one.
        call.check_read_by(door_dir, b"DANA WHITFIELD")
        node = os.path.join(door_dir, "node1")
        call.check_written_back(os.path.join(node, "userinfo.dat"), USERINFO,
                                {8: call.minutes_left(45)})
        call.check_untouched(os.path.join(node, "door.sys"), door_sys,
                             ["door.sys", "userinfo.dat"])

    call.checked_call(kivo, demo_dir,
                      {"node1/door.sys": door_sys, "node1/userinfo.dat": call.lf_lines(USERINFO)},
                      [b"node1/userinfo.dat", call.BBS_NAME, b"Max", b"Holloway"], check_files)


if __name__ == "__main__":
    sys.exit(h.main(test))
