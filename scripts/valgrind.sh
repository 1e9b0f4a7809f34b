#!/usr/bin/env bash
# valgrind memcheck over every test program that loads a driver library
# (linked, or with dlopen as the core loads one), each program whole in one
# process, under the virtual chassis's wrapper where CTest runs it so (a
# program that starts other programs has them checked too). A program fails
# on a definite leak, an invalid access or a use of an undefined value
# (valgrind's error exit), or when its tests fail. Uses the default preset's
# build (valgrind does not go with the sanitizer builds).
#
#   scripts/valgrind.sh                      # every such program
#   scripts/valgrind.sh fault_sweep_test     # those named
#   JOBS=4 scripts/valgrind.sh               # programs at a time (default 4)
#
# Logs: build/valgrind/<program>.<pid>.log (one per process), the program's
# own output in build/valgrind/<program>.out. Death tests are left out (their
# children die on purpose), and a case whose child uses up its descriptor
# limit (valgrind needs descriptors of its own); a case that fails in the
# program's one process
# runs again alone, as CTest runs every case, and counts as it does there.
# scripts/valgrind.supp: GoogleTest's printing of parameter padding, the
# type of a mount(2) that changes only propagation.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j 8 >/dev/null

jobs=${JOBS:-4}
build=build/default
out=$PWD/build/valgrind
mkdir -p "$out"

# Every test program CTest runs, with the wrapper it runs under (if any).
ctest --test-dir "$build" --show-only=json-v1 >"$out/tests.json"
mapfile -t programs < <(python3 - "$out/tests.json" "$@" <<'EOF'
import json, sys
tests = json.load(open(sys.argv[1]))["tests"]
wanted = set(sys.argv[2:])
seen = []
for t in tests:
    cmd = t.get("command") or []
    if not cmd:
        continue
    wrapped = cmd[0].endswith("vexa-sim-wrapper")
    program = cmd[1] if wrapped else cmd[0]
    entry = (cmd[0] if wrapped else "") + "|" + program
    name = program.rsplit("/", 1)[-1]
    if entry not in seen and (not wanted or name in wanted):
        seen.append(entry)
print("\n".join(seen))
EOF
)

# valgrind over one process of the program; the gtest arguments follow.
valgrind_run() {
  local wrapper=$1 program=$2 log=$3
  shift 3
  (cd "$(dirname "$program")" &&
    env G_SLICE=always-malloc G_DEBUG=gc-friendly ${wrapper:+"$wrapper"} \
      valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
      --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=30 \
      --suppressions="$supp" --trace-children=yes \
      --trace-children-skip='*/sh,*/bash,*/env,*/taskset' \
      --log-file="$log.%p.log" "$program" "$@")
}

run_one() {
  local wrapper=${1%%|*} program=${1#*|}
  local name
  name=$(basename "$program")
  # Only programs that load a driver library: they name one.
  grep -q 'libvexa-x86-64-tarn' "$program" || return 0
  rm -f "$out/$name".*.log "$out/$name".alone.*
  local start=$SECONDS rc=0 tests=ok
  # Left out: death tests, whose children die on purpose with whatever they
  # hold; a child that uses up its descriptor limit (valgrind keeps
  # descriptors of its own above the limit the child sets).
  valgrind_run "$wrapper" "$program" "$out/$name" \
    --gtest_filter='-*DeathTest*:FileTest.SocketThatCannotBeCreatedIsLogged' \
    >"$out/$name.out" 2>&1 || rc=$?
  # A case that fails in the shared process runs alone, as CTest runs it
  # (some cases expect a fresh process).
  local failed
  failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$out/$name.out" | sort -u)
  for t in $failed; do
    valgrind_run "$wrapper" "$program" "$out/$name.alone" --gtest_filter="$t" \
      >>"$out/$name.alone.out" 2>&1 || tests="FAILED"
  done
  [ "$rc" -eq 0 ] || [ -n "$failed" ] || tests="FAILED (exit $rc)"
  local errors leaks
  errors=$(grep -h 'ERROR SUMMARY' "$out/$name".*.log | awk '{n += $4} END {print n + 0}')
  leaks=$(grep -h 'definitely lost:' "$out/$name".*.log |
    awk '{gsub(",", "", $4); n += $4} END {print n + 0}')
  local verdict=ok
  [ "$tests" = ok ] && [ "$errors" -eq 0 ] && [ "$leaks" -eq 0 ] || verdict="FAILED"
  printf '%-40s %-7s %4d s  tests %s, errors %s, definitely lost %s bytes, alone %s\n' \
    "$name" "$verdict" $((SECONDS - start)) "$tests" "$errors" "$leaks" \
    "$(echo "$failed" | grep -c . || true)"
  [ "$verdict" = ok ]
}
export -f run_one valgrind_run
export out
export supp=$PWD/scripts/valgrind.supp

status=0
printf '%s\n' "${programs[@]}" | xargs -d '\n' -P "$jobs" -n 1 bash -c 'run_one "$1"' _ ||
  status=1
exit $status
