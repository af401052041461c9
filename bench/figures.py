#!/usr/bin/env python3
"""The door's whole-process figures, each beside a baseline measured in the
same run, in one table.

Builds the door and the micro-benchmarks (Release) into BUILD_DIR (default
build-release/), compiles the small C baselines from bench/baselines/, then
measures on pseudo-terminals, the way a BBS runs a door (the pty is the
program's standard input, output and controlling terminal, in its default
cooked modes):

  exec to the first byte     kivo in FOSSIL mode to its probe; a one-byte C program
  exec to the title screen   kivo LOCAL drawing its title on the sysop's terminal;
                             a curses C program drawing one line
  peak resident memory       over a whole call (title, every page, quit); cat of a page
  private memory per node    two nodes at the title, the unshared pages of one; cat
  idle CPU and wake-ups      at the title for --idle-seconds; a C program that wakes
                             once a second
  key to answer              space bar at each key wait, --keys times; a raw pty
                             echo program
  page throughput            a 4 MiB page to the caller; cat of the same file (and
                             a C program sending it in 256-byte blocks with a poll
                             before each, against the same cat)
  over a telnet socket       key to answer and a 4 MiB page with /S<n> on a loopback
                             socket; the same door over a raw pty, taken in turn
  ColorPrint, interpreter    from build/bench/door_bench: its bytes sent alone;
                             libvterm on the same bytes (where installed)

Usage: figures.py [--build-dir DIR] [--no-build] [--idle-seconds N] [--keys N]
                  [--socket-rounds N]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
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
    def __init__(self, figure, ours, base, ratio, target, met, command):
        self.figure, self.ours, self.base = figure, ours, base
        self.ratio, self.target, self.met, self.command = ratio, target, met, command


# ---- building ----

def build(build_dir, skip):
    if not skip:
        subprocess.run([os.path.join(ROOT, "scripts", "setup.sh")], check=True)
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                        "-DDOOR_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2),
                        "--target", "kivo", "door_bench"], check=True, stdout=subprocess.DEVNULL)
    out = os.path.join(build_dir, "bench-baselines")
    os.makedirs(out, exist_ok=True)
    # The harness is static: a process forked from it starts small, so its
    # figures are the program's own.
    libs = {"curses_title": ["-lncursesw"], "pty_timer": ["-static", "-lutil"]}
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


def short(path):
    return os.path.relpath(path, ROOT) if path.startswith(ROOT) else path


def timed_starts(tool, runs, marker, argv, cwd, env=None):
    out = subprocess.run([tool, "start", str(runs), marker] + argv, cwd=cwd, env=env,
                         check=True, capture_output=True, text=True).stdout
    return statistics.median(float(x) for x in out.split()) / 1e6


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


# ---- the rows ----

def exec_rows(kivo, tools, door_dir, runs):
    timer = os.path.join(tools, "pty_timer")
    one_byte = os.path.join(tools, "one_byte")
    ours = timed_starts(timer, runs, "", [kivo, "kivo.cfg", "/FD"], door_dir)
    base = timed_starts(timer, runs, "", [one_byte], door_dir)
    rows = [Row("exec to the first byte, FOSSIL (median)", ms(ours), f"one-byte C program {ms(base)}",
                ours / base, "<= 1.3", ours / base <= 1.3,
                f"pty_timer start {runs} '' kivo kivo.cfg /FD  |  pty_timer start {runs} '' one_byte")]
    env = dict(os.environ, TERM="xterm-256color")
    curses = os.path.join(tools, "curses_title")
    ours = timed_starts(timer, runs, VERSION_LINE, [kivo, "kivo.cfg", "LOCAL"], door_dir, env)
    base = timed_starts(timer, runs, VERSION_LINE, [curses], door_dir, env)
    rows.append(Row("exec to the title screen, LOCAL (median)", ms(ours),
                    f"curses C program, one line {ms(base)}", ours / base, "-", None,
                    f"TERM=xterm-256color pty_timer start {runs} '{VERSION_LINE}' kivo kivo.cfg LOCAL"
                    f"  |  ... curses_title"))
    return rows


class Peak:
    """Runs argv under pty_timer's peak mode; value() is its ru_maxrss (kB)."""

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
            text = f.read().strip()
        self.caller.close()
        if not text:
            sys.exit(f"no peak figure for {self.proc.args}")
        return int(text)


