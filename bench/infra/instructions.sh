#!/usr/bin/env bash
# Instructions per call of each benchmark of infra_core_bench, counted by
# callgrind (valgrind), and the ratio of each hux benchmark to its baseline:
# a figure that does not depend on the machine's load. Each benchmark runs
# on its own under callgrind, collecting only inside its function, and the
# count is divided by the iterations it ran.
#   bench/infra/instructions.sh [build/default/bench/infra/infra_core_bench]
set -euo pipefail
bench=${1:-build/default/bench/infra/infra_core_bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# benchmark name, function
cases=(
  "print/one_string/hux one_string_hux" "print/one_string/vsnprintf one_string_base"
  "print/integers/hux integers_hux" "print/integers/vsnprintf integers_base"
  "print/hexadecimal/hux hex_hux" "print/hexadecimal/vsnprintf hex_base"
  "print/typed_errno/hux typed_hux" "print/typed_errno/vsnprintf typed_base"
  "log/written_line/hux plain_hux" "log/written_line/snprintf_fputs plain_base"
  "log/written_line_with_time_stamp/hux stamped_hux"
  "log/written_line_with_time_stamp/snprintf_fputs stamped_base"
  "log/disabled_call disabled"
)

declare -A per_call
for c in "${cases[@]}"; do
  read -r name function <<<"$c"
  INFRA_BENCH_ITERATIONS=1 valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
    --toggle-collect="*::${function}(benchmark::State&)" "$bench" --benchmark_filter="^${name}\$" \
    --benchmark_min_time=0.05 >/dev/null 2>"$out/err"
  iterations=$(sed -n 's/^iterations: //p' "$out/err")
  total=$(sed -n 's/^summary: //p' "$out/cg")
  per_call[$name]=$(( total / iterations ))
  printf '%-50s %8d instructions\n' "$name" "${per_call[$name]}"
done
echo
for c in "${cases[@]}"; do
  read -r name _ <<<"$c"
  case $name in
  */hux)
    base=$(printf '%s\n' "${!per_call[@]}" | grep "^${name%/hux}/" | grep -v '/hux$')
    awk -v h="${per_call[$name]}" -v b="${per_call[$base]}" -v n="${name%/hux}" \
      'BEGIN { printf "%-40s %6.2f\n", n, h / b }'
    ;;
  esac
done
