#!/usr/bin/env bash
# Builds the Debian package: an optimised build in build-package/ (no tests, no benchmarks) for
# the /usr prefix, then CPack, which strips the program. Prints the path of the .deb last.
# Usage: scripts/package.sh [BUILD_DIR]     (JOBS=N sets the build's parallel jobs, default 6)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

# RelWithDebInfo (-O2) is what the tests run; GCC 12 at -O3 (Release) warns falsely (-Wrestrict)
# in std::string concatenation, which fails a CI build. Only the program is packaged: the
# install step does not build the tools as well.
mkdir -p "$build"
build=$(cd "$build" && pwd)
quietly() { "$@" >"$build/package.log" 2>&1 || { cat "$build/package.log" >&2; exit 1; }; }
quietly cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DTABLELINK_TESTS=OFF -DTABLELINK_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$build" --target tablelink -j"${JOBS:-6}"
rm -f "$build"/tablelink_*.deb
quietly cpack -G DEB -B "$build" --config "$build/CPackConfig.cmake"
ls "$build"/tablelink_*.deb
