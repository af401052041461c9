#!/usr/bin/env python3
"""Key to answer and page throughput over a telnet socket, beside the same
figures over a pty, measured in the same run.

Starts two copies of the built door, each as a board starts it and in a
private copy of the demo directory whose page 1 is a 4 MiB page of block
characters: one in FOSSIL mode on a pty (raw, the door's standard input,
output and controlling terminal), one in telnet mode on a loopback TCP
socket handed over as descriptor (/S<n>). With --utf8 a third copy runs on
the socket with /U. The script plays each caller in turn, one sample at a
time so that the doors share the machine alike:

  key to answer    at the title's key wait, the space bar; time to the first
                   byte of the door's answer
  page throughput  from that key to the page prompt after the 4 MiB page,
                   in MiB/s

Prints the medians, the socket's figures as a share of the pty's, and
whether they are within 10 %. Nothing here is asserted by the tests.

Usage: socket_measure.py [--kivo PATH] [--demo DIR] [--rounds N] [--utf8]
"""

import argparse
import os
import pty
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idle_measure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROBE = b"\x1b[6n"
PROBE_ANSWER = b"\x1b[1;1R"
TITLE = b"B B S  K I V O   S Y S T E M"
KEY_WAIT = b"\x1b[1;1f\x1b[0;30;40m\x1b[0m"
PAGE_PROMPT = b"to Quit"
PAGE_BYTES = 4 << 20
TIMEOUT = 60.0


class Line:
    """The caller's end of one door's link: a pty master or a socket."""

    def __init__(self, name, fd, close):
        self.name, self.fd, self._close = name, fd, close
        self.received = bytearray()
        self.mark = 0

    def read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 1 << 20)
        except OSError:
            return False
        self.received += data
        return bool(data)

    def expect(self, needle, timeout=TIMEOUT):
        """Waits for needle after the mark, looking at each byte once (a
        4 MiB page must not cost the caller more than the door)."""
        deadline = time.monotonic() + timeout
        start = self.mark
        while True:
            at = self.received.find(needle, start)
            if at >= 0:
                self.mark = at + len(needle)
                return
            start = max(self.mark, len(self.received) - len(needle) + 1)
            left = deadline - time.monotonic()
            if left <= 0:
                sys.exit(f"{self.name}: timed out waiting for {needle!r}: "
                         f"{bytes(self.received[-200:])!r}")
            self.read_some(min(left, 0.5))

    def send(self, data):
        os.write(self.fd, data)

    def forget(self):
        """Drops what was read so far (a 4 MiB page per sample adds up)."""
        del self.received[:self.mark]
        self.mark = 0

    def close(self):
        self._close()


