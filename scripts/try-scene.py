#!/usr/bin/env python3
"""A whole scene at one table, played by script over loopback as its players would: a game
master serving at a terminal (`tablelink serve --web`), two windowed players (the program's
window under Xvfb, driven with xdotool: the Connect button, the dialog's Connect, the chat
entry), a player at a terminal (`tablelink join`) and one in Debian's chromium (selenium). They
chat, roll, roll in secret and reveal it, whisper, speak into a tab and from a palette; then
every station's lines are compared: the public lines must be the same lines in the same order
everywhere, a whisper only at its sender and addressee, a secret result only at its roller and
the game master until revealed.

Usage: scripts/try-scene.py [BUILD_DIR]  (default build/); needs xvfb, xdotool, chromium,
chromium-driver and python3-selenium. Leaves the stations' logs and a screenshot of each window
in a folder it names at the end. The windows' click positions are those of the default layout."""

import difflib
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))

from browser_test import browser, join, row_with, say, wait_for  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from table_station import Station  # noqa: E402
from window_station import Window, end_all, free_display, start_xvfb  # noqa: E402

def event_lines(station):
    return [e["line"] for e in station.all if e.get("event") == "chat"]


def page_lines(driver):
    lines = []
    for row in driver.find_elements(By.CSS_SELECTOR, "#log .line"):
        speaker = row.find_elements(By.CSS_SELECTOR, ".speaker")
        words = row.find_element(By.CSS_SELECTOR, ".words").text
        if speaker:
            lines.append(speaker[0].text + " : " + words)
    return lines


def play(gm, alice, bob, carol, dave):
    gm.type("/tabs メイン,雑談")
    gm.type("ようこそ、皆さん")
    row_with(dave, "ようこそ、皆さん")
    alice.say("こんにちは from Alice")
    gm.expect_chat("Alice : こんにちは from Alice")
    alice.say("2D6>=7 回避")
    gm.expect_chat("DiceBot : Alice (2D6>=7)")
    bob.say("@Carol 窓からの秘話")
    carol.expect_chat("Bob : @Carol 窓からの秘話")
    carol.type("S2D6 秘密の判定")
    carol.expect_chat("[シークレット #1]")
    gm.expect_chat("[シークレット #1]")
    row_with(dave, "(シークレットダイス #1)")
    carol.type("OPEN#1")
    row_with(dave, "[公開 #1]")
    say(dave, "ブラウザから参加")
    gm.expect_chat("Dave : ブラウザから参加")
    dave.find_element(By.CSS_SELECTOR, '#tabs button[data-tab="1"]').click()
    say(dave, "雑談タブで")
    gm.expect_chat("Dave : [雑談] 雑談タブで")
    dave.find_element(By.CSS_SELECTOR, '#tabs button[data-tab="-1"]').click()
    dave.find_element(By.CSS_SELECTOR, "#import summary").click()
    area = dave.find_element(By.ID, "character-text")
    character = json.dumps({"kind": "character", "data": {"name": "探偵", "commands": "1D100<=70 【目星】"}},
                           ensure_ascii=False)
    dave.execute_script("arguments[0].value = arguments[1]", area, character)
    dave.find_element(By.ID, "character-import").click()
    wait_for(dave, lambda d: d.find_elements(By.CSS_SELECTOR, "#palette button"), "the palette")
    dave.find_element(By.CSS_SELECTOR, "#palette button").click()
    say(dave, dave.find_element(By.ID, "entry").get_attribute("value"))
    gm.expect_chat("探偵 (Dave) : 1D100<=70 【目星】")
    gm.expect_chat("DiceBot : 探偵 (Dave) (1D100<=70)")
    say(dave, "@Alice ブラウザからの秘話")
    gm.type("/w Dave GMからの秘話")
    row_with(dave, "GMからの秘話")
    bob.say("最後の一言")
    gm.expect_chat("Bob : 最後の一言")
    row_with(dave, "最後の一言")
    carol.expect_chat("Bob : 最後の一言")


SECRET_TYPED = "Carol : S2D6 秘密の判定"
END_LINE = "DiceBot : セッションを終了しました"


