#!/usr/bin/env bash
# Times the test command (scripts/test.sh) of one or more revisions, each in
# a fresh clone with nothing built, pinned to a set of processors:
#
#     bench/build-time.sh [--cpus LIST] [--keep] REV...
#
# --cpus  the processors the command runs on, as taskset takes them
#         (default 0,1: two processors)
# --keep  leave the clones (and their build directories) in place
#
# For each revision it prints the phases as the test command reports them
# (wall time), the CPU time (user + system, the compilers, linkers and test
# programs included) of every build and test run the command made, the
# number of test cases the runs report, and the load average of the machine
# before and after. The command's whole output is kept in
# <clone>/test-command.log (printed at the end where the clones go).
#
# The CPU times come from small stand-ins for cmake and ctest, first on the
# command's PATH, that run the real program and record what it and all its
# children used (the times of waited-for children that the kernel adds up,
# /proc/<pid>/stat); they change nothing else, so that any revision of the
# test command is measured the same way.
set -euo pipefail

cpus=0,1
keep=0
revs=()
while [ $# -gt 0 ]; do
  case $1 in
  --cpus)
    [ $# -ge 2 ] || { echo "build-time.sh: --cpus needs a list of processors" >&2; exit 2; }
    cpus=$2
    shift 2
    ;;
  --keep)
    keep=1
    shift
    ;;
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
    ;;
  --)
    shift
    revs+=("$@")
    break
    ;;
  -*)
    echo "build-time.sh: unknown option '$1'" >&2
    exit 2
    ;;
  *)
    revs+=("$1")
    shift
    ;;
  esac
done
if [ ${#revs[@]} -eq 0 ]; then
  echo "usage: bench/build-time.sh [--cpus LIST] [--keep] REV..." >&2
  exit 2
fi

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
if ! taskset -c "$cpus" true 2>/dev/null; then
  echo "build-time.sh: cannot run on processors '$cpus'" >&2
  exit 2
fi
shas=()
for rev in "${revs[@]}"; do
  if ! sha=$(git -C "$repo" rev-parse --verify --quiet "$rev^{commit}"); then
    echo "build-time.sh: '$rev' names no commit of $repo" >&2
    exit 2
  fi
  shas+=("$sha")
done

real_cmake=$(command -v cmake) || { echo "build-time.sh: cmake not found" >&2; exit 2; }
real_ctest=$(command -v ctest) || { echo "build-time.sh: ctest not found" >&2; exit 2; }
top=$(mktemp -d /tmp/vexa-build-time.XXXXXX)
# Open to all: tests run programs of the build as another user.
chmod 755 "$top"
cleanup() {
  if [ "$keep" = 0 ]; then
    rm -rf "$top"
  else
    echo "clones kept in $top"
  fi
}
trap cleanup EXIT

# The stand-ins: run the real program, then add a line to $VEXA_CPU_LOG with
# the CPU time it and its children took, in clock ticks.
shims=$top/shims
mkdir -p "$shims"
for tool in cmake ctest; do
  real=$real_cmake
  [ "$tool" = ctest ] && real=$real_ctest
  cat >"$shims/$tool" <<EOF
#!/usr/bin/env bash
start=\$(date +%s%N)
rc=0
"$real" "\$@" || rc=\$?
read -r -a stat </proc/\$\$/stat
echo "$tool \$(( (\$(date +%s%N) - start) / 1000000 )) \${stat[15]} \${stat[16]} \$*" >>"\$VEXA_CPU_LOG"
exit \$rc
EOF
  chmod +x "$shims/$tool"
done
ticks=$(getconf CLK_TCK)

# One line per recorded command: what it did, its wall and CPU seconds.
report_cpu() {
  local log=$1 tool ms user sys args what
  local total_build=0 total_test=0
  while read -r tool ms user sys args; do
    case "$tool $args" in
    "cmake --build"*) what="build $(sed -E 's/.*--preset ([^ ]+).*/\1/' <<<"$args")" ;;
    ctest*) what="ctest $(sed -E 's/.*--preset ([^ ]+).*/\1/' <<<"$args")"
      [[ $args == *"-L ^package\$"* ]] && what="ctest package" ;;
    *) continue ;;
    esac
    local cpu=$(( (user + sys) * 100 / ticks ))
    awk -v what="$what" -v ms="$ms" -v u="$user" -v s="$sys" -v t="$ticks" 'BEGIN {
      printf "  %-16s wall %7.1f s   cpu %7.1f s (user %.1f, sys %.1f)\n", what, ms / 1000,
             (u + s) / t, u / t, s / t }'
    case $what in
    build*) total_build=$((total_build + cpu)) ;;
    ctest*) total_test=$((total_test + cpu)) ;;
    esac
  done <"$log"
  awk -v b="$total_build" -v t="$total_test" 'BEGIN {
    printf "  %-16s cpu %7.1f s\n  %-16s cpu %7.1f s\n", "all builds", b / 100, "all test runs", t / 100 }' 
}

status=0
for i in "${!shas[@]}"; do
  sha=${shas[$i]}
  dir=$top/$(git -C "$repo" rev-parse --short "$sha")
  git clone --quiet --no-checkout "$repo" "$dir"
  git -C "$dir" checkout --quiet --detach "$sha"
  echo "=== ${revs[$i]} ($(git -C "$dir" log -1 --format='%h %s' | cut -c1-72))"
  echo "  processors $cpus, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  log=$dir/test-command.log
  : >"$dir/cpu.log"
  rc=0
  (cd "$dir" && PATH=$shims:$PATH VEXA_CPU_LOG=$dir/cpu.log \
    taskset -c "$cpus" bash scripts/test.sh) >"$log" 2>&1 || rc=$?
  echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "  exit status $rc"
  [ "$rc" = 0 ] || status=1
  grep -E '^(--- |=== done)' "$log" | sed 's/^/  /' || true
  echo "  test runs as CTest counts them, and the cases they ran:"
  grep -E 'tests passed, [0-9]+ tests failed out of|^    cases:' "$log" | sed 's/^/  /' || true
  echo "  CPU time:"
  report_cpu "$dir/cpu.log"
done
exit $status