def whole_call_peak(tool, kivo, door_dir):
    """Peak memory of a whole FOSSIL call: the title, the space bar through
    every page back to the title, Q."""
    caller = door.Caller()
    run = Peak(tool, [kivo, "kivo.cfg", "/FD"], caller, cwd=door_dir)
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


def memory_rows(kivo, tools, door_dir, page_path):
    timer = os.path.join(tools, "pty_timer")
    peak = whole_call_peak(timer, kivo, door_dir)
    cat_peak = Peak(timer, ["cat", page_path], door.Caller(), raw=True).value()
    rows = [Row("peak resident memory over a whole call", f"{peak / 1024:.2f} MB",
                f"cat of the 4 MiB page {cat_peak / 1024:.2f} MB", peak / cat_peak, "< 1.5 MB",
                peak < 1.5 * 1024, "pty_timer peak FD kivo kivo.cfg /FD: title, every page, Q  |  pty_timer peak FD cat page.dat")]
    # Two nodes at once: what one of them holds that no other process shares.
    nodes = []
    try:
        for _ in range(2):
            nodes.append(door.start_door_at_title(kivo, door_dir))
        ours = private_kb(nodes[0][0].pid)
        pss = smaps(nodes[0][0].pid).get("Pss", 0)
    finally:
        for proc, caller in nodes:
            door.stop(proc, caller)
    cats = []
    try:
        for _ in range(2):
            caller = door.Caller()
            cats.append((subprocess.Popen(["cat"], stdin=caller.slave, stdout=subprocess.DEVNULL),
                         caller))
        time.sleep(0.2)
        base = private_kb(cats[0][0].pid)
    finally:
        for proc, caller in cats:
            proc.kill()
            proc.wait()
            caller.close()
    rows.append(Row("private (unshared) memory per node", f"{ours} kB (Pss {pss} kB)",
                    f"cat waiting for input {base} kB", ours / base, "printed", None,
                    "two nodes at the title, Private_Clean + Private_Dirty of one (smaps_rollup)"
                    "  |  two cats, the same"))
    return rows


def idle_and_key_rows(kivo, tools, door_dir, idle_seconds, keys):
    proc, caller = door.start_door_at_title(kivo, door_dir)
    base_caller = door.Caller()
    base = door.start_on_pty([os.path.join(tools, "once_a_second")], base_caller)
    try:
        caller.idle(1.0)  # past the start-up and the probe's tail
        b0, d0 = door.idle_snapshot(base.pid), door.idle_snapshot(proc.pid)
        caller.idle(idle_seconds)
        b1, d1 = door.idle_snapshot(base.pid), door.idle_snapshot(proc.pid)
        first_byte, _ = door.measure_latency(proc.pid, caller, keys)
    finally:
        door.stop(proc, caller)
        door.stop(base, base_caller)
    ours, theirs = door.idle_figures(d0, d1), door.idle_figures(b0, b1)
    echo_times = key_echo_latency(os.path.join(tools, "key_echo"), keys)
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
    med, p99 = statistics.median(first_byte), door.percentile(first_byte, 99)
    bmed, bp99 = statistics.median(echo_times), door.percentile(echo_times, 99)
    rows.append(Row(f"key to answer, {keys} keys: median / p99", f"{ms(med)} / {ms(p99)}",
                    f"raw pty echo program {ms(bmed)} / {ms(bp99)}", med / bmed, "median < 1 ms",
                    med < 0.001, f"idle_measure.measure_latency, {keys} keys  |  key_echo, {keys} keys"))
    return rows


def key_echo_latency(program, keys):
    caller = door.Caller()
    proc = door.start_on_pty([program], caller)
    times = []
    try:
        caller.expect(b"ready\r\n")
        for _ in range(keys):
            door.wait_asleep(proc.pid, (door.SYS_READ,))
            caller.drain()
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


