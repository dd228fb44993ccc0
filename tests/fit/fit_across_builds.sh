#!/usr/bin/env bash
# The fits of the native build and of the WebAssembly one give the same
# doubles for the same counts: practice data of each case (a balloon, a weak
# sample, a long collection, a delay given and fitted, a filter, a known
# loading time with all three members), each fitted by both builds.
#   fit_across_builds.sh NATIVE-PROBE WASM-PROBE VELKORA-SIM OUTPUT-FOLDER
set -euo pipefail
native="$1"
wasm="$2"
sim="$3"
out="$4"
mkdir -p "$out"
# practice data | fit settings
cases=(
  "--seed 1 20 120 30|"
  "--seed 2 --peak-cpm 80 20 180 30|"
  "--seed 3 --peak-cpm 30 --background-cpm 20 5 60 30|"
  "--seed 4 --load 400 15 180 30|"
  "--seed 5 --load 30 --delay 3 15 180 30|--delay 3"
  "--seed 6 --load 30 --delay 3 15 120 30|--delay fit"
  "--seed 7 --load 60 --delay 2 --supply 1:0.6:0.45 15 180 30|--delay 2"
  "--seed 8 --load 10 --delay 2 --supply 0.2:1:1.5 --peak-cpm 2000 15 120 30|--load 10 --delay 2"
  "--seed 9 --interval 10 --dead-time 0.0002 45 60 30|--load 45"
)
for i in "${!cases[@]}"; do
  practice="${cases[$i]%%|*}"
  settings="${cases[$i]#*|}"
  read -ra practiceArguments <<<"$practice"
  read -ra fitArguments <<<"$settings"
  "$sim" --counts "$out/counts-$i.csv" "${practiceArguments[@]}"
  "$native" "$out/counts-$i.csv" "${fitArguments[@]}" >"$out/native-$i.txt"
  node "$wasm" "$out/counts-$i.csv" "${fitArguments[@]}" >"$out/wasm-$i.txt"
  if ! diff "$out/native-$i.txt" "$out/wasm-$i.txt"; then
    echo "FAILED: the builds differ for: $practice / $settings"
    exit 1
  fi
  echo "same: $practice / $settings ($(wc -l <"$out/native-$i.txt") figures)"
done
