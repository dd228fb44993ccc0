#!/usr/bin/env bash
# Builds the page's WebAssembly module with Emscripten in build-web/
# (build-web/web/velkora.js, the wasm inside).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Debian's emcc runs on Node and finds its acorn only there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-web" -j"$(nproc)"
