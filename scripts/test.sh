#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the plain build, the
# address/undefined-behaviour sanitizer build and the thread-sanitizer build,
# each built from scratch in build/<preset> and run with CTest; then the
# fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
presets=(default asan tsan)
for preset in "${presets[@]}"; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in "${presets[@]}"; do
  echo "=== test: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done

# Fuzz targets (clang, libFuzzer): each runs for a bounded time.
if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "=== fuzz"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  for target in build/fuzz/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    corpus=tests/fuzz/corpus/$(basename "$target")
    mkdir -p "build/fuzz/corpus/$(basename "$target")"
    "$target" -max_total_time="${VEXA_FUZZ_SECONDS:-60}" -print_final_stats=1 \
      "build/fuzz/corpus/$(basename "$target")" $( [ -d "$corpus" ] && echo "$corpus" ) || status=1
  done
fi

exit $status
