#!/usr/bin/env bash
# Builds Velbrook with the address and undefined-behaviour sanitizers and runs
# every test; builds the Debian package on the way. Then, beside the tables of
# whole runs on FAT32 cards in a user-mode Linux guest (scripts/card-lab.sh),
# the fuzz harnesses (scripts/fuzz.sh) and the Windows tests under Wine
# (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

# Every source keeps the project's format (.clang-format).
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVELBROOK_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-test -j"$(nproc)"

scripts/package.sh
# The package as Debian's own checker sees it; any error fails the tests.
lintian --fail-on error --tag-display-limit 0 build-release/velbrook_*.deb

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-test --output-on-failure -j"$(nproc)" --timeout 600

# FAT32 cards under the kernel's own vfat driver, in a guest that runs on one
# core; beside it, every fuzz harness for a short while (FUZZ_SECONDS each),
# then the core and the Win32 backend, cross-built, under Wine.
lab_log=$(mktemp)
scripts/card-lab.sh > "$lab_log" 2>&1 &
lab=$!
# The guest's build and its one core are the longest path: the rest yields to them.
fuzz=0
nice -n 10 scripts/fuzz.sh || fuzz=$?
windows=0
nice -n 10 scripts/test-windows.sh || windows=$?
lab_status=0
wait "$lab" || lab_status=$?
cat "$lab_log"
rm -f "$lab_log"
if [[ $lab_status -ne 0 || $fuzz -ne 0 || $windows -ne 0 ]]; then
    echo "card lab: exit $lab_status; fuzzing: exit $fuzz; Windows tests: exit $windows"
    exit 1
fi
