"""The node console endpoint's rules, each on a board's FOSSIL call: a
missing directory is made 0700; a directory open to others, one of another
user and a symbolic link are refused and the call runs without an endpoint;
a stale socket is replaced; a live one (another door on node 1) and a file
that is not a socket are left alone; a peer of another uid is refused (when
the test can change uid). The call itself goes on in every case."""

import concurrent.futures
import os
import socket
import subprocess
import stat
import sys
import tempfile

import door_harness as h
import node_console as n

NOBODY = 65534


def quit_call(call, label):
    call.caller.send(b"q")
    code = h.wait_exit(call.proc)
    h.check(code == 0, f"{label}: exit code {code}")


def refused_directory(kivo, demo_dir, label, make):
    """A console directory made by make(path) is not used."""
    base = tempfile.mkdtemp(prefix="kivo-console-")
    path = os.path.join(base, "dir")
    make(path)
    before = sorted(os.listdir(path)) if os.path.isdir(path) else None
    call = n.WatchedCall(kivo, demo_dir, console_dir=path)
    try:
        call.at_title()
        after = sorted(os.listdir(path)) if os.path.isdir(path) else None
        h.check(after == before, f"{label}: the door wrote {after} into the directory")
        # The watcher refuses such a directory too (the superuser's looks
        # into another user's and finds no node there).
        listing = call.listing()
        h.check(not n.rows_in(listing.stdout, path),
                f"{label}: listing {listing.returncode} {listing.stdout!r} {listing.stderr!r}")
        quit_call(call, label)
    finally:
        call.close()
        os.system(f"rm -rf {base}")


def open_to_others(path):
    os.mkdir(path)
    os.chmod(path, 0o755)


def another_users(path):
    os.mkdir(path, 0o700)
    os.chown(path, NOBODY, NOBODY)


def symbolic_link(path):
    target = path + "-target"
    os.mkdir(target, 0o700)
    os.symlink(target, path)


def check_missing_directory_made(kivo, demo_dir):
    base = tempfile.mkdtemp(prefix="kivo-console-")
    path = os.path.join(base, "made")
    call = n.WatchedCall(kivo, demo_dir, console_dir=path)
    try:
        call.at_title()
        call.wait_socket()
        h.check(stat.S_IMODE(os.stat(path).st_mode) == 0o700, "made directory not 0700")
        quit_call(call, "missing directory")
        h.check(os.listdir(path) == [], f"left in the directory: {os.listdir(path)}")
    finally:
        call.close()
        os.system(f"rm -rf {base}")


def check_stale_socket_replaced(kivo, demo_dir):
    base = tempfile.mkdtemp(prefix="kivo-console-")
    stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stale.bind(os.path.join(base, "node1.sock"))
    stale.close()  # the name stays, nobody listens: a door that was killed
    call = n.WatchedCall(kivo, demo_dir, console_dir=base)
    try:
        call.at_title()
        listed = call.listed()
        h.check([row[0] for row in listed] == [1], f"stale socket: listing {listed!r}")
        quit_call(call, "stale socket")
    finally:
        call.close()
        os.system(f"rm -rf {base}")


