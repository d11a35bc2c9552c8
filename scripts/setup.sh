#!/usr/bin/env bash
# Installs the Debian packages that tablelink's build, tests, tools and program need.
# Does nothing when all of them are present. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
    g++ cmake make libgtest-dev        # the build and the tests
    qt6-base-dev libgl-dev             # Qt 6 Core, Network, Widgets, Test
    qt6-tools-dev qt6-l10n-tools       # the interface's translations (lrelease, lupdate)
    qt6-translations-l10n              # Qt's own texts in Japanese
    qt6-websockets-dev                 # the web page's WebSocket
    chromium chromium-driver           # the web page's test in a real browser
    python3-selenium
    firefox-esr python3-websockets     # and in Firefox, over WebDriver BiDi
    libicu-dev                         # Unicode forms of names in the core
    libssl-dev                         # libcrypto: the serving station's TLS certificate
    fonts-ipafont-gothic               # a Japanese Gothic for the program's own texts
    xvfb xauth imagemagick             # screenshots under a virtual display
    xdotool                            # the windows of scripts/try-scene.py
    ncat                               # the reference relay of the benchmark
    libxml2-utils                      # xmllint, which checks the HTML export
    clang libclang-rt-14-dev           # libFuzzer targets
    build-essential debhelper          # the Debian package (dpkg-buildpackage, debian/rules)
    lintian devscripts                 # its checks: lintian, hardening-check
    dpkg-dev file desktop-file-utils   # and the checks of what it installs
    appstream systemd groff-base
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
