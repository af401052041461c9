#!/usr/bin/env python3
"""The door's whole-process figures, each beside a baseline doing the same
work, measured in the same run, in one table; every row gives the minimum,
median and maximum over its runs (the ratio compares the medians).

Builds the door and the micro-benchmarks (Release) into BUILD_DIR (default
build-release/), compiles the small C baselines from bench/baselines/, then
measures on pseudo-terminals and loopback sockets, the way a BBS runs a door
(the pty is the program's standard input, output and controlling terminal,
in its default cooked modes):

  exec to the first byte     kivo in FOSSIL mode to its probe; a static
                             one-byte C program (the door is static too)
  exec to the title screen   LOCAL: a curses C program drawing one line;
                             FOSSIL, the probe answered at once: the C door
                             (c_door, the same protocol with the same fixed
                             two-second probe wait), the wait shown apart
  a whole call               title, every page, back to the title, Q, the
                             drop file written back: peak resident memory
                             against cat of a page, CPU against c_door
  private memory per node    with 1 and with 32 nodes at the title, what one
                             holds that no other process shares; as many cats
  idle CPU and wake-ups      at the title for --idle-seconds; a C program that
                             wakes once a second
  key to answer              space bar at each key wait, --keys times; a raw
                             pty echo program, its keys paced as the door's
  page throughput            a 4 MiB page to the caller over a pty, without
                             and with a watcher on the node console; a C
                             program sending it in 256-byte blocks with a
                             poll before each (the same work), and cat
  over a telnet socket       key to answer against a C echo on the same kind
                             of socket, paced alike; the 4 MiB page against
                             the same C program and cat on a socket
  doors at once              1, 8, 32 and 128 whole calls at the same time:
                             CPU and peak memory per node, wall time
  ColorPrint, interpreter    from build/bench/door_bench: its bytes sent alone;
                             libvterm on the same bytes (installed here when
                             missing)

The machine may be shared: runs of the door and of its baseline are taken in
turn, and the medians are compared.

Usage: figures.py [--build-dir DIR] [--no-build] [--idle-seconds N] [--keys N]
                  [--exec-runs N] [--page-runs N] [--call-runs N]
                  [--socket-rounds N] [--at-once 1,8,32,128]
"""

import argparse
import fcntl
import concurrent.futures
import json
import signal
import socket
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import termios
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idle_measure as door  # noqa: E402
import socket_measure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "demo")
PAGE_BYTES = 4 << 20
VERSION_LINE = "Version 1.0"


class Row:
    """One figure: the door's runs beside the baseline's. A value list is
    shown as min / median / max; ratio is door over baseline, of the medians
    (of rates where the figure is a rate)."""

    def __init__(self, figure, ours, base, ratio, target, met, command):
        self.figure, self.ours, self.base = figure, ours, base
        self.ratio, self.target, self.met, self.command = ratio, target, met, command


def spread(values, show):
    """min / median / max of values, each through show."""
    v = sorted(values)
    return f"{show(v[0])} / {show(statistics.median(v))} / {show(v[-1])}"


def med(values):
    return statistics.median(values)


# ---- building ----

BENCH_PACKAGES = ["libvterm-dev"]  # the interpreter's comparison, for the benchmarks only


def install_bench_packages():
    missing = [p for p in BENCH_PACKAGES
               if subprocess.run(["dpkg", "-s", p], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL).returncode != 0]
    if not missing or not shutil.which("apt-get"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + missing,
                   check=False, env=env, stdout=subprocess.DEVNULL)