def drain_time(tool, caller, marker, start):
    """Seconds from the first byte to the marker on the caller's pty, read
    by the C drain while start() makes the program send."""
    drain = subprocess.Popen([tool, "drain", marker], stdin=caller.master,
                             stdout=subprocess.PIPE, text=True)
    start()
    out, _ = drain.communicate(timeout=60)
    if drain.returncode != 0:
        sys.exit("the page did not arrive")
    return float(out.split()[0]) / 1e6


def throughput_rows(kivo, tools, page, runs):
    """The door's 4 MiB page against cat of the file, and, to show what the
    256-byte blocks with a stop-key look before each cost by themselves, a
    C program that does only that against the same cat."""
    timer = os.path.join(tools, "pty_timer")
    work, door_dir = door.copy_demo(DEMO, {"1.dat": page})
    page_path = os.path.join(door_dir, "1.dat")
    ours, cats, blocks = [], [], []

    def raw_run(argv, into):
        caller = door.Caller()
        tty.setraw(caller.slave)  # as the door makes its link
        try:
            started = []
            into.append(drain_time(timer, caller, f"#{len(page)}", lambda: started.append(
                subprocess.Popen(argv, stdin=caller.slave, stdout=caller.slave))))
            started[0].wait()
        finally:
            caller.close()

    try:
        for _ in range(runs):
            proc, caller = door.start_door_at_title(kivo, door_dir)
            try:
                door.wait_asleep(proc.pid, (door.SYS_POLL, door.SYS_PPOLL))
                caller.drain()
                ours.append(drain_time(timer, caller, door.KEY_WAIT.decode(),
                                       lambda c=caller: c.send(b" ")))
            finally:
                door.stop(proc, caller)
            raw_run(["cat", page_path], cats)
            raw_run([os.path.join(tools, "block_writer"), page_path], blocks)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    mb = len(page) / 1e6
    t_ours, t_cat, t_blocks = (statistics.median(x) for x in (ours, cats, blocks))
    rate = lambda t: f"{ms(t)}, {mb / t:.0f} MB/s"  # noqa: E731
    return [
        Row("a 4 MiB page to the caller over a pty (median)", rate(t_ours),
            f"cat of the file {rate(t_cat)}", t_cat / t_ours, ">= 0.8", t_cat / t_ours >= 0.8,
            f"space at the title, first byte to the key wait, {runs} runs  |  cat 1.dat > raw pty"),
        Row("the same page: 256-byte blocks, a poll before each, nothing else (C)",
            rate(t_blocks), f"cat of the file {rate(t_cat)}", t_cat / t_blocks, "-", None,
            "block_writer 1.dat > raw pty  |  cat 1.dat > raw pty"),
    ]


def socket_rows(kivo, rounds):
    """Telnet mode on a loopback socket beside FOSSIL mode on a raw pty, the
    two doors taken in turn (bench/socket_measure.py)."""
    links = socket_measure.measure(kivo, DEMO, rounds)
    (_, pty_keys, pty_rates), (_, keys, rates) = links[0], links[1]
    med, pmed = statistics.median(keys), statistics.median(pty_keys)
    rate, prate = statistics.median(rates), statistics.median(pty_rates)
    command = f"socket_measure.measure, {rounds} passes through the pages, /S<n>  |  the same, /FD"
    return [
        Row(f"key to answer over a telnet socket, {len(keys)} keys: median / p90",
            f"{ms(med)} / {ms(socket_measure.p90(keys))}",
            f"over a pty {ms(pmed)} / {ms(socket_measure.p90(pty_keys))}", med / pmed, "<= 1.10",
            med / pmed <= 1.10, command),
        Row(f"a 4 MiB page over a telnet socket (median of {len(rates)})", f"{rate:.0f} MiB/s",
            f"over a pty {prate:.0f} MiB/s", rate / prate, ">= 0.90", rate / prate >= 0.90, command),
    ]