def compare(lines):
    """What each station holds that the others do not; a failure for every rule broken."""
    everywhere = set.intersection(*(set(v) for v in lines.values()))
    # The secret roll's typed line reaches the roller and the game master when it is typed, the
    # others at its reveal: its place differs by design.
    orders = {name: [line for line in held if line in everywhere and line != SECRET_TYPED]
              for name, held in lines.items()}
    failures = []
    first = next(iter(orders.values()))
    for name, order in orders.items():
        if order != first:
            diff = [d for d in difflib.unified_diff(first, order, lineterm="", n=0)][2:]
            failures.append("%s holds the public lines in another order: %s" % (name, diff))
    own = {name: sorted(set(held) - everywhere) for name, held in lines.items()}
    # The game master's own output does not repeat the end line it sent.
    expected = {
        "Alice": {"探偵 (Dave) : @Alice ブラウザからの秘話", END_LINE},
        "Bob": {"Bob : @Carol 窓からの秘話", END_LINE},
        "Carol": {"Bob : @Carol 窓からの秘話", END_LINE},
        "Dave": {"探偵 (Dave) : @Alice ブラウザからの秘話", "GM : @Dave GMからの秘話", END_LINE},
        "GM": {"GM : @Dave GMからの秘話"},
    }
    for name, held in own.items():
        plain = {line for line in held if "シークレット" not in line}
        if plain != expected[name]:
            failures.append("%s alone holds %s, expected %s" % (name, sorted(plain), sorted(expected[name])))
        secret = any("[シークレット #1]" in line for line in held)
        if secret != (name in ("Carol", "GM")):
            failures.append("%s %s the secret result" % (name, "holds" if secret else "lacks"))
        notice = any("(シークレットダイス #1)" in line for line in held)
        if notice == (name in ("Carol", "GM")):
            failures.append("%s %s the notice of the secret roll" % (name, "holds" if notice else "lacks"))
    return everywhere, own, failures


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    program = os.path.abspath(os.path.join(build, "tablelink"))
    folder = tempfile.mkdtemp(prefix="tablelink-scene-")
    os.environ["HOME"] = folder
    display = free_display()
    xvfb = start_xvfb(display)
    started = []
    try:
        gm = Station(program, ("serve", "--port", "0", "--web", "0", "--name", "GM",
                               "--log-dir", os.path.join(folder, "gm")))
        started.append(gm)
        port = next(e["port"] for e in gm.all if e.get("event") == "mode")
        windows = {}
        for name, place in (("Alice", (0, 0)), ("Bob", (800, 0))):
            windows[name] = Window(program, display, os.path.join(folder, name.lower()), name, port,
                                   place)
            started.append(windows[name])
            windows[name].connect()
            gm.expect(lambda e, n=name: e.get("event") == "users" and n in e["users"], name + " joining")
        carol = Station(program, ("join", "127.0.0.1", "--port", str(port), "--name", "Carol",
                                  "--log-dir", os.path.join(folder, "carol")))
        started.append(carol)
        gm.expect(lambda e: e.get("event") == "users" and "Carol" in e["users"], "Carol joining")
        dave = browser(1280, 800)
        started.append(dave)
        join(dave, gm.web_port, "Dave")
        play(gm, windows["Alice"], windows["Bob"], carol, dave)

        for name, window in windows.items():
            window.screenshot(os.path.join(folder, name.lower() + ".png"))
        dave.save_screenshot(os.path.join(folder, "dave.png"))
        gm.stop()
        # The table's end line reaches every player.
        carol.expect_chat("DiceBot : セッションを終了しました")
        row_with(dave, "セッションを終了しました")
        lines = {"GM": event_lines(gm), "Carol": event_lines(carol), "Dave": page_lines(dave)}
        with open(os.path.join(folder, "dave.txt"), "w", encoding="utf-8") as out:
            out.write("\n".join(lines["Dave"]) + "\n")
        for name, window in windows.items():
            window.stop()
            lines[name] = window.log_lines()
        everywhere, own, failures = compare(lines)
        print("public lines at every station: %d" % len(everywhere))
        for name, held in own.items():
            print("%s alone (or with a few): %s" % (name, held))
        print("logs and screenshots: " + folder)
        if failures:
            print("DISAGREE:\n  " + "\n  ".join(failures))
            sys.exit(1)
        print("every station agrees")
    finally:
        print("logs and screenshots: " + folder)
        end_all(started, xvfb, display, os.path.join(folder, "screen.png"))


if __name__ == "__main__":
    main()
