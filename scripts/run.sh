#!/usr/bin/env bash
# Builds TallowMere (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTALLOWMERE_BUILD_TESTS=OFF -DTALLOWMERE_BUILD_BENCH=OFF
cmake --build build/release --target tallowmere
exec build/release/host/tallowmere "$@"
