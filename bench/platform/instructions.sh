#!/usr/bin/env bash
# The driver library's own instructions per SMBus transaction, by kind of
# call, and per management pass, counted by callgrind (valgrind) without the
# simulator's: each benchmark of platform_bench runs on its own under callgrind,
# collecting inside the library function it calls, and every call from the
# library into the simulator's preload libraries (libvexa-sim-preload,
# libumockdev-preload: the bus nodes' open, ioctl and close, the path
# lookups) is taken out with all it costs. What remains is the library's
# code, libi2c's and the C library's (formatting the node's path, the
# copies, the request records); the kernel's work is not counted. "share"
# sets it against the transaction's wire time at 100 kHz, at one
# instruction per nanosecond (slower than any core this runs on executes
# such code; the virtual machines here have no instruction counter to
# measure the rate with).
#   bench/platform/instructions.sh [build/default/bench/platform/platform_bench]
#   CALLS=1000 bench/platform/instructions.sh     # calls per kind (default 200)
set -euo pipefail
bench=${1:-build/default/bench/platform/platform_bench}
wrapper=$(dirname "$bench")/../../sim/vexa-sim-wrapper
calls=${CALLS:-200}
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# What the simulator's preload libraries interpose.
preload=$(dirname "$bench")/../../sim/libvexa-sim-preload.so
umockdev=$(ldconfig -p | sed -n 's/.*libumockdev-preload.so.0 .*=> //p' | head -n 1)
nm -D --defined-only "$preload" "$umockdev" | awk 'NF == 3 {print $3}' | sort -u >"$out/interposed"

# kind, benchmark, function collected in
cases=(
  "byte_read transaction/byte_read vexa_i2c_readb"
  "byte_write transaction/byte_write vexa_i2c_writeb"
  "word_read transaction/word_read vexa_i2c_readw"
  "word_write transaction/word_write vexa_i2c_writew"
  "block_read_32 transaction/block_read_32 vexa_i2c_block_read"
  "block_read_256 transaction/block_read_256 vexa_i2c_block_read"
  "byte_reads_256 transaction/byte_reads_256 vexa_i2c_read"
  "modify transaction/modify vexa_i2c_modifyb"
  "cpld_read transaction/cpld_read master_cpld_read"
  "fans_pass_a manage/fans/model_b:0 vexa_sysi_platform_manage_fans"
  "fans_pass_b manage/fans/model_b:1 vexa_sysi_platform_manage_fans"
  "leds_pass_a manage/leds/model_b:0 vexa_sysi_platform_manage_leds"
  "leds_pass_b manage/leds/model_b:1 vexa_sysi_platform_manage_leds"
)

printf '%-16s %12s %14s %14s %12s %10s\n' kind transactions "instr/call" "instr/transact" \
  "wire us" "share"
for c in "${cases[@]}"; do
  read -r name benchmark function <<<"$c"
  PLATFORM_BENCH_CALLS=$calls "$wrapper" valgrind --tool=callgrind \
    --callgrind-out-file="$out/cg" --compress-strings=no --compress-pos=no --separate-callers=100 \
    --toggle-collect="$function" "$bench" --benchmark_filter="^${benchmark}(/|\$)" \
    --benchmark_format=json >"$out/json" 2>"$out/err"
  own=$(python3 "$here/own_instructions.py" "$out/cg" "$out/interposed")
  python3 - "$out/json" "$benchmark" "$name" "$calls" "$own" <<'PY'
import json, sys
js, benchmark, name, calls, own = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
bench = [b for b in json.load(open(js))["benchmarks"] if b["name"].startswith(benchmark)][0]
tx = bench["transactions"]; wire = bench["wire_us_100k"]
per_call = own / (calls + 1)  # the call that binds the functions counts too
share = per_call / 1000.0 / wire * 100  # one instruction per nanosecond
print(f"{name:16s} {tx:12.0f} {per_call:14.0f} {per_call / tx:14.0f} {wire:12.1f} {share:9.3f}%")
PY
done
