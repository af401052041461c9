"""The caller's own terminal: a tmux pane with TERM=xterm that shows the
bytes the door sent to a PtyCaller, as a telnet client shows them. tmux
keeps to the VT rules of today's terminals (an erase display leaves the
cursor where it is), not to the PC's ANSI driver.

Run as a program it is the pane's side: it copies the bytes written into a
FIFO to the pane's terminal, CP437 turned into the UTF-8 that the pane
shows (a caller's terminal set to CP437), or as they are ("utf8", for a /U
caller, whose bytes are UTF-8 already)."""

import os
import shlex
import sys
import tempfile
import time

import door_harness as h
import tmux_session as t


class CallerScreen:
    """A tmux pane showing what the caller received, fed on demand."""

    def __init__(self, caller, charset="cp437"):
        self.caller = caller
        self.dir = tempfile.mkdtemp(prefix="kivo-caller-screen-")
        self.fifo = os.path.join(self.dir, "bytes")
        os.mkfifo(self.fifo)
        # Read and write, so the open waits for no reader and the pane's
        # reader never sees an end of file while the call goes on.
        self.writer = os.open(self.fifo, os.O_RDWR)
        self.fed = 0
        env = dict(os.environ)
        env["TERM"] = "xterm"
        me = os.path.abspath(__file__)
        command = (f"stty raw -echo; exec {shlex.quote(sys.executable)} {shlex.quote(me)} "
                   f"{shlex.quote(self.fifo)} {charset}")
        self.pane = t.TmuxDoor(command, env=env)

    def feed(self):
        """Passes on to the pane whatever the caller has received since."""
        data = bytes(self.caller.received[self.fed:])
        self.fed += len(data)
        while data:
            n = os.write(self.writer, data)
            data = data[n:]

    def screen(self):
        return self.pane.screen()

    def close(self):
        self.pane.close()
        os.close(self.writer)
        try:
            os.unlink(self.fifo)
            os.rmdir(self.dir)
        except OSError:
            pass


def wait_same_rows(what, caller_screen, watcher, rows=23, timeout=h.TIMEOUT):
    """Waits until the caller's pane shows rows 1 to rows as the door's local
    view (the watcher's pane) does; fails showing both otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        caller_screen.feed()
        mine = caller_screen.screen()[:rows]
        theirs = watcher.screen()[:rows]
        if mine == theirs and any(row.strip() for row in mine):
            return mine
        if time.monotonic() >= deadline:
            raise h.Failure(f"{what}: the caller's rows differ from the local view's\n"
                            + "caller:\n" + "\n".join(f"{i + 1:2} |{r}" for i, r in enumerate(mine))
                            + "\nlocal view:\n"
                            + "\n".join(f"{i + 1:2} |{r}" for i, r in enumerate(theirs)))
        caller_screen.caller._read_some(0.1)


def relay(fifo, charset):
    source = os.open(fifo, os.O_RDONLY)
    out = sys.stdout.buffer
    while True:
        data = os.read(source, 65536)
        if not data:
            return
        out.write(data if charset == "utf8" else data.decode("cp437").encode("utf-8"))
        out.flush()


if __name__ == "__main__":
    relay(sys.argv[1], sys.argv[2])
