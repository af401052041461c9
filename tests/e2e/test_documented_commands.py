"""Every command line that the README and the demo pages give a sysop for
starting the door, run as written against the tree `cmake --install
--prefix` puts in a temporary prefix: nothing of the build tree is on the
search path, and no `kivo` lies in the door's directory.

The commands are taken from the texts themselves: the README's code blocks
(a block that starts with `#!` is a script, an hjson block a board's menu
entry), the program cells of its tables and the inline commands that begin
with `kivo`; from the demo pages' source, every line that is a command and
nothing else. Where the texts name a place of a sysop's machine, the test
puts its own in the same words' stead: the door's directory, the installed
door and demo, the board's directories, the serial device (a pty) and the
board's placeholders (%n, %P, %R, $HOME, {dropFilePath}, {srvPort}). The
door's directory is made as the README makes it (its mkdir and cp line) and
`kivo.cfg` is the one the same README section shows, completed with the
demo's lines where only line 1 is shown.

Each call gets a sample drop file where its kivo.cfg finds it and the link
its words name: the caller's pty for /FD, the device for COMn=, the board's
loopback socket for ENiGMA½'s {srvPort}, a telnet socket for /S<n> and for
a DOOR32.SYS of comm type 2, and none for a local call. It must reach the
title screen (a local call: its node console socket) and end with exit code
0. `kivo --help`, `--version`, `--pages` and `--console` must be understood.
"""

import concurrent.futures
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import door_harness as h
import telnet_caller as t

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TITLE_TEXT = b"B B S  K I V O   S Y S T E M"
# Commands the test does not run, and why: they install the door or need
# root for a real serial line (the script the getty runs is run).
NOT_RUN = (re.compile(r"^(sudo |\(cd build|agetty )"),)
SAMPLE_CFG_TAIL = ["Harbour Lights", "Max", "Holloway"]


class Command:
    """One documented command: where it stands, its text (a shell line, a
    script, or an argv list of a menu entry), the kivo.cfg its section
    shows (None: the demo's), and the words around it that say which link
    the board hands over."""

    def __init__(self, where, text, cfg=None, context="", argv=None, cwd=None):
        self.where, self.text, self.cfg, self.context = where, text, cfg, context
        self.argv, self.cwd = argv, cwd

    def __repr__(self):
        return f"{self.where}: {self.text if self.argv is None else self.argv}"


def runs_kivo(line):
    return re.search(r"(^|[\s'\"=])(\./|/usr/bin/|/usr/local/bin/)?kivo(\s|$|')",
                     line) is not None


def readme_items(text):
    """The README as a list of (kind, section, payload): "block" (language,
    lines), "table" (rows of cells) and "para" (lines of prose)."""
    items, section, lines, i = [], "", text.split("\n"), 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("#"):
            section = line.lstrip("# ")
            i += 1
        elif line.startswith("```"):
            j = lines.index("```", i + 1)
            items.append(("block", section, (line[3:].strip(), lines[i + 1:j])))
            i = j + 1
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append([c.strip() for c in lines[i].strip("|").split("|")])
                i += 1
            items.append(("table", section, rows))
        elif line.strip():
            para = []
            while i < len(lines) and lines[i].strip() and not lines[i].startswith(("```", "|", "#")):
                para.append(lines[i])
                i += 1
            items.append(("para", section, para))
        else:
            i += 1
    return items


def cfg_for(items, k):
    """The kivo.cfg that the README shows for the command at item k: line 1
    named in the prose right after it, else the block the same section
    shows after it, else before it; None for the demo's."""
    section = items[k][1]
    for kind, sec, payload in items[k + 1:]:
        if sec != section or kind == "block":
            break
        if kind == "para":
            m = re.search(r"line 1 `([^`]+)`", " ".join(payload))
            if m:
                return [m.group(1)]

    def shown(index):
        kind, sec, payload = items[index]
        if kind != "block" or index == 0 or items[index - 1][0] != "para":
            return None
        if re.search(r"`kivo\.cfg`[^`]*:$", " ".join(items[index - 1][2]).rstrip()):
            return payload[1]
        return None

    for index in range(k + 1, len(items)):
        if items[index][1] != section:
            break
        if shown(index) is not None:
            return shown(index)
    for index in range(k - 1, 0, -1):
        if items[index][1] != section:
            break
        if shown(index) is not None:
            return shown(index)
    return None


