#!/usr/bin/env python3
"""Writes the demo slide-show's page files demo/1.dat, 2.dat, ...

Each page is an ANSI screen in the PC character set (CP437) with CR LF line
ends: a double-line frame in rows 1-21 and a footer in row 22, so the door's
own prompt on row 23 never collides with it. Every row is at most 79 columns
wide, so no terminal wraps a line on its own.

Edit the texts below and run the script again; the .dat files are committed
beside it. A page may carry a SAUCE record, as pages from art packs do: an
end-of-file character, a comment block and the 128-byte record after the
screen, which the door does not send. Body lines use a small colour markup of their own:
  <y> yellow  <w> white  <c> light cyan  <g> light green  <r> light red
  <m> light magenta  <b> light blue  <k> dark grey  <t> teal (cyan)
  </> back to the body colour (light grey)
"""

import os
import re
import struct
import sys

ESC = "\x1b"

# PC colour number -> (bold, ANSI colour digit)
PC_TO_ANSI = {
    0: (0, 0), 1: (0, 4), 2: (0, 2), 3: (0, 6), 4: (0, 1), 5: (0, 5), 6: (0, 3), 7: (0, 7),
    8: (1, 0), 9: (1, 4), 10: (1, 2), 11: (1, 6), 12: (1, 1), 13: (1, 5), 14: (1, 3), 15: (1, 7),
}

MARKUP = {"y": 14, "w": 15, "c": 11, "g": 10, "r": 12, "m": 13, "b": 9, "k": 8, "t": 3}

WIDTH = 79          # columns 1-79 of every row
INNER = WIDTH - 2   # between the frame's two sides
BODY_ROWS = 17      # rows 4-20
BODY_FG = 7
FRAME_FG, FRAME_BG = 11, 1
TITLE_FG, TITLE_BG = 14, 1


def color(fg, bg=0):
    bold, digit = PC_TO_ANSI[fg]
    intensity = "1;" if bold else ""
    return f"{ESC}[0;{intensity}3{digit};4{PC_TO_ANSI[bg][1]}m"


def visible_len(text):
    return len(re.sub(r"</?[a-z]?>", "", text))


def render_markup(text, base_fg, bg):
    """Turns body markup into colour sequences; returns (bytes text, width)."""
    out = []
    for token in re.split(r"(</?[a-z]?>)", text):
        if token == "</>":
            out.append(color(base_fg, bg))
        elif re.fullmatch(r"<[a-z]>", token):
            out.append(color(MARKUP[token[1]], bg))
        else:
            out.append(token)
    return "".join(out), visible_len(text)


def frame_row(left, fill, right):
    return color(FRAME_FG, FRAME_BG) + left + fill * INNER + right


def body_row(text):
    rendered, width = render_markup(text, BODY_FG, 0)
    if width > INNER - 2:
        raise ValueError(f"line too wide ({width} > {INNER - 2}): {text!r}")
    pad = " " * (INNER - 2 - width)
    side = color(FRAME_FG, FRAME_BG) + "\u2551"
    return side + color(BODY_FG) + " " + rendered + pad + " " + side


def title_row(title):
    if len(title) > INNER:
        raise ValueError(f"title too wide: {title!r}")
    left = (INNER - len(title)) // 2
    right = INNER - len(title) - left
    side = color(FRAME_FG, FRAME_BG) + "\u2551"
    return side + color(TITLE_FG, TITLE_BG) + " " * left + title + " " * right + side


def footer_row(number, total):
    left = " BBS Kivo \u00b7 a slide-show door"
    right = f"page {number} of {total} "
    gap = WIDTH - len(left) - len(right)
    return color(8) + left + " " * gap + right


def make_page(number, total, title, body):
    if len(body) > BODY_ROWS:
        raise ValueError(f"page {number}: {len(body)} body lines, at most {BODY_ROWS}")
    body = body + [""] * (BODY_ROWS - len(body))
    rows = [frame_row("\u2554", "\u2550", "\u2557"), title_row(title),
            frame_row("\u2560", "\u2550", "\u2563")]
    rows += [body_row(line) for line in body]
    rows.append(frame_row("\u255a", "\u2550", "\u255d"))
    rows.append(footer_row(number, total))
    text = "".join(row + ESC + "[0m\r\n" for row in rows)
    return text.encode("cp437")


