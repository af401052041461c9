"""A telnet caller on a socket that the board hands over in DOOR32.SYS: the
test accepts the connection and starts the door with the socket as a
descriptor. The client negotiates options at the start and in the middle of
the call (each answered, none reaching the door as keys), a 255 in a page
arrives doubled on the wire and single on the client's screen, the caller
reads the pages and quits, DOOR32.SYS is left as the board wrote it, and the
socket is still the board's after the door has ended."""

import os
import subprocess
import sys

import door_harness as h
import telnet_caller as t

# A page with 255s in it: the telnet escape must double them on the wire.
FF_PAGE = b"\x1b[2;1fThe no-break spaces:\xff\xff and one more\xff.\r\n"


def door32_sys(fd):
    return ("2\n%d\n115200\nHarbour Lights 1.0\n17\nDana Whitfield\ndana\n100\n60\n1\n1\n" % fd).encode()


def test(kivo, demo_dir):
    caller = t.TelnetCaller()
    work, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        with open(os.path.join(door_dir, "2.dat"), "wb") as f:
            f.write(FF_PAGE)
        fd = caller.board_fd()
        drop = door32_sys(fd)
        with open(os.path.join(door_dir, "door32.sys"), "wb") as f:
            f.write(drop)
        with open(os.path.join(door_dir, "kivo.cfg"), "wb") as f:
            f.write(b"door32.sys\nHarbour Lights\nMax\nHolloway\n")
        before = os.stat(os.path.join(door_dir, "door32.sys"))
        pages = h.demo_pages(door_dir)

        # The client's first words, before the door has said anything.
        caller.send(t.iac(t.IAC, t.WILL, t.TTYPE, t.IAC, t.WILL, t.NAWS,
                          t.IAC, t.SB, t.NAWS, 0, 80, 0, 24, t.IAC, t.SE,
                          t.IAC, t.DO, t.ECHO, t.IAC, t.DO, t.SGA))
        stderr = open(os.path.join(work, "stderr.txt"), "wb")
        proc = subprocess.Popen([kivo, "kivo.cfg"], cwd=door_dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=stderr, pass_fds=(fd,),
                                start_new_session=True)
        stderr.close()
        caller.expect(h.PROBE, proc=proc)
        caller.expect_answers([(t.DONT, t.TTYPE), (t.DONT, t.NAWS), (t.WILL, t.ECHO),
                               (t.WILL, t.SGA)])
        caller.send(h.PROBE_ANSWER)
        after_probe = caller.mark
        at = caller.expect(h.title_screen(b"Harbour Lights"), proc=proc)
        h.check(at == after_probe, "bytes before the title screen: "
                + repr(bytes(caller.received[after_probe:at])))

        # Mid-call: a timing mark and an option whose number is the letter Q
        # (a filter that let it through would end the call here), then the key.
        caller.expect(h.KEY_WAIT, proc=proc)
        caller.send(t.iac(t.IAC, t.DO, t.TIMING_MARK, t.IAC, t.WILL, ord("Q"),
                          t.IAC, t.SB, t.NAWS, 0, 100, 0, 30, t.IAC, t.SE) + b" ")
        caller.expect(pages[0], proc=proc)
        caller.expect_answers([(t.WONT, t.TIMING_MARK), (t.DONT, ord("Q"))])
        caller.expect(b"to Quit", proc=proc)

        caller.press(b" ", proc=proc)
        caller.expect(FF_PAGE, proc=proc)
        wire_ff = FF_PAGE.replace(b"\xff", b"\xff\xff")
        h.check(wire_ff in caller.wire, "the page's 255s did not arrive doubled on the wire")
        caller.expect(b"to Quit", proc=proc)
        # The Enter key as a client sends it (CR NUL), then Q: the door takes
        # the CR as any key, and the NUL is not a second one.
        caller.press(b"\r\x00", proc=proc)
        caller.expect(pages[2], proc=proc)
        caller.press(b"Q", proc=proc)
        caller.expect(h.TITLE, proc=proc)
        caller.press(b"q", proc=proc)
        caller.expect(b"Thank you for using ", proc=proc)
        code = h.wait_exit(proc)
        h.check(code == 0, f"exit code {code}")

        with open(os.path.join(door_dir, "door32.sys"), "rb") as f:
            h.check(f.read() == drop, "DOOR32.SYS was changed")
        after = os.stat(os.path.join(door_dir, "door32.sys"))
        h.check((after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns),
                "DOOR32.SYS was rewritten")
        with open(os.path.join(door_dir, "BBSKIVO.LOG"), "rb") as f:
            h.check(b"Dana Whitfield read to screen  3  on " in f.read(), "no reader-log line")

        # The board goes on with its caller on the same socket.
        caller.drain()
        caller.board.sendall(b"Back at the board.")
        caller.expect(b"Back at the board.")
    finally:
        h.end_call(proc, caller, work)


if __name__ == "__main__":
    sys.exit(h.main(test))
