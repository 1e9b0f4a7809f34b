#!/usr/bin/env bash
# check-symbols.sh LIBRARY UNDEFINED_ALLOWED EXPORT_LIST...
#
# Compares the dynamic symbols of a deliverable with the checked-in lists:
#  - the defined dynamic symbols must equal the union of the export lists;
#  - every undefined symbol must be versioned by the C library (which also
#    carries pthread, rt and dl) or be named by a pattern in UNDEFINED_ALLOWED;
#  - the library must not run constructors at load time (.init_array holds
#    only the compiler's own frame_dummy entry).
set -euo pipefail
lib=$1; allowed=$2; shift 2

strip_list() { sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$@"; }

status=0
expected=$(strip_list "$@" | sort -u)
actual=$(nm -D --defined-only --format=posix "$lib" | awk '{print $1}' | sed 's/@.*//' | sort -u)
if ! diff_out=$(diff <(echo "$expected") <(echo "$actual")); then
  echo "exported symbols of $(basename "$lib") differ from the lists ('<' listed but missing, '>' exported but not listed):"
  echo "$diff_out" | grep '^[<>]'
  status=1
fi

patterns=$(strip_list "$allowed")
while read -r sym; do
  [ -z "$sym" ] && continue
  case "$sym" in *@GLIBC_*) continue ;; esac
  ok=0
  while read -r pat; do
    # shellcheck disable=SC2254
    case "$sym" in $pat) ok=1; break ;; esac
  done <<< "$patterns"
  if [ $ok -eq 0 ]; then
    echo "undefined symbol not allowed: $sym"
    status=1
  fi
done < <(nm -D --undefined-only --format=posix "$lib" | awk '{print $1}')

init_size=$(readelf -SW "$lib" | awk '$2==".init_array" {print $6} $3==".init_array" {print $7}')
if [ -n "$init_size" ] && [ $((16#$init_size)) -gt 8 ]; then
  echo ".init_array of $(basename "$lib") holds $((16#$init_size / 8)) entries: something runs a constructor at load time"
  status=1
fi

if [ $status -eq 0 ]; then
  echo "$(basename "$lib"): $(echo "$actual" | wc -l) exported symbols as listed; undefined symbols allowed; no load-time constructors"
fi
exit $status
