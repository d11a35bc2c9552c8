#!/usr/bin/env bash
# CI: checks the Debian package and what installing it puts on a machine. Builds the package
# (scripts/package.sh), runs lintian on all of it (no error or warning may remain), checks the
# program's hardening, the package's name, fields, file list and debug symbols, validates the
# desktop entry, the metainfo, the man page and the systemd unit as the package carries them,
# and that its program starts. Runs every check and fails at the end when any failed.
# Usage: scripts/check-package.sh [OUT_DIR]     (default build-package)
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-package}
failures=0
pass() { echo "check-package: ok   $*"; }
fail() { echo "check-package: FAIL $*"; failures=$((failures + 1)); }
# Runs "$@" and passes or fails the check named by $1's description, showing the output of a
# failure only.
check() {
    local what=$1 out
    shift
    if out=$("$@" 2>&1); then pass "$what"; else fail "$what"; printf '%s\n' "$out" | sed 's/^/    /'; fi
}

deb=$(bash scripts/package.sh "$out" | tail -n 1)
if [ ! -f "$deb" ]; then
    fail "scripts/package.sh built no package"
    exit 1
fi
echo "check-package: $deb"
out=$(dirname "$deb")

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
project_version=$(sed -n 's/^project(tablelink VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check "file name is tablelink_${project_version}_${arch}.deb" \
    test "$(basename "$deb")" = "tablelink_${project_version}_${arch}.deb"
check "Package and Version fields" \
    test "$(dpkg-deb -f "$deb" Package) $version" = "tablelink $project_version"
check "Section is net" test "$(dpkg-deb -f "$deb" Section)" = net
changes=$out/tablelink_${version}_${arch}.changes
# The .changes lists the source package, the program's package and its debug symbols.
check "lintian: no error or warning (source, package, debug symbols)" \
    lintian --fail-on error,warning "$changes"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6network6 libqt6websockets6 libqt6widgets6 libc6 fonts-ipafont-gothic; do
    check "Depends names $needed" grep -qE "(^|, )$needed( |,|$)" <<<"$depends"
done
check "Recommends names fonts-noto-color-emoji" \
    grep -qE "(^|, )fonts-noto-color-emoji( |,|$)" <<<"$(dpkg-deb -f "$deb" Recommends)"

expected_files=(
    ./etc/default/tablelink-serve
    ./lib/systemd/system/tablelink-serve@.service
    ./usr/bin/tablelink
    ./usr/share/applications/tablelink.desktop
    ./usr/share/bash-completion/completions/tablelink
    ./usr/share/doc/tablelink/changelog.gz
    ./usr/share/doc/tablelink/copyright
    ./usr/share/icons/hicolor/scalable/apps/tablelink.svg
    ./usr/share/man/man1/tablelink.1.gz
    ./usr/share/metainfo/io.github.tablelink.tablelink.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
    expected_files+=("./usr/share/icons/hicolor/${size}x${size}/apps/tablelink.png")
done
[ -f docs/headless.md ] && expected_files+=(./usr/share/doc/tablelink/headless.md)
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
wanted=$(printf '%s\n' "${expected_files[@]}" | sort)
check "file list is exactly the expected one" diff <(echo "$wanted") <(echo "$listed")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/tablelink

# hardening-check cannot tell a program that fortify left without a fixed-size copy to check
# from one built without it; that the flag reached every compilation, the build's log shows. No
# program linked on Debian 12 carries the control flow marking (see debian/rules).
check "hardening-check: PIE, stack protector, RELRO, BIND_NOW" \
    hardening-check --nofortify --nocfprotection "$program"
check "every compilation had -D_FORTIFY_SOURCE=3 and -fstack-clash-protection" \
    bash -c 'compiles=$(grep -E "/c\+\+ .* -o [^ ]+\.o -c " "$1") || { echo "no compilation in $1"; exit 1; }
             missing=$(grep -v -e -D_FORTIFY_SOURCE=3 <<<"$compiles"
                       grep -v -e -fstack-clash-protection <<<"$compiles")
             [ -z "$missing" ] || { head -n 3 <<<"$missing"; exit 1; }' _ "$out/package.log"
dbgsym=$out/tablelink-dbgsym_${version}_${arch}.deb
build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
check "tablelink-dbgsym holds the debug symbols of build $build_id" \
    bash -c 'dpkg-deb -c "$1" | grep -q " \./usr/lib/debug/\.build-id/${2:0:2}/${2:2}\.debug$"' \
    _ "$dbgsym" "$build_id"
check "the program is stripped" bash -c 'file -b "$1" | grep -q ", stripped"' _ "$program"

# Silent: a hint (such as one about a second menu) fails too.
check "desktop entry (desktop-file-validate, no output)" \
    bash -c 'out=$(desktop-file-validate "$1" 2>&1) && [ -z "$out" ] || { echo "$out"; exit 1; }' \
    _ "$root/usr/share/applications/tablelink.desktop"
check "metainfo (appstreamcli validate --no-net --strict)" \
    appstreamcli validate --no-net --strict "$root/usr/share/metainfo/io.github.tablelink.tablelink.metainfo.xml"
check "metainfo has a release $version" \
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/io.github.tablelink.tablelink.metainfo.xml"
check "man page renders without warnings (groff -ww)" \
    bash -c '! zcat "$1" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1 | grep .' _ "$root/usr/share/man/man1/tablelink.1.gz"

# verify needs no running systemd. It checks that ExecStart's program exists, so the copy it
# reads points at the unpacked one; the man page of Documentation= is looked up in it too. A key
# it cannot parse is only reported, with exit status 0: any output fails the check.
unit_dir=$(mktemp -d -p "$root")
sed "s#^ExecStart=/usr/bin/#ExecStart=$root/usr/bin/#" \
    "$root/lib/systemd/system/tablelink-serve@.service" >"$unit_dir/tablelink-serve@.service"
man_check=yes
command -v man >/dev/null || man_check=no
check "systemd unit (systemd-analyze verify tablelink-serve@2000.service)" \
    bash -c 'out=$(MANPATH="$1" timeout 60 systemd-analyze verify --man="$2" "$3" 2>&1) &&
             [ -z "$out" ] || { echo "$out"; exit 1; }' \
    _ "$root/usr/share/man" "$man_check" "$unit_dir/tablelink-serve@2000.service"

# Each example in the commented default file, uncommented, is a command line the server takes.
while IFS= read -r example; do
    check "the example TABLELINK_SERVE_OPTS=$example serves" \
        bash -c 'eval "opts=$2"; out=$(timeout 10 "$1" serve --port 0 --no-log $opts </dev/null) || { echo "$out"; exit 1; }' \
        _ "$program" "$example"
done < <(sed -n 's/^#TABLELINK_SERVE_OPTS=//p' "$root/etc/default/tablelink-serve")
check "tablelink --version prints \"tablelink $version\"" \
    bash -c 'out=$(timeout 10 "$1" --version) && [ "$out" = "tablelink $2" ] || { echo "got: $out"; exit 1; }' \
    _ "$program" "$version"
check "tablelink serve --port 0 starts and ends with its input" \
    bash -c 'out=$(timeout 10 "$1" serve --port 0 --no-log </dev/null) || exit 1
             grep -qE "^\* mode: server \(port [1-9][0-9]*\)$" <<<"$out" || { echo "$out"; exit 1; }' \
    _ "$program"
# What the unit relies on: no standard input read at all, and SIGTERM ends the server in order,
# its log closed, with status 0 (the unit restarts only on failure).
check "tablelink serve --no-stdin ends in order on SIGTERM with status 0" \
    bash -c 'logs=$(mktemp -d) out=$(mktemp)
             "$1" serve --port 0 --no-stdin --log-dir "$logs" >"$out" 2>&1 & pid=$!
             for _ in $(seq 100); do grep -q "^\* mode: server" "$out" && break; sleep 0.1; done
             kill -TERM "$pid"; wait "$pid"; rc=$?
             ok=yes; [ "$rc" -eq 0 ] || ok=no; grep -q "^\* mode: none$" "$out" || ok=no
             grep -q "ログ終了" "$logs"/*.txt || ok=no
             [ $ok = yes ] || { echo "exit $rc"; cat "$out" "$logs"/*.txt; }
             rm -rf "$logs" "$out"; [ $ok = yes ]' _ "$program"
check "a wrong command line exits 2 (the unit's RestartPreventExitStatus)" \
    bash -c '"$1" serve --port 99999 </dev/null 2>/dev/null; [ $? -eq 2 ]' _ "$program"

if [ "$failures" -ne 0 ]; then
    echo "check-package: $failures check(s) failed"
    exit 1
fi
echo "check-package: all checks passed"
