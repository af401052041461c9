"""The door killed (SIGKILL, which it cannot catch) at random moments of its
write-back, many times: each time the drop file holds either the content the
board wrote or the whole content the door writes back, never a mix or a cut
file, and no temporary copies pile up beside it (at most the one the next
write-back reuses). The drop file carries a long comment line so that the
write-back takes long enough for kills to land inside it; the kills are
spread over the time a write-back takes on this machine, measured first."""

import collections
import concurrent.futures
import os
import random
import shutil
import signal
import sys
import time

import door_harness as h

KILLS = int(os.environ.get("KIVO_KILLS", "96"))
WORKERS = 8


def board_content(door_dir):
    with open(os.path.join(door_dir, "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")[:52]
    lines[49] = b"comment " * 100000  # 800 kB, under the 1 MiB a drop file may have
    return b"\n".join(lines) + b"\n"



def is_written_back(data, reference):
    """The door's whole write-back: the reference's lines, but the time left
    (line 19), which may be a minute less."""
    if not data.endswith(b"\r\n"):
        return False
    lines = data[:-2].split(b"\r\n")
    ref = reference[:-2].split(b"\r\n")
    if len(lines) != len(ref):
        return False
    return all(a == b or (i == 18 and a in (b"60", b"59")) for i, (a, b) in enumerate(zip(lines, ref)))


def kills_in(kivo, door_dir, work, board, reference, span, worker):
    """KILLS / WORKERS calls in door_dir, each killed a random time after
    the caller's Q; returns how each ended."""
    rng = random.Random(1994 + worker)
    path = os.path.join(door_dir, "DOOR.SYS")
    counts = collections.Counter()
    for kill in range(worker, KILLS, WORKERS):
        with open(path, "wb") as f:
            f.write(board)
        proc, caller = h.call_until_quit(kivo, door_dir, "kivo.cfg", work)
        time.sleep(rng.uniform(0, span))
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        caller.close()
        with open(path, "rb") as f:
            data = f.read()
        if data == board:
            counts["board"] += 1
        elif is_written_back(data, reference):
            counts["door"] += 1
        else:
            raise h.Failure(f"kill {kill}: drop file of {len(data)} bytes is neither the "
                            f"board's ({len(board)}) nor the door's ({len(reference)})")
        extra = [n for n in os.listdir(door_dir) if n.lower().startswith(".door.sys")]
        h.check(len(extra) <= 1, f"kill {kill}: temporary copies pile up: {extra}")
        counts["temp"] += len(extra)
    return counts


def test(kivo, demo_dir):
    work, door_dir = h.copy_demo(demo_dir)
    try:
        board = board_content(door_dir)
        path = os.path.join(door_dir, "DOOR.SYS")

        # One call that ends normally: what a whole write-back is, and how
        # long the door takes from the caller's Q to its exit.
        with open(path, "wb") as f:
            f.write(board)
        proc, caller = h.call_until_quit(kivo, door_dir, "kivo.cfg", work)
        started = time.monotonic()
        h.check(h.wait_exit(proc) == 0, "the reference call failed")
        span = time.monotonic() - started
        caller.close()
        with open(path, "rb") as f:
            reference = f.read()
        h.check(is_written_back(reference, reference) and reference != board,
                "the reference call did not write the drop file back")

        # The calls run a few at a time, each in a directory of its own: the
        # door spends most of a call's start waiting for the terminal's answer.
        dirs = [door_dir] + [h.copy_demo(demo_dir)[1] for _ in range(WORKERS - 1)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            results = list(pool.map(
                lambda w: kills_in(kivo, dirs[w], work, board, reference, span, w),
                range(WORKERS)))
        outcomes = collections.Counter()
        for counts in results:
            outcomes.update(counts)
        print(f"{KILLS} kills over {span * 1000:.0f} ms: {outcomes['board']} left the board's "
              f"content, {outcomes['door']} the door's; {outcomes['temp']} left the temporary "
              f"copy for the next write-back")
        for d in dirs[1:]:
            shutil.rmtree(h.work_dir(d), ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
