"""The program's window under Xvfb, driven with xdotool as a player would: the Connect button,
the dialog's Connect, the chat entry. Shared by the scene scripts; every wait is bounded, and a
window ends through end_process (asked first, killed after the wait)."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))

from table_station import WAIT, end_process  # noqa: E402

# Where the window's controls are, relative to its window and the dialog's.
CONNECT_TOOL = (10, 29)
DISCONNECT_TOOL = (34, 29)
DIALOG_CONNECT = (108, 343)
CHAT_ENTRY = (345, 416)


def free_display():
    for number in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise AssertionError("no free X display")


def start_xvfb(display):
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    until(lambda: os.path.exists("/tmp/.X11-unix/X" + display[1:]), "Xvfb")
    return xvfb


def end_all(started, xvfb, display, screenshot):
    """Takes the whole screen, then ends every station in the reverse of their start, and Xvfb."""
    subprocess.run(["import", "-window", "root", screenshot],
                   env=dict(os.environ, DISPLAY=display), timeout=WAIT, check=False)
    for each in reversed(started):
        try:
            each.quit() if hasattr(each, "quit") else each.stop()
        except Exception as error:  # keep ending the others
            print("could not end one station: %s" % error)
    xvfb.terminate()
    xvfb.wait(timeout=WAIT)


def until(condition, what, wait=WAIT):
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("never: " + what)


def strip_time(line):
    """A log file's line as the others hold it: without its time and the whisper's mark."""
    return re.sub(r"^\[[^\]]*\] ", "", line).replace(" : 《秘話》 ", " : ", 1)


class Window:
    """The windowed program of one player, its settings prepared to join the table (or, with
    mode "server", to serve it)."""

    def __init__(self, program, display, folder, name, port, place, mode="client",
                 reconnect=False):
        self.display, self.folder, self.name, self.place = display, folder, name, place
        config = os.path.join(folder, "config", "tablelink")
        os.makedirs(config)
        with open(os.path.join(config, "tablelink.conf"), "w", encoding="utf-8") as settings:
            settings.write("[connection]\nmode=%s\naddress=127.0.0.1\nport=%d\nuserName=%s\n"
                           "reconnect=%s\n[log]\nfile=true\ntimes=seconds\n"
                           % (mode, port, name, "true" if reconnect else "false"))
        self.env = dict(os.environ, DISPLAY=display, HOME=folder, LANG="C.UTF-8",
                        XDG_CONFIG_HOME=os.path.join(folder, "config"),
                        XDG_DATA_HOME=os.path.join(folder, "data"))
        self.env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([program], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=WAIT).stdout.split()

    def window(self, title):
        return until(lambda: self.xdotool("search", "--all", "--pid", str(self.process.pid), "--onlyvisible",
                                          "--name", title), title + " of " + self.name)[0]

    def click(self, window, at):
        self.xdotool("mousemove", "--window", window, str(at[0]), str(at[1]), "click", "1")

    def connect(self):
        main = self.window("tablelink")
        # Side by side, so that a click meant for one window never lands on the other.
        self.xdotool("windowmove", main, str(self.place[0]), str(self.place[1]))
        time.sleep(1)  # a window just mapped may not take a click yet; a script's pause, no test's
        self.click(main, CONNECT_TOOL)
        dialog = self.window("^Connection settings$")
        time.sleep(0.5)
        self.click(dialog, DIALOG_CONNECT)

    def say(self, words):
        main = self.window("tablelink")
        self.click(main, CHAT_ENTRY)
        # To the focused window: Qt takes no events sent to a window by name.
        self.xdotool("type", "--delay", "80", words)
        self.xdotool("key", "Return")

    def screenshot(self, path):
        subprocess.run(["import", "-window", self.window("tablelink"), path], env=self.env,
                       timeout=WAIT, check=False)

    def log_files(self):
        logs = os.path.join(self.folder, "data", "tablelink", "logs")
        return sorted(os.path.join(logs, name) for name in os.listdir(logs)) if os.path.isdir(logs) else []

    def log_text(self):
        """Every line of its log files, without their times: the chat lines and the notices."""
        lines = []
        for path in self.log_files():
            with open(path, encoding="utf-8", errors="replace") as log:
                lines += [strip_time(line.rstrip("\n")) for line in log]
        return lines

    def log_lines(self):
        """The chat lines of its log files, without their times."""
        return [line for line in self.log_text() if " : " in line]

    def stop(self):
        end_process(self.process)
