#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS defaults to 60 per target; without targets, every fuzz/*_fuzz.cpp is run. Each target
# keeps its corpus, crash inputs and log in fuzz-out/<target>/. Extra libFuzzer flags may be given
# in FUZZ_FLAGS. Exits non-zero when a target finds a crash or fails to build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
out="$root/fuzz-out"

seconds=60
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for source in "$root"/fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTABLELINK_FUZZ=ON -DTABLELINK_TESTS=OFF -DTABLELINK_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
    dir="$out/$target"
    mkdir -p "$dir/corpus"
    echo "== $target: ${seconds}s, corpus $dir/corpus"
    # shellcheck disable=SC2086 # FUZZ_FLAGS is a list of flags
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$dir/" ${FUZZ_FLAGS:-} "$dir/corpus" \
        2>&1 | tee "$dir/log"; then
        failed+=("$target")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: findings in ${failed[*]}; inputs in $out/<target>/" >&2
    exit 1
fi
