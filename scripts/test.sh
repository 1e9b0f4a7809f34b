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
# Twice as many test processes as processors: several wait most of their
# run (sleeps, time-outs, the programs they start).
test_jobs=$((2 * jobs))
# The thread-sanitizer build preset makes only the programs it runs.
presets=(default asan tsan)
for preset in "${presets[@]}"; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  phase_done "build $preset"
done

# The GoogleTest programs run in shards (cmake/VexaTesting.cmake), each
# writing a report to build/<preset>/test-results; the cases they ran are
# counted from the reports, and the failed ones named, with the entries that
# failed without a report (a crash, a time-out: their output is above).
count_cases() {
  python3 - "build/$1" <<'EOF' || true
import glob, os, sys, xml.etree.ElementTree as ET
build = sys.argv[1]
reports = sorted(glob.glob(build + "/test-results/*.xml"))
passed = skipped = 0
failed = []
for report in reports:
    try:
        root = ET.parse(report).getroot()
    except (ET.ParseError, OSError) as e:
        print(f"    {report}: unreadable report ({e})")
        continue
    for case in root.iter("testcase"):
        if case.get("status") == "notrun":
            continue
        if case.find("failure") is not None:
            failed.append(f"{case.get('classname')}.{case.get('name')}")
        elif case.get("result") == "skipped":
            skipped += 1
        else:
            passed += 1
print(f"    cases: {passed + skipped + len(failed)} run by {len(reports)} test processes: "
      f"{passed} passed, {skipped} skipped, {len(failed)} failed")
for name in failed:
    print(f"    failed: {name}")
try:
    with open(build + "/Testing/Temporary/LastTestsFailed.log") as log:
        entries = [line.strip().split(":", 1)[-1] for line in log if line.strip()]
except OSError:
    entries = []
for entry in entries:
    if not os.path.exists(f"{build}/test-results/{entry}.xml"):
        print(f"    no report from {entry}")
EOF
}

status=0
for preset in "${presets[@]}"; do
  echo "=== test: $preset"
  rm -rf "build/$preset/test-results" "build/$preset/Testing/Temporary/LastTestsFailed.log"
  ctest --preset "$preset" -j "$test_jobs" -LE '^package$' || status=1
  count_cases "$preset"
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