def bench_rows(door_bench):
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run([door_bench, f"--benchmark_out={report.name}", "--benchmark_out_format=json",
                        "--benchmark_filter=^(ColorPrint/three_spans/mirror_on|"
                        "SendAlone/three_spans/mirror_on|"
                        "Interpreter/(demo_pages|dense_art)/4096|Libvterm/(demo_pages|dense_art)/4096)$"],
                       check=True, stdout=subprocess.DEVNULL)
        runs = {b["name"]: b for b in json.load(report)["benchmarks"]}
    ns = lambda name: runs[name]["cpu_time"]  # noqa: E731  (the JSON is in ns)
    rows = []
    cp, alone = ns("ColorPrint/three_spans/mirror_on"), ns("SendAlone/three_spans/mirror_on")
    rows.append(Row("ColorPrint, 60 characters, 3 spans, mirror on", f"{cp:.0f} ns",
                    f"its bytes sent alone {alone:.0f} ns", cp / alone, "< 600 ns", cp < 600,
                    "door_bench --benchmark_filter='(ColorPrint|SendAlone)/three_spans/mirror_on'"))
    for stream in ("demo_pages", "dense_art"):
        ours = runs[f"Interpreter/{stream}/4096"]["bytes_per_second"] / 1e6
        theirs = runs.get(f"Libvterm/{stream}/4096")
        if theirs:
            t = theirs["bytes_per_second"] / 1e6
            rows.append(Row(f"console interpreter, 4 KiB writes, {stream}", f"{ours:.0f} MB/s",
                            f"libvterm {t:.0f} MB/s", ours / t, "> 500 MB/s, >= 4x libvterm",
                            ours > 500 and ours / t >= 4,
                            f"door_bench --benchmark_filter='(Interpreter|Libvterm)/{stream}/4096'"))
        else:
            rows.append(Row(f"console interpreter, 4 KiB writes, {stream}", f"{ours:.0f} MB/s",
                            "libvterm not installed", None, "> 500 MB/s", ours > 500,
                            f"door_bench --benchmark_filter='Interpreter/{stream}/4096'"))
    return rows


def print_table(rows, seconds):
    print(f"\nMeasured {time.strftime('%Y-%m-%d')} on {os.cpu_count()} cores "
          f"({os.uname().machine}, Linux {os.uname().release}), Release build, in {seconds:.0f} s.\n")
    print("| # | figure | door | baseline in the same run | door / baseline | target | met |")
    print("|---|---|---|---|---|---|---|")
    for i, r in enumerate(rows, 1):
        ratio = "-" if r.ratio is None else f"{r.ratio:.2f}"
        met = "-" if r.met is None else ("yes" if r.met else "NO")
        print(f"| {i} | {r.figure} | {r.ours} | {r.base} | {ratio} | {r.target} | {met} |")
    print("\ndoor / baseline compares times, or rates where the figure is a rate (MB/s).")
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
    parser.add_argument("--page-runs", type=int, default=7)
    parser.add_argument("--socket-rounds", type=int, default=5,
                        help="passes through the pages over the socket and the pty")
    opts = parser.parse_args()

    started = time.monotonic()
    kivo, door_bench, tools = build(os.path.abspath(opts.build_dir), opts.no_build)
    kivo = os.path.abspath(kivo)
    page = page_of(PAGE_BYTES)
    work, door_dir = door.copy_demo(DEMO)
    page_path = os.path.join(work, "page.dat")
    with open(page_path, "wb") as f:
        f.write(page)
    rows = []
    try:
        rows += exec_rows(kivo, tools, door_dir, opts.exec_runs)
        rows += memory_rows(kivo, tools, door_dir, page_path)
        rows += idle_and_key_rows(kivo, tools, door_dir, opts.idle_seconds, opts.keys)
        rows += throughput_rows(kivo, tools, page, opts.page_runs)
        rows += socket_rows(kivo, opts.socket_rounds)
        rows += bench_rows(door_bench)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print_table(rows, time.monotonic() - started)
    return 0


if __name__ == "__main__":
    sys.exit(main())