def readme_commands():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        items = readme_items(f.read())
    commands, setup = [], None
    for k, (kind, section, payload) in enumerate(items):
        where = f"README, {section}"
        if kind == "block":
            lang, lines = payload
            before = " ".join(items[k - 1][2]) if k and items[k - 1][0] == "para" else ""
            if k and items[k - 1][0] == "para" and \
                    re.search(r"`kivo\.cfg`[^`]*:$", " ".join(items[k - 1][2]).rstrip()):
                continue  # a kivo.cfg shown
            if lang == "hjson":
                commands.extend(hjson_commands(where, lines, cfg_for(items, k)))
            elif lines and lines[0].startswith("#!"):
                commands.append(Command(where, "\n".join(lines), cfg_for(items, k), before))
            else:
                for code in lines:
                    if code.startswith("mkdir -p /opt/bbs/doors/kivo"):
                        setup = code
                    elif runs_kivo(code):
                        commands.append(Command(where, code, cfg_for(items, k), before))
        elif kind == "table":
            for cells in payload:
                for cell in cells[1:]:
                    for code in re.findall(r"`([^`]+)`", cell):
                        if runs_kivo(code) and "..." not in code:
                            commands.append(Command(where + " (table)", code, cfg_for(items, k),
                                                    " ".join(cells)))
        else:
            for code in re.findall(r"`(kivo [^`]+)`", " ".join(payload)):
                if "..." not in code:
                    commands.append(Command(where, code, None, " ".join(payload)))
    return commands, setup


def hjson_commands(where, block, cfg):
    """The cmd and args of an hjson menu entry; the socket variant's block
    gives them alone, with the stdio entry's directory."""
    text = "\n".join(block)
    cmd = re.search(r"^\s*cmd:\s*(\S+)", text, re.M)
    args = re.search(r"^\s*args:\s*\[(.*?)\]", text, re.M | re.S)
    cwd = re.search(r"^\s*cwd:\s*(\S+)", text, re.M)
    if not cmd or not args:
        return []
    argv = [cmd.group(1)] + [json.loads(a) for a in re.findall(r'"(?:[^"\\]|\\.)*"', args.group(1))]
    return [Command(where, "", cfg, text, argv=argv,
                    cwd=cwd.group(1) if cwd else "/opt/bbs/doors/kivo")]


def page_commands():
    sys.path.insert(0, os.path.join(ROOT, "scripts"))
    import make_demo_pages as pages
    commands = []
    for number, (title, body, *_) in enumerate(pages.PAGES, start=1):
        for line in body:
            # A command is a whole white span, alone on its line or after
            # the "Example:" label.
            m = re.fullmatch(r"\s*(?:<k>Example:</>\s+)?<w>([^<]*)</>", line)
            if m and runs_kivo(m.group(1)):
                # A page that speaks of door32.sys on line 1 has it there.
                text = " ".join(body)
                cfg = ["door32.sys"] if "<c>door32.sys</> on" in text else None
                commands.append(Command(f"demo page {number} ({title})", m.group(1), cfg, text))
    return commands


class Places:
    """The test's stand-ins for the places the texts name."""

    def __init__(self, prefix, root, device):
        self.prefix, self.root = prefix, root
        self.door = os.path.join(root, "opt", "bbs", "doors", "kivo")
        self.node = os.path.join(root, "board", "node1")
        self.device = device
        self.home = self.node

    def mapped(self, text, port=0):
        """text with every named place replaced by the test's."""
        swaps = [("/opt/bbs/doors/kivo", self.door),
                 ("/usr/local/bin/kivo", f"{self.prefix}/bin/kivo"),
                 ("/usr/bin/kivo", f"{self.prefix}/bin/kivo"),
                 ("/usr/local/share/kivo", f"{self.prefix}/share/kivo"),
                 ("/usr/share/kivo", f"{self.prefix}/share/kivo"),
                 ("/srv/bbs", f"{self.root}/srv/bbs"),
                 ("/dev/ttyUSB0", self.device), ("/dev/ttyS0", self.device),
                 ("{dropFilePath}", f"{self.node}/DOOR.SYS"), ("{srvPort}", str(port))]
        for old, new in swaps:
            text = text.replace(old, new)
        # The boards' one-letter placeholders, not the door's %PCBDIR% & Co.
        for old, new in (("%n", self.node + "/"), ("%P", self.node),
                         ("%R", f"{self.node}/door.sys")):
            text = re.sub(re.escape(old) + r"(?![A-Z])", new, text)
        return text


