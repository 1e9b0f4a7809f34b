#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the plain build, the
# address/undefined-behaviour sanitizer build and the thread-sanitizer build,
# each built from scratch in build/<preset> and run with CTest; the Debian
# packages made from the plain build; then the fuzz targets for a bounded
# time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

started=$SECONDS
phase_started=$SECONDS
# The time each phase took, at its end.
phase_done() {
  echo "--- $1: $((SECONDS - phase_started)) s"
  phase_started=$SECONDS
}

jobs=$(nproc)
# The thread-sanitizer build preset makes only the programs it runs.
presets=(default asan tsan)
for preset in "${presets[@]}"; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  phase_done "build $preset"
done

status=0
for preset in "${presets[@]}"; do
  echo "=== test: $preset"
  ctest --preset "$preset" -j "$jobs" -LE '^package$' || status=1
  phase_done "test $preset"
done

# The Debian packages (CTest label "package"): dpkg-buildpackage packages
# what the plain build compiled, lintian checks them, and the installed
# programs run on the virtual chassis (debian/README.packaging.md).
echo "=== package"
ctest --preset default -j "$jobs" -L '^package$' || status=1
phase_done "package"

# Fuzz targets (clang, libFuzzer): only the targets are built, and they share
# a small time budget, VEXA_FUZZ_SECONDS in total (default 40), each from its
# seeds in tests/fuzz/corpus/<target> and what earlier runs found in
# build/fuzz/corpus/<target>. tests/fuzz/README.md describes the long run.
echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target vexa_fuzz_targets
targets=()
for target in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no target was built in build/fuzz/tests/fuzz" >&2
  status=1
else
  seconds=$(( ${VEXA_FUZZ_SECONDS:-40} / ${#targets[@]} ))
  [ "$seconds" -ge 1 ] || seconds=1
  # As many targets side by side as there are processors.
  fuzz_one() {
    local target=$1 name
    name=$(basename "$target")
    mkdir -p "build/fuzz/corpus/$name"
    local args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/$name-")
    [ -f "tests/fuzz/$name.dict" ] && args+=(-dict="tests/fuzz/$name.dict")
    local dirs=("build/fuzz/corpus/$name")
    [ -d "tests/fuzz/corpus/$name" ] && dirs+=("tests/fuzz/corpus/$name")
    local rc=0
    "$target" "${args[@]}" "${dirs[@]}" >"build/fuzz/$name.log" 2>&1 || rc=$?
    echo "$rc" >"build/fuzz/$name.status"
  }
  rm -f build/fuzz/*.status
  running=0
  for target in "${targets[@]}"; do
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait || true
  for target in "${targets[@]}"; do
    name=$(basename "$target")
    echo "--- $name ($seconds s)"
    if [ "$(cat "build/fuzz/$name.status" 2>/dev/null)" != 0 ]; then
      status=1
      tail -n 40 "build/fuzz/$name.log"
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "build/fuzz/$name.log" || true
  done
fi
phase_done "fuzz"

echo "=== done in $((SECONDS - started)) s"
exit $status
