"""A caller's telnet client on a loopback TCP connection, and the board's
end of it that is handed to the door as a descriptor, as a BBS does.

The client keeps the raw bytes from the door (wire) and the data with the
protocol taken out (received, what its screen shows), and the negotiation
answers it got."""

import select
import socket
import time

import door_harness as h

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA, TIMING_MARK, TTYPE, NAWS = 1, 3, 6, 24, 31


def iac(*codes):
    return bytes(codes)


class TelnetCaller:
    """Same expect/press/send interface as door_harness.PtyCaller."""

    def __init__(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        self.client = socket.create_connection(listener.getsockname())
        self.board, _ = listener.accept()
        listener.close()
        self.wire = bytearray()      # every byte the door sent
        self.received = bytearray()  # the data, protocol taken out
        self.answers = []            # (verb, option) the door negotiated
        self.mark = 0
        self._state = "data"

    def board_fd(self):
        """The descriptor the door is given (inheritable for the child)."""
        self.board.set_inheritable(True)
        return self.board.fileno()

    def _decode(self, data):
        for b in data:
            if self._state == "data":
                if b == IAC:
                    self._state = "iac"
                else:
                    self.received.append(b)
            elif self._state == "iac":
                if b == IAC:
                    self.received.append(b)
                    self._state = "data"
                elif b in (DO, DONT, WILL, WONT):
                    self._verb = b
                    self._state = "option"
                else:
                    self._state = "data"
            elif self._state == "option":
                self.answers.append((self._verb, b))
                self._state = "data"

    def _read_some(self, timeout):
        ready, _, _ = select.select([self.client], [], [], timeout)
        if not ready:
            return False
        try:
            data = self.client.recv(65536)
        except OSError:
            return False
        if not data:
            return False
        self.wire += data
        self._decode(data)
        return True

    def expect(self, needle, timeout=h.TIMEOUT, proc=None):
        deadline = time.monotonic() + timeout
        while True:
            at = self.received.find(needle, self.mark)
            if at >= 0:
                self.mark = at + len(needle)
                return at
            left = deadline - time.monotonic()
            if left <= 0:
                tail = bytes(self.received[self.mark:])[-600:]
                raise h.Failure(f"timed out waiting for {needle!r}; last bytes after mark: {tail!r}")
            if not self._read_some(min(left, 0.5)) and proc is not None and proc.poll() is not None:
                while self._read_some(0.1):
                    pass
                if self.received.find(needle, self.mark) < 0:
                    raise h.Failure(f"door exited ({proc.returncode}) before sending {needle!r}")

    def expect_answers(self, wanted, timeout=h.TIMEOUT):
        """Waits until every (verb, option) in wanted has been answered."""
        deadline = time.monotonic() + timeout
        while not all(w in self.answers for w in wanted):
            left = deadline - time.monotonic()
            if left <= 0:
                raise h.Failure(f"negotiation not answered: wanted {wanted}, got {self.answers}")
            self._read_some(min(left, 0.5))

    def drain(self, seconds=0.3):
        while self._read_some(seconds):
            pass

    def send(self, data):
        self.client.sendall(data)

    def press(self, key, proc=None):
        self.expect(h.KEY_WAIT, proc=proc)
        self.send(key)

    def close(self):
        for s in (self.client, self.board):
            try:
                s.close()
            except OSError:
                pass
