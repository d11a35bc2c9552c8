#!/usr/bin/env bash
# Installs the Debian package with apt-get on a fresh Debian 12 root (debootstrap, minbase: no Qt,
# no fonts; made once and cached) and tries it there as a new user would: the version, the
# desktop entry, a server on port 0, the window under the offscreen platform, the bash
# completion, and purging it again.
# Needs root, debootstrap and a Debian mirror. Not part of CI: it downloads the dependencies.
# Usage: scripts/try-package.sh [DEB]     (default: the package scripts/package.sh builds)
set -uo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(bash scripts/package.sh | tail -n 1)}
[ -f "$deb" ] || { echo "try-package: no package: $deb"; exit 2; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")

. scripts/debian-root.sh
root=$(debian_root_copy) || exit 2
cleanup() {
    umount -l "$root/proc" "$root/dev" "$root/tmp" 2>/dev/null
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
mkdir -p "$root/root/package"
cp "$deb" "$root/root/package/"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"

failures=0
try() {
    local what=$1 out
    if out=$(debian_root_run "$root" "$2" 2>&1); then
        echo "try-package: ok   $what"
    else
        echo "try-package: FAIL $what"
        printf '%s\n' "$out" | tail -n 20 | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

name=$(basename "$deb")
try "apt-get install ./$name" \
    "timeout 600 apt-get update -qq && cd /root/package && timeout 1200 apt-get install -y -qq ./$name"
version=$(dpkg-deb -f "$deb" Version)
try "tablelink --version prints \"tablelink $version\"" \
    "out=\$(timeout 10 tablelink --version) && echo \"\$out\" && [ \"\$out\" = 'tablelink $version' ]"
try "the desktop entry is at /usr/share/applications" 'test -f /usr/share/applications/tablelink.desktop'
try "the server unit is installed, not enabled" \
    'test -f /lib/systemd/system/tablelink-serve@.service &&
     ! find /etc/systemd -name "tablelink*" 2>/dev/null | grep -q .'
try "every library of the program is found" '! ldd /usr/bin/tablelink | grep "not found"'
try "the Japanese font is installed" 'test -n "$(find /usr/share/fonts -iname "ipag*" | head -n 1)"'
try "tablelink serve --port 0 serves" \
    'out=$(timeout 10 tablelink serve --port 0 </dev/null) || exit 1
     echo "$out"; grep -qE "^\* mode: server \(port [1-9][0-9]*\)$" <<<"$out"'
# 124: the timeout ended a window that had started and stayed up.
try "the windowed station starts (offscreen)" \
    'QT_QPA_PLATFORM=offscreen timeout 5 tablelink; rc=$?; [ "$rc" -eq 124 ] || { echo "exit $rc"; exit 1; }'
try "bash completes the installed program's options (tablelink serve --no-)" \
    '. /usr/share/bash-completion/completions/tablelink
     COMP_WORDS=(tablelink serve --no-); COMP_CWORD=2; _tablelink
     got=$(printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " ")
     echo "$got"; [ "$got" = "--no-limits --no-log --no-stdin" ]'
try "apt-get purge removes it all" \
    'timeout 600 apt-get purge -y -qq tablelink && ! test -e /usr/bin/tablelink &&
     ! test -e /etc/default/tablelink-serve && ! test -e /usr/share/doc/tablelink'

if [ "$failures" -ne 0 ]; then
    echo "try-package: $failures check(s) failed"
    exit 1
fi
echo "try-package: all checks passed"
