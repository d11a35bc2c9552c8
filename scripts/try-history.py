#!/usr/bin/env python3
"""An evening at one table with windows, as its players live it, over loopback: a game master's
window serving, a windowed player (Alice) whose connection is cut and comes back by itself, a
player at a terminal (`tablelink join --reconnect`), and a windowed player (Bob) who joins late.
Then the game master's window ends the table.

What it checks, from the windows' own log files and the terminal's events:
- Bob, joining late, holds the evening so far above ここから参加;
- Alice's connection runs through a small loopback proxy, which the script cuts (its listener
  and every connection closed) while four lines are said, two of them whispers to her (the
  terminal shows its own as a whisper too); when the proxy listens again her window comes back
  by itself, under her own name (nobody ever reads "Alice (2)": not the game master's log, not
  Bob's, not the terminal's lists), with the four lines under 切断中の発言, in the same one
  log file;
- the game master's Disconnect ends the table: the windows show サーバーが終了しました, the
  terminal exits 0, and for 45 s nobody tries again (nothing reaches the proxy or the table's
  port, and no window connects again).

Usage: scripts/try-history.py [BUILD_DIR] [SHOTS_PREFIX]  (default build/, screenshots in the
folder it names at the end); needs xvfb, xdotool and ImageMagick's import. Ends every process
it started, by its PID. The windows' click positions are those of the default layout."""

import os
import socket
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))

from table_station import WAIT, Station  # noqa: E402
from window_station import DISCONNECT_TOOL, Window, end_all, free_display, start_xvfb, until  # noqa: E402

