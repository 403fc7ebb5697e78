#!/usr/bin/env bash
# Installs the Debian packages the build and the tests use; quick when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  protobuf-compiler libprotobuf-dev
  zlib1g-dev libssl-dev libcurl4-openssl-dev libasio-dev nlohmann-json3-dev libpugixml-dev
  libsqlite3-dev libpcre2-dev libzip-dev libdw-dev tzdata
  libcairo2-dev libfontconfig-dev fontconfig fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libcli11-dev
  clang-format-16 git ccache
  clang-16 libclang-rt-16-dev llvm-16
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
