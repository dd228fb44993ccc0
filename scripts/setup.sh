#!/usr/bin/env bash
# Installs what is missing: with "run", what building and running need; with
# "test", what testing adds too. Called by ./run and ./test; quick when
# everything is there.
#   setup.sh run|test
set -euo pipefail

# Building and running.
packages=(
  cmake make g++ pkg-config
  # the catalogue of texts is turned into C++ by a Python script
  python3
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libboost-math-dev libfast-float-dev
  # velkora-sim decodes sound recordings with FFmpeg's libraries
  libavformat-dev libavcodec-dev libavutil-dev
  fonts-dejavu-core locales
)
if [ "${1:-test}" = test ]; then
  packages+=(
    # unit tests, benchmarks and fuzzing
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
    # the tests write recordings as FLAC and Ogg (and through FFmpeg as MP3 and AAC)
    libsndfile1-dev
    # msgfmt --check of the catalogue of texts
    gettext
    # the reference for the program's own ln
    libmpfr-dev
    # the page's WebAssembly module, Node to run it, Chromium for the page's tests
    emscripten node-acorn nodejs chromium
    # the real window under X, driven and read as a person would
    xvfb xdotool wmctrl openbox x11-utils xclip imagemagick tesseract-ocr tesseract-ocr-eng
    # the installed tree and the Debian package
    desktop-file-utils appstream dpkg-dev file
  )
  # npm for the page's test tools, unless a Node.js of its own brought it.
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) or run this command as root." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The page's test tools from the npm registry, as the lock file has them
# (puppeteer-core drives the system's Chromium and downloads no browser).
if [ "${1:-test}" = test ]; then
  web_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/web" && pwd)"
  if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.package-lock.json.installed" 2>/dev/null; then
    if (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error >"$web_tests/npm-ci.log" 2>&1); then
      cp "$web_tests/package-lock.json" "$web_tests/node_modules/.package-lock.json.installed"
    else
      # Without the registry the page's tests in Chromium cannot run; ctest shows them as skipped.
      echo "Note: npm ci in tests/web failed ($(grep -m1 -o 'npm ERR! code .*' "$web_tests/npm-ci.log" || tail -n1 "$web_tests/npm-ci.log"));" \
           "the page's tests in Chromium are skipped." >&2
    fi
  fi
fi

# The German locale, for the comma separator in the tests and for users.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  else
    echo "Note: the locale de_DE.UTF-8 is not generated; the tests with a comma separator are skipped." >&2
  fi
fi
