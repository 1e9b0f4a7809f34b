#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Packages already present are left alone; nothing is installed when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev clang-format
  libi2c-dev i2c-tools
  googletest libgtest-dev libgmock-dev
  libbenchmark-dev
  umockdev libumockdev-dev libglib2.0-dev
  nlohmann-json3-dev libcli11-dev libsystemd-dev ccache
  python3 python3-jsonschema python3-prometheus-client
  librsvg2-bin python3-pil fonts-dejavu-core
  prometheus prometheus-node-exporter
  binutils lld iproute2 util-linux
  valgrind
  debhelper dpkg-dev fakeroot lintian git man-db systemd
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
