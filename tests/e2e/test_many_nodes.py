"""Many nodes at once on one door directory: 32 door processes start
together, each with its own configuration file and drop file, in FOSSIL mode
on its own cooked pty. Half are callers who page through the whole demo and
quit, half of those from DOOR.SYS and half from PCBOARD.SYS, the PCBOARD.SYS
nodes sharing one users file (each caller a record of it); the other half
have a damaged DOOR.SYS (a time left too large for its field) and fail at
start-up. Afterwards the shared reader log holds its header once and one
whole line per reader, the shared error file one whole line per failed node,
none torn, doubled or lost; every node's drop file is right (written back
for a reader, untouched for a failure); the users file holds every caller's
record as the board wrote it, each rewritten in place by its own node; and
no caller log was begun, since no caller logged off."""

import concurrent.futures
import os
import re
import shutil
import sys

import door_harness as h
import pcboard_node as pcb

NODES = 32
LOG_LINE = re.compile(rb"^CALLER (\d\d) read to screen  (\d+)  on +\d\d-\d\d-\d{4} +\d\d:\d\d:\d\d$")
ERR_LINE = re.compile(rb"^Jambline: ERROR #  6  in Line 30  ON \d\d-\d\d-\d{4} AT \d\d:\d\d:\d\d$")


def kind(node):
    """What a node's caller brings: a damaged DOOR.SYS, a DOOR.SYS or a
    PCBOARD.SYS."""
    if node % 2 == 1:
        return "failing"
    return "pcboard" if node % 4 == 2 else "door.sys"


def user_record_of(node):
    """The users-file record of a PCBOARD.SYS node's caller."""
    return node // 4 + 1


PCBOARD_NODES = [n for n in range(NODES) if kind(n) == "pcboard"]
# A caller who is not on is the last record.
USERS_FILE = b"".join(pcb.user_record(n, b"CALLER %02d" % n) for n in PCBOARD_NODES) + \
    pcb.user_record(99, b"NOT ON")


def set_up_pcboard_node(door_dir, node):
    """nodeNN/pcboard.sys and nodeNN/pcboard.dat (LF-only, lower case), the
    shared users file main/users, and kivoNN.cfg naming the drop file."""
    node_dir = os.path.join(door_dir, "node%02d" % node)
    data = pcb.pcboard_sys(pcb.login_minute_before(5), user_record=user_record_of(node), node=node,
                           name=b"CALLER %02d" % node)
    path = os.path.join(node_dir, "pcboard.sys")
    pcb.write(path, data)
    pcb.write(os.path.join(node_dir, "pcboard.dat"), pcb.pcboard_dat(b"MAIN\\USERS", b"MAIN\\CALLER"))
    with open(os.path.join(door_dir, "kivo%02d.cfg" % node), "wb") as f:
        f.write(b"node%02d\\pcboard.sys\nHarbour Lights\nMax\nHolloway\n" % node)
    return path, data


def drop_lines(door_dir, node):
    with open(os.path.join(door_dir, "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")[:52]
    lines[9] = b"CALLER %02d" % node
    if kind(node) == "failing":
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
        if kind(node) == "failing":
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
        if kind(node) == "failing":
            with open(path, "rb") as f:
                h.check(f.read() == data, f"node {node}: the failed call changed its drop file")
            continue
        leftovers = [n for n in os.listdir(os.path.dirname(path))
                     if n not in ("door.sys", "pcboard.sys", "pcboard.dat")]
        h.check(not leftovers, f"node {node}: files left beside the drop file: {leftovers}")
        if kind(node) == "pcboard":
            after = pcb.read(path)
            pcb.check_only_changed(f"node {node} pcboard.sys", after, data, [(54, 2), (109, 2)])
            left = pcb.field16(after, 109)
            h.check(left in (pcb.TIME_LEFT, pcb.TIME_LEFT - 1), f"node {node}: minutes left {left}")
            continue
        lines = h.drop_file_lines(path)
        h.check(len(lines) == 52, f"node {node}: drop file written back with {len(lines)} lines")
        h.check(lines[9] == b"CALLER %02d" % node, f"node {node}: line 10 {lines[9]!r}")
        h.check(lines[18] in (b"60", b"59"), f"node {node}: time left {lines[18]!r}")

    # Each PCBOARD.SYS caller's record was rewritten in place with what the
    # call read: the file is as the board wrote it, no record moved or torn.
    main = os.path.join(door_dir, "main")
    h.check(pcb.read(os.path.join(main, "users")) == USERS_FILE,
            "the users file is not as the board wrote it")
    h.check(os.listdir(main) == ["users"], f"files beside the users file: {os.listdir(main)}")
    return len(log) - 1, len(errors)


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    try:
        pages = h.demo_pages(door_dir)
        pcb.write(os.path.join(door_dir, "main", "users"), USERS_FILE)
        drops = {node: set_up_pcboard_node(door_dir, node) if kind(node) == "pcboard"
                 else set_up_node(door_dir, node) for node in range(NODES)}
        with concurrent.futures.ThreadPoolExecutor(max_workers=NODES) as pool:
            results = list(pool.map(lambda n: one_node(kivo, door_dir, work, n, pages), range(NODES)))
        problems = [r for r in results if r]
        h.check(not problems, "; ".join(problems))
        log_lines, error_lines = check_files(door_dir, drops, pages)
        print(f"{NODES} processes; {log_lines} reader log lines, {error_lines} error lines, "
              f"{NODES} drop files and {len(PCBOARD_NODES)} users-file records checked")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
