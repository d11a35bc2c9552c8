#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage (debian/: debhelper, the program only, the
# flags from dpkg-buildflags). It builds a copy of the sources in OUT_DIR, so that the checkout
# stays clean, and leaves there what it made: tablelink_VERSION_ARCH.deb, the debug symbols
# tablelink-dbgsym_VERSION_ARCH.deb, the source package, the .buildinfo and the .changes that
# lists them all. The build's output goes to OUT_DIR/package.log. Prints the .deb's path last.
# Usage: scripts/package.sh [OUT_DIR]     (default build-package; JOBS=N parallel jobs, default 6)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-package}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -S Version)
sources=$out/tablelink-$version

# What git ignores, and the output folder wherever it is in the tree, stays out of the copy.
excludes=(--exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude=./fuzz-out
    --exclude=./screenshots --exclude='*.swp')
[[ $out == "$PWD"/* ]] && excludes+=(--exclude="./${out#"$PWD"/}")
rm -rf "$sources" "$out"/tablelink_"$version"* "$out"/tablelink-dbgsym_"$version"*
mkdir -p "$sources"
tar -c "${excludes[@]}" . | tar -x -C "$sources"

export DEB_BUILD_OPTIONS="parallel=${JOBS:-6}${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
if ! (cd "$sources" && dpkg-buildpackage --no-sign) >"$out/package.log" 2>&1; then
    tail -n 40 "$out/package.log" >&2
    echo "package: dpkg-buildpackage failed (all of it in $out/package.log)" >&2
    exit 1
fi
rm -rf "$sources"
ls "$out"/tablelink_"$version"_*.deb