def check_live_socket_and_file_left_alone(kivo, demo_dir):
    """Two doors of the user on node 1 in one directory: the second listens
    on a name of its own, both are listed, kivo --console 1 names both
    sockets, each can be watched by its socket."""
    base = tempfile.mkdtemp(prefix="kivo-console-")
    first = n.WatchedCall(kivo, demo_dir, console_dir=base)
    second = None
    try:
        first.at_title()
        first.wait_socket()
        inode = os.stat(first.socket_path).st_ino
        second = n.WatchedCall(kivo, demo_dir, console_dir=base)
        second.at_title()
        second_path = os.path.join(base, f"node1-{second.proc.pid}.sock")
        h.check(os.path.exists(second_path), f"second door's socket: {os.listdir(base)}")
        h.check(os.stat(first.socket_path).st_ino == inode, "the live socket was replaced")
        listed = first.listed()
        h.check(sorted(listed) == sorted([(1, "DANA WHITFIELD", first.socket_path),
                                          (1, "DANA WHITFIELD", second_path)]),
                f"two doors on node 1: listing {listed!r}")
        which = subprocess.run([kivo, "--console", "1"], env=first.watcher_env(),
                               capture_output=True, text=True, timeout=h.TIMEOUT,
                               stdin=subprocess.DEVNULL)
        h.check(which.returncode == 1 and "kivo --console: node 1 has " in which.stderr
                and f"\n  {first.socket_path}\n" in which.stderr + "\n"
                and f"\n  {second_path}\n" in which.stderr + "\n",
                f"kivo --console 1 with two doors: {which.returncode} {which.stderr!r}")
        for path in (first.socket_path, second_path):
            answer = n.listing_answer(path)
            h.check(answer is not None and answer["node"] == 1, f"{path}: {answer!r}")
        quit_call(second, "second door on node 1")
        h.check(not os.path.exists(second_path), "the second door's socket left behind")
        quit_call(first, "first door on node 1")
        h.check(not os.path.exists(first.socket_path), "socket left behind")
    finally:
        first.close()
        if second:
            second.close()
    # Something that is not a socket stays as it is.
    with open(os.path.join(base, "node1.sock"), "w") as f:
        f.write("not a socket\n")
    call = n.WatchedCall(kivo, demo_dir, console_dir=base)
    try:
        call.at_title()
        quit_call(call, "a file named node1.sock")
        with open(os.path.join(base, "node1.sock")) as f:
            h.check(f.read() == "not a socket\n", "the file named node1.sock was touched")
    finally:
        call.close()
        os.system(f"rm -rf {base}")


def answer_as_nobody(path):
    """What the door answered a peer of uid nobody that asked to type:
    (type, payload) of its first frame, or None. The child only makes
    system calls, so it is safe to fork beside the test's other threads."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read_end)
            os.setgid(NOBODY)
            os.setuid(NOBODY)
            sock = n.connect(path)
            sock.sendall(n.hello(n.TYPE))
            frames = n.read_frames(sock, timeout=10)
            if frames:
                os.write(write_end, bytes([frames[0][0]]) + frames[0][1])
        finally:
            os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as f:
        answer = f.read()
    os.waitpid(pid, 0)
    return (answer[0], answer[1:]) if answer else None


def check_other_uid_refused(kivo, demo_dir):
    if os.geteuid() != 0:
        print("skipped: a peer of another uid needs the superuser to make one")
        return
    call = n.WatchedCall(kivo, demo_dir)
    try:
        call.at_title()
        call.wait_socket()
        # Only so that nobody can reach the socket at all: the door looks at
        # its directory once, at its start.
        os.chmod(os.path.dirname(call.console_dir), 0o711)
        os.chmod(call.console_dir, 0o711)
        os.chmod(call.socket_path, 0o666)
        answer = answer_as_nobody(call.socket_path)
        h.check(answer is not None, "no answer to a peer of another uid")
        h.check(answer[0] == n.REFUSED and b"only the door's user or root" in answer[1],
                f"answer to a peer of another uid: {answer!r}")
        # The call goes on and a watcher of the door's own user is welcome
        # (in a directory closed to others again).
        os.chmod(call.console_dir, 0o700)
        listed = call.listed()
        h.check([row[0] for row in listed] == [1], f"listing after: {listed!r}")
        quit_call(call, "peer of another uid")
    finally:
        call.close()


def test(kivo, demo_dir):
    checks = [
        lambda: check_missing_directory_made(kivo, demo_dir),
        lambda: refused_directory(kivo, demo_dir, "directory open to others", open_to_others),
        lambda: refused_directory(kivo, demo_dir, "symbolic link", symbolic_link),
        lambda: check_stale_socket_replaced(kivo, demo_dir),
        lambda: check_live_socket_and_file_left_alone(kivo, demo_dir),
        lambda: check_other_uid_refused(kivo, demo_dir),
    ]
    if os.geteuid() == 0:
        checks.append(lambda: refused_directory(kivo, demo_dir, "another user's directory",
                                                another_users))
    # Each call mostly waits on the door (its terminal probe takes 2 s): a
    # few at once, each in a directory of its own.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        futures = [pool.submit(check) for check in checks]
        failures = [str(f.exception()) for f in futures if f.exception() is not None]
    h.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    sys.exit(h.main(test))
