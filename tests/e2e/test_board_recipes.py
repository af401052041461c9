"""The README's recipe for each board, run the way that board runs a door:
its command line as the board passes it (split on blanks, or through
/bin/sh -c), a drop file shaped as that board writes it and where it writes
it, the caller's cooked pty as standard input, output and controlling
terminal, and the board's own way of ending the call. Every call reaches the
title screen, ends with exit code 0 and leaves the drop file written back
whole where the board reads it."""

import concurrent.futures
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

import door_harness as h
import telnet_caller as t

CALLER = b"DANA WHITFIELD"


def demo_door_sys(door_dir):
    """The demo's 52 DOOR.SYS lines, the caller's data every board's file
    starts from."""
    with open(os.path.join(door_dir, "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")
    h.check(len(lines) >= 52, f"demo DOOR.SYS has {len(lines)} lines")
    return lines[:52]


def with_lines(lines, changes):
    """lines with the 1-based line numbers of changes replaced."""
    lines = list(lines)
    for number, text in changes.items():
        lines[number - 1] = text
    return lines


# How each board writes DOOR.SYS (from each board's own writer): its line
# ends, its port name, and what it puts on the directory lines 33 and 34.
def synchronet_door_sys(lines, root, socket_fd=None):
    # A native door's files are LF-only; "COM0:" for a telnet node.
    node = os.path.join(root, "sbbs", "node1") + "/"
    data = os.path.join(root, "sbbs", "data") + "/"
    lines = with_lines(lines, {1: b"COM0:", 33: node.encode(), 34: data.encode()})
    return b"".join(line + b"\n" for line in lines)


def mbse_door_sys(lines, root, socket_fd=None):
    # CR LF lines, no speed, blank directory lines, a Ctrl-Z after the last.
    lines = with_lines(lines, {1: b"COM0:", 2: b"0", 33: b"", 34: b""})
    return b"".join(line + b"\r\n" for line in lines) + b"\x1a"


def wwiv_door_sys(lines, root, socket_fd=None):
    # Lower-case name, LF-only lines, the port without a colon.
    lines = with_lines(lines, {1: b"COM1"})
    return b"".join(line + b"\n" for line in lines)


def enigma_door_sys(lines, root, socket_fd=None):
    # CR LF lines, "COM1:" at 57600 for every caller, DOS-style directories.
    lines = with_lines(lines, {1: b"COM1:", 2: b"57600", 33: b"X:\\MAIN\\", 34: b"X:\\GEN\\"})
    return b"".join(line + b"\r\n" for line in lines)


# How each board writes DOOR32.SYS: comm type, handle, speed, BBS, record,
# real name, handle, level, minutes left, emulation, node.
def door32_lines(comm_type, handle):
    return [comm_type, handle, b"115200", b"Harbour Lights 1.0", b"17", CALLER, b"dana",
            b"100", b"60", b"1", b"1"]


def mystic_door32_sys(lines, root, socket_fd=None):
    # Mystic on Linux runs the door on standard input and output; what it
    # names as the link does not matter with /FD.
    return b"".join(line + b"\r\n" for line in door32_lines(b"2", b"1"))


def synchronet_socket_door32_sys(lines, root, socket_fd=None):
    # I/O Method Socket: comm type 2 and the caller's socket, LF-only.
    return b"".join(line + b"\n" for line in door32_lines(b"2", str(socket_fd).encode()))


def synchronet_stdio_door32_sys(lines, root, socket_fd=None):
    # Standard I/O: comm type 0 and no handle, the caller on the pty.
    return b"".join(line + b"\n" for line in door32_lines(b"0", b"-1"))


def enigma_door32_sys(lines, root, socket_fd=None):
    # Telnet and -1 for every caller, whichever io the door has.
    return b"".join(line + b"\r\n" for line in door32_lines(b"2", b"-1"))


# Each board's way of ending a call.
def hang_up_like_synchronet(proc, caller):
    """SIGHUP; five seconds later (here less) SIGTERM if the door still runs."""
    proc.send_signal(signal.SIGHUP)
    time.sleep(0.5)
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)


def hang_up_like_node_pty(proc, caller):
    """node-pty's kill(), which ENiGMA calls when the caller disconnects."""
    proc.send_signal(signal.SIGHUP)


def caller_drops_the_line(proc, caller):
    """The caller's side of the pty goes away, as it does when the telnet
    daemon or the modem line hangs up under a board's login session."""
    os.close(caller.master)
    caller.master = os.open("/dev/null", os.O_RDONLY)  # close() stays harmless


def caller_disconnects(proc, caller):
    """The telnet client goes away; the board's copy of the socket stays
    open, as Synchronet's does while the door runs."""
    caller.client.close()


