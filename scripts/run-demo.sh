#!/usr/bin/env bash
# Sets everything up and runs the main job: builds the project and runs the
# command-line program against the model-A driver library. Where no switch is
# attached (no /dev/i2c-2), the program runs on the virtual chassis.
#
#   scripts/run-demo.sh [--model a|b] [vexa-platform command ...]   (default: show)
set -euo pipefail
cd "$(dirname "$0")/.."

model=a
if [ "${1:-}" = "--model" ]; then
  model=$2; shift 2
fi

if [ $# -eq 0 ]; then
  set -- show
fi

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

bin=build/default/bin
if [ -e /dev/i2c-2 ]; then
  exec "$bin/vexa-platform" --model "$model" "$@"
fi
exec build/default/sim/chassis-sim --model "$model" -- "$bin/vexa-platform" --model "$model" "$@"
