"""The door killed (SIGKILL, which it cannot catch) at random moments of a
record write-back, many times: a USERS.SYS call, whose write-back rewrites
three records in place one after the other, the caller's users-file record,
then PCBOARD.SYS, then USERS.SYS. Each time every record is either the one
the board wrote or the door's whole record, never a mix or a cut one; a
later record is never the door's while an earlier one is still the board's;
every other byte of the users file is as the board wrote it; and no file
appears beside them (a record is rewritten in place, with no temporary
copy). The caller's record lies across a 4 KiB page of the users file, so a
write cut between two pages would show. The kills are spread over the time
from the caller's Q to the door's exit, measured first."""

import collections
import concurrent.futures
import fcntl
import os
import random
import shutil
import signal
import sys
import time

import door_harness as h
import pcboard_node as pcb

KILLS = int(os.environ.get("KIVO_KILLS", "96"))
WORKERS = 8
USER_RECORD = 11  # bytes 4000 to 4399, across the page boundary at 4096
RECORDS = 12
# Bytes of the door's records that depend on the minute the call ends in:
# the minutes used and left (PCBOARD.SYS), the time last on (USERS.SYS).
CLOCK_BYTES = {"pcboard.sys": [(54, 2), (109, 2)], "users.sys": [(134, 6)]}
# The order of the write-back, and what a kill may leave.
ORDER = ("users", "pcboard.sys", "users.sys")
STATES = [("door",) * n + ("board",) * (3 - n) for n in range(4)]


class Node:
    """A board's files for one worker: bbs/node3 and bbs/main beside the
    door directory, with the door's configuration naming users.sys."""

    def __init__(self, door_dir, login_minute):
        self.door_dir = door_dir
        bbs = os.path.join(h.work_dir(door_dir), "bbs")
        self.node_dir = os.path.join(bbs, "node3")
        self.main_dir = os.path.join(bbs, "main")
        self.paths = {"users": os.path.join(self.main_dir, "users"),
                      "pcboard.sys": os.path.join(self.node_dir, "pcboard.sys"),
                      "users.sys": os.path.join(self.node_dir, "users.sys")}
        records = [pcb.user_record(n, b"CALLER %d" % n) for n in range(1, RECORDS + 1)]
        records[USER_RECORD - 1] = pcb.user_record(23, b"DANA WHITFIELD")
        self.board = {"users": b"".join(records),
                      "pcboard.sys": pcb.pcboard_sys(login_minute, user_record=USER_RECORD),
                      "users.sys": pcb.users_sys()}
        pcb.write(os.path.join(self.node_dir, "pcboard.dat"), pcb.pcboard_dat())
        with open(os.path.join(door_dir, "pcb.cfg"), "wb") as f:
            f.write(b"..\\bbs\\node3\\users.sys\nHarbour Lights\nJane\nSysop\n")

    def lay_out(self):
        for name, data in self.board.items():
            pcb.write(self.paths[name], data)

    def files(self):
        """Each file as a board reads it after the door is gone: under a
        shared lock, which waits for a write of the door's still going on."""
        files = {}
        for name, path in self.paths.items():
            with open(path, "rb") as f:
                fcntl.lockf(f, fcntl.LOCK_SH)
                files[name] = f.read()
        return files

    def leftovers(self):
        beside = set(os.listdir(self.node_dir)) - {"pcboard.sys", "pcboard.dat", "users.sys"}
        return sorted(beside | (set(os.listdir(self.main_dir)) - {"users"}))


def record_of(name, data):
    """The record a write-back rewrites: the caller's, for the users file."""
    if name == "users":
        return data[(USER_RECORD - 1) * 400:USER_RECORD * 400]
    return data


def same_but_clock(name, data, reference):
    if len(data) != len(reference):
        return False
    clock = set()
    for offset, width in CLOCK_BYTES.get(name, []):
        clock.update(range(offset, offset + width))
    return all(a == b or i in clock for i, (a, b) in enumerate(zip(data, reference)))


def state_of(node, files, reference):
    """For each record, in the order written: "board" or "door"; anything
    else fails the test."""
    state = []
    for name in ORDER:
        record = record_of(name, files[name])
        if record == record_of(name, node.board[name]):
            state.append("board")
        elif same_but_clock(name, record, record_of(name, reference[name])):
            state.append("door")
        else:
            raise h.Failure(f"{name}: the record is neither the board's nor the door's: {record!r}")
    others = files["users"][:(USER_RECORD - 1) * 400] + files["users"][USER_RECORD * 400:]
    board = node.board["users"]
    h.check(others == board[:(USER_RECORD - 1) * 400] + board[USER_RECORD * 400:],
            "a users-file record of another caller changed")
    return tuple(state)



def kills_in(kivo, node, work, reference, span, worker):
    """KILLS / WORKERS calls on the worker's node, each killed a random time
    after the caller's Q; returns how many ended in each state."""
    rng = random.Random(1994 + worker)
    counts = collections.Counter()
    for kill in range(worker, KILLS, WORKERS):
        node.lay_out()
        proc, caller = h.call_until_quit(kivo, node.door_dir, "pcb.cfg", work)
        time.sleep(rng.uniform(0, span))
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        caller.close()
        state = state_of(node, node.files(), reference)
        h.check(state in STATES, f"kill {kill}: records written out of order: {state}")
        h.check(not node.leftovers(), f"kill {kill}: files beside the records: {node.leftovers()}")
        counts[state.count("door")] += 1
    return counts


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    others = []
    try:
        # Every board's caller logged on at the same minute, so that every
        # door writes the same records.
        login_minute = pcb.login_minute_before(10)
        node = Node(door_dir, login_minute)

        # One call that ends normally: the door's records, and how long it
        # takes from the caller's Q to its exit.
        node.lay_out()
        proc, caller = h.call_until_quit(kivo, node.door_dir, "pcb.cfg", work)
        started = time.monotonic()
        h.check(h.wait_exit(proc) == 0, "the reference call failed")
        span = time.monotonic() - started
        caller.close()
        reference = node.files()
        for name in ORDER:
            h.check(record_of(name, reference[name]) != record_of(name, node.board[name]),
                    f"the reference call did not change the {name} record")
        h.check(state_of(node, reference, reference) == STATES[-1], "the reference call")

        # A few calls at a time, each on a board of its own: the door spends
        # most of a call's start waiting for the terminal's answer.
        others = [h.copy_demo(demo_dir) for _ in range(WORKERS - 1)]
        nodes = [node] + [Node(d, login_minute) for _, d in others]
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            results = list(pool.map(
                lambda w: kills_in(kivo, nodes[w], work, reference, span, w), range(WORKERS)))
        outcomes = collections.Counter()
        for counts in results:
            outcomes.update(counts)
        print(f"{KILLS} kills over {span * 1000:.0f} ms: " +
              ", ".join(f"{outcomes[n]} left {n} of the 3 records the door's" for n in range(4)))
    finally:
        for other_work, _ in others:
            shutil.rmtree(other_work, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