def watchdog_stops_the_door(proc, caller):
    """Mystic's watchdog ends a door whose connection is gone."""
    proc.send_signal(signal.SIGTERM)


def caller_quits(proc, caller):
    caller.send(b"q")
    caller.expect(b"Thank you for using ", proc=proc)


class Board:
    """One recipe: where the board puts the drop file (under the board's
    root) and how it writes it, configuration line 1, the command line as
    the board runs it, the directory it starts it in, extra environment, how
    the call ends, and whether the caller is on the door's pty or on a
    loopback socket the board listens on."""

    def __init__(self, name, drop, shape, line1, command, start_dir, env, end, link="pty"):
        self.name, self.drop, self.shape, self.line1 = name, drop, shape, line1
        self.command, self.start_dir, self.env, self.end, self.link = (
            command, start_dir, env, end, link)
        # DOOR32.SYS is never written back: the board does not read it.
        self.written_back = not drop.lower().endswith("door32.sys")


BOARDS = [
    Board("Synchronet, standard I/O, DOOR.SYS in the node directory",
          "sbbs/node1/DOOR.SYS", synchronet_door_sys, "%PCBDIR%DOOR.SYS",
          lambda kivo, root, door, port: ["env", f"PCBDIR={root}/sbbs/node1/",
                                          kivo, "kivo.cfg", "/FD"],
          lambda root, door: door, {"TERM": "ansi-bbs"}, hang_up_like_synchronet),
    Board("MBSE, \"COM0:\" door.sys in the user's home directory",
          "mbse/home/dana/door.sys", mbse_door_sys, "%PCBDIR%/door.sys",
          lambda kivo, root, door, port: [
              "/bin/sh", "-c", f"cd {door} && PCBDIR=$HOME exec {kivo} kivo.cfg /FD"],
          lambda root, door: f"{root}/mbse/home/dana", {"TERM": "ansi"}, caller_drops_the_line),
    Board("WWIV, lower-case LF-only door.sys in the instance's temp directory",
          "wwiv/e/1/temp/door.sys", wwiv_door_sys, "%PCBDIR%",
          lambda kivo, root, door, port: ["env", "-C", door,
                                          f"PCBDIR={root}/wwiv/e/1/temp/door.sys",
                                          kivo, "kivo.cfg", "/FD"],
          lambda root, door: f"{root}/wwiv", {}, caller_quits),
    Board("ENiGMA, DOOR.SYS, the door on its pty (io: stdio)",
          "enigma/drop/node1/DOOR.SYS", enigma_door_sys, "%PCBDIR%",
          lambda kivo, root, door, port: ["env", f"PCBDIR={root}/enigma/drop/node1/DOOR.SYS",
                                          kivo, "kivo.cfg", "/FD"],
          lambda root, door: door, {}, hang_up_like_node_pty),
    Board("Synchronet, standard I/O, DOOR32.SYS in the node directory",
          "sbbs/node1/DOOR32.SYS", synchronet_stdio_door32_sys, "%PCBDIR%DOOR32.SYS",
          lambda kivo, root, door, port: ["env", f"PCBDIR={root}/sbbs/node1/",
                                          kivo, "kivo.cfg", "/FD"],
          lambda root, door: door, {"TERM": "ansi-bbs"}, hang_up_like_synchronet),
    # I/O Method Socket: no pty, standard I/O on /dev/null, the caller's
    # socket inherited and named in DOOR32.SYS.
    Board("Synchronet, socket, DOOR32.SYS in the node directory",
          "sbbs/node1/DOOR32.SYS", synchronet_socket_door32_sys, "%PCBDIR%DOOR32.SYS",
          lambda kivo, root, door, port: ["env", f"PCBDIR={root}/sbbs/node1/",
                                          kivo, "kivo.cfg"],
          lambda root, door: door, {}, caller_disconnects, link="socket"),
    Board("Mystic, DOOR32.SYS in the node's temp directory",
          "mystic/temp1/door32.sys", mystic_door32_sys, "%PCBDIR%/door32.sys",
          lambda kivo, root, door, port: [
              "/bin/sh", "-c",
              f"cd {door} && PCBDIR={root}/mystic/temp1 exec {kivo} kivo.cfg /FD"],
          lambda root, door: f"{root}/mystic", {}, watchdog_stops_the_door),
    Board("ENiGMA, DOOR32.SYS, the door on its loopback socket (io: socket)",
          "enigma/drop/node1/door32.sys", enigma_door32_sys, "%PCBDIR%",
          lambda kivo, root, door, port: [
              "/bin/bash", "-c",
              f"exec 0<>/dev/tcp/127.0.0.1/{port} 1>&0; "
              f"PCBDIR={root}/enigma/drop/node1/door32.sys TERM=dumb exec {kivo} kivo.cfg /FD"],
          lambda root, door: door, {}, hang_up_like_node_pty, link="loopback"),
    # ENiGMA's io: socket: it listens on a loopback port and relays what
    # arrives there to the caller; the door's pty is nobody's screen.
    Board("ENiGMA, DOOR.SYS, the door on its loopback socket (io: socket)",
          "enigma/drop/node1/DOOR.SYS", enigma_door_sys, "%PCBDIR%",
          lambda kivo, root, door, port: [
              "/bin/bash", "-c",
              f"exec 0<>/dev/tcp/127.0.0.1/{port} 1>&0; "
              f"PCBDIR={root}/enigma/drop/node1/DOOR.SYS TERM=dumb exec {kivo} kivo.cfg /FD"],
          lambda root, door: door, {}, hang_up_like_node_pty, link="loopback"),
]


