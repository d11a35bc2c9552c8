#!/usr/bin/env python3
"""The page in a real browser: Debian's chromium, headless, driven by chromedriver through
selenium, at a headless serving station over loopback. A player opens the page, joins, chats
with the station, rolls, rolls in secret and reveals, whispers, speaks into a tab and from an
imported palette; what the station's participants write with markup in it stays text; the
page of a table served with TLS, over https with the table's certificate pinned; and a table with
a password, which the page asks for and proves with its own HMAC where the browser offers none,
a wrong one first, then the game master's, a wrong one first too, until the game master kicks the
player.

Usage: browser_test.py TABLELINK [SCREENSHOT_DIR]
With SCREENSHOT_DIR, the page is saved there at a desktop and a phone width as well, and the
prompt of the table with a password."""

import base64
import hashlib
import hmac
import json
import os
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from table_station import WAIT, Station


def browser(width, height, language="ja", extra=()):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--disable-extensions", "--disable-background-networking",
                     "--lang=" + language, "--window-size=%d,%d" % (width, height), *extra):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def wait_for(driver, condition, what):
    # The page redraws its tabs and its list whole: an element read while that happens is asked again.
    return WebDriverWait(driver, WAIT, ignored_exceptions=[StaleElementReferenceException]).until(
        lambda d: condition(d), "the page never showed " + what)


def log_rows(driver):
    return driver.find_elements(By.CSS_SELECTOR, "#log .line")


def row_with(driver, part):
    def found(d):
        for row in log_rows(d):
            if part in row.text:
                return row
        return None
    return wait_for(driver, found, repr(part) + " in the log")


def say(driver, words):
    entry = driver.find_element(By.ID, "entry")
    entry.clear()
    entry.send_keys(words)
    entry.send_keys(Keys.ENTER)


def join(driver, port, name):
    driver.get("http://127.0.0.1:%d/" % port)
    field = driver.find_element(By.ID, "name-input")
    field.clear()
    field.send_keys(name)
    driver.find_element(By.ID, "join-button").click()
    wait_for(driver, lambda d: any(name in li.text for li in d.find_elements(By.CSS_SELECTOR, "#users li")),
             name + " among the participants")


HOSTILE = [
    '<img src=x onerror="document.title=\'pwned\'">',
    "<b>bold</b> & <script>document.title='pwned'</script>",
    '"><svg onload="document.title=\'pwned\'">',
]

CHARACTER = json.dumps({"kind": "character", "data": {
    "name": "執事", "commands": "CCB<=60 【目星】\n//SAN=55\n1D100<={SAN} 【SANチェック】",
    "params": [{"label": "STR", "value": "15"}]}}, ensure_ascii=False)


