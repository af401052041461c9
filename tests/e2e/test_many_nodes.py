"""Many nodes at once on one door directory: 32 door processes start
together, each with its own configuration file and drop file, in FOSSIL mode
on its own cooked pty. Half are callers who page through the whole demo and
quit; the other half have a damaged drop file (a time left too large for its
field) and fail at start-up. Afterwards the shared reader log holds its
header once and one whole line per reader, the shared error file one whole
line per failed node, none torn, doubled or lost, and every node's drop file
is right: written back for a reader, untouched for a failure."""

import concurrent.futures
import os
import re
import shutil
import sys

import door_harness as h

NODES = 32
LOG_LINE = re.compile(rb"^CALLER (\d\d) read to screen  (\d+)  on +\d\d-\d\d-\d{4} +\d\d:\d\d:\d\d$")
ERR_LINE = re.compile(rb"^Jambline: ERROR #  6  in Line 30  ON \d\d-\d\d-\d{4} AT \d\d:\d\d:\d\d$")


def drop_lines(door_dir, node):
    with open(os.path.join(door_dir, "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")[:52]
    lines[9] = b"CALLER %02d" % node
    if node % 2 == 1:
        lines[18] = b"99999999"  # minutes left: does not fit the field
    return lines


def set_up_node(door_dir, node):
    """nodeNN/door.sys (LF-only, lower case, as Linux boards write it) and
    kivoNN.cfg naming it; returns the drop file's path and its bytes."""
    node_dir = os.path.join(door_dir, "node%02d" % node)
    os.mkdir(node_dir)
    data = b"\n".join(drop_lines(door_dir, node)) + b"\n"
    path = os.path.join(node_dir, "door.sys")
    with open(path, "wb") as f:
        f.write(data)
    with open(os.path.join(door_dir, "kivo%02d.cfg" % node), "wb") as f:
        f.write(b"node%02d/door.sys\nHarbour Lights\nMax\nHolloway\n" % node)
    return path, data


def one_node(kivo, door_dir, work, node, pages):
    caller = h.PtyCaller(raw=False)
    proc = None
    try:
        proc = h.start_board_door(kivo, door_dir, ["kivo%02d.cfg" % node, "/FD"], caller,
                                  stderr_path=os.path.join(work, "stderr%02d.txt" % node))
        if node % 2 == 1:
            code = h.wait_exit(proc, timeout=60)
            return f"node {node}: exit code {code}" if code != 0 else None
        caller.expect(h.PROBE, proc=proc, timeout=60)
        caller.send(h.PROBE_ANSWER)
        caller.expect(b"Quit to Harbour Lights", proc=proc, timeout=60)
        for page in pages:
            caller.press(b" ", proc=proc)
            caller.expect(page, proc=proc, timeout=60)
            caller.expect(b"to Quit", proc=proc, timeout=60)
        caller.press(b" ", proc=proc)
        caller.expect(b"Quit to Harbour Lights", proc=proc, timeout=60)
        caller.press(b"q", proc=proc)
        caller.expect(b"Thank you for using ", proc=proc, timeout=60)
        code = h.wait_exit(proc, timeout=60)
        return f"node {node}: exit code {code}" if code != 0 else None
    except h.Failure as failure:
        return f"node {node}: {failure}"
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        caller.close()


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    h.check(data.endswith(b"\r\n"), f"{path} does not end with CR LF")
    return data[:-2].split(b"\r\n")


def check_files(door_dir, drops, pages):
    log = read_lines(os.path.join(door_dir, "BBSKIVO.LOG"))
    h.check(log[0] == b"            BBS KIVO LOG", f"log header: {log[0]!r}")
    readers = []
    for line in log[1:]:
        m = LOG_LINE.match(line)
        h.check(m is not None, f"torn or foreign log line: {line!r}")
        h.check(int(m.group(2)) == len(pages) + 1, f"log line: {line!r}")
        readers.append(int(m.group(1)))
    expected = list(range(0, NODES, 2))
    h.check(sorted(readers) == expected, f"log lines for callers {sorted(readers)}, expected {expected}")

    errors = read_lines(os.path.join(door_dir, "JMBLIN.ERR"))
    for line in errors:
        h.check(ERR_LINE.match(line) is not None, f"torn or foreign error line: {line!r}")
    h.check(len(errors) == NODES // 2, f"{len(errors)} error lines for {NODES // 2} failed nodes")

    for node, (path, data) in drops.items():
        if node % 2 == 1:
            with open(path, "rb") as f:
                h.check(f.read() == data, f"node {node}: the failed call changed its drop file")
            continue
        lines = h.drop_file_lines(path)
        h.check(len(lines) == 52, f"node {node}: drop file written back with {len(lines)} lines")
        h.check(lines[9] == b"CALLER %02d" % node, f"node {node}: line 10 {lines[9]!r}")
        h.check(lines[18] in (b"60", b"59"), f"node {node}: time left {lines[18]!r}")
        leftovers = [n for n in os.listdir(os.path.dirname(path)) if n != "door.sys"]
        h.check(not leftovers, f"node {node}: files left beside the drop file: {leftovers}")
    return len(log) - 1, len(errors)


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    try:
        pages = h.demo_pages(door_dir)
        drops = {node: set_up_node(door_dir, node) for node in range(NODES)}
        with concurrent.futures.ThreadPoolExecutor(max_workers=NODES) as pool:
            results = list(pool.map(lambda n: one_node(kivo, door_dir, work, n, pages), range(NODES)))
        problems = [r for r in results if r]
        h.check(not problems, "; ".join(problems))
        log_lines, error_lines = check_files(door_dir, drops, pages)
        print(f"{NODES} processes; {log_lines} reader log lines, {error_lines} error lines and "
              f"{NODES} drop files checked")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