def drop_file_path(places, command, cfg_line1, env):
    """Where the door will look for its drop file: configuration line 1 with
    %PCBDIR% as the command sets it (the text after PCBDIR=)."""
    words = " ".join(command.argv) if command.argv else command.text
    pcbdir = re.search(r"PCBDIR=(\S+?)(?=[\s\"']|$)", places.mapped(words))
    value = pcbdir.group(1) if pcbdir else ""
    value = value.replace("$HOME", env["HOME"])
    path = cfg_line1.replace("%PCBDIR%", value)
    return path if os.path.isabs(path) else os.path.join(places.door, path)


def door_sys(places, port):
    """The installed sample DOOR.SYS with the port of line 1."""
    with open(os.path.join(places.prefix, "share", "kivo", "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[0] = port
    return b"\r\n".join(lines)


def door32_sys(comm_type, handle):
    return b"".join(line + b"\r\n" for line in [
        comm_type, handle, b"115200", b"Harbour Lights 1.0", b"17", b"DANA WHITFIELD",
        b"dana", b"100", b"60", b"1", b"1"])


class LoopbackCaller(h.PtyCaller):
    """The caller's end of a board's loopback socket."""

    def __init__(self, connection):
        super().__init__(raw=False)
        os.close(self.master)
        self.connection = connection
        self.master = connection.fileno()

    def close(self):
        os.close(self.slave)
        self.connection.close()


def answer_probes(caller, proc, until):
    """Answers each cursor-position question until `until` has arrived."""
    deadline = time.monotonic() + h.TIMEOUT
    answered = 0
    while True:
        caller._read_some(0.2)
        asked = caller.received.count(h.PROBE)
        while answered < asked:
            caller.send(h.PROBE_ANSWER)
            answered += 1
        if caller.received.find(until) >= 0:
            caller.mark = caller.received.find(until) + len(until)
            return
        if proc.poll() is not None or time.monotonic() > deadline:
            raise h.Failure(f"no {until!r} (exit {proc.poll()}); last bytes: "
                            f"{bytes(caller.received[-400:])!r}")


def link_of(command, words):
    if "{srvPort}" in words:
        return "loopback"
    if re.match(r"(cd \S+ && )?socat ", words):
        return "uart"  # the door on socat's pty, the caller on the device
    if re.search(r"(^|\s)/FD(\s|$|')", words, re.I):
        return "pty"
    if re.search(r"(^|\s)COM\d=", words):
        return "uart"
    if re.search(r"(^|\s)/S\d+(\s|$)", words):
        return "telnet"
    if "comm type 0" in command.context:
        return "local"
    return "door32-telnet"


def run_door_command(command, prefix, setup):
    root = tempfile.mkdtemp(prefix="kivo-documented-")
    uart = h.PtyCaller(raw=True)
    places = Places(prefix, root, uart.slave_name())
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    words = " ".join(command.argv) if command.argv else command.text
    link = link_of(command, words)
    pty_caller = h.PtyCaller(raw=False)
    telnet = t.TelnetCaller() if link in ("telnet", "door32-telnet") else None
    caller, proc, saved5 = None, None, None
    try:
        os.makedirs(places.node)
        os.makedirs(os.path.join(root, "srv", "bbs", "node1"))
        env = {"PATH": f"{prefix}/bin:/usr/bin:/bin", "HOME": places.home, "LANG": "C.UTF-8",
               "KIVO_CONSOLE_DIR": os.path.join(root, "console")}
        h.check(subprocess.run(["/bin/sh", "-c", places.mapped(setup)], env=env).returncode == 0,
                f"the README's set-up line failed: {setup}")
        h.check(not os.path.exists(os.path.join(places.door, "kivo")), "a kivo in the door's directory")

        cfg = list(command.cfg) if command.cfg else None
        if cfg:
            cfg = cfg + SAMPLE_CFG_TAIL[len(cfg) - 1:]
            with open(os.path.join(places.door, "kivo.cfg"), "wb") as f:
                f.write("".join(places.mapped(l) + "\r\n" for l in cfg).encode())
        else:
            with open(os.path.join(places.door, "kivo.cfg"), "rb") as f:
                cfg = [l.decode() for l in f.read().split(b"\r\n")]
        if "guest.sys" in command.text:  # the getty's script: the guest's DOOR.SYS
            shutil.copy(os.path.join(places.door, "DOOR.SYS"), os.path.join(places.door, "guest.sys"))

        # The drop file, shaped for the link.
        drop = drop_file_path(places, command, places.mapped(cfg[0]), env)
        is32 = drop.lower().endswith("door32.sys")
        if link == "door32-telnet":
            h.check(is32, f"a socket call, but kivo.cfg names {drop}")
            data = door32_sys(b"2", str(telnet.board_fd()).encode())
        elif link in ("local", "telnet"):
            # /S<n> names the socket whatever the drop file says.
            data = door32_sys(b"0", b"-1") if is32 else door_sys(places, b"COM0:")
        elif link == "uart":
            data = door32_sys(b"1", b"1") if is32 else door_sys(places, b"COM1:")
        else:
            data = door32_sys(b"2", b"-1") if is32 else door_sys(places, b"COM1:")
        os.makedirs(os.path.dirname(drop), exist_ok=True)
        with open(drop, "wb") as f:
            f.write(data)

        if command.argv:
            argv = [places.mapped(a, port) for a in command.argv]
            cwd = places.mapped(command.cwd)
        elif command.text.startswith("#!"):
            script = os.path.join(places.door, "kivo-line")
            with open(script, "w") as f:
                f.write(places.mapped(command.text) + "\n")
            os.chmod(script, 0o755)
            argv, cwd = [script], root
        elif re.search(r"[&;|$<>'\"]|^\w+=", command.text):
            argv, cwd = ["/bin/sh", "-c", places.mapped(command.text, port)], places.door
        else:  # a program and its words, as a board splits a command line
            argv, cwd = places.mapped(command.text, port).split(), places.door

        pass_fds = ()
        if telnet:
            fd = telnet.board_fd()
            m = re.search(r"(^|\s)/S(\d+)", words)
            if m:  # the board's own descriptor number
                target = int(m.group(2))
                try:
                    saved5 = os.dup(target)
                except OSError:
                    saved5 = -1
                os.dup2(fd, target)
                fd = target
            pass_fds = (fd,)
            proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    env=env, start_new_session=True, pass_fds=pass_fds)
            caller = telnet
        elif link == "uart" or link == "local":
            proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    env=env, start_new_session=True)
            caller = uart
        else:
            proc = h.start_board_command(argv, cwd, pty_caller, dict(env, TERM="ansi"),
                                         os.path.join(root, "stderr.txt"))
            caller = pty_caller
            if link == "loopback":
                listener.settimeout(h.TIMEOUT)
                connection, _ = listener.accept()
                caller = LoopbackCaller(connection)

        if link == "local":
            deadline = time.monotonic() + h.TIMEOUT
            while not glob.glob(os.path.join(root, "console", "node1*.sock")):
                h.check(proc.poll() is None and time.monotonic() < deadline,
                        f"{command}: the local call never listened for the sysop "
                        f"(exit {proc.poll()})")
                time.sleep(0.05)
            os.killpg(proc.pid, signal.SIGTERM)  # the node stopped
        else:
            answer_probes(caller, proc, TITLE_TEXT)
            caller.expect(h.KEY_WAIT, proc=proc)
            caller.send(b"q")
            caller.expect(b"Thank you for using ", proc=proc)
        code = h.wait_exit(proc)
        h.check(code == 0, f"{command}: exit code {code}")
    except h.Failure as failure:
        errors = ""
        for name in ("JMBLIN.ERR", "stderr.txt"):
            for path in (os.path.join(places.door, name), os.path.join(root, name)):
                if os.path.exists(path):
                    with open(path, errors="replace") as f:
                        errors += f"\n{name}: {f.read()[-400:]}"
        raise h.Failure(f"{command} ({link}): {failure}{errors}")
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        if saved5 is not None:
            m = re.search(r"(^|\s)/S(\d+)", words)
            target = int(m.group(2))
            if saved5 >= 0:
                os.dup2(saved5, target)
                os.close(saved5)
            else:
                os.close(target)
        if caller is not None and caller not in (pty_caller, uart, telnet):
            caller.close()
        if telnet:
            telnet.close()
        pty_caller.close()
        uart.close()
        listener.close()
        shutil.rmtree(root, ignore_errors=True)


