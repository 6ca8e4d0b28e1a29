#!/usr/bin/env bash
# Builds Velbrook and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-release.sh
exec build-release/src/app/velbrook
