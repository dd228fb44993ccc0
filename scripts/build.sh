#!/usr/bin/env bash
# Configures and builds the Release tree in build/, with the given CMake
# options (-DVELKORA_TESTS=OFF, ...); configuring again is quick.
#   build.sh [CMAKE-OPTION...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$root/build" -j"$(nproc)"