def run_question(command, prefix):
    """kivo --help, --version, --pages, --console as written: understood."""
    text = re.sub(r"\s*\[[^\]]*\]", "", command.text)  # optional words left out
    with tempfile.TemporaryDirectory(prefix="kivo-documented-") as work:
        shutil.copytree(os.path.join(prefix, "share", "kivo"), os.path.join(work, "door"))
        env = {"PATH": f"{prefix}/bin:/usr/bin:/bin", "HOME": work, "TERM": "dumb",
               "KIVO_CONSOLE_DIR": os.path.join(work, "console")}
        answer = subprocess.run(["/bin/sh", "-c", text], cwd=os.path.join(work, "door"),
                                env=env, capture_output=True, text=True, timeout=30,
                                stdin=subprocess.DEVNULL)
    said = answer.stdout + answer.stderr
    if "--console" in text:
        h.check("usage:" not in said and said.strip(), f"{command}: {said!r}")
    elif "--pages" in text:
        h.check(answer.returncode == 0 and "pages shown to callers" in said,
                f"{command}: rc {answer.returncode} {said!r}")
    else:
        h.check(answer.returncode == 0 and ("usage: kivo" in said or "kivo 1" in said),
                f"{command}: rc {answer.returncode} {said!r}")


def install(kivo):
    build_dir = os.path.dirname(kivo)
    with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
        cmake = re.search(r"^CMAKE_COMMAND:INTERNAL=(.*)$", f.read(), re.M).group(1)
    prefix = tempfile.mkdtemp(prefix="kivo-documented-prefix-")
    answer = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix],
                            capture_output=True, text=True, timeout=120)
    h.check(answer.returncode == 0, f"cmake --install: {answer.stderr}")
    return prefix