def build(build_dir, skip):
    if not skip:
        subprocess.run([os.path.join(ROOT, "scripts", "setup.sh")], check=True)
        install_bench_packages()
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                        "-DDOOR_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
        # A shared machine: at most 8 jobs.
        jobs = str(min(8, os.cpu_count() or 2))
        subprocess.run(["cmake", "--build", build_dir, "-j", jobs,
                        "--target", "kivo", "door_bench"], check=True, stdout=subprocess.DEVNULL)
    out = os.path.join(build_dir, "bench-baselines")
    os.makedirs(out, exist_ok=True)
    # The harness is static: a process forked from it starts small, so its
    # figures are the program's own. The baselines that stand beside the
    # static door's start and whole call are static too.
    libs = {"curses_title": ["-lncursesw"], "pty_timer": ["-static", "-lutil"],
            "one_byte": ["-static"], "c_door": ["-static"], "socket_echo": ["-static"],
            "key_echo": ["-static"], "block_writer": ["-static"]}
    src_dir = os.path.join(ROOT, "bench", "baselines")
    for src in sorted(os.listdir(src_dir)):
        if src.endswith(".c"):
            name = src[:-2]
            subprocess.run(["cc", "-O2", "-o", os.path.join(out, name),
                            os.path.join(src_dir, src)] + libs.get(name, []), check=True)
    kivo = os.path.join(build_dir, "kivo")
    # A binary the linker has just written sits in the page cache in the
    # large pieces it was written in, and a process maps such a piece whole
    # when it touches any page of it. Dropped from the cache, the binary is
    # read back in the pieces a program start reads, as after a reboot.
    fd = os.open(kivo, os.O_RDONLY)
    try:
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)
    return kivo, os.path.join(build_dir, "bench", "door_bench"), out


# ---- helpers ----

def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def us(seconds):
    return f"{seconds * 1e6:.0f} µs"


def short(path):
    return os.path.relpath(path, ROOT) if path.startswith(ROOT) else path


def timed_starts(tool, runs, marker, argv, cwd, env=None):
    """Seconds from fork to the marker, one value a run."""
    out = subprocess.run([tool, "start", str(runs), marker] + argv, cwd=cwd, env=env,
                         check=True, capture_output=True, text=True).stdout
    return [float(x) / 1e6 for x in out.split()]


