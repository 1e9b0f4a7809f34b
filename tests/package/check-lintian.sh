#!/usr/bin/env bash
# check-lintian.sh PACKAGE_DIR README
#
# Runs lintian over the packages of PACKAGE_DIR's .changes file and fails on
# any error, and unless the warnings are exactly those that README lists in
# its section "Lintian warnings" (each as `package: tag`, with the reason it
# stays): a new warning is a fault to fix or to justify there, and a listed
# warning that no longer appears is a justification to remove.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PACKAGE_DIR README" >&2; exit 2; }
dir=$1 readme=$2

shopt -s nullglob
changes=("$dir"/*.changes)
[ ${#changes[@]} -eq 1 ] || { echo "$0: want one .changes file in $dir, found ${#changes[@]}" >&2; exit 2; }
[ -f "$readme" ] || { echo "$0: $readme: no such file" >&2; exit 2; }

# lintian exits 1 when it reports an error, 2 when it could not check.
rc=0
report=$(lintian --display-level '>=info' --tag-display-limit 0 "${changes[0]}" 2>&1) || rc=$?
report=$(grep -v '^running with root privileges is not recommended' <<<"$report" || true)
echo "$report"
[ $rc -le 1 ] || { echo "$0: lintian failed ($rc)" >&2; exit 1; }

# "W: package: tag details" -> "package: tag"
reported() {
  grep "^$1: " <<<"$report" | sed -E 's/^[A-Z]: ([^ :]+): ([^ ]+).*/\1: \2/' | sort -u || true
}
errors=$(reported E)
warnings=$(reported W)
listed=$(sed -n '/^## Lintian warnings/,/^## /p' "$readme" |
  grep -oE '`[a-z0-9][a-z0-9+.-]*: [a-z0-9][a-z0-9-]*`' | tr -d '`' | sort -u || true)

status=0
if [ -n "$errors" ]; then
  echo "lintian errors:"
  sed 's/^/  /' <<<"$errors"
  status=1
fi
unlisted=$(comm -23 <(echo "$warnings") <(echo "$listed") | sed '/^$/d')
stale=$(comm -13 <(echo "$warnings") <(echo "$listed") | sed '/^$/d')
if [ -n "$unlisted" ]; then
  echo "lintian warnings not justified in $readme:"
  sed 's/^/  /' <<<"$unlisted"
  status=1
fi
if [ -n "$stale" ]; then
  echo "warnings justified in $readme that lintian no longer reports:"
  sed 's/^/  /' <<<"$stale"
  status=1
fi
[ $status -ne 0 ] || echo "lintian: no error; warnings as listed in $(basename "$readme") ($(grep -c . <<<"$warnings" || true) tags)"
exit $status
