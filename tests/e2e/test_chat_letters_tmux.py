"""A sysop chat with a UTF-8 caller (/U) on a board's cooked pty and the
sysop on a UTF-8 watcher under tmux: the letters of CP437's upper half
typed by either side ("café ½") arrive whole on both screens, and either
side's Backspace (DEL, as telnet, PuTTY, xterm and tmux send it) erases.
The caller's screen is a tmux pane fed the door's bytes."""

import caller_screen as c
import door_harness as h
import node_console as n
import tmux_session as t

LINE = "caf\u00e9 \u00bd Wait a sec"


def test(kivo, demo_dir):
    call = n.WatchedCall(kivo, demo_dir, argv=["kivo.cfg", "/FD", "/U"])
    screen = watcher = None
    try:
        screen = c.CallerScreen(call.caller, charset="utf8")
        call.at_title()
        call.wait_socket()
        watcher = t.TmuxDoor(call.watcher_command("1", status_file=call.work + "/st"))
        watcher.wait_for("the title", lambda r: "Quit to Harbour Lights" in r[9])

        watcher.keys("F10")
        call.caller.expect(b"Sysop CHAT active at ", proc=call.proc)
        watcher.wait_for("the chat screen", lambda r: r[0].startswith("Sysop CHAT active at"))

        # The caller's line, with an erase in it.
        call.caller.send("caf\u00e9 \u00bd Waitt\x7f a sec".encode())
        rows = watcher.wait_for("the caller's line", lambda r: r[2].rstrip() == LINE)
        c.wait_same_rows("the caller's line", screen, watcher)
        # The chat takes one key a pass, so the sysop types once the caller's
        # line has ended.
        call.caller.send(b"\r")
        call.caller.expect(b"\r\n", proc=call.proc)

        watcher.type("caf\u00e9 \u00bd Waitt")
        watcher.keys("BSpace")
        watcher.type(" a sec")
        rows = watcher.wait_for("the sysop's line", lambda r: r[3].rstrip() == LINE)
        rows = c.wait_same_rows("the sysop's line", screen, watcher)
        h.check(rows[2].rstrip() == LINE and rows[3].rstrip() == LINE,
                "the caller's screen:\n" + "\n".join(rows))

        watcher.keys("Escape")
        n.expect_shown(call.caller, b"Press (ENTER) to Continue", call.proc)
        call.caller.send(b"\r")
        n.expect_shown(call.caller, b"B B S  K I V O   S Y S T E M", call.proc)
        code = call.hang_up()
        h.check(code == 0, f"door exit code {code}")
    finally:
        for pane in (watcher, screen):
            if pane:
                pane.close()
        call.close()


if __name__ == "__main__":
    t.main(test)