def page_of(size):
    """A page of about size bytes: the demo pages (without a SAUCE record)
    one after the other, again and again."""
    pages = []
    for n in range(1, 1000):
        path = os.path.join(DEMO, f"{n}.dat")
        if not os.path.exists(path):
            break
        with open(path, "rb") as f:
            data = f.read()
        if len(data) >= 128 and data[-128:].startswith(b"SAUCE00"):
            continue
        pages.append(data)
    one = b"".join(pages)
    return (one * (size // len(one) + 1))[:size]


def smaps(pid):
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                figures[parts[0].rstrip(":")] = int(parts[1])
    return figures


def private_kb(pid):
    s = smaps(pid)
    return s.get("Private_Clean", 0) + s.get("Private_Dirty", 0)


def in_turn(runs, *measures):
    """Each measure once a round, round after round: what a loaded machine
    does to one it does to the others alike. One list of results each."""
    results = [[] for _ in measures]
    for _ in range(runs):
        for into, measure in zip(results, measures):
            into.append(measure())
    return results


# ---- start-up ----

def exec_rows(kivo, tools, door_dir, runs):
    timer = os.path.join(tools, "pty_timer")
    one_byte = os.path.join(tools, "one_byte")
    ours, base = [], []
    for _ in range(5):  # in turn, a fifth of the runs at a time
        ours += timed_starts(timer, max(runs // 5, 1), "", [kivo, "kivo.cfg", "/FD"], door_dir)
        base += timed_starts(timer, max(runs // 5, 1), "", [one_byte], door_dir)
    rows = [Row("exec to the first byte, FOSSIL", spread(ours, us),
                f"static one-byte C program {spread(base, us)}", med(ours) / med(base), "<= 1.15",
                med(ours) / med(base) <= 1.15,
                f"pty_timer start {runs} '' kivo kivo.cfg /FD  |  pty_timer start {runs} '' one_byte (static)")]
    env = dict(os.environ, TERM="xterm-256color")
    curses = os.path.join(tools, "curses_title")
    ours = timed_starts(timer, runs, VERSION_LINE, [kivo, "kivo.cfg", "LOCAL"], door_dir, env)
    base = timed_starts(timer, runs, VERSION_LINE, [curses], door_dir, env)
    rows.append(Row("exec to the title screen, LOCAL", spread(ours, ms),
                    f"curses C program, one line {spread(base, ms)}", med(ours) / med(base), "-", None,
                    f"TERM=xterm-256color pty_timer start {runs} '{VERSION_LINE}' kivo kivo.cfg LOCAL"
                    f"  |  ... curses_title"))
    return rows


def title_time(argv, door_dir):
    """Seconds from the start to the title's key wait, the probe answered as
    soon as it arrives."""
    caller = door.Caller()
    try:
        t0 = time.perf_counter()
        proc = door.start_on_pty(argv, caller, cwd=door_dir)
        caller.expect(door.PROBE)
        caller.send(door.PROBE_ANSWER)
        caller.expect(door.KEY_WAIT)
        elapsed = time.perf_counter() - t0
        door.stop(proc, caller)
    finally:
        caller.close()
    return elapsed


PROBE_WAIT_S = 2.0  # the probe's fixed wait, in the door and in c_door alike


def fossil_title_rows(kivo, tools, door_dir, runs):
    c_door = os.path.join(tools, "c_door")
    ours, base = in_turn(runs, lambda: title_time([kivo, "kivo.cfg", "/FD"], door_dir),
                         lambda: title_time([c_door], door_dir))
    rest = lambda t: ms(t - PROBE_WAIT_S)  # noqa: E731
    return [Row("exec to the title screen, FOSSIL, probe answered at once: the fixed 2 s probe "
                "wait + the rest", "2 s + " + spread(ours, rest),
                f"C door, same protocol: 2 s + {spread(base, rest)}",
                (med(ours) - PROBE_WAIT_S) / max(med(base) - PROBE_WAIT_S, 1e-6), "-", None,
                f"start on a pty, answer the probe, to the title's key wait, {runs} runs  |  c_door")]


# ---- a whole call ----

class Peak:
    """Runs argv under pty_timer's peak mode; value() is its peak resident
    memory (kB) and the CPU it used (seconds)."""

    def __init__(self, tool, argv, caller, cwd=None, raw=False):
        self.read_end, write_end = os.pipe()
        self.caller = caller
        if raw:
            tty.setraw(caller.slave)  # as the door makes its link
        self.proc = door.start_on_pty([tool, "peak", str(write_end)] + argv, caller, cwd=cwd,
                                      pass_fds=(write_end,))
        os.close(write_end)

    def value(self):
        deadline = time.monotonic() + door.TIMEOUT
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.caller.read_some(0.01)
            self.caller.received.clear()
            self.caller.mark = 0
        with os.fdopen(self.read_end) as f:
            text = f.read().split()
        self.caller.close()
        if len(text) != 2:
            sys.exit(f"no peak figure for {self.proc.args}")
        return int(text[0]), int(text[1]) / 1e6


def whole_call(tool, argv, door_dir):
    """A whole FOSSIL call: the title, the space bar through every page back
    to the title, Q (the drop file written back). (peak kB, CPU seconds)."""
    caller = door.Caller()
    run = Peak(tool, argv, caller, cwd=door_dir)
    caller.expect(door.PROBE)
    caller.send(door.PROBE_ANSWER)
    caller.expect(door.TITLE)
    caller.expect(door.KEY_WAIT)
    while True:
        del caller.received[:caller.mark]
        caller.mark = 0
        caller.send(b" ")
        caller.expect(door.KEY_WAIT)
        if caller.received.find(door.TITLE) >= 0:
            break  # back at the title after the last page
    caller.send(b"Q")
    return run.value()


def whole_call_rows(kivo, tools, page_path, runs):
    timer = os.path.join(tools, "pty_timer")
    c_door = os.path.join(tools, "c_door")
    works = [door.copy_demo(DEMO) for _ in range(2)]
    try:
        ours, theirs, cats = in_turn(
            runs, lambda: whole_call(timer, [kivo, "kivo.cfg", "/FD"], works[0][1]),
            lambda: whole_call(timer, [c_door], works[1][1]),
            lambda: Peak(timer, ["cat", page_path], door.Caller(), raw=True).value())
    finally:
        for work, _ in works:
            shutil.rmtree(work, ignore_errors=True)
    mb = lambda kb: f"{kb / 1024:.2f} MB"  # noqa: E731
    peak, cat_peak = [x[0] for x in ours], [x[0] for x in cats]
    cpu, c_cpu = [x[1] for x in ours], [x[1] for x in theirs]
    return [
        Row("peak resident memory over a whole call", spread(peak, mb),
            f"cat of the 4 MiB page {spread(cat_peak, mb)}", med(peak) / med(cat_peak), "<= cat",
            med(peak) <= med(cat_peak),
            "pty_timer peak FD kivo kivo.cfg /FD: title, every page, Q  |  pty_timer peak FD cat page.dat"),
        Row("CPU of a whole call (user + system)", spread(cpu, ms),
            f"C door, same protocol {spread(c_cpu, ms)}", med(cpu) / med(c_cpu), "<= 1.5",
            med(cpu) / med(c_cpu) <= 1.5,
            "the same call under pty_timer peak  |  c_door, the same call"),
    ]


def private_rows(kivo, door_dir, counts):
    rows = []
    for count in counts:
        nodes, cats = [], []
        try:
            # Each start waits out the probe: the nodes come up side by side.
            with concurrent.futures.ThreadPoolExecutor(max_workers=count) as pool:
                starts = [pool.submit(door.start_door_at_title, kivo, door_dir)
                          for _ in range(count)]
                for start in starts:
                    nodes.append(start.result())
            ours = [private_kb(proc.pid) for proc, _ in nodes]
            pss = [smaps(proc.pid).get("Pss", 0) for proc, _ in nodes]
        finally:
            for proc, caller in nodes:
                door.stop(proc, caller)
        try:
            for _ in range(count):
                caller = door.Caller()
                cats.append((subprocess.Popen(["cat"], stdin=caller.slave,
                                              stdout=subprocess.DEVNULL), caller))
            time.sleep(0.2)
            base = [private_kb(proc.pid) for proc, _ in cats]
        finally:
            for proc, caller in cats:
                proc.kill()
                proc.wait()
                caller.close()
        kb = lambda v: f"{v:.0f} kB"  # noqa: E731
        rows.append(Row(f"private (unshared) memory per node, {count} node{'s' if count > 1 else ''}",
                        f"{spread(ours, kb)} (Pss median {med(pss):.0f} kB)",
                        f"cat waiting for input {spread(base, kb)}", med(ours) / med(base),
                        "printed", None,
                        f"{count} nodes at the title, Private_Clean + Private_Dirty of each "
                        f"(smaps_rollup)  |  {count} cats, the same"))
    return rows


# ---- idle and keys ----

def idle_and_key_rows(kivo, tools, door_dir, idle_seconds, keys):
    proc, caller = door.start_door_at_title(kivo, door_dir)
    base_caller = door.Caller()
    base = door.start_on_pty([os.path.join(tools, "once_a_second")], base_caller)
    try:
        caller.idle(1.0)  # past the start-up and the probe's tail
        b0, d0 = door.idle_snapshot(base.pid), door.idle_snapshot(proc.pid)
        caller.idle(idle_seconds)
        b1, d1 = door.idle_snapshot(base.pid), door.idle_snapshot(proc.pid)
        started = time.perf_counter()
        first_byte, _ = door.measure_latency(proc.pid, caller, keys)
        pace = (time.perf_counter() - started) / keys
    finally:
        door.stop(proc, caller)
        door.stop(base, base_caller)
    ours, theirs = door.idle_figures(d0, d1), door.idle_figures(b0, b1)
    echo_times = key_echo_latency(os.path.join(tools, "key_echo"), keys, pace)
    rows = [
        Row(f"idle at the title, {idle_seconds:.0f} s: share of one core",
            f"{ours['core_percent']:.4f} %", f"waking once a second {theirs['core_percent']:.4f} %",
            ours["core_percent"] / max(theirs["core_percent"], 1e-9), "< 0.02 %",
            ours["core_percent"] < 0.02, "idle_measure.measure_idle  |  once_a_second on its pty"),
        Row(f"idle at the title, {idle_seconds:.0f} s: wake-ups a second",
            f"{ours['wakeups_per_s']:.2f}", f"waking once a second {theirs['wakeups_per_s']:.2f}",
            ours["wakeups_per_s"] / max(theirs["wakeups_per_s"], 1e-9), "<= 2",
            ours["wakeups_per_s"] <= 2, "the same run"),
    ]
    rows.append(Row(f"key to answer over a pty, {keys} keys (p99 {ms(door.percentile(first_byte, 99))})",
                    spread(first_byte, us),
                    f"raw pty echo program, keys {ms(pace)} apart as the door's: {spread(echo_times, us)}",
                    med(first_byte) / med(echo_times), "median < 1 ms", med(first_byte) < 0.001,
                    f"idle_measure.measure_latency, {keys} keys  |  key_echo, {keys} keys"))
    return rows


def key_echo_latency(program, keys, pace):
    """The echo's time to answer, its keys as far apart as the door's were
    (a processor left idle longer takes longer to wake)."""
    caller = door.Caller()
    proc = door.start_on_pty([program], caller)
    times = []
    try:
        caller.expect(b"ready\r\n")
        for _ in range(keys):
            sent = time.perf_counter()
            door.wait_asleep(proc.pid, (door.SYS_READ,))
            caller.drain()
            rest = pace - (time.perf_counter() - sent)
            if rest > 0:
                time.sleep(rest)
            before = len(caller.received)
            t0 = time.perf_counter()
            caller.send(b" ")
            while len(caller.received) == before:
                if not caller.read_some(door.TIMEOUT):
                    sys.exit("no echo")
            times.append(time.perf_counter() - t0)
    finally:
        door.stop(proc, caller)
    return times


# ---- pages ----

def drain_time(tool, line_fd, marker, start):
    """Seconds from the first byte to the marker on line_fd (a pty master or
    a socket), read by the C drain while start() makes the program send."""
    drain = subprocess.Popen([tool, "drain", marker], stdin=line_fd,
                             stdout=subprocess.PIPE, text=True)
    start()
    out, _ = drain.communicate(timeout=60)
    if drain.returncode != 0:
        sys.exit("the page did not arrive")
    return float(out.split()[0]) / 1e6


class Watcher:
    """kivo --console 1 --view on a pty of its own, drawn on and drained."""

    def __init__(self, kivo, console_dir):
        self.caller = door.Caller()
        fcntl.ioctl(self.caller.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, KIVO_CONSOLE_DIR=console_dir, TERM="xterm")
        self.proc = door.start_on_pty([kivo, "--console", "1", "--view"], self.caller, env=env)
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.drain, daemon=True)
        self.thread.start()
        deadline = time.monotonic() + door.TIMEOUT
        while self.caller.received.find(door.TITLE) < 0:  # the node's screen drawn
            if time.monotonic() > deadline:
                sys.exit("the watcher never drew the node")
            time.sleep(0.02)

    def drain(self):
        while not self.stop.is_set():
            self.caller.read_some(0.05)
            if len(self.caller.received) > (1 << 20):
                del self.caller.received[:-4096]

    def close(self):
        self.stop.set()
        self.thread.join()
        door.stop(self.proc, self.caller)


def door_page(kivo, tools, door_dir, watched):
    timer = os.path.join(tools, "pty_timer")
    console_dir = tempfile.mkdtemp(prefix="kivo-console-")
    env = dict(os.environ, KIVO_CONSOLE_DIR=console_dir)
    proc, caller = door.start_door_at_title(kivo, door_dir, env)
    watcher = None
    try:
        if watched:
            watcher = Watcher(kivo, console_dir)
        door.wait_asleep(proc.pid, (door.SYS_POLL, door.SYS_PPOLL))
        caller.drain()
        return drain_time(timer, caller.master, door.KEY_WAIT.decode(),
                          lambda: caller.send(b" "))
    finally:
        if watcher:
            watcher.close()
        door.stop(proc, caller)
        shutil.rmtree(console_dir, ignore_errors=True)


def raw_pty_run(tools, argv, size):
    caller = door.Caller()
    tty.setraw(caller.slave)  # as the door makes its link
    try:
        started = []
        t = drain_time(os.path.join(tools, "pty_timer"), caller.master, f"#{size}",
                       lambda: started.append(subprocess.Popen(argv, stdin=caller.slave,
                                                               stdout=caller.slave)))
        started[0].wait()
    finally:
        caller.close()
    return t


def throughput_rows(kivo, tools, page, runs):
    """The door's 4 MiB page, without and with a watcher, against the C
    program doing the same work (256-byte blocks, a poll before each) and
    cat of the file."""
    work, door_dir = door.copy_demo(DEMO, {"1.dat": page})
    page_path = os.path.join(door_dir, "1.dat")
    blocks = os.path.join(tools, "block_writer")
    try:
        ours, watched, same, cats = in_turn(
            runs, lambda: door_page(kivo, tools, door_dir, False),
            lambda: door_page(kivo, tools, door_dir, True),
            lambda: raw_pty_run(tools, [blocks, page_path], len(page)),
            lambda: raw_pty_run(tools, ["cat", page_path], len(page)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    mb = len(page) / 1e6
    rate = lambda t: f"{mb / t:.0f}"  # noqa: E731
    rates = lambda v: spread([mb / t for t in v], lambda r: f"{r:.0f}") + " MB/s"  # noqa: E731
    base = f"same-work C program {rates(same)}; cat {rates(cats)}"
    return [
        Row("a 4 MiB page to the caller over a pty", rates(ours), base, med(same) / med(ours),
            ">= 0.85 of the C program", med(same) / med(ours) >= 0.85,
            f"space at the title, first byte to the key wait, {runs} runs  |  block_writer 1.dat, cat 1.dat > raw pty"),
        Row("the same page with a watcher attached (kivo --console 1 --view)", rates(watched), base,
            med(same) / med(watched), ">= 0.85 of the C program", med(same) / med(watched) >= 0.85,
            "the same, a watcher drawing the node on its own pty  |  the same"),
    ]


# ---- a telnet socket ----

def socket_pair():
    """A loopback TCP connection: (the caller's end, the board's end)."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    client = socket.create_connection(listener.getsockname())
    board, _ = listener.accept()
    listener.close()
    return client, board


def socket_echo_latency(program, keys, pace):
    client, board = socket_pair()
    fd = board.fileno()
    proc = subprocess.Popen([program, str(fd)], pass_fds=(fd,), start_new_session=True)
    board.close()
    line = socket_measure.Line("echo", client.fileno(), client.close)
    times = []
    try:
        line.expect(b"ready\r\n")
        for _ in range(keys):
            sent = time.perf_counter()
            door.wait_asleep(proc.pid, (door.SYS_READ,))
            line.forget()
            rest = pace - (time.perf_counter() - sent)
            if rest > 0:
                time.sleep(rest)
            before = len(line.received)
            t0 = time.perf_counter()
            line.send(b" ")
            while len(line.received) == before:
                if not line.read_some(door.TIMEOUT):
                    sys.exit("no echo on the socket")
            times.append(time.perf_counter() - t0)
    finally:
        proc.kill()
        proc.wait()
        line.close()
    return times


def socket_page_door(kivo, tools, door_dir):
    timer = os.path.join(tools, "pty_timer")
    proc, line = socket_measure.start_socket(kivo, door_dir, [])
    line.pid = proc.pid
    try:
        line.expect(socket_measure.PROBE)
        line.send(socket_measure.PROBE_ANSWER)
        line.expect(socket_measure.TITLE)
        line.expect(socket_measure.KEY_WAIT)
        door.wait_asleep(proc.pid, (door.SYS_POLL, door.SYS_PPOLL))
        while line.read_some(0.05):
            pass
        return drain_time(timer, line.fd, door.KEY_WAIT.decode(), lambda: line.send(b" "))
    finally:
        proc.kill()
        proc.wait()
        line.close()


def socket_page_program(tools, argv, size):
    client, board = socket_pair()
    try:
        started = []
        t = drain_time(os.path.join(tools, "pty_timer"), client.fileno(), f"#{size}",
                       lambda: started.append(subprocess.Popen(argv, stdin=board.fileno(),
                                                               stdout=board.fileno())))
        started[0].wait()
    finally:
        client.close()
        board.close()
    return t


def socket_rows(kivo, tools, rounds, page, runs):
    """Telnet mode on a loopback socket: key to answer against a C echo on
    the same kind of socket, paced as the door's keys were; the 4 MiB page
    against the same-work C program and cat, both writing into a socket."""
    started = time.perf_counter()
    links = socket_measure.measure(kivo, DEMO, rounds)
    (_, _, _), (_, keys, _) = links[0], links[1]
    pace = (time.perf_counter() - started) / max(sum(len(k) for _, k, _ in links), 1)
    echo = socket_echo_latency(os.path.join(tools, "socket_echo"), len(keys), pace)
    work, door_dir = door.copy_demo(DEMO, {"1.dat": page})
    page_path = os.path.join(door_dir, "1.dat")
    try:
        ours, same, cats = in_turn(
            runs, lambda: socket_page_door(kivo, tools, door_dir),
            lambda: socket_page_program(tools, [os.path.join(tools, "block_writer"), page_path],
                                        len(page)),
            lambda: socket_page_program(tools, ["cat", page_path], len(page)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    mb = len(page) / 1e6
    rates = lambda v: spread([mb / t for t in v], lambda r: f"{r:.0f}") + " MB/s"  # noqa: E731
    return [
        Row(f"key to answer over a telnet socket, {len(keys)} keys (p90 {ms(socket_measure.p90(keys))})",
            spread(keys, us),
            f"C echo on a loopback socket, paced alike: {spread(echo, us)}", med(keys) / med(echo),
            "<= 1.3", med(keys) / med(echo) <= 1.3,
            f"socket_measure.measure, {rounds} passes, /S<n>  |  socket_echo FD, {len(keys)} keys"),
        Row("a 4 MiB page over a telnet socket", rates(ours),
            f"same-work C program {rates(same)}; cat {rates(cats)}", med(same) / med(ours),
            ">= 0.85 of the C program", med(same) / med(ours) >= 0.85,
            f"/S<n>: space at the title to the key wait, {runs} runs  |  block_writer, cat > socket"),
    ]


# ---- doors at once ----

def at_once(kivo, tools, count):
    """count whole calls at the same time, each its own node directory and
    pty: (CPU seconds per node, peak kB per node, wall seconds)."""
    timer = os.path.join(tools, "pty_timer")
    works = [door.copy_demo(DEMO) for _ in range(count)]
    try:
        started = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(max_workers=count) as pool:
            calls = [pool.submit(whole_call, timer, [kivo, "kivo.cfg", "/FD"], d) for _, d in works]
            results = [c.result() for c in calls]
        wall = time.perf_counter() - started
    finally:
        for work, _ in works:
            shutil.rmtree(work, ignore_errors=True)
    return [r[1] for r in results], [r[0] for r in results], wall


def at_once_rows(kivo, tools, counts):
    rows, first = [], None
    for count in counts:
        cpu, peak, wall = at_once(kivo, tools, count)
        if first is None:
            first = med(cpu)
        kb = lambda v: f"{v / 1024:.2f} MB"  # noqa: E731
        rows.append(Row(f"{count} whole calls at once: CPU per node; peak memory per node; wall",
                        f"{spread(cpu, ms)}; {spread(peak, kb)}; {wall:.2f} s",
                        f"one call alone: CPU {ms(first)}", med(cpu) / first, "flat", None,
                        f"{count} threads, each a whole call under pty_timer peak"))
    return rows


# ---- micro-benchmarks ----

def bench_rows(door_bench):
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run([door_bench, f"--benchmark_out={report.name}", "--benchmark_out_format=json",
                        "--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                        "--benchmark_filter=^(ColorPrint/three_spans/mirror_on|"
                        "SendAlone/three_spans/mirror_on|"
                        "Interpreter/(demo_pages|dense_art)/4096|Libvterm/(demo_pages|dense_art)/4096)$"],
                       check=True, stdout=subprocess.DEVNULL)
        runs = {}
        for b in json.load(report)["benchmarks"]:
            if b.get("run_type") == "iteration":
                runs.setdefault(b["run_name"], []).append(b)
    ns = lambda name: [r["cpu_time"] for r in runs[name]]  # noqa: E731  (the JSON is in ns)
    mbs = lambda name: [r["bytes_per_second"] / 1e6 for r in runs[name]]  # noqa: E731
    rows = []
    cp, alone = ns("ColorPrint/three_spans/mirror_on"), ns("SendAlone/three_spans/mirror_on")
    rows.append(Row("ColorPrint, 60 characters, 3 spans, mirror on", spread(cp, lambda v: f"{v:.0f} ns"),
                    f"its bytes sent alone {spread(alone, lambda v: f'{v:.0f} ns')}",
                    med(cp) / med(alone), "< 600 ns", med(cp) < 600,
                    "door_bench --benchmark_filter='(ColorPrint|SendAlone)/three_spans/mirror_on'"))
    for stream in ("demo_pages", "dense_art"):
        ours = mbs(f"Interpreter/{stream}/4096")
        show = lambda v: f"{v:.0f}"  # noqa: E731
        if f"Libvterm/{stream}/4096" in runs:
            theirs = mbs(f"Libvterm/{stream}/4096")
            rows.append(Row(f"console interpreter, 4 KiB writes, {stream}", spread(ours, show) + " MB/s",
                            f"libvterm {spread(theirs, show)} MB/s", med(ours) / med(theirs),
                            "> 500 MB/s, >= 4x libvterm", med(ours) > 500 and med(ours) / med(theirs) >= 4,
                            f"door_bench --benchmark_filter='(Interpreter|Libvterm)/{stream}/4096'"))
        else:
            rows.append(Row(f"console interpreter, 4 KiB writes, {stream}", spread(ours, show) + " MB/s",
                            "libvterm not installed", None, "> 500 MB/s", med(ours) > 500,
                            f"door_bench --benchmark_filter='Interpreter/{stream}/4096'"))
    return rows


def print_table(rows, seconds):
    print(f"\nMeasured {time.strftime('%Y-%m-%d')} on {os.cpu_count()} cores "
          f"({os.uname().machine}, Linux {os.uname().release}), Release build, in {seconds:.0f} s.")
    print("Each figure is min / median / max over its runs; door / baseline compares the medians.\n")
    print("| # | figure | door | baseline in the same run | door / baseline | target | met |")
    print("|---|---|---|---|---|---|---|")
    for i, r in enumerate(rows, 1):
        ratio = "-" if r.ratio is None else f"{r.ratio:.2f}"
        met = "-" if r.met is None else ("yes" if r.met else "NO")
        print(f"| {i} | {r.figure} | {r.ours} | {r.base} | {ratio} | {r.target} | {met} |")
    print("\ndoor / baseline compares times; for a rate (MB/s) it is the baseline's time over the "
          "door's, so above 1 the door is faster.")
    print("\nCommands (door  |  baseline):\n")
    for i, r in enumerate(rows, 1):
        print(f"{i}. `{r.command}`")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.environ.get("BUILD_DIR",
                                                              os.path.join(ROOT, "build-release")))
    parser.add_argument("--no-build", action="store_true", help="use the build as it is")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--keys", type=int, default=1000)
    parser.add_argument("--exec-runs", type=int, default=200)
    parser.add_argument("--title-runs", type=int, default=5)
    parser.add_argument("--call-runs", type=int, default=7)
    parser.add_argument("--page-runs", type=int, default=7)
    parser.add_argument("--socket-rounds", type=int, default=5,
                        help="passes through the pages over the socket and the pty")
    parser.add_argument("--at-once", default="1,8,32,128",
                        help="how many whole calls run at the same time, one row each")
    opts = parser.parse_args()

    started = time.monotonic()
    kivo, door_bench, tools = build(os.path.abspath(opts.build_dir), opts.no_build)
    # The doors measured here listen for watchers in a directory of their
    # own: the shared one keeps no sockets of killed doors, and a board's or
    # a test's doors running meanwhile meet none of them.
    console_dir = tempfile.mkdtemp(prefix="kivo-figures-console-")
    os.environ["KIVO_CONSOLE_DIR"] = console_dir
    kivo = os.path.abspath(kivo)
    page = page_of(PAGE_BYTES)
    work, door_dir = door.copy_demo(DEMO)
    page_path = os.path.join(work, "page.dat")
    with open(page_path, "wb") as f:
        f.write(page)
    rows = []
    try:
        rows += exec_rows(kivo, tools, door_dir, opts.exec_runs)
        rows += fossil_title_rows(kivo, tools, door_dir, opts.title_runs)
        rows += whole_call_rows(kivo, tools, page_path, opts.call_runs)
        rows += private_rows(kivo, door_dir, (1, 32))
        rows += idle_and_key_rows(kivo, tools, door_dir, opts.idle_seconds, opts.keys)
        rows += throughput_rows(kivo, tools, page, opts.page_runs)
        rows += socket_rows(kivo, tools, opts.socket_rounds, page, opts.page_runs)
        rows += at_once_rows(kivo, tools, [int(n) for n in opts.at_once.split(",")])
        rows += bench_rows(door_bench)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(console_dir, ignore_errors=True)
    print_table(rows, time.monotonic() - started)
    return 0


if __name__ == "__main__":
    sys.exit(main())
