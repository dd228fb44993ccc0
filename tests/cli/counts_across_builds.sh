#!/usr/bin/env bash
# Two builds of velkora-sim (here the Release and the sanitizer tree) write
# byte-identical --counts files for the same settings and seed.
#   counts_across_builds.sh SIM-A SIM-B OUTPUT-FOLDER
set -euo pipefail
a="$1"
b="$2"
out="$3"
mkdir -p "$out"
cases=(
  "--seed 1 15 45 30"
  "--seed 7 --peak-cpm 80 --background-cpm 12 20 180 30"
  "--seed 18446744073709551615 --interval 10 --dead-time 0.0002 45 180 120"
  "--seed 3 --peak-cpm 100000 --interval 600 1 180 30"
  "--seed 5 --peak-cpm 0.5 --background-cpm 0.1 --interval 0.5 3 10 5"
  "--seed 9 --load 600 --delay 5 --supply 1:0.6:0.45 15 180 30"
  "--seed 11 --load 120 --supply 0:1:1.5 --dead-time 0.0001 20 120 30"
)
for i in "${!cases[@]}"; do
  read -ra arguments <<<"${cases[$i]}"
  "$a" --counts "$out/a-$i.csv" "${arguments[@]}"
  "$b" --counts "$out/b-$i.csv" "${arguments[@]}"
  if ! cmp "$out/a-$i.csv" "$out/b-$i.csv"; then
    echo "FAILED: the two builds differ for: ${cases[$i]}"
    exit 1
  fi
  echo "same: ${cases[$i]} ($(grep -vc '^#' "$out/a-$i.csv") lines)"
done
