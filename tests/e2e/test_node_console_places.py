"""kivo --console looks in every place a door of the user may listen.

A door started as a board run as a service starts it (no XDG_RUNTIME_DIR,
no KIVO_CONSOLE_DIR: its socket goes into /tmp/kivo-UID) is listed, and
watched with kivo --console N, by a sysop whose login shell has a runtime
directory. A second door on the same node in that runtime directory is
listed beside it, and kivo --console N then names both sockets; each is
watched by its socket's path, and with KIVO_CONSOLE_DIR naming the second
one's directory, kivo --console N watches that one."""

import os
import shlex
import shutil
import subprocess
import tempfile

import door_harness as h
import node_console as n
import tmux_session as t

# A node number of this run's own, from its pid: runs of the suite at once
# share /tmp/kivo-UID, and another run's door on the same node would be
# found beside these. Four digits, as the listing's node column has, and
# above the fixed numbers other tests use (4242 among them).
NODE = 5000 + os.getpid() % 4999


def title_shown(rows):
    return "B B S  K I V O   S Y S T E M" in rows[4] and "Quit to Harbour Lights" in rows[9]


def watch_and_detach(call, env, target, label, caller="DANA WHITFIELD"):
    """kivo --console TARGET --view under tmux: the node's title shows,
    and the caller's name on the status row; Ctrl-] detaches with the
    node's line and exit status 0."""
    status_file = os.path.join(call.work, f"status-{label}")
    exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in env.items()
                       if k in ("XDG_RUNTIME_DIR", "KIVO_CONSOLE_DIR"))
    command = (f"env -u KIVO_CONSOLE_DIR -u XDG_RUNTIME_DIR {exports} "
               f"{shlex.quote(call.kivo)} --console {shlex.quote(target)} --view; "
               f"echo $? > {shlex.quote(status_file)}; sleep 600")
    watcher = t.TmuxDoor(command)
    try:
        watcher.wait_for(f"{label}: the node's title", lambda r: title_shown(r) and r[23].startswith(
            f"{NODE}(38400E) {caller}"))
        watcher.keys("C-]")
        watcher.wait_for(f"{label}: detached", lambda r: any(
            row.startswith(f"Node {NODE}: detached; the call goes on.") for row in r))
        h.check(n.wait_file(status_file) == "0", f"{label}: watcher exit status")
    finally:
        watcher.close()


def quit_call(call, label):
    call.caller.send(b"q")
    code = h.wait_exit(call.proc)
    h.check(code == 0, f"{label}: exit code {code}")


def test(kivo, demo_dir):
    runtime = tempfile.mkdtemp(prefix="kivo-xdg-")  # 0700, as a login's runtime directory
    sysop = {k: v for k, v in os.environ.items() if k not in ("KIVO_CONSOLE_DIR",)}
    sysop["XDG_RUNTIME_DIR"] = runtime
    service = None
    session = None
    try:
        service = n.WatchedCall(kivo, demo_dir, console_dir=False, node=NODE)
        service.at_title()
        service.wait_socket()
        tmp_place = service.console_dir
        listed = n.rows_in(service.listing(sysop).stdout, tmp_place)
        h.check([row[:2] for row in listed if row[2] == service.socket_path]
                == [(NODE, "DANA WHITFIELD")],
                f"the service's door from a login shell: {service.listing(sysop).stdout!r}")
        watch_and_detach(service, sysop, str(NODE), "by its node")

        # A second door on the node, in the sysop's runtime directory.
        session = n.WatchedCall(kivo, demo_dir, console_dir=os.path.join(runtime, "kivo"),
                                node=NODE, caller=b"MARA QUINN")
        session.at_title()
        session.wait_socket()
        listing = service.listing(sysop).stdout
        both = ([row for row in n.rows_in(listing, tmp_place) if row[2] == service.socket_path]
                + n.rows_in(listing, session.console_dir))
        h.check(both == [(NODE, "DANA WHITFIELD", service.socket_path),
                         (NODE, "MARA QUINN", session.socket_path)],
                f"two doors on node {NODE} in two places: {listing!r}")
        which = subprocess.run([kivo, "--console", str(NODE)], env=sysop, capture_output=True,
                               text=True, timeout=h.TIMEOUT, stdin=subprocess.DEVNULL)
        h.check(which.returncode == 1 and f"node {NODE} has 2 doors" in which.stderr
                and f"\n  {service.socket_path}" in which.stderr
                and f"\n  {session.socket_path}" in which.stderr,
                f"kivo --console {NODE} with two doors: {which.returncode} {which.stderr!r}")
        watch_and_detach(session, sysop, session.socket_path, "by its socket", "MARA QUINN")
        watch_and_detach(service, sysop, service.socket_path, "the other by its socket")
        named = dict(sysop, KIVO_CONSOLE_DIR=session.console_dir)
        watch_and_detach(session, named, str(NODE), "by its node, its directory named",
                         "MARA QUINN")

        quit_call(session, "the login's door")
        quit_call(service, "the service's door")
        h.check(not os.path.exists(service.socket_path), "the service's socket left behind")
    finally:
        for call in (session, service):
            if call:
                call.close()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    t.main(test)
