#!/usr/bin/env bash
# Writes PNG screenshots of the windows in each mode into screenshots/ (or the folder given),
# under a virtual X display, and of the web page at a desktop and a phone width and its password
# prompt (headless chromium, from the page's browser test). Builds the screenshot tool and the program first, in
# build/ unless BUILD_DIR is set.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="${1:-$root/screenshots}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target tablelink_screenshots tablelink -j"$(nproc)"
mkdir -p "$out"
# The windows use the X11 platform of the virtual display, not an offscreen one.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/tablelink_screenshots" "$out"
# The page: its browser test plays a scene and saves it (web-desktop.png, web-phone.png, and
# the prompt of a table with a password, web-password.png).
/usr/bin/python3 "$root/tests/web/browser_test.py" "$build/tablelink" "$out"
