#!/usr/bin/env bash
# The long fuzz run: every target (or those named) for RUNS executions each
# (default 10 million), several targets at a time (JOBS, default 4), from the
# seeds and the corpus that earlier runs kept. Prints each target's figures
# and exits non-zero when a target found a fault (its input is kept as
# build/fuzz/<target>-crash-*).
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${RUNS:-10000000}
jobs=${JOBS:-4}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 8 --target vexa_fuzz_targets >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build/fuzz/tests/fuzz/fuzz_*; do
    [ -x "$t" ] && targets+=("$(basename "$t")")
  done
fi

run_one() {
  local name=$1
  mkdir -p "build/fuzz/corpus/$name"
  local args=(-runs="$runs" -print_final_stats=1 -artifact_prefix="build/fuzz/$name-")
  [ -f "tests/fuzz/$name.dict" ] && args+=(-dict="tests/fuzz/$name.dict")
  local dirs=("build/fuzz/corpus/$name")
  [ -d "tests/fuzz/corpus/$name" ] && dirs+=("tests/fuzz/corpus/$name")
  local start=$SECONDS
  local rc=0
  "build/fuzz/tests/fuzz/$name" "${args[@]}" "${dirs[@]}" >"build/fuzz/$name-long.log" 2>&1 || rc=$?
  {
    echo "$name: exit $rc after $((SECONDS - start)) s"
    grep -E '^stat::' "build/fuzz/$name-long.log" | sed 's/^/  /'
    grep -E '^#[0-9]+.*(DONE|cov:)' "build/fuzz/$name-long.log" | tail -n 1 | sed 's/^/  /'
  } >"build/fuzz/$name-long.summary"
  return $rc
}

status=0
pids=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for name in "${targets[@]}"; do
  cat "build/fuzz/$name-long.summary"
done
exit $status
