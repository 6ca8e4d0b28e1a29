#!/usr/bin/env bash
# Builds the Debian package build-release/velbrook_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=OFF \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-release -j"$(nproc)"
(cd build-release && cpack > /dev/null)
package=$(ls build-release/velbrook_*.deb)
dpkg-deb -f "$package" Depends | grep -q libqt6widgets6 || { echo "$package lacks its Qt dependencies"; exit 1; }
echo "package: $package"
