#!/usr/bin/env bash
# The page's first chart beside that of an earlier page (by default e8c6f70,
# the last page without the measurement), both built here with Emscripten and
# loaded alternately in one headless Chromium: from navigation to the first
# frame with the curve, on a device that opened the page before and on one
# that never did, with the ratio of the medians.
#   first-chart-bench.sh [COMMIT] [LOADS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="${1:-e8c6f70}"
loads="${2:-15}"
if ! git -C "$root" cat-file -e "$commit^{commit}" 2>/dev/null; then
  echo "first-chart-bench.sh: commit $commit is not in this clone's history (a shallow clone? git fetch --unshallow)" >&2
  exit 1
fi
export NODE_PATH=/usr/share/nodejs
# Each build's output goes to its log, shown where the build fails.
quietly() {
  local log="$1"
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "first-chart-bench.sh: $* failed" >&2; exit 1; }
}
mkdir -p "$root/build-baseline"
quietly "$root/build-baseline/page.log" "$root/scripts/build-web.sh"
baseline="$root/build-baseline/$(git -C "$root" rev-parse --short "$commit")"
if [ ! -f "$baseline/build/web/velkora.html" ]; then
  rm -rf "$baseline"
  mkdir -p "$baseline/source"
  git -C "$root" archive "$commit" | tar -x -C "$baseline/source"
  quietly "$baseline/configure.log" emcmake cmake -S "$baseline/source" -B "$baseline/build" -DCMAKE_BUILD_TYPE=Release
  quietly "$baseline/build.log" cmake --build "$baseline/build" -j"$(nproc)" --target velkora_page
fi
node "$root/tests/web/first_chart_bench.cjs" "$baseline/build/web/velkora.html" "$root/build-web/web/velkora.html" "$loads"
