"""The serving station the browser tests sit at: `tablelink serve --web 0 --json` over loopback,
lines to its standard input, events from its standard output, every wait bounded."""

import json
import os
import queue
import subprocess
import threading
import time

WAIT = 30  # seconds, for every single event this test waits for


def end_process(process):
    """Ends a program this test started: asked first, killed if it does not go within the wait."""
    process.terminate()
    try:
        process.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Station:
    """`tablelink serve --web 0 --json`: lines to its standard input, events from its output."""

    def __init__(self, program, arguments=("serve", "--port", "0", "--web", "0", "--no-log",
                                           "--name", "GM")):
        self.all = []  # every event, in order
        self.process = subprocess.Popen(
            [program, *arguments, "--json"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8",
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.events = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        if "--web" in arguments:
            self.web_port = self.expect(lambda e: e.get("event") == "web")["port"]

    def _read(self):
        for line in self.process.stdout:
            event = json.loads(line)
            self.all.append(event)
            self.events.put(event)
        self.events.put(None)

    def expect(self, matches, what="an event"):
        deadline = time.monotonic() + WAIT
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("the station never printed " + what)
            try:
                event = self.events.get(timeout=left)
            except queue.Empty:
                raise AssertionError("the station never printed " + what) from None
            if event is None:
                raise AssertionError("the station ended before " + what)
            if matches(event):
                return event

    def expect_chat(self, part, **fields):
        return self.expect(lambda e: e.get("event") == "chat" and part in e["line"] and
                           all(e.get(k) == v for k, v in fields.items()),
                           "a chat line with " + repr(part))

    def type(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        """Ends the station as /quit does; its status says whether it ended cleanly."""
        if self.process.poll() is None:
            self.type("/quit")
            try:
                self.process.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                raise AssertionError("the station did not end on /quit") from None
        return self.process.returncode