class SocketCaller(h.PtyCaller):
    """The caller's end of a board's loopback socket, with the pty caller's
    expect and send."""

    def __init__(self, connection):
        super().__init__(raw=False)
        self.connection = connection
        os.close(self.master)
        self.master = connection.fileno()

    def close(self):
        os.close(self.slave)
        self.connection.close()


def one_board(kivo, demo_dir, board):
    name = board.name
    pty_caller = h.PtyCaller(raw=False)
    caller = pty_caller
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    telnet = t.TelnetCaller() if board.link == "socket" else None
    root, door_dir = h.copy_demo(demo_dir)
    proc = None
    try:
        lines = demo_door_sys(door_dir)
        os.remove(os.path.join(door_dir, "DOOR.SYS"))  # only the board's file is read
        drop_path = os.path.join(root, board.drop)
        os.makedirs(os.path.dirname(drop_path), exist_ok=True)
        socket_fd = telnet.board_fd() if telnet else None
        drop_bytes = board.shape(lines, root, socket_fd)
        with open(drop_path, "wb") as f:
            f.write(drop_bytes)
        with open(os.path.join(door_dir, "kivo.cfg"), "wb") as f:
            f.write(board.line1.format(root=root).encode()
                    + b"\r\nHarbour Lights\r\nMax\r\nHolloway\r\n")
        env = dict(os.environ, HOME=f"{root}/mbse/home/dana", **board.env)

        command = board.command(kivo, root, door_dir, listener.getsockname()[1])
        if telnet:
            proc = h.start_door(command[0], board.start_dir(root, door_dir), command[1:],
                                subprocess.DEVNULL, subprocess.DEVNULL, env,
                                os.path.join(root, "stderr.txt"), pass_fds=(socket_fd,))
            caller = telnet
        else:
            proc = h.start_board_command(command, board.start_dir(root, door_dir), pty_caller,
                                         env, os.path.join(root, "stderr.txt"))
        if board.link == "loopback":
            listener.settimeout(h.TIMEOUT)
            connection, _ = listener.accept()
            caller = SocketCaller(connection)
        caller.expect(h.PROBE, proc=proc)
        caller.send(h.PROBE_ANSWER)
        caller.expect(h.title_screen(b"Harbour Lights"), proc=proc)
        caller.expect(h.KEY_WAIT, proc=proc)
        board.end(proc, caller)
        code = h.wait_exit(proc)
        h.check(code == 0, f"{name}: exit code {code}")

        if not board.written_back:
            with open(drop_path, "rb") as f:
                h.check(f.read() == drop_bytes, f"{name}: DOOR32.SYS was changed")
            return
        written = h.drop_file_lines(drop_path)
        h.check(len(written) == 52, f"{name}: drop file written back with {len(written)} lines")
        h.check(written[9] == CALLER, f"{name}: line 10 {written[9]!r}")
        h.check(written[18] in (b"60", b"59"), f"{name}: line 19 (time left) {written[18]!r}")
        # What the board wrote after the directory lines is still there.
        h.check(written[34] == lines[34], f"{name}: line 35 {written[34]!r}, not {lines[34]!r}")
        first = drop_bytes.split(b"\n")[0].rstrip(b"\r")
        h.check(written[0] == first, f"{name}: line 1 {written[0]!r}")
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        if caller is not pty_caller:
            caller.close()
        if telnet:
            telnet.close()
        pty_caller.close()
        listener.close()
        shutil.rmtree(root, ignore_errors=True)


def test(kivo, demo_dir):
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(BOARDS)) as pool:
        for future in [pool.submit(one_board, kivo, demo_dir, board) for board in BOARDS]:
            future.result()


if __name__ == "__main__":
    sys.exit(h.main(test))