def play(station, driver):
    station.type("始まる前の話")
    station.expect_chat("GM : 始まる前の話")
    join(driver, station.web_port, "Alice")
    station.expect(lambda e: e.get("event") == "users" and "Alice" in e["users"], "Alice joining")
    # What was said before the player came, in a colour of its own above the divider.
    earlier = row_with(driver, "始まる前の話")
    assert "earlier" in earlier.get_attribute("class"), earlier.get_attribute("class")
    row_with(driver, "ここから参加")
    # The participant list: the game master starred, the player's own name.
    users = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#users li")]
    assert "★ GM" in users and "Alice" in users, users

    # Chat both ways.
    station.type("こんにちは、ブラウザの人")
    row = row_with(driver, "こんにちは、ブラウザの人")
    assert row.find_element(By.CSS_SELECTOR, ".speaker").text == "GM"
    assert row.find_element(By.CSS_SELECTOR, ".time").text.count(":") == 2
    say(driver, "hello from the browser")
    station.expect_chat("Alice : hello from the browser")

    # The server rolls, and the page colours the result as every station does.
    say(driver, "2D6>=2 attack")
    station.expect_chat("DiceBot : Alice (2D6>=2)", dice=True, success=True)
    row = row_with(driver, "(2D6>=2)")
    assert "success" in row.get_attribute("class"), row.get_attribute("class")

    # A secret roll: the page sees its result and reveals it; the table sees the reveal.
    say(driver, "S1D100<=100")
    secret = row_with(driver, "[シークレット #1]")
    station.expect_chat("Alice (1D100<=100)")  # the game master sees it too
    secret.find_element(By.CSS_SELECTOR, "button.reveal").click()
    station.expect_chat("[公開 #1]")
    row_with(driver, "[公開 #1]")

    # Whispers both ways, marked as such.
    say(driver, "@GM 内緒の話")
    station.expect(lambda e: e.get("event") == "chat" and "内緒の話" in e["line"] and
                   e.get("whisper", {}).get("to") == "GM", "Alice's whisper")
    station.type("/w Alice 秘密の返事")
    row = row_with(driver, "秘密の返事")
    assert "whisper" in row.get_attribute("class")
    assert row.find_element(By.CSS_SELECTOR, ".whisper-mark").text == "《秘話》"

    # Tabs: the table's list reaches the page; a line said into a tab is that tab's, and a tab
    # not shown counts what came.
    station.type("/tabs メイン,雑談,情報")
    wait_for(driver, lambda d: [b.text.split("\n")[0] for b in d.find_elements(By.CSS_SELECTOR, "#tabs button")]
             == ["すべて", "メイン", "雑談", "情報"], "the table's tabs")
    driver.find_element(By.CSS_SELECTOR, '#tabs button[data-tab="1"]').click()
    say(driver, "side talk")
    station.expect_chat("[雑談] side talk", tab="雑談")
    station.type("back in the main tab")
    wait_for(driver, lambda d: d.find_element(By.CSS_SELECTOR, '#tabs button[data-tab="0"] .unread').text == "1",
             "the unread count of メイン")
    driver.find_element(By.CSS_SELECTOR, '#tabs button[data-tab="-1"]').click()

    # A character and its palette, imported as the window imports it.
    driver.find_element(By.CSS_SELECTOR, "#import summary").click()
    area = driver.find_element(By.ID, "character-text")
    driver.execute_script("arguments[0].value = arguments[1]", area, CHARACTER)
    driver.find_element(By.ID, "character-import").click()
    wait_for(driver, lambda d: d.find_element(By.ID, "character-name").text == "執事", "the character")
    palette = driver.find_elements(By.CSS_SELECTOR, "#palette button")
    assert [b.text for b in palette] == ["CCB<=60 【目星】", "1D100<={SAN} 【SANチェック】"], [b.text for b in palette]
    palette[1].click()
    driver.find_element(By.ID, "entry").send_keys(Keys.ENTER)
    station.expect_chat("執事 (Alice) : 1D100<=55 【SANチェック】", character="執事")

    # Up brings back what was sent.
    entry = driver.find_element(By.ID, "entry")
    entry.send_keys(Keys.ARROW_UP)
    assert entry.get_attribute("value") == "1D100<={SAN} 【SANチェック】", entry.get_attribute("value")
    entry.clear()

    # A reload goes back to the same seat: the log again, the name kept, nobody new at the table.
    driver.refresh()
    row_with(driver, "hello from the browser")
    wait_for(driver, lambda d: d.find_element(By.ID, "me").text.endswith("Alice"), "the name kept")
    station.type("再読み込みの後")
    row_with(driver, "再読み込みの後")
    say(driver, "戻りました")
    station.expect_chat("執事 (Alice) : 戻りました")  # still speaking as the character
    users = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#users li")]
    assert users == ["★ GM", "Alice"], users


def hostile_text_stays_text(station, driver):
    title = driver.title
    for words in HOSTILE:
        station.type(words)
        row_with(driver, words)
    # A name cannot hold ">", so markup in one is an entity or a tag left open.
    name = "&lt;GM&gt; <s"
    station.type("/name " + name)
    wait_for(driver, lambda d: any(li.text == "★ " + name for li in d.find_elements(By.CSS_SELECTOR, "#users li")),
             "the game master's new name as text")
    station.type("after the rename")
    row = row_with(driver, "after the rename")
    assert row.find_element(By.CSS_SELECTOR, ".speaker").text == name
    for tag in ("img", "script", "svg", "b", "s"):
        assert not driver.find_elements(By.CSS_SELECTOR, "#log " + tag + ", #users " + tag), tag
    assert driver.title == title, driver.title


def screenshots(station, driver, directory):
    station.type("2D6 そろそろ出発しよう")
    row_with(driver, "そろそろ出発しよう")
    for name, width, height in (("web-desktop", 1280, 800), ("web-phone", 390, 844)):
        driver.set_window_size(width, height)
        driver.execute_script("document.getElementById('log').scrollTop = 1e9")
        driver.save_screenshot(os.path.join(directory, name + ".png"))
    driver.set_window_size(1280, 800)


def der_element(data, at):
    """The start of the content and the end of the DER element at `at`."""
    length, start = data[at + 1], at + 2
    if length & 0x80:
        count = length & 0x7F
        length, start = int.from_bytes(data[start:start + count], "big"), start + count
    return start, start + length


def spki_pin(certificate_pem):
    """What chromium's --ignore-certificate-errors-spki-list takes: the base64 of the SHA-256 of
    the certificate's public key (its SubjectPublicKeyInfo), as a player would pin it."""
    body = "".join(l for l in certificate_pem.splitlines() if l and not l.startswith("-----"))
    der = base64.b64decode(body)
    tbs, _ = der_element(der, der_element(der, 0)[0])
    at = tbs
    fields = []
    while len(fields) < 7:
        fields.append(at)
        at = der_element(der, at)[1]
    # [0] version, serial, signature, issuer, validity, subject, subjectPublicKeyInfo
    spki = fields[6] if der[tbs] == 0xA0 else fields[5]
    return base64.b64encode(hashlib.sha256(der[spki:der_element(der, spki)[1]]).digest()).decode()


