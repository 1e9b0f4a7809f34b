#!/usr/bin/env bash
# build-packages.sh [--from BUILD_DIR] OUT_DIR
#
# Builds the Debian packages with dpkg-buildpackage -b into OUT_DIR, in a
# scratch source directory OUT_DIR/src, so that the source tree stays as it
# is (dpkg-buildpackage writes its results beside the source directory).
#
#   --from BUILD_DIR  package what this plain build has compiled (for
#                     example build/default): debian/rules only installs it
#                     (VEXA_PREBUILT_DIR); the scratch directory holds only
#                     debian/.
#   without --from    the whole build, as dpkg-buildpackage -b does it from a
#                     clean tree: the tree's files (tracked and not ignored)
#                     are copied into the scratch directory.
#
# Packages, .changes and .buildinfo files of an earlier run in OUT_DIR are
# replaced; the log is OUT_DIR/build.log. JOBS sets the parallel jobs
# (default: the number of processors).
set -euo pipefail

usage() {
  echo "usage: $0 [--from BUILD_DIR] OUT_DIR" >&2
  exit 2
}

prebuilt=""
if [ "${1:-}" = "--from" ]; then
  [ $# -ge 2 ] || usage
  [ -d "$2" ] || { echo "$0: $2: no such build directory" >&2; exit 2; }
  prebuilt=$(cd "$2" && pwd)
  shift 2
fi
[ $# -eq 1 ] || usage
[ -n "$1" ] || usage

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
case "$source_dir/" in
  "$out"/*) echo "$0: $out holds the source tree; give a directory of its own" >&2; exit 2 ;;
esac

scratch="$out/src"
rm -rf "$scratch"
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo "$out/build.log"
mkdir -p "$scratch"
if [ -n "$prebuilt" ]; then
  cp -a "$source_dir/debian" "$scratch/"
else
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && tar --null -T - -cf -) | tar -xf - -C "$scratch"
fi

status=0
(
  cd "$scratch"
  export VEXA_PREBUILT_DIR="$prebuilt"
  dpkg-buildpackage -b -us -uc -j"${JOBS:-$(nproc)}"
) >"$out/build.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  tail -n 40 "$out/build.log" >&2
  echo "$0: dpkg-buildpackage failed ($status); the log is $out/build.log, the tree $scratch" >&2
  exit 1
fi
rm -rf "$scratch"
(cd "$out" && ls -1 ./*.deb ./*.changes | sed 's|^\./||')