QUIET_AFTER_END = 45  # seconds: a retry would come after 1, 2, 4, 8, 16 and 30 s


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class CuttableProxy:
    """Forwards every connection on its port to the table's; cut() closes its listener and
    every connection it carries, listen() opens the same port again."""

    def __init__(self, target):
        self.target, self.port = target, free_port()
        self.accepted = 0
        self._lock = threading.Lock()
        self._sockets = []
        self._listener = None

    def listen(self):
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.port))
        listener.listen()
        self._listener = listener
        threading.Thread(target=self._accept, args=(listener,), daemon=True).start()

    def _accept(self, listener):
        while True:
            try:
                near, _ = listener.accept()
            except OSError:
                return  # cut
            far = socket.create_connection(("127.0.0.1", self.target), timeout=WAIT)
            far.settimeout(None)
            with self._lock:
                self.accepted += 1
                self._sockets += [near, far]
            for source, sink in ((near, far), (far, near)):
                threading.Thread(target=self._pump, args=(source, sink), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for each in (source, sink):
            try:
                each.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def cut(self):
        listener, self._listener = self._listener, None
        listener.shutdown(socket.SHUT_RDWR)
        listener.close()
        with self._lock:
            sockets, self._sockets = self._sockets, []
        for each in sockets:
            try:
                each.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            each.close()


class PortWatch:
    """Listens on a port that nobody serves any more and counts who comes."""

    def __init__(self, port):
        self.arrived = 0
        self._listener = socket.socket()
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", port))
        self._listener.listen()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            self.arrived += 1
            connection.close()

    def close(self):
        self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()


def after(lines, marker):
    """The lines after the last `marker`, none when it is not there."""
    places = [i for i, line in enumerate(lines) if line == marker]
    return lines[places[-1] + 1:] if places else None


def chat_events(station):
    return [e for e in station.all if e.get("event") == "chat"]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    program = os.path.abspath(os.path.join(build, "tablelink"))
    folder = tempfile.mkdtemp(prefix="tablelink-history-")
    shots = sys.argv[2] if len(sys.argv) > 2 else os.path.join(folder, "")
    os.environ["HOME"] = folder
    display = free_display()
    xvfb = start_xvfb(display)
    started = []
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    def shoot(window, name):
        window.screenshot(shots + name + ".png")

    try:
        port = free_port()
        gm = Window(program, display, os.path.join(folder, "gm"), "GM", port, (0, 0), mode="server")
        started.append(gm)
        gm.connect()
        until(lambda: any("サーバーを開始しました" in line for line in gm.log_text()), "the table open")

        proxy = CuttableProxy(port)
        proxy.listen()
        alice = Window(program, display, os.path.join(folder, "alice"), "Alice", proxy.port, (800, 0),
                       reconnect=True)
        started.append(alice)
        alice.connect()
        carol = Station(program, ("join", "127.0.0.1", "--port", str(port), "--name", "Carol",
                                  "--reconnect", "--log-dir", os.path.join(folder, "carol")))
        started.append(carol)
        carol.expect(lambda e: e.get("event") == "users" and {"Alice", "Carol"} <= set(e["users"]),
                     "Alice and Carol at the table")

        gm.say("こんばんは、始めます")
        carol.expect_chat("GM : こんばんは、始めます")
        alice.say("よろしくお願いします")
        carol.expect_chat("Alice : よろしくお願いします")
        carol.type("2D6 様子見")
        carol.expect_chat("DiceBot : Carol (2D6)")
        evening = [e["line"] for e in chat_events(carol)]

        bob = Window(program, display, os.path.join(folder, "bob"), "Bob", port, (0, 500))
        started.append(bob)
        bob.connect()
        until(lambda: "ここから参加" in bob.log_text(), "Bob's divider")
        text = bob.log_text()
        history = text[text.index("以下は参加する前の発言です") + 1:text.index("ここから参加")]
        check(history == evening, "Bob, late, reads the evening so far above ここから参加: %s" % history)
        shoot(bob, "late-joiner")

        # Alice's connection is cut, and stays cut while three lines are said.
        proxy.cut()
        carol.expect(lambda e: e.get("event") == "users" and "Alice" not in e["users"], "Alice gone")
        until(lambda: "サーバーとの接続が切れました" in alice.log_text(), "Alice's window seeing the drop")
        meanwhile = ["GM : 一つ目、アリスのいない間に", "GM : @Alice 二つ目はあなたにだけ",
                     "Carol : 三つ目はカロルから", "Carol : @Alice 四つ目はカロルからの秘話"]
        gm.say("一つ目、アリスのいない間に")
        carol.expect_chat(meanwhile[0])
        gm.say("@Alice 二つ目はあなたにだけ")
        until(lambda: meanwhile[1] in gm.log_lines(), "the whisper in the game master's log")
        carol.type("三つ目はカロルから")
        carol.expect_chat(meanwhile[2])
        carol.type("@Alice 四つ目はカロルからの秘話")
        whisper = carol.expect_chat(meanwhile[3])
        check(whisper.get("whisper") == {"to": "Alice"},
              "the terminal shows its line to Alice, away, as a whisper: %s" % whisper)
        shoot(alice, "away")

        proxy.listen()
        until(lambda: after(alice.log_text(), "切断中の発言") and
              meanwhile[-1] in after(alice.log_text(), "切断中の発言"), "Alice's missed lines", wait=60)
        carol.expect(lambda e: e.get("event") == "users" and "Alice" in e["users"], "Alice back")
        missed = [line for line in after(alice.log_text(), "切断中の発言") if " : " in line]
        check(missed[:len(meanwhile)] == meanwhile,
              "Alice, back by herself, reads under 切断中の発言: %s" % missed[:len(meanwhile)])
        check(len(alice.log_files()) == 1, "Alice's evening is one log file: %s" % alice.log_files())
        alice.say("ただいま戻りました")
        carol.expect_chat("Alice : ただいま戻りました")
        lists = [e["users"] for e in carol.all if e.get("event") == "users"]
        check(not any("Alice (2)" in users for users in lists), "the terminal never lists Alice (2)")
        for name, window in (("the game master", gm), ("Bob", bob), ("Alice", alice)):
            seen = [line for line in window.log_text() if "(2)" in line]
            check(not seen, "%s never reads Alice (2): %s" % (name, seen))
        shoot(alice, "resumed")
        shoot(gm, "gm")

        # The game master ends the table from the window, and says yes to the question.
        main_window = gm.window("tablelink")
        gm.click(main_window, DISCONNECT_TOOL)
        time.sleep(1)  # the question's box, just mapped
        gm.xdotool("key", "alt+y")
        for name, window in (("Alice", alice), ("Bob", bob)):
            until(lambda w=window: "サーバーが終了しました" in w.log_text(), name + " seeing the end")
        carol.process.wait(timeout=WAIT)
        check(carol.process.returncode == 0, "the terminal exits 0 at the end (%s)" % carol.process.returncode)
        check(any(e.get("text") == "サーバーが終了しました" for e in carol.all),
              "the terminal says サーバーが終了しました")

        # Nobody tries again.
        through_proxy = proxy.accepted
        watch = PortWatch(port)
        time.sleep(QUIET_AFTER_END)
        watch.close()
        check(proxy.accepted == through_proxy and watch.arrived == 0,
              "nobody tried again in %d s (proxy %d, table's port %d)"
              % (QUIET_AFTER_END, proxy.accepted - through_proxy, watch.arrived))
        for name, window in (("Alice", alice), ("Bob", bob)):
            tail = after(window.log_text(), "サーバーが終了しました") or []
            check("サーバーに接続しました" not in tail, "%s's window did not connect again" % name)
            shoot(window, "ended-" + name.lower())
    finally:
        end_all(started, xvfb, display, shots + "screen.png")
        print("logs and screenshots: " + folder + " " + shots)
    if failures:
        sys.exit(1)
    print("the evening went as it should")


if __name__ == "__main__":
    main()