def door_copy(demo):
    work = tempfile.mkdtemp(prefix="kivo-socket-")
    door_dir = os.path.join(work, "demo")
    shutil.copytree(demo, door_dir, ignore=shutil.ignore_patterns("BBSKIVO.LOG", "JMBLIN.ERR"))
    row = b"\x1b[1;37;40m" + b"\xdb" * 78 + b"\r\n"
    with open(os.path.join(door_dir, "1.dat"), "wb") as f:
        f.write(row * (PAGE_BYTES // len(row)))
    return work, door_dir


def start_pty(kivo, door_dir):
    master, slave = pty.openpty()
    tty.setraw(slave)
    proc = subprocess.Popen(["setsid", "--ctty", kivo, "kivo.cfg", "/FD"], cwd=door_dir,
                            stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    return proc, Line("pty", master, lambda: os.close(master))


def start_socket(kivo, door_dir, extra):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    client = socket.create_connection(listener.getsockname())
    board, _ = listener.accept()
    listener.close()
    fd = board.fileno()
    proc = subprocess.Popen([kivo, "kivo.cfg", f"/S{fd}"] + extra, cwd=door_dir,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, pass_fds=(fd,), start_new_session=True)
    board.close()
    name = "socket" + (" /U" if extra else "")
    return proc, Line(name, client.fileno(), client.close)


def key_answer(line, key):
    """At a key wait: sends key once the door sleeps in its poll (as
    idle_measure does for the pty); the time to the first byte of its
    answer."""
    idle_measure.wait_asleep(line.pid, (idle_measure.SYS_POLL, idle_measure.SYS_PPOLL))
    while line.read_some(0.0):
        pass
    line.forget()
    before = len(line.received)
    t0 = time.perf_counter()
    line.send(key)
    while len(line.received) == before:
        if not line.read_some(TIMEOUT):
            sys.exit(f"{line.name}: no answer to {key!r}")
    return t0, time.perf_counter() - t0


def one_round(line, pages, firsts, rates):
    """From the title: the space bar starts the 4 MiB page 1 (its throughput
    and a key sample), the space bar at every following page's prompt gives
    one key sample each, and the last brings the title back."""
    t0, first = key_answer(line, b" ")
    firsts.append(first)
    line.expect(PAGE_PROMPT)
    rates.append(PAGE_BYTES / (1 << 20) / (time.perf_counter() - t0))
    line.expect(KEY_WAIT)
    for _ in range(2, pages + 1):
        firsts.append(key_answer(line, b" ")[1])
        line.expect(PAGE_PROMPT)
        line.expect(KEY_WAIT)
    key_answer(line, b" ")
    line.expect(TITLE)
    line.expect(KEY_WAIT)


def measure(kivo, demo, rounds, utf8=False):
    """The pty's door, then the socket's (and with utf8 one with /U), each
    through its probe before the next starts (a door gives up on a terminal
    that has not answered within 4 seconds), then rounds passes through the
    pages taken in turn. Returns (name, key times, page rates in MiB/s) per
    link, the pty's first."""
    kivo = os.path.abspath(kivo)
    starts = [lambda d: start_pty(kivo, d), lambda d: start_socket(kivo, d, [])]
    if utf8:
        starts.append(lambda d: start_socket(kivo, d, ["/U"]))
    pages = 1
    while os.path.exists(os.path.join(demo, f"{pages + 1}.dat")):
        pages += 1
    runs, works = [], []
    try:
        for start in starts:
            work, door_dir = door_copy(demo)
            works.append(work)
            proc, line = start(door_dir)
            line.pid = proc.pid
            runs.append((proc, line, [], []))
            line.expect(PROBE)
            line.send(PROBE_ANSWER)
            line.expect(TITLE)
            line.expect(KEY_WAIT)
        for _ in range(rounds):
            for _, line, firsts, rates in runs:
                one_round(line, pages, firsts, rates)
    finally:
        for proc, line, _, _ in runs:
            proc.kill()
            proc.wait()
            line.close()
        for work in works:
            shutil.rmtree(work, ignore_errors=True)
    return [(line.name, firsts, rates) for _, line, firsts, rates in runs]


def p90(values):
    return sorted(values)[int(0.9 * (len(values) - 1))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kivo", default=os.path.join(ROOT, "build", "kivo"))
    parser.add_argument("--demo", default=os.path.join(ROOT, "demo"))
    parser.add_argument("--rounds", type=int, default=10,
                        help="passes through the pages (key samples: one per page)")
    parser.add_argument("--utf8", action="store_true", help="also a UTF-8 caller on a socket")
    opts = parser.parse_args()
    links = measure(opts.kivo, opts.demo, opts.rounds, opts.utf8)

    _, pty_keys, pty_rates = links[0]
    base_first, base_rate = statistics.median(pty_keys), statistics.median(pty_rates)
    print(f"{opts.rounds} rounds each, interleaved: {len(pty_keys)} keys, "
          f"{len(pty_rates)} pages of {PAGE_BYTES >> 20} MiB")
    print(f"{'link':12} {'key to answer':>16} {'p90':>10} {'page throughput':>18} {'vs pty':>20}")
    ok = True
    for name, firsts, rates in links:
        first, rate = statistics.median(firsts), statistics.median(rates)
        latency_share, rate_share = first / base_first, rate / base_rate
        print(f"{name:12} {first * 1000:13.3f} ms {p90(firsts) * 1000:7.3f} ms {rate:13.1f} MiB/s"
              f"   {latency_share * 100:5.0f} % {rate_share * 100:5.0f} %")
        if name == "socket":
            ok = latency_share <= 1.10 and rate_share >= 0.90
    print("socket within 10 % of the pty" if ok else "socket NOT within 10 % of the pty")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
