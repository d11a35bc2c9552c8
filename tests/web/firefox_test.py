#!/usr/bin/env python3
"""The page in Debian's Firefox ESR, headless, driven over WebDriver BiDi, which Firefox speaks
itself (no driver program), with python3-websockets: a player opens the page, joins, chats both
ways with the serving station, rolls, rolls in secret and reveals it, and whispers both ways; at
a table with a password, it is asked for it, told a wrong one was wrong, and joins with the right
one, proven with the browser's own HMAC.

Usage: firefox_test.py TABLELINK [SCREENSHOT_DIR]"""

import asyncio
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import websockets

from table_station import WAIT, Station, end_process

FIREFOX = "/usr/bin/firefox-esr"


class Firefox:
    """A headless Firefox of its own profile, and one BiDi session with its first tab."""

    def __init__(self, home):
        profile = os.path.join(home, "profile")
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as prefs:
            prefs.write('user_pref("intl.accept_languages", "ja");\n'
                        'user_pref("browser.shell.checkDefaultBrowser", false);\n'
                        'user_pref("datareporting.policy.dataSubmissionEnabled", false);\n'
                        'user_pref("app.update.disabledForTesting", true);\n')
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", profile,
             "--remote-debugging-port=0", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            env=dict(os.environ, HOME=home, MOZ_CRASHREPORTER_DISABLE="1"))
        self.address = self._listening_address()
        self.loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self.loop)
        self.socket = self.run(websockets.connect(self.address + "/session", max_size=None,
                                                  open_timeout=WAIT))
        self.next_id = 0
        self.call("session.new", {"capabilities": {}})
        self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]

    def _listening_address(self):
        found = []

        def read():
            for line in self.process.stderr:
                match = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
                if match and not found:
                    found.append(match.group(1))
        threading.Thread(target=read, daemon=True).start()
        deadline = time.monotonic() + WAIT
        while not found:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError("Firefox never listened for WebDriver BiDi")
            time.sleep(0.05)
        return found[0]

    def run(self, coroutine):
        return self.loop.run_until_complete(asyncio.wait_for(coroutine, WAIT))

    def call(self, method, params):
        self.next_id += 1
        asked = self.next_id
        self.run(self.socket.send(json.dumps({"id": asked, "method": method, "params": params})))
        while True:
            answer = json.loads(self.run(self.socket.recv()))
            if answer.get("id") != asked:
                continue  # an event
            if answer.get("type") == "error":
                raise AssertionError("%s: %s %s" % (method, answer.get("error"), answer.get("message")))
            return answer["result"]

    def open(self, url):
        self.call("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, expression):
        """The value of a script in the page, as JSON: whatever the script returns, stringified."""
        result = self.call("script.evaluate", {
            "expression": "JSON.stringify((() => { %s })())" % expression,
            "target": {"context": self.context}, "awaitPromise": False})
        if result.get("type") != "success":
            raise AssertionError("the page's script failed: %s" % result.get("exceptionDetails"))
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def wait_for(self, expression, what):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError("Firefox never showed " + what)

    def screenshot(self, path):
        data = self.call("browsingContext.captureScreenshot", {"context": self.context})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def quit(self):
        try:
            self.call("session.end", {})
        except Exception:  # the browser may be gone already; it is ended below either way
            pass
        end_process(self.process)


def row_with(firefox, part):
    """The row's classes once a line holding `part` is in the log."""
    return firefox.wait_for(
        "const row = [...document.querySelectorAll('#log .line')].find(r => r.textContent.includes(%s));"
        "return row ? row.className : '';" % json.dumps(part), repr(part) + " in the log")


def say(firefox, words):
    firefox.evaluate("const entry = document.getElementById('entry'); entry.value = %s;"
                     "document.getElementById('entry-form').requestSubmit(); return true;"
                     % json.dumps(words))


def play(station, firefox):
    firefox.open("http://127.0.0.1:%d/" % station.web_port)
    assert firefox.evaluate("return document.documentElement.lang;") == "ja"
    firefox.evaluate("document.getElementById('name-input').value = 'Fox';"
                     "document.getElementById('join-button').click(); return true;")
    station.expect(lambda e: e.get("event") == "users" and "Fox" in e["users"], "Fox joining")
    firefox.wait_for("return [...document.querySelectorAll('#users li')].map(li => li.textContent)"
                     ".join('|') === '★ GM|Fox';", "the participants with the game master starred")

    station.type("ようこそ、Firefox の人")
    row_with(firefox, "ようこそ、Firefox の人")
    say(firefox, "hello from Firefox")
    station.expect_chat("Fox : hello from Firefox")

    say(firefox, "2D6>=2")
    station.expect_chat("DiceBot : Fox (2D6>=2)", dice=True, success=True)
    assert "success" in row_with(firefox, "(2D6>=2)")

    say(firefox, "S1D100<=100")
    assert "secret" in row_with(firefox, "[シークレット #1]")
    station.expect_chat("Fox (1D100<=100)")
    firefox.evaluate("[...document.querySelectorAll('#log .line')].find("
                     "r => r.textContent.includes('[シークレット #1]')).querySelector('button.reveal')"
                     ".click(); return true;")
    station.expect_chat("[公開 #1]")
    row_with(firefox, "[公開 #1]")

    say(firefox, "@GM 内緒の話")
    station.expect(lambda e: e.get("event") == "chat" and "内緒の話" in e["line"] and
                   e.get("whisper", {}).get("to") == "GM", "Fox's whisper")
    station.type("/w Fox 秘密の返事")
    assert "whisper" in row_with(firefox, "秘密の返事")
    # Nothing of the table became markup in the page.
    station.type('<img src=x onerror="document.title=\'pwned\'">')
    row_with(firefox, "<img src=x")
    assert firefox.evaluate("return document.querySelectorAll('#log img').length;") == 0


def submit_password(firefox, password):
    firefox.wait_for("return !document.getElementById('password-form').hidden;", "the prompt")
    firefox.evaluate("document.getElementById('password-input').value = %s;"
                     "document.getElementById('password-form').requestSubmit(); return true;"
                     % json.dumps(password))


def password_table(program, home):
    secret = os.path.join(home, "table-password")
    with open(secret, "w", encoding="utf-8") as f:
        f.write("ひらけごま\n")
    station = Station(program, ("serve", "--port", "0", "--web", "0", "--no-log", "--name", "GM",
                                "--password-file", secret))
    firefox = None
    try:
        firefox = Firefox(os.path.join(home, "password"))
        firefox.open("http://127.0.0.1:%d/" % station.web_port)
        assert firefox.evaluate("return !!window.crypto.subtle;"), "a secure context has its own"
        firefox.evaluate("document.getElementById('name-input').value = 'Fox';"
                         "document.getElementById('join-button').click(); return true;")
        submit_password(firefox, "まちがい")
        firefox.wait_for("return document.getElementById('password-trouble').textContent === "
                         "'パスワードが違うため、サーバーに断られました';", "the wrong password told")
        submit_password(firefox, "ひらけごま")
        station.expect(lambda e: e.get("event") == "users" and "Fox" in e["users"], "Fox joining")
        say(firefox, "合言葉で")
        station.expect_chat("Fox : 合言葉で")
    finally:
        if firefox is not None:
            firefox.quit()
        status = station.stop()
    assert status == 0, "the password table's station ended with status %d" % status


def main():
    program = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    home = tempfile.mkdtemp(prefix="tablelink-firefox-")
    station = Station(program)
    firefox = None
    try:
        firefox = Firefox(home)
        play(station, firefox)
        if shots:
            firefox.screenshot(os.path.join(shots, "web-firefox.png"))
    finally:
        if firefox is not None:
            firefox.quit()
        status = station.stop()
        shutil.rmtree(home, ignore_errors=True)
    assert status == 0, "the station ended with status %d" % status
    home = tempfile.mkdtemp(prefix="tablelink-firefox-")
    try:
        password_table(program, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("firefox test: passed")


if __name__ == "__main__":
    main()
