#!/usr/bin/env bash
# The one release build that scripts/run.sh starts and scripts/package.sh packs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=OFF \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-release -j"$(nproc)"
