#!/bin/sh
# Builds chassis-sim as it was before the in-process transport and the relay
# (the last change to the simulator before them), so that bench_sim runs it
# beside today's launcher in one run:
#
#   bench/sim/build-baseline.sh [DIR]      # default build/baseline-launcher
#   VEXA_BENCH_BASELINE_CHASSIS_SIM=DIR/build/sim/chassis-sim \
#       build/default/bench/sim/bench_sim --benchmark_filter=ChassisSimProgram
#
# The sources come from the repository's history (git archive), built with
# the project's own dependencies; prints the launcher's path.
set -eu
rev=39d0697
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
out=${1:-$root/build/baseline-launcher}
if [ ! -f "$out/src/CMakeLists.txt" ]; then
    mkdir -p "$out/src"
    git -C "$root" archive "$rev" | tar -x -C "$out/src"
fi
cmake -S "$out/src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/build" --target chassis-sim >/dev/null
echo "$out/build/sim/chassis-sim"