SAUCE_EOF = b"\x1a"


def sauce_text(text, width):
    data = text.encode("cp437")
    if len(data) > width:
        raise ValueError(f"SAUCE field too long ({len(data)} > {width}): {text!r}")
    return data.ljust(width, b" ")


def sauce_trailer(screen, title, author, group, date, comments=()):
    """The end-of-file mark, the comment block and the record an art tool
    appends to a character screen (data type 1, ANSI, 80 columns)."""
    trailer = SAUCE_EOF
    if comments:
        trailer += b"COMNT" + b"".join(sauce_text(line, 64) for line in comments)
    record = (b"SAUCE00" + sauce_text(title, 35) + sauce_text(author, 20)
              + sauce_text(group, 20) + date.encode("ascii")
              + struct.pack("<IBBHHHHBB", len(screen), 1, 1, 80, 22, 0, 0, len(comments), 0)
              + b"\0" * 22)
    if len(record) != 128:
        raise ValueError(f"SAUCE record of {len(record)} bytes")
    return trailer + record


# The door's name in block letters, drawn for these pages.
LOGO = [
    "\u2588\u2588  \u2588\u2588 \u2588\u2588\u2588\u2588 \u2588\u2588  \u2588\u2588  \u2588\u2588\u2588\u2588 ",
    "\u2588\u2588 \u2588\u2588   \u2588\u2588  \u2588\u2588  \u2588\u2588 \u2588\u2588  \u2588\u2588",
    "\u2588\u2588\u2588\u2588    \u2588\u2588  \u2588\u2588  \u2588\u2588 \u2588\u2588  \u2588\u2588",
    "\u2588\u2588 \u2588\u2588   \u2588\u2588   \u2588\u2588\u2588\u2588  \u2588\u2588  \u2588\u2588",
    "\u2588\u2588  \u2588\u2588 \u2588\u2588\u2588\u2588   \u2588\u2588    \u2588\u2588\u2588\u2588 ",
]
SHADE = "\u2591\u2592\u2593"


def sample_log_line(name, page, date, time):
    """A reader-log line as the door writes it (tab stops every 14 columns)."""
    line = f"{name} read to screen  {page}  on "
    line += " " * (14 - len(line) % 14) + date
    return line + " " * (14 - len(line) % 14) + time