def over_tls(program, home):
    """With --tls the page and its socket are https and wss, with the table's own certificate,
    which the browser takes only by its pinned key."""
    data = os.path.join(home, "tls-data")
    os.environ["XDG_DATA_HOME"] = data
    station = Station(program, ("serve", "--port", "0", "--web", "0", "--no-log", "--name", "GM",
                                "--tls"))
    driver = None
    try:
        with open(os.path.join(data, "tablelink", "tls-certificate.pem"), encoding="ascii") as pem:
            pin = spki_pin(pem.read())
        driver = browser(1280, 800, extra=("--ignore-certificate-errors-spki-list=" + pin,))
        driver.get("https://127.0.0.1:%d/" % station.web_port)
        driver.find_element(By.ID, "name-input").send_keys("Tls")
        driver.find_element(By.ID, "join-button").click()
        station.expect(lambda e: e.get("event") == "users" and "Tls" in e["users"], "Tls joining")
        say(driver, "暗号の向こうから")
        station.expect_chat("Tls : 暗号の向こうから")
        station.type("こちらからも")
        row_with(driver, "こちらからも")
    finally:
        if driver is not None:
            driver.quit()
        status = station.stop()
    assert status == 0, "the TLS station ended with status %d" % status


# RFC 4231's cases for HMAC-SHA-256 (key, data, the digest or, for case 5, its first 128 bits),
# and passwords as a player types them, checked against Python's own HMAC.
RFC_4231 = [
    (b"\x0b" * 20, b"Hi There",
     "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"),
    (b"Jefe", b"what do ya want for nothing?",
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"),
    (b"\xaa" * 20, b"\xdd" * 50,
     "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"),
    (bytes(range(1, 26)), b"\xcd" * 50,
     "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"),
    (b"\x0c" * 20, b"Test With Truncation", "a3b6167473100ee06e0c796c2955552b"),
    (b"\xaa" * 131, b"Test Using Larger Than Block-Size Key - Hash Key First",
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"),
    (b"\xaa" * 131, b"This is a test using a larger than block-size key and a larger than block-size "
     b"data. The key needs to be hashed before being used by the HMAC algorithm.",
     "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"),
]
TYPED_PASSWORDS = ["ひらけごま", "p\u00e4ss w\u00f6rd", "\U0001f3b2dice", "x" * 200, ""]

# The page's script without the browser's crypto.subtle, as over plain HTTP from another machine;
# and every message the page sends over its socket kept, to look for the passwords in.
NO_SUBTLE = "Object.defineProperty(Crypto.prototype, 'subtle', { get() { return undefined; } });"
RECORD_SENT = ("(() => { window.sentOverSocket = []; const send = WebSocket.prototype.send;"
               "WebSocket.prototype.send = function (data) {"
               "  window.sentOverSocket.push(String(data)); return send.call(this, data); }; })();")


def page_hmac_matches_rfc_4231(driver):
    for key, data, digest in RFC_4231:
        got = driver.execute_script(
            "return tablelinkHmac.hexOf(new Uint8Array(arguments[0]), new Uint8Array(arguments[1]))",
            list(key), list(data))
        assert got.startswith(digest), (key[:4], data[:20], got)
    message = "tablelink-proof,table,00112233445566778899aabbccddeeff"
    for password in TYPED_PASSWORDS:
        got = driver.execute_script("return tablelinkHmac.hexOf(arguments[0], arguments[1])",
                                    password, message)
        want = hmac.new(password.encode(), message.encode(), hashlib.sha256).hexdigest()
        assert got == want, (password, got, want)


def type_password(driver, password, gm_password=None):
    wait_for(driver, lambda d: d.find_element(By.ID, "password-form").is_displayed(),
             "the password's prompt")
    field = driver.find_element(By.ID, "password-input")
    field.clear()
    field.send_keys(password)
    if gm_password is not None:
        driver.find_element(By.ID, "gm-check").click()
        driver.find_element(By.ID, "gm-password-input").send_keys(gm_password)
    driver.find_element(By.ID, "password-button").click()


def password_table(program, home, shots=None):
    """A table with a password: the page asks for it, says a wrong one was wrong and asks again,
    proves the right one, then the game master's after a wrong one, with its own HMAC (the
    browser's is hidden), and
    neither password nor proof crosses the socket or reaches the serving station's output. A
    player the game master kicks stays away."""
    secrets = os.path.join(home, "secrets")
    os.makedirs(secrets, exist_ok=True)
    for name, words in (("table", "ひらけごま"), ("gm", "gm-secret")):
        with open(os.path.join(secrets, name), "w", encoding="utf-8") as f:
            f.write(words + "\n")
    station = Station(program, ("serve", "--port", "0", "--web", "0", "--no-log", "--name", "Host",
                                "--password-file", os.path.join(secrets, "table"),
                                "--gm-password-file", os.path.join(secrets, "gm")))
    driver = None
    try:
        driver = browser(1280, 800)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": NO_SUBTLE + RECORD_SENT})
        driver.get("http://127.0.0.1:%d/" % station.web_port)
        assert driver.execute_script("return window.crypto.subtle === undefined")
        page_hmac_matches_rfc_4231(driver)
        driver.find_element(By.ID, "name-input").send_keys("Pw")
        driver.find_element(By.ID, "join-button").click()
        type_password(driver, "まちがい")
        wait_for(driver, lambda d: d.find_element(By.ID, "password-trouble").text ==
                 "パスワードが違うため、サーバーに断られました", "the wrong password told")
        assert driver.find_element(By.ID, "password-form").is_displayed()
        if shots:
            driver.find_element(By.ID, "gm-check").click()
            driver.save_screenshot(os.path.join(shots, "web-password.png"))
            driver.find_element(By.ID, "gm-check").click()
        station.expect(lambda e: e.get("event") == "notice" and "パスワードが違う" in e.get("text", ""),
                       "the serving station's note of the wrong try")
        # The right table's password with a wrong game master's: a player, asked for that one
        # alone, who may put it off and give it later.
        type_password(driver, "ひらけごま", "まちがい")
        wait_for(driver, lambda d: "Pw" in [li.text for li in d.find_elements(By.CSS_SELECTOR, "#users li")],
                 "Pw as a player")
        wait_for(driver, lambda d: d.find_element(By.ID, "password-trouble").text ==
                 "ゲームマスターのパスワードが違います。参加者として参加しています",
                 "the wrong game master's password told")
        assert not driver.find_element(By.ID, "password-input").is_displayed()
        driver.find_element(By.ID, "password-cancel").click()
        assert not driver.find_element(By.ID, "password-form").is_displayed()
        driver.find_element(By.ID, "gm-prove").click()
        driver.find_element(By.ID, "gm-password-input").send_keys("gm-secret")
        driver.find_element(By.ID, "password-button").click()
        wait_for(driver, lambda d: "★ Pw" in [li.text for li in d.find_elements(By.CSS_SELECTOR, "#users li")],
                 "Pw as the game master")
        assert not driver.find_element(By.ID, "password-form").is_displayed()
        assert not driver.find_element(By.ID, "gm-prove").is_displayed()
        say(driver, "合言葉で入りました")
        station.expect_chat("Pw : 合言葉で入りました")
        stored = driver.execute_script(
            "return JSON.stringify([Object.entries(localStorage), Object.entries(sessionStorage)])")
        sent = driver.execute_script("return window.sentOverSocket")
        assert any('"t":"answer"' in m for m in sent), sent
        for secret in ("ひらけごま", "gm-secret", "まちがい"):
            assert secret not in stored, stored
            assert all(secret not in m for m in sent), sent
            assert all(secret not in json.dumps(e, ensure_ascii=False) for e in station.all), secret

        # The host takes the game master back and removes the page's player.
        station.type("/gm 0")
        wait_for(driver, lambda d: "★ Host" in [li.text for li in d.find_elements(By.CSS_SELECTOR, "#users li")],
                 "the host as the game master again")
        station.type("/kick Pw")
        wait_for(driver, lambda d: d.find_element(By.ID, "status").text == "この卓から外されました",
                 "the removal told")
        kicked_at = len(station.all)
        time.sleep(3)  # longer than the page's first try to reconnect would wait
        assert not any(e.get("event") == "users" and any(u.startswith("Pw") for u in e["users"])
                       for e in station.all[kicked_at:]), station.all[kicked_at:]
    finally:
        if driver is not None:
            driver.quit()
        status = station.stop()
    assert status == 0, "the password table's station ended with status %d" % status


def main():
    program = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    # chromium keeps its profile and crash files under HOME: a fresh one for each run.
    home = tempfile.mkdtemp(prefix="tablelink-browser-")
    os.environ["HOME"] = home
    station = Station(program)
    driver = None
    try:
        driver = browser(1280, 800)
        play(station, driver)
        if shots:
            screenshots(station, driver, shots)
        hostile_text_stays_text(station, driver)
        # The serving station ends: its end line reaches the page before the process is gone.
        station.stop()
        row_with(driver, "DiceBot : セッションを終了しました")
    finally:
        if driver is not None:
            driver.quit()
        status = station.stop()
    assert status == 0, "the station ended with status %d" % status
    over_tls(program, home)
    password_table(program, home, shots)
    print("browser test: passed")


if __name__ == "__main__":
    main()
