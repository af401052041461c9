"""One call for each of DORINFOx.DEF, CALLINFO.BBS and SFDOORS.DAT, as a
board runs the door: the caller's cooked pty is its standard input, output
and controlling terminal (/FD), the drop file is LF-only under a lower-case
name in the node's directory, and its last optional line is left out where
the format allows. The caller reads a page and leaves; the board's file comes
back in CR LF lines, with only the time left (and CALLINFO.BBS's minutes
used) changed, and the reader log names the caller."""

import concurrent.futures
import os
import sys
import time

import door_harness as h
import drop_file_call as call

# Each format's file as the board writes it, the lines whose values the call
# changes (1-based, with the values they may take after a call of seconds),
# and the lines the door adds when it writes the file back.
def dorinfo():
    lines = [b"HARBOUR LIGHTS BBS", b"MAX", b"HOLLOWAY", b"COM1", b"38400 BAUD,N,8,1", b"0",
             b"DANA", b"WHITFIELD", b"PORTLAND, ME", b"1", b" 110", b" 45"]
    return "dorinfo1.def", lines, {12: (b" 45", b" 44")}, []


def callinfo():
    logon = time.strftime("%H:%M").encode()
    lines = [b"DANA WHITFIELD", b"4", b"PORTLAND, ME", b"110", b"45", b"COLOR", b"OPEN SESAME",
             b"17", b"0", b"1", logon, b"1,2,3", b"3", b"2048", b"240", b"0", b"207-555-1212",
             b"12/20/94", b"N", b"Z", b"12-19-94", b"42", b"23", b"0", b"5", b"120", b"8",
             b"REMOTE", b"COM1", b"04/01/60"]
    # 30 lines: the board leaves out 31 to 36; the door writes all 36, the
    # node (1) among them.
    return ("callinfo.bbs", lines, {5: (b"45", b"44"), 9: (b"0", b"1")},
            [b"", b"", b"", b"", b"1", b""])


def sfdoors():
    lines = [b"17", b"DANA WHITFIELD", b"OPEN SESAME", b"DANA", b"38400", b"1", b"45", b"1",
             b"C:\\BBS\\", b"TRUE", b"110", b"5", b"120", b"60", b"50000", b"45", b"FALSE",
             b"FALSE", b"FALSE", b"0", b"TRUE", b"0", b"0", b"1", b"0", b"3", b"2048", b"240",
             b"1024", b"81920", b"207-555-1212", b"PORTLAND, ME"]
    return "sfdoors.dat", lines, {7: (b"45", b"44")}, []


def one_call(kivo, demo_dir, make_format):
    disk_name, lines, changing, added = make_format()

    def check_files(door_dir):
        drop_path = os.path.join(door_dir, "node1", disk_name)
        call.check_written_back(drop_path, lines, changing, added)
        h.check(os.listdir(os.path.dirname(drop_path)) == [disk_name],
                f"{disk_name}: node directory holds {os.listdir(os.path.dirname(drop_path))!r}")
        call.check_read_by(door_dir, b"DANA WHITFIELD")

    call.checked_call(kivo, demo_dir, {"node1/" + disk_name: call.lf_lines(lines)},
                      [b"node1\\" + disk_name.encode(), call.BBS_NAME, b"Max", b"Holloway"],
                      check_files)


def test(kivo, demo_dir):
    # The calls are independent and mostly wait on the door: all at once.
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        futures = [pool.submit(one_call, kivo, demo_dir, f) for f in (dorinfo, callinfo, sfdoors)]
        failures = [str(f.exception()) for f in futures if f.exception() is not None]
    h.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    sys.exit(h.main(test))
