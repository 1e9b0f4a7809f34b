#!/usr/bin/env bash
# The long fuzz run: every target (or those named) for RUNS executions each
# (default 10 million), several targets at a time (JOBS, default 4), each in
# WORKERS processes that share the target's corpus and its runs (default 1),
# from the seeds and the corpus that earlier runs kept. Prints each target's
# figures and exits non-zero when a target found a fault (its input is kept
# as build/fuzz/<target>-crash-*).
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${RUNS:-10000000}
jobs=${JOBS:-4}
workers=${WORKERS:-1}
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
  # Each process its share, rounded up: together at least RUNS.
  local args=(-runs="$(((runs + workers - 1) / workers))" -print_final_stats=1
    -artifact_prefix="build/fuzz/$name-")
  [ -f "tests/fuzz/$name.dict" ] && args+=(-dict="tests/fuzz/$name.dict")
  local dirs=("build/fuzz/corpus/$name")
  [ -d "tests/fuzz/corpus/$name" ] && dirs+=("tests/fuzz/corpus/$name")
  local start=$SECONDS
  local rc=0
  local pids=()
  rm -f "build/fuzz/$name-long-"*.log
  for w in $(seq 1 "$workers"); do
    "build/fuzz/tests/fuzz/$name" -seed="$w" "${args[@]}" "${dirs[@]}" \
      >"build/fuzz/$name-long-$w.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || rc=$?
  done
  {
    echo "$name: exit $rc after $((SECONDS - start)) s, $workers process(es)"
    for w in $(seq 1 "$workers"); do
      grep -E '^stat::' "build/fuzz/$name-long-$w.log" | sed 's/^/  /'
      grep -E '^#[0-9]+.*(DONE|cov:)' "build/fuzz/$name-long-$w.log" | tail -n 1 | sed 's/^/  /'
    done
    grep -hE '^stat::number_of_executed_units' "build/fuzz/$name-long-"*.log |
      awk '{n += $2} END {print "  executions in all: " n}'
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
