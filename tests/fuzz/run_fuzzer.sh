#!/usr/bin/env bash
# Fuzzes one target for a bounded time, starting from its seed corpus.
#   run_fuzzer.sh FUZZER SEEDS OUTPUT-FOLDER SECONDS
# VELKORA_FUZZ_SECONDS, when set, overrides SECONDS. A finding fails the run;
# its input is kept in OUTPUT-FOLDER/findings, to be added to the seeds once
# it is fixed.
set -uo pipefail
fuzzer="$1"
seeds="$2"
out="$3"
seconds="${VELKORA_FUZZ_SECONDS:-$4}"
mkdir -p "$out/corpus" "$out/findings"
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/findings/" \
  "$out/corpus" "$seeds" >"$out/log" 2>&1
status=$?
grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)' "$out/log"
if [ "$status" -ne 0 ]; then
  tail -n 40 "$out/log"
  echo "FAILED: $(basename "$fuzzer") found an input that fails; kept in $out/findings:"
  ls "$out/findings"
  exit 1
fi
echo "$(basename "$fuzzer"): no finding in $seconds s"
