"""A CP437 caller (no /U) on a terminal that keeps the cursor where it is on
an erase display, as xterm, tmux, PuTTY and the Linux console do: the door
in FOSSIL mode on a board's cooked pty, the caller's bytes shown in a tmux
pane with TERM=xterm, the door's local view in a watcher's pane. The title
and every demo page stand in the same rows on both, the last page's row
apart from the prompt on row 23, and so does the title after the last
page."""

import caller_screen as c
import door_harness as h
import node_console as n
import tmux_session as t


def test(kivo, demo_dir):
    call = n.WatchedCall(kivo, demo_dir)
    screen = watcher = None
    try:
        screen = c.CallerScreen(call.caller)
        call.at_title()
        call.wait_socket()
        pages = h.demo_pages(call.door_dir)
        watcher = t.TmuxDoor(call.watcher_command("1", "--view", status_file=call.work + "/st"))
        rows = c.wait_same_rows("the title", screen, watcher)
        h.check("B B S  K I V O   S Y S T E M" in rows[4], f"title row 5: {rows[4]!r}")

        for number in range(1, len(pages) + 1):
            # The title's key wait was seen by at_title.
            if number == 1:
                call.caller.send(b" ")
            else:
                call.caller.press(b" ", proc=call.proc)
            call.caller.expect(b"to Quit", proc=call.proc)
            rows = c.wait_same_rows(f"page {number}", screen, watcher)
            h.check("[SPACE] to continue, [Q] to Quit" in rows[22],
                    f"page {number}: row 23 {rows[22]!r}")
            h.check(rows[0].strip(), f"page {number}: row 1 is blank")

        call.caller.press(b" ", proc=call.proc)
        call.caller.expect(b"Quit to Harbour Lights", proc=call.proc)
        c.wait_same_rows("the title after the last page", screen, watcher)
        call.caller.press(b"q", proc=call.proc)
        call.caller.expect(b"Thank you for using ", proc=call.proc)
        code = h.wait_exit(call.proc)
        h.check(code == 0, f"exit code {code}")
    finally:
        for pane in (watcher, screen):
            if pane:
                pane.close()
        call.close()


if __name__ == "__main__":
    t.main(test)