def test(kivo, demo_dir):
    readme, setup = readme_commands()
    pages = page_commands()
    h.check(setup is not None, "the README has no line that makes the door's directory")
    for name, found in (("README", readme), ("the demo pages", pages)):
        h.check(found, f"no command lines found in {name}")
    for command in readme + pages:
        h.check("./kivo" not in command.text, f"{command}: runs a kivo of the door's directory")
    if shutil.which("socat") is None:
        print("SKIP: socat is not installed")
        sys.exit(77)
    prefix = install(kivo)
    try:
        questions, calls, fixed_fd = [], [], []
        for command in readme + pages:
            text = command.text
            if any(p.search(text) for p in NOT_RUN):
                continue
            if command.argv is None and re.search(r"<config>|\bkivo <", text):
                continue  # the command line's synopsis
            if command.argv is None and re.search(r"(^|\s)kivo --", text):
                questions.append(command)
            elif re.search(r"(^|\s)/S\d+", text):
                fixed_fd.append(command)  # takes a descriptor number of the test's
            else:
                calls.append(command)
        for command in questions:
            run_question(command, prefix)
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            for future in [pool.submit(run_door_command, c, prefix, setup) for c in calls]:
                future.result()
        for command in fixed_fd:
            run_door_command(command, prefix, setup)
        ran = questions + calls + fixed_fd
        print(f"{len(ran)} documented command lines started:")
        for command in ran:
            print(f"  {command}")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