def logo_lines():
    lines = []
    colors = ["c", "c", "t", "t", "b"]
    for row, c in zip(LOGO, colors):
        line = f"<k>{SHADE}</> <{c}>{row}</> <k>{SHADE[::-1]}</>"
        lines.append(" " * ((INNER - 2 - visible_len(line)) // 2) + line)
    return lines


PAGES = [
    ("WELCOME TO THE BBS KIVO SLIDE-SHOW", [
        "",
        *logo_lines(),
        "",
        "<w>What is a door?</>  A program that your BBS starts for <y>one caller</>. The BBS",
        "writes a <c>drop file</> that says who is calling and how much time is left,",
        "hands over the line and waits. The door talks to the caller, and when it",
        "ends, the BBS reads the drop file back and the caller is home again.",
        "",
        "This door is a slide-show of numbered pages, and the sample program of",
        "the door framework it is built on. <y>SPACE</> shows the next page, <y>Q</> goes",
        "back to the title screen, and Q there returns you to the BBS.",
    ]),
    ("WHAT THE DOOR DOES", [
        "",
        "<y>\u25a0</> It reads the drop file and greets the caller by name and time left.",
        "<y>\u25a0</> It asks the caller's terminal for its cursor position. A terminal",
        "  that does not answer gets <r>\"This Door requires ANSI.SYS compatibility!\"</>",
        "  and goes straight back to the BBS.",
        "<y>\u25a0</> A caller without colour is asked to switch it on (or N to leave).",
        "<y>\u25a0</> Then the title screen, the pages, and one line in the reader log",
        "  for every run through the pages.",
        "",
        "<w>While it runs</> the door mirrors every byte on the sysop's screen with a",
        "two-line status display in rows 24 and 25. It watches the caller's",
        "<c>time limit</>, <c>3 minutes of inactivity</> and the <c>carrier</>: any of them",
        "sends the caller back with the drop file written, as a normal end does.",
        "",
        "<w>The sysop</> at the console can give or take time, change the security",
        "level, <c>chat</> with the caller and leave to a <c>shell</> while the caller waits.",
    ]),
    ("THE COMMAND LINE", [
        "",
        "  <w>kivo</> <c><config></> [<y>/FD</>] [<y>/S<c>n</>] [<y>/U</> | <y>/UA</>] [<y>LOCAL</>] [<y>/n</>] [<y>*</>] [<y>%IRQ%</>]",
        "",
        "<c><config></>  the path of the configuration file; always the first word",
        "<y>/FD</>       FOSSIL mode: the caller is on standard input and output",
        "<y>/S<c>n</>       telnet mode: the caller is on the socket with descriptor n",
        "<y>/U</>, <y>/UA</>   the caller's terminal speaks UTF-8; /UA: find out at the start",
        "<y>LOCAL</>     a local run: no configuration or drop file is read, no line",
        "          is opened, and the sysop at the console is the caller",
        "<y>/n</>        the UART's IRQ line (/4, /10); Linux finds it by itself",
        "<y>%IRQ%</>     with / or *: the IRQ from the environment variable IRQ",
        "",
        "Options may be in any case. LOCAL, /FD, /n, * and %IRQ% count anywhere,",
        "even inside the path: the letters <r>LOCAL</> there start a local run.",
        "/S<c>n</>, /U and /UA count only as words of their own after the path.",
        "",
        "<k>Example:</>  <w>cd /opt/bbs/doors/kivo && exec kivo kivo.cfg /FD</>",
    ]),
    ("THE CONFIGURATION FILE", [
        "",
        "A plain text file, one item per line, in this order:",
        "",
        "<y>line 1</>  the drop file's path, e.g. <w>/srv/bbs/node1/DOOR.SYS</>",
        "        %PCBDRIVE% %PCBDIR% %PCBNODE% %WCNODEID% are replaced by",
        "        the environment variables of those names (once each)",
        "<y>line 2</>  the BBS name, as in \"Returning you to <c>Harbour Lights</>\"",
        "<y>line 3</>  the sysop's first name",
        "<y>line 4</>  the sysop's last name",
        "<y>line 5</>  COM port number  <k>(only for GTUSER.BBS, may be left out)</>",
        "<y>line 6</>  node number      <k>(only for GTUSER.BBS, may be left out)</>",
        "",
        "The drop file's format is chosen by the end of its name (next page).",
        "DOS-style names work: \\ is a separator, a drive is dropped and case",
        "does not matter, so C:\\BBS\\DORINFO1.DEF finds /bbs/dorinfo1.def.",
    ]),
    ("THE DROP FILES", [
        "",
        "The door learns who is calling from the drop file the BBS wrote and",
        "writes it back at the end, changing only what the call changed.",
        "",
        "<c>DOOR.SYS</>      52 lines; written back with 32, 33 or 52 of them",
        "<c>DORINFOx.DEF</>  12 or 13 lines; the node is the digit of DORINFO<y>1</>.DEF",
        "<c>CALLINFO.BBS</>  up to 36 lines, always written back with all 36",
        "<c>SFDOORS.DAT</>   32 or 33 lines; its switches are TRUE and FALSE",
        "<c>USERINFO.DAT</>  19 lines, over the DOOR.SYS beside it (left alone)",
        "<c>TRIBBS.SYS</>    18 lines, blanks kept; line 18 names the sysop",
        "<c>GTUSER.BBS</>    one line; port and node from config lines 5 and 6; read only",
        "<c>PCBOARD.SYS</>   a 128-byte record, with the board's users file (next page)",
        "<c>USERS.SYS</>     a 258- or 285-byte record, with a PCBOARD.SYS beside it",
        "<c>DOOR32.SYS</>    11 lines: the link and the caller; never written back",
        "",
        "A port <w>COM0</> or <w>LOCAL</>, CALLINFO.BBS speed code <w>5</> or a speed of <w>0</> in",
        "SFDOORS.DAT or TRIBBS.SYS make it a local call, unless /FD is given.",
    ]),
    ("PCBOARD.SYS AND USERS.SYS", [
        "",
        "Some boards describe the caller in <c>PCBOARD.SYS</>, a 128-byte record, or in",
        "<c>USERS.SYS</> with a PCBOARD.SYS beside it. Name either one on line 1.",
        "",
        "<y>\u25a0</> <c>PCBOARD.DAT</> beside the drop file, or the file that <y>PCBDAT</> names,",
        "  gives the <w>users file</> on its line 29 and the <w>caller log</> on line 30.",
        "<y>\u25a0</> At the end the caller's record in the users file is rewritten in",
        "  place, under a lock on that record alone, so nodes that end calls at",
        "  once never overwrite each other. Every byte the door does not own",
        "  stays as the board wrote it, in the users file and in PCBOARD.SYS.",
        "<y>\u25a0</> A log-off leaves PCBOARD.SYS without caller data and appends",
        "  four lines to the caller log (<w>CALLER3</> on node 3) under a lock.",
        "<y>\u25a0</> A blank connect speed in PCBOARD.SYS means the board wrote no",
        "  caller: the door ends at once. <w>Local</> there is a local call.",
        "",
        "<k>USERS.SYS carries the alias from version 1500 on (285 bytes).</>",
    ]),
    ("FOSSIL MODE: THE CALLER ON STANDARD INPUT AND OUTPUT", [
        "",
        "Linux BBS packages start a native door with the caller's connection as",
        "the door's <w>standard input and output</>: a pty for a telnet or SSH caller,",
        "a pipe or a socket. Tell the door so with <y>/FD</>:",
        "",
        "      <w>kivo kivo.cfg /FD</>",
        "",
        "<y>\u25a0</> The \"FOSSIL driver\" answers as soon as both descriptors are open;",
        "  otherwise the door says <r>\"Fossil driver not initialized!\"</> and leaves.",
        "<y>\u25a0</> A terminal there is switched to raw mode (8-bit clean, no echo)",
        "  for the call and put back as it was found at the end.",
        "<y>\u25a0</> A caller who hangs up (end of file, SIGHUP) is a lost carrier: the",
        "  door still writes the drop file back and ends normally.",
        "<y>\u25a0</> The sysop's view appears on the door's controlling terminal, if it",
        "  has one that is not the caller's.",
    ]),
    ("UART MODE: A SERIAL PORT AND COMn", [
        "",
        "Without /FD the door opens the serial port named in the drop file",
        "(DOOR.SYS line 1, e.g. <c>COM1:</>) itself. Port <w>n</> is the device that the",
        "environment variable <y>COMn</> names, by default <w>/dev/ttyS</><c>n-1</>:",
        "",
        "      <w>COM1=/dev/ttyUSB0 kivo kivo.cfg</>",
        "",
        "<y>\u25a0</> The line's speed and settings stay as the BBS left them; XON/XOFF",
        "  and RTS/CTS flow control are switched on for the call.",
        "<y>\u25a0</> Carrier detect comes from the modem lines. On a device without",
        "  them (a pty) the carrier is up while the other side is open.",
        "<y>\u25a0</> At the end the port is put back exactly as found, without",
        "  dropping DTR, so the BBS keeps the call.",
        "<y>\u25a0</> Port names COM0 or LOCAL in the drop file make it a local call.",
    ]),
    ("TELNET MODE: THE CALLER'S SOCKET", [
        "",
        "Boards that take their callers over telnet may hand the door the",
        "connected <w>socket</> itself, as an open descriptor. With <c>door32.sys</> on",
        "line 1 of kivo.cfg, DOOR32.SYS names it (comm type 2, line 2):",
        "",
        "      <w>kivo kivo.cfg /UA</>",
        "",
        "With another drop file, <y>/S<c>n</> names the descriptor, here 5:",
        "",
        "      <w>kivo kivo.cfg /S5 /UA</>",
        "",
        "<y>\u25a0</> The door speaks telnet there: it answers the client's options,",
        "  doubles every byte 255 and takes CR NUL or CR LF as one CR.",
        "<y>\u25a0</> The socket stays open for the board when the door ends; a client",
        "  that goes away is a lost carrier, as a hang-up is.",
        "<y>\u25a0</> <y>/UA</> finds out whether the caller's terminal speaks UTF-8 (next page).",
    ]),
    ("UTF-8 CALLERS", [
        "",
        "Pages and the door's own lines are written in the PC character set",
        "(CP437). Many callers' terminals expect <c>UTF-8</> instead:",
        "",
        "<y>/U</>    the caller's terminal speaks UTF-8: every byte the door sends is",
        "      translated (text, line drawing, pages), and keys typed in UTF-8",
        "      arrive as the PC characters that show them",
        "<y>/UA</>   the door finds out at the start: it sends one accented letter",
        "      between two cursor-position questions (UTF-8 moves one column,",
        "      the PC set two) and erases it; no answer means the PC set",
        "",
        "<y>\u25a0</> On a telnet socket the board translates nothing: give <y>/UA</>,",
        "  or <y>/U</> when every caller's terminal speaks UTF-8.",
        "<y>\u25a0</> A board that translates the door's PC characters for the caller",
        "  itself needs neither; the README's recipe for each board says which.",
        "<y>\u25a0</> The sysop's screen shows the PC characters as always.",
    ]),
    ("WHERE THE FILES ARE", [
        "",
        "<w>Start the door from its own directory.</> It looks for everything in",
        "the current directory:",
        "",
        "<y>1.dat, 2.dat, ...</>  the pages of this slide-show",
        "<y>BBSKIVO.LOG</>        the reader log: who read how far, and when",
        "<y>JMBLIN.ERR</>         the error file: one line for every failure",
        "",
        "A log line looks like this:",
        "<c>" + sample_log_line("JOHN DOE", 5, "12-21-1994", "14:05:09") + "</>",
        "",
        "Several nodes may run the door at once: log lines are written whole",
        "under a lock, and the drop file is replaced in one step, so a crash",
        "never leaves half a file behind. The door never truncates its log;",
        "rotate it with your usual tools.",
    ]),
    ("EXIT CODES AND ERRORS", [
        "",
        "The door returns to the BBS with an exit code (the DOS errorlevel):",
        "",
        "<y>  0</>  every normal end: the caller quit, the time ran out, the caller",
        "     was idle, the carrier was lost, or a failure was reported in",
        "     the error file",
        "<y>  1</>  after a log-off, for CALLINFO.BBS and USERINFO.DAT drop files",
        "<y> 62</>  after a log-off, for every other drop file",
        "",
        "A failure (a missing file, a full disk, ...) is shown under a big",
        "ERROR! banner and appended to <w>JMBLIN.ERR</>, for example",
        "<c>Jambline: ERROR #  53  in Line 10  ON 12-21-1994 AT 14:05:09</>",
        "(error 53 is \"File not found\", location 10 the configuration file).",
        "Nothing is written back to the BBS after a failure.",
    ]),
    ("THE SYSOP'S SCREEN", [
        "",
        "The console shows everything the caller sees on rows 1-23, and keeps",
        "rows 24 and 25 for the status line, which the caller never sees:",
        "",
        "<y>Row 24</>  the node, the connection speed (E for an error-correcting",
        "        link), the caller, the door and its version, the minutes",
        "        used and the time the caller logged on",
        "<y>Row 25</>  G for an ANSI caller, the last call, the security level,",
        "        the times on, uploads and downloads, the time left and",
        "        the clock",
        "",
        "The status line is brought up to date every 30 seconds while the door",
        "waits, so the time left is never more than half a minute old.",
        "Run the door from a terminal that is not the caller's and it draws",
        "there. Boards start it without one; the sysop then watches and types",
        "on the node from any terminal with <w>kivo --console</> (two pages on).",
    ]),
    ("THE SYSOP'S KEYS", [
        "",
        "While the door waits for the caller, keys at the console are commands",
        "the caller never sees. <y>HOME</> shows their help on rows 24 and 25:",
        "",
        "<y>Up</>, <y>Down</>    five minutes more or less for the caller",
        "<y>Right</>, <y>Left</> the caller's security level up or down by one",
        "<y>F3 F4 F7</>    the printer, page-bell and caller-alarm flags",
        "<y>F9</>          the local display off and on",
        "<y>F8</>          the caller back to the BBS with the goodbye texts",
        "<y>ALT-N ALT-X</> PCBOARD.SYS calls: the node marked for the next caller",
        "            or for DOS after this call",
        "",
        "<y>F10</> opens a <c>chat</>: both of you type into the same lines, ENTER ends a",
        "line, <y>ESC</> at the console ends the chat, and its minutes are given back.",
        "<y>F5</> starts a <c>shell</> on the sysop's terminal (COMSPEC, else SHELL, else",
        "/bin/sh); <w>exit</> returns. After either the caller presses ENTER and the",
        "screen from before comes back, half-typed answer and all.",
    ]),
    ("WATCHING A NODE: KIVO --CONSOLE", [
        "",
        "Boards start doors without a terminal of the sysop's, so the door has no",
        "local screen. It listens for the sysop instead, on a socket of its node",
        "(<w>node1.sock</>) in <y>KIVO_CONSOLE_DIR</>, else $XDG_RUNTIME_DIR/kivo, else",
        "/tmp/kivo-<uid>. From any terminal of the machine, as the doors' user:",
        "",
        "      <w>kivo --console</>",
        "      <w>kivo --console 1</>",
        "      <w>kivo --console 1 --view</>",
        "",
        "The first lists the live nodes; the second shows node 1's 25 rows and",
        "lets you type there: the sysop's keys all work, F10 chats, F5 opens a",
        "shell. <y>Ctrl-]</> detaches, and the call goes on. <w>--view</> only watches.",
        "",
        "<w>kivo --console</> looks in all three places. Set <y>KIVO_CONSOLE_DIR</> alike",
        "for the board and for your shell when the board runs as a service.",
    ]),
    ("PAGES FROM ART PACKS", [
        "",
        "Art from an art pack can be a page as it is: rename the file to its",
        "number and <y>.dat</>. Almost every such file ends with a <c>SAUCE record</>:",
        "",
        "<y>\u25a0</> an end-of-file character (Ctrl-Z), which is where DOS's TYPE",
        "  stopped, then an optional comment block (\"COMNT\" and 64-byte lines)",
        "<y>\u25a0</> the 128-byte record: \"SAUCE00\", title, author, group, date,",
        "  the kind of data and the width in columns",
        "",
        "The door ends the page at that Ctrl-Z, so the record never shows up as",
        "a line of garbage under the art. <w>This page carries one.</> A file without",
        "a valid record at its end goes out whole, every byte of it.",
        "",
        "<w>kivo --pages</> [<c>directory</>] lists the pages as callers will get them,",
        "with each record's title, author and group, and flags pages wider than",
        "80 columns or left out by a gap in the numbering.",
    ], {"title": "Pages from art packs", "author": "BBS Kivo", "group": "Kivo demo pages",
        "date": "19941221",
        "comments": ["Drawn by scripts/make_demo_pages.py for the demo slide-show.",
                     "The door stops at the Ctrl-Z before this comment block."]}),
    ("MAKE YOUR OWN PAGES", [
        "",
        "A page is any file named with its number and <y>.dat</>: 1.dat, 2.dat, ...",
        "(no leading zeros), at most 1000 of them. The door stops counting at",
        "the first missing number, so 1-5 and 7 show five pages.",
        "",
        "<y>\u25a0</> Pages are sent to the caller byte for byte: draw them with any",
        "  ANSI editor, in the PC character set (CP437), 80 columns wide.",
        "<y>\u25a0</> Keep them within rows 1-22: the prompt goes on row 23. The door",
        "  clears the screen before each page.",
        "<y>\u25a0</> End lines with CR LF; keep rows under 80 columns or position",
        "  the cursor yourself, so no line wraps by surprise.",
        "<y>\u25a0</> The pages are counted afresh on every pass: add one and the next",
        "  reader sees it.",
        "",
        "These pages came with the door: <w>/usr/share/kivo</> from the package,",
        "<w>/usr/local/share/kivo</> from cmake --install. Thanks for reading!",
    ]),
]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "demo")
    total = len(PAGES)
    for number, (title, body, *sauce) in enumerate(PAGES, start=1):
        data = make_page(number, total, title, body)
        if sauce:
            data += sauce_trailer(data, **sauce[0])
        with open(os.path.join(out_dir, f"{number}.dat"), "wb") as f:
            f.write(data)
    # A page left over from a longer show would be counted after ours.
    stale = os.path.join(out_dir, f"{total + 1}.dat")
    if os.path.exists(stale):
        os.remove(stale)


if __name__ == "__main__":
    main()
