#!/usr/bin/env bash
# Installs what is missing, builds, and starts tablelink (arguments go to the program).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
exec ./build/tablelink "$@"
