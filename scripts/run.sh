#!/usr/bin/env bash
# Builds Velbrook and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=OFF
cmake --build build-release -j"$(nproc)"
exec build-release/src/app/velbrook
