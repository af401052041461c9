"""A caller announced in TRIBBS.SYS, its last line without a line end: the
door starts from it and writes all 18 lines back with the time left. The
file tells whether the caller has ANSI but not whether they want colour, so
the door asks."""

import os
import sys

import door_harness as h
import drop_file_call as call

TRIBBS = [b"42", b"DANA WHITFIELD", b"LIGHTHOUSE", b"50", b"N", b"Y", b"60", b"218-555-0142",
          b"Lakeside, MN", b"04/17/68", b"1", b"1", b"38400", b"38400", b"Z", b"Y",
          b"Harbour Lights", b"MAX HOLLOWAY"]


def test(kivo, demo_dir):
    def check_files(door_dir):
        call.check_read_by(door_dir, b"DANA WHITFIELD")
        path = os.path.join(door_dir, "node1", "tribbs.sys")
        call.check_written_back(path, TRIBBS, {7: call.minutes_left(60)})
        h.check(os.listdir(os.path.dirname(path)) == ["tribbs.sys"], "files left beside it")

    call.checked_call(kivo, demo_dir, {"node1/tribbs.sys": call.lf_lines(TRIBBS)[:-1]},
                      [b"node1/tribbs.sys", call.BBS_NAME, b"Max", b"Holloway"], check_files,
                      asked_for_colour=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
